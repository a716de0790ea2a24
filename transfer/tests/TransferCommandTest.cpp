// vantrel download and upload run as programs against panelsim: the files reach the
// panel, the upload lands in a fresh project, and Ctrl-C leaves the project as it was.
#include "RoadFixture.h"
#include "database/KSDB.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace transfercommandtest {

std::string Vantrel() { return std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel"; }

class TransferCommandTest : public RoadFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        RoadFixture::SetUp();
        m_project = m_base / "project.mdb";
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, m_project.c_str()), KSDB_OK);
        CKSPanelRec panel;
        panel.m_TagName = kPanel;
        panel.m_PanelType = 3;
        panel.m_HardwareRevision = eRevA;
        ASSERT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
        KSDBDisconnectFromDatabase(db);
        WritePreparedFolder(3);
        WriteWhole(PanelFolder() + "/SUCCESS.OK", "");
    }

    // Starts vantrel with its output in files; the process id.
    pid_t Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{Vantrel()};
        all.insert(all.end(), args.begin(), args.end());
        return StartProgram(all, m_work / "out.txt", m_work / "err.txt");
    }

    int Wait(pid_t pid) { return WaitProgram(pid); }

    int Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

    // What the project holds: its panel as stored and the number of its points.
    std::string ProjectRecords()
    {
        CDaoDatabase* db = nullptr;
        if (KSDBConnectToDatabase(db, m_project.c_str()) != KSDB_OK)
            return "cannot open";
        CKSPanelRec panel;
        panel.m_TagName = kPanel;
        const UINT read = KSDBReadRecord(db, &panel);
        UINT points = 0;
        KSDBCountRecords(db, points, RUNTIME_CLASS(CKSPointRec), nullptr);
        KSDBDisconnectFromDatabase(db);
        return std::to_string(read) + "\n" + Dumped(panel) + std::to_string(points);
    }

    // An upload from a panel whose screen file came without its index fails, names
    // the file and leaves the project as it was.
    void ExpectUploadOfAHalfFileRefused(const std::vector<std::string>& link)
    {
        std::filesystem::remove(m_panelFiles / "DB0001.IDX");
        const std::string before = ProjectRecords();
        std::vector<std::string> args{"upload", m_project, kPanel};
        args.insert(args.end(), link.begin(), link.end());
        EXPECT_EQ(Run(args), 1) << ReadWhole(m_work / "out.txt");
        const std::string out = ReadWhole(m_work / "out.txt");
        EXPECT_NE(out.find("error: The panel's file '"), std::string::npos) << out;
        EXPECT_NE(out.find("/Upload/DB0001.zdb' came without 'DB0001.IDX'"), std::string::npos) << out;
        EXPECT_NE(ReadWhole(m_work / "err.txt").find("the project is unchanged"), std::string::npos)
            << ReadWhole(m_work / "err.txt");
        EXPECT_EQ(ProjectRecords(), before);
    }

    std::string m_project;
};

TEST_F(TransferCommandTest, DownloadThenUploadIntoAFreshProject)
{
    StartSerial({"--software", "2.4"});
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    EXPECT_EQ(Run({"download", m_project, kPanel, "--port", "COM5"}), 0) << ReadWhole(m_work / "err.txt");
    EXPECT_NE(ReadWhole(m_work / "out.txt").find("information: Finished downloading to panel 'Line1', Id '1'"),
              std::string::npos);
    for (const std::string& name : PreparedFiles()) {
        if (name != "SUCCESS.OK") {
            EXPECT_EQ(ReadWhole(m_panelFiles / name), ReadWhole(PanelFolder() + "/" + name)) << name;
        }
    }

    const std::string fresh = m_base / "fresh.mdb";
    EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5", "--into", fresh}), 0)
        << ReadWhole(m_work / "err.txt");
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, fresh.c_str()), KSDB_OK);
    UINT points = 0;
    UINT screens = 0;
    EXPECT_EQ(KSDBCountRecords(db, points, RUNTIME_CLASS(CKSPointRec), nullptr), KSDB_OK);
    EXPECT_EQ(KSDBCountRecords(db, screens, RUNTIME_CLASS(CKSScreenRec), nullptr), KSDB_OK);
    EXPECT_EQ(points, 3u) << "the engineer's points, not the system points";
    EXPECT_EQ(screens, 2u);
    CKSPointRec alpha;
    alpha.m_TagName = "Alpha";
    alpha.m_PanelName = kPanel;
    EXPECT_EQ(KSDBReadRecord(db, &alpha), KSDB_OK);
    // The panel type and the device numbers are the packing's, not stored with the point.
    alpha.m_PanelType = 3;
    alpha.m_DeviceNum = 0;
    alpha.m_PortNum = 0;
    EXPECT_EQ(Dumped(alpha), m_originals[0]);
    KSDBDisconnectFromDatabase(db);
}

// An upload into the panel's own project replaces the engineer's records and keeps
// the panel's system points, which no upload brings back.
TEST_F(TransferCommandTest, UploadIntoTheProjectKeepsTheSystemPoints)
{
    {
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
        CKSPointRec clock;
        clock.m_TagName = "SYS__CK_SECONDS";
        clock.m_PanelName = kPanel;
        clock.m_DeviceName = KS_SYSTEM_DEVICE;
        EXPECT_EQ(KSDBWriteRecord(db, &clock), KSDB_OK);
        KSDBDisconnectFromDatabase(db);
    }
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    StartSerial({"--software", "2.4"});
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5"}), 0) << ReadWhole(m_work / "err.txt");

    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
    UINT points = 0;
    EXPECT_EQ(KSDBCountRecords(db, points, RUNTIME_CLASS(CKSPointRec), nullptr), KSDB_OK);
    EXPECT_EQ(points, 4u) << "the system point and the engineer's three";
    CKSPointRec clock;
    clock.m_TagName = "SYS__CK_SECONDS";
    clock.m_PanelName = kPanel;
    EXPECT_EQ(KSDBReadRecord(db, &clock), KSDB_OK);
    EXPECT_EQ(clock.m_DeviceName, KS_SYSTEM_DEVICE);
    KSDBDisconnectFromDatabase(db);
}

TEST_F(TransferCommandTest, CtrlCCancelsAndLeavesTheProjectAlone)
{
    // A slow line and a large file, so that the download is still running.
    WriteWhole(PanelFolder() + "/Big.pro", Pattern(40000, 1));
    StartSerial({"--software", "2.4", "--baud", "19200"});
    CFerrydock::m_aupPanelCom = nullptr;
    const std::string before = ProjectRecords();
    const pid_t pid = Start({"download", m_project, kPanel, "--port", "COM5"});
    // A loaded machine can take seconds to get there; the file itself takes longer still.
    bool downloading = false;
    for (int i = 0; i < 1500 && !downloading; ++i) {
        downloading = ReadWhole(m_work / "out.txt").find("Downloading '") != std::string::npos;
        if (!downloading)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(downloading) << ReadWhole(m_work / "out.txt");
    ::kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 130);
    EXPECT_NE(ReadWhole(m_work / "err.txt")
                  .find("The current operation has been cancelled by the user (code 1306); the project is unchanged"),
              std::string::npos)
        << ReadWhole(m_work / "err.txt");
    EXPECT_NE(ReadWhole(m_work / "out.txt").find("information: Aborted whilst processing panel 'Line1'"),
              std::string::npos);
    EXPECT_EQ(ProjectRecords(), before);
    const std::vector<int> commands = Commands();
    EXPECT_GE(std::count(commands.begin(), commands.end(), 8), 1) << "abort sent to the panel";
    EXPECT_FALSE(std::filesystem::exists(m_panelFiles / "Big.pro")) << "no half file at the panel";
}

TEST_F(TransferCommandTest, BadArgumentsAreRefused)
{
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"download"}, 2},
        {{"download", m_project, kPanel, "--port", "LPT1"}, 2},
        {{"download", m_project, kPanel, "--net", "panel.example"}, 2},
        {{"download", m_project, kPanel, "--port", "COM5", "--net", "127.0.0.1"}, 2},
        {{"download", m_project, "Nobody"}, 1},
        {{"upload", m_project, kPanel, "--id", "300"}, 2},
        {{"download", "--help"}, 0},
        {{"upload", "--help"}, 0},
    };
    for (const auto& [args, code] : cases) {
        EXPECT_EQ(Run(args), code) << args.back();
        if (code == 0)
            EXPECT_EQ(ReadWhole(m_work / "err.txt"), "");
        else
            EXPECT_NE(ReadWhole(m_work / "err.txt").find("vantrel " + args[0] + ":"), std::string::npos)
                << args.back();
    }
}

// A preparation cut short while it emptied the folder leaves pieces of the old one:
// such a folder is not sent.
TEST_F(TransferCommandTest, HalfEmptiedFolderIsNotSent)
{
    StartSerial({"--software", "2.4"});
    CFerrydock::m_aupPanelCom = nullptr;
    std::filesystem::remove(PanelFolder() + "/DB0002.IDX");
    EXPECT_EQ(Run({"download", m_project, kPanel, "--port", "COM5"}), 1);
    EXPECT_NE(ReadWhole(m_work / "err.txt").find("is not prepared in"), std::string::npos)
        << ReadWhole(m_work / "err.txt");
    EXPECT_TRUE(std::filesystem::is_empty(m_panelFiles.Path())) << "nothing reached the panel";
}

// An unpack that reported an error stores nothing, though it went on to the end.
TEST_F(TransferCommandTest, UploadThatReportedAnErrorCommitsNothing)
{
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    // The index sends the first screen past the end of its file: the group's
    // reference to it cannot be read, while the screens themselves still unpack.
    {
        std::fstream index((m_panelFiles / "DB0001.IDX").c_str(), std::ios::in | std::ios::out | std::ios::binary);
        const char far[4] = {0, 0, 0, 0x70};
        index.seekp(4);
        index.write(far, 4);
    }
    StartSerial({"--software", "2.4"});
    CFerrydock::m_aupPanelCom = nullptr;
    const std::string before = ProjectRecords();
    EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5"}), 1) << ReadWhole(m_work / "out.txt");
    EXPECT_NE(ReadWhole(m_work / "out.txt").find("error: "), std::string::npos);
    EXPECT_NE(ReadWhole(m_work / "err.txt").find("the project is unchanged"), std::string::npos)
        << ReadWhole(m_work / "err.txt");
    EXPECT_EQ(ProjectRecords(), before);
}

TEST_F(TransferCommandTest, SerialUploadOfAFileWithoutItsIndexChangesNothing)
{
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    StartSerial({"--software", "2.4"});
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    ExpectUploadOfAHalfFileRefused({"--port", "COM5"});
}

class NetCommandTest : public TransferCommandTest {
protected:
    void SetUp() override
    {
        TransferCommandTest::SetUp();
        if (IsSkipped())
            return;
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
        CKSPanelRec panel;
        panel.m_TagName = kPanel;
        ASSERT_EQ(KSDBReadRecord(db, &panel), KSDB_OK);
        panel.m_PanelType = 7;
        ASSERT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
        KSDBDisconnectFromDatabase(db);
        std::filesystem::remove_all(PanelFolder());
        WritePreparedFolder(7);
        WriteWhole(PanelFolder() + "/SUCCESS.OK", "");
    }

    // Starts the command against a panel that takes every message and answers none,
    // and returns once the command waits for the panel's version.
    pid_t StartWaiting(std::vector<std::string> args)
    {
        m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--net-silent"}, m_panelFiles.Path());
        EXPECT_TRUE(m_sim->Ready());
        args.insert(args.end(), {"--net", "127.0.0.1:" + std::to_string(m_sim->Port()), "--timeout", "30000"});
        const pid_t pid = Start(args);
        bool waiting = false;
        for (int i = 0; i < 1500 && !waiting; ++i) {
            waiting = ReadWhole(m_work / "out.txt").find("Get version information from panel.") != std::string::npos;
            if (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(waiting) << ReadWhole(m_work / "out.txt") << ReadWhole(m_work / "err.txt");
        return pid;
    }
};

TEST_F(NetCommandTest, CtrlCEndsANetworkUpload)
{
    const std::string before = ProjectRecords();
    const pid_t pid = StartWaiting({"upload", m_project, kPanel});
    const auto asked = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5)) << "not the 30 s time-out";
    EXPECT_EQ(ProjectRecords(), before);
}

// A new project appears under its name only once it is whole.
TEST_F(NetCommandTest, KilledUploadLeavesNoNewProject)
{
    const std::string fresh = m_base / "fresh.mdb";
    const pid_t pid = StartWaiting({"upload", m_project, kPanel, "--into", fresh});
    ::kill(pid, SIGKILL);
    Wait(pid);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(NetCommandTest, NetworkUploadOfAFileWithoutItsIndexChangesNothing)
{
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    // The panel sends its protocols as a second group; a panel without any fails.
    WriteWhole(m_panelFiles / "Tessfold.pro", "protocol");
    m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--software", "1.3"}, m_panelFiles.Path());
    ASSERT_TRUE(m_sim->Ready());
    // A group ends by the panel's silence: a short wait keeps the test short.
    ExpectUploadOfAHalfFileRefused({"--net", "127.0.0.1:" + std::to_string(m_sim->Port()), "--timeout", "3000"});
}

}  // namespace transfercommandtest
