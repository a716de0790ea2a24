// CDaoDatabase: one open project database file over SQLite, and CDaoWorkspace with
// the file-level maintenance (compaction, repair).
#pragma once

#include "DaoException.h"
#include "DaoTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class CDaoRecordset;
class CDaoWorkspace;

// The columns and indexes of one table as the file declares them.
struct DaoTableShape {
    CString name;
    std::vector<CDaoFieldInfo> fields;
    std::vector<CDaoIndexInfo> indexes;
};

class CDaoDatabase : public CObject {
    DECLARE_DYNAMIC(CDaoDatabase)
public:
    explicit CDaoDatabase(CDaoWorkspace* pWorkspace = nullptr);
    ~CDaoDatabase() override;
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // What an exclusive Open checks before it writes anything to the file. The
    // project library sets them; maintenance (compaction, repair) opens without.
    struct OpenChecks {
        // A file with none of these tables is another program's database: refused
        // with 3078, and left exactly as it was. Empty: any file will do.
        std::vector<CString> knownTables;
        // A write-ahead log or journal beside the file is replayed into it at open,
        // whoever left it there: the file is then checked (SQLite's quick check) and
        // a damaged one refused with 3049.
        bool checkAfterLog = false;
    };
    void SetOpenChecks(OpenChecks checks) { m_checks = std::move(checks); }

    // Opens an existing file. Exclusive: no other process can open it until Close
    // (it gets 3356 at once; nobody waits). A shared open still fails with 3356
    // while another process holds the file exclusively.
    virtual void Open(const char* lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE,
                      const char* lpszConnect = "");
    // Creates a new file (3204 when anything is at the path) and holds it exclusively.
    virtual void Create(const char* lpszName, const char* lpszLocale = dbLangGeneral, int dwOptions = 0);
    // Closes the file, which is then one file: the write-ahead log is folded into
    // it and the file leaves WAL mode. When that fails (a full disk), the error is
    // thrown and the database stays open with nothing lost.
    virtual void Close();
    BOOL IsOpen() const { return m_db != nullptr; }
    CString GetName() const { return m_strName; }
    BOOL IsExclusive() const { return m_bExclusive; }

    // Runs exactly one statement that returns no rows; text after the first
    // statement gives 3142, a select gives 3065.
    void Execute(const char* lpszSQL, int nOptions = dbFailOnError);
    long GetRecordsAffected() const { return m_lRecordsAffected; }

    short GetTableDefCount();
    void GetTableDefInfo(int nIndex, CDaoTableDefInfo& tabledefinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    void DeleteTableDef(const char* lpszName);

    // Nested transactions (savepoints): a commit keeps what was done since the
    // matching BeginTrans, a rollback undoes it. After some failures (a full disk,
    // an I/O error) SQLite undoes the whole transaction by itself: every level is
    // then gone, a Rollback of each only counts it off, and a CommitTrans or a
    // BeginTrans inside it throws (3043), so no part of it is ever kept alone.
    void BeginTrans();
    // BeginTrans for a transaction that writes many pages at once (an import of a
    // whole file): it goes through the rollback journal, which writes each new page
    // once, where the write-ahead log writes it twice (into the log, and into the
    // file when the log is folded in). Nested inside another transaction it is a
    // plain BeginTrans. The file stays held exclusively either way; the next change
    // after the transaction goes through the log again.
    void BeginBulkTrans();
    void CommitTrans();
    void Rollback();
    int GetTransactionDepth() const { return m_nTransDepth; }

    // The SQLite connection, for the stand-in's own classes and for tests.
    sqlite3* GetHandle() const
    {
        QuiesceReadAhead();
        return m_db;
    }
    // A set that reads its rows ahead steps its statement on a second thread: any
    // other use of the connection (through this object or another set on it) first
    // stops that thread, so the connection is never used by two threads at once.
    void QuiesceReadAhead(const CDaoRecordset* pCaller = nullptr) const
    {
        if (m_pReadingAhead && m_pReadingAhead != pCaller)
            StopReadAhead();
    }
    void SetReadingAhead(CDaoRecordset* pSet) { m_pReadingAhead = pSet; }
    void EndReadingAhead(const CDaoRecordset* pSet)
    {
        if (m_pReadingAhead == pSet)
            m_pReadingAhead = nullptr;
    }
    // A cached prepared statement and whether it is lent out (DaoStatement uses these).
    sqlite3_stmt* CheckOutStatement(const std::string& sql, bool& owned);
    void CheckInStatement(const std::string& sql, sqlite3_stmt* stmt, bool owned);
    // Throws 3420 when the database is not open.
    void CheckOpen() const;
    // Before a statement or transaction that may change the file: a file held
    // exclusively goes into WAL mode at its first change (see TakeLock).
    void PrepareChange()
    {
        if (m_bLogPending && !m_bBulk)
            EnterLogMode();
    }
    // Table descriptions read before, kept while the file's schema stays the same
    // (every table open would otherwise read the schema again). Keys are lower case.
    const DaoTableShape* FindTableShape(const CString& key);
    void StoreTableShape(const CString& key, DaoTableShape shape);

    // The id for a new row of a table: above every id the table has held while this
    // connection was open, so that a row written after a delete never takes a
    // deleted row's place in a set that keeps its ids.
    long long NextRowId(const CString& table);
    // A set notes the highest id it holds: a delete of every row (which SQLite does
    // without telling) must not make that id free again.
    void NoteRowId(const char* table, long long rowid);

    CDaoWorkspace* m_pWorkspace;

private:
    void StopReadAhead() const;
    mutable CDaoRecordset* m_pReadingAhead = nullptr;
    static void NoteChangedRow(void* self, int operation, const char* database, const char* table, long long rowid);
    struct HighestRowId {
        CString table;
        long long rowid = 0;
        bool counted = false;  // max(rowid) of the table has been read
    };
    HighestRowId& FindHighest(const char* table);
    std::vector<HighestRowId> m_highest;
    void OpenConnection(const char* lpszName, int flags, BOOL bExclusive);
    void TakeLock(BOOL bExclusive);
    void CheckBeforeWriting();
    bool TransactionLost() const;
    void ExecSimple(const char* sql);
    void EnterLogMode();
    void LeaveLogMode();
    void FoldLog();
    void Release();
    CString PragmaText(const char* sql);

    sqlite3* m_db = nullptr;
    CString m_strName;
    BOOL m_bExclusive = FALSE;
    bool m_bLogPending = false;  // held exclusively, not yet in WAL mode: nothing changed so far
    bool m_bBulk = false;        // the transaction is a bulk one (BeginBulkTrans): no switch to WAL
    long m_lRecordsAffected = 0;
    int m_nTransDepth = 0;
    OpenChecks m_checks;
    bool m_bLogBeside = false;  // a log lay beside the file when it was opened
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, CachedStatement> m_statements;
    std::unordered_map<std::string, DaoTableShape> m_shapes;
    long long m_shapeVersion = -1;
};

class CDaoWorkspace : public CObject {
    DECLARE_DYNAMIC(CDaoWorkspace)
public:
    CDaoWorkspace() = default;

    // Writes a compacted copy of lpszSrcName to lpszDestName, which must not exist;
    // the source stays as it was. The source must not be open elsewhere (3356).
    static void CompactDatabase(const char* lpszSrcName, const char* lpszDestName,
                                const char* lpszLocale = dbLangGeneral, int nOptions = 0);
    // Compacts lpszName through the fresh file lpszWorkName, which then takes its
    // place (with the source's permissions). The source is held exclusively from
    // before the copy until the copy is in place, so that no other program can
    // write into a file that is about to be replaced: it is refused (3356) instead.
    // False when the rename failed (the source is then as it was).
    static bool CompactDatabaseInPlace(const char* lpszName, const char* lpszWorkName);
    // Called (tests only) while CompactDatabaseInPlace holds the checked copy and
    // the source is still in its place.
    static void (*s_pfnBeforeReplace)(const char* lpszName);
    // Checks the file's integrity; when the check fails, copies every row that can
    // still be read, table by table, into a fresh file that then replaces it.
    // Gives the number of rows that could not be kept (0 for a sound file).
    static long long RepairDatabase(const char* lpszName);

private:
    // Throws 3043 unless the compacted copy passes the integrity check and holds
    // as many rows in every table as the source.
    static void CheckCompactedCopy(CDaoDatabase& src, const char* lpszDestName);
    static void CompactOpen(CDaoDatabase& src, const char* lpszDestName);
};

// Makes key text compare without regard to case for the Windows-1252 letters as
// well as ASCII (it replaces SQLite's NOCASE on that connection). Every connection
// to a project file needs it.
void DaoAddCollations(sqlite3* db);
// Whether the open file passes SQLite's integrity check (`quick`: without comparing
// the indexes with their tables).
bool DaoCheckIntegrity(CDaoDatabase& db, bool quick = false);
// Whether a write-ahead log or rollback journal lies beside a database file.
bool DaoJournalBeside(const char* path);
// Puts the finished file `from` in the place of `to` (synced, renamed, folder synced).
// Throws 3356 while a log lies beside `to`; false when the rename fails.
bool DaoReplaceFile(const char* from, const char* to);

// Ends the DAO use of the process (nothing to release here).
void AfxDaoTerm();
