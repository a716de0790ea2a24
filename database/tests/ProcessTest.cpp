// Two processes on one project file: the exclusive open, and a writer killed in the
// middle of a long multi-record write.
#include "DbFixture.h"

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Forks a child that opens the same project file as the parent and checks what each side sees.
// Pipes set the order of events: a byte tells the other process that a point has been reached, and
// the parent collects the child with waitpid before judging the result. The child leaves through
// _exit, so it does not run the test framework's or the fixture's cleanup a second time.
// IntegrityOk asks SQLite about the file after the kill, and WriteAll carries the child's reports.
bool IntegrityOk(CDaoDatabase* db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db->GetHandle(), "PRAGMA integrity_check", -1, &stmt, nullptr);
    // A sound file yields a single row reading "ok"; otherwise the first row describes a problem.
    // A failed prepare leaves stmt null, which gives false here and is harmless to finalize.
    bool ok = stmt && sqlite3_step(stmt) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    return ok;
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe may accept only part of the data, so the loop advances by what was taken. An
        // error ends it without a report, and the reader then sees fewer bytes.
        ssize_t n = write(fd, p, size);
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}
}  // namespace

// The parent holds no connection when it forks, so the child starts with SQLite's
// per-process lock bookkeeping empty, as a separate program would.
class ProcessTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    }
};

TEST_F(ProcessTest, SecondProcessGetsTheLockConflictAndTheFirstKeepsWorking)
{
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        // Blocks until the parent has the project open, so the child's attempt is sure to come
        // second.
        if (read(toChild[0], &go, 1) != 1)
            _exit(2);
        CDaoDatabase* db = nullptr;
        UINT code = KSDBConnectToDatabase(db, m_path.c_str());
        CString text;
        KSDBGetErrCodeMessage(text, code);
        // The code goes first because its size is fixed; the text follows without a length and
        // ends where the pipe does.
        WriteAll(toParent[1], &code, sizeof code);
        WriteAll(toParent[1], text.GetString(), static_cast<size_t>(text.GetLength()));
        _exit(db == nullptr ? 0 : 1);
    }
    close(toChild[0]);
    // The parent must give up its own write end, or the read loop below would never see the end of
    // the pipe after the child exits.
    close(toParent[1]);
    ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    UINT code = 0;
    ASSERT_EQ(read(toParent[0], &code, sizeof code), static_cast<ssize_t>(sizeof code));
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(toParent[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's handle stayed unset";
    EXPECT_EQ(code, 3356u);
    EXPECT_NE(text.find("already opened exclusively by another user"), std::string::npos) << text;
    EXPECT_NE(text.find(m_path), std::string::npos) << text;

    // The refused attempt must not disturb the first connection, which still has to write and
    // read.
    ASSERT_EQ(Write("AfterConflict"), KSDB_OK);
    CKSTestRec rec("AfterConflict", "Panel1");
    EXPECT_EQ(KSDBReadRecord(m_db, &rec), KSDB_OK);
    close(toChild[1]);
    close(toParent[0]);
}

TEST_F(ProcessTest, WriterKilledInTheMiddleOfAListWriteLeavesASoundDatabase)
{
    ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
    // This record is committed and the connection closed before the fork, so it is the one record
    // that must survive.
    ASSERT_EQ(Write("Before"), KSDB_OK);
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);

    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        CDaoDatabase* db = nullptr;
        if (KSDBConnectToDatabase(db, m_path.c_str()) != KSDB_OK)
            _exit(3);
        KSDBRecordList list;
        for (int i = 0; i < 10000; ++i) {
            CString name;
            name.Format("Point%05d", i);
            auto* rec = new CKSTestRec(name, "Panel1", "Dev1");
            rec->m_Payload = CString('x', 200);
            list.AddTail(rec);
        }
        struct Signal {
            static void Progress(unsigned long index, CKSRecord*, void* context)
            {
                int fd = *static_cast<int*>(context);
                // The byte tells the parent that the write is well under way. From then on each
                // call sleeps a millisecond, so the remaining 5000 records need at least five
                // seconds, far longer than the parent's 20 ms wait.
                if (index == 5000)
                    WriteAll(fd, "k", 1);
                if (index >= 5000)
                    usleep(1000);  // keep writing until the parent's kill arrives
            }
        };
        KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSTestRec), &Signal::Progress, &toParent[1]);
        _exit(4);  // the parent kills the child before it gets here
    }
    // Without this the read below would hang if the child ended before sending its byte.
    close(toParent[1]);
    char signal = 0;
    ASSERT_EQ(read(toParent[0], &signal, 1), 1);
    usleep(20000);
    // SIGKILL cannot be caught, so the child has no chance to roll back or close; recovery is left
    // to the next open.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that exited by itself, with 3 or 4, fails here, since the kill would then not have
    // hit the write.
    ASSERT_TRUE(WIFSIGNALED(status));
    close(toParent[0]);

    ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
    EXPECT_TRUE(IntegrityOk(m_db));
    EXPECT_EQ(Count(), 1u) << "the unfinished write is rolled back as one transaction";
    CKSTestRec before("Before", "Panel1");
    EXPECT_EQ(KSDBReadRecord(m_db, &before), KSDB_OK);
}
