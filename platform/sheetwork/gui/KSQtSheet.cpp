// CKSQtSheet: buttons, applying pages, the wizard's steps and the pin.
#include "KSQtSheet.h"

#include "KSQtPage.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "sheetwork/KSProperties.h"
#include "sheetwork/KSSheet.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Shows property pages in tabs or as wizard steps and carries their edits back into the property
// objects. The constructor builds the page windows first, then the buttons, then shows the start
// page, because showing a page already sets button states. After that OK, Apply and Finish go
// through ApplyPages, which writes the pages or restores the objects, and closing ends in done().
// A page's modifiedChanged signal leads back to UpdateApply. The sheet keeps plain pointers to
// pages it does not own, so the page objects must outlive its use of them.
CKSQtSheet::CKSQtSheet(Kind kind, const QString& caption, const std::vector<CKSPage*>& pages, QWidget* pParent, int nStartPage)
    : QDialog(pParent), m_kind(kind)
{
    setWindowTitle(caption);
    setObjectName(kind == Kind::Wizard ? "KSWizSheet" : kind == Kind::Pinnable ? "KSPinableSheet" : "KSSheet");
    setSizeGripEnabled(false);
    for (CKSPage* page : pages) {
        if (auto* qtPage = dynamic_cast<CKSQtPage*>(page))
            m_pages.push_back(qtPage);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    if (kind == Kind::Wizard) {
        m_pWizardTitle = new QLabel(this);
        QFont bold = m_pWizardTitle->font();
        bold.setBold(true);
        m_pWizardTitle->setFont(bold);
        layout->addWidget(m_pWizardTitle);
        m_pStack = new QStackedWidget(this);
        layout->addWidget(m_pStack, 1);
    } else {
        m_pTabs = new QTabWidget(this);
        m_pTabs->setObjectName("Pages");
        m_pTabs->setMinimumWidth(340);
        layout->addWidget(m_pTabs, 1);
    }
    // Every page's window is built at once, so the sheet is sized for the largest.
    for (CKSQtPage* page : m_pages) {
        QWidget* window = page->Create(this, this);
        if (m_pTabs)
            m_pTabs->addTab(window, page->GetCaption());
        else
            m_pStack->addWidget(window);
        connect(page, &CKSQtPage::modifiedChanged, this, [this] { UpdateApply(); });
    }
    BuildButtons();
    if (m_pTabs)
        connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnPageShown(index); });
    // A start page out of range, such as 5 in a sheet of 3, falls back to 0. Page 0 is already
    // current by now, so SetActivePage returns early for it and the OnPageShown call below is what
    // tells the page it is active.
    SetActivePage(nStartPage >= 0 && nStartPage < GetPageCount() ? nStartPage : 0);
    OnPageShown(GetActiveIndex());
    UpdateApply();
    setFixedSize(sizeHint());
}

// The signals are cut first because the slot behind them reads m_pages, and that member is gone
// before the base class deletes the child windows.
CKSQtSheet::~CKSQtSheet()
{
    // The pages belong to their objects; their windows go with this sheet.
    for (CKSQtPage* page : m_pages)
        disconnect(page, nullptr, this, nullptr);
}

// An index outside the pages, -1 included, gives null; OnWizardStep uses this to detect that there
// is no page before the first or after the last.
CKSQtPage* CKSQtSheet::GetPage(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPageCount() ? m_pages[static_cast<size_t>(nIndex)] : nullptr;
}

int CKSQtSheet::GetActiveIndex() const
{
    if (m_pTabs)
        return m_pTabs->currentIndex();
    return m_pStack ? m_pStack->currentIndex() : -1;
}

bool CKSQtSheet::SetActivePage(CKSQtPage* pPage)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i) == pPage)
            return SetActivePage(i);
    }
    return false;
}

bool CKSQtSheet::SetActivePage(int nIndex)
{
    CKSQtPage* page = GetPage(nIndex);
    if (!page)
        return false;
    // A page already in front counts as success and gets no second OnSetActive.
    if (GetActiveIndex() == nIndex)
        return true;
    if (m_pTabs) {
        m_pTabs->setCurrentIndex(nIndex);  // OnPageShown follows
        return true;
    }
    // The stack's change signal is not connected, so the follow-up that tabs get through
    // currentChanged is called by hand.
    m_pStack->setCurrentIndex(nIndex);
    OnPageShown(nIndex);
    return true;
}

void CKSQtSheet::OnPageShown(int nIndex)
{
    CKSQtPage* page = GetPage(nIndex);
    if (!page)
        return;
    if (m_pWizardTitle)
        m_pWizardTitle->setText(page->GetCaption());
    // The answer of OnSetActive is not used: a page cannot refuse to be shown, only to be left,
    // through OnKillActive.
    page->OnSetActive();
    if (IsWizard())
        UpdateButtons(page);
    UpdateHelp();
}

// A sheet writes all its pages or none: every object a page writes is copied
// first, and a page that refuses puts every object back as it was, so a refused
// OK followed by Cancel leaves nothing changed.
bool CKSQtSheet::ApplyPages()
{
    struct Snapshot {
        CKSProperties* owner;
        CMemFile bytes;
    };
    std::vector<std::unique_ptr<Snapshot>> snapshots;
    for (CKSQtPage* page : m_pages) {
        CKSProperties* owner = page->GetOwner();
        if (!owner || !page->GetSafeHwnd())
            continue;
        // Pages may share one object. One copy per object is enough, since all copies are taken
        // before the first OnApply writes anything.
        const bool known = std::any_of(snapshots.begin(), snapshots.end(),
                                       [owner](const auto& s) { return s->owner == owner; });
        if (known)
            continue;
        auto snapshot = std::make_unique<Snapshot>();
        snapshot->owner = owner;
        CArchive ar(&snapshot->bytes, CArchive::store);
        owner->Serialize(ar);
        // Closing flushes what the archive still buffers into the memory file, which the restore
        // below reads from its start.
        ar.Close();
        snapshots.push_back(std::move(snapshot));
    }
    // OnApply clears a page's modified flag when it succeeds, so the flags are noted beforehand.
    // If pages A and B are changed and B refuses, A has already lost its flag although its object
    // is put back; setting it again keeps Apply enabled.
    std::vector<CKSQtPage*> modified;
    for (CKSQtPage* page : m_pages)
        if (page->IsModified())
            modified.push_back(page);
    for (CKSQtPage* page : m_pages) {
        if (page->OnApply())
            continue;
        for (const auto& snapshot : snapshots) {
            // Storing left the position at the end of the file, so it is rewound before the object
            // loads its old state. Objects of pages not yet reached are reloaded too, which gives
            // them the values they already have.
            snapshot->bytes.SeekToBegin();
            CArchive ar(&snapshot->bytes, CArchive::load);
            snapshot->owner->Serialize(ar);
        }
        for (CKSQtPage* changed : modified)
            changed->SetModified(true);
        // Covers a page that refuses without calling Refuse, which would have brought it to the
        // front itself.
        if (GetActivePage() != page)
            SetActivePage(page);
        return false;
    }
    UpdateApply();
    return true;
}

// The search goes down into the pages, whose controls are named by number too. Qt prefers the most
// direct child, so the sheet's own button wins as long as AddButton parents it to the sheet. Null
// when nothing matches, which UpdateApply allows for because a wizard adds no Apply button.
QAbstractButton* CKSQtSheet::GetButton(UINT nId) const { return findChild<QAbstractButton*>(QString::number(nId)); }

QPushButton* CKSQtSheet::AddButton(UINT nId, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(nId));
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter away from the default button.
    button->setAutoDefault(false);
    m_buttons.push_back(button);
    return button;
}

// Buttons are laid out in the order AddButton recorded them, with the stretch holding the pin at
// the left. It needs the vertical layout the constructor has set, because the cast at the end
// relies on that type.
void CKSQtSheet::BuildButtons()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (IsPinnable()) {
        m_pPin = new QCheckBox(tr("Keep open"), this);
        m_pPin->setObjectName("Pin");
        m_pPin->setToolTip(tr("Keep the sheet open after OK"));
        row->addWidget(m_pPin);
    }
    row->addStretch(1);
    if (IsWizard()) {
        connect(AddButton(ID_WIZBACK, tr("< &Back")), &QPushButton::clicked, this, [this] { OnWizardStep(ID_WIZBACK); });
        connect(AddButton(ID_WIZNEXT, tr("&Next >")), &QPushButton::clicked, this, [this] { OnWizardStep(ID_WIZNEXT); });
        connect(AddButton(ID_WIZFINISH, tr("Finish")), &QPushButton::clicked, this, [this] { OnFinish(); });
        connect(AddButton(IDCANCEL, tr("Cancel")), &QPushButton::clicked, this, [this] { OnCancel(); });
    } else {
        QPushButton* ok = AddButton(IDOK, tr("OK"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
        connect(AddButton(IDCANCEL, tr("Cancel")), &QPushButton::clicked, this, [this] { OnCancel(); });
        connect(AddButton(ID_APPLY_NOW, tr("&Apply")), &QPushButton::clicked, this, [this] { OnApplyNow(); });
    }
    connect(AddButton(ID_SHEET_HELP, tr("Help")), &QPushButton::clicked, this, [this] { OnHelp(); });
    for (QPushButton* button : m_buttons) {
        button->setMinimumWidth(80);
        row->addWidget(button);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// The active page may veto first, then the pages are written, then the owner is told. The pin is
// read after that callback, so a state the callback sets already counts for this OK.
void CKSQtSheet::OnOK()
{
    if (CKSQtPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    if (!ApplyPages())
        return;
    if (m_onApplied)
        m_onApplied();
    if (IsPinnable() && IsKeepOn())
        return;
    done(IDOK);
}

// Unlike OK, this does not ask OnKillActive, since the active page is not being left.
void CKSQtSheet::OnApplyNow()
{
    if (!ApplyPages())
        return;
    if (m_onApplied)
        m_onApplied();
}

// Cancel, Escape and the window's close button all end here. The sheet itself rolls nothing back,
// so values written by an earlier Apply stay.
void CKSQtSheet::OnCancel()
{
    for (CKSQtPage* page : m_pages)
        page->OnCancel();
    done(IDCANCEL);
}

void CKSQtSheet::OnHelp()
{
    CKSQtPage* page = GetActivePage();
    CString file;
    DWORD context = 0;
    // F1 arrives here without passing the Help button, so the page is asked again even though
    // UpdateHelp disables the button by the same test.
    if (page && page->GetHelpInfo(file, context))
        LaunchHelp(file, context);
}

void CKSQtSheet::UpdateApply()
{
    if (QAbstractButton* apply = GetButton(ID_APPLY_NOW)) {
        bool modified = false;
        for (CKSQtPage* page : m_pages)
            modified = modified || page->IsModified();
        apply->setEnabled(modified);
    }
}

void CKSQtSheet::UpdateHelp()
{
    CKSQtPage* page = GetActivePage();
    CString file;
    DWORD context = 0;
    if (QAbstractButton* help = GetButton(ID_SHEET_HELP))
        help->setEnabled(page && page->GetHelpInfo(file, context));
}

void CKSQtSheet::OnWizardStep(UINT nButton)
{
    CKSQtPage* page = GetActivePage();
    if (!page)
        return;
    if (page->OnRegisteredMessage(NMWIZBUTTONPRESSED, nButton, 0) == -1)
        return;
    // With 3 pages, Next on index 1 gives 2, while Next on index 2 gives 3, which has no page. The
    // target is tested before OnKillActive so that a page is not asked to leave when there is
    // nowhere to go.
    const int target = GetActiveIndex() + (nButton == ID_WIZBACK ? -1 : 1);
    if (!GetPage(target) || !page->OnKillActive())
        return;
    SetActivePage(target);
}

// Pages the user never visited are applied too, because their windows exist from the start. A
// refusal keeps the wizard open on the refusing page.
void CKSQtSheet::OnFinish()
{
    if (CKSQtPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    if (ApplyPages())
        done(ID_WIZFINISH);
}

void CKSQtSheet::AllowFinish(bool bAllow)
{
    m_bFinishAllowed = bAllow;
    UpdateButtons(GetActivePage());
}

// Of 3 pages, index 0 has Back off and Next on, and index 2 has Back on, Next off and Finish on. A
// single page is first and last at once, so it offers Finish alone of the three. A page that is
// not in this sheet leaves the buttons as they are.
void CKSQtSheet::UpdateButtons(CKSPage* pPage)
{
    if (!IsWizard())
        return;
    int index = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i) == pPage)
            index = i;
    }
    if (index < 0)
        return;
    const bool last = index == GetPageCount() - 1;
    GetButton(ID_WIZBACK)->setEnabled(index > 0);
    GetButton(ID_WIZNEXT)->setEnabled(!last);
    GetButton(ID_WIZFINISH)->setEnabled(last || m_bFinishAllowed);
    // Enter thus steps forward until the last page and finishes there. The cast holds because
    // AddButton creates push buttons.
    auto* def = static_cast<QPushButton*>(GetButton(last ? ID_WIZFINISH : ID_WIZNEXT));
    def->setDefault(true);
}

// The check box is the only store of the state; a sheet without one ignores the request and
// answers false.
bool CKSQtSheet::SetKeepState(bool bKeep)
{
    const bool previous = IsKeepOn();
    if (m_pPin)
        m_pPin->setChecked(bKeep);
    return previous;
}

bool CKSQtSheet::IsKeepOn() const { return m_pPin && m_pPin->isChecked(); }

void CKSQtSheet::done(int result)
{
    // A nested call while QDialog::done is still running returns at once, so one closing gives one
    // m_onClosed call.
    if (m_bClosing)
        return;
    m_bClosing = true;
    QDialog::done(result);
    m_bClosing = false;
    if (IsPinnable() && m_onClosed)
        m_onClosed();
}

bool CKSQtSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The sheet's size is fixed to what its pages asked for when it opened. A page
    // that later shows more controls (the Colour page's point row once "Fixed" is
    // cleared) would otherwise be squeezed, its labels drawn over one another; the
    // sheet grows instead, and never shrinks under the user's pointer.
    if (event->type() == QEvent::LayoutRequest) {
        // Each dimension is taken separately: a sheet of 360 x 400 whose hint is now 340 x 450
        // becomes 360 x 450. An unchanged size is not set again, which ends the round of layout
        // requests.
        const QSize wanted = size().expandedTo(sizeHint());
        if (wanted != size())
            setFixedSize(wanted);
    }
    return handled;
}

void CKSQtSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    // QDialog would answer Escape with reject(), which ends with another result and skips the
    // pages' OnCancel.
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CKSQtSheet::closeEvent(QCloseEvent* event)
{
    // The event is refused so that Qt does not close the window itself; OnCancel hides it through
    // done() with IDCANCEL.
    event->ignore();
    OnCancel();
}

INT_PTR RunQtSheet(CKSSheet& sheet)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    std::vector<CKSPage*> pages;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        pages.push_back(sheet.GetPage(i));
    CKSQtSheet dialog(CKSQtSheet::Kind::Modal, ToQString(sheet.GetCaption()), pages, WidgetOf(sheet.GetParent()),
                      static_cast<int>(sheet.GetSelectPage()));
    // Checked on the dialog and not on the list, because pages that are not Qt pages were dropped
    // on the way in.
    if (dialog.GetPageCount() == 0)
        return 0;
    return dialog.exec();
}
