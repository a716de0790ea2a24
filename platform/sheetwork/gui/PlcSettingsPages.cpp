// The pages of the FX programming port, PPI, MPI and KF3 settings. Every number the
// panel receives as one byte is refused above 255 rather than sent cut.
#include "PlcSettingsPages.h"

#include "qtui/QtText.h"
#include "sheetwork/PlcProperties.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QStringList>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Moves the settings of four PLC connections between edit fields and their property objects. When
// a sheet creates a page, BuildControls makes the edits and UpdatePage fills them; OnApply later
// calls UpdateProperties, which reads the fields into locals and stores them once all have passed,
// so a refused page leaves its object as it was. Both update methods answer false without a window
// or for an object of another type. List fields are split by Items and their numbers checked by
// WholeNumber.
QLineEdit* MakeListEdit(QWidget* page, const char* name)
{
    QLineEdit* edit = CKSSettingsPage::MakeEdit(page, name, 4000);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(40, QChar('0'))));
    return edit;
}

// The comma-separated items of a list edit, blanks around them dropped; an empty
// text is an empty list.
QStringList Items(const QLineEdit* edit)
{
    QStringList items;
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return items;
    // Empty items are kept on purpose: "1,,2" gives three items and "1," gives two, and the empty
    // one is then refused by the number check instead of being silently dropped.
    for (const QString& item : text.split(','))
        items.push_back(item.trimmed());
    return items;
}

// A whole decimal number within [low, high], digits only.
std::optional<DWORD> WholeNumber(const QString& text, DWORD low, DWORD high)
{
    // Nine digits reach at most 999999999, which fits a DWORD, so the conversion below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    // Signs, inner blanks and digits of other scripts are refused here, so "+5" and "1 2" do not
    // pass.
    for (QChar c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const DWORD n = text.toUInt();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// The position of a letter is its type code, O being 0 and N being 6. UpdatePage reads the table
// by code and UpdateProperties searches it by letter, so reordering it would change the meaning of
// stored files.
const char kFileLetters[] = "OISBTCN";  // by type code

}  // namespace

// ---- FX programming port ----

CMitsubishiPage::CMitsubishiPage(CMitsubishiProperties& owner) : CKSSettingsPage(&owner, IDD_MITSUBISHI_PAGE, tr("FX Port")) {}

void CMitsubishiPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pStation = MakeEdit(pPage, "StationNumber", 3);
    m_pPcNumber = MakeEdit(pPage, "PcNumber", 3);
    AddLabelledRow(form, "&Station number:", m_pStation);
    AddLabelledRow(form, "&PC number:", m_pPcNumber);
    WatchChanges();
}

bool CMitsubishiPage::UpdatePage(const CKSProperties* pOwner)
{
    // The edits exist only once BuildControls has run, so the window is tested before they are
    // touched.
    const auto* settings = dynamic_cast<const CMitsubishiProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    m_pStation->setText(QString::number(settings->m_dwStationNumber));
    m_pPcNumber->setText(QString::number(settings->m_dwPcNumber));
    return true;
}

bool CMitsubishiPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CMitsubishiProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    // Both numbers are read before either is stored; a bad PC number therefore leaves the station
    // number unchanged as well.
    DWORD station = 0;
    DWORD pc = 0;
    if (!ReadNumber(m_pStation, 0, 255, station, "The station number must be a whole number from 0 to 255.") ||
        !ReadNumber(m_pPcNumber, 0, 255, pc, "The PC number must be a whole number from 0 to 255."))
        return false;
    settings->m_dwStationNumber = station;
    settings->m_dwPcNumber = pc;
    return true;
}

// ---- PPI ----

CHollinPage::CHollinPage(CHollinProperties& owner) : CKSSettingsPage(&owner, IDD_HOLLIN_PAGE, tr("PPI")) {}

void CHollinPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pPanelAddress = MakeEdit(pPage, "PanelAddress", 3);
    AddLabelledRow(form, "&Panel address:", m_pPanelAddress);
    WatchChanges();
}

bool CHollinPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* settings = dynamic_cast<const CHollinProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    m_pPanelAddress->setText(QString::number(settings->m_dwPanelAddress));
    return true;
}

bool CHollinPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CHollinProperties*>(pOwner);
    // A false answer makes OnApply refuse, and the sheet then stays open on this page.
    if (!GetSafeHwnd() || !settings)
        return false;
    DWORD address = 0;
    if (!ReadNumber(m_pPanelAddress, 0, 255, address, "The panel address must be a whole number from 0 to 255."))
        return false;
    settings->m_dwPanelAddress = address;
    return true;
}

// ---- MPI ----

CNorrickPage::CNorrickPage(CNorrickProperties& owner) : CKSSettingsPage(&owner, IDD_NORRICK_PAGE, tr("MPI")) {}

void CNorrickPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pDataBlocks = MakeListEdit(pPage, "DataBlocks");
    m_pPanelAddress = MakeEdit(pPage, "PanelAddress", 3);
    m_pRack = MakeEdit(pPage, "Rack", 3);
    m_pSlot = MakeEdit(pPage, "Slot", 3);
    AddLabelledRow(form, "&Data blocks:", m_pDataBlocks);
    AddLabelledRow(form, "&Panel address:", m_pPanelAddress);
    AddLabelledRow(form, "&Rack:", m_pRack);
    AddLabelledRow(form, "&Slot:", m_pSlot);
    WatchChanges();
}

bool CNorrickPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* settings = dynamic_cast<const CNorrickProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    QStringList blocks;
    for (INT_PTR i = 0; i < settings->m_DataBlocks.GetSize(); ++i)
        blocks.push_back(QString::number(settings->m_DataBlocks[i]));
    // The blank after each comma is for reading only; Items trims it again, so an unedited list
    // comes back the same.
    m_pDataBlocks->setText(blocks.join(", "));
    m_pPanelAddress->setText(QString::number(settings->m_dwPanelAddress));
    m_pRack->setText(QString::number(settings->m_dwRack));
    m_pSlot->setText(QString::number(settings->m_dwSlot));
    return true;
}

bool CNorrickPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CNorrickProperties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    // Collected apart from the object, so a bad item halfway leaves the stored list whole. Order
    // and duplicates are kept: "5, 5" stores two entries.
    CWordArray blocks;
    for (const QString& item : Items(m_pDataBlocks)) {
        const std::optional<DWORD> n = WholeNumber(item, 0, CNorrickProperties::kLastDataBlock);
        if (!n)
            return Refuse(m_pDataBlocks, "Each data block must be a whole number from 0 to 999, separated by commas.");
        // The range check above comes before the narrowing to WORD.
        blocks.Add(static_cast<WORD>(*n));
    }
    DWORD address = 0;
    DWORD rack = 0;
    DWORD slot = 0;
    // The chain stops at the first field that fails, so the later ones are not read in that
    // attempt.
    if (!ReadNumber(m_pPanelAddress, 0, 255, address, "The panel address must be a whole number from 0 to 255.") ||
        !ReadNumber(m_pRack, 0, 255, rack, "The rack must be a whole number from 0 to 255.") ||
        !ReadNumber(m_pSlot, 0, 255, slot, "The slot must be a whole number from 0 to 255."))
        return false;
    // Replaces the old list as a whole; an empty field therefore clears it.
    settings->m_DataBlocks.Copy(blocks);
    settings->m_dwPanelAddress = address;
    settings->m_dwRack = rack;
    settings->m_dwSlot = slot;
    return true;
}

// ---- KF3 ----

CKF3Page::CKF3Page(CKF3Properties& owner) : CKSSettingsPage(&owner, IDD_KF3_PAGE, tr("KF3")) {}

void CKF3Page::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pNodeNumber = MakeEdit(pPage, "NodeNumber", 3);
    m_pDataFiles = MakeListEdit(pPage, "DataFiles");
    AddLabelledRow(form, "&Node number:", m_pNodeNumber);
    AddLabelledRow(form, "&Data files:", m_pDataFiles);
    WatchChanges();
}

bool CKF3Page::UpdatePage(const CKSProperties* pOwner)
{
    const auto* settings = dynamic_cast<const CKF3Properties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    m_pNodeNumber->setText(QString::number(settings->m_dwNodeNumber));
    QStringList files;
    for (int i = 0; i < settings->GetDataFileCount(); ++i) {
        const CKF3Properties::SDataFile file = settings->GetDataFile(i);
        // The type is checked before it is used as an index into the letters. Type 6 with number 7
        // is shown as "N7".
        if (file.type <= CKF3Properties::kLastFileType)
            files.push_back(QChar(kFileLetters[file.type]) + QString::number(file.number));
    }
    m_pDataFiles->setText(files.join(", "));
    return true;
}

bool CKF3Page::UpdateProperties(CKSProperties* pOwner)
{
    auto* settings = dynamic_cast<CKF3Properties*>(pOwner);
    if (!GetSafeHwnd() || !settings)
        return false;
    DWORD node = 0;
    if (!ReadNumber(m_pNodeNumber, 0, 255, node, "The node number must be a whole number from 0 to 255."))
        return false;
    std::vector<CKF3Properties::SDataFile> files;
    for (const QString& item : Items(m_pDataFiles)) {
        // For "n7" the letter becomes N, found at offset 6, and the rest gives 7, so the entry is
        // type 6, number 7. A lone "N" fails because nothing is left for the number, and "N 7"
        // fails on the blank.
        const QByteArray letter = item.left(1).toUpper().toLatin1();
        const char* at = letter.isEmpty() ? nullptr : std::strchr(kFileLetters, letter[0]);
        const std::optional<DWORD> number = WholeNumber(item.mid(1), 0, 255);
        // strchr also finds the terminating null of the table, which would give an offset past the
        // last letter, so a null character is refused separately.
        if (!at || letter[0] == '\0' || !number)
            return Refuse(m_pDataFiles, "Each data file must be a letter O, I, S, B, T, C or N followed by a file number from 0 to 255, separated by commas.");
        files.push_back({static_cast<DWORD>(at - kFileLetters), *number});
    }
    settings->m_dwNodeNumber = node;
    // Adding would extend the existing list, so it is emptied first, and only after every item and
    // the node number have passed.
    settings->RemoveAllDataFiles();
    for (const CKF3Properties::SDataFile& file : files)
        settings->AddDataFile(file.type, file.number);
    return true;
}
