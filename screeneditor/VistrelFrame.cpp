// The editor frame of VistrelFrame.h.
#include "VistrelFrame.h"
#include "VistrelPrintCommands.h"

#include "EditorHelp.h"
#include "VistrelPanelView.h"
#include "VistrelStrings.h"
#include "VistrelSummaryBar.h"
#include "VistrelToolBar.h"

#include "records/KSScreenRec.h"
#include "qtui/QtText.h"
#include "screenobjects/WinObjData.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

namespace {

// Builds and runs the window frame of one edited screen: the document, the view, the renderer, the
// tool bars, the status bar and the summary list. Each command number is tied to one shared action
// in m_Actions; triggering it reaches OnCommand, which offers it to HandleViewCommand first,
// handles bars, printing and the summary itself, and ends by refreshing the command states. What
// is allowed depends on two shared conditions, the read-only flag and whether a display mode is
// on. OnCreate has to run before the view can be used, and its steps build on one another.
constexpr UINT kHelpCommand = 57670;  // the class library's ID_HELP
constexpr UINT kStatusBarId = 0xE801;
constexpr DWORD kDefaultGridColour = 0x80FFFF;
// Ten refreshes a second: states that change without a command, such as a bar closed by its own
// button, show up with little delay.
constexpr int kIdleUpdateMs = 100;
constexpr UINT kResetSizeCommand = 32910;
// The view's editing commands of the item context menu and the grid.
constexpr UINT kViewEditingCommands[] = {32855, 32861, 32862, 32863, 32864, 32907, 32911, 32866, 32867};
// The item context menu's commands that the view handles, with their menu texts.
constexpr struct {
    UINT command;
    const char* text;
} kMenuCommands[] = {{32855, "Delete"},         {32861, "Send Backwards"}, {32862, "Send Forwards"},
                     {32863, "Send to Back"},   {32864, "Send to Front"},  {32907, "Insert Copy..."},
                     {32911, "Insert Item Grid..."}};
// Grid spacings the grid dialog accepts; a profile value outside is held to them.
constexpr int kMinGridSpace = 2;
constexpr int kMaxGridSpace = 100;

// The commands that edit the screen: enabled only while no display mode is on.
constexpr UINT kEditingCommands[] = {32801, 32802, 32803, 32804, 32805, 32806, 32807, 32808, 32809, 32810, 32811,
                                     32812, 32898, 32899, 32900, 32901, 32904, 32905, 32906, 32821, 32822, 32823,
                                     32824, 32825, 32826, 32888, 32889, 32891, 32857, 32875, 32902, 32866, 32867,
                                     32910};
// The attribute buttons and the common property each one shows.
struct SAttributeButton {
    UINT command;
    CWinElementProperty CWinObjData::*prop;
};

// Returns the address of the property inside the object, not a copy, so SetAttributeButton reads
// its current flags. An unlisted command gives null.
CWinElementProperty* CommonProp(CWinObjData& object, UINT command)
{
    switch (command) {
    case 32822: return &object.m_PropFont;
    case 32823: return &object.m_PropFill;
    case 32824: return &object.m_PropPen;
    case 32821: return &object.m_PropTouch;
    case 32825: return &object.m_PropVisible;
    case 32826: return &object.m_PropBlink;
    case 32888: return &object.m_PropMove_X;
    case 32889: return &object.m_PropMove_Y;
    case 32891: return &object.m_PropRotate;
    default: return nullptr;
    }
}

// Each number here needs a case in CommonProp, and its action must have been made by the time
// CreateBars makes it checkable.
constexpr UINT kAttributeCommands[] = {32822, 32823, 32824, 32821, 32825, 32826, 32888, 32889, 32891};

}  // namespace

CVistrelFrame::CVistrelFrame(DWORD_PTR userData, AppNotifyCallback callback) : CMDIChildWnd(userData, callback)
{
    setObjectName(QStringLiteral("CVistrelFrame"));
    // Without a panel type OnCreate builds no bars, so a frame created without a record stays bare
    // unless the type is set before OnCreate.
    m_PanelInfo.SetPanelType(EScreenType::eNone);
}

CVistrelFrame::~CVistrelFrame()
{
    // The view and the summary draw from the document and the renderer: they go first.
    delete m_pSummaryBar;
    // Left to Qt, the children would be deleted by the base class destructor, after the members
    // they draw from are already gone.
    delete m_pView;
    m_pDoc.reset();
}

bool CVistrelFrame::IsReadOnlyRecord() const { return GetRecord() && GetRecord()->readOnly; }

void CVistrelFrame::DocumentModified() { NotifyHost(APPN_MODIFIED, nullptr); }

void CVistrelFrame::SheetClosed() { NotifyHost(APPN_SHEETCLOSED, nullptr); }

// Makes the action on first request and returns the same one afterwards, so a tool bar button and
// a menu entry for one command share their enabled and checked state. The frame is the parent and
// owns it.
QAction* CVistrelFrame::MakeAction(UINT command)
{
    auto it = m_Actions.find(command);
    if (it != m_Actions.end())
        return it->second;
    auto* action = new QAction(VistrelCommandIcon(command), ToQString(VistrelTooltip(command)), this);
    action->setObjectName(QString::number(command));
    action->setToolTip(ToQString(VistrelTooltip(command)));
    action->setStatusTip(ToQString(VistrelPrompt(command)));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_Actions[command] = action;
    return action;
}

// Only looks up and never creates, so callers must expect null: a frame without bars has no
// actions.
QAction* CVistrelFrame::Action(UINT command) const
{
    auto it = m_Actions.find(command);
    return it == m_Actions.end() ? nullptr : it->second;
}

CVistrelToolBar* CVistrelFrame::GetToolBar(unsigned id) const
{
    switch (id) {
    case kMainToolBarId: return m_pMainBar;
    case kAttributesToolBarId: return m_pAttributesBar;
    case kPageToolBarId: return m_pPageBar;
    default: return nullptr;
    }
}

QLabel* CVistrelFrame::GetPane(int index) const { return index >= 0 && index < 3 ? m_Panes[index] : nullptr; }

// Returns 0 when the window is ready and -1 when the bars could not be built. The document gets
// its type and record first, then the renderer is set up, then the view is attached, and only then
// is anything drawn.
int CVistrelFrame::OnCreate()
{
    const CAfxResourceScope resources(VistrelResources());
    CZELSimple* record = GetRecord();
    if (!m_pDoc)
        m_pDoc = std::make_unique<CVistrelDoc>();
    m_pView = new CVistrelPanelView(this);
    m_pDoc->SetPanelType(m_PanelInfo.m_eType);
    m_pDoc->SetRecord(record, record ? record->screenRecord : nullptr);
    m_pDoc->SetSite(this);

    // Kept in a member because the renderer is handed its address in Init below.
    m_RendererHost = SDrawScreenHost{record ? record->database : nullptr,
                                     record ? record->screenRecord : nullptr,
                                     CRect(m_PanelInfo.m_rcDisplay).Width(), CRect(m_PanelInfo.m_rcDisplay).Height()};
    m_nHelpSelector = HelpEditor;
    if (m_pDoc->m_bPanelKnown)
        m_pDoc->AttachScreen();
    // Read after AttachScreen, so that a screen attached there is seen; it may still be null,
    // which gives background colour 0.
    CKSScreenRec* screen = m_pDoc->GetScreen();
    // The colour first: setting up the picture fills the display with it, so the
    // first redraw need not fill it again.
    m_Renderer.SetBackgroundColour(screen ? screen->m_BackgroundColour : 0);
    m_Renderer.SetDeviceSize(width(), height(), 32, 1);
    m_Renderer.Init(m_PanelInfo.m_eType, &m_RendererHost);

    m_pView->SetDocument(m_pDoc.get(), &m_PanelInfo);
    setCentralWidget(m_pView);

    // Must be known before the bars: a window that opens read-only gets none, nor does one without
    // a panel type.
    m_bReadOnly = IsReadOnlyRecord();
    m_Profile.SetReadOnly(m_bReadOnly);
    if (m_PanelInfo.m_eType != EScreenType::eNone && !m_bReadOnly && !CreateBars())
        return -1;

    m_Renderer.GetPointList(screen);
    // Needs the view to exist, and comes before DrawGrid so that the profile's settings are in
    // place for the first drawing.
    ReadGridSettings();
    m_Renderer.DrawGrid(CRect());  // over the whole display, as erasing it would
    m_Renderer.Redraw(screen);

    // Help does not go through MakeAction and OnCommand, so it also works in a read-only window.
    auto* help = new QAction(this);
    help->setObjectName(QString::number(kHelpCommand));
    help->setShortcut(Qt::Key_F1);
    // Limits F1 to the time when this frame or one of its children has the focus, so several open
    // editors do not compete for the key.
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QAction::triggered, this, [this] { OnHelp(); });
    addAction(help);

    // The idle update of the command states.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    idle->start(kIdleUpdateMs);

    m_pView->OnInitialUpdate();
    // Sets the states at once instead of leaving them wrong until the first timer tick.
    UpdateCommandUI();
    return 0;
}

// Called only for a window that can be edited. It stops at the first tool bar that fails to load,
// before the summary is made, so the other methods check the bar pointers for null.
bool CVistrelFrame::CreateBars()
{
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QString::number(kStatusBarId));
    setStatusBar(m_pStatusBar);
    SetStatusPanes();

    const CString title = GetRecord() ? GetRecord()->title : CString();
    const struct {
        CVistrelToolBar** bar;
        unsigned id;
        UINT caption;
    } bars[] = {{&m_pMainBar, kMainToolBarId, 1}, {&m_pAttributesBar, kAttributesToolBarId, 28}, {&m_pPageBar, kPageToolBarId, 29}};
    for (const auto& b : bars) {
        auto* bar = new CVistrelToolBar(this);
        // The tool bar gets its actions through this callback, which also fills m_Actions for its
        // commands.
        if (!bar->LoadToolBar(b.id, [this](unsigned command) { return MakeAction(command); }))
            return false;
        CString caption;
        caption.Format(VistrelString(b.caption), title.GetString());
        bar->setWindowTitle(ToQString(caption));
        // Docked one below the other, in creation order.
        if (b.id != kMainToolBarId)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        *b.bar = bar;
    }
    // Thumbnail, Meter and Web Explorer are not offered.
    for (int position : {16, 17, 18})
        m_pMainBar->DeleteButton(position);
    // Action finds only what MakeAction has made, so these must exist before the context menu and
    // UpdateCommandUI look for them.
    for (UINT command : {32869u, 32868u, 32870u, 32851u, 32858u, kResetSizeCommand})
        MakeAction(command);
    // Only a checkable action can show the tick that UpdateCommandUI sets from the bar's
    // visibility.
    for (UINT command : {32869u, 32868u, 32870u, 32851u})
        m_Actions[command]->setCheckable(true);
    // MakeAction uses the tooltip as the action's text; the item context menu needs the short
    // wording instead, and the tooltip stays as it was.
    for (const auto& c : kMenuCommands)
        MakeAction(c.command)->setText(QString::fromLatin1(c.text));
    // The lookup by brackets would insert a null entry for a missing command, so the tool bars
    // loaded above must have made these actions.
    for (UINT command : kAttributeCommands)
        m_Actions[command]->setCheckable(true);

    m_pSummaryBar = new CVistrelSummaryBar(this);
    m_pSummaryBar->setWindowTitle(ToQString(title));
    m_pSummaryBar->hide();
    // The other half of the postponed fill in FillSummary: a list left stale while hidden is
    // rebuilt when the bar appears.
    connect(m_pSummaryBar, &CVistrelSummaryBar::shown, this, [this] {
        if (m_bSummaryStale && !m_bReadOnly)
            RefillSummary();
    });
    connect(m_pSummaryBar, &CVistrelSummaryBar::tabChanged, this, [this] {
        ReadSummaryTab();
        FillSummary();
    });
    connect(m_pSummaryBar, &CVistrelSummaryBar::listFocused, this, [this] { ReadSummaryTab(); });
    connect(m_pSummaryBar, &CVistrelSummaryBar::rowClicked, this,
            [this](const SSummaryRow* row) { OnSummaryRow(row, false); });
    connect(m_pSummaryBar, &CVistrelSummaryBar::rowDoubleClicked, this, [this](const SSummaryRow* row) {
        if (m_pDoc->m_bPanelKnown)
            OnSummaryRow(row, true);
    });
    connect(m_pSummaryBar, &CVistrelSummaryBar::rowRightClicked, this, [this](const SSummaryRow* row) {
        // The row's object is selected first, and the menu opens only if the view really holds a
        // selection, since it acts on that.
        if (OnSummaryRow(row, false) && m_pView->GetSelected())
            m_pView->ShowContextMenu();
    });
    connect(m_pSummaryBar, &CVistrelSummaryBar::deletePressed, this, [this] {
        // Acts on the view's selection, so exactly one row must be selected, on the tab whose rows
        // select objects.
        if (!AnyDisplayMode() && m_pDoc->m_bPanelKnown && m_pSummaryBar->SelectedCount() == 1 &&
            m_pSummaryBar->CurrentTab() == ESummaryTab::Display)
            m_pView->DeleteSelected();
    });
    m_pSummaryBar->InitTabs();
    // The bar is still hidden, so this only marks the list stale; the first showing fills it.
    FillSummary();
    return true;
}

void CVistrelFrame::SetStatusPanes()
{
    const CAfxResourceScope resources(VistrelResources());
    for (int i = 0; i < 3; ++i) {
        m_Panes[i] = new QLabel(ToQString(VistrelString(kStatusIndicators[i])), m_pStatusBar);
        m_Panes[i]->setObjectName(QString::number(kStatusIndicators[i]));
        m_Panes[i]->setFrameShape(QFrame::Panel);
        m_Panes[i]->setFrameShadow(QFrame::Sunken);
        // Permanent widgets are not covered by the temporary messages that the actions' status
        // tips show.
        m_pStatusBar->addPermanentWidget(m_Panes[i]);
        // The name only reserves the pane's width; the pane opens empty until the
        // mouse or the selection gives it a value.
        FitPaneText(i);
        m_Panes[i]->clear();
    }
}

// Called after each text change and also from the idle update, which runs even when there is no
// status bar; a missing label is therefore simply skipped.
void CVistrelFrame::FitPaneText(int pane)
{
    QLabel* label = GetPane(pane);
    if (!label)
        return;
    // Widened to the text, never narrowed again.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 4;
    // A text 60 pixels wide in a frame 1 pixel wide needs 60 + 2 + 4 = 66; a pane already at 80
    // stays there, so the panes do not jump while the mouse moves.
    if (label->minimumWidth() < needed)
        label->setMinimumWidth(needed);
}

void CVistrelFrame::ReadGridSettings()
{
    CVistrelPanelView::SGrid grid;
    grid.snap = m_Profile.GetInt("Grid", "GridSnap", 0) != 0;
    grid.onTop = m_Profile.GetInt("Grid", "GridOnTop", 0) != 0;
    grid.mode = static_cast<int>(m_Profile.GetInt("Grid", "GridMode", 0));
    // Held to what the grid dialog allows: a spacing of 0 or a huge one would
    // snap nothing sensibly.
    grid.spacing = std::clamp(static_cast<int>(m_Profile.GetInt("Grid", "GridSpace", 10)), kMinGridSpace, kMaxGridSpace);
    // 0xFFFFFFFF marks a colour that is not in the profile, so that a stored 0 is kept as a real
    // colour.
    const DWORD colour = m_Profile.GetInt("Grid", "GridColour", 0xFFFFFFFF);
    grid.colour = colour == 0xFFFFFFFF ? kDefaultGridColour : colour;
    m_pView->ApplyGridSettings(grid);
}

// To be called after a change to the objects: it refills a visible list and otherwise only notes
// that it is out of date.
void CVistrelFrame::FillSummary()
{
    if (!m_pSummaryBar || !m_pDoc)
        return;
    // A hidden summary is filled when it is shown again: a list of every object
    // made on each change would cost more than most changes.
    if (m_bReadOnly || !m_pSummaryBar->isVisible()) {
        // Its rows would point at objects that may go: it keeps none meanwhile.
        if (!m_bSummaryStale)
            m_pSummaryBar->Clear();
        m_bSummaryStale = true;
        return;
    }
    RefillSummary();
}

// Rebuilds the whole list for the current tab without asking whether the bar is visible; the shown
// handler relies on that.
void CVistrelFrame::RefillSummary()
{
    if (!m_pSummaryBar || !m_pDoc)
        return;
    m_bSummaryStale = false;
    // Stands in when there is no screen, so the list is emptied the normal way. It is static
    // because the reference below must outlive the expression that binds it.
    static const COperationList empty;
    CKSScreenRec* screen = m_pDoc->GetScreen();
    const COperationList& list = screen ? screen->m_Objects : empty;
    const ESummaryTab tab = m_pSummaryBar->CurrentTab();
    m_pSummaryBar->Fill(tab, tab == ESummaryTab::Display ? DisplaySummaryRows(list)
                                                        : FunctionKeySummaryRows(list, m_PanelInfo));
}

void CVistrelFrame::ReadSummaryTab()
{
    if (m_pSummaryBar)
        m_nHelpSelector = m_pSummaryBar->CurrentTab() == ESummaryTab::FunctionKeys ? HelpSummaryKeys : HelpSummary;
}

// Returns true only when the row was passed on for selection; the right-click handler uses this to
// decide on the menu. Rows of the function key tab never select.
bool CVistrelFrame::OnSummaryRow(const SSummaryRow* row, bool openProperties)
{
    if (AnyDisplayMode() || m_bReadOnly || !row || !m_pSummaryBar ||
        m_pSummaryBar->CurrentTab() != ESummaryTab::Display)
        return false;
    m_pView->SelectSummaryObject(row->object, openProperties);
    return true;
}

// Shows the state of the given object's common properties. With no object each property is null,
// which leaves the buttons unchecked and indeterminate.
void CVistrelFrame::UpdateAttributeBar(CWinObjData* object)
{
    if (!m_pAttributesBar)
        return;
    for (UINT command : kAttributeCommands) {
        CWinElementProperty* prop = object ? object->GetWinProp(CommonProp(*object, command)) : nullptr;
        SetAttributeButton(command, prop, object && prop && object->IsEnabledProp(prop));
    }
    // Changing the "indeterminate" property of an action does not repaint the bar by itself.
    m_pAttributesBar->update();
}

void CVistrelFrame::SetAttributeButton(UINT command, CWinElementProperty* prop, bool enabled)
{
    QAction* action = Action(command);
    if (!action)
        return;
    // Checked and available are separate answers: a property in use that IsEnabledProp refuses is
    // still shown checked, but as indeterminate.
    action->setChecked(prop && prop->m_bEnabled && prop->m_bUsed);
    const bool available = prop && prop->m_bEnabled && enabled;
    action->setEnabled(available);
    action->setProperty("indeterminate", !available);
}

void CVistrelFrame::ShowMousePos(const CString& text)
{
    if (!m_pStatusBar)
        return;
    m_Panes[MousePos]->setText(ToQString(text));
    FitPaneText(MousePos);
}

void CVistrelFrame::ShowObjectInfo(CGDIObjData* selected, CGDIObjData* hovered)
{
    if (!m_pStatusBar)
        return;
    m_Panes[ObjPos]->setText(ToQString(DescribeObject(selected)));
    // When the mouse is over the selected object, or there is neither, the pane gets a blank
    // instead of repeating the first description.
    m_Panes[ObjType]->setText(selected == hovered ? QStringLiteral(" ") : ToQString(DescribeObject(hovered)));
    FitPaneText(ObjPos);
    FitPaneText(ObjType);
}

void CVistrelFrame::UpdateCommandUI()
{
    const bool editable = !AnyDisplayMode() && !m_bReadOnly;
    // This list also holds 32857, which gets its own rule further down; that rule must stay after
    // this loop or it would be overwritten.
    for (UINT command : kEditingCommands)
        if (QAction* a = Action(command))
            a->setEnabled(editable);
    for (UINT command : kViewEditingCommands)
        if (QAction* a = Action(command))
            a->setEnabled(editable);
    // A read-only window may still run the screen.
    if (QAction* a = Action(32857))
        a->setEnabled(!AnyDisplayMode());
    const struct {
        UINT command;
        QWidget* bar;
    } bars[] = {{32869, m_pMainBar}, {32868, m_pAttributesBar}, {32870, m_pPageBar}};
    // isHidden tells whether the bar itself was hidden, while isVisible would also be false when
    // only the window around it is not shown.
    for (const auto& b : bars)
        if (QAction* a = Action(b.command))
            a->setChecked(b.bar && !b.bar->isHidden());
    if (QAction* a = Action(32851)) {
        a->setChecked(m_pSummaryBar && m_pSummaryBar->isVisible());
        a->setEnabled(editable);
    }
    if (QAction* a = Action(32858))
        a->setEnabled(m_bTestMode);
    // A mode's own command stays enabled while the mode is on, so it can be switched off again;
    // the other mode's command is blocked. With movement shown, 32871 is disabled and 32896
    // enabled.
    if (QAction* a = Action(32871))
        a->setEnabled(m_bShowTouchAreas || (!m_bTestMode && !m_bShowMovement));
    if (QAction* a = Action(32896))
        a->setEnabled(m_bShowMovement || (!m_bTestMode && !m_bShowTouchAreas));
    for (int pane = 0; pane < 3; ++pane)
        FitPaneText(pane);
}

void CVistrelFrame::ToggleBar(QWidget* bar)
{
    if (bar)
        bar->setVisible(bar->isHidden());
}

// Returns true when the command is dealt with, and false to let OnCommand try its own list. Mode
// commands come before the read-only check, so they work in a read-only window too.
bool CVistrelFrame::HandleViewCommand(UINT command)
{
    // Answered ahead of the checks below, so neither a display mode nor the read-only flag stops
    // it here.
    if (command == kResetSizeCommand) {
        m_pView->OnResetSize();
        return true;
    }
    // The display modes exclude each other; while one is on the screen is not edited.
    switch (command) {
    case 32857: m_pView->OnStartTest(); return true;
    case 32858: m_pView->OnStopTest(); return true;
    case 32871: m_pView->OnShowTouchAreas(); return true;
    case 32896: m_pView->OnShowMovement(); return true;
    default: break;
    }
    // The rest edit: not while a display mode is on, not in a read-only window.
    if (AnyDisplayMode() || m_bReadOnly) {
        // A blocked editing command counts as handled and does nothing. Other commands return
        // false, so the bars can still be toggled during a display mode.
        for (UINT editing : kViewEditingCommands)
            if (editing == command)
                return true;
        return false;
    }
    // Insert and property commands are recognised by the view itself; each call returns whether
    // the number was one of its own, so the order matters only if both knew the same number.
    if (m_pView->OnInsertCommand(command))
        return true;
    if (m_pView->OnPropertyCommand(command))
        return true;
    switch (command) {
    case 32855: m_pView->DeleteSelected(); return true;
    case 32861: m_pView->OnOrder(OrderBackward); return true;
    case 32862: m_pView->OnOrder(OrderForward); return true;
    case 32863: m_pView->OnOrder(OrderToBack); return true;
    case 32864: m_pView->OnOrder(OrderToFront); return true;
    case 32907: m_pView->OnInsertCopy(); return true;
    case 32911: m_pView->OnInsertItemGrid(); return true;
    case 32866: m_pView->OnToggleGrid(); return true;
    case 32867: m_pView->OnGridSettings(); return true;
    default: return false;
    }
}

void CVistrelFrame::OnCommand(UINT command)
{
    // A read-only window still switches the display modes.
    if (!HandleViewCommand(command) && !m_bReadOnly) {
        switch (command) {
        case 32869: ToggleBar(m_pMainBar); break;
        case 32868: ToggleBar(m_pAttributesBar); break;
        case 32870: ToggleBar(m_pPageBar); break;
        case 32908: VistrelFilePrint(*this); break;
        case 32909: VistrelFilePrintPreview(*this); break;
        case 32851:
            if (!m_pSummaryBar || AnyDisplayMode())
                break;
            // Showing the bar makes it emit its shown signal, which fills a stale list.
            m_pSummaryBar->setVisible(m_pSummaryBar->isHidden());
            // Read back after the change, since the help topic follows what is really on the
            // screen.
            m_bSummaryVisible = m_pSummaryBar->isVisible();
            m_nHelpSelector = m_bSummaryVisible ? HelpSummary : HelpEditor;
            break;
        default: break;
        }
    }
    // Runs for ignored commands too: Qt has already flipped a checkable action when it triggers,
    // and this sets the tick back to the real state.
    UpdateCommandUI();
}

void CVistrelFrame::OnHelp()
{
    ShowEditorHelp(m_nHelpSelector == HelpSummary || m_nHelpSelector == HelpSummaryKeys ? kHelpSummary : kHelpEditor);
}

// The flag is kept in three places, the frame, the profile and the document, and they must change
// together. Returning to editing does not reopen the summary hidden here.
void CVistrelFrame::SetReadOnly(bool readOnly)
{
    // A window opened read-only has no bars to edit with: it stays read-only.
    if (!readOnly && IsReadOnlyRecord())
        return;
    m_bReadOnly = readOnly;
    m_Profile.SetReadOnly(readOnly);
    if (m_pDoc)
        m_pDoc->m_bReadOnly = readOnly;
    if (readOnly && m_pSummaryBar)
        m_pSummaryBar->hide();
    // A drag under way is ended before its object is deselected, so nothing stays selected or half
    // moved in a window that may no longer edit.
    if (readOnly && m_pView) {
        m_pView->EndGesture();
        m_pView->SelectObject(nullptr);
    }
    UpdateCommandUI();
}

void CVistrelFrame::UpdateFromRecord(LPARAM what)
{
    CZELSimple* record = GetRecord();
    if (!record)
        return;
    // The value is a set of flags. The title flag is looked at first and ends the call.
    if (what & APPU_TITLE) {
        SetWindowText(record->title);
        return;
    }
    if (!(what & APPU_BACKGROUND) || !record->screenRecord)
        return;
    CKSScreenRec* screen = m_pDoc ? m_pDoc->GetScreen() : nullptr;
    m_Renderer.SetBackgroundColour(screen ? screen->m_BackgroundColour : 0);
    // The colour is set before this fill uses it, and the objects are drawn afterwards, on top of
    // the fresh background.
    m_Renderer.RedrawBackground();
    m_Renderer.RedrawDrawAll(record->screenRecord);
    // A scroll area paints on its viewport, so that is the widget to refresh.
    if (m_pView)
        m_pView->viewport()->update();
}

void CVistrelFrame::SizeForView(QSize view)
{
    // Room for the frame around the view: a view of 800 by 600 asks for 812 by 755, and one 400
    // wide is raised from 412 to 640.
    m_WantedSize = QSize(std::max(640, view.width() + 12), view.height() + 155);
    if (!isMinimized() && !isMaximized())
        m_WantedSize = m_WantedSize.expandedTo(QSize(kMinWidth, kMinHeight));
    resize(m_WantedSize);
    updateGeometry();
    // The frame may already sit in its sub-window, whose layout would size it
    // back: the sub-window takes the frame's wanted size plus its own border.
    if (QMdiSubWindow* sub = GetSubWindow())
        sub->resize(sub->sizeHint());
}

// The wanted size is invalid until SizeForView has run. The sub-window's own hint is taken there
// after the new size is stored, so it can include it.
QSize CVistrelFrame::sizeHint() const { return m_WantedSize.isValid() ? m_WantedSize : CMDIChildWnd::sizeHint(); }

void CVistrelFrame::PlaceSummaryBar()
{
    if (m_pSummaryBar)
        m_pSummaryBar->move(640, 480);
}

void CVistrelFrame::focusInEvent(QFocusEvent* event)
{
    CMDIChildWnd::focusInEvent(event);
    m_nHelpSelector = HelpEditor;
}

// Holds a normal window to its minimum size. The inner resize brings a second event, which finds
// both sides large enough and stops. Before the view exists, sizes are left alone.
void CVistrelFrame::resizeEvent(QResizeEvent* event)
{
    CMDIChildWnd::resizeEvent(event);
    if (isMinimized() || isMaximized() || !m_pView)
        return;
    if (width() < kMinWidth || height() < kMinHeight)
        resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
}

// The entries are the shared actions, so their ticks match the bars, and choosing one goes through
// OnCommand like a button press.
void CVistrelFrame::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_pDoc || !m_pDoc->m_bPanelKnown || m_bReadOnly)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("1006"));
    QMenu* view = menu.addMenu(QStringLiteral("View"));
    for (UINT command : {32869u, 32868u, 32870u})
        if (QAction* a = Action(command))
            view->addAction(a);
    if (QAction* a = Action(32851))
        view->addAction(a);
    menu.exec(event->globalPos());
}
