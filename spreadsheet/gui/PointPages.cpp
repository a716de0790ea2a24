// The pages of the point sheet's property objects.
#include "PointPages.h"

#include "GridellaGuiStrings.h"
#include "database/KSDB.h"
#include "records/KSEvent.h"
#include "records/KSScreenRec.h"
#include "include/PanelInfo.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cfloat>
#include <cstdlib>
#include <mutex>

namespace {

constexpr const char kHelpFile[] = "Vantrel.chm";
// The single-precision range the panels keep limits and values in.
constexpr double kFloatLimit = 3.4028234663852886e38;

QString Q(const CString& text) { return ToQString(text); }
CString C(const QString& text) { return FromQString(text); }

// A control that comes and goes keeps its place, so the page never outgrows its sheet.
void KeepPlace(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Seven significant digits, about what a single-precision value holds, so a stored 0.1 that reads
// 0.10000000149 shows as 0.1. 1234567.8 shows as 1234568, and larger values turn to exponent form,
// 12345678 to 1.234568e+07.
QString Number(double value)
{
    CString text;
    text.Format("%.7g", value);
    return Q(text);
}

// The types that carry a fixed point precision; the Limits and Data Type pages both show and write
// m_FloatPrecision for them. Bit, text and the remaining types answer false.
bool IsIntegerType(LONG type)
{
    return type == CKSPointRec::e16Unsigned || type == CKSPointRec::e16Signed || type == CKSPointRec::e32Unsigned ||
           type == CKSPointRec::e32Signed || type == CKSPointRec::e8Unsigned;
}

// C library reading, as the panels' tools always read these edits: empty is 0.
double ReadReal(const QLineEdit* edit) { return std::strtod(C(edit->text()), nullptr); }


}  // namespace

// ---- CNameEdit --------------------------------------------------------------------

void CNameEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // The same set as kTagExcludedChars in InPlaceEdit.h; the two have to change together, or a
    // name could be typed here that the Tag column refuses.
    if (typed.size() == 1 && QString("\\'\"[]()*").contains(typed[0])) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- CPointCellPage ---------------------------------------------------------------

CPointCellPage::CPointCellPage(CKSProperties* owner, UINT dialogId, const char* caption, DWORD helpContext)
    : CKSQtPage(owner, dialogId, caption), m_dwHelpContext(helpContext)
{
}

bool CPointCellPage::GetHelpInfo(CString& file, DWORD& context)
{
    // Context 0 stands for no help topic; the General page and the show-only pages are built with
    // it.
    if (!m_dwHelpContext)
        return false;
    file = kHelpFile;
    context = m_dwHelpContext;
    return true;
}

// The record that UpdatePage reads from and UpdateProperties writes to directly. Null comes back
// when the owner is not a CPointCellProperties or has no point set; the Update methods then answer
// true with nothing done, so the page does not refuse.
CKSPointRec* CPointCellPage::Point() const
{
    auto* owner = dynamic_cast<CPointCellProperties*>(GetOwner());
    return owner ? owner->m_pPoint : nullptr;
}

bool CPointCellPage::RefuseId(QWidget* control, UINT id) { return CKSQtPage::Refuse(control, GridellaString(id)); }

// The text behind id must hold two %d, for low and high in that order: IDS_TEXT_LENGTH_RANGE with
// 1 and 40 reads "Text length must be in the range 1 to 40".
bool CPointCellPage::RefuseRange(QWidget* control, UINT id, long low, long high)
{
    CString text;
    text.Format(GridellaString(id), static_cast<int>(low), static_cast<int>(high));
    return CKSQtPage::Refuse(control, text);
}

// ---- Ordering ----------------------------------------------------------------------

namespace {
// Check box ids by bit of the ordering byte.
constexpr UINT kOrderingIds[5] = {11055, 11053, 11054, 11056, 11057};
// Indexed by bit number, like kOrderingIds and m_pBits, and not by the place on the page: entry 2
// belongs to bit 2, mask 4.
constexpr const char* kOrderingTexts[5] = {"BCD format", "Byte swap", "Word swap", "Buffer reverse",
                                           "Ignore nulls in strings"};
bool HasAllOrderings(int panelType) { return panelType == 6 || panelType == 7 || panelType == 8 || panelType == 10; }
}  // namespace

COrderingPage::COrderingPage(CDataOrderProp& owner) : CPointCellPage(&owner, 11008, "Ordering", kOrderingHelp) {}

void COrderingPage::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // Shown in the dialog's order: byte and word swap, then BCD, then the two of
    // the graphic panels.
    const int order[5] = {1, 2, 0, 3, 4};
    for (int bit : order) {
        // Stored by bit although laid out in another order: the first box on the page is Byte
        // swap, m_pBits[1].
        m_pBits[bit] = Named(new QCheckBox(kOrderingTexts[bit], page), kOrderingIds[bit]);
        layout->addWidget(m_pBits[bit]);
    }
    layout->addStretch();
}

bool COrderingPage::UpdatePage(const CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    // An ordering byte of 6 has bits 1 and 2 set, so Byte swap and Word swap are ticked.
    for (int bit = 0; bit < 5; ++bit)
        m_pBits[bit]->setChecked((point->m_Ordering >> bit) & 1);
    const bool all = HasAllOrderings(point->m_PanelType);
    // Hidden boxes still carry the loaded bits, so UpdateProperties writes them back as they were.
    m_pBits[3]->setVisible(all);
    m_pBits[4]->setVisible(all);
    return true;
}

bool COrderingPage::UpdateProperties(CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    // Starts from the stored byte so that bits 5 to 7, which have no box, survive. With 0x82
    // stored and just BCD format ticked, bit 1 is cleared and bit 0 set, giving 0x81.
    BYTE ordering = point->m_Ordering;
    for (int bit = 0; bit < 5; ++bit) {
        if (m_pBits[bit]->isChecked())
            ordering = static_cast<BYTE>(ordering | (1u << bit));
        else
            ordering = static_cast<BYTE>(ordering & ~(1u << bit));
    }
    point->m_Ordering = ordering;
    return true;
}

void COrderingPage::ProcessAccess(DWORD access)
{
    if (!GetSafeHwnd())
        return;
    // Bit 0 of access switches input off; the other editing pages test the same bit.
    for (QCheckBox* box : m_pBits)
        box->setEnabled(!(access & 1));
}

// ---- Poll Rate ---------------------------------------------------------------------

CPollRatePage::CPollRatePage(CPointPollRateProperties& owner)
    : CPointCellPage(&owner, 11007, "Poll Rate", kPollRateHelp)
{
}

void CPollRatePage::BuildControls(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    // Counted in tenths of a second: 864000 is 86400 seconds, a full day, and 1 is the shortest
    // interval.
    m_rate.Build(page, 23012, 23014, 1, 864000, this, [this] { SetModified(); });
    m_rate.m_pEdit->setFixedWidth(64);
    layout->addWidget(m_rate.m_pEdit);
    layout->addWidget(m_rate.m_pSpin);
    layout->addWidget(new QLabel("1/10 of a second", page));
    layout->addStretch();
}

BOOL CPollRatePage::OnInitDialog()
{
    m_rate.SetRange(1, 864000);
    // Five characters can be typed; the arrows still reach 864000.
    m_rate.m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), m_rate.m_pEdit));
    return CPointCellPage::OnInitDialog();
}

bool CPollRatePage::UpdatePage(const CKSProperties*)
{
    if (CKSPointRec* point = Point(); point && GetSafeHwnd())
        m_rate.Show(static_cast<LONG>(point->m_PollRate));
    return true;
}

bool CPollRatePage::UpdateProperties(CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    // The rate reaches the point only once CheckInteger has accepted it. The validator alone is
    // not enough, since its pattern lets an empty edit and 0 stand.
    long rate = 0;
    if (!CheckInteger(*this, m_rate.m_pEdit, 1, 864000, rate))
        return false;
    point->m_PollRate = static_cast<DWORD>(rate);
    return true;
}

void CPollRatePage::ProcessAccess(DWORD access)
{
    if (!GetSafeHwnd())
        return;
    m_rate.m_pEdit->setEnabled(!(access & 1));
    m_rate.m_pSpin->setEnabled(!(access & 1));
}

// ---- Limits ------------------------------------------------------------------------

CLimitsPage::CLimitsPage(CScaleProperties& owner) : CPointCellPage(&owner, 106, "Limits", kLimitsHelp) {}

// Builds the four limits from parallel arrays in the order external lower, external upper,
// internal lower, internal upper. UpdatePage and UpdateProperties walk the same order, so a change
// here has to be made in all three.
void CLimitsPage::BuildControls(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    m_pUse = Named(new QCheckBox("Use Scaling", page), 11019);
    grid->addWidget(m_pUse, 0, 0, 1, 4);
    const UINT ids[4] = {11000, 11001, 11017, 11018};
    const char* texts[4] = {"External lower", "External upper", "Internal lower", "Internal upper"};
    for (int i = 0; i < 4; ++i) {
        m_pLabels[i] = new QLabel(texts[i], page);
        m_pLimits[i] = Named(new CKSFloatEdit(page), ids[i]);
        m_pLabels[i]->setBuddy(m_pLimits[i]);
        // External limits go to the left, internal ones to the right, lower above upper: i = 1
        // gives row 2, columns 0 and 1; i = 2 gives row 1, columns 2 and 3.
        grid->addWidget(m_pLabels[i], 1 + i % 2, (i / 2) * 2);
        grid->addWidget(m_pLimits[i], 1 + i % 2, (i / 2) * 2 + 1);
        // textEdited fires for typing and not for setText, so loading a point does not mark the
        // page as changed.
        connect(m_pLimits[i], &QLineEdit::textEdited, this, [this] { SetModified(); });
        KeepPlace(m_pLimits[i]);
        KeepPlace(m_pLabels[i]);
    }
    m_pPrecisionLabel = new QLabel("Fixed Point Precision", page);
    m_precision.Build(page, 11012, 11008, 0, 10, this, [this] { SetModified(); });
    auto* precision = new QHBoxLayout;
    precision->addWidget(m_pPrecisionLabel);
    precision->addWidget(m_precision.m_pEdit);
    precision->addWidget(m_precision.m_pSpin);
    precision->addStretch();
    grid->addLayout(precision, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    connect(m_pUse, &QCheckBox::clicked, this, [this] {
        OnUseScaling();
        SetModified();
    });
}

// Limits show when the type allows scaling and the box is ticked. Code that changes either
// condition has to call this afterwards, as the click handler and UpdatePage do.
void CLimitsPage::ShowLimits()
{
    const bool show = !m_bNoScaling && m_pUse->isChecked();
    for (int i = 0; i < 4; ++i) {
        m_pLimits[i]->setVisible(show);
        m_pLabels[i]->setVisible(show);
    }
}

void CLimitsPage::OnUseScaling()
{
    ShowLimits();
    if (m_pUse->isChecked())
        m_pLimits[0]->setFocus(Qt::OtherFocusReason);
}

bool CLimitsPage::UpdatePage(const CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    const LONG type = point->m_DataType;
    // Bit and text points have no scaling; ProcessAccess reads this flag too, so the box stays
    // disabled when the sheet becomes editable again.
    m_bNoScaling = type == CKSPointRec::eBit || CKSPointRec::IsTextType(type);
    const bool integer = IsIntegerType(type);
    m_pPrecisionLabel->setVisible(integer);
    m_precision.m_pEdit->setVisible(integer);
    m_precision.m_pSpin->setVisible(integer);
    if (m_bNoScaling) {
        m_pUse->setEnabled(false);
        m_pUse->setChecked(point->m_Scaling.m_bUsed != 0);
        ShowLimits();
        return true;
    }
    if (integer) {
        m_precision.SetRange(0, 10);
        m_precision.Show(point->m_FloatPrecision);
    }
    m_pUse->setChecked(point->m_Scaling.m_bUsed != 0);
    // m_pScaling is an owning pointer that UpdateProperties empties when scaling is switched off,
    // so it is tested before use.
    if (point->m_Scaling.m_bUsed && point->m_Scaling.m_pScaling) {
        const SPointScaling& s = *point->m_Scaling.m_pScaling;
        const double values[4] = {s.m_EL, s.m_EU, s.m_IL, s.m_IU};
        for (int i = 0; i < 4; ++i)
            m_pLimits[i]->setText(Number(values[i]));
    }
    ShowLimits();
    return true;
}

// With input disabled the page answers true and leaves the point alone. An integer type's
// precision is handled first and independently of scaling.
bool CLimitsPage::UpdateProperties(CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point || !m_bEnabled)
        return true;
    if (IsIntegerType(point->m_DataType)) {
        const std::optional<long> precision = ReadInteger(m_precision.m_pEdit);
        if (!precision || *precision < 0 || *precision > 10)
            return RefuseRange(m_precision.m_pEdit, IDS_PRECISION_RANGE, 0, 10);
        point->m_FloatPrecision = static_cast<WORD>(*precision);
    }
    point->m_Scaling.m_bUsed = m_pUse->isChecked() ? 1 : 0;
    if (!m_pUse->isChecked()) {
        // Switching scaling off discards the stored limits; ticking the box later creates a new
        // SPointScaling and fills it from the edits.
        point->m_Scaling.m_pScaling.reset();
        return true;
    }
    if (!point->m_Scaling.m_pScaling)
        point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
    SPointScaling& s = *point->m_Scaling.m_pScaling;
    double* targets[4] = {&s.m_EL, &s.m_EU, &s.m_IL, &s.m_IU};
    for (int i = 0; i < 4; ++i) {
        const double value = ReadReal(m_pLimits[i]);
        // Written as a negated in-range test so that NaN, which fails every comparison, is refused
        // along with infinity and values such as 1e39. An empty edit reads as 0 and passes.
        if (!(value >= -kFloatLimit && value <= kFloatLimit))
            return RefuseId(m_pLimits[i], IDS_SCALING_RANGE);
        *targets[i] = value;
    }
    return true;
}

void CLimitsPage::ProcessAccess(DWORD access)
{
    if (!GetSafeHwnd())
        return;
    // UpdateProperties reads m_bEnabled as well, so a read-only page does not write to the point.
    m_bEnabled = !(access & 1);
    m_pUse->setEnabled(m_bEnabled && !m_bNoScaling);
    for (int i = 0; i < 4; ++i) {
        m_pLimits[i]->setEnabled(m_bEnabled);
        m_pLabels[i]->setEnabled(m_bEnabled);
    }
    m_precision.m_pEdit->setEnabled(m_bEnabled);
    m_precision.m_pSpin->setEnabled(m_bEnabled);
    ShowLimits();
}

// ---- Action ------------------------------------------------------------------------

CActionPage::CActionPage(CDriveOutTriggerProperties& owner)
    : CPointCellPage(&owner, 16023, "Action", kActionHelp), m_Owner(owner)
{
}

void CActionPage::BuildControls(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    m_pType = Named(new QComboBox(page), 11022);
    grid->addWidget(new QLabel("Action type", page), 0, 0);
    grid->addWidget(m_pType, 0, 1, 1, 2);
    m_pActivationLabel = new QLabel("Activate on value", page);
    m_pActivation = Named(new CKSFloatEdit(page), 11005);
    grid->addWidget(m_pActivationLabel, 1, 0);
    grid->addWidget(m_pActivation, 1, 1, 1, 2);
    m_pTargetLabel = Named(new QLabel(Q(GridellaString(IDS_LABEL_SCREEN)), page), 11020);
    m_pTarget = Named(new CNameEdit(page), 11006);
    m_pBrowse = Named(new QPushButton("...", page), 11035);
    // Without this, Enter in a dialog could press the browse button instead of the default one.
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setFixedWidth(28);
    grid->addWidget(m_pTargetLabel, 2, 0);
    grid->addWidget(m_pTarget, 2, 1);
    grid->addWidget(m_pBrowse, 2, 2);
    m_pValueLabel = Named(new QLabel("Value to write to PLC", page), 11021);
    m_pValue = Named(new CKSFloatEdit(page), 11016);
    grid->addWidget(m_pValueLabel, 3, 0);
    grid->addWidget(m_pValue, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    connect(m_pType, &QComboBox::activated, this, [this](int index) {
        OnTypeChanged(index);
        SetModified();
    });
    connect(m_pBrowse, &QPushButton::clicked, this, &CActionPage::OnBrowse);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_pActivation), static_cast<QLineEdit*>(m_pTarget),
                            static_cast<QLineEdit*>(m_pValue)})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

// Enables the controls the kind uses and relabels the target as a point tag or a screen. With
// kNone all of them are greyed and the last label stays. m_nKind remembers whose texts the edits
// hold, which OnTypeChanged needs for the next switch.
void CActionPage::ApplyTypeRule(int kind)
{
    const bool screen = kind == kScreen, drive = kind == kDriveOut;
    for (QWidget* w : {static_cast<QWidget*>(m_pActivation), static_cast<QWidget*>(m_pActivationLabel),
                       static_cast<QWidget*>(m_pTarget), static_cast<QWidget*>(m_pTargetLabel),
                       static_cast<QWidget*>(m_pBrowse)})
        w->setEnabled(screen || drive);
    m_pValue->setEnabled(drive);
    m_pValueLabel->setEnabled(drive);
    if (screen || drive)
        m_pTargetLabel->setText(Q(GridellaString(drive ? IDS_LABEL_POINT_TAG : IDS_LABEL_SCREEN)));
    m_nKind = kind;
}

// Keeps a draft for each kind, so switching back and forth does not lose what was typed. kNone has
// no draft; its edits are empty.
void CActionPage::SaveTexts(int kind)
{
    if (kind == kScreen) {
        m_screenActivation = m_pActivation->text();
        m_screenTarget = m_pTarget->text();
    } else if (kind == kDriveOut) {
        m_driveActivation = m_pActivation->text();
        m_driveTarget = m_pTarget->text();
        m_driveValue = m_pValue->text();
    }
}

void CActionPage::RestoreTexts(int kind)
{
    m_pActivation->setText(kind == kScreen ? m_screenActivation : kind == kDriveOut ? m_driveActivation : QString());
    m_pTarget->setText(kind == kScreen ? m_screenTarget : kind == kDriveOut ? m_driveTarget : QString());
    m_pValue->setText(kind == kDriveOut ? m_driveValue : QString());
}

// SaveTexts has to run first with the old kind, because ApplyTypeRule overwrites m_nKind. Say
// Screen holds Main: choosing Drive out stores Main in m_screenTarget and shows the drive draft,
// and choosing Screen again brings Main back.
void CActionPage::OnTypeChanged(int index)
{
    SaveTexts(m_nKind);
    // The list index is used as the kind directly, so the entries UpdatePage adds have to stand in
    // the order of kScreen, kDriveOut and kNone.
    const int kind = index < 0 ? kNone : index;
    ApplyTypeRule(kind);
    RestoreTexts(kind);
}

bool CActionPage::UpdatePage(const CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    m_pTarget->setMaxLength(static_cast<int>(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0)));
    // The page does not apply to a text point: it is disabled as a whole, and clearing m_bEnabled
    // makes UpdateProperties skip it.
    if (CKSPointRec::IsTextType(point->m_DataType)) {
        GetSafeHwnd()->setEnabled(false);
        m_bEnabled = false;
        return true;
    }
    {
        const QSignalBlocker block(m_pType);
        m_pType->clear();
        for (UINT id : {IDS_ACTION_SCREEN, IDS_ACTION_DRIVE_OUT, IDS_ACTION_NONE})
            m_pType->addItem(Q(GridellaString(id)));
    }
    SAction action;
    const bool has = point->m_Events.GetSize() > 0 && point->GetAction(&action);
    // Kept for UpdateProperties, since types 0 and 1 both show as Screen and the page would
    // otherwise lose the difference.
    m_nLoadedType = has ? action.m_Type : -1;
    int kind = kNone;
    if (has && (action.m_Type == 0 || action.m_Type == 1))
        kind = kScreen;
    else if (has && action.m_Type == 2)
        kind = kDriveOut;
    // Drafts of the point shown before must not turn up under this one.
    m_screenActivation = m_screenTarget = m_driveActivation = m_driveTarget = m_driveValue = QString();
    if (kind == kScreen) {
        m_screenActivation = Number(action.m_Value);
        m_screenTarget = Q(action.m_Name);
    } else if (kind == kDriveOut) {
        m_driveActivation = Number(action.m_Value);
        m_driveTarget = Q(action.m_Name);
        m_driveValue = action.m_pDriveValue ? Number(*action.m_pDriveValue) : QString();
    }
    m_pType->setCurrentIndex(kind);
    ApplyTypeRule(kind);
    RestoreTexts(kind);
    return true;
}

bool CActionPage::Refuse(QWidget* control, UINT id) { return RefuseId(control, id); }

// Gathers the action in a local object and hands it over with SetAction after its checks have
// passed, so a refused entry leaves the point as it was. The checks run in the order of the page:
// activation value, target, then drive value.
bool CActionPage::UpdateProperties(CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point || !m_bEnabled)
        return true;
    // The browse dialog is still open above the page; answering false keeps the page until it is
    // done.
    if (m_bBrowsing)
        return false;
    double low = 0, high = 0;
    // The activation value's range follows from the point's data type, unlike the drive value
    // below, which may use the full single-precision range.
    CKSPointRec::GetRange(point->m_DataType, low, high);
    const int kind = m_pType->currentIndex();
    if (kind != kScreen && kind != kDriveOut) {
        // None removes the point's events altogether and undoes the m_PollAlways that an action
        // sets below.
        point->m_Events.RemoveAll();
        point->m_PollAlways = 0;
        return true;
    }
    if (m_pActivation->text().trimmed().isEmpty())
        return Refuse(m_pActivation, IDS_ACTIVATION_REQUIRED);
    float activation = 0;
    if (!UpdateFloat(m_pActivation, activation, low, high))
        return false;
    SAction action;
    action.m_Value = activation;
    action.m_Name = C(m_pTarget->text().trimmed());
    if (kind == kScreen) {
        if (action.m_Name.IsEmpty())
            return Refuse(m_pTarget, IDS_NO_SCREEN);
        // The page cannot say "print"; a screen-and-print action whose screen is
        // kept stays one.
        action.m_Type = m_nLoadedType == 1 ? 1 : 0;
    } else {
        if (action.m_Name.IsEmpty())
            return Refuse(m_pTarget, IDS_NO_DRIVE_POINT);
        // ReadReal turns blank text into 0, so a blank has to be caught before it, or the action
        // would drive 0.
        if (m_pValue->text().trimmed().isEmpty())
            return Refuse(m_pValue, IDS_NO_DRIVE_VALUE);
        const double value = ReadReal(m_pValue);
        if (!(value >= -kFloatLimit && value <= kFloatLimit))
            return Refuse(m_pValue, IDS_DRIVE_VALUE_RANGE);
        action.m_Type = 2;
        action.m_pDriveValue = std::make_unique<double>(value);
    }
    point->SetAction(&action);
    point->m_PollAlways = 1;
    return true;
}

void CActionPage::OnBrowse()
{
    CKSPointRec* point = Point();
    if (!point || m_bBrowsing)
        return;
    CKSQtSheet* sheet = GetSheet();
    // The keep state is on while the dialog is open and then goes back to its former value, so a
    // sheet that was kept before stays kept.
    const bool kept = sheet && sheet->IsKeepOn();
    if (sheet)
        sheet->SetKeepState(true);
    m_bBrowsing = true;
    CString filter;
    // Narrows the browse to the point's own panel; a point without a panel name passes a null
    // filter instead.
    if (!point->m_PanelName.IsEmpty())
        filter = "PanelName=" + KSDBQuoteLiteral(point->m_PanelName);
    const bool screen = m_pType->currentIndex() == kScreen;
    CStringArray result;
    const UINT code = KSDBBrowse(m_Owner.m_pDatabase, GridellaString(screen ? IDS_BROWSE_SCREENS : IDS_BROWSE_POINTS),
                                 result, screen ? RUNTIME_CLASS(CKSScreenRec) : RUNTIME_CLASS(CKSPointRec),
                                 filter.IsEmpty() ? nullptr : filter.GetString(), "TagName ASC", nullptr,
                                 screen ? 1 : 0);
    m_bBrowsing = false;
    if (sheet)
        sheet->SetKeepState(kept);
    // A cancelled browse is no error: it shows no message and leaves the target as it is.
    if (code == KSDB_BROWSE_CANCELLED)
        return;
    if (code != KSDB_OK) {
        CString text;
        KSDBGetErrCodeMessage(text, code);
        GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!result.IsEmpty()) {
        // setText does not emit textEdited, so the change has to be reported by hand.
        m_pTarget->setText(Q(result[0]));
        SetModified();
    }
}

void CActionPage::ProcessAccess(DWORD access)
{
    if (!GetSafeHwnd())
        return;
    CKSPointRec* point = Point();
    // Worked out again here because the access may change after UpdatePage has disabled the page
    // for a text point; the page must not come back to life then.
    const bool textPoint = point && CKSPointRec::IsTextType(point->m_DataType);
    m_bEnabled = !(access & 1) && !textPoint;
    GetSafeHwnd()->setEnabled(m_bEnabled);
}

// ---- General -----------------------------------------------------------------------

CGeneralCellPage::CGeneralCellPage(CCellTextProperties& owner) : CPointCellPage(&owner, 16019, "General", 0) {}

void CGeneralCellPage::BuildControls(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(new QLabel("This Cell :", page), 0, Qt::AlignTop);
    m_pText = Named(new QLabel(page), 11004);
    // QLabel would otherwise guess the format and render a cell text that looks like HTML instead
    // of showing its characters.
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setMinimumWidth(220);
    layout->addWidget(m_pText, 1, Qt::AlignTop);
}

bool CGeneralCellPage::UpdatePage(const CKSProperties* owner)
{
    if (const auto* text = dynamic_cast<const CCellTextProperties*>(owner); text && m_pText)
        m_pText->setText(Q(text->m_strText));
    return true;
}

// ---- Data Type ---------------------------------------------------------------------

CDataTypePage::CDataTypePage(CDatatypeProperties& owner) : CPointCellPage(&owner, 16020, "Data Type", kDataTypeHelp)
{
}

void CDataTypePage::BuildControls(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    m_pExtract = Named(new QCheckBox("Extract bit from word", page), 11033);
    grid->addWidget(m_pExtract, 0, 0, 1, 3);
    m_pBitLabel = Named(new QLabel("Bit Offset", page), 11030);
    m_bit.Build(page, 11009, 11010, 0, 31, this, [this] { SetModified(); });
    m_pLengthLabel = Named(new QLabel("Text Length", page), 11029);
    m_length.Build(page, 11011, 11007, 1, 255, this, [this] { SetModified(); });
    m_pPrecisionLabel = Named(new QLabel("Fixed Point Precision", page), 11028);
    m_precision.Build(page, 11012, 11008, 0, 10, this, [this] { SetModified(); });
    int row = 1;
    for (auto [label, spin] : {std::pair{m_pBitLabel, &m_bit}, std::pair{m_pLengthLabel, &m_length},
                               std::pair{m_pPrecisionLabel, &m_precision}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(spin->m_pEdit, row, 1);
        grid->addWidget(spin->m_pSpin, row, 2);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    // The check box shows and hides the bit controls, so their room is kept and the rows do not
    // jump at each click.
    for (QWidget* w : {static_cast<QWidget*>(m_pBitLabel), static_cast<QWidget*>(m_bit.m_pEdit),
                       static_cast<QWidget*>(m_bit.m_pSpin)})
        KeepPlace(w);
    connect(m_pExtract, &QCheckBox::clicked, this, [this] {
        ShowBitControls();
        SetModified();
    });
}

int CDataTypePage::MaxTextLength() const
{
    CKSPointRec* point = Point();
    SPanelInfo info;
    info.SetPanelType(static_cast<EScreenType>(point ? point->m_PanelType : -1));
    // Never below 1, so that the range from 1 to the maximum stays valid even for a panel type
    // that gives no length.
    return info.m_nMaxStringLength > 0 ? info.m_nMaxStringLength : 1;
}

void CDataTypePage::ShowBitControls()
{
    const bool show = m_pExtract->isVisible() && m_pExtract->isChecked();
    m_pBitLabel->setVisible(show);
    m_bit.m_pEdit->setVisible(show);
    m_bit.m_pSpin->setVisible(show);
}

// The data type decides which one group of controls is in use: bit extraction, precision or text
// length. For other types the page shows none of them.
bool CDataTypePage::UpdatePage(const CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point)
        return true;
    const LONG type = point->m_DataType;
    const bool bit = type == CKSPointRec::eBit, integer = IsIntegerType(type), text = CKSPointRec::IsTextType(type);
    m_pExtract->setVisible(bit);
    m_pLengthLabel->setVisible(text);
    m_length.m_pEdit->setVisible(text);
    m_length.m_pSpin->setVisible(text);
    m_pPrecisionLabel->setVisible(integer);
    m_precision.m_pEdit->setVisible(integer);
    m_precision.m_pSpin->setVisible(integer);
    if (bit) {
        // m_BitOffset holds the offset plus one, and 0 means that no bit is extracted. A stored 1
        // shows as bit 0 and a stored 32 as bit 31.
        m_pExtract->setChecked(point->m_BitOffset != 0);
        m_bit.SetRange(0, 31);
        m_bit.Show(point->m_BitOffset ? point->m_BitOffset - 1 : 0);
    } else if (integer) {
        m_precision.SetRange(0, 10);
        m_precision.Show(point->m_FloatPrecision);
    } else if (text) {
        m_length.SetRange(1, MaxTextLength());
        m_length.Show(static_cast<long>(point->m_StringLength));
    }
    ShowBitControls();
    return true;
}

bool CDataTypePage::UpdateProperties(CKSProperties*)
{
    CKSPointRec* point = Point();
    if (!GetSafeHwnd() || !point || !m_bEnabled)
        return true;
    const LONG type = point->m_DataType;
    if (type == CKSPointRec::eBit) {
        if (!m_pExtract->isChecked()) {
            point->m_BitOffset = 0;
            return true;
        }
        const std::optional<long> bit = ReadInteger(m_bit.m_pEdit);
        if (!bit || *bit < 0 || *bit > 31)
            return RefuseRange(m_bit.m_pEdit, IDS_BIT_OFFSET_RANGE, 0, 31);
        // Back to the stored form: offset 5 is saved as 6, which keeps 0 free for no extraction.
        point->m_BitOffset = static_cast<BYTE>(*bit + 1);
    } else if (IsIntegerType(type)) {
        const std::optional<long> precision = ReadInteger(m_precision.m_pEdit);
        if (!precision || *precision < 0 || *precision > 10)
            return RefuseRange(m_precision.m_pEdit, IDS_PRECISION_RANGE, 0, 10);
        // An integer point extracts no bit, so an offset left in the record is cleared.
        point->m_BitOffset = 0;
        point->m_FloatPrecision = static_cast<WORD>(*precision);
    } else if (CKSPointRec::IsTextType(type)) {
        const long most = MaxTextLength();
        const std::optional<long> length = ReadInteger(m_length.m_pEdit);
        if (!length || *length < 1 || *length > most)
            return RefuseRange(m_length.m_pEdit, IDS_TEXT_LENGTH_RANGE, 1, most);
        point->m_StringLength = static_cast<DWORD>(*length);
    }
    return true;
}

void CDataTypePage::ProcessAccess(DWORD access)
{
    m_bEnabled = !(access & 1);
    CPointCellPage::ProcessAccess(access);
}

// ---- the pages that only show themselves --------------------------------------------

CShowOnlyPage::CShowOnlyPage(CKSProperties& owner, UINT dialogId, const char* caption)
    : CPointCellPage(&owner, dialogId, caption, 0)
{
}

void CShowOnlyPage::BuildControls(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    // There are no controls to give the page a size, so a minimum keeps it from shrinking to
    // almost nothing.
    page->setMinimumSize(260, 120);
}

// ---- registration ------------------------------------------------------------------

namespace {
// Has to name the same classes that RegisterGridellaPages registers. One left out would keep its
// factory, and the factory's code is gone once the library is unloaded.
const CRuntimeClass* const kPageClasses[] = {
    RUNTIME_CLASS(CDataOrderProp),      RUNTIME_CLASS(CPointPollRateProperties), RUNTIME_CLASS(CScaleProperties),
    RUNTIME_CLASS(CDriveOutTriggerProperties), RUNTIME_CLASS(CCellTextProperties), RUNTIME_CLASS(CDatatypeProperties),
    RUNTIME_CLASS(CPageTriggerProperties), RUNTIME_CLASS(CAlarmProperties)};

// The factories live in this library: they go before it is unloaded with the plug-in.
struct SPageFactoryRemover {
    ~SPageFactoryRemover()
    {
        for (const CRuntimeClass* type : kPageClasses)
            CKSProperties::RegisterPageFactory(type, nullptr);
    }
};
}  // namespace

void RegisterGridellaPages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The pages look texts up by id while they build, so the table is filled before any
        // factory can run.
        AddGridellaGuiStrings();
        // Wraps a maker of one page class in the factory type RegisterPageFactory takes, where the
        // result becomes a unique_ptr to the base CKSPage. The static casts in the makers are
        // unchecked and rely on each factory being called just with an owner of the class it is
        // registered for.
        auto add = [](const CRuntimeClass* type, auto make) {
            CKSProperties::RegisterPageFactory(type, [make](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
                return make(owner);
            });
        };
        add(RUNTIME_CLASS(CDataOrderProp),
            [](CKSProperties& o) { return std::make_unique<COrderingPage>(static_cast<CDataOrderProp&>(o)); });
        add(RUNTIME_CLASS(CPointPollRateProperties), [](CKSProperties& o) {
            return std::make_unique<CPollRatePage>(static_cast<CPointPollRateProperties&>(o));
        });
        add(RUNTIME_CLASS(CScaleProperties),
            [](CKSProperties& o) { return std::make_unique<CLimitsPage>(static_cast<CScaleProperties&>(o)); });
        add(RUNTIME_CLASS(CDriveOutTriggerProperties), [](CKSProperties& o) {
            return std::make_unique<CActionPage>(static_cast<CDriveOutTriggerProperties&>(o));
        });
        add(RUNTIME_CLASS(CCellTextProperties),
            [](CKSProperties& o) { return std::make_unique<CGeneralCellPage>(static_cast<CCellTextProperties&>(o)); });
        add(RUNTIME_CLASS(CDatatypeProperties),
            [](CKSProperties& o) { return std::make_unique<CDataTypePage>(static_cast<CDatatypeProperties&>(o)); });
        add(RUNTIME_CLASS(CPageTriggerProperties),
            [](CKSProperties& o) { return std::make_unique<CShowOnlyPage>(o, 16022, "Page"); });
        add(RUNTIME_CLASS(CAlarmProperties),
            [](CKSProperties& o) { return std::make_unique<CShowOnlyPage>(o, 102, "General"); });
        // Made after the factory table, so it goes first at the end as well.
        static SPageFactoryRemover remover;
    });
}
