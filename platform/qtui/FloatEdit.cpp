// UpdateFloat and CKSFloatEdit.
#include "FloatEdit.h"

#include "larkpost/UiServices.h"
#include "QtText.h"

#include <QDoubleValidator>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Numbers are typed the same way whatever the desktop's language: '.' decimals.
// The text is read as a double, so that a bound typed as it stands (0.1) is
// inside its own range. A number that rounds to the largest float (the text
// the edit shows for it) is that float; past the rounding point it is too large.
bool ParseNumber(const QString& text, double& number, float& value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kRoundsToLargest = kLargest + 0x1p103;  // half a step past it
    bool ok = false;
    number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) >= kRoundsToLargest)
        return false;
    value = std::fabs(number) > kLargest ? std::copysign(static_cast<float>(kLargest), static_cast<float>(number))
                                         : static_cast<float>(number);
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
    double number = 0;
    float parsed = 0;
    if (!ParseNumber(pEdit->text(), number, parsed))
        return Refuse(pEdit, "Please enter a number.");
    value = parsed;
    return true;
}

bool UpdateFloat(CEdit* pEdit, float& value, double low, double high)
{
    if (!pEdit)
        return false;
    double number = 0;
    float parsed = 0;
    // Inside the range as typed, or as the float it becomes (a bound given as a float).
    const auto inside = [&](double x) { return x >= low && x <= high; };
    if (!ParseNumber(pEdit->text(), number, parsed) || !(inside(number) || inside(parsed))) {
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
