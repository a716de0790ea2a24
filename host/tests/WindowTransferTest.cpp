// Transfers from the window: the sample's text panel prepared and downloaded to the
// panel stand-in on a pseudo-terminal with the progress dialog, its Cancel, an
// upload back into the project, and the communications status of the panel.
#include "HostFixture.h"
#include "ProjectRecords.h"
#include "TransferDialogs.h"
#include "testing/DiskFullBeyond.h"
#include "transfer/Ferrydock.h"
#include "transfer/gui/CommsStatusDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

constexpr int kCom = 5;

class WindowTransferTest : public HostFixture {
protected:
    void StartPanel(std::vector<std::string> args = {}, const std::string& capture = std::string())
    {
        args.insert(args.end(), {"--software", "2.4", "--revision", "B"});
        m_sim = std::make_unique<PanelSim>(args, kCom, m_panelFiles.Path(), capture);
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
        m_target.id = 1;
        m_target.port = "COM" + std::to_string(kCom);
    }
    void TearDown() override
    {
        HostFixture::TearDown();
        m_sim.reset();
    }

    // Runs `action` on the progress dialog at every turn of the transfer's pump
    // until it answers true.
    QTimer* WhileTransferring(std::function<bool(CTransferProgressDlg&)> action, int interval = 5)
    {
        auto* timer = new QTimer(&Window());
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            CTransferProgressDlg* dialog = Window().ProgressDialog();
            if (dialog && action(*dialog))
                timer->stop();
        });
        timer->start();
        return timer;
    }

    std::string ProjectBytes() const
    {
        std::ifstream in(m_project, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::unique_ptr<PanelSim> m_sim;
    TempFolder m_panelFiles;
    STransferTarget m_target;
};

TEST_F(WindowTransferTest, TheTextPanelIsPreparedAndDownloadedWithProgress)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    long range = 0;
    long done = 0;
    bool pictured = false;
    WhileTransferring([&](CTransferProgressDlg& dialog) {
        range = dialog.Range();
        done = dialog.Done();
        if (!pictured && done > 0 && HasReport(window.Reports(), "Downloading '")) {
            pictured = !kstest::SaveScreenshot(&dialog, KS_TEST_BINARY_DIR, "host_download_progress").isEmpty();
            kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_download_window");
        }
        return false;
    });
    EXPECT_TRUE(window.DownloadPanel("TextPanel", &m_target)) << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_GT(range, 0);
    EXPECT_GT(done, 0);
    EXPECT_EQ(window.ProgressDialog(), nullptr);
    EXPECT_TRUE(HasReport(window.Reports(), "information: The panel 'TextPanel' is prepared before its download"));
    EXPECT_TRUE(HasReport(window.Reports(), "information: Finished downloading to panel 'TextPanel', Id '1'"));
    EXPECT_TRUE(HasReport(window.Reports(), "information: Download TextPanel: done"));
    // Every packed file the preparation wrote is at the panel, byte for byte.
    const int files = ExpectFilesArrived(std::filesystem::path(m_work.Path()) / "TextPanel", m_panelFiles.Path());
    EXPECT_GT(files, 4);

    // The panel's link statistics, in the communications status dialog.
    window.ShowCommsStatus(&m_target);
    auto* status = window.findChild<CCommsStatusDlg*>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    status->OnTimer();
    EXPECT_NE(status->GetTexts()[0], "0");
    kstest::SaveScreenshot(status, KS_TEST_BINARY_DIR, "host_comms_status");
}

// A panel too small for its project is prepared all the same; the line that counts
// what was left out is shown in a warning box as well as in the reports.
TEST_F(WindowTransferTest, RecordsLeftOutOfAFullPanelAreShownInAWarning)
{
    const std::string large = m_work / "large.mdb";
    ASSERT_EQ(CreateLargeProject(large.c_str(), 4500, 1, 0, nullptr), KSDB_OK);
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(large)));
    m_ui.TakeTexts();
    ASSERT_TRUE(window.PreparePanel(kLargePanel));
    const std::vector<std::string> shown = m_ui.TakeTexts();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find(" items of panel 'LargePanel' were discarded, the panel's memory is full (Point "),
              std::string::npos)
        << shown[0];
    EXPECT_TRUE(HasReport(window.Reports(), "warning: " + shown[0]))
        << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_TRUE(HasReport(window.Reports(), "information: Prepare LargePanel: done"));
}

// The Download command of the Panel menu asks where the panel is, and offers that
// again next time.
TEST_F(WindowTransferTest, TheDownloadCommandAsksWhereThePanelIs)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(window.PreparePanel("TextPanel"));
    window.Tree()->setCurrentItem(window.Tree()->topLevelItem(0)->child(2));
    bool asked = false;
    kstest::WhenModal([&](QWidget* dialog) {
        asked = true;
        kstest::Find<QComboBox>(dialog, "1202")->setEditText(QString::fromStdString(m_target.port));
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_download_target");
        kstest::Click(dialog, "1");
    });
    window.findChild<QAction*>("34011")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(HasReport(window.Reports(), "information: Download TextPanel: done"))
        << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_EQ(LoadTransferTarget().port, m_target.port);
}

TEST_F(WindowTransferTest, CancelStopsTheDownloadAndLeavesTheProjectUntouched)
{
    // A slow line, so that the download is still running when Cancel is pressed.
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--baud", "19200"}));
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(window.PreparePanel("TextPanel"));
    const std::string before = ProjectBytes();
    const std::string tree = TreeText(window.Tree());
    bool pressed = false;
    WhileTransferring([&](CTransferProgressDlg& dialog) {
        if (!HasReport(window.Reports(), "Downloading '"))
            return false;
        kstest::Click(&dialog, "2");
        pressed = true;
        return true;
    });
    EXPECT_FALSE(window.DownloadPanel("TextPanel", &m_target));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(HasReport(window.Reports(), "Download TextPanel: cancelled; the project is unchanged"))
        << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_FALSE(HasReport(window.Reports(), "Download TextPanel: done"));
    EXPECT_TRUE(m_ui.Texts().empty()) << "a cancel is no failure";
    EXPECT_FALSE(window.IsTransferring());
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(TreeText(window.Tree()), tree);
}

TEST_F(WindowTransferTest, AnUploadReplacesThePanelsRecordsAndACancelledOneChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(window.DownloadPanel("TextPanel", &m_target));
    const std::string tree = TreeText(window.Tree());

    // Cancelled while the panel's files come back: the project is as it was.
    const std::string before = ProjectBytes();
    m_ui.QueueAnswer(IDYES);
    WhileTransferring([&](CTransferProgressDlg& dialog) {
        if (dialog.Done() == 0)
            return false;
        kstest::Click(&dialog, "2");
        return true;
    });
    EXPECT_FALSE(window.UploadPanel("TextPanel", &m_target));
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(TreeText(window.Tree()), tree);

    // Declined: nothing is asked of the panel.
    m_ui.QueueAnswer(IDNO);
    EXPECT_FALSE(window.UploadPanel("TextPanel", &m_target));

    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(window.UploadPanel("TextPanel", &m_target)) << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_TRUE(HasReport(window.Reports(), "information: Stored "));
    // The panel gave back what it was sent: the same tree.
    EXPECT_EQ(TreeText(window.Tree()), tree);
}

// Panel > Upload on a disk that fills while the records are stored: SQLite undoes
// the transaction itself, and the rollback after it threw out of the program. Now
// the window says so in one message and the project stays as it was, with no log
// left beside it once it is closed.
TEST_F(WindowTransferTest, AFullDiskWhileStoringAnUploadLeavesTheProjectAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    CHostMainWindow& window = Window();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(window.DownloadPanel("TextPanel", &m_target));
    const std::string tree = TreeText(window.Tree());
    m_ui.TakeTexts();
    m_ui.QueueAnswer(IDYES);
    bool uploaded = true;
    {
        // Room for the panel's files (a few KiB each), not for the records' log.
        kstest::DiskFullBeyond full(16 * 1024);
        uploaded = window.UploadPanel("TextPanel", &m_target);
    }
    EXPECT_FALSE(uploaded);
    const std::vector<std::string> texts = m_ui.TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("Not enough space on disk."), std::string::npos) << texts.back();
    EXPECT_NE(texts.back().find("the project is unchanged"), std::string::npos) << texts.back();
    EXPECT_EQ(TreeText(window.Tree()), tree);
    ASSERT_TRUE(window.CloseProject());
    EXPECT_FALSE(std::filesystem::exists(m_project + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(m_project + "-journal"));
    // Reopened, the project holds the panel's records as before.
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    EXPECT_EQ(TreeText(window.Tree()), tree);
}

TEST_F(WindowTransferTest, APanelHeardOnTheNetworkIsListedAndTakesTheGraphicPanel)
{
    const int announcements = FreeUdpPort();
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "AnnouncementPort",
                               static_cast<DWORD>(announcements));
    // A networked panel already holds its runtime's protocol file.
    WriteWhole(m_panelFiles / "0018.pro", "stand-in panel runtime protocol");
    m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--announce", "127.0.0.1:" + std::to_string(announcements),
                                                                "--announce-every", "100", "--id", "7", "--software",
                                                                "2.4", "--revision", "B"},
                                       m_panelFiles.Path());
    ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
    // Links made by an earlier window of this process read their settings then.
    if (CFerrydock::m_auWatcher)
        CFerrydock::m_auWatcher->Listener().SetPort(announcements);
    CHostMainWindow& window = Window(true);
    ASSERT_TRUE(kstest::WaitFor([&] { return window.NetworkPanels()->count() > 0; }, 10000));
    EXPECT_EQ(window.NetworkPanels()->item(0)->text(), "Panel 7 at 127.0.0.1");
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    STransferTarget target;
    target.id = 7;
    target.address = "127.0.0.1";
    target.socketPort = m_sim->Port();
    target.timeout = 1000;
    EXPECT_TRUE(window.DownloadPanel("GraphicPanel", &target)) << ::testing::PrintToString(ReportLines(window.Reports()));
    EXPECT_TRUE(HasReport(window.Reports(), "information: Download GraphicPanel: done"));
    kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_network_panels");
    // The panel is still listed once the transfer gave its id back to the watch.
    ASSERT_TRUE(kstest::WaitFor([&] { return window.NetworkPanels()->count() > 0; }, 10000));
}

TEST_F(WindowTransferTest, TheTargetDialogRefusesWhatIsNoPortOrAddress)
{
    STransferTarget start;
    start.id = 3;
    start.port = "COM2";
    const struct {
        bool network;
        const char* text;
        bool valid;
        const char* port;
        const char* address;
        unsigned socketPort;
    } rows[] = {
        {false, "COM7", true, "COM7", "", 0},       {false, "com12", true, "COM12", "", 0},
        {false, "", true, "", "", 0},               {false, "LPT1", false, "", "", 0},
        {false, "COM0", false, "", "", 0},          {true, "10.1.2.3", true, "", "10.1.2.3", 0},
        {true, "10.1.2.3:4400", true, "", "10.1.2.3", 4400}, {true, "panel.example", false, "", "", 0},
        {true, "10.1.2.3:70000", false, "", "", 0},
    };
    for (const auto& row : rows) {
        CTransferTargetDlg dialog("Download", start, {}, 8, nullptr);
        kstest::Find<QAbstractButton>(&dialog, row.network ? "1203" : "1201")->click();
        auto* edit = kstest::Find<QComboBox>(&dialog, row.network ? "1204" : "1202");
        edit->setEditText(row.text);
        STransferTarget target;
        QString problem;
        EXPECT_EQ(dialog.GetTarget(target, problem), row.valid) << row.text;
        if (!row.valid) {
            EXPECT_FALSE(problem.isEmpty());
            continue;
        }
        EXPECT_EQ(target.id, 3);
        EXPECT_EQ(target.port, row.port);
        EXPECT_EQ(target.address, row.address);
        EXPECT_EQ(target.socketPort, row.socketPort);
    }
}

// The frames the panel heard from the host.
int FramesHeard(const std::string& capture)
{
    std::istringstream lines(ReadWhole(capture));
    int frames = 0;
    for (std::string line; std::getline(lines, line);)
        frames += line.rfind("RX ", 0) == 0 ? 1 : 0;
    return frames;
}

// A text panel has no network link: the target dialog offers its serial port only,
// and an upload or download given the network anyway is refused before a frame
// goes out, over the serial link of the last transfer or any other, and before the
// upload's question: the project keeps every byte.
TEST_F(WindowTransferTest, ANetworkTargetForATextPanelIsRefusedBeforeAnythingIsSent)
{
    const std::string capture = m_work / "frames.txt";
    ASSERT_NO_FATAL_FAILURE(StartPanel({}, capture));
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    // The serial link is open on the stand-in panel's port from this download.
    ASSERT_TRUE(window.DownloadPanel("TextPanel", &m_target)) << ::testing::PrintToString(ReportLines(window.Reports()));
    ASSERT_TRUE(kstest::WaitFor([&] { return FramesHeard(capture) > 0; }, 30000));
    const std::string before = ProjectBytes();
    const std::string tree = TreeText(window.Tree());
    const int heard = FramesHeard(capture);
    STransferTarget network = m_target;
    network.port.clear();
    network.address = "127.0.0.1";
    network.socketPort = static_cast<unsigned>(FreeUdpPort());
    const std::string reason =
        "a panel of type 4 is reached over a serial port only; the network takes the graphic panel types 6, 7, 8 and "
        "10";
    m_ui.Clear();
    EXPECT_FALSE(window.UploadPanel("TextPanel", &network));
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"Upload TextPanel not started: " + reason});
    EXPECT_FALSE(window.DownloadPanel("TextPanel", &network));
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"Download TextPanel not started: " + reason});
    EXPECT_FALSE(HasReport(window.Reports(), "Upload TextPanel started"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Download TextPanel not started");
    EXPECT_EQ(FramesHeard(capture), heard);
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(TreeText(window.Tree()), tree);
    // The serial target kept from the download is still the one offered.
    EXPECT_FALSE(LoadTransferTarget().IsNetwork());

    // The Upload command's dialog: the network greyed, with its reason beside it.
    window.Tree()->setCurrentItem(window.Tree()->topLevelItem(0)->child(2));
    bool asked = false;
    kstest::WhenModal([&](QWidget* dialog) {
        asked = true;
        EXPECT_FALSE(kstest::Find<QAbstractButton>(dialog, "1203")->isEnabled());
        EXPECT_TRUE(kstest::Find<QAbstractButton>(dialog, "1201")->isChecked());
        auto* note = dialog->findChild<QLabel*>("1206");
        EXPECT_NE(note, nullptr);
        if (note)
            EXPECT_EQ(note->text().toStdString(), "No network: " + reason + ".");
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_upload_target_text_panel");
        kstest::Click(dialog, "2");
    });
    window.findChild<QAction*>("34012")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(FramesHeard(capture), heard);
    EXPECT_EQ(ProjectBytes(), before);
}

// A transfer the panel ends with an error says why in its box, and the status bar
// drops what it said of the transfer before.
TEST_F(WindowTransferTest, AFailedTransferNamesItsReasonAndDropsTheLastDone)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--nak", "2"}));
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(window.PreparePanel("TextPanel"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Prepare TextPanel done");
    m_ui.Clear();
    EXPECT_FALSE(window.DownloadPanel("TextPanel", &m_target));
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{
                                    "Download TextPanel failed: The panel has responded with a negative acknowledgement"});
    EXPECT_EQ(window.statusBar()->currentMessage(), "Download TextPanel failed");
}

TEST_F(WindowTransferTest, TheTargetDialogOfATextPanelGivesNoNetworkTarget)
{
    STransferTarget start;
    start.address = "10.1.2.3";
    for (int panelType : {0, 3, 5, 9, 99}) {
        CTransferTargetDlg dialog("Upload", start, {}, panelType, nullptr);
        auto* network = kstest::Find<QAbstractButton>(&dialog, "1203");
        EXPECT_FALSE(network->isEnabled()) << panelType;
        EXPECT_FALSE(network->isChecked()) << panelType;
        // Even forced, the network is no target of this panel.
        network->setChecked(true);
        kstest::Find<QComboBox>(&dialog, "1204")->setEditText("10.1.2.3");
        STransferTarget target;
        QString problem;
        EXPECT_FALSE(dialog.GetTarget(target, problem)) << panelType;
        EXPECT_TRUE(problem.contains("serial port only")) << problem.toStdString();
    }
    for (int panelType : {6, 7, 8, 10}) {
        CTransferTargetDlg dialog("Upload", start, {}, panelType, nullptr);
        EXPECT_TRUE(kstest::Find<QAbstractButton>(&dialog, "1203")->isChecked()) << panelType;
        EXPECT_EQ(dialog.findChild<QLabel*>("1206"), nullptr) << panelType;
    }
}

// The frames the panel heard from the host that ask it to abort (command 8).
int AbortsHeard(const std::string& capture)
{
    std::istringstream lines(ReadWhole(capture));
    int aborts = 0;
    for (std::string line; std::getline(lines, line);)
        aborts += line.rfind("RX 10 08 ", 0) == 0 ? 1 : 0;
    return aborts;
}

// Whatever way a transfer ends, its progress dialog goes with it, no cancel goes
// to a panel that has finished, and Exit still ends the window.
TEST_F(WindowTransferTest, TheProgressDialogEndsWithEveryTransfer)
{
    const std::string capture = m_work / "frames.txt";
    ASSERT_NO_FATAL_FAILURE(StartPanel({}, capture));
    CHostMainWindow& window = Window();
    window.show();
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(m_project)));
    STransferTarget absent;
    absent.id = 1;
    absent.port = "COM250";
    const std::filesystem::path folder = std::filesystem::path(m_work.Path()) / "TextPanel";
    enum class EEnd { Done, Failed, Cancelled };
    const struct {
        const char* what;
        std::function<bool()> run;
        EEnd end;
    } rows[] = {
        {"prepare", [&] { return window.PreparePanel("TextPanel"); }, EEnd::Done},
        {"download", [&] { return window.DownloadPanel("TextPanel", &m_target); }, EEnd::Done},
        {"upload",
         [&] {
             m_ui.QueueAnswer(IDYES);
             return window.UploadPanel("TextPanel", &m_target);
         },
         EEnd::Done},
        {"download to no panel", [&] { return window.DownloadPanel("TextPanel", &absent); }, EEnd::Failed},
        {"upload from no panel",
         [&] {
             m_ui.QueueAnswer(IDYES);
             return window.UploadPanel("TextPanel", &absent);
         },
         EEnd::Failed},
        {"prepare where a file stands",
         [&] {
             std::filesystem::remove_all(folder);
             WriteWhole(folder, "not a folder");
             const bool done = window.PreparePanel("TextPanel");
             std::filesystem::remove(folder);
             return done;
         },
         EEnd::Failed},
        {"prepare cancelled", [&] { return window.PreparePanel("TextPanel"); }, EEnd::Cancelled},
        {"download cancelled", [&] { return window.DownloadPanel("TextPanel", &m_target); }, EEnd::Cancelled},
        {"upload cancelled",
         [&] {
             m_ui.QueueAnswer(IDYES);
             return window.UploadPanel("TextPanel", &m_target);
         },
         EEnd::Cancelled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int abortsBefore = AbortsHeard(capture);
        QPointer<CTransferProgressDlg> seen;
        bool pressed = false;
        std::unique_ptr<QTimer> watch(WhileTransferring(
            [&](CTransferProgressDlg& dialog) {
                seen = &dialog;
                if (row.end == EEnd::Cancelled && !pressed) {
                    kstest::Click(&dialog, "2");
                    pressed = true;
                }
                return row.end != EEnd::Cancelled || pressed;
            },
            0));
        EXPECT_EQ(row.run(), row.end == EEnd::Done) << ::testing::PrintToString(ReportLines(window.Reports()));
        watch.reset();
        m_ui.Clear();
        EXPECT_FALSE(window.IsTransferring());
        EXPECT_EQ(window.ProgressDialog(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull() || !seen->isVisible());
        EXPECT_TRUE(window.findChildren<CTransferProgressDlg*>().isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (row.end == EEnd::Cancelled) {
            EXPECT_TRUE(pressed);
        }
        if (row.end == EEnd::Done) {
            // A Cancel pressed after the end (the dialog's close) sends nothing.
            if (seen)
                seen->close();
            EXPECT_EQ(AbortsHeard(capture), abortsBefore);
        }
        abortsBefore = AbortsHeard(capture);
    }
    kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_window_after_transfers");
    // After all of them Exit ends the window.
    window.findChild<QAction*>("57665")->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
