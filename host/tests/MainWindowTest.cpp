// The main window offscreen: the sample project's tree, the file commands, the
// recent projects and the window's placement, the registered messages, the point wizard.
#include "HostFixture.h"
#include "PanelSimProcess.h"
#include "PropertyPages.h"
#include "database/KSDB.h"
#include "registry/Registry.h"
#include "testing/FolderChanges.h"
#include "records/KSPointRec.h"
#include "propertyeditors/PointWizard.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QMenu>
#include <QStatusBar>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using MainWindowTest = HostFixture;

TEST_F(MainWindowTest, OpensTheSampleAndShowsItsPanelsScreensAndPoints)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    const std::string tree = TreeText(window.Tree());
    EXPECT_EQ(tree.rfind("sample.mdb\n", 0), 0u) << tree;
    EXPECT_NE(tree.find("\n  TextPanel (type 4, text 40 x 8)\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\n  GraphicPanel (type 8, graphic)\n"), std::string::npos) << tree;
    std::vector<SHostPanel> panels;
    ASSERT_EQ(window.Project().ReadTree(panels), KSDB_OK);
    for (const SHostPanel& panel : panels) {
        EXPECT_NE(tree.find(QString("    Screens (%1)\n").arg(panel.screens.size()).toStdString()), std::string::npos);
        for (const CString& screen : panel.screens)
            EXPECT_NE(tree.find("      " + std::string(screen.GetString()) + "\n"), std::string::npos) << screen.GetString();
    }
    EXPECT_EQ(window.windowTitle(), "Vantrel - sample.mdb");
    EXPECT_EQ(window.RecentProjects().value(0).toStdString(), m_project);
    // The text panel's screens shown, its first screen selected, for the picture.
    QTreeWidgetItem* screens = window.Tree()->topLevelItem(0)->child(2)->child(0);
    screens->setExpanded(true);
    window.Tree()->setCurrentItem(screens->child(0));
    EXPECT_FALSE(kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_main_window").isEmpty());
}

// A panel's points are listed apart from its system points, and read only when their
// branch opens; every kind of item has its icon.
TEST_F(MainWindowTest, PointsComeWhenTheirBranchOpensApartFromTheSystemPoints)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    QTreeWidgetItem* panel = window.Tree()->topLevelItem(0)->child(2);
    ASSERT_EQ(panel->childCount(), 3);
    auto count = [&](const char* where) {
        UINT n = 0;
        EXPECT_EQ(KSDBCountRecords(window.Project().Database(), n, RUNTIME_CLASS(CKSPointRec), where), KSDB_OK);
        return static_cast<int>(n);
    };
    const int user = count("PanelName = 'TextPanel' AND DeviceName <> '__System__'");
    const int system = count("PanelName = 'TextPanel' AND DeviceName = '__System__'");
    ASSERT_GT(user, 0);
    ASSERT_GT(system, 0);
    QTreeWidgetItem* points = panel->child(1);
    QTreeWidgetItem* systemPoints = panel->child(2);
    EXPECT_EQ(points->text(0), QString("Points (%1)").arg(user));
    EXPECT_EQ(systemPoints->text(0), QString("System points (%1)").arg(system));
    EXPECT_EQ(points->childCount(), 0);
    EXPECT_EQ(points->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    points->setExpanded(true);
    systemPoints->setExpanded(true);
    EXPECT_EQ(points->childCount(), user);
    EXPECT_EQ(systemPoints->childCount(), system);
    QStringList systemNames;
    for (int i = 0; i < systemPoints->childCount(); ++i)
        systemNames << systemPoints->child(i)->text(0);
    EXPECT_TRUE(systemNames.contains("SYS__CK_SECONDS"));
    for (int i = 0; i < points->childCount(); ++i)
        EXPECT_FALSE(points->child(i)->text(0).startsWith("SYS__")) << points->child(i)->text(0).toStdString();
    // Each kind of item has its icon; the point kinds differ from the others.
    const QTreeWidgetItem* root = window.Tree()->topLevelItem(0);
    const QTreeWidgetItem* screen = panel->child(0)->child(0);
    for (const QTreeWidgetItem* item : {root, static_cast<const QTreeWidgetItem*>(panel), screen,
                                        static_cast<const QTreeWidgetItem*>(points->child(0))})
        EXPECT_FALSE(item->icon(0).isNull()) << item->text(0).toStdString();
    const auto key = [](const QTreeWidgetItem* item) { return item->icon(0).pixmap(16).toImage(); };
    EXPECT_NE(key(root), key(panel));
    EXPECT_NE(key(panel), key(screen));
    EXPECT_NE(key(screen), key(points->child(0)));
    window.Tree()->setCurrentItem(systemPoints->child(0));
    window.Tree()->scrollToItem(points);
    EXPECT_FALSE(kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_tree_icons").isEmpty());
}

// A refresh (after a save, a new point) keeps what was open and chosen.
TEST_F(MainWindowTest, TheTreeKeepsItsOpenBranchesAndSelectionWhenRefreshed)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    QTreeWidgetItem* graphic = window.Tree()->topLevelItem(0)->child(0);
    graphic->child(1)->setExpanded(true);
    graphic->child(0)->setExpanded(true);
    window.Tree()->topLevelItem(0)->child(1)->setExpanded(false);
    const QString chosen = graphic->child(1)->child(1)->text(0);
    window.Tree()->setCurrentItem(graphic->child(1)->child(1));
    const std::string before = TreeText(window.Tree());
    window.RefreshTree();
    EXPECT_EQ(TreeText(window.Tree()), before);
    QTreeWidgetItem* current = window.Tree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), chosen);
    EXPECT_TRUE(window.Tree()->topLevelItem(0)->child(0)->child(0)->isExpanded());
    EXPECT_FALSE(window.Tree()->topLevelItem(0)->child(1)->isExpanded());
}

// The reports filtered by text and level, copied as shown, cleared; a long one
// shows whole in its tool tip.
TEST_F(MainWindowTest, TheReportsFilterCopyAndClear)
{
    CHostMainWindow& window = Window();
    QListWidget* reports = window.Reports();
    reports->clear();
    const QString longText = QString("a long line ").repeated(40);
    window.AddReport("information", "Download TextPanel started");
    window.AddReport("warning", "The panel answered late");
    window.AddReport("error", "Download GraphicPanel failed");
    window.AddReport("information", longText);
    auto* filter = kstest::Find<QLineEdit>(&window, "1103");
    auto* level = kstest::Find<QComboBox>(&window, "1104");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(level, nullptr);
    const struct {
        const char* text;
        int level;
        const char* shown;
    } rows[] = {
        {"", 0, "information: Download TextPanel started\nwarning: The panel answered late\nerror: Download GraphicPanel failed\n"},
        {"download", 0, "information: Download TextPanel started\nerror: Download GraphicPanel failed\n"},
        {"", 1, "warning: The panel answered late\nerror: Download GraphicPanel failed\n"},
        {"DOWNLOAD", 2, "error: Download GraphicPanel failed\n"},
        {"nothing like it", 0, ""},
    };
    for (const auto& row : rows) {
        filter->setText(row.text);
        level->setCurrentIndex(row.level);
        QString shown = window.ShownReports();
        shown.remove("information: " + longText + "\n");
        EXPECT_EQ(shown.toStdString(), row.shown) << row.text << " " << row.level;
    }
    filter->clear();
    level->setCurrentIndex(0);
    EXPECT_EQ(reports->item(3)->toolTip(), "information: " + longText);
    EXPECT_TRUE(reports->wordWrap());
    // A new line under a filter is filtered too.
    filter->setText("panel answered");
    window.AddReport("information", "Another line");
    EXPECT_TRUE(reports->item(4)->isHidden());
    kstest::Click(&window, "1105");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "warning: The panel answered late\n");
    kstest::Click(&window, "1106");
    EXPECT_EQ(reports->count(), 0);
}

// A window kept on a larger screen, or off every screen, comes back on this one.
TEST_F(MainWindowTest, ThePlacementIsHeldToTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    SWindowPlacement kept;
    kept.valid = true;
    kept.left = room.right() + 3000;
    kept.top = room.bottom() + 2000;
    kept.width = room.width() + 900;
    kept.height = std::max(room.height() / 2, 300);
    kept.Save();
    CHostMainWindow& window = Window();
    EXPECT_TRUE(room.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y() << " "
                                                   << window.geometry().width() << "x" << window.geometry().height();
    EXPECT_EQ(window.geometry().height(), kept.height);
}

TEST_F(MainWindowTest, AMissingProjectIsReportedAndLeavesTheRecentList)
{
    const QString missing = QString::fromStdString(m_work / "gone.mdb");
    CRecentProjects recent;
    recent.Add(missing.toStdString().c_str());
    recent.Save();
    CHostMainWindow& window = Window();
    EXPECT_TRUE(window.RecentProjects().contains(missing));
    EXPECT_FALSE(window.OpenProject(missing));
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], CString("There is no project '") + missing.toStdString().c_str() + "'.");
    EXPECT_FALSE(window.RecentProjects().contains(missing));
    EXPECT_FALSE(window.Project().IsOpen());
    // Creating over a project refuses and keeps it.
    EXPECT_FALSE(window.CreateProject(QString::fromStdString(m_project)));
    CHostProject check;
    EXPECT_EQ(check.Open(m_project.c_str()), KSDB_OK);
    EXPECT_EQ(check.PanelNames().size(), 3u);
}

// A recent project behind a path that cannot be looked at (a loop of links; a
// folder without permission alike) is refused in one message that says why; the
// program goes on and the entry stays, as the reason may pass.
TEST_F(MainWindowTest, ARecentProjectThatCannotBeLookedAtSaysWhy)
{
    std::filesystem::create_directory_symlink("loop", m_work / "loop");
    const QString looped = QString::fromStdString(m_work / "loop/plant.mdb");
    CRecentProjects recent;
    recent.Add(looped.toStdString().c_str());
    recent.Save();
    CHostMainWindow& window = Window();
    QAction* entry = window.findChild<QAction*>(QString::number(CHostMainWindow::ID_FILE_MRU_FILE1));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], CString("The project '") + looped.toStdString().c_str() +
                                   "' cannot be opened: cannot look at '" + looped.toStdString().c_str() +
                                   "': Too many levels of symbolic links");
    EXPECT_TRUE(window.RecentProjects().contains(looped));
    EXPECT_FALSE(window.Project().IsOpen());
}

TEST_F(MainWindowTest, CompactingTheOpenProjectReopensIt)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    const std::string before = TreeText(window.Tree());
    EXPECT_TRUE(window.CompactProject(QString::fromStdString(m_project)));
    EXPECT_TRUE(window.Project().IsOpen());
    EXPECT_EQ(TreeText(window.Tree()), before);
    EXPECT_TRUE(HasReport(window.Reports(), "information: Compacted "));
}

TEST_F(MainWindowTest, MenusCarryTheirCommandIdsAndRecentProjectsOpen)
{
    {
        CHostMainWindow& window = Window();
        ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    }
    m_window.reset();
    CHostMainWindow& window = Window();
    for (UINT id : {57600u, 57601u, 57602u, 34001u, 57665u, 34010u, 34011u, 34012u, 34013u, 34020u, 34021u, 34023u})
        EXPECT_NE(window.findChild<QAction*>(QString::number(id)), nullptr) << id;
    QAction* recent = window.findChild<QAction*>("57616");
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->text().endsWith("sample.mdb"));
    recent->trigger();
    EXPECT_TRUE(window.Project().IsOpen());
}

TEST_F(MainWindowTest, ThePlacementIsKeptWhenTheWindowCloses)
{
    {
        CHostMainWindow& window = Window();
        window.show();
        window.setGeometry(30, 40, 800, 600);
        QApplication::processEvents();
        EXPECT_TRUE(window.close());
    }
    m_window.reset();
    const SWindowPlacement placement = SWindowPlacement::Load();
    ASSERT_TRUE(placement.valid);
    EXPECT_EQ(placement.width, 800);
    EXPECT_EQ(placement.height, 600);
    CHostMainWindow& window = Window();
    EXPECT_EQ(window.geometry().size(), QSize(800, 600));
}

TEST_F(MainWindowTest, MessagesFromTheEditorsReachTheWindow)
{
    CHostMainWindow& window = Window();
    EXPECT_EQ(AfxGetMainHostWindow(), &window);
    const char* status = "X 12, Y 40";
    SendHostMessage(&window, CMUPDATESTATUSBAR, reinterpret_cast<WPARAM>(status), 0);
    EXPECT_EQ(window.statusBar()->currentMessage(), "X 12, Y 40");
    EXPECT_TRUE(RequestHostHelp(1500));
    QApplication::processEvents();
    EXPECT_TRUE(HasReport(window.Reports(), "help: Help topic 1500 was asked for"));
    // With CStartupDg 16 the editor opens the help itself and nothing is posted.
    CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\Kestrine Solutions\\Vantrel\\WINDOWS", "CStartupDg", 16u);
    EXPECT_FALSE(RequestHostHelp(1501));
    QApplication::processEvents();
    EXPECT_FALSE(HasReport(window.Reports(), "1501"));
}

// The wizard gets the panel, its devices and its type, and the host's driver answer;
// a point it writes shows in the tree.
struct SWizardCall {
    CString panel;
    std::vector<CString> devices;
    EScreenType type = static_cast<EScreenType>(-1);
    bool hasCreator = false;
};
SWizardCall g_wizardCall;

unsigned ScriptedWizard(CDaoDatabase* db, CKSPointRec* point, const char* panel, CStringList* devices,
                        ProtocolInfoCreator creator, void* context, EScreenType type)
{
    g_wizardCall.panel = panel;
    g_wizardCall.devices.clear();
    for (POSITION pos = devices->GetHeadPosition(); pos;)
        g_wizardCall.devices.push_back(devices->GetNext(pos));
    g_wizardCall.type = type;
    g_wizardCall.hasCreator = creator != nullptr && context != nullptr;
    point->m_TagName = "WizardPoint";
    point->m_PanelName = panel;
    point->m_DeviceName = g_wizardCall.devices.empty() ? CString() : g_wizardCall.devices.front();
    return KSDBWriteRecord(db, point) == KSDB_OK ? 0u : 2u;
}

TEST_F(MainWindowTest, ThePointWizardWritesANewPointOfThePanel)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    // Without a panel chosen the person is told to choose one.
    window.StartPointWizard();
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_NE(std::string(m_ui.Texts()[0].GetString()).find("Select the panel"), std::string::npos);

    // The panel's points shown: the refresh after the wizard keeps them open.
    window.Tree()->topLevelItem(0)->child(2)->child(1)->setExpanded(true);
    SetPointWizardFunction(&ScriptedWizard);
    window.StartPointWizard("TextPanel");
    SetPointWizardFunction(nullptr);
    EXPECT_EQ(g_wizardCall.panel, CString("TextPanel"));
    EXPECT_EQ(g_wizardCall.type, static_cast<EScreenType>(window.Project().ScreenType("TextPanel")));
    EXPECT_FALSE(g_wizardCall.devices.empty());
    EXPECT_TRUE(g_wizardCall.hasCreator);
    EXPECT_TRUE(HasReport(window.Reports(), "Point 'WizardPoint' written to the panel 'TextPanel'"));
    EXPECT_NE(TreeText(window.Tree()).find("WizardPoint"), std::string::npos);

    // Without a wizard installed the call does not run and says so.
    window.StartPointWizard("TextPanel");
    EXPECT_NE(std::string(m_ui.Texts().back().GetString()).find("did not run"), std::string::npos);
}

// The property editors' pages come from a module the program loads only when the
// window first needs them: before the point wizard runs and before an editor loads,
// once. The installer here stands in for the module: it installs the wizard, so the
// wizard runs only when the pages came first.
int g_pagesInstalled = 0;
void InstallScriptedPages()
{
    ++g_pagesInstalled;
    SetPointWizardFunction(&ScriptedWizard);
}

TEST_F(MainWindowTest, ThePropertyPagesComeBeforeTheWizardOrAnEditorNeedsThem)
{
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    const struct {
        const char* first;
        bool editorFirst;
    } rows[] = {{"the wizard", false}, {"an editor", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        SetPointWizardFunction(nullptr);
        g_pagesInstalled = 0;
        SetPropertyPagesInstaller(&InstallScriptedPages);
        EXPECT_EQ(g_pagesInstalled, 0) << "nothing is installed before it is needed";
        if (row.editorFirst) {
            window.OpenPointEditor("TextPanel");
            EXPECT_EQ(g_pagesInstalled, 1);
        }
        const int reports = window.Reports()->count();
        window.StartPointWizard("TextPanel");
        EXPECT_EQ(g_pagesInstalled, 1) << "installed once";
        EXPECT_GT(window.Reports()->count(), reports);
        EXPECT_TRUE(HasReport(window.Reports(), "Point 'WizardPoint' written to the panel 'TextPanel'"));
        window.StartPointWizard("TextPanel");
        EXPECT_EQ(g_pagesInstalled, 1) << "installed once";
    }
    SetPointWizardFunction(nullptr);
    SetPropertyPagesInstaller(nullptr);
}

// The program itself: `vantrel <project>` shows the window with the project open
// (the recent list says so), a name that is neither command nor project is refused.
TEST_F(MainWindowTest, TheProgramOpensTheProjectItIsGiven)
{
    const std::string program = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    const std::string errors = m_work / "err.txt";
    auto start = [&](const std::string& argument) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    };
    auto exitCode = [](pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exitCode(start(m_work / "nothing.mdb")), 2);
    EXPECT_NE(ReadWhole(errors).find("is neither a command nor a project"), std::string::npos) << ReadWhole(errors);

    const pid_t pid = start(m_project);
    bool opened = false;
    for (int i = 0; i < 1500 && !opened; ++i) {
        CRecentProjects recent;
        recent.Load();
        opened = !recent.Entries().empty() && recent.Entries().front() == m_project.c_str();
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(opened) << ReadWhole(errors);
    ::kill(pid, SIGTERM);
    exitCode(pid);
}

// Opening a project, looking into it and closing it changes no file: not the project
// (no write transaction, no journal or log made), not the registry (the recent list
// and the window's place are as they were).
TEST_F(MainWindowTest, OpeningAndClosingAProjectWithoutEditsWritesNothing)
{
    auto openLookAndClose = [&] {
        CHostMainWindow& window = Window();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
        QTreeWidgetItem* points = window.Tree()->topLevelItem(0)->child(2)->child(1);
        points->setExpanded(true);
        EXPECT_GT(points->childCount(), 0);
        EXPECT_TRUE(window.close());
        m_window.reset();
    };
    // The first time puts the project on the recent list and keeps the window's place;
    // the second holds that place to the (small) offscreen screen and keeps it so.
    ASSERT_NO_FATAL_FAILURE(openLookAndClose());
    ASSERT_NO_FATAL_FAILURE(openLookAndClose());
    kstest::FolderChanges project(m_work.Path());
    kstest::FolderChanges registry(Registry::Folder().str());
    ASSERT_TRUE(project.Watching() && registry.Watching());
    ASSERT_NO_FATAL_FAILURE(openLookAndClose());
    EXPECT_EQ(project.Take(), std::vector<std::string>{});
    EXPECT_EQ(registry.Take(), std::vector<std::string>{});
}

// Told by KS_QUIT_WHEN_SHOWN, `vantrel <project>` says "shown" once its window with the
// project is on the screen and ends by itself, for scripted runs and the start-up
// benchmark; the project is not written on the way.
TEST_F(MainWindowTest, TheProgramSaysWhenItsWindowIsShownAndEnds)
{
    const std::string program = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    kstest::FolderChanges project(m_work.Path());
    ASSERT_TRUE(project.Watching());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KS_QUIT_WHEN_SHOWN", "1", 1);
    const std::string out = m_work / "out.txt";
    const std::string err = m_work / "err.txt";
    const pid_t pid = StartProgram({program, m_project}, out, err);
    ::unsetenv("KS_QUIT_WHEN_SHOWN");
    project.Take();  // the two output files
    EXPECT_EQ(WaitProgram(pid), 0) << ReadWhole(err);
    EXPECT_EQ(ReadWhole(out), "shown\n") << ReadWhole(err);
    CRecentProjects recent;
    recent.Load();
    ASSERT_FALSE(recent.Entries().empty());
    EXPECT_EQ(recent.Entries().front(), m_project.c_str());
    // Only what the program said was written beside the project.
    for (const std::string& change : project.Take())
        EXPECT_TRUE(change == "modify out.txt" || change == "modify err.txt") << change;
}

}  // namespace
