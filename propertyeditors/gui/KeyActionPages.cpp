// The Action and Touch pages: the choice list, the fields by choice, the browsers,
// the point wizard and the key operation built on commit.
#include "KeyActionPages.h"

#include "NamedControl.h"

#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "records/KSScreenRec.h"
#include "database/gui/ScriptEdits.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/PointWizard.h"
#include "qtui/QtText.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/TouchProperty.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Turns an action choice and four text fields into a function key operation, and an existing
// operation back into that choice and those fields. Each page owns one form: its UpdatePage sets
// the context and then calls Show, and its UpdateProperties ends in Commit. In between, the change
// handlers keep the code stored in the selected list entry in step with what is typed, and the
// field rule for that code decides which controls are visible. The widgets exist only after Build,
// so the pages test for their window before they use the form.
QString Q(const CString& text) { return ToQString(text); }
CString C(const QString& text) { return FromQString(text); }

// A pinned parent sheet stays open while a browser or the wizard runs.
class CKeepSheetOpen {
public:
    // Keeps the state that SetKeepState hands back, so that the destructor restores that state
    // instead of simply switching it off. A null or unpinnable sheet is left alone.
    explicit CKeepSheetOpen(CKSQtSheet* sheet) : m_pSheet(sheet)
    {
        if (m_pSheet && m_pSheet->IsPinnable())
            m_bPrevious = m_pSheet->SetKeepState(true);
    }
    // Restoring here covers every way out of the calling method, early returns included.
    ~CKeepSheetOpen()
    {
        if (m_pSheet && m_pSheet->IsPinnable())
            m_pSheet->SetKeepState(m_bPrevious);
    }

private:
    // QPointer turns null if the sheet is destroyed while the browser or wizard runs, and the
    // destructor then skips it.
    QPointer<CKSQtSheet> m_pSheet;
    bool m_bPrevious = false;
};

}  // namespace

// The form is a QObject child of the page and also a member of it. Members are destroyed before
// the QObject base deletes its children, so the form has already left the child list and is not
// deleted twice. Only the pointer to logName is kept, so the text must outlive the form; the pages
// pass literals.
CKeyActionForm::CKeyActionForm(CKSQtPage& page, EKeyPage kind, const char* logName)
    : QObject(&page), m_page(page), m_kind(kind), m_pszLogName(logName)
{
}

// Creates the controls once, with the parent widget as their owner, and then connects them. The
// handlers rely on all of these pointers being set.
void CKeyActionForm::Build(QWidget* parent, QFormLayout* form)
{
    m_pType = Named(new QComboBox(parent), IDC_KEY_TYPE);
    form->addRow(Named(new QLabel("Action", parent), 18051), m_pType);
    auto* nameRow = new QHBoxLayout;
    m_pName = Named(new QLineEdit(parent), IDC_KEY_NAME);
    m_pBrowse = Named(new QPushButton("...", parent), IDC_KEY_BROWSE);
    m_pNewPoint = Named(new QPushButton("<", parent), IDC_KEY_NEWPOINT);
    for (QPushButton* button : {m_pBrowse, m_pNewPoint}) {
        // Without this, Enter in a dialog could press one of these buttons instead of the dialog's
        // default.
        button->setAutoDefault(false);
        button->setFixedWidth(32);
    }
    nameRow->addWidget(m_pName);
    nameRow->addWidget(m_pBrowse);
    nameRow->addWidget(m_pNewPoint);
    m_pNameCaption = Named(new QLabel("Point Tag", parent), IDC_KEY_NAME_CAPTION);
    form->addRow(m_pNameCaption, nameRow);
    m_pValueCaption = Named(new QLabel(parent), IDC_KEY_VALUE_CAPTION);
    m_pValue = Named(new QLineEdit(parent), IDC_KEY_VALUE);
    form->addRow(m_pValueCaption, m_pValue);
    m_pParameters = Named(new QLineEdit(parent), IDC_KEY_PARAMETERS);
    m_pParameters->setMaxLength(255);
    form->addRow(m_pParameters);
    m_pValue2Caption = Named(new QLabel(parent), IDC_KEY_VALUE2_CAPTION);
    m_pValue2 = Named(new QLineEdit(parent), IDC_KEY_VALUE2);
    form->addRow(m_pValue2Caption, m_pValue2);

    // activated fires only when the person picks an entry, so setCurrentIndex in Show does not
    // apply the defaults of a new choice over the loaded fields.
    connect(m_pType, qOverload<int>(&QComboBox::activated), this, [this] { OnChoiceChanged(); });
    // textChanged also fires for setText. That lets a browsed name count as an edit, and it is why
    // filling the fields needs m_bFilling.
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnFieldsChanged(); });
    connect(m_pValue, &QLineEdit::textChanged, this, [this] { OnFieldsChanged(); });
    // These two set the edited flag but do not recompute the code or the field rule.
    for (QLineEdit* edit : {m_pValue2, m_pParameters})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_bFilling)
                m_bEdited = true;
        });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pNewPoint, &QPushButton::clicked, this, [this] { OnNewPoint(); });
}

// Returns the code stored with the selected entry, not its index. With nothing selected it logs
// and returns 0.
int CKeyActionForm::GetSelType() const
{
    if (m_pType->currentIndex() < 0) {
        KSLogMessage(1, "%s::GetSelType(), m_Type.GetCurSel() ret CB_ERR", m_pszLogName);
        return 0;
    }
    return m_pType->currentData().toInt();
}

// Rewrites the code of the selected entry without selecting another one. In this way a single
// drive entry can stand for eDriveOut, eDriveKnownPoint or eDriveValue. Afterwards a search for
// the old code no longer finds the entry; Show avoids this by refilling the list first.
void CKeyActionForm::SetSelType(int code)
{
    if (m_pType->currentIndex() < 0) {
        KSLogMessage(1, "%s::SetSelType(), m_Type.GetCurSel() ret CB_ERR", m_pszLogName);
        return;
    }
    m_pType->setItemData(m_pType->currentIndex(), code);
}

SKeyFields CKeyActionForm::Fields() const
{
    return {C(m_pName->text()), C(m_pValue->text()), C(m_pValue2->text()), C(m_pParameters->text())};
}

void CKeyActionForm::Show(const COperationObj* operation)
{
    // The setText calls below would otherwise run OnFieldsChanged with some fields new and others
    // still old.
    m_bFilling = true;
    m_pType->clear();
    const std::vector<SKeyChoice> choices = KeyChoices(m_kind, m_Context.screenType);
    for (const SKeyChoice& choice : choices)
        m_pType->addItem(choice.text, choice.code);
    SKeyFields fields;
    const int code = ShowKeyOperation(operation, choices, fields);
    // The two narrower drive codes are looked up under the eDriveOut entry. For eDriveValue,
    // shownAs is eDriveOut, that entry is selected, and SetSelType below stores eDriveValue in it,
    // so GetSelType reports the exact code again.
    const int shownAs = (code == COperationObj::eDriveKnownPoint || code == COperationObj::eDriveValue)
                            ? COperationObj::eDriveOut
                            : code;
    const int index = m_pType->findData(shownAs);
    // A code missing from the list falls back to the entry with code -1. If that is missing too,
    // findData gives -1 and nothing is selected.
    m_pType->setCurrentIndex(index >= 0 ? index : m_pType->findData(-1));
    if (shownAs == COperationObj::eDriveOut && code >= 0)
        SetSelType(code);
    m_pName->setText(Q(fields.name));
    m_pValue->setText(Q(fields.value));
    m_pValue2->setText(Q(fields.value2));
    m_pParameters->setText(Q(fields.parameters));
    m_bFilling = false;
    // The fields now mirror the operation. Edits are counted from here, which CommitSlot depends
    // on.
    m_bEdited = false;
    ApplyRule();
}

// A null caption in the rule hides that caption and its field. Hidden fields keep their text, and
// Fields still returns it.
void CKeyActionForm::ApplyRule()
{
    const SKeyFieldRule rule = KeyFieldRule(GetSelType(), m_kind, m_Context.screenType);
    const bool named = rule.nameCaption != nullptr;
    m_pNameCaption->setVisible(named);
    m_pName->setVisible(named);
    m_pNameCaption->setText(named ? rule.nameCaption : "");
    m_pName->setMaxLength(rule.nameLimit);
    m_pBrowse->setVisible(named && rule.browse);
    m_pNewPoint->setVisible(rule.newPoint);
    m_pValueCaption->setVisible(rule.valueCaption != nullptr);
    m_pValueCaption->setText(rule.valueCaption ? rule.valueCaption : "");
    // The value needs both a caption and permission to edit, so the caption can stand alone as
    // plain text.
    m_pValue->setVisible(rule.valueCaption != nullptr && rule.valueEditable);
    m_pValue2Caption->setVisible(rule.value2Caption != nullptr);
    m_pValue2Caption->setText(rule.value2Caption ? rule.value2Caption : "");
    m_pValue2->setVisible(rule.value2Caption != nullptr);
    m_pParameters->setVisible(rule.parameters);
}

// Applies the defaults of a newly picked entry, then settles its exact code, then shows its
// fields. The order matters because each step reads what the one before it left in the controls.
void CKeyActionForm::OnChoiceChanged()
{
    SKeyFields fields = Fields();
    const int code = m_pType->currentData().toInt();
    KeyChoiceDefaults(code, fields);
    // Holds back OnFieldsChanged while the defaults go in, as it would recompute the code after
    // the first of the two fields.
    m_bFilling = true;
    m_pValue->setText(Q(fields.value));
    m_pValue2->setText(Q(fields.value2));
    // Plain eDriveOut does not settle the rule by itself, so the code derived from the fields is
    // used to find the name limit.
    const SKeyFieldRule rule = KeyFieldRule(code == COperationObj::eDriveOut ? DriveOutCode(fields) : code, m_kind,
                                            m_Context.screenType);
    // Cuts the name while the guard is still set. With a limit of 32, a name of 40 characters
    // keeps its first 32, and setMaxLength later has nothing left to cut under the same rule.
    if (m_pName->text().size() > rule.nameLimit)
        m_pName->setText(m_pName->text().left(rule.nameLimit));
    m_bFilling = false;
    m_bEdited = true;
    // All three codes are tested because an earlier SetSelType may have narrowed the entry
    // already. The fields are read again since the name may just have been shortened.
    if (code == COperationObj::eDriveOut || code == COperationObj::eDriveKnownPoint || code == COperationObj::eDriveValue)
        SetSelType(DriveOutCode(Fields()));
    m_pName->setFocus();
    m_page.SetModified();
    // Comes last because it reads the code that SetSelType may have changed.
    ApplyRule();
}

void CKeyActionForm::OnFieldsChanged()
{
    if (m_bFilling)
        return;
    m_bEdited = true;
    m_page.SetModified();
    const int code = GetSelType();
    // Only the drive entry changes its code with the text; for other actions the visible fields
    // stay as they are.
    if (code != COperationObj::eDriveOut && code != COperationObj::eDriveKnownPoint && code != COperationObj::eDriveValue)
        return;
    SetSelType(DriveOutCode(Fields()));
    ApplyRule();
}

// The selected code decides what is browsed: a program file for eApplicationLoad, otherwise
// records of one class from the context's panel. Cancelling leaves the name as it was.
void CKeyActionForm::OnBrowse()
{
    const int code = GetSelType();
    if (code == COperationObj::eApplicationLoad) {
        CString path = C(m_pName->text());
        if (GetUiServices().FileDialog(UiFileDialog::Open, "Program File",
                                       "Program File (*.exe)|*.exe|All Files (*.*)|*.*|", path))
            m_pName->setText(Q(path));
        return;
    }
    CRuntimeClass* recordClass = nullptr;
    const char* caption = nullptr;
    switch (code) {
    case COperationObj::eGotoScreen:
        recordClass = RUNTIME_CLASS(CKSScreenRec);
        caption = "Select a screen tag";
        break;
    case COperationObj::eRunScript:
        recordClass = RUNTIME_CLASS(CKSScriptRec);
        caption = "Select a script tag";
        break;
    case COperationObj::eRecipeActivate:
        recordClass = RUNTIME_CLASS(CKSRecipeRec);
        caption = "Select a recipe tag";
        break;
    default:
        // Other actions browse points, but only where the rule also offers a new point.
        if (!KeyFieldRule(code, m_kind, m_Context.screenType).newPoint)
            return;
        recordClass = RUNTIME_CLASS(CKSPointRec);
        caption = "Select a point tag";
        break;
    }
    // Lives until the method returns, so the sheet also stays open under the error message below.
    CKeepSheetOpen keep(m_page.GetSheet());
    CString selection = C(m_pName->text());
    const CString filter = "PanelName=" + KSDBQuoteLiteral(m_Context.panel);
    const UINT result = KSDBBrowse(m_Context.database, caption, selection, recordClass, filter, "TagName ASC", nullptr, 1);
    if (result == KSDB_OK) {
        // Triggers OnFieldsChanged, which marks the page modified and recomputes the code of a
        // drive entry.
        m_pName->setText(Q(selection));
        return;
    }
    if (result == KSDB_BROWSE_CANCELLED)
        return;
    CString text;
    // The fixed text is used when the result code has no message of its own.
    if (!KSDBGetErrCodeMessage(text, result))
        text = "Failed to start the browser";
    GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void CKeyActionForm::OnNewPoint()
{
    CKeepSheetOpen keep(m_page.GetSheet());
    CKSPointRec point;
    // Tag and panel are set before the read because they say which record is wanted.
    point.m_TagName = C(m_pName->text());
    point.m_PanelName = m_Context.panel;
    // A tag that names no point leaves a new record for the wizard.
    KSDBReadRecord(m_Context.database, &point);
    // Only a result of 0 takes over the tag, which may differ from the one typed. Any other result
    // leaves the name field alone.
    if (KSDBStartPointWizard(m_Context.database, &point, m_Context.panel, m_Context.devices, m_Context.creator,
                             m_Context.context, m_Context.screenType) == 0)
        m_pName->setText(Q(point.m_TagName));
}

// Runs the checks in turn and stops at the first refusal, leaving operation untouched. Callers can
// therefore keep the stored operation until this returns true.
bool CKeyActionForm::Commit(std::unique_ptr<CFunctionKey>& operation)
{
    const int code = GetSelType();
    SKeyFields fields = Fields();
    const SKeyCheck check = CheckKeyValues(code, fields);
    // Field 0 means the values passed, 1 points to the first value, and any other number to the
    // second.
    if (check.field != 0) {
        QLineEdit* edit = check.field == 1 ? m_pValue : m_pValue2;
        GetUiServices().MessageBox(check.message, nullptr, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // A script has its own checks for parameters and name, so it is absent from the name check
    // below. The parameters go first, and if they are refused the name is not checked.
    if (code == COperationObj::eRunScript) {
        if (!CKSScriptRecEdits::UpdateAndValidate(m_pParameters, fields.parameters) ||
            !CKSScriptRecEdits::UpdateAndValidateScriptName(m_pName, fields.name))
            return false;
    }
    switch (code) {
    case COperationObj::eDriveKnownPoint:
    case COperationObj::eDriveValue:
    case COperationObj::eIncrement:
    case COperationObj::eDecrement:
    case COperationObj::eToggle:
    case COperationObj::eContinuousDrive:
    case COperationObj::eGotoScreen:
    case COperationObj::eRecipeActivate:
        // The checked name goes into fields.name, which is what the operation is built from.
        // Actions outside this list, such as eApplicationLoad with its file path, skip the record
        // name check.
        if (!CKSRecord::UpdateAndValidateName(C(m_pName->text()), fields.name, code == COperationObj::eRecipeActivate)) {
            m_pName->setFocus();
            m_pName->selectAll();
            return false;
        }
        break;
    default:
        break;
    }
    operation = BuildKeyOperation(code, m_Context.key, fields);
    return true;
}

void CKeyActionForm::ProcessAccess(DWORD access)
{
    // Only bit 0 counts: access 1 or 3 disables the controls, 0 or 2 enables them.
    const bool enabled = !(access & 1);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pType, m_pName, m_pBrowse, m_pValue, m_pValue2, m_pParameters})
        if (control)
            control->setEnabled(enabled);
}

// ---- the function key's Action page -------------------------------------------------

CFKeyPage1::CFKeyPage1(CFKeyProp1& owner)
    : CKSQtPage(&owner, 104, "Action"), m_Owner(owner), m_Form(*this, EKeyPage::Action, "CFKeyPage1")
{
}

void CFKeyPage1::BuildControls(QWidget* page)
{
    QFormLayout* form = MakeForm(page);
    m_Form.Build(page, form);
}

bool CFKeyPage1::GetHelpInfo(CString& file, DWORD& context)
{
    file = ATTRIMON_HELP_FILE;
    context = 1513;
    return true;
}

bool CFKeyPage1::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    // The values are matched to the members of SKeyContext by position, so their order must follow
    // that struct.
    m_Form.SetContext({m_Owner.m_pDatabase, static_cast<LONG>(m_Owner.m_eKey), m_Owner.m_strPanel, m_Owner.m_eScreenType,
                       m_Owner.m_pDevices, m_Owner.m_pCreator, m_Owner.m_pContext});
    m_Form.Show(m_Owner.m_pOperation);
    return true;
}

bool CFKeyPage1::UpdateProperties(CKSProperties*)
{
    // Without a window there are no controls to read, so the page agrees and leaves the result
    // alone.
    if (!GetSafeHwnd())
        return true;
    std::unique_ptr<CFunctionKey> operation;
    if (!m_Form.Commit(operation))
        return false;
    // "Unassigned" leaves the result as it was; otherwise the caller owns the new one.
    if (operation)
        m_Owner.m_pResult = operation.release();
    return true;
}

// ---- the touch area's page ----------------------------------------------------------

CDialogTouch::CDialogTouch(CPropTouch& owner)
    : CAttrimonPage(owner), m_Owner(owner), m_TouchContext(owner.m_TouchContext), m_Form(*this, EKeyPage::Touch, "CDialogTouch")
{
}

void CDialogTouch::BuildControls(QWidget* page)
{
    QFormLayout* form = MakeForm(page);
    auto* radios = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        // The button IDs run on from IDC_TOUCH_ACTION1, so index 4 gets 23151.
        m_pSlots[i] = Named(new QRadioButton(QString("Action #%1").arg(i + 1), page), IDC_TOUCH_ACTION1 + static_cast<UINT>(i));
        radios->addWidget(m_pSlots[i]);
        // clicked does not fire for setChecked, so CheckRadio can move the mark without coming
        // back into OnSelectSlot.
        connect(m_pSlots[i], &QRadioButton::clicked, this, [this, i] { OnSelectSlot(i); });
    }
    form->addRow(radios);
    m_Form.Build(page, form);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CreateDeleteButton(page, "TOUCH"));
    form->addRow(row);
}

BOOL CDialogTouch::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule(true);
    return TRUE;
}

// m_nSlot decides which slot is current, and the buttons are made to follow it.
void CDialogTouch::CheckRadio()
{
    for (int i = 0; i < 5; ++i)
        m_pSlots[i]->setChecked(i == m_nSlot);
}

bool CDialogTouch::UpdatePage(const CKSProperties*)
{
    if (!GetSafeHwnd())
        return true;
    const STouchContext& t = m_TouchContext;
    m_Form.SetContext({t.database, static_cast<LONG>(t.keyNumber), t.panelName, t.screenType, t.devices,
                       t.protocolCreator, t.context});
    const CWinPropTouch& touch = m_Owner.m_Value;
    m_Form.Show(touch.m_TouchItems[static_cast<size_t>(m_nSlot)].m_pKeyOperation);
    CheckRadio();
    return true;
}

bool CDialogTouch::CommitSlot()
{
    // A slot the person left alone keeps its operation as stored: rebuilt from the
    // fields it would take this page's key number and the values as "%.7g" shows them.
    if (!m_Form.IsEdited())
        return true;
    std::unique_ptr<CFunctionKey> operation;
    if (!m_Form.Commit(operation))
        return false;
    CTouchObjData& item = m_Owner.m_Value.m_TouchItems[static_cast<size_t>(m_nSlot)];
    // The slot owns its operation. The old one is deleted only after Commit has succeeded, and the
    // slot becomes null when the new operation is null.
    delete item.m_pKeyOperation;
    item.m_pKeyOperation = operation.release();
    return true;
}

bool CDialogTouch::OnSelectSlot(int slot)
{
    if (slot == m_nSlot) {
        CheckRadio();
        return true;
    }
    // Qt has already moved the mark to the clicked button, so a refusal must put it back on the
    // slot still shown.
    if (!CommitSlot()) {
        CheckRadio();
        return false;
    }
    // Changes only after the commit, because CommitSlot writes to the slot m_nSlot names. Going
    // from 0 to 2 stores the fields in item 0, and UpdatePage then shows item 2.
    m_nSlot = slot;
    UpdatePage(GetOwner());
    return true;
}

bool CDialogTouch::UpdateProperties(CKSProperties* owner)
{
    if (!owner)
        return false;
    if (!GetSafeHwnd())
        return true;
    // Only the current slot can hold pending edits, as the others were committed when they were
    // left.
    return CommitSlot();
}
