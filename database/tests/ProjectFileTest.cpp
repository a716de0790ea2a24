// What the library finds at a project's open and keeps while it compacts: another
// program's database, a table without the unique index of its keys, a stray log
// beside the file, and a writer that comes while the compacted copy is put in place.
#include "DbFixture.h"
#include "StrayLog.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace projectfiletest {

namespace {
// Runs statements on a closed file as another program would.
void RawExec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ErrorText(UINT code)
{
    CString text;
    KSDBGetErrCodeMessage(text, code);
    return text.GetString();
}
}  // namespace

class ProjectFileTest : public DbTest {
protected:
    UINT Connect()
    {
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        return KSDBConnectToDatabase(m_db, m_path.c_str());
    }
    LONG ValueOf(const char* name)
    {
        CKSTestRec rec(name, "Panel1", "Dev1");
        EXPECT_EQ(KSDBReadRecord(m_db, &rec), KSDB_OK) << name;
        return rec.m_Value;
    }
};

// Another program's SQLite file is no old project: it is refused as it is, and not
// one byte of it changes (its version number was rewritten, tables were added).
TEST_F(ProjectFileTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas)
{
    const std::string other = m_dir + "/other.db";
    RawExec(other, "CREATE TABLE Invoices (Number INTEGER, Customer TEXT); INSERT INTO Invoices VALUES (1, 'Ada');");
    const std::string before = Bytes(other);
    CDaoDatabase* db = nullptr;
    const UINT code = KSDBConnectToDatabase(db, other.c_str());
    EXPECT_EQ(code, 3049u);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(ErrorText(code),
              "'" + other + "' is not a project database of this suite (it has no CKSSystemRec table); it was left as "
                            "it was.");
    EXPECT_TRUE(Bytes(other) == before) << "the file was changed";
    EXPECT_FALSE(std::filesystem::exists(other + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(other + "-journal"));
}

// A table that lost its unique key index (a file repaired by hand) took a second
// row at every save while reads found the first: the edit was lost though the save
// said it succeeded. The open makes the index again.
TEST_F(ProjectFileTest, ATableWithoutItsKeyIndexGetsItBackAndKeepsEveryEdit)
{
    ASSERT_EQ(Write("P1", "Panel1", 1), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    RawExec(m_path, "DROP INDEX CKSTestRec_A");
    ASSERT_EQ(Connect(), KSDB_OK);
    ASSERT_EQ(Write("P1", "Panel1", 2), KSDB_OK);
    ASSERT_EQ(Connect(), KSDB_OK);
    EXPECT_EQ(ValueOf("P1"), 2);
    EXPECT_EQ(Count(), 1u);
    // A plain index under the key index's name is no key index either.
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    RawExec(m_path, "DROP INDEX CKSTestRec_A; CREATE INDEX CKSTestRec_A ON CKSTestRec (TagName, PanelName)");
    ASSERT_EQ(Connect(), KSDB_OK);
    ASSERT_EQ(Write("P1", "Panel1", 3), KSDB_OK);
    EXPECT_EQ(ValueOf("P1"), 3);
    EXPECT_EQ(Count(), 1u);
}

// When the rows already repeat a key, no index can be made without choosing which
// record to lose: the project is refused, naming the keys, and stays as it was.
TEST_F(ProjectFileTest, ATableWhoseKeysRepeatIsRefusedNamingThem)
{
    ASSERT_EQ(Write("P1", "Panel1", 1), KSDB_OK);
    ASSERT_EQ(Write("P2", "Panel1", 1), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    RawExec(m_path, "DROP INDEX CKSTestRec_A; INSERT INTO CKSTestRec SELECT * FROM CKSTestRec WHERE TagName = 'P1'");
    const std::string before = Bytes(m_path);
    const UINT code = Connect();
    EXPECT_EQ(code, 3022u);
    EXPECT_EQ(m_db, nullptr);
    EXPECT_EQ(ErrorText(code), "The table 'CKSTestRec' lacks its unique index 'CKSTestRec_A', and its records "
                               "repeat the keys (P1, Panel1): each save would add a record that the next read "
                               "passes over. Remove the repeated records first.");
    EXPECT_TRUE(Bytes(m_path) == before) << "the file was changed";
}

// A log of another project beside this one is replayed into it at the open; the
// file that comes of it fails its check and is refused, with the way to repair it,
// before anything reads or writes it.
TEST_F(ProjectFileTest, AProjectDamagedByAStrayLogIsRefusedWithTheRepairHint)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Write(("P" + std::to_string(i)).c_str(), "Panel1", i), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    const std::string before = Bytes(m_path);
    ASSERT_NO_FATAL_FAILURE(PutStrayLogBeside(m_path, m_dir + "/other.mdb"));
    const UINT code = Connect();
    EXPECT_EQ(code, 3049u);
    EXPECT_EQ(m_db, nullptr);
    EXPECT_NE(ErrorText(code).find("is damaged: a log that lay beside it was read into it"), std::string::npos)
        << ErrorText(code);
    EXPECT_NE(ErrorText(code).find("'vantrel db repair " + m_path + "' salvages what can still be read."),
              std::string::npos)
        << ErrorText(code);
    // Refused before the log was folded in: the file is as it was, and opens as it
    // was once the stray log is gone.
    EXPECT_TRUE(Bytes(m_path) == before) << "the file was changed";
    ASSERT_TRUE(std::filesystem::remove(m_path + "-wal"));
    ASSERT_EQ(Connect(), KSDB_OK);
    EXPECT_EQ(Count(), 200u);

    // A log that a program left when it ended with the project open is the
    // project's own: it passes the check and every change in it is kept.
    ASSERT_EQ(Write("Late", "Panel1", 7), KSDB_OK);
    const std::string crashed = m_dir + "/crashed.mdb";
    std::filesystem::copy_file(m_path, crashed);
    std::filesystem::copy_file(m_path + "-wal", crashed + "-wal");
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, crashed.c_str()), KSDB_OK) << ErrorText(3049);
    CKSTestRec late("Late", "Panel1", "Dev1");
    EXPECT_EQ(KSDBReadRecord(db, &late), KSDB_OK);
    EXPECT_EQ(late.m_Value, 7);
    KSDBDisconnectFromDatabase(db);
}

namespace {
UINT g_writerCode = KSDB_OK;

// Another program that tries to write the project while its compaction is about
// to put the compacted copy in its place.
void WriteWhileCompacting(const char* path)
{
    CDaoDatabase* db = nullptr;
    g_writerCode = KSDBConnectToDatabase(db, path);
    if (!db)
        return;
    CKSTestRec rec("Late", "Panel1", "Dev1");
    g_writerCode = KSDBWriteRecord(db, &rec);
    KSDBDisconnectFromDatabase(db);
}
}  // namespace

// The compaction holds the project until the compacted copy is in its place: a
// writer that came in between wrote into the file the rename then dropped, and both
// said they succeeded. It is refused as any second writer is.
TEST_F(ProjectFileTest, CompactionRefusesAWriterUntilTheCopyIsInPlace)
{
    ASSERT_EQ(Write("P1", "Panel1", 1), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    g_writerCode = KSDB_OK;
    CDaoWorkspace::s_pfnBeforeReplace = &WriteWhileCompacting;
    const UINT compacted = KSDBCompactDatabase(m_path.c_str());
    CDaoWorkspace::s_pfnBeforeReplace = nullptr;
    EXPECT_EQ(compacted, KSDB_OK);
    EXPECT_EQ(g_writerCode, 3356u);
    // Once it is in place, the next writer writes into the compacted file.
    WriteWhileCompacting(m_path.c_str());
    EXPECT_EQ(g_writerCode, KSDB_OK);
    ASSERT_EQ(Connect(), KSDB_OK);
    EXPECT_EQ(Count(), 2u);
}

}  // namespace projectfiletest
