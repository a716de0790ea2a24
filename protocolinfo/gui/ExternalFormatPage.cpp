// CExternalFormatProp and the registration of its factory.
#include "ExternalFormatPage.h"

#include "larkpost/UiServices.h"
#include "protocolinfo/DalmireStrings.h"
#include "qtui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Edits a table, offset and address that must describe the same place on the device, using the
// driver to convert between them. The working offset m_Working is the centre: choosing a table,
// scrolling or validating an address changes it, LocToExt derives the address from it, and
// ExtToLoc goes the other way. The offset label also carries data, since LocToExt and OnHScroll
// read the offset back from its text, so the label must be refreshed after m_Working changes.
// UpdatePage loads the page from the properties object, and UpdateProperties writes it back only
// once the conversions succeed.
constexpr long kScrollLimit = 32767;
constexpr int kMaxAddressLength = 255;

}  // namespace

// m_pProperties starts as the owner, but UpdatePage and UpdateProperties set it again and may
// leave it null, which is why the handlers test it.
CExternalFormatProp::CExternalFormatProp(CExternalFormatProperties& owner)
    : CKSQtPage(&owner, IDD, tr("External Address")), m_pProperties(&owner)
{
}

// The widgets are children of pPage, so Qt deletes them with it; the members are plain pointers
// that own nothing.
void CExternalFormatProp::BuildControls(QWidget* pPage)
{
    auto* grid = new QGridLayout(pPage);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);

    m_pTables = new QComboBox(pPage);
    m_pTables->setObjectName(ControlName(IDC_TABLE_SELECT));
    m_pTables->setMinimumContentsLength(16);
    m_pTables->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_pOffsetText = new QLabel(pPage);
    m_pOffsetText->setObjectName(ControlName(IDC_OFFSET_TEXT));
    m_pScroll = new QScrollBar(Qt::Horizontal, pPage);
    m_pScroll->setObjectName(ControlName(IDC_OFFSET_SCROLL));
    auto* offsetColumn = new QVBoxLayout;
    offsetColumn->setSpacing(2);
    offsetColumn->addWidget(m_pOffsetText);
    offsetColumn->addWidget(m_pScroll);

    m_pAddress = new QLineEdit(pPage);
    m_pAddress->setObjectName(ControlName(IDC_EXT_ADDRESS));
    m_pAddress->setMaxLength(kMaxAddressLength);
    m_pValidate = new QPushButton(tr("Validate"), pPage);
    m_pValidate->setObjectName(ControlName(IDC_EXT_ADD_ENTER));
    // In a dialog, an auto-default button can be pressed by the Enter key from another field.
    m_pValidate->setAutoDefault(false);
    m_pAddressShown = new QLabel(pPage);
    m_pAddressShown->setObjectName(ControlName(IDC_ADDRESS_SHOWN));
    // Stays hidden unless UpdatePage shows it in place of the edit field and button.
    m_pAddressShown->hide();
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(4);
    addressRow->addWidget(m_pAddress, 1);
    addressRow->addWidget(m_pValidate);
    addressRow->addWidget(m_pAddressShown, 1);

    m_pDescription = new QPlainTextEdit(pPage);
    m_pDescription->setObjectName(ControlName(IDC_TABLE_DESCRIPTION));
    m_pDescription->setReadOnly(true);
    m_pDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDescription->setMinimumSize(330, 190);
    // Measured in the control's own font so that values after a tab line up past a label of this
    // width.
    m_pDescription->setTabStopDistance(m_pDescription->fontMetrics().horizontalAdvance("Table base unit:  "));

    // The buddy receives the focus when the label's "&" shortcut is pressed.
    auto label = [pPage](const char* text, QWidget* buddy) {
        auto* l = new QLabel(ToQString(text), pPage);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Table", m_pTables), 0, 0);
    grid->addWidget(m_pTables, 0, 1);
    grid->addWidget(label("Offset", m_pScroll), 1, 0, Qt::AlignVCenter);
    grid->addLayout(offsetColumn, 1, 1);
    grid->addWidget(label("&Address", m_pAddress), 2, 0);
    grid->addLayout(addressRow, 2, 1);
    grid->setRowStretch(3, 1);
    grid->addWidget(m_pDescription, 0, 2, 4, 1);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnStretch(2, 1);

    // Qt emits activated only for a choice by the user, so filling the list or setting its index
    // in code does not run the handler.
    connect(m_pTables, &QComboBox::activated, this, [this] { OnSelchangeTableSelect(); });
    connect(m_pValidate, &QPushButton::clicked, this, [this] { OnExtAddEnter(); });
    connect(m_pScroll, &QScrollBar::actionTriggered, this, [this](int action) { OnHScroll(action); });
    // textEdited is not emitted by setText, so refreshing the field does not mark the page
    // modified. Typing does not convert the address; that waits for the Validate button or
    // UpdateProperties.
    connect(m_pAddress, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

// With save set, copies the address and offset texts from the controls to the members; otherwise
// copies the members, including the description, to the controls.
bool CExternalFormatProp::DoDataExchange(bool save)
{
    if (!GetSafeHwnd())
        return false;
    if (save) {
        m_strAddress = FromQString(m_pAddress->text().left(kMaxAddressLength));
        m_strOffset = FromQString(m_pOffsetText->text());
        return true;
    }
    m_pAddress->setText(ToQString(m_strAddress));
    m_pOffsetText->setText(ToQString(m_strOffset));
    QString description = ToQString(m_strDescription);
    m_pDescription->setPlainText(description.replace("\r\n", "\n"));
    return true;
}

// Empty when the combo box has no selection.
CString CExternalFormatProp::SelectedTable() const { return FromQString(m_pTables->currentText()); }

void CExternalFormatProp::FocusAddress()
{
    m_pAddress->setFocus(Qt::OtherFocusReason);
    m_pAddress->selectAll();
    m_pAddress->setCursorPosition(m_pAddress->text().size());
}

void CExternalFormatProp::Warn(const CString& text) { GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONWARNING); }

// Recomputes the bar's scale from the form held in m_Working, which must already be the selected
// table's, then refreshes the description and controls.
void CExternalFormatProp::UpdateTableOffset()
{
    m_Working.Format(m_strOffset);
    CKSLocation minimum(m_Working);
    minimum.SetAsMin();
    CKSLocation maximum(m_Working);
    maximum.SetAsMax();
    const long span = static_cast<long>(maximum.GetRawLocation()) - minimum.GetRawLocation();
    // A tenth of the span, rounded up: a span of 65535 gives 6554.
    const long page = span / 10 + (span % 10 ? 1 : 0);
    // The shift only grows, so a table shown earlier on this page keeps working.
    while ((span >> m_nShift) > kScrollLimit)
        ++m_nShift;
    // Bar units are raw offsets shifted down to fit the scroll limit. A span of 65535 needs a
    // shift of 1, giving a maximum of 32767 and a page of 3277, so the thumb stops at 29491.
    m_nScrollMax = static_cast<int>(span >> m_nShift);
    m_nScrollPage = static_cast<int>(page >> m_nShift);
    m_nScrollPos = 0;
    {
        QSignalBlocker block(m_pScroll);
        // A page of n positions ends the thumb n - 1 before the maximum.
        m_pScroll->setRange(0, std::max(0, m_nScrollMax - std::max(m_nScrollPage - 1, 0)));
        // At least 1 even when the table has a single offset and the page comes out as 0.
        m_pScroll->setPageStep(std::max(m_nScrollPage, 1));
        m_pScroll->setSingleStep(1);
        m_pScroll->setValue(0);
    }
    SetScrollPosition();
    CString table = SelectedTable();
    if (m_pProperties && m_pProperties->m_pDriver)
        m_pProperties->m_pDriver->FormatTableDefinition(&table, m_strDescription);
    // This also rewrites the address field from m_strAddress, replacing anything typed since the
    // last save.
    DoDataExchange(false);
}

void CExternalFormatProp::SetScrollPosition()
{
    CKSLocation minimum(m_Working);
    minimum.SetAsMin();
    // With a minimum of 1 and a shift of 1, raw offset 101 lands on position 50. The bits shifted
    // out are lost only on the bar; m_Working keeps the exact offset.
    m_nScrollPos = (m_Working.GetRawLocation() - minimum.GetRawLocation()) >> m_nShift;
    QSignalBlocker block(m_pScroll);
    m_pScroll->setValue(m_nScrollPos);
    m_pScroll->setSliderPosition(m_nScrollPos);
}

// Converts the offset to an address. On failure the driver's error is shown and the address stays
// as it was.
bool CExternalFormatProp::LocToExt()
{
    DoDataExchange(true);
    // Takes the offset from the label's text, so a caller that changed m_Working must have written
    // it to the label first or the change is undone here.
    m_Working.Update(&m_strOffset);
    CString table = SelectedTable();
    CString address;
    CString error;
    if (!m_pProperties->m_pDriver->GetRemoteAddressFromOffset(address, &m_Working, &table, error)) {
        Warn(error);
        return false;
    }
    m_strAddress = address;
    // Remembers the address that matches the offset; UpdateProperties compares the field with it
    // to see whether typed text still needs converting.
    m_strShownAddress = address;
    m_pAddressShown->setText(ToQString(address));
    DoDataExchange(false);
    return true;
}

bool CExternalFormatProp::ExtToLoc()
{
    DoDataExchange(true);
    // Parsing into a scratch location leaves m_Working and the bar untouched when the address is
    // refused.
    CKSLocation scratch;
    CString table;
    CString error;
    if (!m_pProperties->m_pDriver->GetOffsetFromRemoteAddress(scratch, table, &m_strAddress, error)) {
        FocusAddress();
        Warn(error);
        return false;
    }
    if (m_pProperties->m_dwOptions & CExternalFormatProperties::OPT_TABLE_FIXED) {
        // With a fixed table, an address that parses correctly but belongs to another table is
        // refused as well.
        if (table != SelectedTable()) {
            FocusAddress();
            Warn(DalmireString(IDS_ADDRESS_OTHER_TABLE));
            return false;
        }
    } else {
        m_pTables->setCurrentIndex(m_pTables->findText(ToQString(table), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    m_Working = scratch;
    m_strShownAddress = m_strAddress;
    // The address may lie in another table with a different range, so the bar is rescaled, not
    // just moved.
    UpdateTableOffset();
    return true;
}

bool CExternalFormatProp::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd())
        return false;
    m_pAddressShown->hide();
    // Null when the owner is of another class. The const is cast away because the two flags are
    // cleared in the object below.
    m_pProperties = const_cast<CExternalFormatProperties*>(dynamic_cast<const CExternalFormatProperties*>(pOwner));
    if (!m_pProperties || !m_pProperties->m_pDriver) {
        for (QWidget* control : {static_cast<QWidget*>(m_pTables), static_cast<QWidget*>(m_pScroll),
                                 static_cast<QWidget*>(m_pAddress), static_cast<QWidget*>(m_pValidate)})
            control->setEnabled(false);
        return true;
    }
    CExternalFormatProperties& object = *m_pProperties;
    const bool defaulted = object.m_bDefaulted != 0;
    // The warning is left out when the address was simply empty, but the page is still marked
    // modified further down.
    if (defaulted && !object.m_bEmptyAddress)
        Warn(DalmireString(IDS_ADDRESS_DEFAULTED));

    m_pTables->clear();
    CStringArray names;
    object.m_pDriver->EnumerateTableNames(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_pTables->addItem(ToQString(names[i]));
    m_pTables->setCurrentIndex(m_pTables->findText(ToQString(object.m_strTable), Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (object.m_dwOptions & CExternalFormatProperties::OPT_TABLE_FIXED)
        m_pTables->setEnabled(false);

    m_Working = object.m_Offset;
    // Runs before the address is loaded and so writes the previous one to the field; the exchange
    // below puts in the new one.
    UpdateTableOffset();

    m_strAddress = object.m_strAddress;
    // Equal to the loaded address, so an untouched page is not taken for one with unconverted
    // input.
    m_strShownAddress = object.m_strAddress;
    m_pAddressShown->setText(ToQString(object.m_strAddress));
    if (object.m_dwOptions & CExternalFormatProperties::OPT_ADDRESS_SHOWN) {
        m_pAddress->hide();
        m_pValidate->hide();
        m_pAddressShown->show();
    }
    DoDataExchange(false);
    if (defaulted)
        SetModified(true);  // so that the defaulted values can be applied
    // Cleared so that showing the page again does not repeat the warning.
    object.m_bDefaulted = 0;
    object.m_bEmptyAddress = 0;
    return true;
}

bool CExternalFormatProp::UpdateProperties(CKSProperties* pOwner)
{
    auto* object = dynamic_cast<CExternalFormatProperties*>(pOwner);
    m_pProperties = object;
    if (!GetSafeHwnd() || !object || !object->m_pDriver || !DoDataExchange(true))
        return false;
    // A typed address that was never validated is converted now rather than lost.
    const bool typed = !(object->m_dwOptions & CExternalFormatProperties::OPT_ADDRESS_SHOWN);
    if (typed && m_strAddress != m_strShownAddress && !ExtToLoc())
        return false;
    // An offset the driver cannot turn into an address is not written back.
    if (!LocToExt())
        return false;
    // Reached only after both conversions succeeded; a failure before this point leaves the
    // object's table, offset and address as they were.
    object->m_strTable = SelectedTable();
    object->m_Offset = m_Working;
    object->m_strAddress = m_strAddress;
    object->m_Advice = OFFSET_ADVICE::Usable;
    CString error;
    return object->m_pDriver->GetOffsetAdvice(&object->m_Offset, &object->m_strTable, object->m_Advice, error);
}

bool CExternalFormatProp::GetHelpInfo(CString& file, DWORD& context)
{
    const auto* object = dynamic_cast<const CExternalFormatProperties*>(GetOwner());
    if (!object)
        return false;
    file = object->m_pszHelpFile;
    context = object->m_dwHelpContext;
    return true;
}

void CExternalFormatProp::ProcessAccess(DWORD dwAccess)
{
    // Access matters here only when the address is shown as a label; in the other mode the
    // controls keep the state UpdatePage gave them.
    if (!GetSafeHwnd() || !m_pProperties || !(m_pProperties->m_dwOptions & CExternalFormatProperties::OPT_ADDRESS_SHOWN))
        return;
    // Only the lowest bit counts: 1 disables the controls, 2 leaves them enabled. A fixed table
    // stays disabled either way.
    const bool enable = (dwAccess & 1) == 0;
    m_pTables->setEnabled(enable && !(m_pProperties->m_dwOptions & CExternalFormatProperties::OPT_TABLE_FIXED));
    m_pScroll->setEnabled(enable);
}

void CExternalFormatProp::OnSelchangeTableSelect()
{
    if (!m_pProperties || !m_pProperties->m_pDriver)
        return;
    CString table = SelectedTable();
    CKSLocation* first = m_pProperties->m_pDriver->GetFirstValidOffset(&table);
    if (!first)
        return;
    // The current offset is kept if either call accepts the new table's form; otherwise the
    // table's first valid offset replaces it.
    if (!m_Working.CheckDefinition(first) && !m_Working.UpdateDefinition(first))
        m_Working = *first;
    // Must come before LocToExt, which reads the offset back from the label that this call
    // rewrites.
    UpdateTableOffset();
    LocToExt();
    SetModified();
}

void CExternalFormatProp::OnExtAddEnter()
{
    if (m_pProperties && m_pProperties->m_pDriver && ExtToLoc())
        SetModified();
}

// Applies the scroll action to m_Working rather than to the bar's value, so single steps stay
// exact even when several offsets share one bar position.
void CExternalFormatProp::OnHScroll(int action)
{
    if (!m_pProperties || !m_pProperties->m_pDriver)
        return;
    // Qt has already moved the slider position when this signal arrives, but not yet the value, so
    // a drag is read from the position.
    const int position = m_pScroll->sliderPosition();
    DoDataExchange(true);
    m_Working.Update(&m_strOffset);
    const CKSLocation before(m_Working);
    CKSLocation minimum(m_Working);
    minimum.SetAsMin();
    CKSLocation maximum(m_Working);
    maximum.SetAsMax();
    // The page converted back to raw offsets: 3277 with a shift of 1 is 6554.
    const int step = m_nScrollPage << m_nShift;
    // The last page of the bar runs to the maximum offset.
    auto lastPageRule = [&] {
        // With a minimum of 0, a maximum of 65535, a page of 3277 and a shift of 1, the limit is
        // 58980. The thumb's last position, 29491, means 58982, so dragging to the end reaches the
        // true maximum.
        if (minimum.GetRawLocation() + ((m_nScrollMax - m_nScrollPage) << m_nShift) < m_Working.GetRawLocation())
            m_Working.SetAsMax();
    };
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        --m_Working;
        if (!m_Working.IsValid())
            m_Working.SetAsMin();
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        // Corrects only an offset that was invalid before the step; the result of the increment is
        // checked after the switch.
        if (!m_Working.IsValid())
            m_Working.SetAsMax();
        ++m_Working;
        break;
    case QAbstractSlider::SliderPageStepSub:
        m_Working -= step;
        if (!m_Working.IsValid())
            m_Working.SetAsMin();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        m_Working += step;
        if (!m_Working.IsValid())
            m_Working.SetAsMax();
        lastPageRule();
        break;
    case QAbstractSlider::SliderMove: {
        const int raw = minimum.GetRawLocation() + (position << m_nShift);
        // Capped at the maximum, because scaling a position back up may overshoot it.
        m_Working = raw < maximum.GetRawLocation() ? raw : maximum.GetRawLocation();
        lastPageRule();
        break;
    }
    case QAbstractSlider::SliderToMinimum: m_Working.SetAsMin(); break;
    case QAbstractSlider::SliderToMaximum: m_Working.SetAsMax(); break;
    default: break;
    }
    // Falls back to the offset held before the action if the result is still invalid.
    if (!m_Working.IsValid())
        m_Working = before;
    // The new offset has to reach the label before LocToExt runs, since that reads it back from
    // there.
    m_Working.Format(m_strOffset);
    DoDataExchange(false);
    LocToExt();
    // Sets the slider from m_Working, so the bar shows the corrected offset instead of the
    // position Qt chose for the action.
    SetScrollPosition();
    SetModified();
}

void RegisterDalmirePages()
{
    // The factory is registered under this runtime class, which is what the static_cast in it
    // relies on.
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CExternalFormatProperties), [](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
        return std::make_unique<CExternalFormatProp>(static_cast<CExternalFormatProperties&>(owner));
    });
}
