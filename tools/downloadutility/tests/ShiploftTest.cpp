// The panel download utility against panelsim on a pseudo-terminal: the whole
// download, the panel at id 0, the firmware checks, the clock, the configuration
// file, cancelling, and pictures of the dialog.
#include "PanelDownloadDlg.h"

#include "comms/tests/PortTestSupport.h"
#include "qtui/QtProgram.h"
#include "qtui/testing/GuiTestSupport.h"
#include "registry/KSRegAccess.h"
#include "transfer/HostTransferInterface.h"
#include "transfer/tests/PanelSimSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the real dialog against a simulated panel and judges the result from outside. SetUp fills
// a temporary folder and makes it the current one, StartPanel starts the simulator on this port
// number, and OpenDialog sets the dialog to the same port. Tests then call OnDownload directly; it
// returns when the download is over but handles events meanwhile, so timers set beforehand can act
// in the middle of it. Afterwards the tests compare the files in m_panel with their sources, read
// the status text and look through the captured host frames.
constexpr int kCom = 6;

class ShiploftTest : public testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        // Pseudo-terminals have no RS-485 mode for RTS toggle.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        // A short timeout keeps the tests with an unanswered ping quick. The test that cancels
        // during a ping raises it to 3000 before it opens its dialog.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "Timeout",
                                   static_cast<DWORD>(300));
        // The dialog looks for its configuration file and the firmware in the current folder, so
        // each test runs inside m_work. The old folder is kept for TearDown to restore.
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_work.Path());
        std::filesystem::create_directory(m_work / "cfg");
        // Each file gets its own length and pattern, so one that arrives cut short or under
        // another's name does not compare equal. The firmware lies beside cfg, not in it.
        WriteWhole(m_work / "cfg/0001.pro", Pattern(700, 1));
        WriteWhole(m_work / "cfg/DB0001.idx", Pattern(16, 2));
        WriteWhole(m_work / "cfg/DB0001.zdb", Pattern(3000, 3));
        WriteWhole(m_work / "cfg/DB0002.idx", Pattern(8, 4));
        WriteWhole(m_work / "cfg/DB0002.zdb", Pattern(900, 5));
        WriteWhole(m_work / "LowA.frm", Pattern(1200, 6));
        WriteWhole(m_work / "MidB.frm", Pattern(800, 7));
    }
    void TearDown() override
    {
        // The dialog goes first because it owns the link that uses the simulator's port. The
        // current folder is left before m_work itself is destroyed.
        m_dialog.reset();
        m_sim.reset();
        std::filesystem::current_path(m_oldFolder);
    }

    // An ASSERT in a helper only returns from the helper. Callers therefore wrap this in
    // ASSERT_NO_FATAL_FAILURE, or the test would go on without a panel.
    void StartPanel(const std::vector<std::string>& args)
    {
        m_sim = std::make_unique<PanelSim>(args, kCom, m_panel.Path(), m_work / "capture.txt");
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
    }
    // The dialog on the panel's port, with a panel type and the configuration folder.
    void OpenDialog(int panelType, int id = 7)
    {
        m_dialog = std::make_unique<CPanelDownloadDlg>(CString(m_work.Path().c_str()) + "/");
        auto* port = Find<QComboBox>(CPanelDownloadDlg::IDC_PORT);
        port->setCurrentIndex(port->findText(QString("COM%1").arg(kCom)));
        // The handlers are called by hand because Qt signals an index change only when the index
        // differs. Choosing type 0 when it is already current would otherwise go unnoticed.
        m_dialog->OnPortChanged();
        auto* type = Find<QComboBox>(CPanelDownloadDlg::IDC_PANEL_TYPE);
        type->setCurrentIndex(panelType);
        m_dialog->OnPanelTypeChanged();
        Find<QSpinBox>(CPanelDownloadDlg::IDC_PANEL_ID)->setValue(id);
        Find<QComboBox>(CPanelDownloadDlg::IDC_FOLDER)->setEditText(QString::fromStdString(m_work / "cfg"));
    }
    template <class T>
    T* Find(UINT id) const
    {
        // Controls carry their id in decimal as object name, so IDC_DOWNLOAD is found as "1002".
        // The result is null when no child has both that name and the type T.
        return m_dialog->findChild<T*>(QString::number(id));
    }
    std::vector<std::string> Frames() const { return HostFrames(m_work / "capture.txt"); }
    bool Sent(const std::string& command) const
    {
        // The "@" belongs to the comparison and the match must start at position 0. "26" thus
        // finds "26@7", while "6" does not, and "7" is not taken for a panel id after the "@".
        for (const std::string& frame : Frames())
            if (frame.rfind(command + "@", 0) == 0)
                return true;
        return false;
    }

    // Members are destroyed from the bottom up: dialog and simulator go before the folders they
    // use, and the registry scope, made first, outlasts them all.
    ScopedRegistry m_registry;
    CQtProgramScope m_program;
    TempFolder m_work;
    TempFolder m_panel;
    std::filesystem::path m_oldFolder;
    std::unique_ptr<PanelSim> m_sim;
    std::unique_ptr<CPanelDownloadDlg> m_dialog;
};

TEST_F(ShiploftTest, AFullDownloadEndsWithFinishedAndTheFilesArriveWhole)
{
    // Version 2.5 counts as 2 x 10 + 5 = 25, exactly the minimum for type 1, so this also covers
    // the boundary: the panel is accepted as it is and gets no firmware.
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7", "--software", "2.5"}));
    OpenDialog(1);
    kstest::SaveScreenshot(m_dialog.get(), KS_TEST_BINARY_DIR, "shiploft_before");
    m_dialog->OnDownload();
    EXPECT_EQ(m_dialog->GetStatusText(), "Finished");
    kstest::SaveScreenshot(m_dialog.get(), KS_TEST_BINARY_DIR, "shiploft_after");
    for (const char* name : {"0001.pro", "DB0001.idx", "DB0001.zdb", "DB0002.idx", "DB0002.zdb"})
        EXPECT_EQ(ReadWhole(m_panel / name), ReadWhole(m_work / (std::string("cfg/") + name))) << name;
    EXPECT_FALSE(std::filesystem::exists(m_panel / "LowA.frm"));  // 2.5 is enough for type 1
    EXPECT_TRUE(Find<QPushButton>(CPanelDownloadDlg::IDC_DOWNLOAD)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(CPanelDownloadDlg::IDC_CANCEL_TRANSFER)->isEnabled());
    // The folder used joins the folder list once.
    m_dialog->OnDownload();
    EXPECT_EQ(Find<QComboBox>(CPanelDownloadDlg::IDC_FOLDER)->count(), 1);
}

// Firmware, its minimum per panel type and the clock for the types that keep one.
TEST_F(ShiploftTest, FirmwareAndClockFollowThePanelType)
{
    // Version 2.4 gives 24, below type 0's minimum of 25, and 2.3 gives 23, below type 3's 24, so
    // both are refused. Version 0.0 is lower still, yet it leads to a firmware download instead of
    // a refusal. Type 5 has minimum 0 and accepts 0.1. The refused rows end before any clock
    // packet, so they do not tell whether their type keeps a clock.
    const struct {
        int type;
        const char* version;
        const char* revision;
        const char* status;
        const char* firmware;  // the file the panel gets, or nullptr
        bool clock;
    } cases[] = {
        {0, "2.4", nullptr, "Panel Aborted: Firmware in panel is not compatable", nullptr, false},
        {0, "2.5", nullptr, "Finished", nullptr, false},
        {0, "0.0", nullptr, "Finished", "LowA.frm", false},
        {2, "0.0", "B", "Finished", "MidB.frm", true},
        {3, "2.3", nullptr, "Panel Aborted: Firmware in panel is not compatable", nullptr, false},
        {5, "0.1", nullptr, "Finished", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.version);
        // Panel folder and capture are emptied for each row. Otherwise a file or clock frame left
        // by an earlier row could satisfy, or spoil, the checks of this one.
        std::filesystem::remove_all(m_panel.Path());
        std::filesystem::create_directory(m_panel.Path());
        std::filesystem::remove(m_work / "capture.txt");
        std::vector<std::string> args{"--id", "7", "--software", c.version};
        // Without "--revision" the simulator reports its own default; the row expecting LowA.frm
        // relies on that being A.
        if (c.revision)
            args.insert(args.end(), {"--revision", c.revision});
        m_dialog.reset();
        ASSERT_NO_FATAL_FAILURE(StartPanel(args));
        OpenDialog(c.type);
        m_dialog->OnDownload();
        EXPECT_EQ(m_dialog->GetStatusText(), c.status);
        if (c.firmware) {
            EXPECT_EQ(ReadWhole(m_panel / c.firmware), ReadWhole(m_work / c.firmware));
        }
        // This also catches firmware sent when none was due, which the comparison above passes
        // over because c.firmware is null.
        EXPECT_EQ(std::filesystem::exists(m_panel / "LowA.frm") || std::filesystem::exists(m_panel / "MidB.frm"),
                  c.firmware != nullptr);
        EXPECT_EQ(Sent("26"), c.clock);  // the clock packet
        // A refusal has to come before the database is sent, so the file exists exactly when the
        // download finished.
        EXPECT_EQ(std::filesystem::exists(m_panel / "DB0001.zdb"), std::string(c.status) == "Finished");
    }
}

TEST_F(ShiploftTest, APanelAnsweringOnlyAtIdZeroGetsTheChosenIdFirst)
{
    // No "--id" is given: in this mode the simulator answers at id 0, while the dialog asks for 9.
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--boot-loader", "--software", "2.5"}));
    OpenDialog(1, 9);
    m_dialog->OnDownload();
    const std::vector<std::string> frames = Frames();
    // The frames are indexed next, so a shorter capture has to end the test here.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], "6@9");  // a ping at the chosen id goes unanswered
    EXPECT_EQ(frames[1], "6@0");  // the panel at id 0 answers
    EXPECT_EQ(m_dialog->GetStatusText(), "Finished");
    // Only the presence of command 5 is checked, not its position, so other frames may come
    // between the ping and the new id.
    bool newId = false;
    for (const std::string& frame : frames)
        newId = newId || frame.rfind("5@", 0) == 0;  // the chosen id sent to it
    EXPECT_TRUE(newId);
}

TEST_F(ShiploftTest, WithoutProtocolFilesTheDatabaseStillGoes)
{
    // The folder then holds nothing but database files. The second database arriving whole shows
    // that the empty protocol step did not end the run early.
    std::filesystem::remove(m_work / "cfg/0001.pro");
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7", "--software", "2.5"}));
    OpenDialog(1);
    m_dialog->OnDownload();
    EXPECT_EQ(m_dialog->GetStatusText(), "Finished");
    EXPECT_EQ(ReadWhole(m_panel / "DB0002.zdb"), ReadWhole(m_work / "cfg/DB0002.zdb"));
}

TEST_F(ShiploftTest, AFailingStepShowsItsReasonAfterTheVerdict)
{
    // The 7 after "--nak" is a command number, not the panel id: the simulator refuses that
    // command, and the link's reason text follows "Panel Aborted: ".
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7", "--software", "2.5", "--nak", "7"}));
    OpenDialog(1);
    m_dialog->OnDownload();
    EXPECT_EQ(m_dialog->GetStatusText(), "Panel Aborted: The panel has responded with a negative acknowledgement");
    EXPECT_TRUE(Find<QPushButton>(CPanelDownloadDlg::IDC_DOWNLOAD)->isEnabled());
}

TEST_F(ShiploftTest, CancelStopsARunningDownloadAndLeavesTheDialogUsable)
{
    // At 19200 baud and ten bits to a byte, 200000 bytes take about 104 seconds. The download is
    // thus still running when the timer fires at 400 ms, and ending within 5 seconds can only come
    // from the cancel.
    WriteWhole(m_work / "cfg/DB0001.zdb", Pattern(200000, 3));
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7", "--software", "2.5", "--baud", "19200"}));
    OpenDialog(1);
    bool shot = false;
    // OnDownload blocks this function, so the click has to come from a timer that fires while the
    // download handles events. The captured locals outlive it because OnDownload returns first.
    QTimer::singleShot(400, m_dialog.get(), [&] {
        EXPECT_TRUE(m_dialog->IsDownloading());
        shot = !kstest::SaveScreenshot(m_dialog.get(), KS_TEST_BINARY_DIR, "shiploft_during").isEmpty();
        Find<QPushButton>(CPanelDownloadDlg::IDC_CANCEL_TRANSFER)->click();
    });
    QElapsedTimer clock;
    clock.start();
    m_dialog->OnDownload();
    // Had the timer not fired, its own checks would have been skipped silently; this flag makes
    // that a failure.
    EXPECT_TRUE(shot);
    EXPECT_LT(clock.elapsed(), 5000);
    // "Panel Aborted:" is 14 characters long. The reason after it is left open, since it may
    // depend on the step that was interrupted.
    EXPECT_EQ(m_dialog->GetStatusText().left(14), "Panel Aborted:");
    EXPECT_FALSE(m_dialog->IsDownloading());
    EXPECT_TRUE(Find<QPushButton>(CPanelDownloadDlg::IDC_DOWNLOAD)->isEnabled());
}

// One line of up to three tokens; a missing file or a line of one token leaves no
// model chosen but the first, or none, and a download then refuses to start.
TEST_F(ShiploftTest, TheConfigurationFileFillsTheDialog)
{
    // "Tesk 4x20 X" is the model in row 2 of the type list, whereas "Tesk 99x99" matches none and
    // gives -1, though its folder and id 12 are still taken. A file with a folder only keeps id 1
    // but has no type, unlike a missing file, which selects type 0.
    const struct {
        const char* line;  // nullptr: no file
        QString folder;
        int id;
        int type;
        const char* status;
    } cases[] = {
        {"cfg,7,Tesk 4x20 X\n", "cfg", 7, 2, "Waiting to download..."},
        {nullptr, "", 1, 0, "Waiting to download..."},
        {"cfg\n", "", 1, -1, "No Panel types listed"},
        {"cfg,12,Tesk 99x99\n", "cfg", 12, -1, "No Panel types listed"},
    };
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no file");
        std::filesystem::remove(m_work / CPanelDownloadDlg::kConfigFileName);
        if (c.line)
            WriteWhole(m_work / CPanelDownloadDlg::kConfigFileName, c.line);
        // The file is read during construction, so it must be in place by now. The program folder
        // passed in is m_work, which makes "cfg" come out as m_work's path plus "/cfg"; an empty
        // folder stays empty.
        m_dialog = std::make_unique<CPanelDownloadDlg>(CString(m_work.Path().c_str()) + "/");
        const QString expected = c.folder.isEmpty() ? QString() : QString::fromStdString(m_work.Path() + "/") + c.folder;
        EXPECT_EQ(m_dialog->GetFolderText(), expected);
        EXPECT_EQ(m_dialog->GetPanelId(), c.id);
        EXPECT_EQ(m_dialog->GetPanelType(), c.type);
        if (c.type < 0) {
            // Without a type the download must stop at the status text, before command 7 reaches
            // the panel.
            m_dialog->OnDownload();
            EXPECT_EQ(m_dialog->GetStatusText(), c.status);
            EXPECT_TRUE(Frames().empty() || !Sent("7"));
        }
    }
}

TEST_F(ShiploftTest, WithoutALinkTheDownloadIsDisabledWithAReason)
{
    // The empty pointer selects the constructor that takes a link, so the dialog makes none of its
    // own. No simulator is needed, as nothing can be sent.
    CPanelDownloadDlg dialog(CString(m_work.Path().c_str()) + "/", std::unique_ptr<CHostTransferInterface>());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QString::number(CPanelDownloadDlg::IDC_DOWNLOAD))->isEnabled());
    EXPECT_EQ(dialog.GetStatusText(), "The serial link could not be made: downloads are not possible");
    dialog.OnDownload();  // nothing to call through
}

// A configuration file that cannot be read as a file (a folder, a pipe) is
// ignored as a missing one: the first panel type, at once.
TEST_F(ShiploftTest, AConfigurationFileThatIsNotAFileIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7"}));
    const std::string config = m_work / CPanelDownloadDlg::kConfigFileName;
    ASSERT_TRUE(std::filesystem::create_directory(config));
    m_dialog = std::make_unique<CPanelDownloadDlg>(CString(m_work.Path().c_str()) + "/");
    EXPECT_EQ(m_dialog->GetPanelType(), 0);
    EXPECT_EQ(m_dialog->GetPanelId(), 1);
    EXPECT_EQ(m_dialog->GetFolderText(), QString());
    m_dialog.reset();

    std::filesystem::remove(config);
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a dialog
    // that simply opened the file would hang here.
    ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
    // A writer that comes after a while, so that a dialog waiting on the pipe ends
    // this test late instead of hanging it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // With O_NONBLOCK this open fails at once when nobody is reading, so the thread can end.
        // If the dialog is stuck on the pipe, it succeeds, and the close gives the reader an end
        // of file.
        const int fd = ::open(config.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QElapsedTimer clock;
    clock.start();
    m_dialog = std::make_unique<CPanelDownloadDlg>(CString(m_work.Path().c_str()) + "/");
    const qint64 elapsed = clock.elapsed();
    // Setting the flag ends the writer's wait within about 20 ms. The join must follow, because
    // the thread uses done and config, and destroying a thread still joinable ends the program.
    done = true;
    writer.join();
    // A blocked dialog would be released only after the writer's 3 seconds, so the limit of 2
    // seconds tells the two cases apart.
    EXPECT_LT(elapsed, 2000);
    EXPECT_EQ(m_dialog->GetPanelType(), 0);
}

// Escape, the window's close and Close during a download wait for it, as Close
// always did: the dialog stays up and shows how the download ended.
TEST_F(ShiploftTest, EscapeAndCloseWaitForARunningDownload)
{
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "7", "--software", "2.5"}));
    OpenDialog(1);
    m_dialog->show();
    bool tried = false;
    // With a delay of 0 this runs as soon as OnDownload first handles events, so the downloading
    // flag and the disabled controls must be set before that.
    QTimer::singleShot(0, m_dialog.get(), [&] {
        EXPECT_TRUE(m_dialog->IsDownloading());
        EXPECT_FALSE(Find<QComboBox>(CPanelDownloadDlg::IDC_PORT)->isEnabled());  // the port is in use
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once, so all three attempts to close, the last through the
        // Close button named "2", are over when visibility is checked below.
        QCoreApplication::sendEvent(m_dialog.get(), &escape);
        m_dialog->close();
        m_dialog->findChild<QPushButton*>("2")->click();
        tried = true;
        EXPECT_TRUE(m_dialog->isVisible());
    });
    m_dialog->OnDownload();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->GetStatusText(), "Finished");
    EXPECT_TRUE(Find<QComboBox>(CPanelDownloadDlg::IDC_PORT)->isEnabled());
    // Once it is over, Escape closes the dialog as before.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dialog.get(), &escape);
    EXPECT_FALSE(m_dialog->isVisible());
}

// With a panel that does not answer, Cancel is handled while the ping still
// waits, the download ends at once and no further ping goes out to cancel it.
TEST_F(ShiploftTest, CancelWhileThePanelIsSoughtEndsAtOnceWithoutMorePings)
{
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "Timeout",
                               static_cast<DWORD>(3000));
    // The panel listens at 99 while the dialog asks for 7, so the first ping stays unanswered for
    // the whole timeout.
    ASSERT_NO_FATAL_FAILURE(StartPanel({"--id", "99"}));
    OpenDialog(1);
    QElapsedTimer clock;
    qint64 handled = -1;
    QTimer::singleShot(300, m_dialog.get(), [&] {
        Find<QPushButton>(CPanelDownloadDlg::IDC_CANCEL_TRANSFER)->click();
        // The time is taken after click() returns, so it also shows that the cancel itself does
        // not wait. The initial -1 remains if the timer never fires.
        handled = clock.elapsed();
    });
    clock.start();
    m_dialog->OnDownload();
    const qint64 total = clock.elapsed();
    EXPECT_GE(handled, 0);
    EXPECT_LT(handled, 2000) << "the window ran while the ping waited";
    // The limit is below the timeout of 3000, so a download that waited for the ping to expire
    // would fail here.
    EXPECT_LT(total, 2500);
    EXPECT_EQ(m_dialog->GetStatusText(), "Panel Aborted: The current operation has been cancelled by the user");
    // Comparing the whole list rules out a repeated ping and the "6@0" that otherwise follows an
    // unanswered one.
    EXPECT_EQ(Frames(), std::vector<std::string>{"6@7"});
    EXPECT_TRUE(Find<QPushButton>(CPanelDownloadDlg::IDC_DOWNLOAD)->isEnabled());
}

// Both functions are static, so neither dialog nor panel is needed. The file name joins a prefix
// for the panel type to the revision letter, and the position in minimum is the panel type.
TEST(ShiploftNames, FirmwareFileAndMinimumPerPanelType)
{
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(std::string(CPanelDownloadDlg::GetFirmwareFile(1, 'A')), here + "/LowA.frm");
    EXPECT_EQ(std::string(CPanelDownloadDlg::GetFirmwareFile(4, 'C')), here + "/MidC.frm");
    EXPECT_EQ(std::string(CPanelDownloadDlg::GetFirmwareFile(5, 'A')), here + "/TchA.frm");
    const int minimum[] = {25, 25, 24, 24, 24, 0};
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(CPanelDownloadDlg::MinimumFirmware(type), minimum[type]) << type;
}

}  // namespace
