// The host's project and settings without the window: the tree's contents, the
// answers the editors get, and what the registry keeps between runs.
#include "HostFixture.h"
#include "HostSettings.h"
#include "records/KSPanelRec.h"
#include "registry/Registry.h"
#include "testing/FolderChanges.h"
#include "protocolinfo/ProtocolInfo.h"

#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace {

using HostProjectTest = HostFixture;

TEST_F(HostProjectTest, TheTreeHoldsEveryPanelWithItsScreensAndPoints)
{
    CHostProject project;
    ASSERT_EQ(project.Open(m_project.c_str()), KSDB_OK);
    std::vector<SHostPanel> panels;
    ASSERT_EQ(project.ReadTree(panels), KSDB_OK);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].name, "GraphicPanel");
    EXPECT_EQ(panels[1].name, "LanguagePanel");
    EXPECT_EQ(panels[2].name, "TextPanel");
    EXPECT_EQ(panels[2].panelType, 4);
    for (const SHostPanel& panel : panels) {
        UINT screens = 0;
        UINT points = 0;
        const CString where = "PanelName = " + KSDBQuoteLiteral(panel.name);
        KSDBCountRecords(project.Database(), screens, RUNTIME_CLASS(CKSScreenRec), where);
        KSDBCountRecords(project.Database(), points, RUNTIME_CLASS(CKSPointRec), where);
        EXPECT_EQ(panel.screens.size(), screens) << panel.name.GetString();
        EXPECT_GT(points, 0u);
    }
}

// The points are counted in one query, by panel, apart from the system points, and
// read by panel and kind in tag order; a project without points counts none.
TEST_F(HostProjectTest, PointsAreCountedAndReadByPanelAndKind)
{
    CHostProject project;
    ASSERT_EQ(project.Open(m_project.c_str()), KSDB_OK);
    // The count holds the page cache small while it walks; the connection's own size
    // comes back.
    const auto cacheSize = [&project] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(project.Database()->GetHandle(), "PRAGMA cache_size", -1, &statement, nullptr);
        const sqlite3_int64 size = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        return size;
    };
    const sqlite3_int64 cache = cacheSize();
    std::map<std::string, SHostPointCount> counts;
    ASSERT_EQ(project.CountPoints(counts), KSDB_OK);
    EXPECT_EQ(cacheSize(), cache);
    EXPECT_NE(cache, 0);
    for (const CString& panel : project.PanelNames()) {
        SCOPED_TRACE(panel.GetString());
        const CString where = "PanelName = " + KSDBQuoteLiteral(panel);
        UINT all = 0;
        KSDBCountRecords(project.Database(), all, RUNTIME_CLASS(CKSPointRec), where);
        std::vector<CString> user;
        std::vector<CString> system;
        ASSERT_EQ(project.ReadPointNames(panel, false, user), KSDB_OK);
        // Panel names compare without regard to case.
        CString lower = panel;
        lower.MakeLower();
        ASSERT_EQ(project.ReadPointNames(lower, true, system), KSDB_OK);
        const SHostPointCount count = counts[CHostProject::PanelKey(panel)];
        EXPECT_EQ(count.user, user.size());
        EXPECT_EQ(count.system, system.size());
        EXPECT_EQ(count.user + count.system, all);
        EXPECT_GT(count.system, 0u);
        EXPECT_TRUE(std::is_sorted(user.begin(), user.end(),
                                   [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; }));
        for (const CString& tag : system)
            EXPECT_TRUE(project.IsReservedTag(tag, panel)) << tag.GetString();
    }
    CHostProject empty;
    ASSERT_EQ(empty.Create((m_work / "empty.mdb").c_str()), KSDB_OK);
    ASSERT_EQ(empty.CountPoints(counts), KSDB_OK);
    EXPECT_TRUE(counts.empty());
}

// The statements a connection runs, with the virtual machine's steps each took
// (SQLite's profile trace): how much a read walks, whatever the machine's speed.
class StatementWork {
public:
    explicit StatementWork(sqlite3* db) : m_db(db) { sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &Profile, this); }
    ~StatementWork() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementWork(const StatementWork&) = delete;
    StatementWork& operator=(const StatementWork&) = delete;
    // The statements whose text names `table`, and their steps together.
    int Statements(const std::string& table) const
    {
        return static_cast<int>(std::count_if(m_runs.begin(), m_runs.end(),
                                              [&](const auto& run) { return run.first.find(table) != std::string::npos; }));
    }
    long long Steps(const std::string& table) const
    {
        long long steps = 0;
        for (const auto& [sql, run] : m_runs)
            if (sql.find(table) != std::string::npos)
                steps += run;
        return steps;
    }

private:
    static int Profile(unsigned, void* self, void* stmt, void*)
    {
        auto* statement = static_cast<sqlite3_stmt*>(stmt);
        static_cast<StatementWork*>(self)->m_runs.emplace_back(
            sqlite3_sql(statement), sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0));
        return 0;
    }
    sqlite3* m_db;
    std::vector<std::pair<std::string, long long>> m_runs;
};

// The tree's point counts come from one statement that walks the points once, how
// many panels there may be: a count per panel walked the key index once a panel
// (no index starts with the panel's name). The same 2,400 points on 2 panels, on 12
// and on 40 cost the same steps within their panels' own rows.
TEST_F(HostProjectTest, PointsAreCountedInOneWalkWhateverTheNumberOfPanels)
{
    constexpr int kPoints = 2400;
    struct Outcome {
        int statements = 0;
        long long steps = 0;
    };
    const auto count = [&](int panels) {
        const std::string path = m_work / ("panels" + std::to_string(panels) + ".mdb");
        CDaoDatabase* db = nullptr;
        EXPECT_EQ(KSDBCreateDatabase(db, path.c_str()), KSDB_OK);
        KSDBRecordList records;
        for (int p = 0; p < panels; ++p) {
            auto* panel = new CKSPanelRec;
            panel->m_TagName.Format("Panel%02d", p);
            panel->m_PanelType = 8;
            records.AddTail(panel);
        }
        EXPECT_EQ(KSDBWriteRecords(db, records, RUNTIME_CLASS(CKSPanelRec), nullptr, nullptr), KSDB_OK);
        while (!records.IsEmpty())
            delete records.RemoveHead();
        for (int i = 0; i < kPoints; ++i) {
            auto* point = new CKSPointRec;
            point->m_TagName.Format("P%05d", i);
            // Every tenth point a system point; the panels' names in any case.
            point->m_PanelName.Format(i % 3 ? "Panel%02d" : "PANEL%02d", i % panels);
            point->m_DeviceName = i % 10 ? "Plc1" : KS_SYSTEM_DEVICE;
            records.AddTail(point);
        }
        EXPECT_EQ(KSDBWriteRecords(db, records, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), KSDB_OK);
        while (!records.IsEmpty())
            delete records.RemoveHead();
        KSDBDisconnectFromDatabase(db);

        CHostProject project;
        EXPECT_EQ(project.Open(path.c_str()), KSDB_OK);
        std::map<std::string, SHostPointCount> counts;
        Outcome outcome;
        {
            StatementWork work(project.Database()->GetHandle());
            EXPECT_EQ(project.CountPoints(counts), KSDB_OK);
            outcome.statements = work.Statements("CKSPointRec");
            outcome.steps = work.Steps("CKSPointRec");
        }
        UINT user = 0, system = 0;
        for (const auto& [panel, number] : counts) {
            user += number.user;
            system += number.system;
        }
        EXPECT_EQ(counts.size(), static_cast<size_t>(panels));
        EXPECT_EQ(user, kPoints * 9u / 10);
        EXPECT_EQ(system, kPoints / 10u);
        return outcome;
    };
    // 40 panels (80 names in two cases) are more than the count compares each row with.
    const Outcome two = count(2);
    for (const int panels : {12, 40}) {
        SCOPED_TRACE(panels);
        const Outcome many = count(panels);
        EXPECT_EQ(two.statements, 1);
        EXPECT_EQ(many.statements, 1);
        EXPECT_LT(many.steps, two.steps * 3 / 2) << two.steps << " steps for 2 panels";
    }
}

// What the editors rely on: the project's panels, a panel's devices, a device's
// driver with its model and protocol, a panel's type, and the reserved tags.
TEST_F(HostProjectTest, TheEditorsQuestionsAreAnswered)
{
    CHostProject project;
    ASSERT_EQ(project.Open(m_project.c_str()), KSDB_OK);
    const std::vector<CString> panels = project.PanelNames();
    EXPECT_EQ(panels, (std::vector<CString>{"GraphicPanel", "LanguagePanel", "TextPanel"}));

    const std::vector<CString> devices = project.DeviceNames("TextPanel");
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(project.DeviceNames("Nobody").empty());

    SHostProtocol protocol;
    ASSERT_TRUE(project.QueryProtocol("TextPanel", devices.front(), protocol));
    ASSERT_NE(protocol.info, nullptr);
    EXPECT_FALSE(protocol.protocolName.IsEmpty());
    EXPECT_NE(protocol.protocolId, 0);
    EXPECT_EQ(protocol.info->GetPLCModelIndex(), protocol.flags);
    SHostProtocol none;
    EXPECT_FALSE(project.QueryProtocol("TextPanel", "NoSuchDevice", none));
    EXPECT_EQ(none.info, nullptr);

    const struct {
        const char* panel;
        int type;
    } types[] = {{"TextPanel", 4}, {"GraphicPanel", 8}, {"LanguagePanel", 9}, {"Nobody", -1}, {"", -1}};
    for (const auto& row : types)
        EXPECT_EQ(project.ScreenType(row.panel), row.type) << row.panel;

    const struct {
        const char* tag;
        const char* panel;
        bool reserved;
    } tags[] = {{"SYS__CK_SECONDS", "TextPanel", true},
                {"sys__ck_seconds", "TextPanel", true},
                {"SYS__CK_SECONDS", "Nobody", false},
                {"Tag", "TextPanel", false},
                {"O'Brien", "TextPanel", false},
                {"", "TextPanel", false}};
    for (const auto& row : tags)
        EXPECT_EQ(project.IsReservedTag(row.tag, row.panel), row.reserved) << row.tag << " on " << row.panel;
}

TEST_F(HostProjectTest, CreatingNeverReplacesAProjectAndAMissingOneIsAnError)
{
    CHostProject project;
    EXPECT_EQ(project.Create(m_project.c_str()), KSDB_PATH_EXISTS);
    EXPECT_FALSE(project.IsOpen());
    EXPECT_NE(project.Open((m_work / "missing.mdb").c_str()), KSDB_OK);
    EXPECT_FALSE(project.IsOpen());
    const std::string fresh = m_work / "fresh.mdb";
    ASSERT_EQ(project.Create(fresh.c_str()), KSDB_OK);
    EXPECT_TRUE(project.IsOpen());
    EXPECT_TRUE(project.PanelNames().empty());
    project.Close();
    EXPECT_EQ(CHostProject::Compact(fresh.c_str()), KSDB_OK);
    EXPECT_EQ(project.Open(fresh.c_str()), KSDB_OK);
}

TEST_F(HostProjectTest, RecentProjectsKeepTheNewestFourWithoutDuplicates)
{
    CRecentProjects recent;
    for (const char* path : {"/p/a.mdb", "/p/b.mdb", "/p/c.mdb", "/p/a.mdb", "/p/d.mdb", "/p/e.mdb"})
        recent.Add(path);
    recent.Save();
    CRecentProjects loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Entries(), (std::vector<CString>{"/p/e.mdb", "/p/d.mdb", "/p/a.mdb", "/p/c.mdb"}));
    loaded.Remove("/p/d.mdb");
    loaded.Save();
    recent.Load();
    EXPECT_EQ(recent.Entries(), (std::vector<CString>{"/p/e.mdb", "/p/a.mdb", "/p/c.mdb"}));
}

TEST_F(HostProjectTest, PlacementAndTransferTargetComeBackAndDamagedValuesAreRefused)
{
    EXPECT_FALSE(SWindowPlacement::Load().valid);
    SWindowPlacement placement;
    placement.left = -40;
    placement.top = 30;
    placement.width = 900;
    placement.height = 700;
    placement.maximized = true;
    placement.Save();
    const SWindowPlacement back = SWindowPlacement::Load();
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.left, -40);
    EXPECT_EQ(back.width, 900);
    EXPECT_TRUE(back.maximized);
    placement.width = 5;
    placement.Save();
    EXPECT_FALSE(SWindowPlacement::Load().valid);

    STransferTarget target;
    target.id = 7;
    target.address = "10.0.0.5";
    target.socketPort = 4400;
    target.timeout = 2500;
    SaveTransferTarget(target);
    const STransferTarget loaded = LoadTransferTarget();
    EXPECT_EQ(loaded.id, 7);
    EXPECT_EQ(loaded.address, "10.0.0.5");
    EXPECT_EQ(loaded.socketPort, 4400u);
    EXPECT_EQ(loaded.timeout, 2500);
    CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Transfer", "PanelId", 999u);
    EXPECT_EQ(LoadTransferTarget().id, 1);
}

// Each group of settings replaces the registry file once when it changes, whatever
// the number of its values, and not at all when it is saved as it stands.
TEST_F(HostProjectTest, EachGroupOfSettingsIsOneWriteAndNoneWhenUnchanged)
{
    CRecentProjects recent;
    SWindowPlacement placement;
    STransferTarget target;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"recent projects", [&] { recent.Add(("/p/" + std::to_string(recent.Entries().size()) + ".mdb").c_str()); },
         [&] { recent.Save(); }},
        {"placement", [&] {
             placement.left += 10;
             placement.top += 10;
             placement.width += 300;
             placement.height += 300;
             placement.maximized = !placement.maximized;
         }, [&] { placement.Save(); }},
        {"transfer target", [&] {
             ++target.id;
             target.port += "1";
             target.address += "2";
             target.socketPort += 3;
             target.timeout += 4;
         }, [&] { SaveTransferTarget(target); }},
    };
    // The folder and its files exist before the watching starts.
    CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\Kestrine Solutions\\Vantrel", "Made", 1u);
    kstest::FolderChanges changes(Registry::Folder().str());
    ASSERT_TRUE(changes.Watching());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            c.change();
            c.save();
            EXPECT_EQ(changes.Count("moved_to HKEY_CURRENT_USER.reg"), 1);
            c.save();
            EXPECT_EQ(changes.Count("moved_to HKEY_CURRENT_USER.reg"), 0);
        }
    }
    recent.Load();
    EXPECT_EQ(recent.Entries(), (std::vector<CString>{"/p/2.mdb", "/p/1.mdb", "/p/0.mdb"}));
}

}  // namespace
