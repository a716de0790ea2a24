// Compaction and repair of a closed project file.
#include "DbFixture.h"
#include "testing/DiskFullBeyond.h"

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// Runs compaction and repair on project files that are sound, fragmented, damaged, held open or
// short of disk space, and checks the result code, the files left in the folder and the surviving
// records. A typical test fills the database through the fixture's connection, closes it, alters
// the file with plain SQLite or file calls, runs the operation and reopens the file to count and
// sample its records. The connection must be closed before a folder listing is compared, because
// an open project keeps its log beside it. Exec returns each value followed by a newline and
// ignores SQL errors.
std::string Exec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string result;
    sqlite3_exec(
        db, sql,
        [](void* out, int columns, char** values, char**) {
            for (int i = 0; i < columns; ++i)
                *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "") + "\n";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

long long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

using kstest::DiskFullBeyond;
}  // namespace

// Points index A at index B's pages: the rows are intact, the indexes are wrong.
void SwapIndexPages(const std::string& path)
{
    // Sorting by name puts A's page first: a result of "5\n6\n" gives a = "5" and b = "6" once the
    // last newline is popped.
    std::string roots = Exec(path, "SELECT rootpage FROM sqlite_master WHERE name IN ('CKSTestRec_A','CKSTestRec_B') ORDER BY name");
    std::string a = roots.substr(0, roots.find('\n'));
    std::string b = roots.substr(roots.find('\n') + 1);
    b.pop_back();
    // SQLite refuses to update sqlite_master unless writable_schema is on. Exec closes its
    // connection afterwards, so the next one to open the file reads the swapped pages.
    Exec(path, ("PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage=" + b + " WHERE name='CKSTestRec_A'; UPDATE sqlite_master SET rootpage=" + a + " WHERE name='CKSTestRec_B';").c_str());
}

// Record i is named P plus four digits and holds i as its value, so a record read back can be
// checked from its name alone.
class MaintenanceTest : public DbTest {
protected:
    void FillAndClose(int records, int deleted)
    {
        Fill(records, deleted);
        ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    }
    // Leaves the database open, for tests that need the write-ahead log still beside the file;
    // FillAndClose folds it in.
    void Fill(int records, int deleted)
    {
        // Frees the records even when an ASSERT below returns early.
        OwnedRecords owned;
        KSDBRecordList& list = owned.list;
        for (int i = 0; i < records; ++i) {
            CString name;
            name.Format("P%04d", i);
            auto* rec = new CKSTestRec(name, "Panel1", "Dev1");
            rec->m_Value = i;
            rec->m_Payload = CString('p', 300);
            list.AddTail(rec);
        }
        ASSERT_EQ(KSDBWriteRecords(m_db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
        // Row ids start at 1 in the new table, so record i has row id i + 1: Fill(1000, 600)
        // removes P0000 to P0599 and keeps P0600 to P0999.
        if (deleted) {
            std::string sql = "DELETE FROM CKSTestRec WHERE rowid <= " + std::to_string(deleted);
            ASSERT_EQ(KSDBExecuteSQL(m_db, sql.c_str(), 0), KSDB_OK);
        }
    }
    // Expects exactly the records from <= i < to. The count covers the whole range, while the
    // contents are sampled at every 97th: 600, 697, 794, 891 and 988 for 600 to 1000. The database
    // stays open afterwards, so a caller must disconnect before running another operation on the
    // file.
    void ExpectRecords(int from, int to)
    {
        ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
        EXPECT_EQ(Count(), static_cast<UINT>(to - from));
        for (int i = from; i < to; i += 97) {
            CString name;
            name.Format("P%04d", i);
            CKSTestRec rec(name, "Panel1");
            ASSERT_EQ(KSDBReadRecord(m_db, &rec), KSDB_OK) << name;
            EXPECT_EQ(rec.m_Value, i);
            EXPECT_EQ(rec.m_Payload.GetLength(), 300);
        }
    }
};

TEST_F(MaintenanceTest, CompactionKeepsEveryRecordAndLeavesNoCopy)
{
    FillAndClose(1000, 600);
    // Measured after the close, when the log is folded in; the deleted rows' pages are still part
    // of this size.
    long long before = FileSize(m_path);
    ASSERT_EQ(KSDBCompactDatabase(m_path.c_str()), KSDB_OK);
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    EXPECT_LT(FileSize(m_path), before);
    ExpectRecords(600, 1000);
}

TEST_F(MaintenanceTest, FailedCompactionLeavesTheDatabaseAsItWas)
{
    FillAndClose(300, 0);
    ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);  // held: the compaction cannot open it
    EXPECT_EQ(KSDBCompactDatabase(m_path.c_str()), 3356u);
    // The test's own connection has to go first, or its log would show up in the listing.
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    ExpectRecords(0, 300);
}

TEST_F(MaintenanceTest, ReadOnlyOrMissingFileIsLeftAlone)
{
    FillAndClose(10, 0);
    chmod(m_path.c_str(), 0444);
    struct stat before {};
    stat(m_path.c_str(), &before);
    EXPECT_EQ(KSDBCompactDatabase(m_path.c_str()), KSDB_OK);
    struct stat after {};
    stat(m_path.c_str(), &after);
    // A compaction that put a new copy in the file's place would change the inode number, even
    // with identical contents.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    EXPECT_EQ(KSDBCompactDatabase((m_dir + "/missing.mdb").c_str()), KSDB_OK);
    chmod(m_path.c_str(), 0644);
}

TEST_F(MaintenanceTest, RepairOfASoundFileChangesNothing)
{
    FillAndClose(200, 0);
    ASSERT_EQ(KSDBRepairDatabase(m_path.c_str()), KSDB_OK);
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    ExpectRecords(0, 200);
}

TEST_F(MaintenanceTest, RepairRebuildsADamagedIndexAndKeepsEveryRow)
{
    FillAndClose(500, 0);
    SwapIndexPages(m_path);
    // Proves that the swap did cause damage; otherwise a repair that did nothing would pass the
    // test.
    ASSERT_NE(Exec(m_path, "PRAGMA integrity_check"), "ok\n");

    ASSERT_EQ(KSDBRepairDatabase(m_path.c_str()), KSDB_OK);
    EXPECT_EQ(Exec(m_path, "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    ExpectRecords(0, 500);
}

TEST_F(MaintenanceTest, RepairOfSomethingThatIsNoDatabase)
{
    FillAndClose(1, 0);
    // Mode "w" empties the file first, so no page of the former database remains behind the text.
    FILE* f = fopen(m_path.c_str(), "w");
    fputs("plain text, no database header at all, long enough to be read as a header page.....", f);
    fclose(f);
    EXPECT_EQ(KSDBRepairDatabase(m_path.c_str()), 3049u);
}

TEST_F(MaintenanceTest, CloseThatCannotFoldTheLogInSaysSo)
{
    // Not FillAndClose: its clean close would already have moved the records from the log into the
    // file.
    Fill(900, 0);
    {
        DiskFullBeyond full(FileSize(m_path));  // the log holds the records, the file cannot grow
        EXPECT_NE(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
        ASSERT_NE(m_db, nullptr);  // still open, nothing lost
    }
    EXPECT_EQ(Count(), 900u);
    // The limit ended with the block above, so the same connection can now finish the close that
    // failed.
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    // Closed, the project is one file, and that file alone holds every record.
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
    EXPECT_EQ(Exec(m_path, "SELECT count(*) FROM CKSTestRec"), "900\n");
}

// A project left with its write-ahead log beside it (the program ended with it
// open), compacted or repaired on a disk too full to fold that log in: the
// operation fails and the project keeps every record.
TEST_F(MaintenanceTest, MaintenanceThatCannotFoldAnOldLogInFailsAndLosesNothing)
{
    // Deleting 2000 of 2500 rows leaves a large file with little live data, which sets the whole
    // size and the compacted size far apart.
    Fill(2500, 2000);
    // The fold writes the whole file; the compacted copy is much smaller.
    const std::string probe = m_dir + "/probe.mdb";
    ASSERT_EQ(KSDBExecuteSQL(m_db, ("VACUUM INTO '" + probe + "'").c_str(), 0), KSDB_OK);
    const long long compacted = FileSize(probe);
    std::filesystem::remove(probe);
    sqlite3_stmt* stmt = nullptr;
    // Asks the open connection, because its page count includes pages that are still only in the
    // log; the size of the file on disk would miss them.
    sqlite3_prepare_v2(m_db->GetHandle(), "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
                       -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const long long whole = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    // The limit used below is the midpoint of the two sizes. A gap of over 64 KiB keeps it at
    // least 32 KiB from either: with 200 KiB compacted and 1000 KiB whole it is 600 KiB, so the
    // compacted copy fits and the fold does not.
    ASSERT_LT(compacted + 64 * 1024, whole);
    const std::string original = m_path;
    const std::string killed = m_dir + "/killed.mdb";
    // Copied while the connection is open, since closing it would fold the log in and delete it.
    // The file and its log belong together and must both be taken after the last write.
    std::filesystem::copy_file(original, killed);
    std::filesystem::copy_file(original + "-wal", killed + "-wal");
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);

    const std::pair<const char*, UINT (*)(const char*)> cases[] = {{"compact", KSDBCompactDatabase},
                                                                   {"repair", KSDBRepairDatabase}};
    for (const auto& [what, operation] : cases) {
        SCOPED_TRACE(what);
        const std::string path = m_dir + "/" + what + ".mdb";
        // Each operation starts from its own copy of the pair, because the check below opens and
        // closes the project and so uses up the log.
        std::filesystem::copy_file(killed, path);
        std::filesystem::copy_file(killed + "-wal", path + "-wal");
        {
            DiskFullBeyond full((compacted + whole) / 2);
            EXPECT_NE(operation(path.c_str()), KSDB_OK);
        }
        // ExpectRecords opens m_path, so it is pointed at the copy. With the limit gone, the
        // records still in the log are found again.
        m_path = path;
        ExpectRecords(2000, 2500);
        ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
    std::filesystem::remove(killed + "-wal");
    EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"compact.mdb", "killed.mdb", "project.mdb", "repair.mdb"}));
}

TEST_F(MaintenanceTest, LeftoversOfInterruptedRunsGoOnlyBesideASoundFile)
{
    FillAndClose(20, 0);
    // These go: the file's name with an underscore and 14 digits, or with .compact- or .repair-
    // and six characters, the latter also with a -journal or -wal ending.
    const std::set<std::string> leftovers = {
        "project.mdb_20240101120000",        "project.mdb.compact-a1B2c3", "project.mdb.compact-a1B2c3-journal",
        "project.mdb.repair-Zz9yY8",         "project.mdb.repair-Zz9yY8-wal",
    };
    // Names that only look alike, or belong to another file, stay.
    const std::set<std::string> others = {"project.mdb_2024", "project.mdb_20240101120000-journal",
                                          "other.mdb_20240101120000", "project.mdb.compact-toolong1",
                                          "project.mdb.old"};
    auto place = [&](const std::set<std::string>& names) {
        for (const auto& name : names)
            std::ofstream(m_dir + "/" + name) << "partial";
    };
    std::set<std::string> expected = others;
    expected.insert("project.mdb");
    const std::pair<const char*, UINT (*)(const char*)> cases[] = {{"compact", KSDBCompactDatabase},
                                                                   {"repair", KSDBRepairDatabase}};
    for (const auto& [what, operation] : cases) {
        SCOPED_TRACE(what);
        // Placed again for each operation, as the one before has removed them.
        place(leftovers);
        place(others);
        EXPECT_EQ(operation(m_path.c_str()), KSDB_OK);
        EXPECT_EQ(FilesInFolder(), expected);
    }
    ExpectRecords(0, 20);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);

    // Beside a damaged file, a copy may be the only good one: nothing goes.
    std::ofstream(m_path, std::ios::trunc) << std::string(8192, 'x');
    place(leftovers);
    // From here the leftovers are expected to survive as well.
    expected.insert(leftovers.begin(), leftovers.end());
    for (const auto& [what, operation] : cases) {
        SCOPED_TRACE(what);
        EXPECT_NE(operation(m_path.c_str()), KSDB_OK);
        EXPECT_EQ(FilesInFolder(), expected);
    }
}

TEST_F(MaintenanceTest, AnEmptiedFileIsDamagedNotNew)
{
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    // SQLite itself accepts a zero-byte file as a new, empty database, so the refusals below have
    // to come from the database layer.
    std::ofstream(m_path, std::ios::trunc).close();
    EXPECT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), 3049u);
    EXPECT_EQ(m_db, nullptr);
    EXPECT_EQ(KSDBRepairDatabase(m_path.c_str()), 3049u);
    EXPECT_EQ(KSDBCompactDatabase(m_path.c_str()), 3049u);
    // Still zero bytes: none of the three calls wrote a fresh header or tables into it.
    EXPECT_EQ(FileSize(m_path), 0);
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"project.mdb"});
}

TEST_F(MaintenanceTest, ADamagedRecordIsReportedByReadsAndByRepair)
{
    struct Case {
        const char* what;
        const char* blob;  // SQL for the damaged P0003's new blob
    };
    const Case cases[] = {
        {"blob cut short", "substr(Blob, 1, 9)"},
        {"length out of range", "X'0100000000000000FFFFFFFF'"},
        {"blob turned text", "'text'"},
    };
    Fill(10, 0);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    const std::string sound = m_dir + "/sound.mdb";
    std::filesystem::copy_file(m_path, sound);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_path);
        // Starts from the sound copy each time, so exactly one record is damaged in each case.
        std::filesystem::copy_file(sound, m_path);
        Exec(m_path, ("UPDATE CKSTestRec SET Blob = " + std::string(c.blob) + " WHERE TagName = 'P0003'").c_str());
        ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
        CKSTestRec damaged("P0003", "Panel1");
        EXPECT_EQ(KSDBReadRecord(m_db, &damaged), 3049u);
        CString text;
        // The text for 3049 differs with the failure behind it, so it is fetched straight after
        // the failing call.
        ASSERT_TRUE(KSDBGetErrCodeMessage(text, 3049));
        EXPECT_NE(text.Find("corrupt"), -1) << text.GetString();
        OwnedRecords owned;
        EXPECT_EQ(KSDBReadRecords(m_db, owned.list, RUNTIME_CLASS(CKSTestRec), nullptr, "TagName", nullptr, nullptr),
                  3049u);
        EXPECT_EQ(owned.list.GetCount(), 3);  // the ones before it
        // The damage stays confined to its record: the next one can still be read.
        CKSTestRec other("P0004", "Panel1");
        EXPECT_EQ(KSDBReadRecord(m_db, &other), KSDB_OK);
        ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);

        // The indexes are sound here and SQLite's integrity check does not judge what a blob
        // means, so this damage only shows when the records themselves are read.
        EXPECT_EQ(KSDBRepairDatabase(m_path.c_str()), 3049u);
        ASSERT_TRUE(KSDBGetErrCodeMessage(text, 3049));
        EXPECT_NE(text.Find("1 records"), -1) << text.GetString();
    }
}

TEST_F(MaintenanceTest, RepairSaysHowManyRowsItCouldNotKeep)
{
    FillAndClose(50, 0);
    // Rows the fresh table refuses: names beyond the column's width.
    Exec(m_path, "PRAGMA ignore_check_constraints=ON; UPDATE CKSTestRec SET TagName = TagName || 'XXXXXXXXXXXXXXXXXXXX' "
                 "WHERE TagName < 'P0003'");
    // Comes after the UPDATE, which needs working indexes to change the names. The wrong indexes
    // make the repair rebuild the table, and that is when the three long names, P0000 to P0002,
    // are refused.
    SwapIndexPages(m_path);
    // An error code does not mean that the file was left damaged: it is sound afterwards and holds
    // the other 47 records, and the code reports the loss.
    EXPECT_EQ(KSDBRepairDatabase(m_path.c_str()), 3049u);
    CString text;
    ASSERT_TRUE(KSDBGetErrCodeMessage(text, 3049));
    EXPECT_NE(text.Find("could not keep 3 rows"), -1) << text.GetString();
    EXPECT_EQ(Exec(m_path, "PRAGMA integrity_check"), "ok\n");
    ExpectRecords(3, 50);
}
