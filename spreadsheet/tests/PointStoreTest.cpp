// The point store: loading with filter, order and progress, keyed rows, and the save
// with its internal-point check, in one transaction that a kill cannot split.
#include "GridellaStrings.h"
#include "SheetFixture.h"

#include "dao/testing/RowCounter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Seeds the sheet's database with three device points on two panels and one system point, and lets
// each test build a store over m_owner. Filter and order are read from m_owner.record, so a test
// sets them before LoadPoints. The usual path is load, edit rows in memory, SavePoints, then
// compare the table itself with what was expected; m_ui.Texts() shows which messages the user
// would have seen on the way.
class PointStoreTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // Pump2 goes in before Pump1, so a list that starts with Pump1 proves the sort order was
        // applied and not the order of writing.
        WritePoint("Pump2", "Line1");
        WritePoint("Pump1", "Line1");
        WritePoint("Valve", "Line2");
        // Clock tells the loads apart: a load without a filter leaves it out, one filtered to
        // Line1 brings it in. It also shows that a save leaves alone a row the sheet did not load.
        WritePoint("Clock", "Line1", KS_SYSTEM_DEVICE);
        m_owner.record.sortOrder = "PanelName, TagName";
    }
    // Writes a panel of n points T000 ... and makes it the sheet's filter.
    void ShowPanelOf(int points, const char* panel)
    {
        for (int i = 0; i < points; ++i) {
            CString tag;
            // The zero padding keeps text order equal to number order for up to 1000 points, so
            // T002 sorts before T010.
            tag.Format("T%03d", i);
            WritePoint(tag, panel);
        }
        m_owner.record.pointFilter.Format("PanelName='%s'", panel);
    }
};

// With no filter set, three of the four seeded points come back. Sorted by panel they form two
// runs, Pump1 and Pump2 on Line1 and then Valve on Line2, which is why two type requests are
// expected.
TEST_F(PointStoreTest, LoadsTheWholeProjectWithoutSystemPoints)
{
    CPointStore store(&m_owner);
    RecordingProgress progress;
    EXPECT_TRUE(store.LoadPoints(&progress));
    EXPECT_EQ((std::vector<std::string>{"Pump1", "Pump2", "Valve"}), Tags(store));
    EXPECT_EQ(3, store.GetLoadedCount());
    EXPECT_EQ(CString("Line2"), store.GetLastPanel());
    EXPECT_EQ(0, progress.low);
    EXPECT_EQ(3, progress.high);
    EXPECT_EQ(100, progress.step);
    EXPECT_EQ(3, progress.pos);
    // Loading alone must not make the sheet look edited.
    EXPECT_FALSE(store.IsModified());
    // The host is asked a panel's type once per run of its points.
    EXPECT_EQ(2, m_owner.CountOf(APPN_GETSCREENTYPE));
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(PointStoreTest, LoadsOnePanelInTheRecordsOrder)
{
    // An internal point is loaded like any other; only the descending sort puts Alarm last.
    WritePoint("Alarm", "Line1", KS_INTERNAL_DEVICE);
    m_owner.record.pointFilter = "PanelName='Line1'";
    m_owner.record.sortOrder = "TagName DESC";
    CPointStore store(&m_owner);
    EXPECT_TRUE(store.LoadPoints(nullptr));
    // The filter is taken as it is: the system point of the panel comes too.
    EXPECT_EQ((std::vector<std::string>{"Pump2", "Pump1", "Clock", "Alarm"}), Tags(store));
}

TEST_F(PointStoreTest, AnEmptyLoadReturnsNothingQuietly)
{
    m_owner.record.pointFilter = "PanelName='Nowhere'";
    CPointStore empty(&m_owner);
    // False here means that no row matched, not that something failed, so no message goes with it.
    EXPECT_FALSE(empty.LoadPoints(nullptr));
    EXPECT_EQ(0, empty.GetLoadedCount());
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(PointStoreTest, ProgressStepsOncePerHundredRecords)
{
    ShowPanelOf(250, "Big");
    CPointStore store(&m_owner);
    RecordingProgress progress;
    EXPECT_TRUE(store.LoadPoints(&progress));
    EXPECT_EQ(250, progress.high);
    // 250 records hold two whole hundreds, hence two steps; the remaining 50 are covered by the
    // final position of 250.
    EXPECT_EQ(2, progress.steps);
    EXPECT_EQ(250, progress.pos);

    RecordingProgress saving;
    // The removed row no longer counts towards the bar, so the save's range is 249. The range
    // covers the rows still on the sheet, although the deletion is the only change waiting to be
    // saved.
    store.RemoveAt(0);
    EXPECT_EQ(KSDB_OK, store.SavePoints(&saving));
    EXPECT_EQ(249, saving.high);
    EXPECT_EQ(2, saving.steps);
    EXPECT_EQ(249, saving.pos);
}

// A bar that records what the load tells it, and draws its steps from the given one
// on (counting from 0): a bar drawn once a frame does not draw the steps of a load's
// first frame.
struct SeenFromProgress : CSheetProgress {
    explicit SeenFromProgress(int first) : seenFrom(first) {}
    void SetRange32(int, int high) override { events.emplace_back("range", high); }
    // The step size is left out of the events, so the expected lists hold ranges, steps and
    // positions only.
    void SetStep(int) override {}
    void StepIt() override
    {
        events.emplace_back("step", 0);
        ++steps;
    }
    void SetPos(int pos) override { events.emplace_back("pos", pos); }
    // With seenFrom 0 this is true before the first step; with 1 it turns true once StepIt has run
    // once; with the largest int it stays false for the whole load.
    bool ShowsNextStep() const override { return steps >= seenFrom; }
    int seenFrom;
    int steps = 0;
    std::vector<std::pair<std::string, int>> events;
};

// The statements that count, as the connection runs them.
int CountStatement(unsigned, void* counted, void*, void* sql)
{
    // For a statement event SQLite passes the SQL text as the fourth argument. The search minds
    // case, so a statement spelling it COUNT(*) would not be counted.
    if (std::string(static_cast<const char*>(sql)).find("Count(*)") != std::string::npos)
        ++*static_cast<int*>(counted);
    return 0;
}

// The count for the bar's range waits for a step that is seen; a load over before
// takes the points it read as its range, and counts nothing.
TEST_F(PointStoreTest, TheRangesCountWaitsForAStepThatIsSeen)
{
    ShowPanelOf(250, "Big");
    // Serves twice: as the range's upper end while the number of records is unknown, and as a step
    // number that no load here reaches.
    constexpr int kOpen = std::numeric_limits<int>::max();
    using Events = std::vector<std::pair<std::string, int>>;
    // With 0 the count runs first and the range is right from the start. With 1 the range starts
    // open; after the first step the count gives 250, and position 100 is set again because the
    // range changed under it. In the last case no step is seen, so the 250 points read become the
    // range without a count.
    const struct {
        int seenFrom;
        int counts;
        Events events;
    } cases[] = {
        {0, 1, {{"range", 250}, {"step", 0}, {"step", 0}, {"pos", 250}}},
        {1, 1, {{"range", kOpen}, {"step", 0}, {"range", 250}, {"pos", 100}, {"step", 0}, {"pos", 250}}},
        {kOpen, 0, {{"range", kOpen}, {"step", 0}, {"step", 0}, {"range", 250}, {"pos", 250}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seenFrom);
        CPointStore store(&m_owner);
        SeenFromProgress progress(c.seenFrom);
        int counts = 0;
        sqlite3_trace_v2(m_db->GetHandle(), SQLITE_TRACE_STMT, &CountStatement, &counts);
        EXPECT_TRUE(store.LoadPoints(&progress));
        // The trace holds the address of counts, which dies at the end of this round, so it has to
        // be switched off before then. It also keeps later statements out of the count.
        sqlite3_trace_v2(m_db->GetHandle(), 0, nullptr, nullptr);
        EXPECT_EQ(250, store.GetCount());
        EXPECT_EQ(c.counts, counts);
        EXPECT_EQ(c.events, progress.events);
    }
}

using kstest::RowCounter;

TEST_F(PointStoreTest, TheLoadReadsItsRowsInOneWalk)
{
    KSDBRecordList points;
    for (int i = 0; i < 300; ++i) {
        CString tag;
        // Tags are written from T299 down to T000, so the load cannot get the expected order just
        // by reading rows in the order they were written.
        tag.Format("T%03d", 299 - i);
        points.AddTail(NewPoint(tag, "Big"));
    }
    ASSERT_EQ(KSDB_OK, KSDBWriteRecords(m_db, points, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr));
    // The write leaves the records with the caller, so the list is emptied and its points deleted
    // here.
    while (!points.IsEmpty())
        delete points.RemoveHead();
    m_owner.record.pointFilter = "PanelName='Big'";
    m_owner.record.sortOrder = "TagName";
    CPointStore store(&m_owner);
    RecordingProgress progress;
    // Created after the writes and just before the load, so that the limit below measures the load
    // alone.
    RowCounter counter(m_db->GetHandle());
    ASSERT_TRUE(store.LoadPoints(&progress));
    ASSERT_EQ(300, store.GetCount());
    EXPECT_EQ("T000", Tags(store).front());
    EXPECT_EQ("T299", Tags(store).back());
    // The third step falls exactly on the last record: a full hundred counts even when nothing
    // follows it.
    EXPECT_EQ(3, progress.steps);
    // Each row stepped to once (and a few for the count and the table's
    // description); taking the row ids first would step through every row twice.
    EXPECT_LT(counter.Rows(), 300 + 50);
}

// Every stored field of every point, as the table holds it (keys and blob bytes).
std::vector<std::string> StoredRows(CDaoDatabase* db)
{
    std::vector<std::string> rows;
    sqlite3_stmt* select = nullptr;
    // EXPECT is used because ASSERT cannot return from a function that has a result. If the
    // prepare fails, select stays null, the loop ends at once and the list comes back empty. The
    // blob is read as hex so that zero bytes cannot cut the text short.
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db->GetHandle(),
                                            "SELECT PanelName || '/' || TagName || '/' || DeviceName || '/' || "
                                            "hex(Blob) FROM CKSPointRec ORDER BY PanelName, TagName",
                                            -1, &select, nullptr));
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    return rows;
}

TEST_F(PointStoreTest, TheSaveAfterALoadWritesEveryFieldAsStored)
{
    // Points as the panel's type keeps them, so that the load changes nothing.
    m_owner.screenTypes["Line3"] = 7;
    m_owner.record.pointFilter = "PanelName='Line3'";
    for (int i = 0; i < 6; ++i) {
        CString tag;
        tag.Format("Rich%d", i);
        // The six points differ on purpose. Odd ones use Plc1, 16-bit signed data and scaling,
        // even ones Plc2 and float without scaling. Points 1 and 5 also carry an event, so point 3
        // has scaling without an event. This way both present and absent optional parts go through
        // the load and save.
        std::unique_ptr<CKSPointRec> point(NewPoint(tag, "Line3", i % 2 ? "Plc1" : "Plc2",
                                                    "A described point"));
        point->m_PanelType = 7;
        point->m_DataType = i % 2 ? CKSPointRec::e16Signed : CKSPointRec::eFloat;
        point->m_Address.Format("N7:%d", i);
        point->m_PollAlways = i % 2;
        point->m_PollRate = 100 * i;
        point->m_ReadWriteStatus = i % 3 == 0;
        point->m_FloatPrecision = static_cast<WORD>(i);
        point->m_Ordering = static_cast<BYTE>(i % 2);
        point->m_Messages.Add("Stopped");
        point->m_Messages.Add("Running");
        point->m_MessageAlarms.Add(0);
        point->m_MessageAlarms.Add(static_cast<DWORD>(i % 2));
        if (i % 2) {
            point->m_Scaling.m_bUsed = 1;
            point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{0, 100.0 * i, 0, 4095});
        }
        if (i == 1 || i == 5)
            point->m_Events.Add(new CKSEvent);
        ASSERT_EQ(KSDB_OK, KSDBWriteRecord(m_db, point.get())) << i;
    }
    const std::vector<std::string> before = StoredRows(m_db);
    // Six points written here and the four from the fixture.
    ASSERT_EQ(before.size(), 10u);

    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    ASSERT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_EQ(before, StoredRows(m_db));

    // An edit changes its own row and nothing else.
    CKSPointRec* point = nullptr;
    ASSERT_TRUE(store.GetRowPoint(0, point));
    ASSERT_EQ(CString("Rich0"), point->m_TagName);
    // The text is changed directly in the point the store handed out. Clearing the stored mark
    // afterwards is what tells the store that this row needs writing.
    point->m_Description = "Edited";
    store.ClearStoredMark("Rich0", "Line3");
    ASSERT_EQ(KSDB_OK, store.SavePoints(nullptr));
    const std::vector<std::string> after = StoredRows(m_db);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // rfind from position 0 is a prefix test. The edit leaves the keys alone, so both lists
        // have the same order and can be compared by index, and the difference in Rich0 must lie
        // in its blob.
        if (before[i].rfind("Line3/Rich0/", 0) == 0)
            EXPECT_NE(before[i], after[i]);
        else
            EXPECT_EQ(before[i], after[i]) << i;
    }
    const std::vector<std::string> stored = StoredIn(m_db);
    EXPECT_NE(std::find(stored.begin(), stored.end(), "Line3/Rich0/Plc2/Edited"), stored.end());
    EXPECT_TRUE(m_ui.Texts().empty());
}

// The points are stored for panel type 6 with text data, while the host now says the panel is type
// 0. The load changes the data type in memory, tells the user once for all three points, and does
// not count this as an edit.
TEST_F(PointStoreTest, DataAPanelCannotKeepIsReportedOnce)
{
    for (const char* tag : {"T1", "T2", "T3"}) {
        std::unique_ptr<CKSPointRec> point(NewPoint(tag, "Small", KS_INTERNAL_DEVICE));
        point->m_PanelType = 6;
        point->m_DataType = CKSPointRec::eText;
        ASSERT_EQ(KSDB_OK, KSDBWriteRecord(m_db, point.get()));
    }
    m_owner.screenTypes["Small"] = 0;
    m_owner.record.pointFilter = "PanelName='Small'";
    CPointStore store(&m_owner);
    EXPECT_TRUE(store.LoadPoints(nullptr));
    ASSERT_EQ(1u, m_ui.Texts().size());
    // Find returns 0 only when the message begins with this text.
    EXPECT_EQ(0, m_ui.Texts()[0].Find("3 points contained data incompatable"));
    EXPECT_EQ(1, m_owner.CountOf(APPN_GETSCREENTYPE));
    EXPECT_FALSE(store.IsModified());
    CKSPointRec* point = nullptr;
    ASSERT_TRUE(store.GetRowPoint(0, point));
    EXPECT_EQ(CKSPointRec::e16Unsigned, point->m_DataType);
}

TEST_F(PointStoreTest, RowPlacesAndDatabaseLookups)
{
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    EXPECT_TRUE(store.ExistsInDatabase("pump1", "LINE1"));
    EXPECT_FALSE(store.ExistsInDatabase("Pump9", "Line1"));

    // The loaded order is Pump1, Pump2, Valve, so swapping rows 0 and 2 leaves Pump2 in the
    // middle.
    store.SwapRows(0, 2);
    EXPECT_EQ((std::vector<std::string>{"Valve", "Pump2", "Pump1"}), Tags(store));
    // A successful insert hands the row to the store, so the test does not delete it.
    auto* row = new CAnPointContainer("Extra", &m_owner, NewPoint("Extra", "Line1"), -1);
    EXPECT_TRUE(store.InsertRowBefore(row, "Pump2", "Line1", "Extra", "Line1"));
    EXPECT_EQ((std::vector<std::string>{"Valve", "Extra", "Pump2", "Pump1"}), Tags(store));
    EXPECT_TRUE(store.FindPoint("EXTRA", "line1"));
    // With no row to insert before, the insert is refused and the row stays the caller's. That is
    // why an object on the stack can be used here.
    CItemContainer plain;
    EXPECT_FALSE(store.InsertRowBefore(&plain, "Nothing", "Line1", "X", "Line1"));

    EXPECT_TRUE(store.ClearStoredMark("Valve", "Line2"));
    EXPECT_FALSE(store.SetStoredMark("Nothing", "Line2"));
    EXPECT_TRUE(store.IsModified());
}

TEST_F(PointStoreTest, RowsAreKeyedByPanelAndTagWithoutRegardToCase)
{
    CPointStore store(&m_owner);
    // AB on p is the same key as Ab on P and is refused. C on A_B and B_C on A would both read
    // A_B_C if panel and tag were simply joined with an underscore, yet they must stay two rows.
    // The same tag on another panel is a new row too, so four of the five are added.
    struct Add {
        const char* tag;
        const char* panel;
        BOOL added;
    } adds[] = {{"Ab", "P", TRUE}, {"AB", "p", FALSE}, {"C", "A_B", TRUE}, {"B_C", "A", TRUE}, {"Ab", "Q", TRUE}};
    for (const Add& a : adds) {
        CKSPointRec* point = NewPoint(a.tag, a.panel);
        BOOL added = store.AddPoint(a.tag, a.panel, &m_owner, point, -1, -1);
        EXPECT_EQ(a.added, added) << a.tag << "/" << a.panel;
        if (!added)
            delete point;  // a refused point stays the caller's
    }
    EXPECT_EQ(4, store.GetCount());
    EXPECT_TRUE(store.FindPoint("aB", "P"));
    EXPECT_TRUE(store.SelectPoint("c", "a_b"));
    EXPECT_FALSE(store.SelectIndex(9));
    // A row made without a point takes the frame's new-point panel and device.
    m_owner.record.defaultPanel = "Line9";
    m_owner.record.defaultDevice = "Plc9";
    // Without a given point the store makes one itself. The 0 puts it in the first row, where it
    // is fetched back below, and the 6 becomes its panel type.
    EXPECT_TRUE(store.AddPoint("New", "Line9", &m_owner, nullptr, 0, 6));
    CKSPointRec* fresh = nullptr;
    ASSERT_TRUE(store.GetRowPoint(0, fresh));
    EXPECT_EQ(CString("Plc9"), fresh->m_DeviceName);
    EXPECT_EQ(6, fresh->m_PanelType);
}

TEST_F(PointStoreTest, SaveWritesRenamesRemovalsAndAdditions)
{
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    store.RenameRowTag("Pump1", "Pump1a", "Line1");
    // Changing the panel moves the stored row: after the save Valve is found under Line3 and no
    // longer under Line2. A key that is not on the sheet gives false.
    EXPECT_TRUE(store.ChangeRowKey("Valve", "Line2", "Valve", "Line3"));
    EXPECT_FALSE(store.ChangeRowKey("Nothing", "Line2", "X", "Y"));
    ASSERT_TRUE(store.SelectPoint("Pump2", "Line1"));
    // Row 1 is Pump2, because the rename of Pump1 kept its place in the list.
    ASSERT_TRUE(store.RemoveAt(1));
    ASSERT_TRUE(store.AddPoint("Fan", "Line1", &m_owner, NewPoint("Fan", "Line1"), -1, -1));
    // Added and removed before any save: not in the database, dropped at the save.
    ASSERT_TRUE(store.AddPoint("Ghost", "Line1", &m_owner, NewPoint("Ghost", "Line1"), -1, -1));
    ASSERT_TRUE(store.RemoveAt(store.GetCount() - 1));
    // Renamed twice: the intermediate key never reached the database.
    store.RenameRowTag("Fan", "Fan2", "Line1");
    store.RenameRowTag("Fan2", "Fan3", "Line1");
    EXPECT_TRUE(store.IsModified());

    EXPECT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_TRUE(store.GetSaveAccepted());
    // Pump2, Ghost and the passing names Fan and Fan2 are absent. Clock is still there because the
    // unfiltered load did not take it, so the save had no reason to touch it.
    EXPECT_EQ((std::vector<std::string>{"Line1/Clock/__System__/", "Line1/Fan3/Plc1/", "Line1/Pump1a/Plc1/",
                                        "Line3/Valve/Plc1/"}),
              Stored());
    EXPECT_FALSE(store.IsModified());
    EXPECT_EQ(0, store.GetDeleteCount());
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(PointStoreTest, ClearAllRowsDeletesEverythingAtTheSave)
{
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    // The rows leave the sheet at once, but the database keeps them until SavePoints.
    store.ClearAllRows();
    EXPECT_EQ(0, store.GetCount());
    EXPECT_EQ(nullptr, store.GetCurrent());
    EXPECT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Line1/Clock/__System__/"}), Stored());
}

// Starts five below the limit, with 95 internal points on Line1 beside Pump1, Pump2 and Clock,
// which do not count as internal. Tests can then go just over the limit or exactly up to it.
class InternalLimitTest : public PointStoreTest {
protected:
    void SetUp() override
    {
        PointStoreTest::SetUp();
        // Panel type 0 allows 100 internal points.
        m_owner.screenTypes["Line1"] = 0;
        for (int i = 0; i < 95; ++i) {
            CString tag;
            tag.Format("I%02d", i);
            WritePoint(tag, "Line1", KS_INTERNAL_DEVICE);
        }
        m_owner.record.pointFilter = "PanelName='Line1'";
    }
};

TEST_F(InternalLimitTest, OverTheLimitNothingIsWrittenOrDeleted)
{
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    ASSERT_TRUE(store.SelectPoint("Pump1", "Line1"));
    for (int i = 0; i < store.GetCount(); ++i) {
        CKSPointRec* point = nullptr;
        // RemoveAt moves the later rows up, so the loop passes over one row after it. Only one row
        // has this tag, so nothing is missed.
        if (store.GetRowPoint(i, point) && point->m_TagName == "Pump1")
            store.RemoveAt(i);
    }
    for (int i = 0; i < 6; ++i) {
        CString tag;
        tag.Format("New%d", i);
        ASSERT_TRUE(store.AddPoint(tag, "Line1", &m_owner, NewPoint(tag, "Line1", KS_INTERNAL_DEVICE), -1, -1));
    }
    const std::vector<std::string> before = Stored();

    // 95 stored and 6 new internal points make 101, one too many. The refusal still returns
    // KSDB_OK, as no database call failed, so a caller must also ask GetSaveAccepted to know
    // whether anything was written.
    EXPECT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_FALSE(store.GetSaveAccepted());
    ASSERT_EQ(1u, m_ui.Texts().size());
    EXPECT_EQ(CString("Panel ' Line1' is limited to 100 internal points. Limit Exceeded by 1\n"), m_ui.Texts()[0]);
    EXPECT_EQ(before, Stored());
    EXPECT_EQ(1, store.GetDeleteCount());
    EXPECT_TRUE(store.IsModified());

    // Back under the limit, the kept deletion goes through with the rest.
    ASSERT_TRUE(store.SelectPoint("New5", "Line1"));
    store.RemoveAt(store.GetCount() - 1);
    EXPECT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_TRUE(store.GetSaveAccepted());
    // Five new points remain and Pump1 is deleted: 99 rows before, 103 after.
    EXPECT_EQ(before.size() + 5 - 1, Stored().size());
}

TEST_F(InternalLimitTest, AnEditedStoredPointCountsOnce)
{
    for (int i = 95; i < 100; ++i) {
        CString tag;
        tag.Format("I%02d", i);
        WritePoint(tag, "Line1", KS_INTERNAL_DEVICE);
    }
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    // Every internal point changed: still exactly the limit.
    for (int i = 0; i < 100; ++i) {
        CString tag;
        tag.Format("I%02d", i);
        ASSERT_TRUE(store.ClearStoredMark(tag, "Line1"));
    }
    // The edited points exist both in the table and on the sheet. Adding up the two would give 200
    // and wrongly refuse the save.
    EXPECT_EQ(100, store.CountInternalPoints("LINE1", true));
    EXPECT_TRUE(store.CheckInternalPointLimits());
    EXPECT_EQ(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_TRUE(store.GetSaveAccepted());
    EXPECT_TRUE(m_ui.Texts().empty());

    // A device spelt in another case is not internal on the sheet.
    ASSERT_TRUE(store.AddPoint("Odd", "Line1", &m_owner, NewPoint("Odd", "Line1", "__internal__"), -1, -1));
    EXPECT_EQ(100, store.CountInternalPoints("Line1", false));
}

TEST_F(PointStoreTest, AFailedWriteLeavesTheDatabaseAndTheDeleteList)
{
    CPointStore store(&m_owner);
    ASSERT_TRUE(store.LoadPoints(nullptr));
    ASSERT_TRUE(store.RemoveAt(0));
    // Longer than the tag column allows: the write is refused.
    const CString tooLong(std::string(300, 'X').c_str());
    ASSERT_TRUE(store.AddPoint(tooLong, "Line1", &m_owner, NewPoint(tooLong, "Line1"), -1, -1));
    // Taken after the edits but still the old content, since removals and additions wait in memory
    // for the save.
    const std::vector<std::string> before = Stored();
    // Unlike a refusal by the point limit, a failed write comes back as an error status. The
    // deletion is undone in the table and stays on the delete list, so a later save can try it
    // again.
    EXPECT_NE(KSDB_OK, store.SavePoints(nullptr));
    EXPECT_EQ(before, Stored());
    EXPECT_EQ(1, store.GetDeleteCount());
    EXPECT_FALSE(m_ui.Texts().empty());
}

TEST_F(PointStoreTest, OpenSheetsShareTagsPerProject)
{
    COpenSheetRegistry registry;
    // Only first and other are loaded; second stays empty. The store that asks is left out of the
    // search, so first finds no other user of Pump1 in project 1. The copy held by other belongs
    // to project 2 and does not count.
    CPointStore first(&m_owner), second(&m_owner), other(&m_owner);
    ASSERT_TRUE(first.LoadPoints(nullptr));
    ASSERT_TRUE(other.LoadPoints(nullptr));
    registry.Register(1, &first);
    registry.Register(1, &second);
    registry.Register(2, &other);
    EXPECT_TRUE(registry.IsTagUsedElsewhere(1, "PUMP1", &second, "line1"));
    EXPECT_FALSE(registry.IsTagUsedElsewhere(1, "Pump1", &first, "Line1"));
    EXPECT_FALSE(registry.IsTagUsedElsewhere(3, "Pump1", &second, "Line1"));
    registry.Unregister(1, &first);
    EXPECT_FALSE(registry.IsTagUsedElsewhere(1, "Pump1", &second, "Line1"));
}

// The child's save: renames, removals and additions across the whole sheet.
void EditAndSave(const std::string& path)
{
    CDaoDatabase* db = nullptr;
    // _exit ends the forked child without running the exit handlers or flushing the output buffers
    // it inherited from the test process.
    if (KSDBConnectToDatabase(db, path.c_str()) != KSDB_OK)
        _exit(2);
    FakeOwner owner;
    owner.record.database = db;
    CPointStore store(&owner);
    store.LoadPoints(nullptr);
    for (int i = 0; i < 300; i += 3) {
        CString tag;
        tag.Format("P%04d", i);
        store.RenameRowTag(tag, tag + "r", "Kill");
    }
    // Going from the end down, a removal does not shift the rows still to be visited. The load
    // gives 303 rows, 300 here and three from the fixture, so 76 are removed.
    for (int i = store.GetCount() - 1; i >= 0; i -= 4)
        store.RemoveAt(i);
    for (int i = 0; i < 300; ++i) {
        CString tag;
        tag.Format("N%04d", i);
        auto* point = new CKSPointRec;
        point->m_TagName = tag;
        point->m_PanelName = "Kill";
        point->m_DeviceName = "Plc1";
        store.AddPoint(tag, "Kill", &owner, point, -1, -1);
    }
    UINT status = store.SavePoints(nullptr);
    KSDBDisconnectFromDatabase(db);
    _exit(status == KSDB_OK ? 0 : 3);
}

TEST_F(PointStoreTest, AKilledSaveLeavesTheProjectBeforeOrAfter)
{
    for (int i = 0; i < 300; ++i) {
        CString tag;
        tag.Format("P%04d", i);
        WritePoint(tag, "Kill");
    }
    // Closed before the copy so that the file is complete, and before the forks because an SQLite
    // connection must not be carried into a child process.
    ASSERT_EQ(KSDB_OK, KSDBDisconnectFromDatabase(m_db));
    const std::string base = m_dir + "/base.mdb";
    std::filesystem::copy_file(m_path, base);

    // A negative delay lets the child run to its end. Otherwise it is killed after that many
    // microseconds, wherever it has got to.
    auto runChild = [&](const std::string& path, int killAfterMicros) {
        pid_t child = fork();
        // EditAndSave ends in _exit, so the child does not go on into the rest of this test.
        if (child == 0)
            EditAndSave(path);
        auto started = std::chrono::steady_clock::now();
        if (killAfterMicros >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
            // A child that has already finished keeps its process id until waitpid collects it, so
            // a late kill cannot hit another process.
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return std::make_pair(status, std::chrono::steady_clock::now() - started);
    };
    auto contentOf = [](const std::string& path) {
        // Opening and reading the file again lets SQLite undo what an interrupted transaction left
        // behind, so the rows seen are those the next user would get.
        CDaoDatabase* db = nullptr;
        EXPECT_EQ(KSDB_OK, KSDBConnectToDatabase(db, path.c_str()));
        std::vector<std::string> rows = StoredIn(db);
        KSDBDisconnectFromDatabase(db);
        return rows;
    };

    const std::vector<std::string> before = contentOf(base);
    const std::string whole = m_dir + "/whole.mdb";
    std::filesystem::copy_file(base, whole);
    // The undisturbed run supplies both the expected final content and the time span from which
    // the kill moments are drawn.
    auto [status, duration] = runChild(whole, -1);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<std::string> after = contentOf(whole);
    // If the edits changed nothing, the check in the trials could not tell a save from no save.
    ASSERT_NE(before, after);

    const long span = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    std::mt19937 random(20261217);
    int killedBefore = 0, killedAfter = 0;
    for (int trial = 0; trial < 16; ++trial) {
        const std::string copy = m_dir + "/trial" + std::to_string(trial) + ".mdb";
        std::filesystem::copy_file(base, copy);
        // The delay may fall anywhere from the start to the measured end, so kills can land in the
        // connect, the load, the edits or the save.
        const int delay = static_cast<int>(std::uniform_int_distribution<long>(0, span)(random));
        runChild(copy, delay);
        const std::vector<std::string> content = contentOf(copy);
        const bool asBefore = content == before;
        const bool asAfter = content == after;
        EXPECT_TRUE(asBefore || asAfter) << "killed after " << delay << " us of " << span;
        killedBefore += asBefore;
        killedAfter += asAfter;
    }
    // How many kills fall on each side depends on timing, so the numbers are recorded for the
    // reader and not asserted.
    RecordProperty("killed_before", killedBefore);
    RecordProperty("killed_after", killedAfter);
}

}  // namespace
