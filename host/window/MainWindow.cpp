// vantrel's main window: menus, the project tree, the reports and the panels heard,
// the file commands and the panel transfers.
#include "MainWindow.h"

#include "EditorWindows.h"
#include "ProjectDialogs.h"
#include "PropertyPages.h"
#include "ShortcutArbiter.h"
#include "SubWindowTiling.h"
#include "TransferDialogs.h"
#include "TreeIcons.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "include/PanelInfo.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/PointWizard.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "transfer/Ferrydock.h"
#include "transfer/HostTransferPanel.h"
#include "transfer/PanelDrivers.h"
#include "transfer/gui/CommsStatusDlg.h"
#include "toolmere/FileUtils.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

// Label and pattern alternate between single bars, and the double bar ends the list. The first
// pair is the project pattern. OnOpen, OnNew and OnCompact share this string, so a change here
// shows in all three dialogs.
const char kProjectFilter[] = "Project databases (*.mdb)|*.mdb|All files (*.*)|*.*||";
// The roles under which list and tree items carry their data. A tree item holds its ENode, its
// panel and its own name. The list of panels on the network reuses kPanelRole for the panel's id
// and kNameRole for its address, and AskTarget and OnPanelHeard read them back that way.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kPanelRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
// A point branch whose points have been read.
constexpr int kLoadedRole = Qt::UserRole + 3;
// A report line's level: 0 information and the like, 1 warning, 2 error.
constexpr int kLevelRole = Qt::UserRole + 4;

// The numbers returned must keep step with the entries of the level box made in BuildReports:
// ApplyReportFilter shows a report when its level is at least the index chosen there. A kind not
// named here, such as "information" or "help", counts as 0 and so shows only under "All reports".
int ReportLevel(const QString& kind)
{
    if (kind == "error" || kind == "severe error")
        return 2;
    return kind == "warning" ? 1 : 0;
}

// The panel's communications status window, as the serial link shows it for a panel.
class CHostCommsStatusView : public CCommsStatusView {
public:
    // The status window is tied to the panel's own statistics object by address, not to a copy
    // made here, so the panel must outlive this view.
    explicit CHostCommsStatusView(CHostTransferPanel& panel) : m_window(&panel.GetStatistics(), panel.GetPanelId()) {}
    void Show(CWnd* parent) override { m_window.ShowStatsDlg(parent); }
    void Hide() override { m_window.HideStatsDlg(); }

private:
    CCommsStatusWindow m_window;
};

// Handed to CHostTransferPanel as its factory in the main window's constructor. This is how the
// transfer code gets a status window while knowing only the CCommsStatusView interface; the caller
// owns what is returned.
std::unique_ptr<CCommsStatusView> MakeCommsStatusView(CHostTransferPanel& panel)
{
    return std::make_unique<CHostCommsStatusView>(panel);
}

// The text in brackets after a panel's name in the tree. A negative type is answered before the
// cast to EScreenType, so no panel model is looked up for it. For a text panel the size comes from
// the model filled in by SetPanelType, not from the panel's record.
QString PanelTypeText(int type)
{
    if (type < 0)
        return "no panel type";
    SPanelInfo model;
    model.SetPanelType(static_cast<EScreenType>(type));
    if (IsGraphicScreenType(static_cast<EScreenType>(type)))
        return QString("type %1, graphic").arg(type);
    return QString("type %1, text %2 x %3").arg(type).arg(model.m_nColumns).arg(model.m_nRows);
}

// The project file's last write: a preparation older than it is prepared again.
CTime ProjectTime(const CString& path)
{
    // When the file's state cannot be read, the present time stands in for the last write. An
    // existing preparation then looks older than the project, which leans towards preparing again
    // rather than sending something out of date.
    struct stat st {};
    return ::stat(path, &st) == 0 ? CTime(st.st_mtime) : CTime(time(nullptr));
}

// The container nodes (Screens, Points, System points) have no icon of their own and fall to the
// default, as would a new kind of node until it is given a case here.
ETreeIcon IconOf(CHostMainWindow::ENode node)
{
    using N = CHostMainWindow::ENode;
    switch (node) {
    case N::Project: return ETreeIcon::Project;
    case N::Panel: return ETreeIcon::Panel;
    case N::Screen: return ETreeIcon::Screen;
    case N::Point: return ETreeIcon::Point;
    case N::SystemPoint: return ETreeIcon::SystemPoint;
    default: return ETreeIcon::Folder;
    }
}

// Makes a child of `parent` that carries everything the later commands need: SelectedPanel,
// TreeSelection and NodeKey read only these roles and not the shown text. That is why folder nodes
// are given their panel too, with an empty name, and why the text may hold counts and types
// without disturbing a lookup.
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, CHostMainWindow::ENode node, const QString& text,
                         const QString& panel, const QString& name)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, kNodeRole, static_cast<int>(node));
    item->setData(0, kPanelRole, panel);
    item->setData(0, kNameRole, name);
    item->setIcon(0, TreeIcon(IconOf(node)));
    return item;
}

// A window kept for a larger screen, or one that is gone, still opens where it can
// be seen and reached.
QRect HeldToScreen(QRect wanted)
{
    // The screen is chosen by the centre of the wanted rectangle. If the centre lies on no screen,
    // for instance because that monitor is gone, the primary screen takes the window; without any
    // screen the rectangle is returned as it came.
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect room = screen->availableGeometry();
    // The size is cut down before the position is held. std::clamp needs its lower bound not to
    // exceed its upper one, and that is so only once the window is no larger than the room.
    wanted.setWidth(std::min(wanted.width(), room.width()));
    wanted.setHeight(std::min(wanted.height(), room.height()));
    // QRect::right() is left + width - 1, hence the + 1. With a room from 0 to 1919 and a window
    // 1100 wide wanted at 1500, the upper bound is 1919 + 1 - 1100 = 820, so the window moves to
    // 820 and ends exactly at the room's edge.
    wanted.moveLeft(std::clamp(wanted.left(), room.left(), room.right() + 1 - wanted.width()));
    wanted.moveTop(std::clamp(wanted.top(), room.top(), room.bottom() + 1 - wanted.height()));
    return wanted;
}

}  // namespace

// The editor windows' object is made before any widget exists. That works because its constructor
// only keeps a reference to this window; it must not call back into the window at that point.
CHostMainWindow::CHostMainWindow(bool watchNetwork, QWidget* parent)
    : QMainWindow(parent), m_pEditors(std::make_unique<CEditorWindows>(*this)), m_bWatchNetwork(watchNetwork)
{
    setObjectName(QString::number(IDR_MAINFRAME));
    setWindowTitle("Vantrel");
    m_pMdi = new QMdiArea(this);
    m_pMdi->setObjectName("mdi");
    setCentralWidget(m_pMdi);
    statusBar()->setObjectName(QString::number(IDW_STATUS_BAR));
    // The docks come before the menus, and both before UpdateActions is called below: that method
    // looks up each command in m_actions by id and uses the pointer without a test, so a command
    // it names must have been added by then.
    BuildDocks();
    BuildMenus();
    // Every command of the host is made by now; the editors' come with their frames.
    m_pShortcuts = new CShortcutArbiter(this, m_pMdi);
    // The filter goes on after the host's own menus are in place, so that building them does not
    // run through OnMenuBarChanged. From here on, a menu added to the bar is treated as an
    // editor's.
    menuBar()->installEventFilter(this);
    m_recent.Load();
    UpdateRecentMenu();
    RestorePlacement();
    // The window that was the main one is remembered, and the destructor puts it back. This lets a
    // second host window live for a while inside the time of a first.
    m_pPreviousMain = AfxSetMainHostWindow(this);

    // The factory is in place before InitExchange sets up the links, so a panel made by them can
    // already be given its status window.
    CHostTransferPanel::SetStatusViewFactory(&MakeCommsStatusView);
    // The links outlive a window: a second window starts their watching again. The
    // first one finds the watch just started by InitExchange; starting it once more
    // would stop it first and wait out its listener's pause (a fifth of a second).
    const bool linksMadeBefore = !CFerrydock::m_auWatcher.IsNull();
    // The test above has to be made before this call, since afterwards the watcher may exist
    // either way and a fresh start could no longer be told from a restart.
    InitExchange();
    if (linksMadeBefore && CFerrydock::m_auWatcher)
        CFerrydock::m_auWatcher->StartWatch();
    StartNetworkWatch();
    UpdateActions();
    statusBar()->showMessage("Ready");
}

// The order here matters. The watch ends first because its callback is given this window's
// address; the editors go before the project because their records point to the project's
// database.
CHostMainWindow::~CHostMainWindow()
{
    // The focus moves as the editors and the area go: no key is given out meanwhile.
    delete m_pShortcuts;
    StopNetworkWatch();
    ExitExchange();
    // Drops the connections to the area's signals. Otherwise the sub-windows going away with the
    // editors would set off the activation handler of BuildEditorsMenu on a window that is half
    // taken down.
    m_pMdi->disconnect();
    // reset() clears the pointer before it destroys the object, so code that runs while the
    // editors' frames go finds m_pEditors null. The tests for it in UpdateActions and in the
    // read-only handler rely on this.
    m_pEditors.reset();
    m_project.Close();
    // The earlier main window is put back only if this one still holds the place; a window that
    // took over later is left alone.
    if (AfxGetMainHostWindow() == this)
        AfxSetMainHostWindow(m_pPreviousMain);
}

void CHostMainWindow::BuildDocks()
{
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QString::number(IDC_PROJECT_TREE));
    m_pTree->setHeaderHidden(true);
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { OnTreeActivated(item); });
    connect(m_pTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) { OnTreeMenu(at); });
    // The commands depend on the kind of the chosen node and on its panel, so each change of the
    // current item sets them anew.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // Expanding a branch is what reads its points, whether the person opens it or RefreshTree
    // calls setExpanded. LoadPoints ignores the branches that are not point branches and those
    // already read.
    connect(m_pTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { LoadPoints(item); });
    auto* treeDock = new QDockWidget("Project", this);
    treeDock->setObjectName("ProjectDock");
    treeDock->setWidget(m_pTree);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    auto* reportDock = new QDockWidget("Reports", this);
    reportDock->setObjectName("ReportsDock");
    reportDock->setWidget(BuildReports());
    addDockWidget(Qt::BottomDockWidgetArea, reportDock);

    m_pNetwork = new QListWidget(this);
    m_pNetwork->setObjectName(QString::number(IDC_NETWORK_PANELS));
    auto* networkDock = new QDockWidget("Panels on the network", this);
    networkDock->setObjectName("NetworkDock");
    networkDock->setWidget(m_pNetwork);
    addDockWidget(Qt::BottomDockWidgetArea, networkDock);
    resizeDocks({treeDock}, {320}, Qt::Horizontal);
    resizeDocks({reportDock, networkDock}, {740, 360}, Qt::Horizontal);
    resizeDocks({reportDock}, {170}, Qt::Vertical);
}

// Adds one command and records it under its id. The id is also the action's object name, and
// through m_actions the tree's context menu and UpdateActions reach the same action, so its
// enabled state is the same wherever it is shown. Adding a second command with the same id would
// replace the first in the map.
QAction* CHostMainWindow::AddCommand(QMenu* menu, UINT id, const QString& text, std::function<void()> handler,
                                     const QKeySequence& keys)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, std::move(handler));
    m_actions[id] = action;
    return action;
}

void CHostMainWindow::BuildMenus()
{
    // The menus appear on the bar in the order of these calls. Window and Help come last, and
    // OnMenuBarChanged later keeps them there by moving them behind whatever an editor adds.
    BuildFileMenu();
    // The project's own commands: panels, devices, screens and points made and removed.
    m_pProjectCommands = new CProjectCommands(*this);
    m_pProjectCommands->AddMenu(menuBar());
    BuildPanelMenu();
    BuildEditorsMenu();
    BuildWindowAndHelpMenus();
}

void CHostMainWindow::BuildFileMenu()
{
    QMenu* file = menuBar()->addMenu("&File");
    AddCommand(file, ID_FILE_NEW, "&New Project...", [this] { OnNew(); }, QKeySequence::New);
    AddCommand(file, ID_FILE_OPEN, "&Open Project...", [this] { OnOpen(); }, QKeySequence::Open);
    AddCommand(file, ID_FILE_CLOSE, "&Close Project", [this] { CloseProject(); });
    file->addSeparator();
    AddCommand(file, ID_FILE_SAVE, "&Save Editor", [this] { m_pEditors->SaveActive(); }, QKeySequence::Save);
    AddCommand(file, ID_FILE_SAVE_ALL, "Save &All Editors", [this] { m_pEditors->SaveAll(); },
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    AddCommand(file, ID_FILE_COMPACT, "Co&mpact Project...", [this] { OnCompact(); });
    file->addSeparator();
    m_pRecentMenu = file->addMenu("Recent &Projects");
    m_pRecentMenu->setObjectName("RecentProjects");
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, "E&xit", [this] { close(); });
}

void CHostMainWindow::BuildPanelMenu()
{
    QMenu* panel = menuBar()->addMenu("&Panel");
    AddCommand(panel, ID_PANEL_PREPARE, "&Prepare", [this] { OnPanelCommand(ETransfer::Prepare); },
               QKeySequence(Qt::Key_F7));
    AddCommand(panel, ID_PANEL_DOWNLOAD, "&Download...", [this] { OnPanelCommand(ETransfer::Download); },
               QKeySequence(Qt::Key_F8));
    AddCommand(panel, ID_PANEL_UPLOAD, "&Upload...", [this] { OnPanelCommand(ETransfer::Upload); },
               QKeySequence(Qt::SHIFT | Qt::Key_F8));
    panel->addSeparator();
    AddCommand(panel, ID_PANEL_COMMS_STATUS, "&Communications Status...", [this] { ShowCommsStatus(); });
}

void CHostMainWindow::BuildEditorsMenu()
{
    QMenu* editors = menuBar()->addMenu("&Editors");
    AddCommand(editors, ID_EDIT_POINTS, "&Points of the Panel", [this] { OpenPointEditor(SelectedPanel()); });
    AddCommand(editors, ID_EDIT_ALL_POINTS, "Points of &All Panels", [this] { OpenPointEditor(QString()); });
    // The screen command opens whatever the tree's current item stands for, by the same path as a
    // double click. UpdateActions enables it only while that item is a screen.
    AddCommand(editors, ID_EDIT_SCREEN, "&Screen", [this] {
        if (QTreeWidgetItem* item = m_pTree->currentItem())
            OnTreeActivated(item);
    });
    // The common handler is left empty because it takes no argument, while this command needs the
    // new checked state; the second connection below receives it.
    QAction* readOnly = AddCommand(editors, ID_EDIT_READ_ONLY, "&Read Only", [] {});
    readOnly->setCheckable(true);
    connect(readOnly, &QAction::triggered, this, [this, readOnly](bool checked) {
        // The action has already ticked itself by the time the handler runs. If there was no
        // editor window to switch, the tick is taken back.
        if (!m_pEditors->SetActiveReadOnly(checked))
            readOnly->setChecked(false);
    });
    // The tick belongs to the active window, not to the host. Each editor window remembers its own
    // access, so activating another window sets the tick to match that one. The action is the
    // connection's context, which ends the connection when the action goes.
    connect(m_pMdi, &QMdiArea::subWindowActivated, readOnly, [this, readOnly] {
        readOnly->setChecked(m_pEditors && m_pEditors->IsActiveReadOnly());
        UpdateActions();
    });
    editors->addSeparator();
    AddCommand(editors, ID_POINT_WIZARD, "Point &Wizard...", [this] { StartPointWizard(); });
}

void CHostMainWindow::BuildWindowAndHelpMenus()
{
    m_pWindowMenu = menuBar()->addMenu("&Window");
    AddCommand(m_pWindowMenu, ID_WINDOW_CASCADE, "&Cascade", [this] { m_pMdi->cascadeSubWindows(); });
    AddCommand(m_pWindowMenu, ID_WINDOW_TILE_HORZ, "&Tile", [this] { TileWithin(m_pMdi); });

    m_pHelpMenu = menuBar()->addMenu("&Help");
    AddCommand(m_pHelpMenu, ID_HELP_INDEX, "&Help Topics", [] { LaunchHelp("Vantrel.chm", kHelpContext); },
               QKeySequence::HelpContents);
    AddCommand(m_pHelpMenu, ID_APP_ABOUT, "&About Vantrel...", [] {
        GetUiServices().MessageBox("Vantrel engineering suite\nThe host of the project tree, the editors and the "
                                   "panel transfers.",
                                   "About Vantrel", MB_OK | MB_ICONINFORMATION);
    });
}

void CHostMainWindow::UpdateRecentMenu()
{
    // The menu is rebuilt from the list each time and not patched, so that the numbers and ids
    // always follow the present order of the entries.
    m_pRecentMenu->clear();
    UINT id = ID_FILE_MRU_FILE1;
    for (const CString& path : m_recent.Entries()) {
        const QString shown = ToQString(path);
        // The first entry has the id ID_FILE_MRU_FILE1 and gets the number 1, the next one 2, and
        // so on; the ampersand makes the digit the entry's access key. The path is put in last, so
        // a percent sign followed by a digit within it is not taken for a place to fill.
        QAction* action = m_pRecentMenu->addAction(QString("&%1 %2").arg(id - ID_FILE_MRU_FILE1 + 1).arg(shown));
        action->setObjectName(QString::number(id++));
        connect(action, &QAction::triggered, this, [this, shown] { OpenProject(shown); });
    }
    m_pRecentMenu->setEnabled(!m_recent.Entries().empty());
}

QStringList CHostMainWindow::RecentProjects() const
{
    QStringList list;
    for (const CString& path : m_recent.Entries())
        list << ToQString(path);
    return list;
}

// Sets which commands can be chosen, from four things: whether a project is open, whether a
// transfer runs, what is selected in the tree and which editors are open. It keeps no state, so it
// may be called at any time once the menus exist, and has to be called after any of those four
// changes.
void CHostMainWindow::UpdateActions()
{
    const bool open = m_project.IsOpen();
    const bool idle = !m_bTransferring;
    // The project node carries no panel, so with the root selected the panel commands are off even
    // though a project is open.
    const bool panel = open && !SelectedPanel().isEmpty();
    const QTreeWidgetItem* item = m_pTree ? m_pTree->currentItem() : nullptr;
    const bool screen = open && item && static_cast<ENode>(item->data(0, kNodeRole).toInt()) == ENode::Screen;
    // Saving one editor needs an active editor window, while Save All needs just one that is open.
    // The two can differ, for example when another kind of sub-window is the current one.
    const bool editor = m_pEditors && m_pEditors->HasActive();
    const bool editors = m_pEditors && m_pEditors->Count() > 0;
    // During a transfer `idle` is false and everything listed here goes grey. The transfer handles
    // events while it runs, so without this a project could be closed or opened underneath it.
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_COMPACT})
        m_actions[id]->setEnabled(idle);
    m_actions[ID_FILE_CLOSE]->setEnabled(open && idle);
    m_actions[ID_FILE_SAVE]->setEnabled(editor && idle);
    m_actions[ID_FILE_SAVE_ALL]->setEnabled(editors && idle);
    for (UINT id : {ID_PANEL_PREPARE, ID_PANEL_DOWNLOAD, ID_PANEL_UPLOAD, ID_EDIT_POINTS, ID_POINT_WIZARD})
        m_actions[id]->setEnabled(panel && idle);
    m_actions[ID_EDIT_SCREEN]->setEnabled(screen && idle);
    m_actions[ID_EDIT_READ_ONLY]->setEnabled(editor && idle);
    m_actions[ID_EDIT_ALL_POINTS]->setEnabled(open && idle);
    m_pRecentMenu->setEnabled(idle && !m_recent.Entries().empty());
}

void CHostMainWindow::RestorePlacement()
{
    const SWindowPlacement placement = SWindowPlacement::Load();
    // With no stored placement the window gets a plain starting size, and its position is left to
    // the window system.
    if (!placement.valid) {
        resize(1100, 760);
        return;
    }
    // The normal geometry is set before the maximised state is added, so that restoring the window
    // later brings it back to this place.
    setGeometry(HeldToScreen(QRect(placement.left, placement.top, placement.width, placement.height)));
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CHostMainWindow::SavePlacement() const
{
    // A maximised (or minimised) window keeps the place it comes back to.
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // While the window is maximised, minimised or full screen, geometry() would give the size of
    // that state, so the normal geometry is stored instead. If the platform reports none, the
    // rectangle is empty and the present geometry is the fallback.
    const QRect shown = normal || normalGeometry().isEmpty() ? geometry() : normalGeometry();
    SWindowPlacement placement;
    placement.valid = true;
    placement.left = shown.left();
    placement.top = shown.top();
    placement.width = shown.width();
    placement.height = shown.height();
    placement.maximized = isMaximized();
    placement.Save();
}

QWidget* CHostMainWindow::BuildReports()
{
    auto* pane = new QWidget(this);
    m_pReportFilter = new QLineEdit(pane);
    m_pReportFilter->setObjectName(QString::number(IDC_REPORT_FILTER));
    m_pReportFilter->setPlaceholderText("Filter");
    m_pReportFilter->setClearButtonEnabled(true);
    m_pReportLevel = new QComboBox(pane);
    m_pReportLevel->setObjectName(QString::number(IDC_REPORT_LEVEL));
    // The position of each entry is its meaning: index 0 lets through levels from 0, index 1 from
    // 1 and index 2 only level 2. A new entry has to fit the scale of ReportLevel.
    m_pReportLevel->addItems({"All reports", "Warnings and errors", "Errors"});
    auto* copy = new QToolButton(pane);
    copy->setObjectName(QString::number(IDC_REPORT_COPY));
    copy->setText("Copy");
    copy->setToolTip("Copy the reports shown (the selected ones, if any)");
    auto* clear = new QToolButton(pane);
    clear->setObjectName(QString::number(IDC_REPORT_CLEAR));
    clear->setText("Clear");
    m_pReports = new QListWidget(pane);
    m_pReports->setObjectName(QString::number(IDC_REPORTS));
    // A long report shows whole: wrapped in the list, and in its tool tip.
    m_pReports->setWordWrap(true);
    // Several lines can be selected at once, which ShownReports uses to narrow what is copied.
    m_pReports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_pReportFilter, &QLineEdit::textChanged, this, [this] { ApplyReportFilter(); });
    connect(m_pReportLevel, &QComboBox::currentIndexChanged, this, [this] { ApplyReportFilter(); });
    connect(copy, &QToolButton::clicked, this, [this] { CopyReports(); });
    connect(clear, &QToolButton::clicked, m_pReports, &QListWidget::clear);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_pReportFilter, 1);
    bar->addWidget(m_pReportLevel);
    bar->addWidget(copy);
    bar->addWidget(clear);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_pReports);
    return pane;
}

// The way by which the host, the editors' saves and the transfers put a line in the report list.
// The kind becomes both the visible prefix and the stored level, so "warning" gives the line
// "warning: ..." with level 1.
void CHostMainWindow::AddReport(const QString& kind, const QString& text)
{
    const QString line = kind + ": " + text;
    auto* item = new QListWidgetItem(line);
    item->setToolTip(line);
    item->setData(kLevelRole, ReportLevel(kind));
    // Failures and warnings stand out among the many lines of a transfer.
    if (kind == "error" || kind == "severe error")
        item->setForeground(Qt::darkRed);
    else if (kind == "warning")
        item->setForeground(QColor(0x99, 0x66, 0x00));
    // The item joins the list before it is filtered, because hiding an item has no effect until it
    // belongs to a list. Only the new item is tested, so a long run of reports does not pass over
    // all the earlier ones each time.
    m_pReports->addItem(item);
    ApplyReportFilter(item);
    m_pReports->scrollToBottom();
}

void CHostMainWindow::ApplyReportFilter(QListWidgetItem* item) const
{
    const QString text = m_pReportFilter->text().trimmed();
    // Both tests must pass. With "Warnings and errors" chosen (index 1), a warning (1) passes the
    // first and an information line (0) does not. The text is looked for in the whole line
    // including its kind, without regard to case, and an empty filter lets every text through.
    const bool shown = item->data(kLevelRole).toInt() >= m_pReportLevel->currentIndex() &&
                       (text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive));
    item->setHidden(!shown);
}

void CHostMainWindow::ApplyReportFilter()
{
    for (int row = 0; row < m_pReports->count(); ++row)
        ApplyReportFilter(m_pReports->item(row));
}

// Gives the visible lines, or just the selected ones among them if there are any. A line that is
// selected but filtered out does not count: if the selection consists only of such lines, the
// visible ones are given as if nothing were selected.
QString CHostMainWindow::ShownReports() const
{
    QStringList lines;
    bool selection = false;
    for (int row = 0; row < m_pReports->count() && !selection; ++row)
        selection = !m_pReports->item(row)->isHidden() && m_pReports->item(row)->isSelected();
    for (int row = 0; row < m_pReports->count(); ++row) {
        const QListWidgetItem* item = m_pReports->item(row);
        if (!item->isHidden() && (!selection || item->isSelected()))
            lines << item->text();
    }
    // Each line ends in a line break, the last one too, so that copies pasted one after another
    // stay apart. With nothing to show the result is empty and not a lone line break.
    return lines.isEmpty() ? QString() : lines.join('\n') + '\n';
}

void CHostMainWindow::CopyReports() { QGuiApplication::clipboard()->setText(ShownReports()); }

// The one path for failures the person must notice: the reason is kept in the reports first and
// then shown in a message box. The report is therefore already in the list while the box waits for
// its answer.
void CHostMainWindow::Fail(const QString& caption, const QString& text)
{
    AddReport("error", text);
    GetUiServices().MessageBox(FromQString(text), FromQString(caption), MB_OK | MB_ICONEXCLAMATION);
}

// ---- registered messages ------------------------------------------------------------

LRESULT CHostMainWindow::OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An editor being created sends its record and its frame here, and the answer tells whether
    // the frame was placed in the MDI area. OnCreateChild also marks the record as accepted, which
    // CEditorWindows::Open checks once the plug-in's call returns.
    if (message == MICREATECHILD)
        return m_pEditors->OnCreateChild(wParam, lParam);
    if (message == CMUPDATESTATUSBAR) {
        // The text travels as a plain pointer in wParam. It is converted at once and the pointer
        // is not kept; null clears the status bar.
        const char* text = reinterpret_cast<const char*>(wParam);
        statusBar()->showMessage(ToQString(text ? text : ""));
        return 0;
    }
    if (message == NMLAUNCHHELP) {
        // The help file is not installed with this suite: say which topic was asked for.
        const QString text = QString("Help topic %1 was asked for; no help file is installed.").arg(lParam);
        AddReport("help", text);
        statusBar()->showMessage(text);
        return 0;
    }
    if (message == PRINTPREVIEW) {
        statusBar()->showMessage(wParam ? "Print preview" : "Ready");
        return 0;
    }
    if (message == NMCRITICALSTATE) {
        // Only the end of the state, a wParam of 0, changes the status bar. Any other value is
        // taken as handled and leaves the message that is there.
        if (wParam == 0)
            statusBar()->showMessage("Ready");
        return 0;
    }
    return 0;
}

// ---- project --------------------------------------------------------------------------

bool CHostMainWindow::CloseProject()
{
    // A running transfer works on the project's database, so the project cannot be closed under
    // it. The callers treat false as "stop here": OpenProject, CreateProject and CompactProject go
    // no further, and closeEvent keeps the window.
    if (m_bTransferring)
        return false;
    // This may ask about unsaved changes. When the person cancels or a save fails, the project
    // stays open; an editor that closed before that point stays closed.
    if (!m_pEditors->CloseAll())
        return false;
    // The closed editors' frames go before the database and drivers they were lent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_project.Close();
    // Emptying the tree also tells the next RefreshTree that it starts afresh, so a newly opened
    // project shows its panels expanded instead of taking over what was open in the previous one.
    m_pTree->clear();
    setWindowTitle("Vantrel");
    UpdateActions();
    return true;
}

// Opens in three stages: the path is looked at, the file is tried in a separate CHostProject, and
// only then is the open project closed and the new one opened. A wrong path or a broken file is
// thus refused before anything of the current work is touched.
bool CHostMainWindow::OpenProject(const QString& path)
{
    const CString file = FromQString(path);
    // A file that is no project leaves the open one open: it is tried before the
    // open project is closed (the open project itself is only closed and opened again).
    CString unseen;
    const EPathKind kind = LookAtPath(file, unseen);
    if (kind == EPathKind::Unknown) {
        // A folder without permission or a loop of links: the entry stays in the
        // list, the reason may pass.
        Fail("Open Project", QString("The project '%1' cannot be opened: %2").arg(path, ToQString(unseen)));
        return false;
    }
    if (kind != EPathKind::File) {
        // The file is known to be gone, or the path is not a file, so the entry is dropped from
        // the recent list at once and the menu rebuilt.
        m_recent.Remove(file);
        m_recent.Save();
        UpdateRecentMenu();
        Fail("Open Project", QString("There is no project '%1'.").arg(path));
        return false;
    }
    // The project already open skips the trial. Otherwise the trial object opens the file for
    // itself and gives it up at the end of this block, before the real opening below.
    if (!IsOpenProject(file)) {
        CHostProject trial;
        if (const UINT code = trial.Open(file)) {
            Fail("Open Project",
                 QString("The project '%1' cannot be opened: %2").arg(path, ToQString(CHostProject::ErrorText(code))));
            return false;
        }
    }
    if (!CloseProject())
        return false;
    // The previous project is closed by now. Should this second opening fail although the trial
    // went well, the window is left without a project and the reason is shown.
    if (const UINT code = m_project.Open(file)) {
        Fail("Open Project", QString("The project '%1' cannot be opened: %2").arg(path, ToQString(CHostProject::ErrorText(code))));
        return false;
    }
    ShowOpened("Opened");
    return true;
}

bool CHostMainWindow::IsOpenProject(const CString& file) const
{
    if (!m_project.IsOpen())
        return false;
    // The comparison is between files and not spellings, so a relative path or a link to the open
    // project is recognised. If either path cannot be examined, the error code takes the failure
    // instead of an exception and the answer is false.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(file.GetString()),
                                       std::filesystem::path(m_project.Path().GetString()), error);
}

// What follows a successful opening or creation. The path is taken from the project and not from
// the request, the entry is saved to the recent list right away, and the tree is filled last, once
// the report of the opening is in the list.
void CHostMainWindow::ShowOpened(const char* verb)
{
    m_recent.Add(m_project.Path());
    m_recent.Save();
    UpdateRecentMenu();
    const QString path = ToQString(m_project.Path());
    setWindowTitle(QString("Vantrel - %1").arg(QFileInfo(path).fileName()));
    AddReport("information", QString("%1 %2").arg(verb, path));
    RefreshTree();
}

bool CHostMainWindow::CreateProject(const QString& path)
{
    // Creating never replaces a file, and an existing one is named before the open
    // project is closed.
    std::error_code error;
    // The error code keeps a path that cannot be examined from throwing. Such a path passes as not
    // existing here, and it is then for Create below to report what is wrong with it.
    if (std::filesystem::exists(std::filesystem::path(FromQString(path).GetString()), error)) {
        Fail("New Project", QString("The project '%1' cannot be created: %2")
                                .arg(path, ToQString(CHostProject::ErrorText(KSDB_PATH_EXISTS))));
        return false;
    }
    if (!CloseProject())
        return false;
    if (const UINT code = m_project.Create(FromQString(path))) {
        Fail("New Project", QString("The project '%1' cannot be created: %2").arg(path, ToQString(CHostProject::ErrorText(code))));
        return false;
    }
    ShowOpened("Created");
    return true;
}

bool CHostMainWindow::CompactProject(const QString& path)
{
    const CString file = FromQString(path);
    // The database must be closed to be compacted; the open project comes back after.
    const bool wasOpen = m_project.IsOpen();
    // The path is copied before the project is closed, because the reopening below needs it
    // afterwards.
    const QString reopen = wasOpen ? ToQString(m_project.Path()) : QString();
    if (wasOpen && !CloseProject())
        return false;
    const UINT code = CHostProject::Compact(file);
    if (code)
        Fail("Compact Project", QString("The project '%1' was not compacted: %2").arg(path, ToQString(CHostProject::ErrorText(code))));
    else
        AddReport("information", QString("Compacted %1").arg(path));
    // The project is reopened whether or not the compaction succeeded, through the ordinary
    // OpenProject with its own messages. The return value speaks of the compaction alone.
    if (wasOpen)
        OpenProject(reopen);
    return code == 0;
}

void CHostMainWindow::OnOpen()
{
    CString path;
    if (GetUiServices().FileDialog(UiFileDialog::Open, "Open Project", kProjectFilter, path))
        OpenProject(ToQString(path));
}

void CHostMainWindow::OnNew()
{
    CString path;
    if (!GetUiServices().FileDialog(UiFileDialog::Save, "New Project", kProjectFilter, path))
        return;
    // The ending is added before CreateProject runs, so that its test for an existing file looks
    // at the final name: "plant" is tested and created as "plant.mdb", while a name with an ending
    // of its own is left as typed.
    if (QFileInfo(ToQString(path)).suffix().isEmpty())
        path += ".mdb";
    CreateProject(ToQString(path));
}

void CHostMainWindow::OnCompact()
{
    // With a project open the command applies to that one without asking; the file dialog appears
    // only when there is none.
    if (m_project.IsOpen()) {
        CompactProject(ToQString(m_project.Path()));
        return;
    }
    CString path;
    if (GetUiServices().FileDialog(UiFileDialog::Open, "Compact Project", kProjectFilter, path))
        CompactProject(ToQString(path));
}

// Identifies a node across a rebuild of the tree, when the item pointers are no longer good. The
// kind is part of the key because the Points and System points branches of one panel have the same
// panel and an empty name. Upper case makes names that differ only in case equal.
QString CHostMainWindow::NodeKey(const QTreeWidgetItem* item)
{
    return QString("%1|%2|%3")
        .arg(item->data(0, kNodeRole).toInt())
        .arg(item->data(0, kPanelRole).toString().toUpper(), item->data(0, kNameRole).toString().toUpper());
}

void CHostMainWindow::RefreshTree()
{
    // What the person had open and chosen comes back where it is still there.
    std::set<QString> expanded;
    QString current;
    if (m_pTree->currentItem())
        current = NodeKey(m_pTree->currentItem());
    // A tree that had nodes is being refreshed; an empty one is being filled for the first time.
    // Everything to be restored has to be read before clear() below, which deletes the items.
    const bool keep = m_pTree->topLevelItemCount() > 0;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(NodeKey(*it));
    const int scrolled = m_pTree->verticalScrollBar() ? m_pTree->verticalScrollBar()->value() : 0;

    // Clearing comes before the test for an open project, so that calling this without one leaves
    // an empty tree and not the nodes of the last project.
    m_pTree->clear();
    if (!m_project.IsOpen())
        return;
    std::vector<SHostPanel> panels;
    UINT code = m_project.ReadTree(panels);
    std::map<std::string, SHostPointCount> counts;
    if (code == KSDB_OK)
        code = m_project.CountPoints(counts);
    const QString projectName = QFileInfo(ToQString(m_project.Path())).fileName();
    auto* root = new QTreeWidgetItem(m_pTree, QStringList{projectName});
    root->setData(0, kNodeRole, static_cast<int>(ENode::Project));
    root->setIcon(0, TreeIcon(ETreeIcon::Project));
    // A failed read is reported and the tree is still built from what there is, at least the
    // project's own node, so the window remains usable.
    if (code)
        AddReport("error", QString("The project's panels cannot be read: %1").arg(ToQString(CHostProject::ErrorText(code))));
    // The counts are looked up by the project's own panel key and not by the name as written. A
    // panel without an entry gets a fresh, empty count from the map.
    for (const SHostPanel& panel : panels)
        AddPanelNode(root, panel, counts[CHostProject::PanelKey(panel.name)]);
    root->setExpanded(true);
    QTreeWidgetItem* chosen = root;
    // Expanding a point branch in this loop reads its points at once, through itemExpanded and
    // LoadPoints. The iterator goes on to a node's children next, so it meets the points just
    // added, and a point that was selected before the refresh can be found again. If the old node
    // is gone, the project's node stays the chosen one.
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString key = NodeKey(item);
        // A fresh tree opens its panels; a refreshed one opens what was open.
        const auto node = static_cast<ENode>(item->data(0, kNodeRole).toInt());
        if (keep ? expanded.count(key) > 0 : node == ENode::Panel)
            item->setExpanded(true);
        if (keep && key == current)
            chosen = item;
    }
    m_pTree->setCurrentItem(chosen);
    // The scroll position is put back after the current item is set, since choosing an item may
    // scroll the tree to it.
    if (keep && m_pTree->verticalScrollBar())
        m_pTree->verticalScrollBar()->setValue(scrolled);
    UpdateActions();
}

CHostMainWindow::STreeSelection CHostMainWindow::TreeSelection() const
{
    STreeSelection selected;
    const QTreeWidgetItem* item = m_pTree ? m_pTree->currentItem() : nullptr;
    // Without a current item the selection keeps its default values, and its panel and name are
    // empty.
    if (!item)
        return selected;
    selected.node = static_cast<ENode>(item->data(0, kNodeRole).toInt());
    selected.panel = item->data(0, kPanelRole).toString();
    selected.name = item->data(0, kNameRole).toString();
    return selected;
}

void CHostMainWindow::AddPanelNode(QTreeWidgetItem* root, const SHostPanel& panel, const SHostPointCount& count)
{
    const QString name = ToQString(panel.name);
    // The panel's own node carries the panel's name in both roles: as the panel it belongs to,
    // like the nodes below it, and as its own name.
    QTreeWidgetItem* item =
        AddNode(root, ENode::Panel, QString("%1 (%2)").arg(name, PanelTypeText(panel.panelType)), name, name);
    QTreeWidgetItem* screens =
        AddNode(item, ENode::Screens, QString("Screens (%1)").arg(panel.screens.size()), name, QString());
    for (const CString& screen : panel.screens)
        AddNode(screens, ENode::Screen, ToQString(screen), name, ToQString(screen));
    // The points come when their branch opens: a panel may hold a great many.
    const struct {
        ENode node;
        const char* text;
        UINT count;
    } branches[] = {{ENode::Points, "Points", count.user}, {ENode::SystemPoints, "System points", count.system}};
    for (const auto& branch : branches) {
        QTreeWidgetItem* points =
            AddNode(item, branch.node, QString("%1 (%2)").arg(branch.text).arg(branch.count), name, QString());
        // The expansion arrow is shown from the count alone, since the branch has no children yet.
        // Without it the person could not open the branch, and the points would not be read.
        points->setChildIndicatorPolicy(branch.count ? QTreeWidgetItem::ShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicator);
    }
}

// Fills a point branch the first time it is expanded. The node kinds other than the two point
// branches, and a branch that already carries the loaded mark, return without touching the
// database.
void CHostMainWindow::LoadPoints(QTreeWidgetItem* branch)
{
    const auto node = static_cast<ENode>(branch->data(0, kNodeRole).toInt());
    if ((node != ENode::Points && node != ENode::SystemPoints) || branch->data(0, kLoadedRole).toBool())
        return;
    // The mark is set before the read, so a read that fails is reported once and not at each
    // further expansion. The branch asks again after RefreshTree has built new nodes, which do not
    // carry the mark.
    branch->setData(0, kLoadedRole, true);
    const QString panel = branch->data(0, kPanelRole).toString();
    const bool system = node == ENode::SystemPoints;
    std::vector<CString> names;
    if (const UINT code = m_project.ReadPointNames(FromQString(panel), system, names)) {
        AddReport("error", QString("The points of the panel '%1' cannot be read: %2")
                               .arg(panel, ToQString(CHostProject::ErrorText(code))));
        return;
    }
    // The items are made without a parent and added in one call below. The tree is then told of a
    // single insertion, which matters for a panel with thousands of points.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(names.size()));
    for (const CString& point : names) {
        auto* item = new QTreeWidgetItem(QStringList{ToQString(point)});
        item->setData(0, kNodeRole, static_cast<int>(system ? ENode::SystemPoint : ENode::Point));
        item->setData(0, kPanelRole, panel);
        item->setData(0, kNameRole, ToQString(point));
        item->setIcon(0, TreeIcon(system ? ETreeIcon::SystemPoint : ETreeIcon::Point));
        items.append(item);
    }
    branch->addChildren(items);
    // From here the arrow follows the real children: it disappears if the read found none although
    // the count had promised some.
    branch->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The panel of the current node at whatever depth: a screen, a point and a folder all answer with
// the panel above them. The result is empty for the project's node and when nothing is selected.
QString CHostMainWindow::SelectedPanel() const
{
    const QTreeWidgetItem* item = m_pTree ? m_pTree->currentItem() : nullptr;
    return item ? item->data(0, kPanelRole).toString() : QString();
}

void CHostMainWindow::OnTreeActivated(QTreeWidgetItem* item)
{
    // The activation comes from the tree itself and not from an action, so the disabled commands
    // do not hold it back during a transfer. That is why the flag is tested here.
    if (!item || m_bTransferring)
        return;
    const auto node = static_cast<ENode>(item->data(0, kNodeRole).toInt());
    const QString panel = item->data(0, kPanelRole).toString();
    switch (node) {
    case ENode::Screen:
        OpenScreenEditor(panel, item->data(0, kNameRole).toString());
        break;
    case ENode::Points:
    case ENode::Point:
    case ENode::SystemPoints:
    case ENode::SystemPoint:
        // A single point opens the sheet of its whole panel, as its branch does; the name of the
        // point is not passed on.
        OpenPointEditor(panel);
        break;
    default:
        break;
    }
}

void CHostMainWindow::OnTreeMenu(const QPoint& where)
{
    QTreeWidgetItem* item = m_pTree->itemAt(where);
    if (!item)
        return;
    // The node under the pointer becomes the current one first. The commands in this menu act on
    // the current item, and the change of item also updates which of them are enabled.
    m_pTree->setCurrentItem(item);
    QMenu menu(this);
    const auto node = static_cast<ENode>(item->data(0, kNodeRole).toInt());
    if (node == ENode::Screen)
        menu.addAction(m_actions[ID_EDIT_SCREEN]);
    if (node == ENode::Project) {
        menu.addAction(m_actions[ID_EDIT_ALL_POINTS]);
    } else {
        // The menu borrows the main menu's actions and does not own them, so they outlive it when
        // it goes at the end of this method.
        menu.addAction(m_actions[ID_EDIT_POINTS]);
        menu.addSeparator();
        for (UINT id : {ID_PANEL_PREPARE, ID_PANEL_DOWNLOAD, ID_PANEL_UPLOAD})
            menu.addAction(m_actions[id]);
    }
    m_pProjectCommands->AddTreeEntries(menu);
    menu.exec(m_pTree->viewport()->mapToGlobal(where));
}

// ---- editors ----------------------------------------------------------------------------

bool CHostMainWindow::OpenPointEditor(const QString& panel)
{
    if (!m_project.IsOpen())
        return false;
    CEditorWindows::SRequest request;
    request.kind = CEditorWindows::EKind::Points;
    request.panel = FromQString(panel);
    // An empty panel name asks for the sheet of every panel. There is no single type then, so -1
    // is passed, and the editor windows check the type of each panel in the project instead.
    request.screenType = panel.isEmpty() ? -1 : m_project.ScreenType(request.panel);
    CString problem;
    if (m_pEditors->Open(request, problem))
        return true;
    Fail("Points", ToQString(problem));
    return false;
}

bool CHostMainWindow::OpenScreenEditor(const QString& panel, const QString& screen)
{
    if (!m_project.IsOpen())
        return false;
    CEditorWindows::SRequest request;
    request.panel = FromQString(panel);
    request.screen = FromQString(screen);
    request.screenType = m_project.ScreenType(request.panel);
    // The panel's type decides which editor opens: graphic types get the graphic editor and
    // everything else the text editor. A type unknown to the suite lands on the text side too, but
    // Open refuses it before an editor is loaded.
    request.kind = IsGraphicScreenType(static_cast<EScreenType>(request.screenType)) ? CEditorWindows::EKind::GraphicScreen
                                                                                    : CEditorWindows::EKind::TextScreen;
    CString problem;
    if (m_pEditors->Open(request, problem))
        return true;
    Fail("Screen", ToQString(problem));
    return false;
}

void CHostMainWindow::StartPointWizard(const QString& chosen)
{
    // A caller may name the panel; with an empty name the tree's selection is used.
    const QString panel = chosen.isEmpty() ? SelectedPanel() : chosen;
    if (panel.isEmpty()) {
        Fail("Point Wizard", "Select the panel that the new point belongs to.");
        return;
    }
    const CString panelName = FromQString(panel);
    const int panelType = m_project.ScreenType(panelName);
    CStringList devices;
    for (const CString& device : m_project.DeviceNames(panelName))
        devices.AddTail(device);
    CKSPointRec point;
    // The property pages are made ready before the wizard runs. The same call stands before the
    // first editor is loaded, so the wizard does not depend on an editor having been opened
    // earlier.
    EnsurePropertyPages();
    const unsigned result = KSDBStartPointWizard(m_project.Database(), &point, panelName, &devices,
                                                 &CHostProject::DriverForEditors, &m_project,
                                                 static_cast<EScreenType>(panelType));
    // Result 0 means that the point was written, so the tree is read again to show it and its new
    // count. Result 2 is reported as a failure, and any other result ends the wizard without a
    // message.
    if (result == 0) {
        AddReport("information", QString("Point '%1' written to the panel '%2'").arg(ToQString(point.m_TagName), panel));
        RefreshTree();
    } else if (result == 2) {
        Fail("Point Wizard", "The point wizard did not run, or the point could not be written.");
    }
}

bool CHostMainWindow::CloseScreenEditor(const QString& panel, const QString& screen)
{
    // An empty name returns at once because CloseEditorsOf reads an empty screen as every window
    // of the panel. Passed on, it would close far more than one screen's editor.
    return screen.isEmpty() || m_pEditors->CloseEditorsOf(FromQString(panel), FromQString(screen));
}

bool CHostMainWindow::ClosePanelEditors(const QString& panel)
{
    // Here the empty screen name is meant: the screens of the panel and its point sheet close
    // together. The sheet of all panels has an empty panel name, does not match and stays open.
    return m_pEditors->CloseEditorsOf(FromQString(panel), CString());
}

// ---- transfers ---------------------------------------------------------------------------

void CHostMainWindow::OnPanelCommand(ETransfer kind)
{
    const QString panel = SelectedPanel();
    if (panel.isEmpty())
        return;
    switch (kind) {
    case ETransfer::Prepare:
        PreparePanel(panel);
        break;
    case ETransfer::Download:
        DownloadPanel(panel);
        break;
    case ETransfer::Upload:
        UploadPanel(panel);
        break;
    }
}

bool CHostMainWindow::AskTarget(const QString& caption, int panelType, STransferTarget& target)
{
    // The panels heard are taken from the list on the screen, each as its id, a space and its
    // address, so the dialog offers exactly what the person can see there at that moment.
    std::vector<QString> heard;
    for (int row = 0; row < m_pNetwork->count(); ++row) {
        const QListWidgetItem* item = m_pNetwork->item(row);
        heard.push_back(item->data(kPanelRole).toString() + " " + item->data(kNameRole).toString());
    }
    CTransferTargetDlg dialog(caption, LoadTransferTarget(), heard, panelType, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString problem;
    // Accepting the dialog is not enough. The target is read from it afterwards, and a caller gets
    // true only if that worked.
    return dialog.GetTarget(target, problem);
}

bool CHostMainWindow::PreparePanel(const QString& panel)
{
    // A preparation reaches no panel; it only writes files beside the project. The default target
    // goes along because RunTransfer takes one for each kind.
    return RunTransfer(ETransfer::Prepare, panel, STransferTarget{});
}

// A target the panel's type cannot use is refused before anything is sent or
// prepared: the library would otherwise take another link than the one chosen.
bool CHostMainWindow::TargetSuits(const QString& caption, const QString& panel, const STransferTarget& target)
{
    std::string problem;
    if (TargetSuitsPanel(target, m_project.ScreenType(FromQString(panel)), problem))
        return true;
    Fail(caption, QString("%1 not started: %2").arg(caption, ToQString(problem.c_str())));
    statusBar()->showMessage(caption + " not started");
    return false;
}

// With a target given nothing is asked, otherwise the dialog asks for one. The order is: choose,
// check against the panel's type, remember, run. A refused target is therefore not stored as the
// one offered next time.
bool CHostMainWindow::DownloadPanel(const QString& panel, const STransferTarget* target)
{
    const QString caption = QString("Download %1").arg(panel);
    STransferTarget chosen;
    if (target)
        chosen = *target;
    else if (!AskTarget(caption, m_project.ScreenType(FromQString(panel)), chosen))
        return false;
    if (!TargetSuits(caption, panel, chosen))
        return false;
    SaveTransferTarget(chosen);
    return RunTransfer(ETransfer::Download, panel, chosen);
}

bool CHostMainWindow::UploadPanel(const QString& panel, const STransferTarget* target)
{
    // This comes before any question. An open editor works on its own copy of a record, and saving
    // it after the upload would write the old contents over what the panel sent.
    if (m_pEditors->Count() > 0) {
        Fail("Upload", "Close the editors before an upload: it replaces records they may show.");
        return false;
    }
    const QString caption = QString("Upload %1").arg(panel);
    STransferTarget chosen;
    if (target)
        chosen = *target;
    else if (!AskTarget(caption, m_project.ScreenType(FromQString(panel)), chosen))
        return false;
    if (!TargetSuits(caption, panel, chosen))
        return false;
    const CString question = FromQString(
        QString("The upload replaces the points, screens, scripts, recipes and images of the panel '%1' in this "
                "project with those the panel holds.\nDo you want to continue?")
            .arg(panel));
    // Anything but Yes ends the command, also closing the box. The target is saved only after
    // that, so an upload that was declined leaves the remembered target as it was.
    if (GetUiServices().MessageBox(question, "Upload", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    SaveTransferTarget(chosen);
    return RunTransfer(ETransfer::Upload, panel, chosen);
}

// The transfer library calls a plain function, so this one finds the window again from the user
// pointer that RunTransfer gave to CFerrydock.
bool CHostMainWindow::TransferCallback(eMessageType type, const char* text, long value, void* user)
{
    return static_cast<CHostMainWindow*>(user)->OnTransferReport(type, text, value);
}

// Takes one report of the running transfer: the progress dialog sees each of them, errors are
// counted and the last one kept as a reason for RunTransfer, and the list gets those worth
// reading. The answer carries the cancel back, true meaning that the transfer is to stop.
bool CHostMainWindow::OnTransferReport(eMessageType type, const char* text, long value)
{
    const QString shown = ToQString(text ? text : "");
    if (m_pProgress)
        m_pProgress->Take(type, shown, value);
    if (type == mtError || type == mtSevereError) {
        ++m_nTransferErrors;
        m_lastTransferError = shown;
    }
    // Progress steps, their range and the upload's end mark drive the dialog only. As lines in the
    // list they would bury the messages around them.
    if (type != mtProgressStep && type != mtProgressRange && type != mtUploadEnd)
        AddReport(MessageTypeName(type), shown);
    // A preparation runs on this thread: between its reports the dialog is drawn and
    // its Cancel heard.
    if (QThread::currentThread() == thread())
        QCoreApplication::processEvents();
    return m_bCancel.load();
}

// Runs inside the transfer's own message pump: the serial link hears the cancel
// between two of its exchanges, on the transfer's thread; a networked transfer
// hears it in the callback's answer.
void CHostMainWindow::OnCancelTransfer()
{
    // A panel that has finished its transfer is sent nothing.
    if (!m_bTransferring)
        return;
    // The flag is set for every kind of transfer, since the callback's answer and the stages of
    // RunTransfer read it. The message to the panel below is an addition for the serial link, and
    // m_bCancelSent keeps a second press from sending it twice.
    m_bCancel = true;
    if (!m_bCancelSent && !m_activeTarget.IsNetwork() && CFerrydock::m_aupPanelCom) {
        m_bCancelSent = true;
        CFerrydock::m_aupPanelCom->CancelOperation(m_activeTarget.id);
    }
}

bool CHostMainWindow::RunPreparation(CFerrydock& dock, CKSPanelRec& record, const QString& folder, QString* problem)
{
    CPanelDrivers drivers(record);
    UseModelMemory(dock, record.m_PanelType);
    // The number of reports before the preparation starts. The search below begins there, so that
    // the failure of an earlier run in the same list is not given as the reason for this one.
    const int firstReport = m_pReports->count();
    const bool prepared = dock.PrepareDownLoad(FromQString(folder), record.m_PanelType) == CFerrydock::EState::Completed;
    // A preparation that failed says why in its reports (a reference to a record the
    // panel lacks is a warning): the gravest, the last of them, is the reason given.
    if (!prepared && problem) {
        int level = 0;
        for (int row = firstReport; row < m_pReports->count(); ++row) {
            const QListWidgetItem* item = m_pReports->item(row);
            // Information lines are left out, since the bar starts at 1 and then rises with what
            // is found. With the levels 1, 2, 1 in that order, the first warning is taken, the
            // error replaces it, and the last warning is below 2 and ignored. An equal level
            // replaces, so the later line wins. Lines hidden by the filter are read as well.
            if (item->data(kLevelRole).toInt() >= std::max(level, 1)) {
                level = item->data(kLevelRole).toInt();
                *problem = item->text();
            }
        }
    }
    // Records left out of a full panel are easy to miss among the reports.
    if (prepared && !dock.GetDiscardSummary().IsEmpty())
        GetUiServices().MessageBox(dock.GetDiscardSummary(), "Prepare", MB_OK | MB_ICONWARNING);
    return prepared;
}

// Runs all three kinds of transfer. It reads the panel's record, lets the editors save, shows the
// progress dialog, prepares if needed, reaches the panel, moves the data, and reports one outcome.
// An early return belongs before m_bTransferring is set: after that, the flag, the dialog and the
// commands have to be put back at the end.
bool CHostMainWindow::RunTransfer(ETransfer kind, const QString& panel, const STransferTarget& target)
{
    // One transfer at a time. The transfer lets events through while it works, so a second command
    // could otherwise arrive here in the middle of the first.
    if (m_bTransferring || !m_project.IsOpen())
        return false;
    static const char* const kCaptions[] = {"Prepare", "Download", "Upload"};
    // The names are picked by the numeric value of `kind`, so their order has to follow that of
    // ETransfer: Prepare, Download, Upload.
    const QString caption = QString("%1 %2").arg(kCaptions[static_cast<int>(kind)], panel);
    CKSPanelRec record;
    record.m_TagName = FromQString(panel);
    if (const UINT code = KSDBReadRecord(m_project.Database(), &record)) {
        Fail(caption, QString("The panel '%1' cannot be read: %2").arg(panel, ToQString(CHostProject::ErrorText(code))));
        return false;
    }
    // The prepared and uploaded files live in the folder of the project file, so the transfers of
    // one project find each other's files there.
    const QString folder = QFileInfo(ToQString(m_project.Path())).absolutePath();
    // The panel gets the project as stored: the editors of the panel say first
    // whether their unsaved changes go with it.
    if (kind != ETransfer::Upload && !m_pEditors->OfferToSave(record.m_TagName))
        return false;

    // The state is reset before the dialog appears, because its Cancel may be pressed at once. A
    // flag left over from the last transfer would stop this one at its first report.
    m_bTransferring = true;
    m_bCancel = false;
    m_bCancelSent = false;
    m_activeTarget = target;
    m_lastTransferError.clear();
    // The outcome of an earlier transfer is no word on this one.
    statusBar()->showMessage(caption + "...");
    UpdateActions();
    auto* progress = new CTransferProgressDlg(caption, [this] { OnCancelTransfer(); }, this);
    // The dialog deletes itself when it closes. This method therefore holds only a pointer, and
    // touches it for the last time in Finish().
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowModality(Qt::ApplicationModal);
    m_pProgress = progress;
    progress->show();
    AddReport("information", caption + " started");

    // The library is given the addresses of the name, the record and the database. The name and
    // the record are declared before `dock`, so they are destroyed after it.
    CString name = record.m_TagName;
    CFerrydock dock(&m_project.Database(), &name, &record, &CHostMainWindow::TransferCallback, this);
    const CString folderText = FromQString(folder);
    bool done = false;
    QString outcome;
    if (kind == ETransfer::Prepare) {
        done = RunPreparation(dock, record, folder, &outcome);
    } else {
        CTime projectTime = ProjectTime(m_project.Path());
        // Only a download asks whether the prepared files are still good. If they are, and for an
        // upload in any case, `done` starts as true and the work goes straight on to reaching the
        // panel.
        if (kind == ETransfer::Download && dock.NeedtoPrepare(folderText, m_project.Path(), projectTime)) {
            AddReport("information", QString("The panel '%1' is prepared before its download").arg(panel));
            QString problem;
            done = RunPreparation(dock, record, folder, &problem);
            if (!done && !m_bCancel)
                outcome = "the preparation failed" + (problem.isEmpty() ? QString() : " (" + problem + ")");
        } else {
            done = true;
        }
        // Both conditions are needed: a preparation can complete although Cancel was pressed near
        // its end, and then the panel must not be reached any more.
        if (done && !m_bCancel) {
            // The reach object stays in scope until the data has been moved and stored. It is
            // given this window's watch callback only when the window really watches the network;
            // otherwise it gets null.
            CPanelReach reach(m_bNetworkWatched ? &CHostMainWindow::WatchCallback : nullptr, this);
            std::string problem;
            if (!reach.Reach(target, record.m_PanelType, problem)) {
                done = false;
                outcome = ToQString(problem.c_str());
            } else if (kind == ETransfer::Download) {
                done = dock.DownLoad(target.id, folderText, record.m_PanelType) == CFerrydock::EState::Completed;
            } else {
                done = dock.UpLoad(target.id, folderText, record.m_PanelType) == CFerrydock::EState::Completed;
                // An upload has two halves: the panel's data comes into the folder, and only then
                // is it unpacked and written to the database. A cancel between them leaves the
                // database untouched. Both the cancel flag and the error count are passed as
                // functions, so that StoreUpload can read their present values while it works.
                if (done && !m_bCancel) {
                    const SUploadStore stored = StoreUpload(dock, m_project.Database(), folderText, record.m_TagName,
                                                            record.m_PanelType, [this] { return m_bCancel.load(); },
                                                            [this] { return m_nTransferErrors; });
                    done = stored.result == SUploadStore::EResult::Stored;
                    if (done)
                        AddReport("information", QString("Stored %1 records of the panel '%2'").arg(stored.stored).arg(panel));
                    else if (stored.result == SUploadStore::EResult::DatabaseFailed)
                        outcome = "storing the records failed: " + ToQString(CHostProject::ErrorText(stored.status));
                    else if (stored.result == SUploadStore::EResult::ErrorsReported)
                        outcome = "errors were reported while unpacking the upload";
                    else if (stored.result == SUploadStore::EResult::UnpackFailed)
                        outcome = "the upload could not be unpacked";
                    // What the project remembers about its panels may no longer fit after the
                    // store, so it is dropped, also when the store failed.
                    m_project.ForgetPanels();
                }
            }
        }
    }
    // The flag is read once, so that the outcome below rests on one value even if Cancel is
    // pressed while the dialog closes.
    const bool cancelled = m_bCancel.load();
    // The flag falls and the pointer is cleared before the dialog is finished. A cancel raised by
    // the closing dialog then finds no transfer and is ignored.
    m_bTransferring = false;
    m_pProgress = nullptr;
    progress->Finish();
    UpdateActions();

    if (cancelled) {
        AddReport("information", caption + ": cancelled; the project is unchanged");
        statusBar()->showMessage(caption + " cancelled");
        return false;
    }
    if (done) {
        AddReport("information", caption + ": done");
        statusBar()->showMessage(caption + " done");
        if (kind == ETransfer::Upload)
            RefreshTree();
        return true;
    }
    // The library's last error is the reason where the window has none of its own.
    if (outcome.isEmpty())
        outcome = m_lastTransferError;
    statusBar()->showMessage(caption + " failed");
    Fail(caption, caption + " failed" + (outcome.isEmpty() ? QString() : ": " + outcome) +
                      (kind == ETransfer::Upload ? "; the project is unchanged" : QString()));
    return false;
}

void CHostMainWindow::ShowCommsStatus(const STransferTarget* target)
{
    // Without a target given, the one last used for a transfer is taken. A network target has no
    // such statistics, and neither is there anything to show while no serial link object exists.
    const STransferTarget chosen = target ? *target : LoadTransferTarget();
    if (chosen.IsNetwork() || !CFerrydock::m_aupPanelCom) {
        Fail("Communications Status", "The communications status is kept for a panel on a serial link; the last "
                                      "transfer went over the network.");
        return;
    }
    const UINT code = CFerrydock::m_aupPanelCom->ShowStatsDialog(chosen.id, CWnd::FromHandle(this));
    // The link knows only the panels it has talked to. For another id it answers with this code,
    // and the person is told how to get a status.
    if (code == HT_UNKNOWN_PANEL)
        Fail("Communications Status", QString("Panel %1 has not been reached on the serial link yet: download to "
                                              "it or upload from it first.")
                                          .arg(chosen.id));
}

// ---- panels heard on the network ---------------------------------------------------------

void CHostMainWindow::StartNetworkWatch()
{
    if (!m_bWatchNetwork || !CFerrydock::m_auWatcher)
        return;
    // The ids run from 1 to kSlots, both included. Each is registered with this window as the user
    // pointer, which is why StopNetworkWatch has to run before the window is gone.
    for (int id = 1; id <= CPanelWatcher::kSlots; ++id)
        CFerrydock::m_auWatcher->AddToWatch(static_cast<BYTE>(id), &CHostMainWindow::WatchCallback, this,
                                            SWatch::SM_NETWORK);
    m_bNetworkWatched = true;
}

void CHostMainWindow::StopNetworkWatch()
{
    // The flag shows whether this window registered anything. A window made without watching
    // leaves the registrations of another one alone.
    if (!m_bNetworkWatched || !CFerrydock::m_auWatcher)
        return;
    // Each removal waits for a callback of its slot that is under way.
    for (int id = 1; id <= CPanelWatcher::kSlots; ++id)
        CFerrydock::m_auWatcher->RemoveFromWatch(static_cast<BYTE>(id));
    m_bNetworkWatched = false;
}

bool CHostMainWindow::WatchCallback(BYTE slot, bool reachable, void* user)
{
    auto* window = static_cast<CHostMainWindow*>(user);
    // The watcher reports slots from 0 while the panels are numbered from 1: slot 0 is panel 1.
    const int id = slot + 1;
    // The work is queued to the window's thread, because the callback may come from the watcher
    // and widgets belong to the thread of the interface. It also lets the callback return without
    // waiting for the list, and a call still queued when the window is destroyed is dropped by Qt.
    QMetaObject::invokeMethod(window, [window, id, reachable] { window->OnPanelHeard(id, reachable); },
                              Qt::QueuedConnection);
    return true;
}

void CHostMainWindow::OnPanelHeard(int id, bool reachable)
{
    CString address;
    // The address is asked for now and not carried along with the message, so a queued message
    // that is handled late shows the address of this moment.
    if (CFerrydock::m_auWatcher)
        CFerrydock::m_auWatcher->GetPanelsIPAddress(static_cast<BYTE>(id), address);
    // A panel's old line is removed in every case, so a repeated message does not list it twice
    // and a changed address replaces the former one. takeItem hands the item over, hence the
    // delete.
    for (int row = 0; row < m_pNetwork->count(); ++row) {
        if (m_pNetwork->item(row)->data(kPanelRole).toInt() == id) {
            delete m_pNetwork->takeItem(row);
            break;
        }
    }
    // A panel that is out of reach, or has no known address, keeps no line. AskTarget then does
    // not offer it either.
    if (!reachable || address.IsEmpty())
        return;
    auto* item = new QListWidgetItem(QString("Panel %1 at %2").arg(id).arg(ToQString(address)));
    item->setData(kPanelRole, QString::number(id));
    item->setData(kNameRole, ToQString(address));
    m_pNetwork->addItem(item);
    m_pNetwork->sortItems();
}

// ---- the editors' menus --------------------------------------------------------------------

bool CHostMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The menu bar announces an editor's menu through these two events. The filter only watches
    // and passes the event on, so the bar handles it as usual.
    if (watched == menuBar() && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved))
        OnMenuBarChanged(event);
    return QMainWindow::eventFilter(watched, event);
}

void CHostMainWindow::OnMenuBarChanged(QEvent* event)
{
    // Moving Window and Help below raises the same two events again. The flag makes those pass
    // without effect; otherwise each move would set off the next.
    if (m_bMovingMenus || !m_pWindowMenu || !m_pHelpMenu)
        return;
    QAction* action = static_cast<QActionEvent*>(event)->action();
    if (event->type() == QEvent::ActionRemoved) {
        // The removed action is the key under which its help entries were lent. For a menu that
        // lent nothing, there is nothing to take back.
        auto lent = m_lentHelp.find(action);
        if (lent == m_lentHelp.end())
            return;
        // The entries belong to the editor and may have been deleted before its menu leaves the
        // bar. The guarded pointers are null then and are skipped.
        for (const QPointer<QAction>& entry : lent->second) {
            if (!entry)
                continue;
            m_pHelpMenu->removeAction(entry);
            // The separator was the host's own.
            if (entry->parent() == m_pHelpMenu)
                entry->deleteLater();
        }
        m_lentHelp.erase(lent);
        return;
    }
    QMenu* menu = action->menu();
    if (!menu || menu == m_pWindowMenu || menu == m_pHelpMenu)
        return;
    // One Help menu: an editor's own goes into the host's, above the host's entries.
    if (QString(menu->title()).remove('&').compare("Help", Qt::CaseInsensitive) == 0) {
        // The editor's menu stays on the bar, hidden and not removed. It is still the editor that
        // takes it away, and that removal is the signal to return its entries.
        action->setVisible(false);
        std::vector<QPointer<QAction>>& lent = m_lentHelp[action];
        // The entry at the top of the host's menu is noted before anything is inserted. Each lent
        // entry goes directly above it, so they keep their own order, with the separator after the
        // last of them.
        QAction* first = m_pHelpMenu->actions().value(0);
        for (QAction* entry : menu->actions()) {
            m_pHelpMenu->insertAction(first, entry);
            lent.emplace_back(entry);
        }
        // The separator is kept in the same list as the lent entries so that it goes with them.
        // Its parent is the host's menu, and by that the removal above knows that it has to be
        // deleted as well.
        lent.emplace_back(m_pHelpMenu->insertSeparator(first));
    }
    // The editors' menus stand between the host's own and Window and Help.
    m_bMovingMenus = true;
    // Taking a menu off and adding it again puts it at the end. From "Editors, Window, Help, Draw"
    // the first round makes "Editors, Help, Draw, Window" and the second "Editors, Draw, Window,
    // Help".
    for (QMenu* last : {m_pWindowMenu, m_pHelpMenu}) {
        menuBar()->removeAction(last->menuAction());
        menuBar()->addAction(last->menuAction());
    }
    m_bMovingMenus = false;
}

// ---- closing ------------------------------------------------------------------------------

void CHostMainWindow::closeEvent(QCloseEvent* event)
{
    // A transfer ends by itself or through its Cancel; the project closes after it.
    if (m_bTransferring || !CloseProject()) {
        // An ignored event keeps the window open, with the project as CloseProject left it.
        event->ignore();
        return;
    }
    // The placement is stored only once the closing is certain, and while the window still has its
    // geometry and state.
    SavePlacement();
    event->accept();
}
