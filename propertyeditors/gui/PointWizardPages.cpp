// The point wizard and the point's pages: tag, data, scaling, message texts, the
// simple action and the event page.
#include "PointWizardPages.h"

#include "KeyActionPages.h"
#include "NamedControl.h"

#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "propertyeditors/PointWizard.h"
#include "toolmere/ObjectUtils.h"
#include "database/gui/ScriptEdits.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/ExternalFormatProperties.h"
#include "protocolinfo/ProtocolInfo.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "screenobjects/KSScriptRec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Runs the point wizard and supplies its pages. RunPointWizard puts five steps on a sheet, and
// they all work on the caller's one point record, directly or through the sheet's shared state.
// UpdatePage fills a page's controls from the point, OnSetActive adapts them to what earlier steps
// changed, and UpdateProperties checks the input and stores it, answering false to keep the step.
// CPointPage holds the common handling of Next and Finish. The record is written to the database
// once, after Finish; RegisterPointPages links the property classes to their pages. Q and C
// convert between the two string types.
QString Q(const CString& text) { return ToQString(text); }
CString C(const QString& text) { return FromQString(text); }

// Seven significant digits without trailing zeros: 0.5 gives "0.5", 1234567.8 gives "1234568" and
// 12345678 gives "1.234568e+07". A value with more digits is rounded in the edit, and reading the
// edit back yields the rounded value.
QString FormatG(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.7g", value);
    return QString::fromLatin1(buffer);
}

// Up to `digits` decimal digits.
QRegularExpression DigitsPattern(int digits) { return QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)); }

// Answers the id of the button pressed, which CPageTag::UpdateProperties compares with IDYES.
int ShowMessage(const CString& text, UINT type)
{
    return GetUiServices().MessageBox(text, nullptr, type);
}

// The browse filter of a panel: its name as a quoted literal.
CString PanelFilter(const CString& panel) { return "PanelName=" + KSDBQuoteLiteral(panel); }

// Runs the record browser; the chosen tag into `name` on 0, a message on failures.
void BrowseInto(CDaoDatabase* database, const char* caption, CRuntimeClass* recordClass, const CString& panel,
                QLineEdit* name)
{
    // The edit's present text goes in as the preselection. The browser works on this copy, and the
    // edit is written on KSDB_OK alone.
    CString selection = C(name->text());
    const CString filter = PanelFilter(panel);
    const UINT code = KSDBBrowse(database, caption, selection, recordClass, filter, "TagName ASC", nullptr, 1);
    if (code == KSDB_OK) {
        name->setText(Q(selection));
        return;
    }
    // Cancelling is a normal way out and gets no message; any other code that is not KSDB_OK does.
    if (code == KSDB_BROWSE_CANCELLED)
        return;
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "Failed to start the browser";
    ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// Message texts take at most 20 characters while edited.
class CMessageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The limit sits on the editor and not on the cell. A stored text of more than 20 characters
    // is shown whole in the list, but it is cut to 20 once its cell is opened and the edit is
    // committed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setMaxLength(20);
            edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        }
        return editor;
    }
};

}  // namespace

// ---- the wizard --------------------------------------------------------------

CKSPointWiz::CKSPointWiz(CKSPointRec* point, CStringList* devices, const char* panel, CDaoDatabase* database,
                         ProtocolInfoCreator creator, void* context, EScreenType panelType, DWORD sheetFlags,
                         const char* title, CWnd* parent, UINT firstPage)
    : CKSWizSheet(sheetFlags, title, parent, firstPage)
{
    // The state keeps the pointers it is given and takes no ownership: point, device list,
    // database and context must outlive the sheet. The pages write into this very point record,
    // not into a copy.
    m_State.point = point;
    m_State.devices = devices;
    m_State.panel = panel ? panel : "";
    m_State.database = database;
    m_State.creator = creator;
    m_State.context = context;
    m_State.panelInfo.SetPanelType(panelType);
}

BOOL CKSPointWiz::OnInitDialog()
{
    // The base comes first because it creates the buttons. What the tag page asked for while the
    // pages were being built was dropped by HasWizardButtons, so its status is worked out again
    // here, now that there is something to enable or disable.
    CKSWizSheet::OnInitDialog();
    for (int i = 0; i < GetPageCount(); ++i) {
        if (auto* tag = dynamic_cast<CPageTag*>(GetPage(i)); tag && tag->GetSafeHwnd())
            tag->UpdateStatus();
    }
    return TRUE;
}

// Answers 0 when the point was written, 1 when the user left without Finish, and 2 for missing
// arguments, a sheet that could not be shown or a failed write. The steps change the caller's
// record as they go, so after 1 or 2 it may hold edits that are not in the database.
unsigned RunPointWizard(CDaoDatabase* database, CKSPointRec* point, const char* panel, CStringList* devices,
                        ProtocolInfoCreator creator, void* context, EScreenType panelType)
{
    unsigned result = 0;
    if (devices) {
        // The caller's own list gets the internal entry at its head. Testing the head first keeps
        // a second run with the same list from adding it twice. CPageTag::UpdatePage relies on
        // this place when it falls back to entry 0.
        if (devices->IsEmpty() || devices->GetHead() != pointwiz::kInternal)
            devices->AddHead(pointwiz::kInternal);
    } else {
        result = 2;
    }
    if (!panel || !*panel || !point)
        return 2;
    if (result != 0)
        return result;
    // System points are never edited here: the engineer gets a blank point.
    if (point->IsSystem())
        ResetToNewPoint(*point);

    CKSPointWiz sheet(point, devices, panel, database, creator, context, panelType, 0, pointwiz::kTitleStep1, nullptr, 0);
    // The point takes over the panel type before any page is made, since the message and event
    // pages read the type from the point and not from the shared state. A true answer leads to the
    // notice, and the wizard goes on afterwards.
    if (point->SetPanelType(panelType)) {
        CString text;
        text.Format(pointwiz::kIncompatible, point->m_TagName.GetString(), panel);
        ShowMessage(text, MB_OK | MB_ICONINFORMATION);
    }
    point->m_PanelName = panel;

    // The property objects live on this stack frame until after DoModal. The pages keep references
    // to them or to the state behind them, so none of them may go out of scope while the sheet
    // runs.
    CPropTag tag(&sheet.m_State);
    CPropData data(&sheet.m_State);
    CPropScale scale(&sheet.m_State);
    CPropTxtMsg messages(point, pointwiz::kHelpMessages, pointwiz::kTitleStep4);
    CPropActions simple(&sheet.m_State);
    CEventActionProp events(point, panel, database, pointwiz::kHelpActions, pointwiz::kTitleStep5);
    sheet.AddPage(tag.CreatePage());
    sheet.AddPage(data.CreatePage());
    sheet.AddPage(scale.CreatePage());
    sheet.AddPage(messages.CreatePage());
    // Panel types 0 and 1 get the page with one simple action, types from 2 up the list of
    // conditions and actions. WithStates draws its line at the same number, so both must move
    // together.
    if (static_cast<LONG>(panelType) < 2)
        sheet.AddPage(simple.CreatePage());
    else
        sheet.AddPage(events.CreatePage());

    const INT_PTR ended = sheet.DoModal();
    if (ended == 0)
        return 2;  // no display, or no pages to show
    if (ended != ID_WIZFINISH)
        return 1;
    // Nothing was written before this point: the steps only changed the record in memory. If the
    // write fails, the user sees the database's message and the caller gets 2, with the edits
    // still in the record.
    const UINT code = KSDBWriteRecord(database, point);
    if (code != KSDB_OK) {
        CString text;
        KSDBGetErrCodeMessage(text, code);
        ShowMessage(text, MB_OK);
        return 2;
    }
    return 0;
}

// ---- the pages' base ---------------------------------------------------------

CPointPage::CPointPage(CKSProperties* owner, UINT dialogId, const QString& caption, DWORD helpContext)
    : CKSQtPage(owner, dialogId, caption), m_dwHelp(helpContext)
{
}

bool CPointPage::GetHelpInfo(CString& file, DWORD& context)
{
    file = "Vantrel.chm";
    context = m_dwHelp;
    return true;
}

bool CPointPage::InWizard() const { return GetSheet() && GetSheet()->IsWizard(); }

// While the sheet builds its pages it has no buttons yet: the wizard's own
// initialisation sets them afterwards.
static bool HasWizardButtons(CKSQtSheet* sheet) { return sheet && sheet->IsWizard() && sheet->GetButton(ID_WIZNEXT); }

// While the sheet has no buttons the answer is dropped and m_bFinish keeps its old value, unlike
// EnableNext, which stores its flag first. A page that needs its answer to count must therefore
// call again once the buttons exist, as CKSPointWiz::OnInitDialog does for the tag page.
void CPointPage::AllowFinish(bool allow)
{
    if (!HasWizardButtons(GetSheet()))
        return;
    m_bFinish = allow;
    GetSheet()->AllowFinish(allow);
    // The sheet always offers Finish on its last page: a step that refuses takes it back,
    // also after the sheet set its buttons for the page just shown.
    QPointer<CKSQtSheet> sheet = GetSheet();
    // The second run of `apply` comes from the event loop, when the sheet or the page may be gone.
    // QPointer turns null in that case, and the step then does nothing.
    QPointer<CPointPage> self(this);
    // This step can take Finish away but does not grant it; granting is left to the sheet's own
    // AllowFinish. It also acts just for the page in front, so a page in the background cannot
    // disable the button of another.
    auto apply = [sheet, self] {
        if (self && HasWizardButtons(sheet) && sheet->GetActivePage() == self && !self->m_bFinish)
            sheet->GetButton(ID_WIZFINISH)->setEnabled(false);
    };
    apply();
    // A zero timer fires when control is back in the event loop, which is after the sheet has
    // finished the page change that led here.
    QTimer::singleShot(0, sheet, apply);
}

// The flag is stored even without buttons. The delayed step reads m_bNext when it runs, so of
// several calls in a row the last one counts.
void CPointPage::EnableNext(bool enable)
{
    m_bNext = enable;
    if (!HasWizardButtons(GetSheet()))
        return;
    // The sheet sets its buttons after the page became active: ours come after.
    QPointer<CKSQtSheet> sheet = GetSheet();
    QPointer<CPointPage> self(this);
    auto apply = [sheet, self] {
        if (!self || !HasWizardButtons(sheet) || sheet->GetActivePage() != self)
            return;
        // Next stays off on the last step whatever the page asks for: with five pages the index 4
        // equals 5 - 1, and there is no page to go to.
        const bool last = sheet->GetActiveIndex() == sheet->GetPageCount() - 1;
        sheet->GetButton(ID_WIZNEXT)->setEnabled(self->m_bNext && !last);
    };
    apply();
    QTimer::singleShot(0, sheet, apply);
}

// A page's OnWizardButton decides about the button pressed: true becomes 0 and false becomes -1.
// Other messages are answered with 0 and do not reach it.
LRESULT CPointPage::OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != NMWIZBUTTONPRESSED)
        return 0;
    return OnWizardButton(static_cast<UINT>(wParam)) ? 0 : -1;
}

bool CPointPage::RefuseText(QWidget* control, const CString& text) { return Refuse(control, text); }

// ---- step 1: tag and device --------------------------------------------------

namespace {
// Validates the tag edit; with a message it also shows the step and selects the text.
bool ValidateTagEdit(CKSQtPage& page, QLineEdit* edit, bool message)
{
    // The text is checked even when it is empty. The callers that check during typing pass
    // `message` as "not empty", so that an empty tag blocks the buttons quietly while a wrong one
    // is explained.
    CString reason;
    if (ValidateTagText(C(edit->text()), reason))
        return true;
    if (message) {
        // The step is brought to the front before the message, because the check can fail while
        // another page is showing and the focus would otherwise go to a hidden edit.
        if (page.GetSheet())
            page.GetSheet()->SetActivePage(&page);
        ShowMessage(reason, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}
}  // namespace

CPageTag::CPageTag(CPropTag& owner)
    : CPointPage(&owner, 102, pointwiz::kTitleStep1, pointwiz::kHelpTag), m_State(*owner.m_pState)
{
}

void CPageTag::BuildControls(QWidget* page)
{
    QFormLayout* form = MakeForm(page);
    m_pPanel = Named(new QLabel(page), 19041);
    AddLabelledRow(form, "Panel:", m_pPanel);
    m_pDevice = Named(new QComboBox(page), 19006);
    AddLabelledRow(form, "Device:", m_pDevice);
    m_pTag = Named(new QLineEdit(page), 19007);
    AddLabelledRow(form, "Tag Name:", m_pTag);
    m_pDescription = Named(new QLineEdit(page), 19008);
    AddLabelledRow(form, "Description:", m_pDescription);
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // box in UpdatePage does not run the device step by itself.
    connect(m_pDevice, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangePw1Device(); });
    // textChanged also fires for setText. Without the m_bFilling test, loading the page would
    // write back to the point and check a tag while the other controls are still half filled.
    connect(m_pTag, &QLineEdit::textChanged, this, [this] {
        if (!m_bFilling)
            OnTagChanged();
    });
    connect(m_pDescription, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_bFilling)
            m_State.point->m_Description = C(text);
    });
}

bool CPageTag::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    CKSPointRec& point = *m_State.point;
    m_bFilling = true;
    m_pPanel->setText(Q(m_State.panel));
    point.m_PanelName = m_State.panel;
    m_pDevice->clear();
    int selected = -1;
    if (m_State.devices) {
        for (POSITION pos = m_State.devices->GetHeadPosition(); pos;) {
            const CString& name = m_State.devices->GetNext(pos);
            // The first match wins. The list shows the internal device under pointwiz::kInternal
            // while the record holds KS_INTERNAL_DEVICE, so the two names are converted wherever a
            // choice goes into the point.
            if (selected < 0 && name == point.m_DeviceName)
                selected = m_pDevice->count();
            m_pDevice->addItem(Q(name));
        }
    }
    m_pDevice->setEnabled(m_State.devices != nullptr);
    // A device that is not in the list, or none at all, falls back to the first entry, and the
    // point is changed to agree with what the box shows. In the wizard that entry is the internal
    // device.
    if (selected < 0 && m_pDevice->count() > 0) {
        selected = 0;
        point.m_DeviceName = C(m_pDevice->itemText(0));
        if (point.m_DeviceName == pointwiz::kInternal)
            point.m_DeviceName = KS_INTERNAL_DEVICE;
    }
    m_pDevice->setCurrentIndex(selected);
    // The limits are set before the texts, as QLineEdit cuts a text that is longer than its limit.
    // Without a known field width the tag may have 20 characters.
    const long width = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0);
    m_pTag->setMaxLength(width > 0 ? static_cast<int>(width) : 20);
    m_pDescription->setMaxLength(255);
    m_pTag->setText(Q(point.m_TagName));
    m_pDescription->setText(Q(point.m_Description));
    m_bFilling = false;
    // Called after m_bFilling is off and all controls are filled: it works out m_bInternalFull,
    // takes the tag from the edit and sets the buttons. During the fill none of this could be
    // right.
    OnSelchangePw1Device();
    return true;
}

void CPageTag::OnSelchangePw1Device()
{
    CKSPointRec& point = *m_State.point;
    if (m_pDevice->currentIndex() >= 0) {
        point.m_DeviceName = C(m_pDevice->currentText());
        // An internal point has no place in a device, so its address is dropped here. Switching to
        // another device afterwards starts with an empty address, which the next step then asks
        // for.
        if (point.m_DeviceName == pointwiz::kInternal) {
            point.m_DeviceName = KS_INTERNAL_DEVICE;
            point.m_Address.Empty();
        }
    }
    // Counted when the device is chosen and not at each keystroke, since the count is taken from
    // the database. With room for 10 internal points, 10 stored ones make the panel full and 9 do
    // not. UpdateStatus uses the flag.
    m_bInternalFull = point.IsInternal() &&
                      static_cast<int>(CKSPointRec::GetInternalPointCount(m_State.database, m_State.panel)) >=
                          m_State.panelInfo.m_nMaxInternalPoints;
    OnTagChanged();
}

void CPageTag::OnTagChanged()
{
    // The point follows the edit at once, before the check, because UpdateStatus looks the point
    // up in the database under this tag.
    m_State.point->m_TagName = C(m_pTag->text());
    UpdateStatus();
}

void CPageTag::UpdateStatus()
{
    CKSPointRec& point = *m_State.point;
    // Next needs a good tag and nothing more, as the address can still be entered on the step
    // after. Finish would skip that step, so for a point in a device it needs a valid address as
    // well.
    bool next = ValidateTagEdit(*this, m_pTag, !m_pTag->text().isEmpty());
    bool finish = next;
    if (next && !point.IsInternal()) {
        CString error;
        finish = ValidatePointAddress(m_State.creator, m_State.context, m_State.panel, point.m_DeviceName,
                                      point.m_Address, error);
    }
    // On a full panel a tag that already exists may go on, since it replaces a point and adds
    // none. A new tag blocks both Next and Finish. When the lookup itself fails, the error is
    // logged and the buttons keep what the checks above allowed.
    if (m_bInternalFull) {
        int found = 0;
        const UINT code = KSDBFindRecord(m_State.database, found, &point);
        if (code == KSDB_OK && !found) {
            next = finish = false;
        } else if (code != KSDB_OK) {
            CString text;
            KSDBGetErrCodeMessage(text, code);
            KSLogMessage(1, "CPageTag::OnSelchangePw1Device() has an error finding point record %s. %s",
                         point.m_TagName.GetString(), text.GetString());
        }
    }
    AllowFinish(finish);
    EnableNext(next);
}

bool CPageTag::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    // This time the message is wanted even for an empty tag, because the user is trying to leave
    // the step.
    if (!ValidateTagEdit(*this, m_pTag, true))
        return false;
    CKSPointRec& point = *m_State.point;
    // The overwrite question is put only when the tag is known to exist. A failed lookup counts
    // like "not found" and lets the step pass without asking.
    int found = 0;
    if (KSDBFindRecord(m_State.database, found, &point) != KSDB_OK || !found)
        return true;
    // The question comes once for a tag, compared without regard to case: after a Yes for "PUMP1"
    // the tag "pump1" passes too. Another existing tag asks again. The answer is kept in the
    // shared state, so going back and forth does not repeat it.
    if (!m_State.confirmedTag.IsEmpty() && m_State.confirmedTag.CompareNoCase(point.m_TagName) == 0)
        return true;
    if (ShowMessage(pointwiz::kOverwrite, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    m_State.confirmedTag = point.m_TagName;
    return true;
}

// ---- step 2: data type and address ---------------------------------------------

CPageData::CPageData(CPropData& owner)
    : CPointPage(&owner, 19009, pointwiz::kTitleStep2, pointwiz::kHelpData), m_State(*owner.m_pState)
{
}

void CPageData::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    // This form must stay the first item of the page's layout: ShowDetails looks for the row
    // labels in item 0 and would leave them visible beside hidden fields if something came before
    // it.
    layout->addLayout(form);
    m_pType = Named(new QComboBox(page), 19010);
    AddLabelledRow(form, "Data Type:", m_pType);
    m_pExtract = Named(new QCheckBox("Extract bit from word", page), 19011);
    form->addRow(m_pExtract);
    m_pBit = SpinRow(page, m_Bit, 19014, 19018, 0, 31, 2);
    AddLabelledRow(form, "Bit Offset:", m_pBit);
    m_pPrecision = SpinRow(page, m_Precision, 19012, 19016, 0, 10, 2);
    AddLabelledRow(form, "Fixed Point Precision", m_pPrecision);
    m_pLength = SpinRow(page, m_Length, 19013, 19017, 1, 32, 2);
    AddLabelledRow(form, "Text Length", m_pLength);

    m_pLocation = Named(new QGroupBox("Location in Device", page), 19059);
    // The plain title is kept because OnSetActive replaces it with one that names the protocol and
    // has to start from the original text.
    m_strLocationCaption = m_pLocation->title();
    auto* group = new QFormLayout(m_pLocation);
    auto* row = new QHBoxLayout;
    m_pAddress = Named(new QLineEdit(m_pLocation), 19019);
    m_pAddress->setMaxLength(255);
    m_pEditor = Named(new QPushButton("<", m_pLocation), 19060);
    m_pEditor->setAutoDefault(false);
    row->addWidget(m_pAddress);
    row->addWidget(m_pEditor);
    auto* addressLabel = Named(new QLabel("External Address:", m_pLocation), 19061);
    group->addRow(addressLabel, row);
    m_pReadOnly = Named(new QCheckBox("Read Only", m_pLocation), 19025);
    group->addRow(m_pReadOnly);
    layout->addWidget(m_pLocation);

    auto* poll = new QHBoxLayout;
    m_pPollLabel = Named(new QLabel("Poll Rate :", page), 23011);
    m_pPollRate = SpinRow(page, m_PollRate, 23012, 23014, 1, 36000, 5);
    m_pPollUnit = Named(new QLabel("1/10 of a second", page), 23015);
    poll->addWidget(m_pPollLabel);
    poll->addWidget(m_pPollRate);
    poll->addWidget(m_pPollUnit);
    poll->addStretch();
    layout->addLayout(poll);
    layout->addStretch();

    connect(m_pType, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeDataType(); });
    // toggled fires for setChecked as well, so the bit row follows the box both when the user
    // clicks it and when UpdatePage loads a point.
    connect(m_pExtract, &QCheckBox::toggled, this, [this] { ShowDetails(); });
    connect(m_pAddress, &QLineEdit::textChanged, this, [this] { CheckAddress(); });
    connect(m_pEditor, &QPushButton::clicked, this, [this] { OnAddressEditor(); });
}

QWidget* CPageData::SpinRow(QWidget* page, CEditSpin& field, UINT editId, UINT spinId, int low, int high, int digits)
{
    // Edit and arrows share one widget, so that a form row can be hidden, shown or disabled as a
    // unit. The row belongs to the page, and the spin field just points at its parts.
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    field.Build(row, editId, spinId, low, high, this, nullptr);
    // At most `digits` characters are typed; a stored value with more is still shown
    // whole (a length limit would cut 100000 down to 10000).
    field.m_pEdit->setValidator(new QRegularExpressionValidator(DigitsPattern(digits), field.m_pEdit));
    layout->addWidget(field.m_pEdit);
    layout->addWidget(field.m_pSpin);
    layout->addStretch(1);
    return row;
}

int CPageData::MaxTextLength() const
{
    // A panel that gives no maximum gets 32, the same upper end with which BuildControls creates
    // the length field.
    return m_State.panelInfo.m_nMaxStringLength > 0 ? m_State.panelInfo.m_nMaxStringLength : 32;
}

bool CPageData::ReadField(const CEditSpin& field, long stored, long low, long high, long& value)
{
    // A value the user did not touch passes even when it is out of range. With a stored poll rate
    // of 100000 and a range of 1 to 36000, leaving it alone is accepted, while changing it to
    // 50000 goes to CheckInteger and its range. Old points can so be opened and finished without
    // forced changes.
    if (ReadInteger(field.m_pEdit) == stored) {
        value = stored;
        return true;
    }
    return CheckInteger(*this, field.m_pEdit, low, high, value);
}

void CPageData::FillTypes()
{
    // The offer depends on the panel type and on whether the device is internal. The device can
    // change on step 1, which is why OnSetActive calls this again.
    const std::vector<CKSPointRec::eData> types =
        OfferedDataTypes(m_State.panelInfo.m_eType, IsInternalDevice(m_State.point->m_DeviceName));
    // The box is rebuilt when the number of offered types differs; a list of equal length is kept
    // as it is.
    if (m_pType->count() != static_cast<int>(types.size())) {
        m_pType->clear();
        for (CKSPointRec::eData type : types)
            m_pType->addItem(DataTypeEntry(type), static_cast<int>(type));
    }
    const int index = m_pType->findData(static_cast<int>(m_State.point->m_DataType));
    // If the point's type is not offered, the second entry is shown, or the first when there is no
    // second. This changes the box alone: the point keeps its type until the user picks one.
    m_pType->setCurrentIndex(index >= 0 ? index : (m_pType->count() > 1 ? 1 : 0));
}

void CPageData::ShowDetails()
{
    const auto type = static_cast<CKSPointRec::eData>(m_pType->currentData().toInt());
    const bool bit = type == CKSPointRec::eBit;
    const bool text = CKSPointRec::IsTextType(type);
    // Precision belongs to the types that are neither bit, text nor float. The switch in
    // UpdateProperties divides the types in the same way, so a field that is shown here is also
    // the one read there.
    const bool number = !bit && !text && type != CKSPointRec::eFloat;
    // Hides a form row completely. QFormLayout keeps the label as a separate widget, so it is
    // looked up and switched along with the field. The lookup goes through the field's parent and
    // the first item of that parent's layout.
    auto show = [](QWidget* field, bool visible) {
        field->setVisible(visible);
        if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()->itemAt(0)->layout()))
            if (QWidget* label = form->labelForField(field))
                label->setVisible(visible);
    };
    show(m_pExtract, bit);
    show(m_pBit, bit && m_pExtract->isChecked());
    show(m_pPrecision, number);
    show(m_pLength, text);
    const CKSPointRec& point = *m_State.point;
    // A field that is not in use is put back to the stored value. Otherwise a half-typed number
    // would still be there when the field is shown again.
    if (!(bit && m_pExtract->isChecked()))
        m_Bit.Show(point.m_BitOffset > 0 ? point.m_BitOffset - 1 : 0);
    if (!number)
        m_Precision.Show(point.m_FloatPrecision);
}

bool CPageData::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    const CKSPointRec& point = *m_State.point;
    const int maxText = MaxTextLength();
    m_Length.SetRange(1, maxText);
    // setValidator does not delete the validator it replaces. The old one is a child of the edit
    // and would stay until the edit goes, with one more for each fill, so it is deleted by hand
    // after the new one is in place.
    const QValidator* previous = m_Length.m_pEdit->validator();
    // As many digits can be typed as the maximum has: two for a maximum of 80, three for 255. The
    // range itself is checked in UpdateProperties.
    m_Length.m_pEdit->setValidator(new QRegularExpressionValidator(
        DigitsPattern(static_cast<int>(QString::number(maxText).size())), m_Length.m_pEdit));
    delete previous;
    // The edits show what is stored, also outside the arrows' range: a value is
    // only checked once the person changes it.
    m_Precision.Show(point.m_FloatPrecision);
    // The record counts bits from 1 and keeps 0 for "no bit extracted", while the edit counts from
    // 0: a stored 5 is shown as bit 4. UpdateProperties adds the 1 again.
    m_Bit.Show(point.m_BitOffset > 0 ? point.m_BitOffset - 1 : 0);
    m_Length.Show(static_cast<long>(point.m_StringLength));
    m_pExtract->setChecked(point.m_BitOffset > 0);
    m_pReadOnly->setChecked(point.m_ReadWriteStatus != 0);
    {
        // Blocks textChanged, so CheckAddress does not set the sheet's buttons while the page is
        // being loaded. OnSetActive does the check when the step is shown.
        const QSignalBlocker block(m_pAddress);
        m_pAddress->setText(Q(point.m_Address));
    }
    FillTypes();
    ShowDetails();
    m_PollRate.Show(static_cast<long>(point.m_PollRate));
    return true;
}

void CPageData::OnSelchangeDataType()
{
    // The type goes into the point at once, not when the step is left. UpdateProperties and the
    // later steps go by the point's type. It is then read back from the record and selected, so
    // the box shows what SetDataType really settled on.
    m_State.point->SetDataType(static_cast<CKSPointRec::eData>(m_pType->currentData().toInt()));
    const int index = m_pType->findData(static_cast<int>(m_State.point->m_DataType));
    if (index >= 0)
        m_pType->setCurrentIndex(index);
    ShowDetails();
}

BOOL CPageData::OnSetActive()
{
    // Refreshed at each visit, because the device may have been changed on the tag step since the
    // page was filled.
    m_bInternal = IsInternalDevice(m_State.point->m_DeviceName);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pExtract, m_pBit, m_pAddress, m_pEditor, m_pReadOnly})
        control->setEnabled(!m_bInternal);
    FillTypes();
    ShowDetails();
    // An internal point has no address that could be wrong, so the step is complete as it stands.
    // For a device the address decides about both buttons.
    if (m_bInternal) {
        EnableNext(true);
        AllowFinish(true);
    } else {
        CheckAddress();
    }
    // m_Protocol is filled by CheckAddress above, so this has to come after it. The title is
    // formatted from the saved caption, and so the name of a second protocol replaces the first
    // instead of being added to it.
    const QString protocol = Q(m_Protocol.m_strName);
    if (!protocol.isEmpty() && !m_pLocation->title().contains(protocol)) {
        CString caption;
        caption.Format(pointwiz::kUsingProtocol, C(m_strLocationCaption).GetString(), m_Protocol.m_strName.GetString());
        m_pLocation->setTitle(Q(caption));
    }
    const LONG type = static_cast<LONG>(m_State.panelInfo.m_eType);
    // The poll rate is shown for points in a device and for four panel types only.
    // UpdateProperties reads the field even while it is hidden; its untouched value then goes
    // through ReadField unchanged.
    const bool poll = !m_bInternal && (type == 6 || type == 7 || type == 8 || type == 10);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pPollLabel, m_pPollRate, m_pPollUnit})
        control->setVisible(poll);
    SetHelpContext(pointwiz::kHelpData);
    return TRUE;
}

void CPageData::CheckAddress()
{
    // m_bInternal is as old as the last visit to the step, so the point's present device is asked
    // as well. An internal point leaves the buttons to OnSetActive.
    if (m_bInternal || IsInternalDevice(m_State.point->m_DeviceName))
        return;
    CString error;
    // Besides judging the address this fills m_Protocol, from which OnSetActive takes the name for
    // the group's title.
    bool ok = ValidatePointAddress(m_State.creator, m_State.context, m_State.panel, m_State.point->m_DeviceName,
                                   C(m_pAddress->text()), error, &m_Protocol);
    // Finish can be pressed from this step, and it writes the point under its tag. A good address
    // alone is therefore not enough.
    if (ok) {
        CString reason;
        ok = ValidateTagText(m_State.point->m_TagName, reason);
    }
    AllowFinish(ok);
    EnableNext(ok);  // after AllowFinish, which resets the sheet's buttons
}

void CPageData::OnAddressEditor()
{
    if (m_bInternal || !m_State.creator)
        return;
    SProtocolInfo info;
    int model = 0;
    // The creator also fills in the protocol data and the model that the address page needs. A
    // null answer means that there is no driver for this device.
    CProtocolInfo* driver = m_State.creator(m_State.panel, m_State.point->m_DeviceName, m_State.context, &info, &model);
    if (!driver) {
        CString error;
        // Called with an empty address just to get the text that explains why there is no driver;
        // its answer is not used.
        ValidatePointAddress(m_State.creator, m_State.context, m_State.panel, m_State.point->m_DeviceName, "", error);
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CExternalFormatProperties address(C(m_pAddress->text()), driver, model, "Protocols.chm", 10000 + info.m_dwProtocol);
    CKSWizSheet sheet(0, "External Address:", nullptr, 0);
    sheet.AddPage(address.CreatePage());
    // Leaving the editor in any other way keeps the old address. Setting the new text fires
    // textChanged, so CheckAddress runs and the buttons follow without a call from here.
    if (sheet.DoModal() == ID_WIZFINISH)
        m_pAddress->setText(Q(address.m_strAddress));
}

bool CPageData::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    CKSPointRec& point = *m_State.point;
    // Every field is checked before any is stored: a refused value keeps the step
    // and the point as it was.
    long bit = 0;
    long precision = point.m_FloatPrecision;
    long length = static_cast<long>(point.m_StringLength);
    long rate = static_cast<long>(point.m_PollRate);
    // First pass: the fields that belong to the type are read into locals, and a refusal returns
    // before the point is touched. The locals start with the stored values, so a field that is not
    // read keeps its value.
    switch (point.m_DataType) {
    case CKSPointRec::eBit:
        if (m_pExtract->isChecked() &&
            !ReadField(m_Bit, point.m_BitOffset > 0 ? point.m_BitOffset - 1 : 0, 0, 31, bit))
            return false;
        break;
    case CKSPointRec::eText:
    case CKSPointRec::ePackedText:
        if (!ReadField(m_Length, length, 1, MaxTextLength(), length))
            return false;
        break;
    case CKSPointRec::eFloat:
        break;
    default:
        if (!ReadField(m_Precision, precision, 0, 10, precision))
            return false;
        break;
    }
    if (!ReadField(m_PollRate, rate, 1, 36000, rate))
        return false;
    // Second pass: stores what the first one accepted. The cases of the two switches must stay
    // alike, or a value would be stored without having been read.
    switch (point.m_DataType) {
    case CKSPointRec::eBit:
        // One is added because 0 means "no extraction": bit 0 is stored as 1 and bit 31 as 32. An
        // unchecked box stores 0.
        point.m_BitOffset = m_pExtract->isChecked() ? static_cast<BYTE>(bit + 1) : 0;
        break;
    case CKSPointRec::eText:
    case CKSPointRec::ePackedText:
        point.m_StringLength = static_cast<DWORD>(length);
        break;
    case CKSPointRec::eFloat:
        break;
    default:
        // A number type has no single bit to extract, so an offset left over from an earlier bit
        // type is cleared.
        point.m_BitOffset = 0;
        point.m_FloatPrecision = static_cast<WORD>(precision);
        break;
    }
    point.m_ReadWriteStatus = m_pReadOnly->isChecked() ? 1 : 0;
    point.m_PollRate = static_cast<DWORD>(rate);
    // Internal points end here: their address was emptied on the tag step and there is no driver
    // to check one.
    if (IsInternalDevice(point.m_DeviceName))
        return true;
    CString error;
    const CString address = C(m_pAddress->text());
    if (ValidatePointAddress(m_State.creator, m_State.context, m_State.panel, point.m_DeviceName, address, error)) {
        point.SetAddress(address);
        // SetAddress has the last word on what is stored. If the address is empty afterwards, the
        // step is kept.
        return !point.m_Address.IsEmpty();
    }
    CString text;
    text.Format(pointwiz::kInvalidAddress, error.GetString());
    return RefuseText(m_pAddress, text);
}

// ---- step 3: scaling ---------------------------------------------------------

CPageScale::CPageScale(CPropScale& owner)
    : CPointPage(&owner, 19010, pointwiz::kTitleStep3, pointwiz::kHelpScale), m_State(*owner.m_pState)
{
}

void CPageScale::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_pUse = Named(new QCheckBox("Use Scaling", page), 19020);
    layout->addWidget(m_pUse);
    auto* grid = new QGridLayout;
    const char* statics[] = {"External:", "Internal:", "Lower:", "Upper:"};
    for (int i = 0; i < 4; ++i)
        m_pStatics[i] = Named(new QLabel(statics[i], page), 19046 + static_cast<UINT>(i));
    // The order of the four fields is fixed: external lower, external upper, internal lower,
    // internal upper. UpdatePage fills them and UpdateProperties reads them by this index, and
    // StoreScaling names a refused field by it.
    for (int i = 0; i < 4; ++i)
        m_pFields[i] = Named(new QLineEdit(page), 19021 + static_cast<UINT>(i));
    grid->addWidget(m_pStatics[2], 0, 1);
    grid->addWidget(m_pStatics[3], 0, 2);
    grid->addWidget(m_pStatics[0], 1, 0);
    grid->addWidget(m_pFields[0], 1, 1);
    grid->addWidget(m_pFields[1], 1, 2);
    grid->addWidget(m_pStatics[1], 2, 0);
    grid->addWidget(m_pFields[2], 2, 1);
    grid->addWidget(m_pFields[3], 2, 2);
    layout->addLayout(grid);
    layout->addStretch();
    // clicked does not fire for setChecked. The code that sets the box itself, in UpdatePage and
    // OnSetActive, has to call ApplyVisibility on its own.
    connect(m_pUse, &QCheckBox::clicked, this, [this] { ApplyVisibility(); });
}

bool CPageScale::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    const CKSPointRec& point = *m_State.point;
    m_pUse->setChecked(point.m_Scaling.m_bUsed != 0);
    // A point can be marked as scaled without holding any values. The fields then stay empty, and
    // ApplyVisibility fills them with the defaults.
    if (point.m_Scaling.m_bUsed && point.m_Scaling.m_pScaling) {
        const SPointScaling& s = *point.m_Scaling.m_pScaling;
        const double values[] = {s.m_EL, s.m_EU, s.m_IL, s.m_IU};
        for (int i = 0; i < 4; ++i)
            m_pFields[i]->setText(FormatG(values[i]));
    }
    OnSetActive();
    return true;
}

BOOL CPageScale::OnSetActive()
{
    // The data type may have changed on the step before. If it allows no scaling, the box is
    // cleared and locked, and UpdateProperties then removes the scaling from the point.
    const bool possible = ScalingPossible(m_State.point->m_DataType);
    if (!possible)
        m_pUse->setChecked(false);
    m_pUse->setEnabled(possible);
    ApplyVisibility();
    return TRUE;
}

void CPageScale::ApplyVisibility()
{
    const bool shown = m_pUse->isChecked();
    for (int i = 0; i < 4; ++i) {
        m_pFields[i]->setVisible(shown);
        m_pStatics[i]->setVisible(shown);
    }
    if (!shown)
        return;
    for (int i = 0; i < 4; ++i) {
        // Defaults go into empty fields alone, so switching the box off and on again keeps what
        // was typed. Even indexes are the lower ends and get 0, odd ones the upper ends and get
        // 9999.
        if (m_pFields[i]->text().isEmpty())
            m_pFields[i]->setText(i % 2 == 0 ? "0" : "9999");
    }
}

bool CPageScale::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    CKSPointRec& point = *m_State.point;
    point.m_Scaling.m_bUsed = m_pUse->isChecked() ? 1 : 0;
    if (!point.m_Scaling.m_bUsed) {
        // Switching scaling off also frees the stored values. Checking the box in a later run
        // starts from the defaults again.
        point.m_Scaling.m_pScaling.reset();
        return true;
    }
    std::array<CString, 4> texts;
    for (size_t i = 0; i < 4; ++i)
        texts[i] = C(m_pFields[i]->text());
    // The four texts are handed over together, as the check belongs to StoreScaling. A negative
    // answer means stored; otherwise it is the index of the field to blame, which gets the message
    // and the focus.
    const int refused = StoreScaling(point, texts);
    if (refused >= 0)
        return RefuseText(m_pFields[refused], pointwiz::kScalingRange);
    return true;
}

// ---- message texts -------------------------------------------------------------

CPageTxtMsg::CPageTxtMsg(CPropTxtMsg& owner)
    : CPointPage(&owner, 19012, Q(owner.m_strCaption), owner.m_nHelpContext), m_Owner(owner)
{
}

void CPageTxtMsg::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_pList = Named(new CMessageList(page), 11013);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts with a double click and not with a key. That leaves Delete and Enter on the
    // list free for eventFilter.
    m_pList->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_pList->verticalHeader()->hide();
    m_pList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pList->setItemDelegateForColumn(0, new CMessageDelegate(m_pList));
    m_pList->installEventFilter(this);
    layout->addWidget(m_pList);
    m_pAlarms = Named(new QPushButton("Alarms\\Events", page), 23002);
    m_pAlarms->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_pAlarms);
    layout->addLayout(row);
    connect(m_pAlarms, &QPushButton::clicked, this, [this] { OnAlarmButton(); });
    connect(m_pList, &QTableWidget::itemSelectionChanged, this, [this] { EnableControls(); });
}

bool CPageTxtMsg::WithStates() const
{
    // Panel types from 2 up have an alarm state for each message. The answer decides about the
    // third column, the alarm button and whether states are read back, so the three agree.
    return m_Owner.m_pPoint && static_cast<LONG>(m_Owner.m_pPoint->m_PanelType) >= 2;
}

void CPageTxtMsg::SetUpColumns()
{
    const bool states = WithStates();
    m_pList->setColumnCount(states ? 3 : 2);
    m_pList->setHorizontalHeaderLabels(states ? QStringList{"Message", "Value", "Alarm\\Event"}
                                              : QStringList{"Message", "Value"});
    m_pList->setColumnWidth(0, states ? 190 : 270);
    m_pList->setColumnWidth(1, states ? 65 : 90);
    if (states) {
        const bool bit = m_Owner.m_pPoint->m_DataType == CKSPointRec::eBit;
        m_pList->setColumnWidth(2, 105 + (bit ? m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
    }
}

BOOL CPageTxtMsg::OnInitDialog()
{
    if (m_Owner.m_pPoint)
        SetUpColumns();
    return CKSQtPage::OnInitDialog();
}

void CPageTxtMsg::AddRow(int value, const CString& text, DWORD state)
{
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    m_pList->setItem(row, 0, new QTableWidgetItem(Q(text)));
    // The message text is the one part that can be edited in place. Value and state are made
    // read-only; the state is changed through the alarm dialog.
    auto* number = new QTableWidgetItem(QString::number(value));
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    m_pList->setItem(row, 1, number);
    if (WithStates()) {
        auto* item = new QTableWidgetItem(MessageAlarmText(state));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The number behind the state is kept in the item's UserRole, and the visible text is for
        // the reader. UpdateProperties and the dialog go by the number, so both have to be set
        // together.
        item->setData(Qt::UserRole, static_cast<uint>(state));
        m_pList->setItem(row, 2, item);
    }
}

bool CPageTxtMsg::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd() || !m_Owner.m_pPoint)
        return true;
    const CKSPointRec& point = *m_Owner.m_pPoint;
    SetUpColumns();
    m_pList->setRowCount(0);
    const int rows = MessageRowCount(point.m_DataType);
    m_bNoTexts = rows == 0;
    // Events that already raise alarms limit the states a message may get. OnAlarmButton hands
    // this on to the dialog as `restricted`.
    m_dwAlarmActions = point.GetActionAlarmCount();
    for (int i = 0; i < rows; ++i) {
        // The point may hold fewer texts or states than the type has values. With 3 stored texts
        // and 16 rows, the rows 3 to 15 appear empty and with state 0.
        const CString text = i < point.m_Messages.GetSize() ? point.m_Messages[i] : CString();
        const DWORD state = i < point.m_MessageAlarms.GetSize() ? point.m_MessageAlarms[i] : 0;
        AddRow(i, text, state);
    }
    m_pAlarms->setVisible(WithStates());
    EnableControls();
    return true;
}

BOOL CPageTxtMsg::OnSetActive()
{
    if (!m_Owner.m_pPoint)
        return TRUE;
    const CKSPointRec& point = *m_Owner.m_pPoint;
    // The data type may have changed on step 2. Rows are added or removed at the end instead of
    // filling the list again, so the texts already typed in the remaining rows survive the change.
    const int rows = MessageRowCount(point.m_DataType);
    m_bNoTexts = rows == 0;
    if (rows == 2) {
        while (m_pList->rowCount() > 2)
            m_pList->removeRow(m_pList->rowCount() - 1);
    }
    if (rows > 0) {
        // Where to begin adding: a list of 2 that needs 16 gets the rows 2 to 15, an empty list
        // gets all of them, and in the other cases `from` equals `rows` and the loop adds nothing.
        const int from = m_pList->rowCount() == 2 && rows == 16 ? 2 : (m_pList->rowCount() == 0 ? 0 : rows);
        for (int i = from; i < rows; ++i)
            AddRow(i, CString(), 0);
    }
    EnableControls();
    return TRUE;
}

void CPageTxtMsg::EnableControls()
{
    const bool editable = !(m_dwAccess & 1) && !m_bNoTexts;
    m_pList->setEnabled(editable);
    // The dialog works on the selected row, so the button needs one besides the right to edit.
    // Each change of the selection comes back here.
    m_pAlarms->setEnabled(editable && !m_pList->selectedItems().isEmpty());
}

void CPageTxtMsg::ProcessAccess(DWORD access)
{
    m_dwAccess = access;
    // Access may be set before the controls are built. It is remembered then, and UpdatePage
    // applies it through EnableControls.
    if (m_pList)
        EnableControls();
}

bool CPageTxtMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete empties the message of the current row, whichever cell of the row is current.
        // While a text is being edited the key is left to the editor.
        if (key->key() == Qt::Key_Delete && !m_pList->IsEditing()) {
            const int row = m_pList->currentRow();
            if (row >= 0 && m_pList->item(row, 0))
                m_pList->item(row, 0)->setText(QString());
            return true;
        }
        // With no editor open, Enter is swallowed, so that it cannot reach the sheet and press a
        // button there. With one open, the key goes on its way.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return !m_pList->IsEditing();
    }
    return CPointPage::eventFilter(watched, event);
}

void CPageTxtMsg::OnAlarmButton()
{
    CAlarmStatusDg dialog(m_dwAlarmActions > 0, m_pList, GetSafeHwnd());
    dialog.exec();
}

bool CPageTxtMsg::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd() || !m_Owner.m_pPoint)
        return true;
    CKSPointRec& point = *m_Owner.m_pPoint;
    // A label edit still open counts with its current text.
    if (m_pList->IsEditing()) {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The focused edit has to lie inside the list; an edit elsewhere on the sheet must not
        // supply the text of a message.
        if (edit && m_pList->isAncestorOf(edit) && m_pList->currentRow() >= 0 && m_pList->item(m_pList->currentRow(), 0))
            m_pList->item(m_pList->currentRow(), 0)->setText(edit->text());
    }
    // A type without message texts leaves the point's messages untouched, even if the disabled
    // list still shows rows from an earlier type.
    if (m_bNoTexts)
        return true;
    std::vector<CString> texts;
    std::vector<DWORD> states;
    for (int i = 0; i < m_pList->rowCount(); ++i) {
        texts.push_back(m_pList->item(i, 0) ? C(m_pList->item(i, 0)->text()) : CString());
        // Without the state column 0 is stored for each message, so the two vectors have the same
        // length in either case.
        states.push_back(WithStates() && m_pList->item(i, 2) ? m_pList->item(i, 2)->data(Qt::UserRole).toUInt() : 0);
    }
    StoreMessageRows(point, texts, states);
    return true;
}

CAlarmStatusDg::CAlarmStatusDg(bool restricted, QTableWidget* messageList, QWidget* parent)
    : QDialog(parent), m_pMessages(messageList)
{
    setObjectName("23001");
    setWindowTitle("Select Alarm\\Event Status");
    auto* layout = new QVBoxLayout(this);
    auto* list = Named(new QTableWidget(1, 3, this), 11013);
    list->setHorizontalHeaderLabels({"Message", "Value", "Alarm\\Event"});
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMaximumHeight(60);
    layout->addWidget(list);
    m_pState = Named(new QComboBox(this), 23004);
    for (DWORD state : {0u, 1u, 2u, 3u}) {
        // With alarms already raised by events, the states 1 and 2 are left out and 0 and 3 remain
        // to choose from.
        if (restricted && (state == 1 || state == 2))
            continue;
        m_pState->addItem(MessageAlarmText(state), static_cast<uint>(state));
    }
    layout->addWidget(m_pState);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QList<QTableWidgetItem*> selected = messageList ? messageList->selectedItems() : QList<QTableWidgetItem*>{};
    // The row is fixed when the dialog opens, and OnOK writes to this row.
    m_nRow = selected.isEmpty() ? -1 : selected.first()->row();
    if (m_nRow < 0) {
        // exec has not started yet, so a reject from the constructor would be lost. The zero timer
        // closes the dialog as soon as its event loop runs.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    for (int column = 0; column < 3; ++column) {
        QTableWidgetItem* source = messageList->item(m_nRow, column);
        // A table item can belong to one table only. The row shown in the dialog is therefore made
        // of new items, not of those in the message list.
        list->setItem(0, column, new QTableWidgetItem(source ? source->text() : QString()));
    }
    QTableWidgetItem* stateItem = messageList->item(m_nRow, 2);
    const int index = stateItem ? m_pState->findData(stateItem->data(Qt::UserRole).toUInt()) : -1;
    // A state that is not offered shows the first entry: with `restricted` set and a stored state
    // of 1, findData gives -1 and the box stands at state 0.
    m_pState->setCurrentIndex(index >= 0 ? index : 0);
}

void CAlarmStatusDg::OnOK()
{
    // The choice goes into the message list and not into the point. The message page stores it
    // when its step is left, together with the texts.
    if (m_nRow >= 0 && m_pMessages->item(m_nRow, 2)) {
        QTableWidgetItem* item = m_pMessages->item(m_nRow, 2);
        item->setData(Qt::UserRole, m_pState->currentData());
        item->setText(m_pState->currentText());
    }
    accept();
}

// ---- step 5 of panel types 0 and 1: one action ---------------------------------

CPageActions::CPageActions(CPropActions& owner)
    : CPointPage(&owner, 19013, pointwiz::kTitleStep5, pointwiz::kHelpActions), m_State(*owner.m_pState)
{
}

void CPageActions::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox("Point Action", page);
    auto* form = new QFormLayout(group);
    m_pAction = Named(new QComboBox(group), 19031);
    // The order matters, as the index is the action type: 0 to 2 are the types the point stores
    // and 3 stands for no action. Activate and UpdateProperties use the index directly.
    for (const char* entry : {"Screen", "Screen + Print", "Drive out", "(None)"})
        m_pAction->addItem(entry);
    AddLabelledRow(form, "Action:", m_pAction);
    m_pActivation = Named(new QLineEdit(group), 19032);
    AddLabelledRow(form, "Activation Value", m_pActivation);
    m_pTag = Named(new QLineEdit(group), 19033);
    m_pTagCaption = AddLabelledRow(form, pointwiz::kScreenTag, m_pTag);
    m_pTagCaption->setObjectName("19056");
    m_pRaw = Named(new QLineEdit(group), 19034);
    AddLabelledRow(form, "Raw Value", m_pRaw);
    layout->addWidget(group);
    layout->addStretch();
    connect(m_pAction, qOverload<int>(&QComboBox::activated), this, [this] {
        ApplyFieldStates();
        Validate();
    });
    // textEdited fires for typing alone, so filling the fields in Activate does not check them one
    // by one; Activate calls Validate once at the end.
    for (QLineEdit* edit : {m_pActivation, m_pTag, m_pRaw})
        connect(edit, &QLineEdit::textEdited, this, [this] { Validate(); });
}

void CPageActions::ApplyFieldStates()
{
    const int index = m_pAction->currentIndex();
    m_pAction->setEnabled(index >= 0);
    const bool action = index >= 0 && index < 3;
    // One edit serves two kinds of tag: a drive-out names a point, the two screen actions name a
    // screen. The raw value has a meaning for the drive-out alone.
    m_pTagCaption->setText(index == 2 ? pointwiz::kPointTag : pointwiz::kScreenTag);
    m_pActivation->setEnabled(action);
    m_pTag->setEnabled(action);
    m_pRaw->setEnabled(index == 2);
}

bool CPageActions::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    const long width = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0);
    m_pTag->setMaxLength(width > 0 ? static_cast<int>(width) : 20);
    // The point's action is loaded on the first fill only. Later fills and visits adapt the
    // controls to the data type and keep what the user has entered.
    Activate(!m_bFilled);
    m_bFilled = true;
    return true;
}

BOOL CPageActions::OnSetActive()
{
    Activate(false);
    return TRUE;
}

void CPageActions::Activate(bool first)
{
    const CKSPointRec& point = *m_State.point;
    const auto type = point.m_DataType;
    if (CKSPointRec::IsTextType(type)) {
        m_pAction->setCurrentIndex(3);
        ApplyFieldStates();
        // Must follow ApplyFieldStates, which enables the box as soon as an entry is selected. A
        // text point has no simple action, so "(None)" is set and cannot be changed.
        m_pAction->setEnabled(false);
        Validate();
        return;
    }
    if (type == CKSPointRec::eBit) {
        // For a bit point the page starts empty: no stored action is loaded into the fields.
        if (first) {
            m_pAction->setCurrentIndex(3);
            m_pActivation->clear();
            m_pTag->clear();
            m_pRaw->clear();
        }
        ApplyFieldStates();
        Validate();
        return;
    }
    SAction action;
    const bool has = point.GetAction(&action);
    // A point without an action, or with a type outside 0 to 2, shows "(None)". On later visits
    // the user's choice stays, unless nothing is selected.
    if (first || m_pAction->currentIndex() < 0)
        m_pAction->setCurrentIndex(has && action.m_Type >= 0 && action.m_Type <= 2 ? action.m_Type : 3);
    if (first) {
        m_pActivation->setText(has ? FormatG(action.m_Value) : QString());
        m_pTag->setText(has ? Q(action.m_Name) : QString());
        // The drive value is a pointer that may be null and belongs to type 2, so the type and the
        // pointer are tested before it is read.
        m_pRaw->setText(has && action.m_Type == 2 && action.m_pDriveValue ? FormatG(*action.m_pDriveValue) : QString());
    }
    ApplyFieldStates();
    Validate();
}

void CPageActions::Validate()
{
    const int index = m_pAction->currentIndex();
    bool ok = true;
    if (index >= 0 && index < 3) {
        // An action needs a valid tag and an activation value, and a drive-out also needs a raw
        // value. This looks for missing input; whether the numbers are in range is decided in
        // UpdateProperties. With "(None)" the step is complete at once.
        ok = ValidateTagEdit(*this, m_pTag, !m_pTag->text().isEmpty()) && !m_pActivation->text().isEmpty() &&
             (index != 2 || !m_pRaw->text().isEmpty());
    }
    AllowFinish(ok);
}

bool CPageActions::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    SSimpleActionInput input;
    // An empty selection is treated like "(None)".
    input.type = m_pAction->currentIndex() < 0 ? 3 : m_pAction->currentIndex();
    input.tag = C(m_pTag->text());
    input.activation = C(m_pActivation->text());
    input.raw = C(m_pRaw->text());
    if (CommitSimpleAction(*m_State.point, input))
        return true;
    // CommitSimpleAction says that something was refused but not what. The activation value is
    // tested again to find the edit to blame: if it is a number in the type's range, the raw value
    // gets the message.
    double low = 0, high = 0;
    CKSPointRec::GetRange(m_State.point->m_DataType, low, high);
    CString text;
    if (!ReadNumber(input.activation, low, high)) {
        text.Format("Please enter a number between %.7g and %.7g.", low, high);
        return RefuseText(m_pActivation, text);
    }
    return RefuseText(m_pRaw, "Please enter a number.");
}

// ---- events of panel types 2 and up ----------------------------------------------

CPageEventActions::CPageEventActions(CEventActionProp& owner)
    : CPointPage(&owner, 19017, Q(owner.m_strCaption), owner.m_nHelpContext), m_Owner(owner)
{
}

CPageEventActions::~CPageEventActions() = default;

void CPageEventActions::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    const char* groups[] = {"Condition", "Actions"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(groups[g], page);
        auto* row = new QHBoxLayout(group);
        auto* list = Named(new QTableWidget(0, 2, group), 19062 + static_cast<UINT>(g));
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->horizontalHeader()->setStretchLastSection(true);
        row->addWidget(list);
        auto* buttons = new QVBoxLayout;
        const char* texts[] = {"Add", "Remove", "Edit"};
        for (int b = 0; b < 3; ++b) {
            // Ids and indexes run through both groups: the buttons 0 to 2 belong to the conditions
            // and 3 to 5 to the actions, in the order Add, Remove, Edit. Action "Remove" is 1 * 3
            // + 1 = 4. The connections below and UpdateButtons count on this.
            auto* button = Named(new QPushButton(texts[b], group), 19064 + static_cast<UINT>(g * 3 + b));
            button->setAutoDefault(false);
            m_pButtons[g * 3 + b] = button;
            buttons->addWidget(button);
        }
        buttons->addStretch();
        row->addLayout(buttons);
        layout->addWidget(group);
        (g == 0 ? m_pConditions : m_pActions) = list;
        connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    }
    connect(m_pButtons[0], &QPushButton::clicked, this, [this] { OnAddCondition(); });
    connect(m_pButtons[1], &QPushButton::clicked, this, [this] { OnRemoveCondition(); });
    connect(m_pButtons[2], &QPushButton::clicked, this, [this] { OnEditCondition(); });
    connect(m_pButtons[3], &QPushButton::clicked, this, [this] { OnAddAction(); });
    connect(m_pButtons[4], &QPushButton::clicked, this, [this] { OnRemoveAction(); });
    connect(m_pButtons[5], &QPushButton::clicked, this, [this] { OnEditAction(); });
    connect(m_pConditions, &QTableWidget::cellDoubleClicked, this, [this] { OnEditCondition(); });
    // The edit dialog is opened from a zero timer, after the table has finished handling the
    // double click.
    connect(m_pActions, &QTableWidget::cellDoubleClicked, this,
            [this] { QTimer::singleShot(0, this, [this] { OnEditAction(); }); });
}

BOOL CPageEventActions::OnInitDialog() { return CKSQtPage::OnInitDialog(); }

BOOL CPageEventActions::OnSetActive()
{
    // In the wizard the message states may have changed on the step before.
    TakeAlarmCounts();
    UpdateButtons();
    return TRUE;
}

void CPageEventActions::TakeAlarmCounts()
{
    const CKSPointRec* point = m_Owner.m_pPoint;
    if (!point)
        return;
    // Alarms from message texts are counted first. If there are none, the alarms raised by the
    // point's actions are counted, and the flag records where the number came from. OfferedActions
    // treats the two sources differently.
    m_dwMessageAlarms = point->GetMessageAlarmCount(false);
    m_bAlarmsFromEvents = false;
    if (m_dwMessageAlarms == 0) {
        m_dwMessageAlarms = point->GetActionAlarmCount();
        m_bAlarmsFromEvents = true;
    }
}

bool CPageEventActions::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    m_Conditions.clear();
    m_Actions.clear();
    const CKSPointRec* point = m_Owner.m_pPoint;
    if (point) {
        m_Info.SetPanelType(static_cast<EScreenType>(point->m_PanelType));
        // The page shows the first event of the point; further ones are not loaded here.
        if (point->m_Events.GetSize() > 0) {
            const CKSEvent* event = point->m_Events.GetAt(0);
            // The page works on its own clones, owned by the two vectors. Adding, editing and
            // removing leave the point as it was until CommitFirstEvent takes the result.
            for (INT_PTR i = 0; i < event->m_Thresholds.GetSize(); ++i)
                m_Conditions.emplace_back(static_cast<CThreshHold*>(CloneObject(event->m_Thresholds.GetAt(i))));
            for (INT_PTR i = 0; i < event->m_Actions.GetSize(); ++i)
                m_Actions.emplace_back(static_cast<CAction*>(CloneObject(event->m_Actions.GetAt(i))));
        }
        TakeAlarmCounts();
    }
    Refill();
    return true;
}

void CPageEventActions::Refill()
{
    // The selection is read before the tables are emptied and set again afterwards. Rows are made
    // in the order of the vectors, so a row number is also an index into the vector, on which the
    // edit and remove steps depend.
    const int conditionRow = SelectedRow(m_pConditions);
    const int actionRow = SelectedRow(m_pActions);
    m_pConditions->setRowCount(0);
    for (const auto& condition : m_Conditions) {
        const int row = m_pConditions->rowCount();
        m_pConditions->insertRow(row);
        m_pConditions->setItem(row, 0, new QTableWidgetItem(ConditionText(condition->m_Type)));
        // "Changed" compares with no value, so its second column stays empty instead of showing a
        // meaningless number.
        m_pConditions->setItem(
            row, 1, new QTableWidgetItem(condition->m_Type == CThreshHold::eChanged ? QString() : FormatG(condition->m_Value)));
    }
    m_pActions->setRowCount(0);
    for (const auto& action : m_Actions) {
        const int row = m_pActions->rowCount();
        m_pActions->insertRow(row);
        m_pActions->setItem(row, 0, new QTableWidgetItem(ActionText(action->m_Type)));
        m_pActions->setItem(row, 1, new QTableWidgetItem(Q(action->m_Name)));
    }
    if (conditionRow >= 0 && conditionRow < m_pConditions->rowCount())
        m_pConditions->selectRow(conditionRow);
    if (actionRow >= 0 && actionRow < m_pActions->rowCount())
        m_pActions->selectRow(actionRow);
    for (QTableWidget* list : {m_pConditions, m_pActions}) {
        const int width = list->viewport()->width();
        // The first column gets the larger half, 101 of 201 pixels, and the stretched last one
        // takes the rest.
        list->setColumnWidth(0, width - width / 2);
    }
    UpdateButtons();
}

int CPageEventActions::SelectedRow(QTableWidget* list) const
{
    const QList<QTableWidgetItem*> items = list ? list->selectedItems() : QList<QTableWidgetItem*>{};
    return items.isEmpty() ? -1 : items.first()->row();
}

void CPageEventActions::UpdateButtons()
{
    const CKSPointRec* point = m_Owner.m_pPoint;
    const bool editable = !(m_dwAccess & 1) && point && point->m_DataType != CKSPointRec::eText &&
                          point->m_DataType != CKSPointRec::ePackedText;
    // An action that polls all the time depends on no condition, so as the sole action it removes
    // those that are there. The vector is emptied before the table: changing the table can call
    // this method again through the selection signal, and it must then find nothing left to clear.
    if (m_Actions.size() == 1 && m_Actions.front()->m_Type == CAction::ePollAlways && !m_Conditions.empty()) {
        m_Conditions.clear();
        m_pConditions->setRowCount(0);
    }
    const bool pollOnly = m_Actions.size() == 1 && m_Actions.front()->m_Type == CAction::ePollAlways;
    // A second condition makes sense only to close a range, so one "greater" or "less" leaves room
    // for another. "Equal" and "changed" stand alone, and two conditions are the limit.
    const bool rangeOpen = m_Conditions.size() == 1 && (m_Conditions.front()->m_Type == CThreshHold::eGreater ||
                                                        m_Conditions.front()->m_Type == CThreshHold::eLess);
    m_pButtons[0]->setEnabled(editable && !pollOnly && (m_Conditions.empty() || rangeOpen));
    m_pButtons[1]->setEnabled(editable && SelectedRow(m_pConditions) >= 0);
    m_pButtons[2]->setEnabled(editable && SelectedRow(m_pConditions) >= 0);
    // At most three actions, and none beside a permanent poll.
    m_pButtons[3]->setEnabled(editable && !pollOnly && m_Actions.size() < 3);
    m_pButtons[4]->setEnabled(editable && SelectedRow(m_pActions) >= 0);
    m_pButtons[5]->setEnabled(editable && SelectedRow(m_pActions) >= 0);
}

std::vector<LONG> CPageEventActions::OfferedConditions(bool editing) const
{
    // The condition being edited does not count against itself. With one condition in the list,
    // editing it offers all four types, since there is no partner to agree with.
    const size_t others = m_Conditions.size() - (editing && !m_Conditions.empty() ? 1 : 0);
    if (others == 0)
        return {CThreshHold::eEqual, CThreshHold::eChanged, CThreshHold::eGreater, CThreshHold::eLess};
    // The other condition is the one not being edited.
    const int selected = editing ? SelectedRow(m_pConditions) : -1;
    for (size_t i = 0; i < m_Conditions.size(); ++i) {
        if (static_cast<int>(i) == selected)
            continue;
        // The partner decides: beside "greater" only "less" is offered, and beside "less" only
        // "greater". Editing the first of such a pair therefore allows a new value but no new
        // type.
        return {m_Conditions[i]->m_Type == CThreshHold::eGreater ? CThreshHold::eLess : CThreshHold::eGreater};
    }
    return {};
}

std::vector<LONG> CPageEventActions::OfferedActions(bool editing) const
{
    std::vector<LONG> types;
    const bool messageAlarms = m_dwMessageAlarms > 0 && !m_bAlarmsFromEvents;
    const bool eventAlarms = m_dwMessageAlarms > 0 && m_bAlarmsFromEvents;
    for (LONG type : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
        const bool alarm = type == CAction::eRaiseAlarm || type == CAction::eRaisePrintAlarm;
        // Alarms set on message texts rule out alarm actions altogether. If the alarms come from
        // the events, no further alarm action can be added, but an existing action may still be
        // changed to one.
        if (alarm && (messageAlarms || (eventAlarms && !editing)))
            continue;
        // Permanent polling tolerates no other action: adding needs an empty list, editing a list
        // with just the edited entry.
        if (type == CAction::ePollAlways && m_Actions.size() > (editing ? 1u : 0u))
            continue;
        types.push_back(type);
    }
    return types;
}

void CPageEventActions::OnAddCondition()
{
    const std::vector<LONG> types = OfferedConditions(false);
    if (types.empty() || !m_Owner.m_pPoint)
        return;
    CThreshHold fresh(static_cast<CThreshHold::EType>(types.front()), 0.0);
    double low = 0, high = 0;
    // The limits for the value come from the point's data type. The dialog checks against them
    // before it gives a result.
    CKSPointRec::GetRange(m_Owner.m_pPoint->m_DataType, low, high);
    CConditionDg dialog(types, fresh, low, high, GetSafeHwnd());
    if (dialog.exec() != QDialog::Accepted || !dialog.m_pResult)
        return;
    m_Conditions.push_back(std::move(dialog.m_pResult));
    Refill();
}

void CPageEventActions::OnEditCondition()
{
    const int row = SelectedRow(m_pConditions);
    if (row < 0 || !m_Owner.m_pPoint)
        return;
    double low = 0, high = 0;
    CKSPointRec::GetRange(m_Owner.m_pPoint->m_DataType, low, high);
    // The dialog reads the old condition but does not change it. Its result is a new object that
    // replaces the old one, so Cancel needs nothing undone.
    CConditionDg dialog(OfferedConditions(true), *m_Conditions[static_cast<size_t>(row)], low, high, GetSafeHwnd());
    if (dialog.exec() != QDialog::Accepted || !dialog.m_pResult)
        return;
    m_Conditions[static_cast<size_t>(row)] = std::move(dialog.m_pResult);
    Refill();
}

void CPageEventActions::OnRemoveCondition()
{
    const int row = SelectedRow(m_pConditions);
    if (row < 0)
        return;
    m_Conditions.erase(m_Conditions.begin() + row);
    // Without this, Refill would select the row that moved up into the place of the removed one,
    // and a second click on Remove would delete that too.
    m_pConditions->clearSelection();
    Refill();
}

void CPageEventActions::OnAddAction()
{
    // No action is passed, so the dialog starts with a screen action or, if that is not offered,
    // with the first type in its box.
    CActionDg dialog(OfferedActions(false), m_Info, nullptr, m_Owner.m_strPanel, m_Owner.m_pDatabase, GetSafeHwnd());
    if (dialog.exec() != QDialog::Accepted || !dialog.m_pResult)
        return;
    m_Actions.push_back(std::move(dialog.m_pResult));
    Refill();
}

void CPageEventActions::OnEditAction()
{
    const int row = SelectedRow(m_pActions);
    if (row < 0)
        return;
    // The dialog gets a plain pointer into the vector, which stays valid because the list cannot
    // change while the dialog is open. A new object replaces the entry on OK.
    CActionDg dialog(OfferedActions(true), m_Info, m_Actions[static_cast<size_t>(row)].get(), m_Owner.m_strPanel,
                     m_Owner.m_pDatabase, GetSafeHwnd());
    if (dialog.exec() != QDialog::Accepted || !dialog.m_pResult)
        return;
    m_Actions[static_cast<size_t>(row)] = std::move(dialog.m_pResult);
    Refill();
}

void CPageEventActions::OnRemoveAction()
{
    const int row = SelectedRow(m_pActions);
    if (row < 0)
        return;
    m_Actions.erase(m_Actions.begin() + row);
    // Keeps Refill from selecting the action that moves up, as with the conditions.
    m_pActions->clearSelection();
    Refill();
}

void CPageEventActions::ProcessAccess(DWORD access)
{
    m_dwAccess = access;
    if (m_pConditions)
        UpdateButtons();
}

bool CPageEventActions::UpdateProperties(CKSProperties*)
{
    if (!GetSafeHwnd() || !m_Owner.m_pPoint)
        return true;
    // Plain pointers are lent for the call, and the vectors still own the objects. If the commit
    // is refused, the page's lists are unchanged and the user can go on from there.
    std::vector<const CThreshHold*> conditions;
    std::vector<const CAction*> actions;
    for (const auto& c : m_Conditions)
        conditions.push_back(c.get());
    for (const auto& a : m_Actions)
        actions.push_back(a.get());
    if (CommitFirstEvent(*m_Owner.m_pPoint, conditions, actions))
        return true;
    return RefuseText(m_pConditions, pointwiz::kConditionAndAction);
}

bool CPageEventActions::OnWizardButton(UINT button)
{
    // Going back keeps the edits.
    return button != ID_WIZBACK || UpdateProperties(GetOwner());
}

// ---- condition and action dialogs ------------------------------------------------

CConditionDg::CConditionDg(const std::vector<LONG>& types, const CThreshHold& condition, double low, double high,
                           QWidget* parent)
    : QDialog(parent), m_dLow(low), m_dHigh(high)
{
    setObjectName("19018");
    setWindowTitle("Condition");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("If point value ", this));
    m_pType = Named(new QComboBox(this), 19068);
    for (LONG type : types)
        m_pType->addItem(ConditionText(type), static_cast<int>(type));
    // A type that is not offered gives -1 and falls back to the first entry. That happens when the
    // partner condition permits just one type.
    m_pType->setCurrentIndex(std::max(0, m_pType->findData(static_cast<int>(condition.m_Type))));
    row->addWidget(m_pType);
    m_pValue = Named(new QLineEdit(FormatG(condition.m_Value), this), 19067);
    row->addWidget(m_pValue);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowControls(); });
    // The signal is connected after the type was selected, so the first state of the value edit
    // has to be set by hand.
    ShowControls();
}

void CConditionDg::ShowControls() { m_pValue->setVisible(m_pType->currentData().toInt() != CThreshHold::eChanged); }

void CConditionDg::OnOK()
{
    // Without a type there is nothing to build; the dialog ends as if cancelled.
    if (m_pType->currentIndex() < 0)
        return reject();
    const auto type = static_cast<CThreshHold::EType>(m_pType->currentData().toInt());
    auto condition = std::unique_ptr<CThreshHold>(CThreshHold::CreateObj(type));
    if (type != CThreshHold::eChanged) {
        // The value is checked for the types that use one. A bad number leaves the dialog open
        // with the text selected, and m_pResult stays empty.
        const std::optional<double> value = ReadNumber(C(m_pValue->text()), m_dLow, m_dHigh);
        if (!value) {
            CString text;
            text.Format("Please enter a number between %.7g and %.7g.", m_dLow, m_dHigh);
            ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
            m_pValue->setFocus();
            m_pValue->selectAll();
            return;
        }
        condition->m_Value = *value;
    }
    // Set on success alone. The page takes the object out with std::move and tests both the
    // dialog's answer and this pointer.
    m_pResult = std::move(condition);
    accept();
}

CActionDg::CActionDg(const std::vector<LONG>& types, const SPanelInfo& info, const CAction* action, const CString& panel,
                     CDaoDatabase* database, QWidget* parent)
    : QDialog(parent), m_strPanel(panel), m_pDatabase(database)
{
    m_Info.SetPanelType(info.m_eType);
    setObjectName("19020");
    setWindowTitle("Action");
    auto* layout = new QVBoxLayout(this);
    auto* typeGroup = new QGroupBox("Type of Action", this);
    auto* typeRow = new QHBoxLayout(typeGroup);
    m_pType = Named(new QComboBox(typeGroup), 19069);
    for (LONG type : types)
        m_pType->addItem(ActionText(type), static_cast<int>(type));
    typeRow->addWidget(m_pType);
    layout->addWidget(typeGroup);
    m_pNameGroup = Named(new QGroupBox(this), 19070);
    auto* nameRow = new QHBoxLayout(m_pNameGroup);
    m_pName = Named(new QLineEdit(m_pNameGroup), 19071);
    m_pBrowse = Named(new QPushButton("...", m_pNameGroup), 19072);
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setFixedWidth(32);
    nameRow->addWidget(m_pName);
    nameRow->addWidget(m_pBrowse);
    layout->addWidget(m_pNameGroup);
    m_pDriveGroup = Named(new QGroupBox("Driveout Value", this), 23001);
    (new QHBoxLayout(m_pDriveGroup))->addWidget(m_pDrive = Named(new QLineEdit(m_pDriveGroup), 23000));
    layout->addWidget(m_pDriveGroup);
    m_pScriptGroup = Named(new QGroupBox("Script Parameters", this), 23005);
    (new QHBoxLayout(m_pScriptGroup))->addWidget(m_pScript = Named(new QLineEdit(m_pScriptGroup), 23007));
    m_pScript->setMaxLength(255);
    layout->addWidget(m_pScriptGroup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    layout->addWidget(buttons);

    const LONG current = action ? action->m_Type : CAction::eScreen;
    m_pType->setCurrentIndex(std::max(0, m_pType->findData(static_cast<int>(current))));
    // The fields are filled before OnTypeChanged runs, which then cuts the name to the limit of
    // the type and shows the groups that belong to it. The casts succeed for the action classes
    // that have a drive value or script parameters; the other fields stay empty.
    if (action) {
        m_pName->setText(Q(action->m_Name));
        if (auto* drive = dynamic_cast<const CDriveoutAction*>(action))
            m_pDrive->setText(FormatG(drive->m_DriveValue));
        if (auto* script = dynamic_cast<const CScriptAction*>(action))
            m_pScript->setText(Q(script->m_Parameters));
    }
    OnTypeChanged();
    connect(m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnTypeChanged(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

LONG CActionDg::GetSelType() const { return m_pType->currentIndex() < 0 ? -1 : m_pType->currentData().toInt(); }

int CActionDg::NameLimit(LONG type) const
{
    // The width of field 0 in the record class is the longest tag that class can store, or 20 when
    // it is not known.
    auto width = [](CRuntimeClass* cls) {
        const long w = CKSRecord::GetFieldWidth(cls, 0);
        return w > 0 ? static_cast<int>(w) : 20;
    };
    switch (type) {
    case CAction::eScreen:
    case CAction::eScreenPrint:
        return width(RUNTIME_CLASS(CKSScreenRec));
    case CAction::eRunScript:
        return width(RUNTIME_CLASS(CKSScriptRec));
    case CAction::eRaiseAlarm:
    case CAction::eRaisePrintAlarm:
    case CAction::eLogEvent:
        // Alarm and event texts are no tags, so the panel's own limit applies, with 255 if it
        // gives none.
        return m_Info.m_nLimit4 > 0 ? m_Info.m_nLimit4 : 255;
    default:
        return width(RUNTIME_CLASS(CKSPointRec));
    }
}

void CActionDg::OnTypeChanged()
{
    const LONG type = GetSelType();
    const int limit = NameLimit(type);
    // The name is kept when the type changes, as far as it fits: an alarm text of 60 characters
    // becomes its first 20 when a screen tag may have 20. Going back does not restore the rest.
    if (m_pName->text().size() > limit)
        m_pName->setText(m_pName->text().left(limit));
    m_pName->setMaxLength(limit);
    const char* caption = "";
    bool browse = true;
    switch (type) {
    case CAction::eScreen:
    case CAction::eScreenPrint:
        caption = "Screen Tag";
        break;
    case CAction::eDriveOut:
    case CAction::eDriveOutStatus:
        caption = "Point Tag";
        break;
    case CAction::eCopyValue:
        caption = "Point tag to copy to";
        break;
    case CAction::eRunScript:
        caption = "Script Tag";
        break;
    case CAction::eRaiseAlarm:
    case CAction::eRaisePrintAlarm:
    case CAction::eLogEvent:
        caption = "Alarm or Event Text";
        browse = false;
        break;
    default:
        break;
    }
    // Types without a caption, such as permanent polling, need no name, and the whole group is
    // hidden. Alarm texts keep the edit but lose the browse button, as there are no records to
    // choose from.
    const bool named = *caption != '\0';
    m_pNameGroup->setTitle(caption);
    m_pNameGroup->setVisible(named);
    m_pBrowse->setVisible(named && browse);
    m_pDriveGroup->setVisible(type == CAction::eDriveOut);
    m_pScriptGroup->setVisible(type == CAction::eRunScript);
}

void CActionDg::OnBrowse()
{
    // The kind of record follows the action type. BrowseInto limits the list to the panel and
    // writes the chosen tag into the name edit.
    switch (GetSelType()) {
    case CAction::eScreen:
    case CAction::eScreenPrint:
        return BrowseInto(m_pDatabase, "Select a screen tag", RUNTIME_CLASS(CKSScreenRec), m_strPanel, m_pName);
    case CAction::eRunScript:
        return BrowseInto(m_pDatabase, "Select a script tag", RUNTIME_CLASS(CKSScriptRec), m_strPanel, m_pName);
    case CAction::eDriveOut:
    case CAction::eDriveOutStatus:
    case CAction::eCopyValue:
        return BrowseInto(m_pDatabase, "Select a point tag", RUNTIME_CLASS(CKSPointRec), m_strPanel, m_pName);
    default:
        return;
    }
}

void CActionDg::OnOK()
{
    const LONG type = GetSelType();
    // The dialog closes with OK but without a result. The callers test m_pResult as well and so
    // change nothing.
    if (type < 0) {
        KSLogMessage(1, "CActionDg::OnOK(), m_Type.GetCurSel() returned CB_ERR");
        return accept();
    }
    std::unique_ptr<CAction> action(CAction::CreateObj(static_cast<CAction::EType>(type)));
    const CString name = C(m_pName->text());
    // A refused name leaves the dialog open with the edit focused and selected, ready to be typed
    // over.
    auto refuseName = [this](const CString& reason) {
        ShowMessage(reason, MB_OK | MB_ICONEXCLAMATION);
        m_pName->setFocus();
        m_pName->selectAll();
    };
    switch (type) {
    case CAction::eRunScript: {
        CString script, parameters;
        // Both script fields are checked before either goes into the action. When one is refused
        // the function returns, the new action is freed by its unique_ptr and the dialog stays
        // open.
        if (!CKSScriptRecEdits::UpdateAndValidateScriptName(m_pName, script) ||
            !CKSScriptRecEdits::UpdateAndValidate(m_pScript, parameters))
            return;
        action->m_Name = script;
        if (auto* scriptAction = dynamic_cast<CScriptAction*>(action.get()))
            scriptAction->m_Parameters = parameters;
        break;
    }
    case CAction::eScreen:
    case CAction::eScreenPrint:
    case CAction::eDriveOut:
    case CAction::eDriveOutStatus:
    case CAction::eCopyValue: {
        CString reason;
        // The types that name a screen or a point share the record's own rule for names. Whether a
        // record of that name exists is not asked here.
        if (!CKSRecord::ValidateName(name, reason, false))
            return refuseName(reason);
        action->m_Name = name;
        if (type == CAction::eDriveOut) {
            // Unlike the value of a condition, the drive value is not tied to the range of this
            // point: the action writes to the point named above, whose type is not looked up.
            const std::optional<double> value = ReadSingleNumber(C(m_pDrive->text()));
            if (!value) {
                ShowMessage("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
                m_pDrive->setFocus();
                m_pDrive->selectAll();
                return;
            }
            if (auto* drive = dynamic_cast<CDriveoutAction*>(action.get()))
                drive->m_DriveValue = *value;
        }
        break;
    }
    default:
        // Alarm and event texts are free text and are taken as typed.
        action->m_Name = name;
        break;
    }
    m_pResult = std::move(action);
    accept();
}

// ---- registration --------------------------------------------------------------

namespace {
template <class Page, class Properties>
void RegisterPage(const CRuntimeClass* pClass)
{
    // The cast is unchecked, so `Properties` must be the class that `pClass` describes.
    // RegisterPointPages therefore names the same class in both places; a mismatched pair would
    // compile and go wrong when the page is made.
    CKSProperties::RegisterPageFactory(pClass, [](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
        return std::make_unique<Page>(static_cast<Properties&>(owner));
    });
}
}  // namespace

void RegisterPointPages()
{
    RegisterPage<CPageTag, CPropTag>(RUNTIME_CLASS(CPropTag));
    RegisterPage<CPageData, CPropData>(RUNTIME_CLASS(CPropData));
    RegisterPage<CPageScale, CPropScale>(RUNTIME_CLASS(CPropScale));
    RegisterPage<CPageActions, CPropActions>(RUNTIME_CLASS(CPropActions));
    RegisterPage<CPageTxtMsg, CPropTxtMsg>(RUNTIME_CLASS(CPropTxtMsg));
    RegisterPage<CPageEventActions, CEventActionProp>(RUNTIME_CLASS(CEventActionProp));
    // The page and property class of this entry come from the key action pages; they are
    // registered here along with the point's own.
    RegisterPage<CFKeyPage1, CFKeyProp1>(RUNTIME_CLASS(CFKeyProp1));
    // Hands out RunPointWizard as a function pointer, so the code that starts the wizard needs no
    // direct call into the pages. Its parameters have to match the type that
    // SetPointWizardFunction expects.
    SetPointWizardFunction(&RunPointWizard);
}
