// vantrel download and upload run as programs against panelsim: the files reach the
// panel, the upload lands in a fresh project, and Ctrl-C leaves the project as it was.
#include "RoadFixture.h"
#include "database/KSDB.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/inotify.h>
#include <sys/wait.h>

namespace transfercommandtest {

std::string Vantrel() { return std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel"; }

class TransferCommandTest : public RoadFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        ASSERT_NO_FATAL_FAILURE(RoadFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(WriteCommandProject(m_project, false));
    }

    void TearDown() override
    {
        // A command a failed test left running ends with the test.
        for (const pid_t pid : m_running)
            EndChild(pid);
        m_running.clear();
        RoadFixture::TearDown();
    }

    // Starts vantrel with its output in files out.txt and err.txt of `dir` (by
    // default the work folder); the process id.
    pid_t Start(const std::vector<std::string>& args, const std::string& dir = std::string())
    {
        const std::string folder = dir.empty() ? m_work.Path() : dir;
        std::vector<std::string> all{Vantrel()};
        all.insert(all.end(), args.begin(), args.end());
        const pid_t pid = StartProgram(all, folder + "/out.txt", folder + "/err.txt");
        if (pid > 0)
            m_running.push_back(pid);
        return pid;
    }

    // The command's end, as waitpid gives it; a command still running after the
    // deadline (a generous one: the machine may be busy) is killed and fails the test.
    int WaitStatus(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(180))
    {
        const int status = WaitProgramStatus(pid, deadline);
        m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
        if (status == -1)
            ADD_FAILURE() << "vantrel still running after " << deadline.count() << " s";
        return status;
    }
    // The exit code, -1 when the command did not exit by itself.
    int Wait(pid_t pid)
    {
        const int status = WaitStatus(pid);
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

    // True once the file holds `text`; false when it did not come within the
    // deadline, which is generous: a loaded machine can take seconds to get there.
    // Each look follows a change in the file's folder.
    static bool WaitForText(const std::string& path, const std::string& text,
                            std::chrono::seconds deadline = std::chrono::seconds(120))
    {
        const auto until = std::chrono::steady_clock::now() + deadline;
        const int changes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (changes < 0)
            return false;
        ::inotify_add_watch(changes, std::filesystem::path(path).parent_path().c_str(),
                            IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
        bool found = false;
        while (!(found = ReadWhole(path).find(text) != std::string::npos) && std::chrono::steady_clock::now() < until)
            WaitForWatchEvents(changes, until);
        ::close(changes);
        return found;
    }

    // Ctrl-C at every moment of the first seconds of a command: the command is
    // started at every point at once, each with a copy of the project and of the
    // prepared folder and a panel of its own. A point's clock starts when its
    // command has opened the project (the command is surely under way then), and
    // each point is interrupted `kSweepStepMs` later on its clock than the one
    // before. Every point ends cancelled: exit 130 with the cancel text, nothing
    // finished or stored, no new project and none half made.
    static constexpr int kSweepPoints = 11;
    static constexpr int kSweepStepMs = 300;
    struct SweepPoint {
        std::string dir;
        std::unique_ptr<PanelSim> panel;
        pid_t pid = -1;
        int watch = -1;  // the inotify watch on the point's project
        bool interrupted = false;
        std::chrono::steady_clock::time_point interruptAt = std::chrono::steady_clock::time_point::max();
    };
    // `command`: "download" or "upload"; `panelArgs`: panelsim's switches; the point's
    // panel files are a copy of `panelFiles`; `network`: the panel on the loopback.
    void SweepCtrlC(const std::string& command, const std::vector<std::string>& panelArgs,
                    const std::string& panelFiles, bool network)
    {
        const std::string before = ProjectRecords();
        std::vector<SweepPoint> points(kSweepPoints);
        for (int i = 0; i < kSweepPoints; ++i) {
            SweepPoint& point = points[static_cast<size_t>(i)];
            point.dir = m_base / (command + std::to_string(i));
            std::filesystem::create_directories(point.dir + "/panel");
            std::filesystem::copy_file(m_project, point.dir + "/project.mdb");
            std::filesystem::copy(PanelFolder(), point.dir + "/" + kPanel, std::filesystem::copy_options::recursive);
            std::filesystem::copy(panelFiles, point.dir + "/panel", std::filesystem::copy_options::recursive);
            point.panel = network ? std::make_unique<PanelSim>(panelArgs, point.dir + "/panel")
                                  : std::make_unique<PanelSim>(panelArgs, kSweepCom + i, point.dir + "/panel", "");
        }
        // A command's opening of its project is what starts its point's clock.
        const int openings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(openings, 0) << std::strerror(errno);
        for (SweepPoint& point : points) {
            point.watch = ::inotify_add_watch(openings, (point.dir + "/project.mdb").c_str(), IN_OPEN);
            ASSERT_GE(point.watch, 0) << std::strerror(errno);
        }
        for (int i = 0; i < kSweepPoints; ++i) {
            SweepPoint& point = points[static_cast<size_t>(i)];
            ASSERT_TRUE(point.panel->Ready()) << point.panel->Line();
            std::vector<std::string> args{command, point.dir + "/project.mdb", kPanel, "--folder", point.dir};
            if (command == "upload")
                args.insert(args.end(), {"--into", point.dir + "/fresh.mdb"});
            if (network)
                args.insert(args.end(), {"--net", "127.0.0.1:" + std::to_string(point.panel->Port()), "--timeout",
                                         "20000"});
            else
                args.insert(args.end(), {"--port", "COM" + std::to_string(kSweepCom + i)});
            point.pid = Start(args, point.dir);
        }
        // Each point's Ctrl-C at its moment, timed from the command's opening of its
        // project (seen as it happens); a command that never opens its project within
        // the (generous) deadline is interrupted then and fails below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (int left = kSweepPoints; left > 0;) {
            const auto now = std::chrono::steady_clock::now();
            auto wake = deadline;
            for (int i = 0; i < kSweepPoints; ++i) {
                SweepPoint& point = points[static_cast<size_t>(i)];
                if (point.interrupted)
                    continue;
                if (now >= point.interruptAt || now >= deadline) {
                    ::kill(point.pid, SIGINT);
                    point.interrupted = true;
                    --left;
                } else {
                    wake = std::min(wake, point.interruptAt);
                }
            }
            if (left == 0)
                break;
            const std::vector<int> opened = WaitForWatchEvents(openings, wake);
            const auto seen = std::chrono::steady_clock::now();
            for (int i = 0; i < kSweepPoints; ++i) {
                SweepPoint& point = points[static_cast<size_t>(i)];
                if (point.interruptAt == std::chrono::steady_clock::time_point::max() &&
                    std::find(opened.begin(), opened.end(), point.watch) != opened.end())
                    point.interruptAt = seen + std::chrono::milliseconds(i * kSweepStepMs);
            }
        }
        ::close(openings);
        for (int i = 0; i < kSweepPoints; ++i) {
            const SweepPoint& point = points[static_cast<size_t>(i)];
            SCOPED_TRACE(command + ", Ctrl-C " + std::to_string(i * kSweepStepMs) + " ms after the project was opened");
            const int status = WaitStatus(point.pid, std::chrono::seconds(120));
            const std::string out = ReadWhole(point.dir + "/out.txt");
            const std::string err = ReadWhole(point.dir + "/err.txt");
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status << "\n" << out << err;
            EXPECT_NE(err.find("cancelled by the user (code 1306)"), std::string::npos) << err;
            EXPECT_EQ(out.find("Finished downloading"), std::string::npos) << out;
            EXPECT_EQ(out.find("stored "), std::string::npos) << out;
            EXPECT_EQ(ProjectRecords(point.dir + "/project.mdb"), before);
            for (const auto& entry : std::filesystem::directory_iterator(point.dir)) {
                EXPECT_EQ(entry.path().filename().string().rfind("fresh.mdb", 0), std::string::npos)
                    << entry.path() << ": no new project, none half made";
            }
        }
    }
    static constexpr int kSweepCom = 20;

    // What the project holds: its panel as stored and the number of its points.
    std::string ProjectRecords(const std::string& path = std::string())
    {
        CDaoDatabase* db = nullptr;
        if (KSDBConnectToDatabase(db, (path.empty() ? m_project : path).c_str()) != KSDB_OK)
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

    // The ways a panel's files can be damaged, each with the end of the error line
    // that names the damaged file.
    struct SDamage {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        std::string error;
    };
    static std::vector<SDamage> Damages()
    {
        const auto cut = [](const char* name, std::uintmax_t size) {
            return [name, size](const std::filesystem::path& panel) { std::filesystem::resize_file(panel / name, size); };
        };
        const auto firstFrame = [](const std::filesystem::path& file) {
            const std::string bytes = ReadWhole(file);
            DWORD length = 0;
            if (bytes.size() >= 8)
                std::memcpy(&length, bytes.data() + 4, sizeof length);
            return length;
        };
        return {
            {"an index cut short", cut("DB0000.IDX", 8),
             "/Upload/DB0000.zdb' does not agree with its index 'DB0000.IDX' (its index names 1 of its "},
            {"an empty index", cut("DB0001.IDX", 0),
             "/Upload/DB0001.zdb' does not agree with its index 'DB0001.IDX' (its index names 0 of its 2 records)"},
            {"an index of no whole number of entries", cut("DB0001.IDX", 12),
             "(its index's 12 bytes are no whole number of 8-byte entries)"},
            {"an entry past the file's end",
             [](const std::filesystem::path& panel) {
                 std::fstream index((panel / "DB0001.IDX").c_str(), std::ios::in | std::ios::out | std::ios::binary);
                 const char far[4] = {0, 0, 0, 0x70};
                 index.seekp(4);
                 index.write(far, 4);
             },
             "' does not agree with its index 'DB0001.IDX' (index entry 1 points past the file's end)"},
            {"an index without its file",
             [](const std::filesystem::path& panel) { std::filesystem::remove(panel / "DB0001.zdb"); },
             "/Upload/DB0001.IDX' came without 'DB0001.zdb'"},
            {"a file without its index",
             [](const std::filesystem::path& panel) { std::filesystem::remove(panel / "DB0001.IDX"); },
             "/Upload/DB0001.zdb' came without 'DB0001.IDX'"},
            {"a file cut at a record's end",
             [firstFrame](const std::filesystem::path& panel) {
                 std::filesystem::resize_file(panel / "DB0001.zdb", firstFrame(panel / "DB0001.zdb"));
             },
             "' does not agree with its index 'DB0001.IDX' (index entry 2 points past the file's end)"},
        };
    }

    // An upload from a panel with damaged files fails, names the damaged file and
    // leaves the project as it was.
    void ExpectDamagedUploadRefused(const SDamage& damage, const std::vector<std::string>& link)
    {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove_all(m_panelFiles.Path());
        std::filesystem::create_directories(m_panelFiles.Path());
        for (const std::string& name : PreparedFiles())
            if (name != "SUCCESS.OK")
                std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
        if (link[0] == "--net")
            WriteWhole(m_panelFiles / "Tessfold.pro", "protocol");
        damage.spoil(m_panelFiles.Path());
        const std::string before = ProjectRecords();
        std::vector<std::string> args{"upload", m_project, kPanel};
        args.insert(args.end(), link.begin(), link.end());
        EXPECT_EQ(Run(args), 1) << ReadWhole(m_work / "out.txt");
        const std::string out = ReadWhole(m_work / "out.txt");
        EXPECT_NE(out.find("error: The panel's file '"), std::string::npos) << out;
        EXPECT_NE(out.find(damage.error), std::string::npos) << out;
        EXPECT_NE(ReadWhole(m_work / "err.txt").find("the project is unchanged"), std::string::npos)
            << ReadWhole(m_work / "err.txt");
        EXPECT_EQ(ProjectRecords(), before);
    }

    // Starts an upload into a new project `fresh` from a panel on a slow line, and
    // returns once the upload has asked the panel for its files, which then take
    // seconds to come.
    pid_t StartSlowUploadInto(const std::string& fresh)
    {
        for (const std::string& name : PreparedFiles())
            if (name != "SUCCESS.OK")
                std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
        WriteWhole(m_panelFiles / "DB0020.zdb", Pattern(8000, 2));
        WriteWhole(m_panelFiles / "DB0020.IDX", Pattern(8, 3));
        StartSerial({"--software", "2.4", "--baud", "19200"});
        CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
        const pid_t pid = Start({"upload", m_project, kPanel, "--port", "COM5", "--into", fresh});
        EXPECT_TRUE(WaitForText(m_work / "out.txt", "Send upload request"))
            << ReadWhole(m_work / "out.txt") << ReadWhole(m_work / "err.txt");
        return pid;
    }

    // The files of the work base whose names start with `prefix`.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_base.Path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string m_project;
    std::vector<pid_t> m_running;
};

TEST_F(TransferCommandTest, DownloadThenUploadIntoAFreshProject)
{
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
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
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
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
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4", "--baud", "19200"}));
    CFerrydock::m_aupPanelCom = nullptr;
    const std::string before = ProjectRecords();
    const pid_t pid = Start({"download", m_project, kPanel, "--port", "COM5"});
    // A loaded machine can take seconds to get there; the file itself takes longer still.
    EXPECT_TRUE(WaitForText(m_work / "out.txt", "Downloading '")) << ReadWhole(m_work / "out.txt");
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

// Ctrl-C on a slow line: the download sends a large protocol file, the upload
// fetches a large packed file, so both still run at the last point of the sweep.
TEST_F(TransferCommandTest, CtrlCAtAnyMomentCancelsASerialTransfer)
{
    WriteWhole(PanelFolder() + "/Big.pro", Pattern(40000, 1));
    for (const std::string& name : PreparedFiles())
        if (name != "SUCCESS.OK" && name != "Big.pro")
            std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    WriteWhole(m_panelFiles / "DB0020.zdb", Pattern(40000, 2));
    WriteWhole(m_panelFiles / "DB0020.IDX", Pattern(8, 3));
    for (const std::string command : {"download", "upload"})
        ASSERT_NO_FATAL_FAILURE(SweepCtrlC(command, {"--software", "2.4", "--baud", "19200"}, m_panelFiles.Path(), false));
}

// An upload into a folder that is not there yet makes it as a preparation does:
// the folder with the panel's folder in it, then its Upload subfolder.
TEST_F(TransferCommandTest, UploadMakesAMissingFolder)
{
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    const std::string folder = m_base / "new/plant";
    EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5", "--folder", folder}), 0)
        << ReadWhole(m_work / "out.txt") << ReadWhole(m_work / "err.txt");
    EXPECT_EQ(ReadWhole(folder + "/" + kPanel + "/Upload/Version.dat"), "24");
    EXPECT_NE(ReadWhole(m_work / "out.txt").find("stored 7 records of panel 'Line1'"), std::string::npos)
        << ReadWhole(m_work / "out.txt");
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

// A text panel has no network link: --net is refused before anything is sent, the
// project keeps every byte and an upload leaves no new project behind.
TEST_F(TransferCommandTest, TheNetworkIsRefusedForATextPanel)
{
    const std::string before = ReadWhole(m_project);
    const std::string into = m_base / "fresh.mdb";
    const std::vector<std::vector<std::string>> cases{
        {"download", m_project, kPanel, "--net", "127.0.0.1:9"},
        {"upload", m_project, kPanel, "--net", "127.0.0.1:9"},
        {"upload", m_project, kPanel, "--net", "127.0.0.1:9", "--into", into},
    };
    for (const std::vector<std::string>& args : cases) {
        EXPECT_EQ(Run(args), 1) << args[0];
        EXPECT_NE(ReadWhole(m_work / "err.txt")
                      .find("vantrel " + args[0] + ": a panel of type 3 is reached over a serial port only"),
                  std::string::npos)
            << ReadWhole(m_work / "err.txt");
    }
    EXPECT_EQ(ReadWhole(m_project), before);
    EXPECT_FALSE(std::filesystem::exists(into));
}

// A preparation cut short while it emptied the folder leaves pieces of the old one:
// such a folder is not sent.
TEST_F(TransferCommandTest, HalfEmptiedFolderIsNotSent)
{
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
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
    // The index sends the first screen past the end of its file: the unpack reports
    // the damaged file.
    {
        std::fstream index((m_panelFiles / "DB0001.IDX").c_str(), std::ios::in | std::ios::out | std::ios::binary);
        const char far[4] = {0, 0, 0, 0x70};
        index.seekp(4);
        index.write(far, 4);
    }
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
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

TEST_F(TransferCommandTest, SerialUploadOfADamagedPanelChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    for (const SDamage& damage : Damages())
        ExpectDamagedUploadRefused(damage, {"--port", "COM5"});
}

// A new project takes its name only while the name is free: a project another
// program made there during the upload stays, and the upload stays in its partial
// file, named in the error.
TEST_F(TransferCommandTest, UploadIntoANewProjectNeverReplacesOneThatAppeared)
{
    const std::string fresh = m_base / "fresh.mdb";
    const pid_t pid = StartSlowUploadInto(fresh);
    WriteWhole(fresh, "another program's project");
    EXPECT_EQ(Wait(pid), 1) << ReadWhole(m_work / "out.txt");
    const std::string err = ReadWhole(m_work / "err.txt");
    EXPECT_TRUE(ReadWhole(fresh) == "another program's project") << "the other program's project was replaced";
    const std::string partial = fresh + ".partial-" + std::to_string(pid);
    EXPECT_NE(err.find(fresh + ": the new project was not put in place (another file appeared there during the "
                               "upload); the upload is kept in " + partial),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadWhole(m_work / "out.txt").find("stored "), std::string::npos);
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, partial.c_str()), KSDB_OK);
    UINT points = 0;
    EXPECT_EQ(KSDBCountRecords(db, points, RUNTIME_CLASS(CKSPointRec), nullptr), KSDB_OK);
    EXPECT_EQ(points, 3u);
    KSDBDisconnectFromDatabase(db);
}

// A hang-up or a terminate request during an upload into a new project stops it as
// Ctrl-C does: no new project, no partial file left behind, the project unchanged.
TEST_F(TransferCommandTest, SignalsDuringAnUploadIntoANewProjectLeaveNothing)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TearDown();
        std::filesystem::remove_all(m_panelFiles.Path());
        std::filesystem::create_directories(m_panelFiles.Path());
        const std::string before = ProjectRecords();
        const pid_t pid = StartSlowUploadInto(m_base / "fresh.mdb");
        ::kill(pid, signal);
        const int status = WaitStatus(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
        EXPECT_NE(ReadWhole(m_work / "err.txt").find("the project is unchanged"), std::string::npos)
            << ReadWhole(m_work / "err.txt");
        EXPECT_EQ(FilesStartingWith("fresh.mdb"), std::vector<std::string>{});
        EXPECT_EQ(ProjectRecords(), before);
    }
}

// Once the records are stored the upload has succeeded: Ctrl-C during the
// command's teardown does not turn it into a failure.
TEST_F(TransferCommandTest, CtrlCAfterTheRecordsAreStoredEndsWithSuccess)
{
    for (const std::string& name : PreparedFiles())
        if (name != "SUCCESS.OK")
            std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    const std::string fresh = m_base / "fresh.mdb";
    const pid_t pid = Start({"upload", m_project, kPanel, "--port", "COM5", "--into", fresh});
    ASSERT_TRUE(WaitForText(m_work / "out.txt", "stored ")) << ReadWhole(m_work / "err.txt");
    // Ctrl-C again and again until the command has ended, so that one lands in its
    // last moments whenever they are.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        ::kill(pid, SIGINT);
        ::usleep(500);
    }
    m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ReadWhole(m_work / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(fresh));
}

class NetCommandTest : public TransferCommandTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferCommandTest::SetUp());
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
        ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
        WriteWhole(PanelFolder() + "/SUCCESS.OK", "");
    }

    // Starts the command against a panel that takes every message and answers none,
    // and returns once the command waits for the panel's version.
    pid_t StartWaiting(std::vector<std::string> args)
    {
        m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--net-silent"}, m_panelFiles.Path());
        EXPECT_TRUE(m_sim->Ready()) << m_sim->Line();
        args.insert(args.end(), {"--net", "127.0.0.1:" + std::to_string(m_sim->Port()), "--timeout", "30000"});
        const pid_t pid = Start(args);
        EXPECT_TRUE(WaitForText(m_work / "out.txt", "Get version information from panel."))
            << ReadWhole(m_work / "out.txt") << ReadWhole(m_work / "err.txt");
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
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20)) << "not the 30 s time-out";
    EXPECT_EQ(ProjectRecords(), before);
}

// Ctrl-C over the network: the download's panel stops reading after the version,
// so the download waits for the panel's end; the upload's groups end by silence.
TEST_F(NetCommandTest, CtrlCAtAnyMomentCancelsANetworkTransfer)
{
    for (const std::string& name : PreparedFiles())
        if (name != "SUCCESS.OK")
            std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    TempFolder nothing;
    ASSERT_NO_FATAL_FAILURE(SweepCtrlC("download", {"--software", "1.2", "--net-hang-after", "1"}, nothing.Path(), true));
    ASSERT_NO_FATAL_FAILURE(SweepCtrlC("upload", {"--software", "1.2"}, m_panelFiles.Path(), true));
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

TEST_F(NetCommandTest, NetworkUploadOfADamagedPanelChangesNothing)
{
    m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--software", "1.3"}, m_panelFiles.Path());
    ASSERT_TRUE(m_sim->Ready());
    // A group ends by the panel's silence: a short wait keeps the test short.
    const std::vector<std::string> link{"--net", "127.0.0.1:" + std::to_string(m_sim->Port()), "--timeout", "3000"};
    const std::vector<SDamage> damages = Damages();
    for (const size_t item : {0, 4})
        ExpectDamagedUploadRefused(damages[item], link);
}

}  // namespace transfercommandtest
