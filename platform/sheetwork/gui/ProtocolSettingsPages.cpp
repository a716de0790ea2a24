// The pages of the text-file data source and the message-text slave settings.
#include "ProtocolSettingsPages.h"

#include "qtui/QtText.h"
#include "sheetwork/MessageProperties.h"
#include "sheetwork/ScrivelProperties.h"

#include <QFormLayout>
#include <QLineEdit>

// ---- text-file data source ----

CScrivelPage::CScrivelPage(CScrivelProperties& owner) : CKSSettingsPage(&owner, IDD_SCRIVEL_PAGE, tr("Data File")) {}

void CScrivelPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    // One more than the panel takes, so that a longer text is refused, not cut.
    m_pFileName = MakeEdit(pPage, "FileName", CScrivelProperties::kMaxFileName + 1);
    m_pFileName->setMinimumWidth(m_pFileName->fontMetrics().horizontalAdvance(QString(40, QChar('M'))));
    AddLabelledRow(form, "&Data file:", m_pFileName);
    // WatchChanges has to run last, because it connects only the controls that already exist on
    // the page.
    WatchChanges();
}

// Copies the stored file name into the edit. Returns false without touching it when the page has
// no window or when the object is null or of another class, since the dynamic_cast then gives
// null.
bool CScrivelPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* settings = dynamic_cast<const CScrivelProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    // setText does not emit textEdited, so filling the edit does not mark the page modified.
    m_pFileName->setText(ToQString(settings->m_strFileName));
    return true;
}

// Writes the name back only after its length is accepted, so a refused name leaves the settings as
// they were. With the limit of 255 named in the message, a pasted name of 300 characters is held
// as 256, which is over the limit and is refused.
bool CScrivelPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CScrivelProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    const CString text = FromQString(m_pFileName->text());
    if (text.GetLength() > CScrivelProperties::kMaxFileName)
        return Refuse(m_pFileName, "The data file name may have at most 255 characters.");
    settings->m_strFileName = text;
    return true;
}

// ---- message-text slave ----

CMessagePage::CMessagePage(CMessageProperties& owner) : CKSSettingsPage(&owner, IDD_MESSAGE_PAGE, tr("Messages")) {}

void CMessagePage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    // The maximum lengths fit the widest accepted values, 65535 and 255. They do not enforce the
    // ranges: 99999 or 999 can still be typed and is turned away in UpdateProperties.
    m_pTextLength = MakeEdit(pPage, "TextLength", 5);
    m_pStart = MakeEdit(pPage, "StartCharacter", 3);
    m_pEnd = MakeEdit(pPage, "EndCharacter", 3);
    m_pPad = MakeEdit(pPage, "PadCharacter", 3);
    AddLabelledRow(form, "&Text length (characters):", m_pTextLength);
    AddLabelledRow(form, "&Start character (code):", m_pStart);
    AddLabelledRow(form, "&End character (code):", m_pEnd);
    AddLabelledRow(form, "&Pad character (code):", m_pPad);
    WatchChanges();
}

bool CMessagePage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* settings = dynamic_cast<const CMessageProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    m_pTextLength->setText(QString::number(settings->m_dwTextLength));
    m_pStart->setText(QString::number(settings->m_dwStartCharacter));
    m_pEnd->setText(QString::number(settings->m_dwEndCharacter));
    m_pPad->setText(QString::number(settings->m_dwPadCharacter));
    return true;
}

// Reads the four numbers into locals and assigns them together at the end, so one refused number
// leaves the whole object unchanged.
bool CMessagePage::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CMessageProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    // The panel receives the length as 16 bits and each character as one byte:
    // a larger value would arrive cut, so it is refused here.
    DWORD length = 0;
    DWORD start = 0;
    DWORD end = 0;
    DWORD pad = 0;
    // The chain stops at the first failed read, so the user gets one refusal at a time, in the
    // order of the controls on the page.
    if (!ReadNumber(m_pTextLength, 1, 65535, length, "The text length must be a whole number of characters from 1 to 65535.") ||
        !ReadNumber(m_pStart, 0, 255, start, "The start character must be a character code from 0 to 255.") ||
        !ReadNumber(m_pEnd, 0, 255, end, "The end character must be a character code from 0 to 255.") ||
        !ReadNumber(m_pPad, 0, 255, pad, "The pad character must be a character code from 0 to 255."))
        return false;
    settings->m_dwTextLength = length;
    settings->m_dwStartCharacter = start;
    settings->m_dwEndCharacter = end;
    settings->m_dwPadCharacter = pad;
    return true;
}
