// The DAO stand-in on its own: navigation and update errors with the engine's
// numbers, rows deleted under a set, nested transactions, read-only query copies.
#include "dao/Dao.h"
#include "testing/FolderChanges.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
LONG ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (CDaoException* e) {
        LONG code = e->m_pErrorInfo ? e->m_pErrorInfo->m_lErrorCode : -1;
        e->Delete();
        return code;
    }
    return 0;
}
}  // namespace

class DaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dao-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_db.Create((m_dir + "/t.db").c_str());
        CDaoTableDef table(&m_db);
        table.Create("Items");
        table.CreateField("Name", dbText, 10);
        table.CreateField("Number", dbLong, 4);
        CDaoIndexFieldInfo field{"Name", FALSE};
        CDaoIndexInfo index;
        index.m_strName = "Key";
        index.m_bPrimary = TRUE;
        index.SetFields(&field, 1);
        table.CreateIndex(index);
        table.Append();
    }
    void TearDown() override
    {
        m_db.Close();
        std::filesystem::remove_all(m_dir);
    }
    void Add(const char* name, LONG number)
    {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenTable, "Items");
        set.AddNew();
        set.SetFieldValue("Name", COleVariant(name));
        set.SetFieldValue("Number", COleVariant(number));
        set.Update();
    }
    long Count()
    {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenTable, "Items");
        return set.GetRecordCount();
    }

    std::string m_dir;
    CDaoDatabase m_db;
};

TEST_F(DaoTest, ErrorNumbers)
{
    CDaoRecordset empty(&m_db);
    empty.Open(dbOpenDynaset, "SELECT * FROM Items");
    Add("a", 1);
    CDaoRecordset snapshot(&m_db);
    snapshot.Open(dbOpenSnapshot, "SELECT * FROM Items");
    CDaoRecordset table(&m_db);
    table.Open(dbOpenTable, "Items");
    COleVariant key("a");
    struct Case {
        const char* what;
        std::function<void()> action;
        LONG code;
    } cases[] = {
        {"move in an empty set", [&] { empty.MoveFirst(); }, DAOERR_NO_CURRENT_RECORD},
        {"next past the end", [&] { empty.MoveNext(); }, DAOERR_NO_CURRENT_RECORD},
        {"add to a snapshot", [&] { snapshot.AddNew(); }, DAOERR_READ_ONLY},
        {"seek on a dynaset", [&] { empty.Seek("=", &key); }, DAOERR_NOT_SUPPORTED},
        {"seek without index", [&] { table.Seek("=", &key); }, DAOERR_NO_CURRENT_INDEX},
        {"set without edit", [&] { table.SetFieldValue("Number", COleVariant(LONG(2))); }, DAOERR_UPDATE_WITHOUT_EDIT},
        {"unknown field", [&] { table.GetFieldValue("Nope"); }, DAOERR_ITEM_NOT_FOUND},
        {"unknown table", [&] { CDaoTableDef def(&m_db); def.Open("Nope"); }, DAOERR_ITEM_NOT_FOUND},
        {"query on unknown table", [&] { CDaoRecordset s(&m_db); s.Open(dbOpenSnapshot, "SELECT * FROM Nope"); },
         DAOERR_NO_INPUT_TABLE},
        {"text too long", [&] { Add("ABCDEFGHIJK", 3); }, DAOERR_FIELD_TOO_SMALL},
        {"duplicate key", [&] { Add("A", 3); }, DAOERR_DUPLICATE_KEY},
        {"stacked statement", [&] { m_db.Execute("DELETE FROM Items; DELETE FROM Items"); }, DAOERR_TRAILING_CHARACTERS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.action), c.code) << c.what;
    EXPECT_EQ(Count(), 1);
}

TEST_F(DaoTest, RowDeletedUnderASetAndDeletingWhileWalking)
{
    for (const char* name : {"a", "b", "c"})
        Add(name, 1);
    CDaoRecordset walker(&m_db);
    walker.Open(dbOpenDynaset, "SELECT * FROM Items ORDER BY Name");
    m_db.Execute("DELETE FROM Items WHERE Name='b'");
    walker.MoveNext();
    EXPECT_EQ(walker.GetAbsolutePosition(), 1);
    EXPECT_EQ(ErrorOf([&] { walker.GetFieldValue("Name"); }), DAOERR_RECORD_DELETED);

    CDaoRecordset remover(&m_db);
    remover.Open(dbOpenDynaset, "SELECT * FROM Items");
    int deleted = 0;
    for (remover.MoveFirst(); !remover.IsEOF(); remover.MoveNext()) {
        remover.Delete();
        ++deleted;
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(Count(), 0);
}

TEST_F(DaoTest, NestedTransactions)
{
    m_db.BeginTrans();
    Add("kept", 1);
    m_db.BeginTrans();
    Add("undone", 2);
    m_db.Rollback();
    m_db.CommitTrans();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(m_db.GetTransactionDepth(), 0);
}

namespace {
std::string JournalMode(CDaoDatabase& db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.GetHandle(), "PRAGMA journal_mode", -1, &stmt, nullptr);
    std::string mode = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return mode;
}
}  // namespace

// A file held exclusively and only read is not written at all, neither when it opens
// nor when it closes. The first change puts it into WAL mode (one sync a commit), and
// a change made while a set is part way through its rows, when SQLite cannot switch,
// goes through the rollback journal; each is in the file after it closes.
TEST_F(DaoTest, AFileOnlyReadIsNotWrittenAndEveryChangeIsKept)
{
    Add("a", 1);
    Add("b", 2);
    m_db.Close();
    const std::string path = m_dir + "/t.db";
    kstest::FolderChanges changes(m_dir);
    ASSERT_TRUE(changes.Watching());

    m_db.Open(path.c_str(), TRUE);
    {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenSnapshot, "SELECT * FROM Items ORDER BY Name");
        int rows = 0;
        for (; !set.IsEOF(); set.MoveNext())
            rows += set.GetFieldValue("Name").GetText().IsEmpty() ? 0 : 1;
        EXPECT_EQ(rows, 2);
    }
    EXPECT_EQ(JournalMode(m_db), "delete");
    m_db.Close();
    EXPECT_EQ(changes.Take(), std::vector<std::string>{});

    struct Case {
        const char* what;
        std::function<void(CDaoDatabase&)> change;
        const char* mode;  // the journal mode after the change
    };
    int number = 10;
    const Case cases[] = {
        {"a set's new row", [&](CDaoDatabase&) { Add("new", ++number); }, "wal"},
        {"a transaction", [&](CDaoDatabase& db) {
             db.BeginTrans();
             Add("new", ++number);
             db.CommitTrans();
         }, "wal"},
        {"a statement", [&](CDaoDatabase& db) {
             db.Execute(("INSERT INTO Items (Name, Number) VALUES ('new', " + std::to_string(++number) + ")").c_str());
         }, "wal"},
        {"a new row while a set walks", [&](CDaoDatabase& db) {
             CDaoRecordset walker(&db);
             walker.Open(dbOpenSnapshot, "SELECT * FROM Items ORDER BY Name");
             walker.GetFieldValue("Name");
             Add("new", ++number);
             EXPECT_EQ(JournalMode(db), "delete");
         }, "delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.Open(path.c_str(), TRUE);
        m_db.Execute("DELETE FROM Items WHERE Name='new'");
        m_db.Close();
        changes.Take();
        m_db.Open(path.c_str(), TRUE);
        c.change(m_db);
        EXPECT_EQ(JournalMode(m_db), c.mode);
        m_db.Close();
        EXPECT_FALSE(changes.Take().empty());
        EXPECT_EQ(std::filesystem::directory_iterator(m_dir)->path().filename(), "t.db");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
        m_db.Open(path.c_str(), TRUE);
        CDaoRecordset set(&m_db);
        set.Open(dbOpenDynaset, "SELECT Number FROM Items WHERE Name='new'");
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(set.GetFieldValue("Number").lVal, number);
        set.Close();
        EXPECT_EQ(JournalMode(m_db), "delete");
        m_db.Close();
    }
    m_db.Open(path.c_str(), TRUE);
}

// A bulk transaction (an import of a whole file) goes through the rollback journal,
// which writes each new page once, whatever mode the file was in; the file stays held
// exclusively throughout (a second opener is refused at once, never let in to lose a
// commit), every row is kept, and the next change goes through the log again.
TEST_F(DaoTest, ABulkTransactionGoesThroughTheRollbackJournal)
{
    const std::string path = m_dir + "/t.db";
    const auto refused = [&] {
        CDaoDatabase second;
        return ErrorOf([&] { second.Open(path.c_str(), TRUE); });
    };
    struct Case {
        const char* what;
        std::function<void(CDaoDatabase&)> before;  // what happened to the file since its open
        bool commit;
        const char* modeInside;  // the journal mode during the bulk transaction
    };
    const Case cases[] = {
        {"a file not changed yet", [](CDaoDatabase&) {}, true, "delete"},
        {"a file in WAL mode", [&](CDaoDatabase&) { Add("early", 1); }, true, "delete"},
        {"a bulk transaction undone", [](CDaoDatabase&) {}, false, "delete"},
        {"inside another transaction", [](CDaoDatabase& db) { db.BeginTrans(); }, true, "wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.Execute("DELETE FROM Items");
        m_db.Close();
        m_db.Open(path.c_str(), TRUE);
        c.before(m_db);
        const long before = Count();
        m_db.BeginBulkTrans();
        for (int i = 0; i < 300; ++i)
            Add(("bulk" + std::to_string(i)).c_str(), i);
        EXPECT_EQ(JournalMode(m_db), c.modeInside);
        EXPECT_EQ(refused(), DAOERR_OPENED_EXCLUSIVELY);
        if (c.commit)
            m_db.CommitTrans();
        else
            m_db.Rollback();
        while (m_db.GetTransactionDepth() > 0)
            m_db.CommitTrans();
        EXPECT_EQ(Count(), before + (c.commit ? 300 : 0));
        EXPECT_EQ(refused(), DAOERR_OPENED_EXCLUSIVELY);
        // The next change takes the log again.
        Add("after", 999);
        EXPECT_EQ(JournalMode(m_db), "wal");
        m_db.Close();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
        m_db.Open(path.c_str(), TRUE);
        EXPECT_EQ(Count(), before + (c.commit ? 300 : 0) + 1);
        EXPECT_EQ(JournalMode(m_db), "delete");
    }
}

TEST_F(DaoTest, QueryCopyIsReadOnly)
{
    Add("a", 5);
    Add("b", 7);
    CDaoRecordset sum(&m_db);
    sum.Open(dbOpenDynaset, "SELECT sum(Number) AS Total FROM Items");
    EXPECT_EQ(sum.GetFieldValue("Total").lVal, 12);
    EXPECT_FALSE(sum.CanUpdate());
    EXPECT_EQ(ErrorOf([&] { sum.Edit(); }), DAOERR_READ_ONLY);
}

// AddRow gives a row as AddNew, SetFieldValue and Update do (the next id, a table set
// that has walked its rows sees it in place), refuses with the same numbers, and a
// refused row leaves the next one to go in.
TEST_F(DaoTest, AddRowAddsAsAddNewAndUpdate)
{
    Add("a", 1);
    CDaoRecordset table(&m_db);
    table.Open(dbOpenTable, "Items");
    table.MoveFirst();
    const int columns[] = {table.GetFieldIndex("Number"), table.GetFieldIndex("Name")};
    const COleVariant three(LONG(3)), c("c"), b("B"), tooLong("ABCDEFGHIJK"), two(LONG(2));
    const COleVariant* rowC[] = {&three, &c};
    table.AddRow(columns, rowC, 2);
    const COleVariant* duplicate[] = {&two, &b};
    const COleVariant* longName[] = {&two, &tooLong};
    const int unknown[] = {7};
    CDaoRecordset snapshot(&m_db);
    snapshot.Open(dbOpenSnapshot, "SELECT * FROM Items");
    struct Case {
        const char* what;
        std::function<void()> action;
        LONG code;
    } cases[] = {
        {"duplicate key", [&] { const COleVariant* a[] = {&two, &c}; table.AddRow(columns, a, 2); },
         DAOERR_DUPLICATE_KEY},
        {"text too long", [&] { table.AddRow(columns, longName, 2); }, DAOERR_FIELD_TOO_SMALL},
        {"unknown column", [&] { table.AddRow(unknown, rowC, 1); }, DAOERR_ITEM_NOT_FOUND},
        {"add to a snapshot", [&] { snapshot.AddRow(columns, rowC, 2); }, DAOERR_READ_ONLY},
        {"after the refusals", [&] { table.AddRow(columns, duplicate, 2); }, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.action), c.code) << c.what;

    CDaoRecordset walk(&m_db);
    walk.Open(dbOpenSnapshot, "SELECT rowid, Name, Number FROM Items ORDER BY rowid");
    std::vector<std::string> rows;
    for (; !walk.IsEOF(); walk.MoveNext())
        rows.push_back(std::to_string(walk.GetFieldValue(0).lVal) + " " + walk.GetFieldValue(1).GetText().str() + " " +
                       std::to_string(walk.GetFieldValue(2).lVal));
    EXPECT_EQ(rows, (std::vector<std::string>{"1 a 1", "2 c 3", "3 B 2"}));
    // The table set's walk goes on over the rows it had and those it added.
    table.MoveNext();
    EXPECT_EQ(table.GetFieldValue("Name").GetText(), CString("c"));
    EXPECT_EQ(table.GetRecordCount(), 3);
}

// A snapshot keeps the order in which SQLite gave its ids, also when they came
// through an index (names added out of order), and every row read on the walk is
// the row of its id.
TEST_F(DaoTest, SnapshotWalkFollowsTheOrderOfItsIds)
{
    const std::vector<std::pair<const char*, LONG>> rows = {{"c", 3}, {"a", 1}, {"d", 4}, {"b", 2}};
    for (const auto& [name, number] : rows)
        Add(name, number);
    for (const char* sql : {"SELECT * FROM Items", "SELECT * FROM Items WHERE Number > 1",
                            "SELECT * FROM Items ORDER BY Number DESC"}) {
        // The ids in SQLite's order, then each id's row.
        std::string ids = std::string("SELECT rowid") + (sql + std::strlen("SELECT *"));
        std::vector<std::pair<CString, LONG>> expected;
        sqlite3_stmt* st = nullptr;
        sqlite3_stmt* row = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db.GetHandle(), ids.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_prepare_v2(m_db.GetHandle(), "SELECT Name, Number FROM Items WHERE rowid=?", -1, &row, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sqlite3_bind_int64(row, 1, sqlite3_column_int64(st, 0));
            ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
            expected.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), sqlite3_column_int(row, 1));
            sqlite3_reset(row);
        }
        sqlite3_finalize(row);
        sqlite3_finalize(st);
        ASSERT_EQ(expected.size(), std::string(sql).find("WHERE") == std::string::npos ? rows.size() : 3u) << sql;

        CDaoRecordset set(&m_db);
        set.Open(dbOpenSnapshot, sql);
        std::vector<std::pair<CString, LONG>> walked;
        COleVariant name;
        for (; !set.IsEOF(); set.MoveNext()) {
            set.ReadFieldValue(0, name);
            walked.emplace_back(name.GetText(), set.FieldValueRef(1).lVal);
        }
        EXPECT_EQ(walked, expected) << sql;
    }
}

// A forward-only set gives the rows of its query in the query's order, once: it
// starts on the first row, moves only forward, and is read-only.
TEST_F(DaoTest, ForwardOnlySetWalksItsQueryOnce)
{
    for (const auto& [name, number] : std::vector<std::pair<const char*, LONG>>{{"c", 3}, {"a", 1}, {"d", 4}, {"b", 2}})
        Add(name, number);
    const std::vector<std::pair<const char*, std::vector<LONG>>> cases = {
        {"SELECT * FROM Items ORDER BY Number DESC", {4, 3, 2, 1}},
        {"SELECT * FROM Items WHERE Number > 1 ORDER BY Name", {2, 3, 4}},
        {"SELECT * FROM Items WHERE Number > 9", {}},
    };
    for (const auto& [sql, expected] : cases) {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenForwardOnly, sql);
        EXPECT_EQ(set.IsBOF() != FALSE, expected.empty()) << sql;
        std::vector<LONG> walked;
        if (!set.IsEOF())
            set.MoveFirst();  // on the first row: allowed, and stays there
        for (; !set.IsEOF(); set.MoveNext())
            walked.push_back(set.FieldValueRef(1).lVal);
        EXPECT_EQ(walked, expected) << sql;
        EXPECT_EQ(set.GetRecordCount(), static_cast<long>(expected.size())) << sql;
        EXPECT_EQ(ErrorOf([&] { set.MoveNext(); }), DAOERR_NO_CURRENT_RECORD) << sql;
    }

    CDaoRecordset set(&m_db);
    set.Open(dbOpenForwardOnly, "SELECT * FROM Items ORDER BY Name");
    set.MoveNext();
    EXPECT_EQ(set.FieldValueRef(0).GetText(), "b");
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"MoveFirst", [&] { set.MoveFirst(); }},
        {"MovePrev", [&] { set.MovePrev(); }},
        {"MoveLast", [&] { set.MoveLast(); }},
        {"Move", [&] { set.Move(1); }},
        {"GetAbsolutePosition", [&] { set.GetAbsolutePosition(); }},
        {"SetAbsolutePosition", [&] { set.SetAbsolutePosition(0); }},
        {"FindFirst", [&] { set.FindFirst("Number = 1"); }},
    };
    for (const auto& [what, action] : refused)
        EXPECT_EQ(ErrorOf(action), DAOERR_NOT_SUPPORTED) << what;
    EXPECT_FALSE(set.CanUpdate());
    EXPECT_EQ(ErrorOf([&] { set.Edit(); }), DAOERR_READ_ONLY);
    EXPECT_EQ(ErrorOf([&] { set.AddNew(); }), DAOERR_READ_ONLY);
    EXPECT_EQ(ErrorOf([&] { set.Delete(); }), DAOERR_READ_ONLY);
    // The refusals left the set where it was.
    EXPECT_EQ(set.FieldValueRef(0).GetText(), "b");
    set.MoveNext();
    EXPECT_EQ(set.FieldValueRef(0).GetText(), "c");

    CDaoRecordset bad(&m_db);
    EXPECT_NE(ErrorOf([&] { bad.Open(dbOpenForwardOnly, "SELECT * FROM Items WHERE Nope = 1"); }), 0);
    EXPECT_FALSE(bad.IsOpen());
}

namespace {
size_t ThreadCount()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// A table of every kind of value, with rows long enough to fill many batches of a
// set reading ahead (some blobs larger than a batch's usual bytes).
class DaoReadAheadTest : public DaoTest {
protected:
    static constexpr int kRows = 20000;
    void SetUp() override
    {
        DaoTest::SetUp();
        sqlite3* db = m_db.GetHandle();
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Wide (Name TEXT, Number INTEGER, Real REAL, Data BLOB); BEGIN;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO Wide VALUES (?, ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
        for (int i = 0; i < kRows; ++i) {
            const std::string name = "Row" + std::to_string(i);
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (i % 7 == 0)
                sqlite3_bind_null(insert, 2);
            else
                sqlite3_bind_int(insert, 2, i);
            sqlite3_bind_double(insert, 3, i / 4.0);
            const std::vector<BYTE> blob = Blob(i);
            if (blob.empty())
                sqlite3_bind_zeroblob(insert, 4, 0);  // an empty blob, not a null
            else
                sqlite3_bind_blob(insert, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    static std::vector<BYTE> Blob(int i)
    {
        return std::vector<BYTE>(i % 5000 == 3 ? 300000 : static_cast<size_t>(i % 40), static_cast<BYTE>(i));
    }
    // Checks the current row against row i as it was written.
    static void ExpectRow(CDaoRecordset& set, int i)
    {
        COleVariant values[2];
        const int columns[2] = {0, 1};
        set.ReadFieldValues(columns, values, 2);
        EXPECT_EQ(values[0].GetText(), CString(("Row" + std::to_string(i)).c_str()));
        if (i % 7 == 0)
            EXPECT_EQ(values[1].vt, VT_NULL) << i;
        else
            EXPECT_EQ(values[1].lVal, i);
        EXPECT_EQ(set.FieldValueRef(2).dblVal, i / 4.0);
        const BYTE* data = nullptr;
        size_t size = 0;
        COleVariant other;
        ASSERT_TRUE(set.ReadFieldBytes(3, data, size, other)) << i;
        EXPECT_EQ(std::vector<BYTE>(data, data + size), Blob(i)) << i;
    }
};
}  // namespace

// A forward-only set reading ahead gives every row once, in order, with the values
// as stored, however the batches fall.
TEST_F(DaoReadAheadTest, GivesEveryRowInOrder)
{
    // (Thread counts compare with the moment before: a sanitizer may start its own.)
    const size_t threads = ThreadCount();
    size_t reading = 0;
    CDaoRecordset set(&m_db);
    set.Open(dbOpenForwardOnly, "SELECT * FROM Wide");
    set.EnableReadAhead();
    int i = 0;
    for (; !set.IsEOF(); set.MoveNext(), ++i) {
        ExpectRow(set, i);
        if (i == 100)
            EXPECT_EQ(ThreadCount(), threads) << "a short walk reads by itself";
        if (i == 300) {
            reading = ThreadCount();
            EXPECT_GT(reading, threads) << "the rest is read ahead";
        }
    }
    EXPECT_EQ(i, kRows);
    EXPECT_EQ(ThreadCount(), reading - 1);
    EXPECT_EQ(set.GetRecordCount(), kRows);
    EXPECT_EQ(ErrorOf([&] { set.MoveNext(); }), DAOERR_NO_CURRENT_RECORD);
}

// Another use of the database while a set reads ahead (another set walked, a
// write, a statement) stops the thread first; the set then gives its remaining
// rows by itself, none lost and none twice.
// A row's texts and bytes in one call give what ReadFieldTexts and ReadFieldBytes
// give, wherever the set holds the row: in its running statement, read ahead, in a
// snapshot, a dynaset or a query's copy; a text column that holds a number or null
// reads as its variant's text, and a bytes column that holds no byte array answers
// false with its value.
TEST_F(DaoReadAheadTest, RowInOneCallReadsAsTheSeparateCalls)
{
    struct Kind {
        const char* what;
        int type;
        bool readAhead;
        const char* sql;
    };
    const Kind kinds[] = {
        {"forward-only", dbOpenForwardOnly, false, "SELECT * FROM Wide"},
        {"forward-only reading ahead", dbOpenForwardOnly, true, "SELECT * FROM Wide"},
        {"snapshot", dbOpenSnapshot, false, "SELECT * FROM Wide"},
        {"dynaset", dbOpenDynaset, false, "SELECT * FROM Wide"},
        {"query copy", dbOpenSnapshot, false, "SELECT Name, Number, Real, Data FROM Wide WHERE rowid <= 700"},
    };
    const int texts[2] = {0, 1};
    for (const Kind& kind : kinds) {
        CDaoRecordset set(&m_db);
        set.Open(kind.type, kind.sql);
        if (kind.readAhead)
            set.EnableReadAhead();
        int i = 0;
        for (; !set.IsEOF() && i < 700; set.MoveNext(), ++i) {
            for (int bytesColumn : {3, 2}) {
                CString together[2], apart[2];
                CString* togetherTexts[2] = {&together[0], &together[1]};
                CString* apartTexts[2] = {&apart[0], &apart[1]};
                const BYTE* togetherData = nullptr;
                const BYTE* apartData = nullptr;
                size_t togetherSize = 0, apartSize = 0;
                COleVariant togetherValue, apartValue;
                const bool isBytes = set.ReadFieldTextsAndBytes(texts, togetherTexts, 2, bytesColumn, togetherData,
                                                                togetherSize, togetherValue);
                set.ReadFieldTexts(texts, apartTexts, 2);
                EXPECT_EQ(isBytes, set.ReadFieldBytes(bytesColumn, apartData, apartSize, apartValue));
                EXPECT_EQ(isBytes, bytesColumn == 3) << kind.what << " row " << i;
                EXPECT_EQ(together[0], apart[0]);
                EXPECT_EQ(together[1], apart[1]);
                EXPECT_EQ(together[0], CString(("Row" + std::to_string(i)).c_str())) << kind.what;
                EXPECT_EQ(together[1], i % 7 == 0 ? CString() : apart[1]) << kind.what;
                if (isBytes) {
                    EXPECT_EQ(std::vector<BYTE>(togetherData, togetherData + togetherSize), Blob(i))
                        << kind.what << " row " << i;
                } else {
                    EXPECT_EQ(togetherValue.dblVal, i / 4.0);
                    EXPECT_EQ(togetherValue.dblVal, apartValue.dblVal);
                }
            }
        }
        EXPECT_EQ(i, 700) << kind.what;
        const BYTE* data = nullptr;
        size_t size = 0;
        COleVariant value;
        CString text;
        CString* one[1] = {&text};
        const int missing[1] = {9};
        EXPECT_EQ(ErrorOf([&] { set.ReadFieldTextsAndBytes(missing, one, 1, 3, data, size, value); }),
                  DAOERR_ITEM_NOT_FOUND)
            << kind.what;
        EXPECT_EQ(ErrorOf([&] { set.ReadFieldTextsAndBytes(texts, one, 1, 9, data, size, value); }),
                  DAOERR_ITEM_NOT_FOUND)
            << kind.what;
    }
}

TEST_F(DaoReadAheadTest, OtherUseOfTheDatabaseStopsTheThreadAndLosesNoRow)
{
    Add("a", 1);
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"another set", [&] {
             CDaoRecordset other(&m_db);
             other.Open(dbOpenSnapshot, "SELECT * FROM Items");
             for (; !other.IsEOF(); other.MoveNext())
                 EXPECT_EQ(other.FieldValueRef(0).GetText(), "a");
         }},
        {"a write", [&] { m_db.Execute("UPDATE Items SET Number = Number + 1"); }},
        {"the handle", [&] { EXPECT_NE(m_db.GetHandle(), nullptr); }},
    };
    for (const auto& [what, use] : uses) {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenForwardOnly, "SELECT * FROM Wide");
        set.EnableReadAhead();
        int i = 0;
        for (; !set.IsEOF(); set.MoveNext(), ++i) {
            if (i == 300 || i == 2500) {
                const size_t before = ThreadCount();
                use();
                // Stopped at the first use; the set then reads by itself.
                EXPECT_EQ(ThreadCount(), i == 300 ? before - 1 : before) << what;
            }
            ExpectRow(set, i);
        }
        EXPECT_EQ(i, kRows) << what;
    }
}

// A set closed (or destroyed) while its thread reads ahead ends the thread, and a
// statement that fails on the thread ends the walk with the engine's error.
TEST_F(DaoReadAheadTest, CloseAndFailureEndTheThread)
{
    {
        CDaoRecordset set(&m_db);
        set.Open(dbOpenForwardOnly, "SELECT * FROM Wide");
        set.EnableReadAhead();
        for (int i = 0; i < 600; ++i)
            set.MoveNext();
        ExpectRow(set, 600);
    }  // destroyed with batches waiting
    CDaoRecordset set(&m_db);
    set.Open(dbOpenForwardOnly, "SELECT * FROM Wide");
    set.EnableReadAhead();
    for (int i = 0; i < 300; ++i)
        set.MoveNext();
    set.Close();
    EXPECT_FALSE(set.IsOpen());

    // Interrupted while it reads ahead: every row before the failure is given, then
    // the move fails and the set is at its end.
    sqlite3* handle = m_db.GetHandle();
    set.Open(dbOpenForwardOnly, "SELECT * FROM Wide");
    set.EnableReadAhead();
    for (int i = 0; i < 300; ++i)
        set.MoveNext();
    sqlite3_interrupt(handle);
    LONG error = 0;
    int i = 300;
    while (error == 0 && !set.IsEOF()) {
        ExpectRow(set, i);
        error = ErrorOf([&] { set.MoveNext(); });
        ++i;
    }
    EXPECT_NE(error, 0);
    EXPECT_LT(i, kRows);
    EXPECT_TRUE(set.IsEOF());
}

// A snapshot walked in order reads its text straight from the statement when the
// file keeps UTF-8 and through SQLite's conversion when it keeps UTF-16.
TEST(DaoTextEncoding, SnapshotWalkReadsTextOfEitherEncoding)
{
    const char* texts[] = {"Pump1", "", "Z\xC3\xBCrich"};
    constexpr size_t kRounds = 200;  // enough rows for a forward-only set to read ahead
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        char pattern[] = "/tmp/dao-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::string dir = pattern;
        std::string path = dir + "/e.db";
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        std::string setup = std::string("PRAGMA encoding='") + encoding +
                            "'; CREATE TABLE Items (Name TEXT(10), Number INTEGER, Data BLOB);";
        setup += "BEGIN;";
        for (size_t round = 0; round < kRounds; ++round) {
            for (const char* text : texts)
                setup += std::string("INSERT INTO Items VALUES ('") + text + "', 7, x'00ff');";
        }
        setup += "COMMIT;";
        ASSERT_EQ(sqlite3_exec(raw, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << encoding;
        sqlite3_close(raw);

        CDaoDatabase db;
        db.Open(path.c_str());
        for (int type : {dbOpenSnapshot, dbOpenForwardOnly}) {
            CDaoRecordset set(&db);
            set.Open(type, "SELECT * FROM Items");
            set.EnableReadAhead();  // only a forward-only set takes it
            size_t row = 0;
            COleVariant name;
            for (; !set.IsEOF(); set.MoveNext(), ++row) {
                ASSERT_LT(row, std::size(texts) * kRounds) << encoding;
                set.ReadFieldValue(0, name);
                EXPECT_EQ(name.GetText(), CString(texts[row % std::size(texts)])) << encoding << " " << row;
                EXPECT_EQ(set.FieldValueRef(1).lVal, 7) << encoding;
                EXPECT_EQ(set.FieldValueRef(2).GetBytes(), (std::vector<BYTE>{0x00, 0xFF})) << encoding;
            }
            EXPECT_EQ(row, std::size(texts) * kRounds) << encoding;
        }
        db.Close();
        std::filesystem::remove_all(dir);
    }
}

namespace {
std::string ErrorTextOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (CDaoException* e) {
        std::string text = e->m_pErrorInfo ? e->m_pErrorInfo->m_strDescription.GetString() : "";
        e->Delete();
        return text;
    }
    return "";
}
}  // namespace

// After a full disk or an I/O error SQLite undoes the whole transaction by itself.
// The callers' rollbacks then only count the levels off (none throws: an uncaught
// one ended the program), and nothing begun or committed inside the undone
// transaction is kept on its own.
TEST_F(DaoTest, ATransactionThatSqliteUndidIsCountedOffWithoutErrors)
{
    // SQLite's own undoing, as it happens after SQLITE_FULL.
    const auto undo = [&] { ASSERT_EQ(sqlite3_exec(m_db.GetHandle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); };
    struct Case {
        const char* what;
        std::function<void()> run;
        long rows;  // kept afterwards
    };
    const Case cases[] = {
        {"one level", [&] {
             m_db.BeginTrans();
             Add("lost", 1);
             undo();
             EXPECT_EQ(ErrorOf([&] { m_db.Rollback(); }), 0);
         }, 0},
        {"nested levels", [&] {
             m_db.BeginTrans();
             m_db.BeginTrans();
             Add("lost", 1);
             undo();
             EXPECT_EQ(ErrorOf([&] { m_db.Rollback(); }), 0);
             EXPECT_EQ(ErrorOf([&] { m_db.Rollback(); }), 0);
         }, 0},
        {"a commit of the undone level", [&] {
             m_db.BeginTrans();
             Add("lost", 1);
             undo();
             EXPECT_EQ(ErrorOf([&] { m_db.CommitTrans(); }), DAOERR_DISK_IO);
             EXPECT_EQ(m_db.GetTransactionDepth(), 1);
             EXPECT_EQ(ErrorOf([&] { m_db.Rollback(); }), 0);
         }, 0},
        {"a level begun inside the undone one", [&] {
             m_db.BeginTrans();
             Add("lost", 1);
             undo();
             EXPECT_EQ(ErrorOf([&] { m_db.BeginTrans(); }), DAOERR_DISK_IO);
             Add("alone", 2);  // outside any transaction now: kept as any single write
             EXPECT_EQ(ErrorOf([&] { m_db.Rollback(); }), 0);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.Execute("DELETE FROM Items");
        c.run();
        EXPECT_EQ(m_db.GetTransactionDepth(), 0);
        EXPECT_EQ(Count(), c.rows);
        // The database goes on as before.
        m_db.BeginTrans();
        Add("after", 9);
        m_db.CommitTrans();
        EXPECT_EQ(Count(), c.rows + 1);
    }
}

// Paths the engine cannot take say why: a path too long for SQLite (it was refused
// as a file opened by another user) and a path that cannot be looked at (a loop of
// links: "could not find", or again "opened by another user").
TEST_F(DaoTest, PathsThatCannotBeUsedSayWhy)
{
    std::string deep = m_dir;
    while (deep.size() < 400)
        deep += "/" + std::string(60, 'd');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    const std::string longest = deep + "/" + std::string(504 - deep.size() - 1, 'p');
    const std::string tooLong = longest + "x";
    ASSERT_EQ(tooLong.size(), 505u);
    std::filesystem::create_directory_symlink("loop", m_dir + "/loop");
    const std::string looped = m_dir + "/loop/t.db";
    {
        std::FILE* file = std::fopen((tooLong).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("not empty", file);
        std::fclose(file);
    }
    struct Case {
        const char* what;
        std::function<void(CDaoDatabase&)> use;
        LONG code;
        std::string text;
    };
    const Case cases[] = {
        {"create, 505 bytes", [&](CDaoDatabase& db) { db.Create((tooLong + ".new").c_str()); }, DAOERR_BAD_PATH,
         "is too long: 509 bytes, where a database's full path may hold at most 504."},
        {"open, 505 bytes", [&](CDaoDatabase& db) { db.Open(tooLong.c_str(), TRUE); }, DAOERR_BAD_PATH,
         "is too long: 505 bytes"},
        {"open through a loop", [&](CDaoDatabase& db) { db.Open(looped.c_str(), TRUE); }, DAOERR_CANNOT_OPEN,
         "cannot look at '" + looped + "': Too many levels of symbolic links"},
        {"create through a loop", [&](CDaoDatabase& db) { db.Create(looped.c_str()); }, DAOERR_CANNOT_OPEN,
         "cannot create '" + looped + "': Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDaoDatabase db;
        EXPECT_EQ(ErrorOf([&] { c.use(db); }), c.code);
        EXPECT_NE(ErrorTextOf([&] { c.use(db); }).find(c.text), std::string::npos) << ErrorTextOf([&] { c.use(db); });
    }
    // 504 bytes is the longest a project's path may be.
    CDaoDatabase db;
    EXPECT_EQ(ErrorOf([&] { db.Create(longest.c_str()); }), 0);
}
