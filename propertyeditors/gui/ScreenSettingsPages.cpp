// CDialogScreenEvent, CDialogSecurity and CDialogDriveoutOptions.
#include "ScreenSettingsPages.h"

#include "PointTagPicker.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/FloatEdit.h"
#include "qtui/QtText.h"
#include "screenobjects/KSScriptRec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// With id 0 the label keeps an empty object name, so only labels built with a control id can be
// found by one.
QLabel* Label(const QString& text, QWidget* parent, UINT id = 0)
{
    auto* label = new QLabel(text, parent);
    if (id)
        label->setObjectName(ControlName(id));
    return label;
}
}  // namespace

// ---- CSpinEdit ----------------------------------------------------------------------

void CSpinEdit::Build(QWidget* parent, QObject* context, UINT editId, UINT spinId, int low, int high)
{
    m_pEdit = new CDigitsEdit(parent);
    m_pEdit->setObjectName(ControlName(editId));
    m_pEdit->setFixedWidth(60);
    // An edit built with spinId 0 has no arrows: m_pSpin is then not set here, and the other
    // methods test it before each use.
    if (spinId) {
        // The spin is the up-down arrows beside the edit; the edit holds the text.
        m_pSpin = new QSpinBox(parent);
        m_pSpin->setObjectName(ControlName(spinId));
        m_pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // A QSpinBox carries its own line edit as a child. Hiding it leaves the arrows alone, so
        // the number is not shown twice.
        if (auto* inner = m_pSpin->findChild<QLineEdit*>())
            inner->hide();
        m_pSpin->setFixedWidth(18);
        // Clicking an arrow leaves the keyboard focus where it was, and Tab does not stop on the
        // arrows.
        m_pSpin->setFocusPolicy(Qt::NoFocus);
        // Both handlers capture this object, while the connections end only with context or the
        // sender. The CSpinEdit must therefore stay at its address as long as those live.
        QObject::connect(m_pSpin, &QSpinBox::valueChanged, context, [this](int value) {
            m_pEdit->setText(QString::number(value));
            // setText clears the edit's modified flag, so the flag is set after it, not before.
            m_pEdit->setModified(true);
        });
        // textEdited comes from typing only, so the setText calls of the arrows and of Show do not
        // come back through here. A number outside the range leaves the arrows at their last
        // value: with a range of 0 to 10, typing 2 and then 5 gives the text 25 while the arrows
        // stay at 2, and the next step up writes 3.
        QObject::connect(m_pEdit, &QLineEdit::textEdited, context, [this] {
            const long typed = Typed();
            if (typed >= m_nLow && typed <= m_nHigh) {
                // Without the block, setValue would emit valueChanged and the handler above would
                // rewrite the text during typing, turning 07 into 7 and moving the cursor.
                QSignalBlocker block(m_pSpin);
                m_pSpin->setValue(static_cast<int>(typed));
            }
        });
    }
    // This comes last because it also hands the range to the spin box, which has to exist by then.
    SetRange(low, high);
}

// Sets the limits that typing, Show and Check use. The text is left alone, so a number that the
// new range excludes stays visible until Check refuses it.
void CSpinEdit::SetRange(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    if (m_pSpin) {
        // setRange pulls the spin's value into the new limits. Unblocked, that change would
        // overwrite the text in the edit.
        QSignalBlocker block(m_pSpin);
        m_pSpin->setRange(low, high);
    }
}

// The edit shows the value as it is, even outside the range, while the arrows take the nearest
// limit. With a range of 0 to 10 and the value 12, the text reads 12 and the arrows stand at 10,
// so a step down writes 9. If nobody changes the 12, Check refuses it.
void CSpinEdit::Show(long value)
{
    m_pEdit->setText(QString::number(value));
    if (m_pSpin) {
        QSignalBlocker block(m_pSpin);
        m_pSpin->setValue(static_cast<int>(std::clamp<long>(value, m_nLow, m_nHigh)));
    }
}

// Empty text, text that is no number and a number too large for a long all give -1. That marks a
// failure only while the lower limit is 0 or more; a range that includes -1 would let such input
// pass as a number.
long CSpinEdit::Typed() const
{
    bool ok = false;
    const long value = m_pEdit->text().trimmed().toLong(&ok);
    return ok ? value : -1;
}

// Returns the number through value only when it lies in the range, limits included; otherwise
// value keeps what the caller had. Empty input arrives as -1 and so gets the same message as a
// number that is too low.
bool CSpinEdit::Check(CKSQtPage& page, long& value) const
{
    const long typed = Typed();
    if (typed < m_nLow || typed > m_nHigh) {
        CString text;
        text.Format("Please enter an integer between %d and %d.", m_nLow, m_nHigh);
        GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
        // The refused field may lie on a page that is not in front, so its page is brought up
        // before the edit takes the focus.
        if (page.GetSheet())
            page.GetSheet()->SetActivePage(&page);
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->selectAll();
        return false;
    }
    value = typed;
    return true;
}

void CSpinEdit::SetVisible(bool visible)
{
    m_pEdit->setVisible(visible);
    if (m_pSpin)
        m_pSpin->setVisible(visible);
}

void CSpinEdit::SetEnabled(bool enabled)
{
    m_pEdit->setEnabled(enabled);
    if (m_pSpin)
        m_pSpin->setEnabled(enabled);
}

// ---- CDialogScreenEvent ---------------------------------------------------------------

CDialogScreenEvent::CDialogScreenEvent(CScreenEventProp& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogScreenEvent::BuildControls(QWidget* pPage)
{
    auto* grid = new QGridLayout(pPage);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->addWidget(Label(tr("Script Tag"), pPage), 0, 1);
    grid->addWidget(Label(tr("Parameters"), pPage), 0, 3);
    // The captions follow the event index that kIds, m_strScript and m_strParameters also use. The
    // loop reads one for each event up to eEventCount, so a new event needs an entry here too.
    const char* const rows[] = {"OnEntry:", "OnExit:", "OnDriven:", "PinExpire:"};
    for (int event = 0; event < CScreenEventProp::eEventCount; ++event) {
        const auto& ids = kIds[static_cast<size_t>(event)];
        auto* script = new QLineEdit(pPage);
        script->setObjectName(ControlName(ids[0]));
        auto* browse = new QPushButton(QStringLiteral("..."), pPage);
        browse->setObjectName(ControlName(ids[1]));
        // In a dialog, an auto-default button can be pressed by Enter; switching this off keeps
        // Enter in a text field from opening the script browser.
        browse->setAutoDefault(false);
        browse->setFixedWidth(28);
        browse->setToolTip(tr("Choose a script of the panel"));
        auto* parameters = new QLineEdit(pPage);
        parameters->setObjectName(ControlName(ids[2]));
        grid->addWidget(Label(QString::fromLatin1(rows[event]), pPage), event + 1, 0);
        grid->addWidget(script, event + 1, 1);
        grid->addWidget(browse, event + 1, 2);
        grid->addWidget(parameters, event + 1, 3);
        m_pScripts[static_cast<size_t>(event)] = script;
        m_pParameters[static_cast<size_t>(event)] = parameters;
        // The event is captured by value, so each button keeps its own row after the loop has
        // moved on.
        connect(browse, &QPushButton::clicked, this, [this, event] { OnBrowse(event); });
        // textEdited ignores setText, so filling the fields in UpdatePage does not mark the page
        // as changed.
        for (QLineEdit* edit : {script, parameters})
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(CScreenEventProp::eEventCount + 1, 1);
}

// Before the page has a window there is nothing to fill, and that counts as success.
// UpdateProperties returns false in the same state, because it has no fields to read. pOwner is
// only tested for null; the data comes from m_Owner.
bool CDialogScreenEvent::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    for (size_t event = 0; event < m_pScripts.size(); ++event) {
        m_pScripts[event]->setText(ToQString(m_Owner.m_strScript[event]));
        m_pParameters[event]->setText(ToQString(m_Owner.m_strParameters[event]));
    }
    return true;
}

// Takes over the texts as typed; a script name is not checked here, and an empty field is stored
// as empty text.
bool CDialogScreenEvent::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    for (size_t event = 0; event < m_pScripts.size(); ++event) {
        m_Owner.m_strScript[event] = FromQString(m_pScripts[event]->text());
        m_Owner.m_strParameters[event] = FromQString(m_pParameters[event]->text());
    }
    return true;
}

// The current text goes in as the selection, and the field changes only when the browser returns
// true. setText does not emit textEdited, so the page has to be marked as changed by hand.
void CDialogScreenEvent::OnBrowse(int event)
{
    QLineEdit* edit = m_pScripts[static_cast<size_t>(event)];
    CString selection = FromQString(edit->text());
    if (BrowsePanelRecords(*this, IDS_SCRIPT_BROWSER, RUNTIME_CLASS(CKSScriptRec), selection, 1)) {
        edit->setText(ToQString(selection));
        SetModified();
    }
}

// ---- CDialogSecurity ------------------------------------------------------------------

CDialogSecurity::CDialogSecurity(CZELSecurityProp& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogSecurity::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* grid = new QGridLayout;
    // Places a label and its field in one grid row. X and Y are built without arrows, hence the
    // test, and the stretch keeps the arrows tight against the edit.
    const auto row = [&](int r, QLabel* label, CSpinEdit& edit) {
        label->setBuddy(edit.m_pEdit);
        grid->addWidget(label, r, 0);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(edit.m_pEdit);
        if (edit.m_pSpin)
            cell->addWidget(edit.m_pSpin);
        cell->addStretch(1);
        grid->addLayout(cell, r, 1);
    };
    m_DriveLevel.Build(pPage, this, IDC_DRIVE_LEVEL, IDC_DRIVE_LEVEL_SPIN, 0, CZELSecurityProp::eMaxLevel);
    m_ScreenLevel.Build(pPage, this, IDC_SCREEN_LEVEL, IDC_SCREEN_LEVEL_SPIN, 0, CZELSecurityProp::eMaxLevel);
    m_TimeOut.Build(pPage, this, IDC_TIMEOUT, IDC_TIMEOUT_SPIN, 0, CZELSecurityProp::eMaxTimeOut);
    m_X.Build(pPage, this, IDC_X, 0, 0, CZELSecurityProp::eMaxPosition);
    m_Y.Build(pPage, this, IDC_Y, 0, 0, CZELSecurityProp::eMaxPosition);
    row(0, Label(tr("Drive Out Access Level"), pPage), m_DriveLevel);
    row(1, m_pScreenLevelLabel = Label(tr("Screen Access Level"), pPage, IDC_SCREEN_LEVEL_LABEL), m_ScreenLevel);
    row(2, m_pTimeOutLabel = Label(tr("Drive Out Timeout"), pPage, IDC_TIMEOUT_LABEL), m_TimeOut);
    row(3, m_pXLabel = Label(tr("X"), pPage, IDC_X_LABEL), m_X);
    row(4, m_pYLabel = Label(tr("Y"), pPage, IDC_Y_LABEL), m_Y);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    const auto check = [&](UINT id, const QString& text) {
        auto* box = new QCheckBox(text, pPage);
        box->setObjectName(ControlName(id));
        // toggled also fires when UpdatePage sets a box, which is why UpdatePage clears the
        // modified mark at its end.
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
        layout->addWidget(box);
        return box;
    };
    m_pNavigation = check(IDC_NO_NAVIGATION, tr("Disable Navigation"));
    m_pHideTags = check(IDC_HIDE_DRIVEOUT_TAGS, tr("Hide driveout tags"));
    m_pNoDriveouts = check(IDC_NO_DRIVEOUTS, tr("Disable driveouts"));
    m_pAutoDrive = check(IDC_AUTO_DRIVE, tr("Auto Drive"));

    m_pPad = new QGroupBox(tr("Control Pad"), pPage);
    m_pPad->setObjectName(ControlName(IDC_PAD_GROUP));
    auto* pad = new QVBoxLayout(m_pPad);
    // The button ids 0, 1 and 2 are the controlPad values themselves. UpdatePage looks a button up
    // by the stored value and UpdateProperties stores the checked id, so changing the order of the
    // pads changes the meaning of stored data.
    m_pPadButtons = new QButtonGroup(this);
    const std::pair<UINT, const char*> pads[] = {
        {IDC_PAD_ENABLE, "Enable"}, {IDC_PAD_DISABLE, "Disable"}, {IDC_PAD_DRIVE_ONLY, "Drive Out Only"}};
    for (int value = 0; value < 3; ++value) {
        auto* button = new QRadioButton(tr(pads[value].second), m_pPad);
        button->setObjectName(ControlName(pads[value].first));
        m_pPadButtons->addButton(button, value);
        pad->addWidget(button);
    }
    // idClicked reports clicks by the person only, so checking a button from code does not come
    // through here.
    connect(m_pPadButtons, &QButtonGroup::idClicked, this, [this] { SetModified(); });
    layout->addWidget(m_pPad);
    layout->addStretch(1);
    for (CSpinEdit* edit : {&m_DriveLevel, &m_ScreenLevel, &m_TimeOut, &m_X, &m_Y})
        connect(edit->m_pEdit, &QLineEdit::textChanged, this, [this, edit] {
            if (edit->m_pEdit->isModified())
                SetModified();
        });
}

// Tells which settings the panel type offers; OnInitDialog and UpdateProperties both go by it, so
// what is hidden is also not read. The tests depend on their order: 7 stops at the first and 10 at
// the second, while 3 and 12 reach the third, and types below 2 get the last line. The values are
// given by position, so they must match the order of the fields in SOffer. The drive-out level has
// no flag here because it is offered for every type.
CDialogSecurity::SOffer CDialogSecurity::Offered() const
{
    const auto type = static_cast<LONG>(m_Owner.m_ePanelType);
    if (type >= 5 && type <= 9)
        return {true, false, false, false, true, false};
    if (type == 10)
        return {true, false, false, false, true, true};
    if (type >= 2)  // 2 to 4, and the types above 10
        return {true, true, true, true, false, false};
    return {false, true, false, false, false, false};
}

// Settings that the panel type does not offer are hidden but still exist, so UpdatePage can fill
// all fields without asking for the type.
BOOL CDialogSecurity::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    const SOffer offer = Offered();
    m_ScreenLevel.SetVisible(offer.screenLevel);
    m_pScreenLevelLabel->setVisible(offer.screenLevel);
    m_pNavigation->setVisible(offer.navigation);
    for (QWidget* box : {static_cast<QWidget*>(m_pHideTags), static_cast<QWidget*>(m_pNoDriveouts),
                         static_cast<QWidget*>(m_pAutoDrive)})
        box->setVisible(offer.driveOuts);
    m_TimeOut.SetVisible(offer.timeOut);
    m_pTimeOutLabel->setVisible(offer.timeOut);
    m_pPad->setVisible(offer.controlPad);
    for (QWidget* w : {static_cast<QWidget*>(m_pXLabel), static_cast<QWidget*>(m_pYLabel)})
        w->setVisible(offer.position);
    m_X.SetVisible(offer.position);
    m_Y.SetVisible(offer.position);
    return TRUE;
}

// Unpacks the stored security word into the controls; UpdateProperties packs it again with ToWord.
bool CDialogSecurity::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    const SScreenSecurity s = SScreenSecurity::FromWord(m_Owner.m_dwSecurity);
    m_DriveLevel.Show(static_cast<long>(s.driveOutLevel));
    m_ScreenLevel.Show(static_cast<long>(s.screenLevel));
    m_pNavigation->setChecked(s.disableNavigation);
    m_pHideTags->setChecked(s.hideDriveoutTags);
    m_pNoDriveouts->setChecked(s.disableDriveouts);
    m_pAutoDrive->setChecked(s.autoDrive);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // the old choice is cleared. If the stored value has no button, for example 3, none ends up
    // checked.
    m_pPadButtons->setExclusive(false);
    for (QAbstractButton* button : m_pPadButtons->buttons())
        button->setChecked(false);
    m_pPadButtons->setExclusive(true);
    if (QAbstractButton* button = m_pPadButtons->button(static_cast<int>(s.controlPad)))
        button->setChecked(true);
    m_TimeOut.Show(static_cast<long>(m_Owner.m_dwDriveTimeOut));
    m_X.Show(static_cast<long>(m_Owner.m_dwX));
    m_Y.Show(static_cast<long>(m_Owner.m_dwY));
    // Setting the check boxes above has marked the page as changed through their toggled handlers,
    // so the mark is removed once everything is filled.
    SetModified(false);
    return true;
}

// Works on local copies and writes to m_Owner only at the end. If one field is refused, the fields
// accepted before it are not stored either.
bool CDialogSecurity::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // What the panel type does not offer travels on as it was stored.
    const SOffer offer = Offered();
    // Starting from the stored word keeps the parts that this panel type does not offer.
    SScreenSecurity s = SScreenSecurity::FromWord(m_Owner.m_dwSecurity);
    DWORD timeOut = m_Owner.m_dwDriveTimeOut;
    DWORD x = m_Owner.m_dwX;
    DWORD y = m_Owner.m_dwY;
    long value = 0;
    if (!m_DriveLevel.Check(*this, value))
        return false;
    s.driveOutLevel = static_cast<DWORD>(value);
    // A hidden field is not checked. Otherwise a stored number outside its range would stop the
    // page with a message about a field nobody can see.
    if (offer.screenLevel) {
        if (!m_ScreenLevel.Check(*this, value))
            return false;
        s.screenLevel = static_cast<DWORD>(value);
    }
    if (offer.timeOut) {
        if (!m_TimeOut.Check(*this, value))
            return false;
        timeOut = static_cast<DWORD>(value);
    }
    if (offer.position) {
        if (!m_X.Check(*this, value))
            return false;
        x = static_cast<DWORD>(value);
        if (!m_Y.Check(*this, value))
            return false;
        y = static_cast<DWORD>(value);
    }
    // checkedId is -1 when no button is checked, and 0 is stored then, the value of the first
    // button.
    if (offer.controlPad)
        s.controlPad = m_pPadButtons->checkedId() >= 0 ? static_cast<DWORD>(m_pPadButtons->checkedId()) : 0;
    if (offer.navigation)
        s.disableNavigation = m_pNavigation->isChecked();
    if (offer.driveOuts) {
        s.hideDriveoutTags = m_pHideTags->isChecked();
        s.disableDriveouts = m_pNoDriveouts->isChecked();
        s.autoDrive = m_pAutoDrive->isChecked();
    }
    m_Owner.m_dwSecurity = s.ToWord();
    // A time-out that passed Check is already within the limit, so the cap can only change a
    // stored one whose field is not offered.
    m_Owner.m_dwDriveTimeOut = std::min<DWORD>(timeOut, CZELSecurityProp::eMaxTimeOut);
    m_Owner.m_dwX = x;
    m_Owner.m_dwY = y;
    return true;
}

// ---- CDialogDriveoutOptions -----------------------------------------------------------

CDialogDriveoutOptions::CDialogDriveoutOptions(CDriveoutOptionsProp& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogDriveoutOptions::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    m_pDataWrite = new QCheckBox(tr("Enable Data Write"), pPage);
    m_pDataWrite->setObjectName(ControlName(IDC_DATA_WRITE));
    connect(m_pDataWrite, &QCheckBox::toggled, this, [this] { SetModified(); });
    layout->addWidget(m_pDataWrite);
    auto* group = new QGroupBox(tr("Limits for Data Entry"), pPage);
    group->setObjectName(ControlName(IDC_LIMITS_GROUP));
    auto* grid = new QGridLayout(group);
    m_pLower = new CKSFloatEdit(group);
    m_pLower->setObjectName(ControlName(IDC_LOWER));
    m_pUpper = new CKSFloatEdit(group);
    m_pUpper->setObjectName(ControlName(IDC_UPPER));
    grid->addWidget(Label(tr("Lower Limit"), group), 0, 0);
    grid->addWidget(m_pLower, 0, 1);
    grid->addWidget(Label(tr("Upper Limit"), group), 1, 0);
    grid->addWidget(m_pUpper, 1, 1);
    // Only typing marks the page here, so the setText calls in UpdatePage do not.
    for (QLineEdit* edit : {m_pLower, m_pUpper})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    layout->addWidget(group);
    layout->addStretch(1);
}

bool CDialogDriveoutOptions::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_pDataWrite->setChecked(m_Owner.m_bDataWrite != 0);
    m_pLower->setText(FloatText(m_Owner.m_fLowLimit));
    m_pUpper->setText(FloatText(m_Owner.m_fHighLimit));
    // setChecked can fire toggled and mark the page as changed, so the mark is cleared after
    // filling.
    SetModified(false);
    return true;
}

bool CDialogDriveoutOptions::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // The locals start with the stored limits and are handed to UpdateFloat, so m_Owner stays as
    // it was until both fields are accepted.
    float low = m_Owner.m_fLowLimit;
    float high = m_Owner.m_fHighLimit;
    // The lower limit is read first, and if it is refused the upper one is not read at all.
    if (!UpdateFloat(m_pLower, low) || !UpdateFloat(m_pUpper, high)) {
        // The page is brought to the front so that the person sees the limits that need
        // correcting.
        if (GetSheet())
            GetSheet()->SetActivePage(this);
        return false;
    }
    // The limits are not compared: a lower limit above the upper one is kept as typed.
    m_Owner.m_bDataWrite = m_pDataWrite->isChecked() ? 1 : 0;
    m_Owner.m_fLowLimit = low;
    m_Owner.m_fHighLimit = high;
    return true;
}
