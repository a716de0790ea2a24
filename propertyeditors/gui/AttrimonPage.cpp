// CAttrimonPage: help, the "DEL" rule and the sheet the page is in.
#include "AttrimonPage.h"

#include "larkpost/UiServices.h"
#include "qtui/QtText.h"

#include <QKeyEvent>
#include <QPushButton>

#include <charconv>

namespace {

// Gives the property pages their shared behaviour. The constructor finds the table row for the
// owner's runtime class and takes the page's dialog id, title and help context from it. A derived
// page creates its DEL button through CreateDeleteButton, and ApplyDeleteRule then shows or hides
// that button by the value being edited. Pressing DEL clears the value's used flag first and ends
// the sheet afterwards, so whoever opened the sheet sees the cleared flag. The sheet helpers
// answer false or do nothing while the page is in no sheet.
const SPropertyPageInfo& PageInfo(const CAttrimonProperties& owner)
{
    // Stands in for a class that has no row, so the constructor can read the fields without a
    // test. It is static because the function returns a reference to it.
    static const SPropertyPageInfo unknown{"", "", 0, "", 0};
    const SPropertyPageInfo* info = FindPropertyPage(owner.GetRuntimeClass());
    return info ? *info : unknown;
}

}  // namespace

CAttrimonPage::CAttrimonPage(CAttrimonProperties& owner)
    : CKSQtPage(&owner, PageInfo(owner).dialogId, ToQString(PageInfo(owner).title)),
      m_pProperties(&owner),
      m_dwHelpId(PageInfo(owner).helpId)
{
}

bool CAttrimonPage::GetHelpInfo(CString& file, DWORD& context)
{
    file = ATTRIMON_HELP_FILE;
    context = m_dwHelpId;
    return true;
}

QPushButton* CAttrimonPage::CreateDeleteButton(QWidget* parent, const char* word)
{
    m_strDeleteWord = word;
    m_pDelete = new QPushButton(tr("DEL"), parent);
    m_pDelete->setObjectName(QString::number(IDC_DELETEPROP_BTN));
    // In a dialog Qt would otherwise let Enter press this button, and a keystroke meant for OK
    // would ask to delete the property.
    m_pDelete->setAutoDefault(false);
    m_pDelete->setToolTip(tr("Delete this property from the object"));
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDeletepropBtn(); });
    return m_pDelete;
}

void CAttrimonPage::ApplyDeleteRule(bool alwaysShow)
{
    // Pages that never created the button may still call this.
    if (!m_pDelete)
        return;
    const CWinElementProperty* value = m_pProperties->GetEditedValue();
    // A null value counts as not required, so the button is shown.
    m_pDelete->setVisible(alwaysShow || !value || !value->m_bRequired);
}

void CAttrimonPage::OnDeletepropBtn()
{
    CString question;
    question.Format("Are you sure you want to delete the %s property?", m_strDeleteWord.GetString());
    if (GetUiServices().MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (CWinElementProperty* value = m_pProperties->GetEditedValue())
        value->m_bUsed = false;
    // Outside a sheet the flag stays cleared, but there is nobody to tell and nothing to close.
    CKSQtSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // A pinned sheet tells its owner as after OK, so the change is written back.
    if (sheet->IsPinnable() && sheet->m_onApplied)
        sheet->m_onApplied();
    sheet->done(IDOK);
}

bool CAttrimonPage::InWizard() const { return GetSheet() && GetSheet()->IsWizard(); }

bool CAttrimonPage::InPinableSheet() const { return GetSheet() && GetSheet()->IsPinnable(); }

void CAttrimonPage::AllowFinish(bool allow)
{
    if (InWizard())
        GetSheet()->AllowFinish(allow);
}

void CDigitsEdit::keyPressEvent(QKeyEvent* event)
{
    // Keys such as Backspace carry no printable text and pass, as do Ctrl and Alt combinations, so
    // editing keys and shortcuts still reach the line edit. A typed "7" passes; "-" or "." is
    // ignored and goes on to the parent.
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : text) {
            if (!c.isDigit()) {
                event->ignore();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

QString FloatText(float value)
{
    // to_chars writes no terminating zero, so the length comes from the returned pointer. It also
    // ignores the locale: 0.5 gives "0.5" everywhere, and 50 gives "50".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}
