// The point sheet's frame: menus and bars, command routing, the read-only switch,
// the close rule and the host's notices.
#include "FWGridFrame.h"

#include "../GridellaStrings.h"
#include "GridView.h"
#include "InPlaceEdit.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "qtui/ToolIcons.h"
#include "registry/KSRegAccess.h"
#include "toolmere/MessagePump.h"
#include "larkpost/UiServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QThread>
#include <QToolBar>

namespace {

constexpr UINT kViewPaneId = 0xE900;  // the frame's first pane
// The window's size when it opens, and the least of it that a small host area
// still gets (the sub-window's own least size is a title bar).
constexpr QSize kOpenSize(800, 480);
constexpr QSize kLeastOpenSize(480, 260);
const char kAboutKey[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Fenwold";

// The commands that the read-only switch greys and enables again.
constexpr UINT kEditingCommands[] = {GridCommand::Empty, GridCommand::Save,   GridCommand::Validate,
                                     GridCommand::Cut,   GridCommand::Paste,  GridCommand::Insert,
                                     GridCommand::Fill,  GridCommand::Delete};
// The enable flags that the read-only switch clears (Copy, Find and Sort stay).
constexpr UINT kEditingFlags[] = {GridCommand::Validate, GridCommand::Save, GridCommand::Paste,
                                  GridCommand::Insert,   GridCommand::Fill, GridCommand::Delete};

}  // namespace

CFWGridFrame::CFWGridFrame(DWORD_PTR userData, AppNotifyCallback callback) : CMDIChildWnd(userData, callback)
{
    setObjectName("CFWGridFrame");
    // All nine flags start as set. SetAccess later rewrites only the six in kEditingFlags, so
    // Copy, Find and Sort keep this value.
    for (UINT id : {GridCommand::Validate, GridCommand::Save, GridCommand::Paste, GridCommand::Insert,
                    GridCommand::Fill, GridCommand::Delete, GridCommand::Copy, GridCommand::Find, GridCommand::Sort})
        m_enableFlags[id] = TRUE;
}

CFWGridFrame::~CFWGridFrame()
{
    // The destructor's body runs before the members are destroyed, so the document and its store
    // still exist here. The entry is taken out by sheet key and store pointer together, before
    // that pointer goes stale.
    if (m_pDocument && m_pDocument->GetPointStore())
        GetOpenSheetRegistry().Unregister(m_pDocument->m_dwSheetKey, m_pDocument->GetPointStore());
}

// Builds the window in a fixed order: the document first, because the view's constructor takes it,
// then the view, the bars and the menus. The points are not read here, so a successful return
// means only that the window exists; IsLoaded tells when the data is in.
int CFWGridFrame::OnCreate()
{
    if (!m_pDocument)
        m_pDocument = std::make_unique<CFWGridDoc>(this);
    CZELSimple* record = GetRecord();
    // A sheet without a record, or whose record has an empty point filter, counts as the global
    // view.
    m_bGlobalView = (!record || record->pointFilter.IsEmpty()) ? TRUE : FALSE;
    if (record) {
        m_pDocument->m_dwSheetKey = record->sheetKey;
        m_strNewPointPanel = record->defaultPanel;
        m_strNewPointDevice = record->defaultDevice;
        SetWindowText(record->title);
    }
    CAfxResourceScope resources(GridellaStringModule());
    m_pView = new CFWGridDlgView(this, m_pDocument.get());
    m_pView->setObjectName(QString::number(kViewPaneId));
    setCentralWidget(m_pView);
    // The toolbar is still empty after this call, because its actions come from BuildMenus;
    // DockDefaultBars puts them on later.
    BuildBars();
    m_pDocument->m_pProgress = m_pView->GetProgress();
    BuildMenus();
    m_menuBuilder.MakeMenu(m_pMenu.get(), CWnd::FromHandle(this));
    SizeToHost();
    // The view reads the points once the window is up, as it is first shown.
    QPointer<CFWGridDlgView> view = m_pView;
    // Queued, so InitialUpdate runs from the event loop after OnCreate has returned. The view may
    // be deleted in between, hence the guarded pointer. Until the view calls SetLoaded,
    // CanCloseFrame holds back a close.
    QMetaObject::invokeMethod(
        m_pView,
        [view] {
            if (view)
                view->InitialUpdate();
        },
        Qt::QueuedConnection);
    return 0;
}

QSize CFWGridFrame::sizeHint() const { return kOpenSize; }

// The sub-window takes the frame's size plus its border, within the host's area
// when that area is of a usable size itself.
void CFWGridFrame::SizeToHost()
{
    QMdiSubWindow* sub = GetSubWindow();
    if (!sub)
        return;
    // The host area is first raised to the least size, then used as the upper bound. With an 800
    // by 480 wish, a 400 by 600 area becomes 480 by 600 and the window opens at 480 by 480; a 1000
    // by 700 area leaves the wish as it is.
    QSize size = sub->sizeHint().expandedTo(kOpenSize);
    if (QMdiArea* area = sub->mdiArea())
        size = size.boundedTo(area->viewport()->size().expandedTo(kLeastOpenSize));
    sub->resize(size);
}

namespace {

// The pictures of the toolbar's buttons.
constexpr SCommandIcon kToolbarIcons[] = {
    {GridCommand::Save, EToolIcon::Save},     {GridCommand::Cut, EToolIcon::Cut},
    {GridCommand::Copy, EToolIcon::Copy},     {GridCommand::Paste, EToolIcon::Paste},
    {GridCommand::Insert, EToolIcon::Insert}, {GridCommand::Fill, EToolIcon::Fill},
    {GridCommand::Delete, EToolIcon::Delete}, {GridCommand::Find, EToolIcon::Find},
    {GridCommand::Sort, EToolIcon::Sort},     {GridCommand::Print, EToolIcon::Print},
    {GridCommand::HelpTopics, EToolIcon::Help},
};

}  // namespace

// Makes one action, ties it to OnCommand through its id and files it in m_commands, where
// SetAccess, DockDefaultBars and ShowContextMenu look it up. The frame is the action's parent, so
// menus and toolbars merely show it. A null menu gives a command that is reached by its keys
// alone.
QAction* CFWGridFrame::AddCommand(QMenu* menu, UINT id, const char* text, std::initializer_list<QKeySequence> keys)
{
    auto* action = new QAction(ToQString(text), this);
    action->setObjectName(QString::number(id));
    // The command's string: the status text before its first newline, the tool
    // tip after it.
    const CString prompt = GridellaString(id);
    // "Saves the points\nSave" would give the status text "Saves the points" and the tip "Save".
    // Without a newline the whole string is the status text and Qt's default tip stays; a tip is
    // cut at 80 characters.
    const int newline = prompt.Find('\n');
    const CString status = newline < 0 ? prompt : prompt.Left(newline);
    const CString tip = newline < 0 ? CString() : prompt.Mid(newline + 1).Left(80);
    action->setStatusTip(ToQString(status));
    if (!tip.IsEmpty())
        action->setToolTip(ToQString(tip));
    // The message carries a pointer into a local byte array, which is valid only until this
    // handler returns. An empty status text sends nothing, so the host's previous text stays.
    connect(action, &QAction::hovered, this, [action] {
        const QByteArray text = action->statusTip().toLocal8Bit();
        if (!text.isEmpty())
            SendHostMessage(AfxGetMainHostWindow(), CMUPDATESTATUSBAR, reinterpret_cast<WPARAM>(text.constData()), 0);
    });
    // Toolbar buttons show their picture; the text without its accelerator and key
    // stands in where a command has none.
    action->setIconText(action->text().section('\t', 0, 0).remove('&'));
    action->setIcon(CommandIcon(id, kToolbarIcons));
    if (keys.size())
        action->setShortcuts(QList<QKeySequence>(keys));
    // The keys work only while the focus is in this frame or one of its children, so each sheet
    // window answers for itself.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Qt judges the shortcut context by the widgets that hold the action, so the frame must hold
    // it as well as the menu.
    addAction(action);
    if (menu)
        menu->addAction(action);
    m_commands[id] = action;
    return action;
}

void CFWGridFrame::BuildMenus()
{
    using namespace GridCommand;
    m_pMenu = std::make_unique<QMenu>();
    m_pMenu->setObjectName(QString::number(kGridMenuId));
    QMenu* points = m_pMenu->addMenu("&Points");
    // Bound to the key its label shows: Ctrl+N is the host's New Project.
    AddCommand(points, Empty, "&Empty\tCtrl+E", {QKeySequence("Ctrl+E")});
    AddCommand(points, Save, "&Save\tCtrl+S", {QKeySequence("Ctrl+S")});
    AddCommand(points, Validate, "&Validate");
    points->addSeparator();
    AddCommand(points, ImportPoints, "Import Points");
    AddCommand(points, ExportPoints, "Export Points");
    points->addSeparator();
    AddCommand(points, Print, "&Print\tCtrl+P", {QKeySequence("Ctrl+P")});
    AddCommand(points, PrintPreview, "Print Preview");
    points->addSeparator();
    AddCommand(points, Exit, "E&xit");

    QMenu* edit = m_pMenu->addMenu("&Edit");
    AddCommand(edit, Cut, "Cu&t\tCtrl+X", {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")});
    AddCommand(edit, Copy, "Copy\tCtrl+C", {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
    AddCommand(edit, Paste, "Paste\tCtrl+V", {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")});
    edit->addSeparator();
    AddCommand(edit, Insert, "&Insert");
    AddCommand(edit, Fill, "Fill", {QKeySequence("Alt+F")});
    // Del is only label text here: no key sequence is passed, so the frame does not take the key
    // from the grid. The same goes for Alt+Enter at Properties.
    AddCommand(edit, Delete, "&Delete\tDel");
    edit->addSeparator();
    AddCommand(edit, Find, "&Find\tCtrl+F", {QKeySequence("Ctrl+F")});
    AddCommand(edit, Sort, "Sort");
    edit->addSeparator();
    AddCommand(edit, Information, "Information");
    AddCommand(edit, Properties, "Properties\tAlt+Enter");
    AddCommand(edit, RedrawView, "Redraw View");

    QMenu* help = m_pMenu->addMenu("&Help");
    AddCommand(help, HelpTopics, "Help Topics");
    AddCommand(help, About, "&About");
    // F1 has no menu entry of its own; OnCommand treats it like Help Topics.
    AddCommand(nullptr, Help, "Help", {QKeySequence(Qt::Key_F1)});

    m_pContextMenu = std::make_unique<QMenu>();
    m_pContextMenu->setObjectName(QString::number(kGridContextMenuId));
    AddCommand(m_pContextMenu.get(), Toolbar, "Toolbar")->setCheckable(true);
    AddCommand(m_pContextMenu.get(), MainMenu, "Main Menu")->setCheckable(true);
}

void CFWGridFrame::BuildBars()
{
    const QString title = GetRecord() ? ToQString(GetRecord()->title) : QString();
    m_pDialogBar = new QToolBar(title, this);
    m_pDialogBar->setObjectName(QString::number(kGridDialogBarId));
    m_pDialogBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_pDialogBar->addWidget(new QLabel(title, m_pDialogBar));
    addToolBar(Qt::TopToolBarArea, m_pDialogBar);

    m_pToolBar = new QToolBar(title, this);
    m_pToolBar->setObjectName(QString::number(kGridToolbarId));
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

// Needs BuildMenus to have run, since the buttons are taken from m_commands, where the subscript
// would add a null entry for a missing id.
void CFWGridFrame::DockDefaultBars()
{
    if (m_pDialogBar)
        addToolBar(Qt::TopToolBarArea, m_pDialogBar);
    if (m_pToolBar) {
        using namespace GridCommand;
        // Filled only while empty, so a second call moves the bars back to the top without
        // doubling the buttons.
        if (m_pToolBar->actions().isEmpty())
            for (UINT id : {Save, Cut, Copy, Paste, Insert, Fill, Delete, Find, Sort, Print, HelpTopics})
                m_pToolBar->addAction(m_commands[id]);
        addToolBar(Qt::TopToolBarArea, m_pToolBar);
    }
}

QAction* CFWGridFrame::GetCommand(UINT id) const
{
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

BOOL CFWGridFrame::IsCommandFlagSet(UINT id) const
{
    auto it = m_enableFlags.find(id);
    // An id without a flag counts as enabled; only the nine set in the constructor can be looked
    // up.
    return it == m_enableFlags.end() ? TRUE : it->second;
}

// Menu, toolbar and keys all arrive here. True means the command was dealt with, which includes
// being refused: one that arrives during an in-place edit is dropped, not kept for later.
bool CFWGridFrame::OnCommand(UINT id)
{
    // While a cell is edited in place its keys are the edit's: the accelerators
    // (and so the commands) wait, but for closing, whose rule commits the edit.
    if (m_pView && m_pView->GetEditing() && m_pView->GetEditing()->IsEditing() && id != GridCommand::Exit)
        return true;
    // The view has first claim on each command that gets this far; the cases below see only what
    // it declines.
    if (m_pView && m_pView->OnCommand(id))
        return true;
    using namespace GridCommand;
    switch (id) {
    case Save:
        // The flag is tested first, so a read-only sheet does not even validate, and a failed
        // validation stops the save.
        if (IsCommandFlagSet(Save) && m_pView && m_pView->Validate())
            m_pView->Save();
        return true;
    case Validate:
        if (IsCommandFlagSet(Validate) && m_pView)
            m_pView->Validate();
        return true;
    case Exit:
        CloseFrame();
        return true;
    case ExportPoints:
        if (CPointStore* store = m_pDocument ? m_pDocument->GetPointStore() : nullptr)
            store->ExportPoints();
        return true;
    case Information:
        ShowInformation();
        return true;
    case HelpTopics:
    case Help:
        ShowHelp(kGridHelpContext);
        return true;
    case About:
        ShowAbout();
        return true;
    case Toolbar:
        m_pToolBar->setVisible(!m_pToolBar->isVisible());
        m_bToolBarShown = m_pToolBar->isVisible();
        return true;
    case MainMenu:
        m_pDialogBar->setVisible(!m_pDialogBar->isVisible());
        m_bDialogBarShown = m_pDialogBar->isVisible();
        return true;
    default:
        return false;
    }
}

void CFWGridFrame::ShowInformation()
{
    CPointStore* store = m_pDocument ? m_pDocument->GetPointStore() : nullptr;
    CString text;
    text.Format("Total Points (%d)\n", store ? store->GetCount() : 0);
    GetUiServices().MessageBox(text, kGridellaCaption, MB_OK | MB_ICONINFORMATION);
}

void CFWGridFrame::ShowAbout()
{
    // Zero selects the standard text and any other value the panel product line text; the variable
    // starts at zero so that it is defined before the registry is read.
    unsigned long edition = 0;
    CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, kAboutKey, "Fenwold", &edition);
    const char* text = edition == 0 ? "Vantrel Point Spreadsheet\nStandard edition"
                                    : "Vantrel Point Spreadsheet\nPanel product line edition";
    GetUiServices().MessageBox(text, "About Gridella", MB_OK | MB_ICONINFORMATION);
}

void CFWGridFrame::ShowHelp(UINT context) { LaunchHelp("Vantrel.chm", context); }

void CFWGridFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no useful mouse position, so it appears at the centre of
    // the view.
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard && m_pView
                        ? m_pView->mapToGlobal(m_pView->rect().center())
                        : event->globalPos());
}

void CFWGridFrame::ShowContextMenu(const QPoint& at)
{
    m_bToolBarShown = m_pToolBar && m_pToolBar->isVisible();
    m_bDialogBarShown = m_pDialogBar && m_pDialogBar->isVisible();
    // The check marks are taken from the bars each time the menu opens. Triggering a checkable
    // action flips its own mark, so the bars' visibility is what counts.
    m_commands[GridCommand::Toolbar]->setChecked(m_bToolBarShown);
    m_commands[GridCommand::MainMenu]->setChecked(m_bDialogBarShown);
    m_pContextMenu->popup(at);
}

void CFWGridFrame::SetAccess(DWORD flags)
{
    // Before BuildMenus has run, the call is ignored and the flags are not even stored, so access
    // must be set after the window is created.
    if (!m_pMenu)
        return;
    m_dwAccess = flags;
    // Only the APPA_READONLY bit decides; other bits are just kept for GetAccess.
    const bool editable = (flags & APPA_READONLY) == 0;
    for (UINT id : kEditingFlags)
        m_enableFlags[id] = editable ? TRUE : FALSE;
    // Empty and Cut are greyed here but have no enable flag, which is why the two lists differ.
    // GetCommand returns null for an unknown id without adding it to the map.
    for (UINT id : kEditingCommands)
        if (QAction* action = GetCommand(id))
            action->setEnabled(editable);
    if (m_pView)
        m_pView->SetReadOnly(!editable);
}

void CFWGridFrame::UpdateTitle()
{
    if (GetRecord())
        SetWindowText(GetRecord()->title);
}

BOOL CFWGridFrame::QueryModified() const
{
    CPointStore* store = m_pDocument ? m_pDocument->GetPointStore() : nullptr;
    // No document or no store counts as unmodified.
    return store && store->IsModified() ? TRUE : FALSE;
}

// Does nothing for an unchanged sheet. When validation fails the sheet stays modified and the
// caller gets no result, so the host must ask QueryModified.
void CFWGridFrame::OnSave()
{
    if (!m_pDocument || !m_pDocument->IsModified() || !m_pView)
        return;
    if (m_pView->Validate())
        m_pView->Save();
}

bool CFWGridFrame::CanCloseFrame()
{
    // The load pumps messages itself; it always ends, by an error too.
    while (!m_bLoaded && m_pView) {
        // Processing events also delivers the InitialUpdate queued by OnCreate; without it, a
        // close requested before the first load would wait forever. The short sleep keeps the wait
        // from using a full processor core.
        QThread::msleep(1);
        QCoreApplication::processEvents();
        ProcessWindowMessages();
    }
    if (!m_pDocument || !m_pDocument->IsModified())
        return true;
    int answer = GetUiServices().MessageBox(GridellaString(IDS_SAVE_CHANGES), kGridellaCaption,
                                            MB_YESNOCANCEL | MB_ICONWARNING);
    // Cancel keeps the window open, No closes it without saving, and any other answer goes on to
    // validate and save.
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    // A sheet that fails validation stays open with its changes.
    if (!m_pView || !m_pView->Validate())
        return false;
    // Set before the save so that it is in force while Save runs. It is taken back when the save
    // fails, because the window then lives on; after a successful save it stays set.
    m_pDocument->m_bClosing = TRUE;
    if (!m_pView->Save()) {
        m_pDocument->m_bClosing = FALSE;
        return false;
    }
    return true;
}
