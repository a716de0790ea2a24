// The database API against a real project file: schema, version check, record
// operations, codes and texts, SQL.
#include "DbFixture.h"
#include "dao/testing/RowCounter.h"
#include "records/KSPointRec.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {
// Reads the project file from a separate process, so what the API stored is checked without going
// through the API. Error output is merged into the result, so a failing command shows up as a
// mismatch in the comparing test. If the pipe cannot be opened the result is an empty string.
std::string RunSqlite3(const std::string& path, const std::string& command)
{
    // The shell sees the path in single quotes and the command in double quotes. Commands passed
    // here may therefore hold SQL literals such as 'DATABASEINFO', but a double quote would end
    // the argument early.
    std::string shell = "sqlite3 '" + path + "' \"" + command + "\" 2>&1";
    // pclose is the deleter, so the pipe is closed and the child waited for on return. A null pipe
    // is not passed to pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(shell.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buffer{};
    // A line longer than 511 characters arrives in several pieces, which appending joins again.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

// Returns "none" when the lookup leaves its argument alone, as it does for an unknown code, so a
// missing text cannot pass for an empty one.
CString ErrorText(UINT code)
{
    CString text = "none";
    KSDBGetErrCodeMessage(text, code);
    return text;
}

// Edits the version row over its own SQLite connection, without the version check that a connect
// through the API makes. ASSERT_EQ needs a void function and leaves only this helper: after a
// failed open the calling test still goes on.
void SetStoredVersion(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
}  // namespace

using DatabaseApiTest = DbTest;

TEST_F(DatabaseApiTest, CreatedFileHoldsOneTablePerClassWithQualifiedIndexesAndVersion)
{
    // The project is closed first, so the tool looks at the finished file and not at one still in
    // use.
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    std::string schema = RunSqlite3(m_path, ".schema");
    EXPECT_NE(schema.find("\"CKSSystemRec\" (\"TagName\" TEXT(20) COLLATE NOCASE"), std::string::npos)
        << schema;
    EXPECT_NE(schema.find("\"Version\" TEXT(50)"), std::string::npos);
    EXPECT_NE(schema.find("\"CKSTestRec\" (\"TagName\" TEXT(20)"), std::string::npos);
    EXPECT_NE(schema.find("\"DeviceName\" TEXT(50) COLLATE NOCASE"), std::string::npos);
    EXPECT_NE(schema.find("\"Blob\" BLOB)"), std::string::npos);
    // This unique pair of tag and panel is the record key that the write, find and delete tests
    // below depend on. The device index is not unique, since many records may share a device.
    EXPECT_NE(schema.find("CREATE UNIQUE INDEX \"CKSTestRec_A\" ON \"CKSTestRec\" (\"TagName\", \"PanelName\")"),
              std::string::npos);
    EXPECT_NE(schema.find("CREATE INDEX \"CKSTestRec_B\" ON \"CKSTestRec\" (\"DeviceName\")"), std::string::npos);
    EXPECT_NE(schema.find("CREATE UNIQUE INDEX \"CKSSystemRec_PrimaryIndex\""), std::string::npos);
    // The tool separates columns with a bar and ends each row with a line feed, so the comparison
    // also proves that the table holds exactly one row.
    EXPECT_EQ(RunSqlite3(m_path, "SELECT TagName, Version FROM CKSSystemRec"), "DATABASEINFO|1\n");
}

// Each pass edits the file while it is closed, connects, disconnects and only then reads the
// version back. The expected outcomes: "0" is reported as old, "1" and "2" are accepted, and none
// of the three is rewritten. Only the deleted row comes back, with "1".
TEST_F(DatabaseApiTest, ConnectChecksTheStoredVersion)
{
    struct Case {
        const char* sql;
        UINT code;
        const char* versionAfter;
    } cases[] = {
        {"UPDATE CKSSystemRec SET Version='0'", KSDB_OLD_VERSION, "0"},
        {"UPDATE CKSSystemRec SET Version='1'", KSDB_OK, "1"},
        {"UPDATE CKSSystemRec SET Version='2'", KSDB_OK, "2"},
        {"DELETE FROM CKSSystemRec", KSDB_OK, "1"},  // a missing row is written
    };
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    for (const auto& c : cases) {
        SetStoredVersion(m_path, c.sql);
        CDaoDatabase* db = nullptr;
        EXPECT_EQ(KSDBConnectToDatabase(db, m_path.c_str()), c.code) << c.sql;
        // An old version is reported through the code alone. The caller still owns an open handle
        // and has to disconnect it, as the next line does.
        ASSERT_NE(db, nullptr) << "the handle stays open whatever the check says";
        EXPECT_EQ(KSDBDisconnectFromDatabase(db), KSDB_OK);
        EXPECT_EQ(RunSqlite3(m_path, "SELECT Version FROM CKSSystemRec WHERE TagName='DATABASEINFO'"),
                  std::string(c.versionAfter) + "\n");
    }
}

// A file without the system table is no project (another program's database): it
// is refused as such, rather than as a missing item after its header was rewritten.
TEST_F(DatabaseApiTest, ConnectWithoutSystemTableSaysItIsNoProject)
{
    // The table is dropped through the API while the project is open. The following connect then
    // meets a valid SQLite file that lacks only the system table.
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DROP TABLE CKSSystemRec", 0), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    EXPECT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), 3049u);
    EXPECT_EQ(m_db, nullptr);
    // The lookup receives nothing but the code, yet its text names the path, so the detail must
    // have been kept from the connect that failed just before. Ask for the text before another
    // call fails.
    EXPECT_EQ(ErrorText(3049), CString(("'" + m_path +
                                        "' is not a project database of this suite (it has no CKSSystemRec table); it "
                                        "was left as it was.")
                                           .c_str()));
}

// Three refusals that leave the handle null: creating over a file that exists (3204), connecting
// to a missing file (3024) and connecting to a file that is not a database (3049).
TEST_F(DatabaseApiTest, OpenAndCreateFailures)
{
    CDaoDatabase* db = nullptr;
    EXPECT_EQ(KSDBCreateDatabase(db, m_path.c_str()), 3204u);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(KSDBConnectToDatabase(db, (m_dir + "/missing.mdb").c_str()), 3024u);
    EXPECT_EQ(db, nullptr);
    // The file name in the text comes from the failed connect above, so this check has to stand
    // before the next failing connect.
    EXPECT_EQ(ErrorText(3024), CString(("Could not find file '" + m_dir + "/missing.mdb'.").c_str()));
    std::string notDb = m_dir + "/text.mdb";
    FILE* f = fopen(notDb.c_str(), "w");
    fputs("this is not a database, only some text that is long enough to fill a header page...........", f);
    // Closing writes the buffered text to disk. Without it the connect could meet an empty file
    // instead of one with the wrong contents.
    fclose(f);
    EXPECT_EQ(KSDBConnectToDatabase(db, notDb.c_str()), 3049u);
    EXPECT_EQ(db, nullptr);
}

// The second write finds no table and still succeeds, because opening the record set creates it
// again.
TEST_F(DatabaseApiTest, DroppedTableIsRecreatedWhenASetOpensIt)
{
    ASSERT_EQ(Write("Pump1"), KSDB_OK);
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DROP TABLE CKSTestRec", 0), KSDB_OK);
    ASSERT_EQ(Write("Pump2"), KSDB_OK);
    // Pump1 went with the dropped table, so one row is left and not two.
    EXPECT_EQ(Count(), 1u);
    CDaoTableDef table(m_db);
    table.Open("CKSTestRec");
    // The new table is complete: TagName, PanelName, DeviceName and Blob, with the unique key
    // index and the device index.
    EXPECT_EQ(table.GetFieldCount(), 4);
    EXPECT_EQ(table.GetIndexCount(), 2);
}

// A table made by hand with two columns stands in for one that differs from the class description.
// The update reports success and leaves it as it is, so KSDB_OK does not mean that the columns
// match the class.
TEST_F(DatabaseApiTest, UpdateSchemaNeverAltersAnExistingTable)
{
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DROP TABLE CKSTestRec", 0), KSDB_OK);
    ASSERT_EQ(KSDBExecuteSQL(m_db, "CREATE TABLE CKSTestRec (TagName TEXT(20), Blob BLOB)", 0), KSDB_OK);
    EXPECT_EQ(KSDBUpdateScheama(m_db, CKSTestRec::SGetTableInfo(), RUNTIME_CLASS(CKSTestRec)), KSDB_OK);
    CDaoTableDef table(m_db);
    table.Open("CKSTestRec");
    EXPECT_EQ(table.GetFieldCount(), 2);
    CDaoDatabase* none = nullptr;
    EXPECT_EQ(KSDBUpdateScheama(none, CKSTestRec::SGetTableInfo(), RUNTIME_CLASS(CKSTestRec)), KSDB_NULL_HANDLE);
}

TEST_F(DatabaseApiTest, WriteReadFindCountDeleteSingly)
{
    CKSTestRec pump("Pump1", "Panel1", "Dev1");
    pump.m_Value = 12;
    pump.m_Payload = "first";
    ASSERT_EQ(KSDBWriteRecord(m_db, &pump), KSDB_OK);
    // The same object is written twice with only the value changed, so the later count of 1 and
    // the value 13 together show a replacement and not a second row.
    pump.m_Value = 13;  // the same key replaces the row
    ASSERT_EQ(KSDBWriteRecord(m_db, &pump), KSDB_OK);
    EXPECT_EQ(Count(), 1u);

    CKSTestRec read("PUMP1", "panel1");  // key text compares without regard to case
    ASSERT_EQ(KSDBReadRecord(m_db, &read), KSDB_OK);
    // The record was looked up as PUMP1, but reading puts the stored spelling into the key
    // members.
    EXPECT_EQ(read.m_TagName, "Pump1");
    EXPECT_EQ(read.m_DeviceName, "Dev1");
    EXPECT_EQ(read.m_Value, 13);
    EXPECT_EQ(read.m_Payload, "first");

    // Starting at -1 shows that the call sets the result itself, both to 1 and later to 0.
    int found = -1;
    EXPECT_EQ(KSDBFindRecord(m_db, found, &read), KSDB_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(KSDBDeleteRecord(m_db, &read), KSDB_OK);
    // Finding nothing is a normal answer: the code is KSDB_OK and the number is 0. Reading or
    // deleting a missing record gives an error code instead, as CodesAndTheirTexts shows.
    EXPECT_EQ(KSDBFindRecord(m_db, found, &read), KSDB_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(DatabaseApiTest, KeysDifferingOnlyInCaseAreOneKey)
{
    ASSERT_EQ(Write("Pump1", "Panel1", 1), KSDB_OK);
    ASSERT_EQ(Write("PUMP1", "PANEL1", 2), KSDB_OK);
    EXPECT_EQ(Count(), 1u);
    // The column's own collation does the folding, so a condition in plain SQL matches regardless
    // of case as well.
    EXPECT_EQ(Count("TagName='pump1'"), 1u);
    // A plain INSERT does not replace as KSDBWriteRecord does. It runs into the unique index,
    // which treats pump1 and PUMP1 as equal, and is refused with 3022.
    ASSERT_EQ(KSDBExecuteSQL(m_db, "INSERT INTO CKSTestRec (TagName, PanelName) VALUES ('pump1', 'panel1')", 0), 3022u);
    EXPECT_NE(ErrorText(3022).Find("duplicate values"), -1);
}

// SQLite's built-in NOCASE folds only A to Z, so these letters need a wider comparison. Each case
// stores one spelling, writes the other and counts: 1 means that the second write replaced the
// first, 2 means that the keys differ.
TEST_F(DatabaseApiTest, KeysFoldTheWindows1252LettersToo)
{
    struct Case {
        const char* stored;
        const char* written;
        UINT count;
    };
    // The literals are split because a hexadecimal escape takes in each hex digit that follows:
    // written in one piece, the digit 1 would become part of the escape.
    const Case cases[] = {
        {"\xC4" "1", "\xE4" "1", 1},      // A and a with diaeresis
        {"\xDE" "x", "\xFE" "X", 1},      // thorn
        {"\x8A" "1", "\x9A" "1", 1},      // S with caron
        {"\x8C" "1", "\x9C" "1", 1},      // OE
        {"\x9F" "1", "\xFF" "1", 1},      // Y with diaeresis
        {"\xD7" "1", "\xF7" "1", 2},      // multiplication and division signs are no letters
        {"\xC4" "1", "\xC5" "1", 2},      // two different letters
    };
    for (const auto& c : cases) {
        ASSERT_EQ(KSDBExecuteSQL(m_db, "DELETE FROM CKSTestRec", 0), KSDB_OK);
        ASSERT_EQ(Write(c.stored), KSDB_OK);
        ASSERT_EQ(Write(c.written), KSDB_OK);
        EXPECT_EQ(Count(), c.count) << c.stored;
        // The second spelling must find a row in either outcome: the shared one if the two fold
        // together, its own if they do not.
        CKSTestRec read(c.written, "Panel1");
        EXPECT_EQ(KSDBReadRecord(m_db, &read), KSDB_OK) << c.stored;
    }
    // The folding survives closing and opening the file.
    Reopen();
    ASSERT_EQ(KSDBExecuteSQL(m_db, "DELETE FROM CKSTestRec", 0), KSDB_OK);
    ASSERT_EQ(Write("\xC4" "1"), KSDB_OK);
    // A collation in SQLite belongs to one connection, so the folding has to be in place again on
    // the newly opened one. If it were not, this write would add a second row.
    EXPECT_EQ(Write("\xE4" "1", "Panel1", 2), KSDB_OK);
    EXPECT_EQ(Count(), 1u);
}

TEST_F(DatabaseApiTest, NamesWithApostrophesAreQuotedNotInterpreted)
{
    ASSERT_EQ(Write("O'Brien"), KSDB_OK);
    // Pasted unquoted into a condition, this name would turn it into one that holds for each row.
    // It is stored here as an ordinary tag.
    ASSERT_EQ(Write("x' OR '1'='1"), KSDB_OK);
    ASSERT_EQ(Write("Other"), KSDB_OK);
    CKSTestRec rec("O'Brien", "Panel1");
    ASSERT_EQ(KSDBReadRecord(m_db, &rec), KSDB_OK);
    int found = 0;
    ASSERT_EQ(KSDBFindRecord(m_db, found, &rec), KSDB_OK);
    EXPECT_EQ(found, 1);
    CKSTestRec trick("x' OR '1'='1", "Panel1");
    ASSERT_EQ(KSDBDeleteRecord(m_db, &trick), KSDB_OK);
    // Only the row with the odd name is gone, three rows becoming two. Had the name been read as
    // SQL, the delete would have reached the other rows too.
    EXPECT_EQ(Count(), 2u);
    // No row has this name, so a find or read that reported a match could only have done so by
    // evaluating the OR part.
    CKSTestRec absent("nobody' OR '1'='1", "Panel1");
    EXPECT_EQ(KSDBFindRecord(m_db, found, &absent), KSDB_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(KSDBReadRecord(m_db, &absent), KSDB_READ_NOT_FOUND);
}

TEST_F(DatabaseApiTest, CodesAndTheirTexts)
{
    ASSERT_EQ(Write("Pump1"), KSDB_OK);
    CKSTestRec missing("Nothing", "Panel1");
    CKSTestRec tooLong("ABCDEFGHIJKLMNOPQRSTU", "Panel1");  // 21 characters in a 20-character column
    CDaoDatabase* none = nullptr;
    // The count starts at 99 so that the check after the loop can tell that a call refused for its
    // null handle did not touch the caller's variable.
    UINT count = 99;
    // The calls run while the array is being filled, in the order written, before the first text
    // is looked up. The texts compared here must therefore depend on the code alone, not on which
    // call failed last.
    struct Case {
        const char* what;
        UINT code;
        const char* text;
    } cases[] = {
        {"read null", KSDBReadRecord(m_db, nullptr), "Database passed a NULL record when expecting an existing record"},
        {"read missing", KSDBReadRecord(m_db, &missing), "Fail to find record requested for read"},
        {"delete missing", KSDBDeleteRecord(m_db, &missing), "Record requested for delete was not found"},
        {"delete where none", KSDBDeleteRecords(m_db, RUNTIME_CLASS(CKSTestRec), "PanelName='Nope'"),
         "Record requested for delete was not found"},
        {"count null handle", KSDBCountRecords(none, count, RUNTIME_CLASS(CKSTestRec), nullptr),
         "A NULL handle was passed to a KS Database function expecting an assigned handle"},
        {"sql null handle", KSDBExecuteSQL(none, "DELETE FROM CKSTestRec", 0),
         "A NULL handle was passed to a KS Database function expecting an assigned handle"},
        {"too long", KSDBWriteRecord(m_db, &tooLong),
         "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less "
         "data."},
        {"disconnect null", KSDBDisconnectFromDatabase(none),
         "A NULL handle was passed to a KS Database function expecting an assigned handle"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.code, KSDB_OK) << c.what;
        EXPECT_EQ(ErrorText(c.code), c.text) << c.what;
    }
    EXPECT_EQ(count, 99u);
    CString untouched = "kept";
    // For a code without a text the lookup returns false and keeps the caller's string, which is
    // what lets ErrorText fall back on "none".
    EXPECT_FALSE(KSDBGetErrCodeMessage(untouched, 13));
    EXPECT_FALSE(KSDBGetErrCodeMessage(untouched, 0));
    EXPECT_FALSE(KSDBGetErrCodeMessage(untouched, 2001));
    EXPECT_EQ(untouched, "kept");
    // Pump1 is still the only row: the oversized record was not stored, and the refused calls
    // removed nothing.
    EXPECT_EQ(Count(), 1u);
}

TEST_F(DatabaseApiTest, CountWithAndWithoutCondition)
{
    EXPECT_EQ(Count(), 0u);
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Write(name, "Panel1"), KSDB_OK);
    ASSERT_EQ(Write("D", "Panel2"), KSDB_OK);
    EXPECT_EQ(Count(), 4u);
    EXPECT_EQ(Count("PanelName='panel1'"), 3u);
    UINT count = 0;
    // An unknown column in the condition is reported as 3061 instead of being counted as no match.
    EXPECT_EQ(KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSTestRec), "NoSuchColumn=1"), 3061u);
    // A condition cannot carry a second statement.
    EXPECT_EQ(KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSTestRec), "1=1; DROP TABLE CKSSystemRec"), 3142u);
    OwnedRecords records;
    EXPECT_EQ(KSDBReadRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), "1=1; DELETE FROM CKSTestRec", nullptr,
                              nullptr, nullptr),
              3142u);
    EXPECT_EQ(Count(), 4u);
    // The one version row is still there, so the DROP TABLE appended to the condition above did
    // not run.
    EXPECT_EQ(Count(nullptr, CRuntimeClass::FromName("CKSSystemRec")), 1u);
}

namespace {
// Records what a list operation reports. The callback is static so that it fits a plain function
// pointer, and the object to fill travels through the context argument. Tag names are copied, so
// they can still be compared after a list delete has freed the records. Indexes start at 0.
struct Progress {
    static void Callback(unsigned long index, CKSRecord* record, void* context)
    {
        static_cast<Progress*>(context)->seen.emplace_back(index, record->m_TagName);
    }
    std::vector<std::pair<unsigned long, CString>> seen;
};
}  // namespace

TEST_F(DatabaseApiTest, ListWriteStopsAtTheFailingRecordAndKeepsTheOnesBefore)
{
    OwnedRecords records;
    // The third name has 26 characters for a 20-character column, so the write fails in the middle
    // with one good record still to come.
    for (const char* name : {"A", "B", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "D"})
        records.list.AddTail(new CKSTestRec(name, "Panel1"));
    Progress progress;
    EXPECT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), &Progress::Callback, &progress), 3163u);
    // The callback reports stored records only: it ran for A and B, but not for the record that
    // failed.
    ASSERT_EQ(progress.seen.size(), 2u);
    EXPECT_EQ(progress.seen[1], std::make_pair(1ul, CString("B")));
    // A and B stay in the table: a failing list write does not take back the records before it.
    EXPECT_EQ(Count(), 2u);
    // Writing removes nothing from the list, not even the stored records. A list delete does, as
    // ListDeleteFreesRecordsAndStopsAtAMissingOne shows.
    EXPECT_EQ(records.list.GetCount(), 4) << "the list stays the caller's";
}

TEST_F(DatabaseApiTest, ListReadFollowsConditionAndOrder)
{
    for (const char* name : {"b", "C", "a", "D"})
        ASSERT_EQ(Write(name, "Panel1"), KSDB_OK);
    ASSERT_EQ(Write("E", "Panel2"), KSDB_OK);
    // With a callback and without (the read without one walks a single statement).
    for (bool withCallback : {true, false}) {
        OwnedRecords records;
        Progress progress;
        // The context is passed in both passes, so the 0 calls expected in the second pass come
        // from the missing callback alone.
        ASSERT_EQ(KSDBReadRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), "PanelName='Panel1'", "TagName",
                                  withCallback ? &Progress::Callback : nullptr, &progress),
                  KSDB_OK);
        std::vector<CString> names;
        for (POSITION pos = records.list.GetHeadPosition(); pos;) {
            CKSRecord* rec = records.list.GetNext(pos);
            EXPECT_TRUE(rec->IsKindOf(RUNTIME_CLASS(CKSTestRec)));
            EXPECT_EQ(static_cast<CKSTestRec*>(rec)->m_PanelName, "Panel1");
            names.push_back(rec->m_TagName);
        }
        // The order ignores case. Sorting by byte value would give C, D, a, b.
        EXPECT_EQ(names, (std::vector<CString>{"a", "b", "C", "D"})) << withCallback;
        EXPECT_EQ(progress.seen.size(), withCallback ? 4u : 0u);
    }
    // A condition that matches nothing gives KSDB_OK and an empty list, whereas a delete with such
    // a condition reports an error.
    OwnedRecords none;
    EXPECT_EQ(KSDBReadRecords(m_db, none.list, RUNTIME_CLASS(CKSTestRec), "PanelName='Panel9'", nullptr, nullptr,
                              nullptr),
              KSDB_OK);
    EXPECT_TRUE(none.list.IsEmpty());
}

// A long list (one forward walk when there is no callback) gives the
// same records as the read with a callback; a damaged record far into it ends the
// read with 3049 and the records before it, and the database stays usable.
TEST_F(DatabaseApiTest, LongListReadsAlikeWithAndWithoutCallbackAndStopAtDamage)
{
    constexpr long kCount = 3000;
    // Padding to five digits makes the text order equal to the numeric order, so the record at
    // position i of the sorted read must be name(i).
    auto name = [](long i) {
        CString text;
        text.Format("P%05ld", i);
        return text;
    };
    {
        OwnedRecords records;
        for (long i = 0; i < kCount; ++i) {
            // Panel, device, value and payload follow different cycles of i, so a record filled
            // from a neighbouring row shows up. For i = 301 that is Panel1, Dev1, value 301 and a
            // payload of one character. Multiples of 300 have an empty payload.
            auto* rec = new CKSTestRec(name(i), i % 2 ? "Panel1" : "Panel2", i % 3 ? "Dev1" : "Dev2");
            rec->m_Value = static_cast<LONG>(i);
            rec->m_Payload = CString('a' + static_cast<char>(i % 26), static_cast<int>(i % 300));
            records.list.AddTail(rec);
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
    }
    auto read = [&](bool withCallback, KSDBRecordList& list) {
        Progress progress;
        return KSDBReadRecords(m_db, list, RUNTIME_CLASS(CKSTestRec), nullptr, "TagName",
                               withCallback ? &Progress::Callback : nullptr, &progress);
    };
    OwnedRecords plain, called;
    ASSERT_EQ(read(false, plain.list), KSDB_OK);
    ASSERT_EQ(read(true, called.list), KSDB_OK);
    ASSERT_EQ(plain.list.GetCount(), kCount);
    ASSERT_EQ(called.list.GetCount(), kCount);
    long i = 0;
    // The two lists are walked in step, with i counting along, so each pair is compared with what
    // was written and with each other.
    for (POSITION a = plain.list.GetHeadPosition(), b = called.list.GetHeadPosition(); a && b; ++i) {
        auto* one = static_cast<CKSTestRec*>(plain.list.GetNext(a));
        auto* two = static_cast<CKSTestRec*>(called.list.GetNext(b));
        ASSERT_EQ(one->m_TagName, name(i));
        EXPECT_EQ(one->m_TagName, two->m_TagName);
        EXPECT_EQ(one->m_PanelName, i % 2 ? "Panel1" : "Panel2");
        EXPECT_EQ(one->m_DeviceName, i % 3 ? "Dev1" : "Dev2");
        EXPECT_EQ(one->m_DeviceName, two->m_DeviceName);
        EXPECT_EQ(one->m_Value, i);
        EXPECT_EQ(one->m_Payload, two->m_Payload);
        EXPECT_EQ(one->m_Payload.GetLength(), i % 300);
    }

    // The row keeps its key and only its blob is replaced, so the sorted read still reaches it in
    // its proper place.
    ASSERT_EQ(KSDBExecuteSQL(m_db, "UPDATE CKSTestRec SET Blob = X'0100' WHERE TagName = 'P02500'", 0), KSDB_OK);
    OwnedRecords cut;
    EXPECT_EQ(read(false, cut.list), 3049u);
    // P00000 to P02499 come before the damaged row, which makes 2500 records that the caller keeps
    // in spite of the error.
    EXPECT_EQ(cut.list.GetCount(), 2500);
    // A write right after the broken read shows that the read left nothing open that would block
    // it.
    EXPECT_EQ(Write("After"), KSDB_OK);
    // 3000 rows and the new one: the damaged row is still counted, so counting does not depend on
    // a readable blob.
    EXPECT_EQ(Count(), static_cast<UINT>(kCount + 1));
}

using kstest::RowCounter;

// The forward read takes a callback and still steps through the rows once, where
// the read with a callback first walks the rows' ids to fix them and then the rows.
TEST_F(DatabaseApiTest, ForwardListReadWithACallbackWalksOneStatement)
{
    constexpr unsigned long kCount = 400;
    {
        OwnedRecords records;
        for (unsigned long i = 0; i < kCount; ++i) {
            CString name;
            // The names are written in descending order, P0399 first, so the ascending result has
            // to come from the requested sorting and not from the order of insertion.
            name.Format("P%04lu", kCount - 1 - i);
            records.list.AddTail(new CKSTestRec(name, "Panel1", i % 2 ? "Dev1" : "Dev2"));
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
    }
    struct Read {
        // Both functions must keep the same signature, or the table below no longer compiles.
        decltype(&KSDBReadRecords) read;
        bool oneWalk;
    };
    for (const Read& r : {Read{&KSDBReadRecords, false}, Read{&KSDBReadRecordsForward, true}}) {
        OwnedRecords records;
        Progress progress;
        // The counter is created after the records were written and queried right after the read,
        // so it covers this one read.
        RowCounter counter(m_db->GetHandle());
        ASSERT_EQ(r.read(m_db, records.list, RUNTIME_CLASS(CKSTestRec), "PanelName='Panel1'", "TagName",
                         &Progress::Callback, &progress),
                  KSDB_OK);
        // With 400 rows a single walk has to stay below 450 and the two-step read has to reach at
        // least 800, so neither way of reading can meet the other's limit.
        const int stepped = counter.Rows();
        ASSERT_EQ(progress.seen.size(), kCount);
        ASSERT_EQ(static_cast<unsigned long>(records.list.GetCount()), kCount);
        unsigned long i = 0;
        for (POSITION pos = records.list.GetHeadPosition(); pos; ++i) {
            auto* rec = static_cast<CKSTestRec*>(records.list.GetNext(pos));
            CString name;
            name.Format("P%04lu", i);
            EXPECT_EQ(rec->m_TagName, name);
            // The record at sorted position i was written as number 399 - i, and its device
            // follows from that number. P0000 was written as number 399, which is odd, so it has
            // Dev1.
            EXPECT_EQ(rec->m_DeviceName, (kCount - 1 - i) % 2 ? "Dev1" : "Dev2");
            EXPECT_EQ(progress.seen[i], std::make_pair(i, name));
        }
        // A handful of rows more for the table's description.
        if (r.oneWalk)
            EXPECT_LT(stepped, static_cast<int>(kCount) + 50);
        else
            EXPECT_GE(stepped, 2 * static_cast<int>(kCount));
    }
}

// A list read of points fills their key members straight from the row: the same
// values as a read of one record by its key, and the records write and find by them.
TEST_F(DatabaseApiTest, PointsReadByAListHoldTheKeysASingleReadGives)
{
    // The tags include one that fills the 20-character column exactly, one with a letter outside
    // ASCII and one with a space.
    const char* tags[] = {"Pump", "ABCDEFGHIJKLMNOPQRST", "Caf\xe9", "x y"};
    for (int i = 0; i < 4; ++i) {
        CKSPointRec point;
        point.m_TagName = tags[i];
        point.m_PanelName = "Line1";
        // The second point is stored with an empty device name, while the raw row below has no
        // device value at all. Both must read the same way from a list as singly.
        point.m_DeviceName = i == 1 ? "" : "Plc1";
        point.m_Description.Format("Point %d", i);
        ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK) << i;
    }
    // A row written elsewhere: no device and no blob.
    ASSERT_EQ(KSDBExecuteSQL(m_db, "INSERT INTO CKSPointRec (TagName, PanelName) VALUES ('Raw', 'Line2')", 0),
              KSDB_OK);
    // The order of the passes matters. The first reads the raw row without a blob and writes it
    // back, so the second pass meets it with one.
    for (bool withCallback : {false, true}) {
        OwnedRecords records;
        Progress progress;
        ASSERT_EQ(KSDBReadRecords(m_db, records.list, RUNTIME_CLASS(CKSPointRec), nullptr, "PanelName, TagName",
                                  withCallback ? &Progress::Callback : nullptr, &progress),
                  KSDB_OK);
        ASSERT_EQ(records.list.GetCount(), 5);
        for (POSITION pos = records.list.GetHeadPosition(); pos;) {
            auto* listed = static_cast<CKSPointRec*>(records.list.GetNext(pos));
            // Only the two key members are set before the single read, so the device and
            // description compared below come from the row.
            CKSPointRec single;
            single.m_TagName = listed->m_TagName;
            single.m_PanelName = listed->m_PanelName;
            ASSERT_EQ(KSDBReadRecord(m_db, &single), KSDB_OK) << listed->m_TagName.GetString();
            EXPECT_EQ(listed->m_TagName, single.m_TagName);
            EXPECT_EQ(listed->m_PanelName, single.m_PanelName);
            EXPECT_EQ(listed->m_DeviceName, single.m_DeviceName) << listed->m_TagName.GetString();
            EXPECT_EQ(listed->m_Description, single.m_Description);
            int found = 0;
            EXPECT_EQ(KSDBFindRecord(m_db, found, listed), KSDB_OK);
            EXPECT_EQ(found, 1) << listed->m_TagName.GetString();
            // Each pass appends once and writes back. Point 2 therefore ends as "Point 2 again
            // again", which shows that both passes updated the existing row.
            listed->m_Description += " again";
        }
        // Written back under the keys they were read with: no row more, none lost.
        ASSERT_EQ(KSDBWriteRecords(m_db, records.list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), KSDB_OK);
        EXPECT_EQ(Count(nullptr, RUNTIME_CLASS(CKSPointRec)), 5u);
    }
    CKSPointRec edited;
    edited.m_TagName = "Caf\xe9";
    edited.m_PanelName = "Line1";
    ASSERT_EQ(KSDBReadRecord(m_db, &edited), KSDB_OK);
    EXPECT_EQ(edited.m_Description, "Point 2 again again");
    // There is one value for each key field after a read, with none missing and none added twice.
    EXPECT_EQ(edited.GetFieldValues().GetSize(), edited.GetKeyFieldCount());
}

// A callback may write to the file being read: the read still gives the rows that
// were there when it began, each once.
TEST_F(DatabaseApiTest, ListReadIsNotChangedByWritesFromItsCallback)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Write(name), KSDB_OK);
    // Each call writes a new record named after the one just read, such as A+ for A, and counts
    // the writes that succeed. A read that also returned these rows would trigger A++ and so on,
    // and might not come to an end.
    struct Writer {
        CDaoDatabase* db;
        int written = 0;
        static void Callback(unsigned long, CKSRecord* record, void* context)
        {
            auto* self = static_cast<Writer*>(context);
            CKSTestRec added(record->m_TagName + "+", "Panel1");
            self->written += KSDBWriteRecord(self->db, &added) == KSDB_OK ? 1 : 0;
        }
    } writer{m_db};
    OwnedRecords records;
    ASSERT_EQ(KSDBReadRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr, &Writer::Callback,
                              &writer),
              KSDB_OK);
    std::vector<CString> names;
    for (POSITION pos = records.list.GetHeadPosition(); pos;)
        names.push_back(records.list.GetNext(pos)->m_TagName);
    EXPECT_EQ(names, (std::vector<CString>{"A", "B", "C"}));
    EXPECT_EQ(writer.written, 3);
    // The three rows read and the three added ones: the writes did take effect, though the list
    // does not show them.
    EXPECT_EQ(Count(), 6u);
}

TEST_F(DatabaseApiTest, ListDeleteFreesRecordsAndStopsAtAMissingOne)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Write(name), KSDB_OK);
    OwnedRecords records;
    // The missing record stands third, with an existing one behind it, to show where the delete
    // stops.
    for (const char* name : {"A", "B", "Missing", "C"})
        records.list.AddTail(new CKSTestRec(name, "Panel1"));
    Progress progress;
    EXPECT_EQ(KSDBDeleteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), &Progress::Callback, &progress),
              KSDB_DELETE_NOT_FOUND);
    // The deleted records have left the list, so the one that failed is now at its head and the
    // list can be used to go on from there.
    ASSERT_EQ(records.list.GetCount(), 2);
    EXPECT_EQ(records.list.GetHead()->m_TagName, "Missing");
    // C is still stored, because the delete did not go past the missing record.
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(progress.seen.size(), 2u);

    // RemoveHead only unlinks the record, so the caller has to delete it. After that the same list
    // is passed again and C is removed.
    delete records.list.RemoveHead();
    EXPECT_EQ(KSDBDeleteRecords(m_db, records.list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
    EXPECT_TRUE(records.list.IsEmpty());
    EXPECT_EQ(Count(), 0u);
}

TEST_F(DatabaseApiTest, DeleteByCondition)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Write(name, "Panel1"), KSDB_OK);
    ASSERT_EQ(Write("D", "Panel2"), KSDB_OK);
    EXPECT_EQ(KSDBDeleteRecords(m_db, RUNTIME_CLASS(CKSTestRec), "PanelName='PANEL1'"), KSDB_OK);
    EXPECT_EQ(Count(), 1u);
}

TEST_F(DatabaseApiTest, ExecuteSqlRunsOneStatementAndLogsTheCount)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Write(name, "Panel1"), KSDB_OK);
    // The level is set for this one statement and removed right after it, so that the log output
    // of later tests is not affected.
    setenv("KS_LOG_LEVEL", "32", 1);
    testing::internal::CaptureStderr();
    UINT code = KSDBExecuteSQL(m_db, "UPDATE CKSTestRec SET DeviceName='Dev2' WHERE TagName<>'B'", 0);
    std::string log = testing::internal::GetCapturedStderr();
    unsetenv("KS_LOG_LEVEL");
    EXPECT_EQ(code, KSDB_OK);
    // A and C match the condition and B does not, hence 2. The log quotes the statement as it was
    // passed, with its own apostrophes unchanged.
    EXPECT_NE(log.find("2 records affected by 'UPDATE CKSTestRec SET DeviceName='Dev2' WHERE TagName<>'B''"),
              std::string::npos)
        << log;

    // One statement of each refused kind: a second statement after the first (3142), one that
    // returns rows (3065), an unknown table (3078) and an incomplete condition (3075).
    struct Case {
        const char* statement;
        UINT code;
    } cases[] = {
        {"DELETE FROM CKSTestRec; DROP TABLE CKSSystemRec", 3142},
        {"SELECT * FROM CKSTestRec", 3065},
        {"DELETE FROM NoSuchTable", 3078},
        {"DELETE FROM CKSTestRec WHERE", 3075},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KSDBExecuteSQL(m_db, c.statement, 0), c.code) << c.statement;
    EXPECT_EQ(Count(), 3u) << "nothing of a refused statement ran";
    EXPECT_EQ(Count(nullptr, CRuntimeClass::FromName("CKSSystemRec")), 1u);
}

TEST_F(DatabaseApiTest, ReAssignHandle)
{
    EXPECT_EQ(KSDBReAssignHandleToDatabase(nullptr, (m_dir + "/other.mdb").c_str()), KSDB_NULL_HANDLE);
    EXPECT_EQ(KSDBReAssignHandleToDatabase(m_db, m_path.c_str()), KSDB_PATH_EXISTS);
    // The refused call left the handle on the old file and usable.
    EXPECT_EQ(Write("StillOpen"), KSDB_OK);
    std::string other = m_dir + "/other.mdb";
    ASSERT_EQ(KSDBReAssignHandleToDatabase(m_db, other.c_str()), KSDB_OK);
    EXPECT_EQ(m_db->GetName(), CString(other.c_str()));
    // The handle now stands for the new file, which starts without records: the row written just
    // before belongs to the old one.
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(Write("New"), KSDB_OK);
}

TEST_F(DatabaseApiTest, BrowseWithoutUserInterfaceIsCancelled)
{
    CString choice = "Pump1";
    EXPECT_EQ(KSDBBrowse(m_db, "Points", choice, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr, nullptr, 0),
              KSDB_BROWSE_CANCELLED);
    // Cancelling leaves the caller's choice as it was, so the string can be used whatever the
    // return code.
    EXPECT_EQ(choice, "Pump1");
}

// A list of points of every kind (simple and event panels, internal and driver
// devices, events of several classes, messages, alarms, scaling) read through one
// archive serves each record as its own: every record stores back into the very
// bytes of its row's blob.
TEST_F(DatabaseApiTest, PointListReadGivesEveryBlobBackByteForByte)
{
    constexpr int kPoints = 40;
    {
        OwnedRecords points;
        for (int i = 0; i < kPoints; ++i) {
            auto* point = new CKSPointRec;
            point->m_TagName.Format("Pt%03d", i);
            point->m_PanelName = i % 2 ? "Line1" : "Line2";
            point->m_DeviceName = i % 5 == 0 ? KS_INTERNAL_DEVICE : "Plc1";
            // The panel type follows i % 3: 0, 3 or 7. Only the types from 2 upwards get message
            // alarms and events below, so a third of the points has neither.
            point->m_PanelType = std::array<int, 3>{0, 3, 7}[static_cast<size_t>(i % 3)];
            point->SetAddress(i % 5 == 0 ? "U" : "D100");
            point->m_Description = CString('d', i * 7);  // short, and past any small-string room
            for (int m = 0; m < i % 4; ++m) {
                point->m_Messages.Add(CString('m', m + 1));
                if (point->m_PanelType >= 2)
                    point->m_MessageAlarms.Add(static_cast<DWORD>(m % 4));
            }
            // This matches the points of panel type 3 only, so scaled and unscaled points
            // alternate within the one list.
            if (i % 3 == 1) {
                point->m_Scaling.m_bUsed = 1;
                point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{0, 100, 0, i * 1.5});
            }
            SAction action;
            action.m_Type = i % 2 ? CAction::eDriveOut : 1;
            action.m_Name = "Target";
            action.m_Value = i;
            // The drive value is added only to a drive-out action, the kind given to odd points.
            // Even points get an action without one.
            if (action.m_Type == CAction::eDriveOut)
                action.m_pDriveValue = std::make_unique<double>(i / 4.0);
            // Every fourth point is left without an action, so its absence has to be stored and
            // read back too.
            if (i % 4 != 3)
                point->SetAction(&action);
            if (point->m_PanelType >= 2 && i % 4 == 0)
                point->m_Events.Add(new CKSEvent(&action));
            // Two or three events of every action class that raise alarms, names past any
            // small-string room: a list's events share their classes' blocks and names.
            if (point->m_PanelType >= 2 && i % 4 == 2) {
                // The operators work from left to right: i % 3 first, then % 2. Point 10 gives 10
                // % 3 = 1, so three events, and point 2 gives 2 % 3 = 2, then 0, so two. Only
                // points with three events reach the drive-out branch.
                for (int e = 0; e < 2 + i % 3 % 2; ++e) {
                    auto* event = new CKSEvent;
                    // The names grow with the event: 10, 19 and 28 letters, each followed by the
                    // point's tag, so no two points share one.
                    event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, CString('a', 10 + e * 9) + point->m_TagName));
                    if (e == 1)
                        event->m_Actions.Add(new CScriptAction(CAction::eRunScript, "Count", "1, 2.5"));
                    if (e == 2)
                        event->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Target", e * 0.25));
                    event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, 90 + e));
                    if (e != 1)
                        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eLess, e));
                    point->m_Events.Add(event);
                }
            }
            // The poll flag as a read of the blob derives it, so that the bytes can agree.
            const bool polled = point->m_Events.GetSize() > 0 || point->GetMessageAlarmCount(true) > 0;
            point->m_PollAlways = polled && !point->IsInternal() && !point->IsSystem() ? 1 : 0;
            points.list.AddTail(point);
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, points.list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), KSDB_OK);
    }
    // The blobs are fetched through SQLite directly, so the expected bytes do not pass through the
    // record code being tested.
    std::vector<std::vector<BYTE>> stored;
    {
        sqlite3_stmt* select = nullptr;
        // Sorting by the zero-padded tag gives the same order as the list read below, which lets
        // both be matched by row number.
        ASSERT_EQ(sqlite3_prepare_v2(m_db->GetHandle(), "SELECT Blob FROM CKSPointRec ORDER BY TagName", -1, &select,
                                     nullptr),
                  SQLITE_OK);
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(select, 0));
            // The bytes are copied at once, because SQLite's pointer is valid only until the next
            // step or the finalize.
            stored.emplace_back(bytes, bytes + sqlite3_column_bytes(select, 0));
        }
        sqlite3_finalize(select);
    }
    ASSERT_EQ(stored.size(), static_cast<size_t>(kPoints));

    OwnedRecords read;
    ASSERT_EQ(KSDBReadRecords(m_db, read.list, RUNTIME_CLASS(CKSPointRec), nullptr, "TagName", nullptr, nullptr),
              KSDB_OK);
    ASSERT_EQ(read.list.GetCount(), kPoints);
    size_t row = 0;
    for (POSITION pos = read.list.GetHeadPosition(); pos; ++row) {
        CKSRecord* record = read.list.GetNext(pos);
        CKSDatabaseFile file(512);
        {
            // The inner block ends the archive's life before the buffer is read. Its destructor
            // writes out what it still holds; without that the file could be short.
            CArchive ar(&file, CArchive::store);
            record->Serialize(ar);
        }
        const std::vector<BYTE> again(file.GetBuffer(), file.GetBuffer() + file.GetLength());
        EXPECT_EQ(again, stored[row]) << record->m_TagName.GetString();
    }
}

// A list read keeps each point's events as the bytes read: a point whose events are
// changed stores the change, one left alone stores its bytes, and a point whose events
// part is damaged is refused at the read (3049), not when its events are first asked for.
TEST_F(DatabaseApiTest, PointListReadKeepsEventsAsReadAndRefusesDamagedEvents)
{
    // Returns a copy of one point's blob, or an empty vector if the row is missing or the query
    // fails. Finalizing a null statement does nothing, so the failure path needs no case of its
    // own.
    auto blobOf = [&](const char* tag) {
        std::vector<BYTE> bytes;
        sqlite3_stmt* select = nullptr;
        const std::string sql = std::string("SELECT Blob FROM CKSPointRec WHERE TagName = '") + tag + "'";
        if (sqlite3_prepare_v2(m_db->GetHandle(), sql.c_str(), -1, &select, nullptr) == SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW) {
            auto* data = static_cast<const BYTE*>(sqlite3_column_blob(select, 0));
            bytes.assign(data, data + sqlite3_column_bytes(select, 0));
        }
        sqlite3_finalize(select);
        return bytes;
    };
    {
        OwnedRecords points;
        for (const char* tag : {"Changed", "Kept", "Damaged"}) {
            auto* point = new CKSPointRec;
            point->m_TagName = tag;
            point->m_PanelName = "Line1";
            point->m_DeviceName = "Plc1";
            point->m_PanelType = 7;
            for (int e = 0; e < 2; ++e) {
                auto* event = new CKSEvent;
                // The action names have 20 letters in the first event and 21 in the second. The
                // search for the damage position below relies on this difference.
                event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, CString('a', 20 + e)));
                event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, e));
                point->m_Events.Add(event);
            }
            point->m_PollAlways = 1;
            points.list.AddTail(point);
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, points.list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), KSDB_OK);
    }
    // Taken before the points are written back, so that the untouched point can be compared with
    // its earlier bytes.
    const std::vector<BYTE> kept = blobOf("Kept");
    ASSERT_FALSE(kept.empty());
    {
        OwnedRecords read;
        ASSERT_EQ(KSDBReadRecords(m_db, read.list, RUNTIME_CLASS(CKSPointRec), nullptr, "TagName", nullptr, nullptr),
                  KSDB_OK);
        ASSERT_EQ(read.list.GetCount(), 3);
        for (POSITION pos = read.list.GetHeadPosition(); pos;) {
            auto* point = static_cast<CKSPointRec*>(read.list.GetNext(pos));
            // This comes before the events are touched. The number of events is available although
            // they are still held as bytes.
            EXPECT_TRUE(point->m_Events.IsArchived()) << point->m_TagName.GetString();
            EXPECT_EQ(point->m_Events.GetSize(), 2);
            EXPECT_EQ(point->m_PollAlways, 1);
            if (point->m_TagName == "Changed") {
                // The second event is changed first and then the one before it removed, so the
                // changed event moves to index 0, where the later read looks for it.
                point->m_Events.GetAt(1)->m_Actions.GetAt(0)->m_Name = "changed";
                point->m_Events.RemoveAt(0);
            }
            // Each of the three points is written back, including those whose events were not
            // touched, so the check on "Kept" compares a blob that was really stored again.
            ASSERT_EQ(KSDBWriteRecord(m_db, point), KSDB_OK);
        }
    }
    EXPECT_EQ(blobOf("Kept"), kept);
    CKSPointRec changed;
    changed.m_TagName = "Changed";
    changed.m_PanelName = "Line1";
    ASSERT_EQ(KSDBReadRecord(m_db, &changed), KSDB_OK);
    ASSERT_EQ(changed.m_Events.GetSize(), 1);
    EXPECT_EQ(changed.m_Events.GetAt(0)->m_Actions.GetAt(0)->m_Name, "changed");

    std::vector<BYTE> damaged = blobOf("Damaged");
    // The string is built from the whole byte range, so zero bytes inside the blob do not cut the
    // search short.
    const std::string text(damaged.begin(), damaged.end());
    const size_t action = text.find("CAction");
    ASSERT_NE(action, std::string::npos);
    // The first event's name has only 20 letters in a row, so a run of 21 can only be found in the
    // second event.
    const size_t secondEvent = text.find(std::string(21, 'a'), action);
    ASSERT_NE(secondEvent, std::string::npos);
    // The second event's tag is the first reference to class index 1 (bytes 01 80)
    // after the first action's class name.
    size_t tag = action;
    while (tag + 1 < damaged.size() && !(damaged[tag] == 0x01 && damaged[tag + 1] == 0x80))
        ++tag;
    // The reference must lie before the second event's name. A match further on would damage
    // something else, and the test would no longer check the events part as intended.
    ASSERT_LT(tag, secondEvent);
    // Only the low byte changes, so the tag still reads as a class reference, but to index 0x7E,
    // far beyond the few classes that two events use.
    damaged[tag] = 0x7E;
    {
        sqlite3_stmt* update = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db->GetHandle(), "UPDATE CKSPointRec SET Blob = ? WHERE TagName = 'Damaged'",
                                     -1, &update, nullptr),
                  SQLITE_OK);
        sqlite3_bind_blob(update, 1, damaged.data(), static_cast<int>(damaged.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
    }
    OwnedRecords refused;
    EXPECT_EQ(KSDBReadRecords(m_db, refused.list, RUNTIME_CLASS(CKSPointRec), nullptr, "TagName", nullptr, nullptr),
              3049u);
    // In tag order the damaged point comes second, ahead of "Kept", so exactly one record was read
    // before the refusal.
    EXPECT_EQ(refused.list.GetCount(), 1);  // "Changed", read before the damaged one
}

// A stored address that the point's rule does not keep (an internal point of a panel
// whose internal points have none, a point without a device) is read past: the point
// keeps no address, and every field after it reads as stored.
TEST_F(DatabaseApiTest, PointListReadPassesOverAnAddressThePointDoesNotKeep)
{
    struct Case {
        const char* tag;
        const char* device;
        int panelType;
        // Whether the address survives a list read. Among internal points here only panel type 3
        // keeps it; a point with an empty device name loses it, and one on Plc1 keeps it.
        bool kept;
    } const cases[] = {
        {"Internal3", KS_INTERNAL_DEVICE, 3, true}, {"Internal7", KS_INTERNAL_DEVICE, 7, false},
        {"Internal0", KS_INTERNAL_DEVICE, 0, false}, {"NoDevice", "", 7, false},
        {"Plc7", "Plc1", 7, true},
    };
    {
        OwnedRecords points;
        for (const auto& c : cases) {
            auto* point = new CKSPointRec;
            point->m_TagName = c.tag;
            point->m_PanelName = "Line1";
            point->m_DeviceName = c.device;
            point->m_PanelType = c.panelType;
            // The member is set directly, because the test needs an address in the file that the
            // reading side will have to skip.
            point->m_Address = CString('A', 30);  // as an older file may hold it, past the rule
            // These values serve as markers: if the skipped address left the reader at the wrong
            // position, the length, the bit offset or the message would come out wrong.
            point->m_StringLength = 12;
            point->m_BitOffset = 3;
            point->m_Messages.Add("after the address");
            points.list.AddTail(point);
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, points.list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), KSDB_OK);
    }
    OwnedRecords read;
    ASSERT_EQ(KSDBReadRecords(m_db, read.list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr, nullptr, nullptr),
              KSDB_OK);
    // The count guards the lookup below, which expects a case for the tag of each record read.
    ASSERT_EQ(read.list.GetCount(), static_cast<INT_PTR>(std::size(cases)));
    for (POSITION pos = read.list.GetHeadPosition(); pos;) {
        auto* point = static_cast<CKSPointRec*>(read.list.GetNext(pos));
        // The read asked for no order, so each record is matched to its case by tag and not by
        // position.
        const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& one) { return point->m_TagName == one.tag; });
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(point->m_Address, c.kept ? CString('A', 30) : CString());
        EXPECT_EQ(point->m_StringLength, 12u);
        EXPECT_EQ(point->m_BitOffset, 3);
        ASSERT_EQ(point->m_Messages.GetSize(), 1);
        EXPECT_EQ(point->m_Messages[0], "after the address");
    }
}
