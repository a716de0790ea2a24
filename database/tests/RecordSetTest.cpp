// CKSDBSet: walking, key texts, blocks, positions that stay put, and its codes.
#include "DbFixture.h"

#include "database/KSDBSet.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>

namespace {
std::vector<CString> ToVector(const CStringList& list)
{
    std::vector<CString> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}
}  // namespace

class RecordSetTest : public DbTest {
protected:
    // Rows go in one at a time in the order given, which is the order a table-type set later
    // shows. The ASSERT leaves this helper and not the calling test, so after a failure the test
    // goes on with fewer rows.
    void Fill(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_EQ(Write(name, "Panel1", 0, "Dev1"), KSDB_OK);
    }
};

TEST_F(RecordSetTest, EmptySetReadsGiveTheirCodes)
{
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, nullptr), KSDB_OK);
    // The name, the position of -5 and the count of 9 are values no read would give, so the checks
    // below can tell which outputs were left alone. Just the count is overwritten, with 0.
    CKSTestRec rec("Untouched", "Panel9");
    long position = -5;
    CStringList keys;
    UINT count = 9;
    EXPECT_EQ(set.GetFirstRec(&rec), KSDB_NO_RECORD);
    // On an empty set the walk calls report KSDB_NO_RECORD and a read by key KSDB_READ_NOT_FOUND.
    // Callers that test for one code must know which kind of call they made.
    EXPECT_EQ(set.ReadRecord(&rec), KSDB_READ_NOT_FOUND);
    EXPECT_EQ(set.ReadRecord(&rec, position), KSDB_READ_NOT_FOUND);
    EXPECT_EQ(set.GetFirstKey(keys, 0), KSDB_NO_RECORD);
    EXPECT_EQ(set.CountRecords(count), KSDB_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(set.GetRecordCount(), 0);
    EXPECT_EQ(rec.m_TagName, "Untouched");
    EXPECT_EQ(position, -5);
    // A DAO snapshot cannot be changed, so deleting is tried on a dynaset.
    CKSDBSet dynaset(m_db);
    ASSERT_EQ(dynaset.Open(RUNTIME_CLASS(CKSTestRec), dbOpenDynaset, nullptr, nullptr), KSDB_OK);
    EXPECT_EQ(dynaset.DeleteRecords(), KSDB_DELETE_NOT_FOUND);
}

TEST_F(RecordSetTest, ClosedSetAndBadArguments)
{
    CKSDBSet set(m_db);
    CKSTestRec rec;
    CStringList keys;
    EXPECT_EQ(set.GetFirstRec(&rec), KSDB_SET_NOT_OPEN);
    EXPECT_EQ(set.GetFields(keys), KSDB_SET_NOT_OPEN);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenTable, nullptr, nullptr), KSDB_OK);
    EXPECT_EQ(set.WriteRecord(nullptr), KSDB_NULL_RECORD);
    CStringArray notARecord;
    // CStringArray is a CObject but no CKSRecord. WriteRecord has to check the runtime class
    // before it uses the pointer as a record, and must answer with a code.
    EXPECT_EQ(set.WriteRecord(reinterpret_cast<CKSRecord*>(static_cast<CObject*>(&notARecord))), KSDB_NOT_A_RECORD);
    // A set can be built on a null database; the error comes when it is opened.
    CKSDBSet orphan(nullptr);
    EXPECT_EQ(orphan.Open(RUNTIME_CLASS(CKSTestRec), dbOpenTable, nullptr, nullptr), KSDB_NULL_HANDLE);
}

TEST_F(RecordSetTest, WalkEndsWithNoRecordAndStaysThere)
{
    Fill({"A", "B"});
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
    CKSTestRec rec;
    ASSERT_EQ(set.GetFirstRec(&rec), KSDB_OK);
    EXPECT_EQ(rec.m_TagName, "A");
    ASSERT_EQ(set.GetNextRec(&rec), KSDB_OK);
    EXPECT_EQ(rec.m_TagName, "B");
    EXPECT_EQ(set.GetNextRec(&rec), KSDB_NO_RECORD);
    // The second call past the end must give the same code, neither wrapping round nor failing in
    // another way. The record keeps the last row that was read.
    EXPECT_EQ(set.GetNextRec(&rec), KSDB_NO_RECORD);
    EXPECT_EQ(rec.m_TagName, "B");
    OwnedRecords records;
    // ReadRecords goes on from the current position instead of starting over. Here that is past
    // the end, which counts as success with nothing added.
    EXPECT_EQ(set.ReadRecords(records.list, nullptr, nullptr), KSDB_OK);
    EXPECT_TRUE(records.list.IsEmpty()) << "a set past its end reads nothing";
}

TEST_F(RecordSetTest, ReadByKeyGivesPosition)
{
    Fill({"C", "A", "B"});
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
    // Keys match without regard to case, and the record comes back with the stored spelling "B".
    // Positions count from 0 in the set's own order, so A, B, C puts it at 1.
    CKSTestRec rec("b", "Panel1");
    long position = -1;
    ASSERT_EQ(set.ReadRecord(&rec, position), KSDB_OK);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(rec.m_TagName, "B");
    EXPECT_EQ(set.GetCurrentPos(), 1);
    CKSTestRec missing("Z", "Panel1");
    // In a set that has rows, a key that is not there gives KSDB_NO_RECORD, not the
    // KSDB_READ_NOT_FOUND of an empty set.
    EXPECT_EQ(set.ReadRecord(&missing, position), KSDB_NO_RECORD);
}

TEST_F(RecordSetTest, KeyTextsAndBlocks)
{
    Fill({"A", "B", "C"});
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
    struct Case {
        long position;
        long count;
        int primaryOnly;
        UINT code;
        std::vector<CString> keys;
    } cases[] = {
        {0, 0, 0, KSDB_OK, {}},
        {0, 1, 0, KSDB_OK, {"A", "Panel1", "Dev1"}},
        {1, 2, 1, KSDB_OK, {"B", "Panel1", "C", "Panel1"}},
        {0, 5, 1, KSDB_NO_RECORD, {"A", "Panel1", "B", "Panel1", "C", "Panel1"}},
    };
    for (auto& c : cases) {
        CStringList keys;
        EXPECT_EQ(set.GetBlock(c.position, c.count, keys, c.primaryOnly), c.code) << c.position << "/" << c.count;
        EXPECT_EQ(ToVector(keys), c.keys) << c.position << "/" << c.count;
    }
    CStringList fields;
    // GetFields takes no position; it reads the row the set stands on, so the jump must come
    // first.
    ASSERT_EQ(set.JumpTo(1), KSDB_OK);
    ASSERT_EQ(set.GetFields(fields), KSDB_OK);
    EXPECT_EQ(ToVector(fields), (std::vector<CString>{"B", "Panel1", "Dev1"}));
}

TEST_F(RecordSetTest, JumpToByKeys)
{
    Fill({"A", "B", "C"});
    // The keys go in primary key order, TagName and then PanelName, and their case does not
    // matter.
    CStringList keys;
    keys.AddTail("c");
    keys.AddTail("PANEL1");
    long position = -1;
    CKSDBSet snapshot(m_db);
    ASSERT_EQ(snapshot.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName DESC"), KSDB_OK);
    ASSERT_EQ(snapshot.JumpTo(keys, position), KSDB_OK);
    // Positions follow the set's own order: C is first in the descending snapshot and third, at 2,
    // in the table, which keeps the order of writing.
    EXPECT_EQ(position, 0);

    CKSDBSet table(m_db);
    ASSERT_EQ(table.Open(RUNTIME_CLASS(CKSTestRec), dbOpenTable, nullptr, nullptr), KSDB_OK);
    ASSERT_EQ(table.JumpTo(keys, position), KSDB_OK);
    EXPECT_EQ(position, 2);
    CStringList one;
    one.AddTail("A");
    // A lookup needs a text for both primary key columns; one alone is refused before it can match
    // just any row named "A".
    EXPECT_EQ(table.JumpTo(one, position), KSDB_TOO_FEW_KEYS);
    keys.RemoveHead();
    keys.AddHead("Z");
    EXPECT_EQ(table.JumpTo(keys, position), KSDB_NO_RECORD);
}

TEST_F(RecordSetTest, SingleKeyTableHasTooFewFields)
{
    CKSTestNameRec rec("Only");
    ASSERT_EQ(KSDBWriteRecord(m_db, &rec), KSDB_OK);
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestNameRec), dbOpenSnapshot, nullptr, nullptr), KSDB_OK);
    CStringList fields;
    EXPECT_EQ(set.GetFields(fields), KSDB_TOO_FEW_FIELDS);
}

TEST_F(RecordSetTest, PositionsNeverChangeBetweenTwoWalks)
{
    Fill({"M", "b", "Z", "a"});
    CKSDBSet set(m_db);
    // The order ignores case and gives a, b, M, Z. By byte value the capitals would come first, as
    // M, Z, a, b.
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, "PanelName='Panel1'", "TagName"), KSDB_OK);
    // The lambda holds the set by reference, so both walks run over the one open set and differ
    // just in what was written between them.
    auto walk = [&] {
        std::vector<std::pair<long, CString>> seen;
        CKSTestRec rec;
        for (UINT code = set.GetFirstRec(&rec); code == KSDB_OK; code = set.GetNextRec(&rec))
            seen.emplace_back(set.GetCurrentPos(), rec.m_TagName);
        return seen;
    };
    auto first = walk();
    // Rows added or rewritten after the set opened do not move it.
    ASSERT_EQ(Write("0first"), KSDB_OK);
    ASSERT_EQ(Write("M", "Panel1", 77), KSDB_OK);
    auto second = walk();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, (std::vector<std::pair<long, CString>>{{0, "a"}, {1, "b"}, {2, "M"}, {3, "Z"}}));
    EXPECT_EQ(set.GetRecordCount(), 4);
}

TEST_F(RecordSetTest, MainFieldsLeaveTheBlobFieldsAlone)
{
    CKSTestRec stored("Pump1", "Panel1", "Dev1");
    stored.m_Value = 5;
    ASSERT_EQ(KSDBWriteRecord(m_db, &stored), KSDB_OK);
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, nullptr), KSDB_OK);
    CKSTestRec rec;
    // The stored value is 5. Since 99 survives, ReadMainFields has filled the columns without
    // unpacking the blob, so the record must not be taken for a complete one afterwards.
    rec.m_Value = 99;
    ASSERT_EQ(set.ReadMainFields(&rec), KSDB_OK);
    EXPECT_EQ(rec.m_Value, 99);
    EXPECT_EQ(rec.GetFieldValues()[2].GetText(), "Dev1");
}

TEST_F(RecordSetTest, OpenCreatesAMissingTableOnlyForDescribedClasses)
{
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DROP TABLE CKSTestNameRec", 0), KSDB_OK);
    CKSDBSet set(m_db);
    EXPECT_EQ(set.Open(RUNTIME_CLASS(CKSTestNameRec), dbOpenTable, nullptr, nullptr), KSDB_OK);
    // CKSSystemRec has no table description, so Open has nothing to build the table from and
    // returns an error code instead.
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DROP TABLE CKSSystemRec", 0), KSDB_OK);
    CKSDBSet system(m_db);
    EXPECT_EQ(system.Open(CRuntimeClass::FromName("CKSSystemRec"), dbOpenSnapshot, nullptr, nullptr), 3265u);
}

TEST_F(RecordSetTest, OpenOnAStatement)
{
    Fill({"B", "A"});
    ASSERT_EQ(Write("C", "Panel2"), KSDB_OK);
    struct Case {
        int type;
        const char* statement;
        std::vector<CString> names;
    } cases[] = {
        {dbOpenSnapshot, "Select * from CKSTestRec where PanelName='Panel1' order by TagName;", {"A", "B"}},
        {dbOpenDynaset, "SELECT * FROM [CKSTestRec] ORDER BY TagName DESC", {"C", "B", "A"}},
        {dbOpenTable, "ignored for a table", {"B", "A", "C"}},  // the table's own order
    };
    for (const auto& c : cases) {
        CKSDBSet set(m_db);
        ASSERT_EQ(set.OpenSQL(RUNTIME_CLASS(CKSTestRec), c.type, c.statement), KSDB_OK) << c.statement;
        EXPECT_EQ(set.GetRecordCount(), static_cast<long>(c.names.size())) << c.statement;
        std::vector<CString> names;
        CKSTestRec rec;
        // The loop ends at any code but KSDB_OK, so a failing read shows up as missing names in
        // the comparison below.
        for (UINT code = set.GetFirstRec(&rec); code == KSDB_OK; code = set.GetNextRec(&rec))
            names.push_back(rec.m_TagName);
        EXPECT_EQ(names, c.names) << c.statement;
    }
}

TEST_F(RecordSetTest, WritesWhileASnapshotIsHalfWalked)
{
    Fill({"A", "B", "C"});
    CKSDBSet set(m_db);
    ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
    CKSTestRec rec;
    // From here the set stands on A, and the writes below must succeed although the walk is
    // unfinished.
    ASSERT_EQ(set.GetFirstRec(&rec), KSDB_OK);
    OwnedRecords records;
    records.list.AddTail(new CKSTestRec("D", "Panel1"));
    // B is stored already, so it is written over in its row and the open set still finds it. D is
    // new and stays out of the set. With C deleted, the table ends with A, B and D, the three
    // counted at the end.
    records.list.AddTail(new CKSTestRec("B", "Panel1"));
    EXPECT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
    CKSTestRec gone("C", "Panel1");
    EXPECT_EQ(KSDBDeleteRecord(m_db, &gone), KSDB_OK);
    ASSERT_EQ(set.GetNextRec(&rec), KSDB_OK);
    EXPECT_EQ(rec.m_TagName, "B");
    // The set still has a position for C, so the read reports the missing row and not the end of
    // the set.
    EXPECT_EQ(set.GetNextRec(&rec), 3167u) << "a row deleted after the set opened";
    EXPECT_EQ(Count(), 3u);
}

// A set keeps the ids of its rows; a row written after a delete must not take a
// deleted row's id and so appear in a set that was open before it existed.
TEST_F(RecordSetTest, FrozenSetStaysFrozenAfterDeleteAndWrite)
{
    struct Case {
        const char* what;
        std::function<void(CDaoDatabase*)> remove;
        std::vector<CString> walk;
    };
    // A3 is the last row written. By default SQLite gives a new row the highest id in use plus
    // one, so after this delete the next row would take A3's id, and after deleting every row the
    // ids would start again at 1. Each way of deleting is tried, since each could free an id.
    const Case cases[] = {
        {"record delete",
         [](CDaoDatabase* db) {
             CKSTestRec a3("A3", "Panel1");
             ASSERT_EQ(KSDBDeleteRecord(db, &a3), KSDB_OK);
         },
         {"A1", "A2"}},
        {"delete by condition",
         [](CDaoDatabase* db) { ASSERT_EQ(KSDBDeleteRecords(db, RUNTIME_CLASS(CKSTestRec), "TagName='A3'"), KSDB_OK); },
         {"A1", "A2"}},
        {"SQL delete", [](CDaoDatabase* db) { ASSERT_EQ(KSDBExecuteSQL(db, "DELETE FROM CKSTestRec WHERE TagName='A3'", 0), KSDB_OK); },
         {"A1", "A2"}},
        {"SQL delete of every row",
         [](CDaoDatabase* db) { ASSERT_EQ(KSDBExecuteSQL(db, "DELETE FROM CKSTestRec", 0), KSDB_OK); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(KSDBExecuteSQL(m_db, "DELETE FROM CKSTestRec", 0), KSDB_OK);
        Fill({"A1", "A2", "A3"});
        CKSDBSet snapshot(m_db), dynaset(m_db);
        ASSERT_EQ(snapshot.Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, nullptr), KSDB_OK);
        ASSERT_EQ(dynaset.Open(RUNTIME_CLASS(CKSTestRec), dbOpenDynaset, nullptr, nullptr), KSDB_OK);
        ASSERT_EQ(snapshot.GetRecordCount() + dynaset.GetRecordCount(), 6);
        c.remove(m_db);
        // With a reused id this row would turn up in both open sets in the place of a deleted one.
        ASSERT_EQ(Write("Intruder"), KSDB_OK);
        for (CKSDBSet* set : {&snapshot, &dynaset}) {
            std::vector<CString> walk;
            CKSTestRec rec;
            // This loop runs on until KSDB_NO_RECORD, because a deleted row gives another code in
            // the middle of the walk. It relies on GetNextRec moving past such a row.
            for (UINT code = set->GetFirstRec(&rec); code != KSDB_NO_RECORD; code = set->GetNextRec(&rec)) {
                if (code == KSDB_OK)
                    walk.push_back(rec.m_TagName);
            }
            EXPECT_EQ(walk, c.walk) << (set == &snapshot ? "snapshot" : "dynaset");
        }
    }
}

// A list written in one call: each row holds its own record's archive byte for byte
// (a long payload followed by shorter ones leaves nothing of itself behind), a new
// key takes the next row id, and a key stored already is written over in its row.
TEST_F(RecordSetTest, ListWriteStoresEachRecordsOwnBlobUnderItsRow)
{
    Fill({"Kept"});
    struct Case {
        const char* name;
        const char* payload;
        long long rowid;
    };
    // The order matters: the longest payload comes first, so a buffer shared between rows would
    // leave its tail in the blobs of "ab" and the empty text. "KEPT" matches the stored "Kept" and
    // so keeps row 1, while the new ones take 2, 3 and 4.
    const Case cases[] = {
        {"Long", "a payload long enough to leave bytes behind in a shared buffer", 2},
        {"Short", "ab", 3},
        {"Empty", "", 4},
        {"KEPT", "over the stored one", 1},
    };
    OwnedRecords records;
    for (const Case& c : cases) {
        auto* rec = new CKSTestRec(c.name, "Panel1", "Dev1");
        rec->m_Payload = c.payload;
        rec->m_Value = static_cast<LONG>(std::strlen(c.payload));
        records.list.AddTail(rec);
    }
    ASSERT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);

    sqlite3_stmt* select = nullptr;
    // The rows are read through SQLite itself, because reading them back as records would not show
    // stray bytes after the end of an archive.
    ASSERT_EQ(sqlite3_prepare_v2(m_db->GetHandle(), "SELECT rowid, Blob FROM CKSTestRec WHERE TagName = ?", -1,
                                 &select, nullptr),
              SQLITE_OK);
    for (const Case& c : cases) {
        CKSTestRec expected(c.name, "Panel1", "Dev1");
        expected.m_Payload = c.payload;
        expected.m_Value = static_cast<LONG>(std::strlen(c.payload));
        // This has to be a CKSDatabaseFile: a plain memory file would get the names as well and
        // could not equal the stored blob.
        CKSDatabaseFile file;
        {
            CArchive ar(&file, CArchive::store);
            expected.Serialize(ar);
        }
        // The archive's scope has closed by now, so its buffer is in the file. Passing the length
        // keeps zero bytes inside the data, at which a C string would stop.
        const std::string want(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength()));
        sqlite3_bind_text(select, 1, c.name, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW) << c.name;
        EXPECT_EQ(sqlite3_column_int64(select, 0), c.rowid) << c.name;
        // SQLite's blob pointer holds just until the next step or reset, so the bytes are copied
        // into a string first.
        const std::string got(static_cast<const char*>(sqlite3_column_blob(select, 1)),
                              static_cast<size_t>(sqlite3_column_bytes(select, 1)));
        EXPECT_EQ(got, want) << c.name;
        // A statement that has returned a row must be reset before SQLite accepts a new value for
        // its parameter.
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    EXPECT_EQ(Count(), 4u);
}
