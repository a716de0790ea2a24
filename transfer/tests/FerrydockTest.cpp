// The panel exchange object: its settings, its reports to the host and the state of
// a panel's prepared folder.
#include "PanelSimSupport.h"
#include "database/KSDBErrors.h"
#include "registry/KSRegAccess.h"
#include "toolmere/FileUtils.h"
#include "transfer/Ferrydock.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ferrydocktest {

namespace fs = std::filesystem;

// The constructor tests seed this key and read it back under HKEY_LOCAL_MACHINE, so it must be the
// same path that CFerrydock itself reads and writes.
constexpr const char* kTransferKey = "SOFTWARE\\Kestrine Solutions\\Host Transfer";

// One call of the host callback. The text is held as a string of its own, so a test can look at it
// after the call has returned.
struct SMessage {
    eMessageType type;
    std::string text;
    long value;
};

// The object behind the callback's user pointer. Its answer goes back to the caller of the report,
// so a test that sets it to true can tell a passed-on answer from a plain false.
struct SHost {
    std::vector<SMessage> messages;
    bool answer = false;
};

// The cast holds only if the CFerrydock was given the address of an SHost as its last argument. A
// null text is stored as an empty string, because a std::string cannot be built from null.
bool Record(eMessageType type, const char* text, long value, void* user)
{
    auto* host = static_cast<SHost*>(user);
    host->messages.push_back({type, text ? text : "", value});
    return host->answer;
}

// The dock is handed the addresses of m_database, m_name and m_host. It is declared after them and
// so destroyed before them, which keeps those addresses valid for its whole life.
class FerrydockTest : public testing::Test {
protected:
    // The object is built at the first call, so a test can write the registry or the panel's
    // folder before the constructor runs. Later calls return the same object.
    CFerrydock& Dock()
    {
        if (!m_dock)
            m_dock = std::make_unique<CFerrydock>(&m_database, &m_name, nullptr, &Record, &m_host);
        return *m_dock;
    }
    std::string PanelFolder() const { return m_work / "Line 1"; }
    void MakePanelFolder() const { fs::create_directories(PanelFolder()); }

    ScopedRegistry m_registry;
    TempFolder m_work;
    // Stays null: the constructor takes the address of this pointer, and these tests open no
    // database.
    CDaoDatabase* m_database = nullptr;
    // Doubles as the name of the panel's folder, so it must match the last part of PanelFolder().
    CString m_name = "Line 1";
    SHost m_host;
    std::unique_ptr<CFerrydock> m_dock;
};

// Creation times are the file system's: a file made again until it is newer than
// `than` is installed after it, however coarse the clock.
void CreateNewerThan(const std::string& path, const std::string& than)
{
    FILETIME reference{};
    ASSERT_TRUE(GetFileTime(reference, than.c_str(), ETimeType::Creation));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // Removing first makes a new file with a new creation time; writing over the old one could
        // leave the creation time as it was.
        fs::remove(path);
        WriteWhole(path, "driver");
        FILETIME made{};
        ASSERT_TRUE(GetFileTime(made, path.c_str(), ETimeType::Creation));
        // Joins the two halves into one number so that they compare as a whole: high 1 and low 5
        // give 4294967296 + 5 = 4294967301. The widening must come before the shift, or the high
        // half would be lost.
        const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        // Equal times are not enough, since two files made within one tick of a coarse clock have
        // no order.
        if (ticks(made) > ticks(reference))
            return;
    }
    FAIL() << "the clock did not move on for " << path;
}

TEST_F(FerrydockTest, SettingsAfterConstruction)
{
    EXPECT_EQ(Dock().m_dwTotalLimit, 64000u);
    EXPECT_EQ(Dock().m_dwIndexLimit, 32000u);
    EXPECT_FALSE(Dock().m_bSegmentedMemory);
    for (DWORD limit : Dock().m_dwSegmentLimits)
        EXPECT_EQ(limit, 0u);
    EXPECT_EQ(Dock().GetProgressRange(), 0);
}

// A missing value counts as 32 and is written to the registry; a present one is used but left as
// it is.
TEST_F(FerrydockTest, AddressGranularityFromTheRegistry)
{
    struct SCase {
        bool present;
        DWORD stored;
        WORD used;
    };
    // The last row shows the narrowing to a WORD: 65552 is 65536 + 16, so 16 is used.
    const std::vector<SCase> cases = {{false, 0, 32}, {true, 8, 8}, {true, 65552, 16}};
    for (const SCase& c : cases) {
        ScopedRegistry fresh;
        if (c.present)
            CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kTransferKey, "AddressGranularity", c.stored);
        CFerrydock first(&m_database, &m_name, nullptr, &Record, &m_host);
        EXPECT_EQ(first.GetAddressGranularity(), c.used) << c.stored;
        DWORD written = 0;
        ASSERT_TRUE(CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, kTransferKey, "AddressGranularity", &written));
        // The registry keeps the full number, 65552 in the last row, although the object works
        // with 16.
        EXPECT_EQ(written, c.present ? c.stored : 32u);
        // A second object starts from what the first one left behind. In the first row that is the
        // 32 which the first constructor wrote.
        CFerrydock second(&m_database, &m_name, nullptr, &Record, &m_host);
        EXPECT_EQ(second.GetAddressGranularity(), c.used);
    }
}

TEST_F(FerrydockTest, ReportsReachTheCallback)
{
    // With the callback answering true, each EXPECT_TRUE below proves that the answer travels back
    // through that overload.
    m_host.answer = true;
    EXPECT_TRUE(Dock().Report(mtInformation, "plain"));
    EXPECT_TRUE(Dock().ReportProgress(mtWarning, "%s has %d points", "Line 1", 12));
    // Gives error 3265 a text to be found by its code. Code 987654 has none, so its report falls
    // back to the general sentence with the number in it.
    KSDBStoreErrorText(3265, "Item not found in this collection.");
    EXPECT_TRUE(Dock().ReportProgress(3265u));
    EXPECT_TRUE(Dock().ReportProgress(987654u));
    ASSERT_EQ(m_host.messages.size(), 4u);
    EXPECT_EQ(m_host.messages[0].type, mtInformation);
    EXPECT_EQ(m_host.messages[0].text, "plain");
    EXPECT_EQ(m_host.messages[1].type, mtWarning);
    EXPECT_EQ(m_host.messages[1].text, "Line 1 has 12 points");
    EXPECT_EQ(m_host.messages[2].type, mtError);
    EXPECT_EQ(m_host.messages[2].text, "Item not found in this collection.");
    EXPECT_EQ(m_host.messages[3].type, mtError);
    EXPECT_EQ(m_host.messages[3].text, "Unknown database error, error code '987654'");
    for (const SMessage& m : m_host.messages)
        EXPECT_EQ(m.value, 0);
}

TEST_F(FerrydockTest, ReportsWithoutCallbackAskNothing)
{
    // Without a callback nobody can answer, so a report returns false; a null text and an unknown
    // error code are accepted all the same.
    CFerrydock silent(&m_database, &m_name, nullptr, nullptr, nullptr);
    EXPECT_FALSE(silent.Report(mtProgressStep, nullptr));
    EXPECT_FALSE(silent.ReportProgress(987654u));
}

TEST_F(FerrydockTest, FilePathsStayInsideTheFolder)
{
    // The panel's name becomes one folder below the base, so a name that is empty, is a parent
    // reference or holds either kind of slash gives no path at all. A null file name asks for the
    // folder itself.
    struct SCase {
        const char* panel;
        const char* file;
        std::string expected;
    };
    const std::vector<SCase> cases = {
        {"Line 1", "DB0001.zdb", "/base/Line 1/DB0001.zdb"},
        {"Line 1", nullptr, "/base/Line 1"},
        {"..", "DB0001.zdb", ""},
        {"../../etc", nullptr, ""},
        {"a/b", nullptr, ""},
        {"a\\b", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const SCase& c : cases) {
        CString name = c.panel;
        CFerrydock dock(&m_database, &name, nullptr, &Record, &m_host);
        // Filled beforehand so that a refused name is seen to clear the result, not merely to
        // leave it untouched.
        CString out = "stale";
        dock.BuildFilePath(out, "/base", c.file);
        EXPECT_EQ(out.str(), c.expected) << c.panel;
    }
}

TEST_F(FerrydockTest, StatusFileAgainstTheDatabaseTime)
{
    MakePanelFolder();
    CTime now = CTime::GetCurrentTime();
    EXPECT_TRUE(Dock().NeedtoPrepare(m_work.Path().c_str(), nullptr, now)) << "no status file";
    Dock().CreateStatusFile(m_work.Path().c_str());
    ASSERT_TRUE(fs::exists(PanelFolder() + "/SUCCESS.OK"));
    EXPECT_EQ(fs::file_size(PanelFolder() + "/SUCCESS.OK"), 0u);

    // The comparison starts from the file's own write time, not from the clock. The spans are 100
    // seconds, far more than the one-second steps of a CTime.
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(written, (PanelFolder() + "/SUCCESS.OK").c_str(), ETimeType::LastWrite));
    const CTime status(written);
    CTime before = status - CTimeSpan(0, 0, 0, 100);
    CTime after = status + CTimeSpan(0, 0, 0, 100);
    // A database changed before the status file was written needs no new preparation; one changed
    // after it does.
    EXPECT_FALSE(Dock().NeedtoPrepare(m_work.Path().c_str(), nullptr, before));
    EXPECT_TRUE(Dock().NeedtoPrepare(m_work.Path().c_str(), nullptr, after));
}

TEST_F(FerrydockTest, ProtocolInstalledAfterTheCopy)
{
    MakePanelFolder();
    TempFolder installed;
    // The folder of the installed protocols is looked up in the registry, so the test points that
    // entry at its own folder.
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location",
                               "Location", installed.Path().c_str());
    WriteWhole(installed / "P12_1.pro", "driver");
    ASSERT_NO_FATAL_FAILURE(CreateNewerThan(PanelFolder() + "/P12_1.pro", installed / "P12_1.pro"));
    Dock().CreateStatusFile(m_work.Path().c_str());
    // A database time older than the status file rules out the database as a reason to prepare,
    // which leaves the protocol file as the only one.
    CTime before = CTime::GetCurrentTime() - CTimeSpan(0, 0, 0, 100);
    EXPECT_FALSE(Dock().NeedtoPrepare(m_work.Path().c_str(), nullptr, before)) << "copy newer than install";

    // Only the installed driver changes here. The status file and the database time stay as they
    // were, so the new answer comes from the driver's creation time.
    ASSERT_NO_FATAL_FAILURE(CreateNewerThan(installed / "P12_1.pro", PanelFolder() + "/P12_1.pro"));
    EXPECT_TRUE(Dock().NeedtoPrepare(m_work.Path().c_str(), nullptr, before)) << "installed again";
}

TEST_F(FerrydockTest, DeleteAllFilesKeepsSubfolders)
{
    MakePanelFolder();
    for (const char* name : {"DB0001.zdb", "DB0001.idx", "SUCCESS.OK", "P12_1.pro"})
        WriteWhole(PanelFolder() + "/" + name, "x");
    fs::create_directories(PanelFolder() + "/keep");
    WriteWhole(PanelFolder() + "/keep/inside.txt", "x");
    WriteWhole(m_work / "beside.txt", "x");

    Dock().DeleteAllFiles(m_work.Path().c_str(), false);
    std::vector<std::string> left;
    // The iterator does not descend, so the list holds the direct entries only; the file inside
    // the kept folder is checked by itself.
    for (const auto& entry : fs::directory_iterator(PanelFolder()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep"});
    EXPECT_TRUE(fs::exists(PanelFolder() + "/keep/inside.txt"));
    EXPECT_TRUE(fs::exists(m_work / "beside.txt"));
}

// The status file is the first to go: a kill while the folder is emptied must not
// leave it beside a half-deleted folder. Whether the folder is whole is then told.
TEST_F(FerrydockTest, DeleteAllFilesTakesTheStatusFileFirst)
{
    MakePanelFolder();
    for (const char* name : {"DB0000.zdb", "DB0000.IDX", "DB0002.zdb", "DB0002.IDX", "SUCCESS.OK"})
        WriteWhole(PanelFolder() + "/" + name, "x");
    CString reason;
    EXPECT_TRUE(Dock().IsPreparedFolderWhole(m_work.Path().c_str(), reason)) << reason.GetString();

    // Non-blocking, so that the read below returns at once if no deletion was seen and the test
    // fails instead of hanging. The watch has to be in place before the deletion, as earlier
    // events are not reported.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, PanelFolder().c_str(), IN_DELETE), 0);
    Dock().DeleteAllFiles(m_work.Path().c_str(), false);
    // The bytes are read as inotify_event structures, so the buffer needs their alignment.
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    ASSERT_GT(got, 0);
    // Events are queued in the order they happened, so the first one names the first file deleted.
    const auto* first = reinterpret_cast<const inotify_event*>(events);
    EXPECT_STREQ(first->name, "SUCCESS.OK");

    struct Case {
        std::vector<const char*> files;
        bool whole;
    };
    // Whole means a status file, a DB0002 pair and no packed file or index without its partner.
    // The index may be spelt in either case, as the last row shows.
    const std::vector<Case> cases{
        {{"DB0000.zdb", "DB0000.IDX", "DB0002.zdb", "DB0002.IDX"}, false},
        {{"DB0000.zdb", "DB0002.zdb", "DB0002.IDX", "SUCCESS.OK"}, false},
        {{"DB0000.IDX", "DB0002.zdb", "DB0002.IDX", "SUCCESS.OK"}, false},
        {{"DB0001.zdb", "DB0001.IDX", "SUCCESS.OK"}, false},
        {{"DB0002.zdb", "DB0002.idx", "SUCCESS.OK"}, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(PanelFolder());
        MakePanelFolder();
        for (const char* name : c.files)
            WriteWhole(PanelFolder() + "/" + name, "x");
        EXPECT_EQ(Dock().IsPreparedFolderWhole(m_work.Path().c_str(), reason), c.whole) << c.files.size();
    }
}

TEST_F(FerrydockTest, DeleteAllFilesOfTheLocalRuntime)
{
    TempFolder runtime;
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location",
                               "Location", runtime.Path().c_str());
    fs::create_directories(runtime / "10");
    // Removal goes by name and not by extension: DB0010.zdb goes, while DB0011.zdb in the same
    // folder stays.
    const std::vector<std::string> removed = {"DB0000.idx", "DB0000.zdb", "DB0010.idx", "DB0010.zdb",
                                              "Pins.csv",   "AlarmLog.csv", "EventLog.csv", "OPC Server.kos",
                                              "OPC Server.csv"};
    for (const std::string& name : removed)
        WriteWhole(runtime / ("10/" + name), "x");
    WriteWhole(runtime / "10/DB0011.zdb", "x");
    WriteWhole(runtime / "10/Settings.ini", "x");

    Dock().DeleteAllFiles(m_work.Path().c_str(), false);
    EXPECT_TRUE(fs::exists(runtime / "10/Pins.csv")) << "only the panel's folder without the switch";
    Dock().DeleteAllFiles(m_work.Path().c_str(), true);
    for (const std::string& name : removed)
        EXPECT_FALSE(fs::exists(runtime / ("10/" + name))) << name;
    EXPECT_TRUE(fs::exists(runtime / "10/DB0011.zdb"));
    EXPECT_TRUE(fs::exists(runtime / "10/Settings.ini"));
}

TEST_F(FerrydockTest, InitExchangeCreatesTheLinksOnce)
{
    InitExchange();
    // Plain pointers are kept to compare against later: a second InitExchange must leave the same
    // two objects in place, since others may hold them.
    CHostTransferInterface* standard = CFerrydock::m_aupPanelCom;
    CHostTransferInterface* fast = CFerrydock::m_aupFastPanelCom;
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(fast, nullptr);
    EXPECT_NE(standard, fast);
    EXPECT_FALSE(CFerrydock::m_auWatcher.IsNull()) << "a watcher over both links";
    InitExchange();
    EXPECT_EQ(CFerrydock::m_aupPanelCom.Get(), standard);
    EXPECT_EQ(CFerrydock::m_aupFastPanelCom.Get(), fast);
    ExitExchange();
    EXPECT_EQ(CFerrydock::m_aupPanelCom.Get(), standard) << "the links stay until the library unloads";
}

}  // namespace ferrydocktest
