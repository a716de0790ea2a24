// The main window offscreen: the sample project's tree, the file commands, the
// recent projects and the window's placement, the registered messages, the point wizard.
#include "HostFixture.h"
#include "database/KSDB.h"
#include "database/KSPointRec.h"
#include "propertyeditors/PointWizard.h"

#include <QAction>
#include <QMdiArea>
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
    EXPECT_NE(tree.find("\n      SYS__CK_SECONDS\n"), std::string::npos) << tree;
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

}  // namespace
