// UpdateFloat and CKSFloatEdit.
#include "FloatEdit.h"

#include "larkpost/UiServices.h"
#include "QtText.h"

#include <QDoubleValidator>
#include <QLocale>

#include <cmath>

namespace {

// Numbers are typed the same way whatever the desktop's language: '.' decimals.
bool ParseFloat(const QString& text, float& value)
{
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed) || std::fabs(parsed) > 3.402823466e38)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool Refuse(CEdit* pEdit, const CString& text)
{
    GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    pEdit->setFocus();
    pEdit->selectAll();
    return false;
}

}  // namespace

bool UpdateFloat(CEdit* pEdit, float& value)
{
    if (!pEdit)
        return false;
    float parsed = 0;
    if (!ParseFloat(pEdit->text(), parsed))
        return Refuse(pEdit, "Please enter a number.");
    value = parsed;
    return true;
}

bool UpdateFloat(CEdit* pEdit, float& value, double low, double high)
{
    if (!pEdit)
        return false;
    float parsed = 0;
    if (!ParseFloat(pEdit->text(), parsed) || parsed < low || parsed > high) {
        CString text;
        text.Format("Please enter a number between %g and %g.", low, high);
        return Refuse(pEdit, text);
    }
    value = parsed;
    return true;
}

CKSFloatEdit::CKSFloatEdit(QWidget* parent) : QLineEdit(parent)
{
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::ScientificNotation);
    setValidator(validator);
}

void CKSFloatEdit::SetValue(float value)
{
    for (int precision = 6; precision < 9; ++precision) {
        const QString text = QString::number(static_cast<double>(value), 'g', precision);
        if (text.toFloat() == value) {
            setText(text);
            return;
        }
    }
    setText(QString::number(static_cast<double>(value), 'g', 9));
}
