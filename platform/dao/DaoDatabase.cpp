// CDaoDatabase, CDaoWorkspace and the shared SQLite helpers of the stand-in.
#include "DaoDatabase.h"
#include "DaoFold.h"

#include "DaoSql.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)
IMPLEMENT_DYNAMIC(CDaoWorkspace, CObject)

// ---- helpers ------------------------------------------------------------------

namespace {
bool Contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// The name after "no such table: " (main. prefix removed).
CString MissingTableName(const char* msg)
{
    const char* p = std::strstr(msg, "no such table: ");
    CString name = p ? CString(p + std::strlen("no such table: ")) : CString();
    if (name.Left(5) == "main.")
        name = name.Mid(5);
    return name;
}

// Windows-1252 case folding to lower case: the ASCII letters, the accented letters
// of the upper half (C0-DE to E0-FE, the multiplication sign excepted) and the four
// pairs S/s, OE/oe, Z/z with caron and Y with diaeresis.
constexpr unsigned char Fold1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

// The folding as a table: every key of a loading sheet and every comparison of an
// index or order on names folds each byte, a lookup where the rule took a dozen
// instructions.
struct SFoldTable {
    unsigned char folded[256];
    constexpr SFoldTable() : folded()
    {
        for (int c = 0; c < 256; ++c)
            folded[c] = Fold1252(static_cast<unsigned char>(c));
    }
};
constexpr SFoldTable kFold;

int CompareNoCase1252(void*, int length1, const void* text1, int length2, const void* text2)
{
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    const int common = length1 < length2 ? length1 : length2;
    for (int i = 0; i < common; ++i) {
        const int diff = kFold.folded[a[i]] - kFold.folded[b[i]];
        if (diff)
            return diff;
    }
    return length1 - length2;
}

// Files whose NOCASE indexes were built with the Windows-1252 folding carry this
// user version; older ones are reindexed once.
constexpr int kFoldedIndexes = 1252;

// SQLite keeps a file's full path, and the names of its log and journal made from
// it ("-journal" the longest), in 512 bytes; a longer path fails as a file that
// cannot be opened, which reads as one held by another user.
constexpr size_t kMaxDatabasePath = 512 - sizeof("-journal") + 1;

// A path the system would not let us look at (a loop of links, a folder without
// permission): the engine's "opened exclusively by another user" would mislead.
[[noreturn]] void ThrowCannotUse(const char* what, const char* path, int error)
{
    CString text;
    text.Format("cannot %s '%s': %s", what, path, std::strerror(error));
    DaoThrowErrorText(DAOERR_CANNOT_OPEN, text);
}

void CheckPathLength(const char* path)
{
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            full = std::string(cwd) + "/" + full;
    }
    if (full.size() <= kMaxDatabasePath)
        return;
    CString text;
    text.Format("The path '%s' is too long: %zu bytes, where a database's full path may hold at most %zu.", path,
                full.size(), kMaxDatabasePath);
    DaoThrowErrorText(DAOERR_BAD_PATH, text);
}
}  // namespace

void DaoFoldNoCaseInPlace(std::string& text, size_t from)
{
    char* p = text.data();
    for (size_t i = from, n = text.size(); i < n; ++i)
        p[i] = static_cast<char>(kFold.folded[static_cast<unsigned char>(p[i])]);
}

CString DaoFoldNoCase(const char* text)
{
    std::string folded(text ? text : "");
    DaoFoldNoCaseInPlace(folded);
    return CString(std::move(folded));
}

void DaoAddCollations(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase1252, nullptr);
}

void DaoThrowSqlite(sqlite3* db, int rc, const char* detail)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const CString msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xFF) {
    case SQLITE_NOMEM:
        AfxThrowMemoryException();
    case SQLITE_BUSY:
        DaoThrowError(DAOERR_OPENED_EXCLUSIVELY, detail);
    case SQLITE_LOCKED:
        // Another statement of this connection still reads the table.
        DaoThrowError(DAOERR_TABLE_IN_USE, detail);
    case SQLITE_CONSTRAINT:
        // The only checks the stand-in declares are the text widths.
        if (extended == SQLITE_CONSTRAINT_CHECK)
            DaoThrowError(DAOERR_FIELD_TOO_SMALL);
        DaoThrowError(DAOERR_DUPLICATE_KEY);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        DaoThrowError(DAOERR_NOT_A_DATABASE, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        DaoThrowError(DAOERR_CANNOT_OPEN, detail);
    case SQLITE_READONLY:
        DaoThrowError(DAOERR_READ_ONLY);
    case SQLITE_FULL:
        DaoThrowError(DAOERR_DISK_FULL);
    case SQLITE_IOERR: {
        // A write cut short by the file system's own limits is a full disk, however
        // SQLite names it (a write that took nothing is an I/O error to it).
        const int cause = db ? sqlite3_system_errno(db) : 0;
        if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
            DaoThrowError(DAOERR_DISK_FULL);
        DaoThrowError(DAOERR_DISK_IO);
    }
    default:
        break;
    }
    if (Contains(msg, "no such table"))
        DaoThrowError(DAOERR_NO_INPUT_TABLE, MissingTableName(msg));
    if (Contains(msg, "no such column"))
        DaoThrowError(DAOERR_TOO_FEW_PARAMETERS);
    if (Contains(msg, "syntax error") || Contains(msg, "incomplete input") || Contains(msg, "unrecognized token"))
        DaoThrowError(DAOERR_SYNTAX, detail);
    if (Contains(msg, "index") && Contains(msg, "already exists"))
        DaoThrowError(DAOERR_INDEX_EXISTS);
    if (Contains(msg, "already exists"))
        DaoThrowError(DAOERR_TABLE_EXISTS, detail);
    DaoThrowError(DAOERR_RESERVED, msg);
}

std::string DaoQuoteIdentifier(const char* name)
{
    std::string out = "\"";
    for (const char* p = name ? name : ""; *p; ++p) {
        out += *p;
        if (*p == '"')
            out += '"';
    }
    out += '"';
    return out;
}

// ---- DaoStatement -----------------------------------------------------------------

DaoStatement::DaoStatement(CDaoDatabase* db, const std::string& sql, bool cache) : m_db(db), m_sql(sql)
{
    m_db->CheckOpen();
    if (cache) {
        m_stmt = m_db->CheckOutStatement(sql, m_owned);
        return;
    }
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db->GetHandle(), sql.c_str(), static_cast<int>(sql.size()), &m_stmt, &tail);
    m_owned = true;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        DaoThrowSqlite(m_db->GetHandle(), rc, sql.c_str());
    }
    if (!m_stmt)
        DaoThrowError(DAOERR_INVALID_STATEMENT);
    // Only the first statement would run: refuse a second one rather than ignore it.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p))) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            DaoThrowError(DAOERR_TRAILING_CHARACTERS);
        }
    }
}

DaoStatement::~DaoStatement() { m_db->CheckInStatement(m_sql, m_stmt, m_owned); }

void DaoStatement::Bind(int index, const COleVariant& value, bool keep)
{
    auto lifetime = keep ? SQLITE_STATIC : SQLITE_TRANSIENT;
    int rc = SQLITE_OK;
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case VT_BSTR:
        rc = sqlite3_bind_text(m_stmt, index, value.GetText(), value.GetText().GetLength(), lifetime);
        break;
    case VT_ARRAY | VT_UI1:
        rc = sqlite3_bind_blob(m_stmt, index, value.GetBytes().data(), static_cast<int>(value.GetBytes().size()),
                               lifetime);
        break;
    case VT_R4:
        rc = sqlite3_bind_double(m_stmt, index, value.fltVal);
        break;
    case VT_R8:
    case VT_DATE:
        rc = sqlite3_bind_double(m_stmt, index, value.dblVal);
        break;
    case VT_CY:
        rc = sqlite3_bind_double(m_stmt, index, static_cast<double>(value.cyVal.int64) / 10000.0);
        break;
    case VT_UI1:
        rc = sqlite3_bind_int(m_stmt, index, value.bVal);
        break;
    case VT_I1:
        rc = sqlite3_bind_int(m_stmt, index, value.cVal);
        break;
    case VT_I2:
    case VT_BOOL:
        rc = sqlite3_bind_int(m_stmt, index, value.iVal);
        break;
    case VT_UI2:
        rc = sqlite3_bind_int(m_stmt, index, value.uiVal);
        break;
    case VT_UI4:
    case VT_UINT:
        rc = sqlite3_bind_int64(m_stmt, index, value.ulVal);
        break;
    case VT_I8:
    case VT_UI8:
        rc = sqlite3_bind_int64(m_stmt, index, value.llVal);
        break;
    default:
        rc = sqlite3_bind_int64(m_stmt, index, value.lVal);
        break;
    }
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db->GetHandle(), rc, m_sql.c_str());
}

void DaoStatement::BindText(int index, const CString& text)
{
    int rc = sqlite3_bind_text(m_stmt, index, text, text.GetLength(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db->GetHandle(), rc, m_sql.c_str());
}

void DaoStatement::BindInt64(int index, sqlite3_int64 value)
{
    int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db->GetHandle(), rc, m_sql.c_str());
}

bool DaoStatement::Step()
{
    if (!sqlite3_stmt_busy(m_stmt) && !sqlite3_stmt_readonly(m_stmt))
        m_db->PrepareChange();
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    DaoThrowSqlite(m_db->GetHandle(), rc, m_db->GetName());
}

COleVariant DaoStatement::Column(int index) const { return DaoColumnValue(m_stmt, index); }

sqlite3_stmt* DaoStatement::Release()
{
    if (!m_owned)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    sqlite3_stmt* stmt = m_stmt;
    m_stmt = nullptr;
    return stmt;
}

COleVariant DaoColumnValue(sqlite3_stmt* stmt, int index)
{
    COleVariant value;
    DaoReadColumn(stmt, index, value);
    return value;
}

bool DaoTextIsUtf8(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        auto name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        utf8 = name && std::strcmp(name, "UTF-8") == 0;
    }
    sqlite3_finalize(stmt);
    return utf8;
}

DaoColumn DaoTakeColumn(sqlite3_stmt* stmt, int index, bool utf8Text)
{
    // Every sqlite3_column_* call takes the connection's lock; a multi-row read
    // would spend much of its time there. The column's value is fetched under the
    // lock once and then read in the type it is stored in, which neither converts
    // nor allocates. Text goes through sqlite3_column_text, which may have to
    // convert it, unless the caller knows the file keeps UTF-8.
    sqlite3_value* column = sqlite3_column_value(stmt, index);
    DaoColumn taken{sqlite3_value_type(column)};
    switch (taken.type) {
    case SQLITE_INTEGER:
        taken.integer = sqlite3_value_int64(column);
        break;
    case SQLITE_FLOAT:
        taken.real = sqlite3_value_double(column);
        break;
    case SQLITE_TEXT:
        // Stored UTF-8 text is the value's bytes as they are (no terminator needed).
        taken.data = utf8Text ? sqlite3_value_blob(column) : sqlite3_column_text(stmt, index);
        taken.size = static_cast<size_t>(sqlite3_value_bytes(column));
        break;
    case SQLITE_BLOB:
        taken.data = sqlite3_value_blob(column);
        taken.size = static_cast<size_t>(sqlite3_value_bytes(column));
        break;
    default:
        break;
    }
    return taken;
}

void DaoSetValue(COleVariant& value, int type, long long integer, double real, const void* data, size_t size)
{
    switch (type) {
    case SQLITE_INTEGER:
        value = COleVariant(static_cast<LONG>(integer));
        break;
    case SQLITE_FLOAT:
        value = COleVariant(real);
        break;
    case SQLITE_TEXT:
        value.SetString(static_cast<const char*>(data), size);
        break;
    case SQLITE_BLOB:
        value.SetBytes(static_cast<const BYTE*>(data), size);
        break;
    default:
        value.SetNull();
        break;
    }
}

void DaoReadColumn(sqlite3_stmt* stmt, int index, COleVariant& value, bool utf8Text)
{
    const DaoColumn column = DaoTakeColumn(stmt, index, utf8Text);
    DaoSetValue(value, column.type, column.integer, column.real, column.data, column.size);
}

// ---- CDaoDatabase -----------------------------------------------------------------

CDaoDatabase::CDaoDatabase(CDaoWorkspace* pWorkspace) : m_pWorkspace(pWorkspace) {}

CDaoDatabase::~CDaoDatabase()
{
    try {
        Close();
    } catch (CException* e) {
        // The log that could not be folded in stays beside the file, where the
        // next open reads it again.
        e->Delete();
        Release();
    }
}

void CDaoDatabase::CheckOpen() const
{
    QuiesceReadAhead();
    if (!m_db)
        DaoThrowError(DAOERR_OBJECT_INVALID);
}

void CDaoDatabase::Open(const char* lpszName, BOOL bExclusive, BOOL bReadOnly, const char* lpszConnect)
{
    (void)lpszConnect;
    Close();
    struct stat st {};
    if (!lpszName || ::stat(lpszName, &st) != 0) {
        if (lpszName && errno != ENOENT && errno != ENOTDIR)
            ThrowCannotUse("look at", lpszName, errno);
        DaoThrowError(DAOERR_FILE_NOT_FOUND, lpszName);
    }
    // SQLite takes an empty file for a new database and would write one into it;
    // a project file that has lost its contents is damaged, not new.
    if (S_ISDIR(st.st_mode) || st.st_size == 0)
        DaoThrowError(DAOERR_NOT_A_DATABASE, lpszName);
    CheckPathLength(lpszName);
    m_bLogBeside = DaoJournalBeside(lpszName);
    OpenConnection(lpszName, bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, bExclusive);
}

void CDaoDatabase::Create(const char* lpszName, const char* lpszLocale, int dwOptions)
{
    (void)lpszLocale;
    (void)dwOptions;
    Close();
    if (!lpszName || !*lpszName)
        DaoThrowError(DAOERR_BAD_PATH, lpszName);
    CheckPathLength(lpszName);
    m_bLogBeside = false;
    // O_EXCL makes "nothing at the path" and "the file is ours" one step.
    int fd = ::open(lpszName, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            DaoThrowError(DAOERR_DATABASE_EXISTS);
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            DaoThrowError(DAOERR_BAD_PATH, lpszName);
        ThrowCannotUse("create", lpszName, errno);
    }
    ::close(fd);
    try {
        OpenConnection(lpszName, SQLITE_OPEN_READWRITE, TRUE);
    } catch (...) {
        ::unlink(lpszName);
        throw;
    }
}

void CDaoDatabase::OpenConnection(const char* lpszName, int flags, BOOL bExclusive)
{
    sqlite3* db = nullptr;
    // A database object belongs to one thread at a time (its statement cache and
    // sets are unguarded), so SQLite's own lock around every call of the connection
    // would guard nothing: a walk of many rows would take it several times a row.
    int rc = sqlite3_open_v2(lpszName, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        DaoThrowSqlite(nullptr, rc, lpszName);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 0);  // a lock conflict is an answer, not a wait
    DaoAddCollations(db);
    // Every row written or deleted is noted, so that ids are never handed out twice
    // (see NextRowId).
    sqlite3_update_hook(db, &CDaoDatabase::NoteChangedRow, this);
    m_db = db;
    m_strName = lpszName;
    m_bExclusive = bExclusive;
    try {
        TakeLock(bExclusive && !(flags & SQLITE_OPEN_READONLY));
    } catch (...) {
        // A refused file stays as it was: a log beside it is not folded in on the
        // way out (a stray one would be written into it for good).
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
        m_strName.Empty();
        throw;
    }
}

void CDaoDatabase::TakeLock(BOOL bExclusive)
{
    if (!bExclusive) {
        // Reading the schema tells at once whether someone holds the file exclusively
        // and whether it is a database at all.
        ExecSimple("SELECT count(*) FROM sqlite_master");
        return;
    }
    // In exclusive locking mode the lock of the first write transaction is kept
    // until the connection closes; take it now so that a second opener fails at once.
    // An empty transaction writes nothing, whatever the journal mode.
    ExecSimple("PRAGMA locking_mode=EXCLUSIVE");
    ExecSimple("BEGIN EXCLUSIVE");
    ExecSimple("COMMIT");
    // A commit appends to the write-ahead log: one sync instead of a journal made,
    // synced and removed for every single-record write. Entering WAL mode rewrites
    // the file's header (synced), and Close leaves it again with another, so a file
    // that is only read (a project opened, looked at and closed) stays untouched:
    // the switch waits for the first change (PrepareChange).
    m_bLogPending = true;
    CheckBeforeWriting();
    if (PragmaText("PRAGMA user_version") != CString(std::to_string(kFoldedIndexes).c_str())) {
        // Key columns compare with the Windows-1252 folding; indexes built before
        // with SQLite's ASCII-only folding are put in that order once.
        PrepareChange();
        ExecSimple("REINDEX NOCASE");
        ExecSimple(("PRAGMA user_version=" + std::to_string(kFoldedIndexes)).c_str());
    }
}

void CDaoDatabase::CheckBeforeWriting()
{
    if (!m_checks.knownTables.empty()) {
        bool known = false;
        DaoStatement st(this, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", false);
        for (size_t i = 0; !known && i < m_checks.knownTables.size(); ++i) {
            sqlite3_reset(st.get());
            st.BindText(1, m_checks.knownTables[i]);
            known = st.Step();
        }
        if (!known)
            DaoThrowError(DAOERR_NO_INPUT_TABLE, m_checks.knownTables.front());
    }
    // The lock is held: a log found beside the file at open was nobody's live log,
    // and SQLite has read it into the file by now.
    if (m_checks.checkAfterLog && m_bLogBeside && !DaoCheckIntegrity(*this, true)) {
        CString text;
        text.Format("The database '%s' is damaged: a log that lay beside it was read into it, and the file fails "
                    "its check.",
                    m_strName.GetString());
        DaoThrowErrorText(DAOERR_NOT_A_DATABASE, text);
    }
}

namespace {

// Switches the file's journal mode. Inside a transaction, or while a set's statement
// is part way through its rows, SQLite cannot change the mode: nothing is tried then.
// Empty when nothing was tried or SQLite gave no answer; else whether the file is in
// `mode` now.
std::optional<bool> SwitchJournalMode(sqlite3* db, const char* mode)
{
    if (!sqlite3_get_autocommit(db))
        return std::nullopt;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt))
        if (sqlite3_stmt_busy(stmt))
            return std::nullopt;
    const std::string sql = std::string("PRAGMA journal_mode=") + mode;
    sqlite3_stmt* stmt = nullptr;
    std::optional<bool> switched;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* now = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        switched = now && sqlite3_stricmp(now, mode) == 0;
    }
    sqlite3_finalize(stmt);
    return switched;
}

}  // namespace

void CDaoDatabase::EnterLogMode()
{
    // Where the mode cannot change now, the change is made with the rollback journal,
    // as durable, and a later one switches.
    if (const std::optional<bool> switched = SwitchJournalMode(m_db, "wal"))
        m_bLogPending = !*switched;
}

void CDaoDatabase::LeaveLogMode()
{
    // Only a file this connection put into WAL mode, between transactions and with
    // no set part way through its rows (as for the switch into it). Leaving folds
    // the log into the file; when that cannot be done the file stays in WAL mode,
    // where the transaction is as safe, only slower.
    if (m_bLogPending || !m_bExclusive || sqlite3_db_readonly(m_db, "main") != 0)
        return;
    if (const std::optional<bool> switched = SwitchJournalMode(m_db, "delete"))
        m_bLogPending = *switched;
}

void CDaoDatabase::ExecSimple(const char* sql)
{
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db, rc, m_strName);
}

void CDaoDatabase::Close()
{
    QuiesceReadAhead();
    if (!m_db)
        return;
    if (m_nTransDepth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_nTransDepth = 0;
    FoldLog();
    Release();
}

void CDaoDatabase::Release()
{
    if (!m_db)
        return;
    // A statement still lent out is finalized when its lease ends.
    for (auto& [sql, cached] : m_statements) {
        if (!cached.inUse)
            sqlite3_finalize(cached.stmt);
    }
    m_statements.clear();
    m_shapes.clear();
    m_shapeVersion = -1;
    m_highest.clear();
    m_nTransDepth = 0;
    m_bBulk = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_strName.Empty();
    m_bExclusive = FALSE;
    m_bLogPending = false;
}

CString CDaoDatabase::PragmaText(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    CString text;
    if (rc == SQLITE_ROW) {
        auto value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        text = value ? value : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        DaoThrowSqlite(m_db, rc, m_strName);
    return text;
}

void CDaoDatabase::FoldLog()
{
    if (sqlite3_db_readonly(m_db, "main") != 0 || PragmaText("PRAGMA journal_mode").CompareNoCase("wal") != 0)
        return;
    // An unfinished read holds the log open; the connection is closing, so every
    // statement of it is done.
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt))
        sqlite3_reset(stmt);
    int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db, rc, m_strName);
    // Leaving WAL mode removes the log; a file still marked for WAL would make the
    // next opener create one again.
    if (PragmaText("PRAGMA journal_mode=DELETE").CompareNoCase("delete") != 0)
        DaoThrowError(DAOERR_DISK_IO, m_strName);
}

CDaoDatabase::HighestRowId& CDaoDatabase::FindHighest(const char* table)
{
    for (auto& entry : m_highest) {
        if (entry.table.CompareNoCase(table) == 0)
            return entry;
    }
    m_highest.push_back(HighestRowId{table});
    return m_highest.back();
}

void CDaoDatabase::NoteChangedRow(void* self, int operation, const char* database, const char* table,
                                  long long rowid)
{
    (void)database;
    if (operation == SQLITE_INSERT || operation == SQLITE_DELETE)
        static_cast<CDaoDatabase*>(self)->NoteRowId(table, rowid);
}

void CDaoDatabase::NoteRowId(const char* table, long long rowid)
{
    HighestRowId& highest = FindHighest(table);
    if (rowid > highest.rowid)
        highest.rowid = rowid;
}

long long CDaoDatabase::NextRowId(const CString& table)
{
    HighestRowId& highest = FindHighest(table);
    if (!highest.counted) {
        DaoStatement st(this, "SELECT max(rowid) FROM " + DaoQuoteIdentifier(table), false);
        if (st.Step() && sqlite3_column_int64(st.get(), 0) > highest.rowid)
            highest.rowid = sqlite3_column_int64(st.get(), 0);
        highest.counted = true;
    }
    return highest.rowid + 1;
}

const DaoTableShape* CDaoDatabase::FindTableShape(const CString& key)
{
    DaoStatement version(this, "PRAGMA schema_version");
    long long current = version.Step() ? sqlite3_column_int64(version.get(), 0) : -1;
    if (current != m_shapeVersion) {
        m_shapes.clear();
        m_shapeVersion = current;
    }
    auto it = m_shapes.find(key.str());
    return it == m_shapes.end() ? nullptr : &it->second;
}

void CDaoDatabase::StoreTableShape(const CString& key, DaoTableShape shape) { m_shapes[key.str()] = std::move(shape); }

sqlite3_stmt* CDaoDatabase::CheckOutStatement(const std::string& sql, bool& owned)
{
    CheckOpen();
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->second.inUse) {
        it->second.inUse = true;
        owned = false;
        return it->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        DaoThrowSqlite(m_db, rc, sql.c_str());
    if (!stmt)
        DaoThrowError(DAOERR_INVALID_STATEMENT);
    owned = it != m_statements.end();  // the cached one is lent out: this one is private
    if (!owned)
        m_statements.emplace(sql, CachedStatement{stmt, true});
    return stmt;
}

void CDaoDatabase::CheckInStatement(const std::string& sql, sqlite3_stmt* stmt, bool owned)
{
    if (!stmt)
        return;
    if (owned || !m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        it->second.inUse = false;
}

void CDaoDatabase::Execute(const char* lpszSQL, int nOptions)
{
    (void)nOptions;
    const char* sql = lpszSQL ? lpszSQL : "";
    DaoStatement st(this, sql, false);  // refuses a second statement
    if (sqlite3_column_count(st.get()) > 0 && sqlite3_stmt_readonly(st.get()))
        DaoThrowError(DAOERR_EXECUTE_SELECT);
    while (st.Step()) {
    }
    m_lRecordsAffected = sqlite3_changes(m_db);
}

short CDaoDatabase::GetTableDefCount()
{
    DaoStatement st(this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    return st.Step() ? static_cast<short>(sqlite3_column_int(st.get(), 0)) : 0;
}

void CDaoDatabase::GetTableDefInfo(int nIndex, CDaoTableDefInfo& info, DWORD dwInfoOptions)
{
    DaoStatement st(this,
                    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?");
    st.BindInt64(1, nIndex);
    if (nIndex < 0 || !st.Step())
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    info = CDaoTableDefInfo{};
    info.m_strName = st.Column(0).GetText();
    if (dwInfoOptions & AFX_DAO_SECONDARY_INFO) {
        DaoStatement count(this, "SELECT count(*) FROM " + DaoQuoteIdentifier(info.m_strName));
        info.m_lRecordCount = count.Step() ? static_cast<long>(sqlite3_column_int64(count.get(), 0)) : 0;
    }
}

void CDaoDatabase::DeleteTableDef(const char* lpszName)
{
    CheckOpen();
    {
        DaoStatement st(this, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
        st.BindText(1, lpszName);
        if (!st.Step())
            DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    }
    PrepareChange();
    ExecSimple(("DROP TABLE " + DaoQuoteIdentifier(lpszName)).c_str());
}

bool CDaoDatabase::TransactionLost() const { return m_nTransDepth > 0 && sqlite3_get_autocommit(m_db); }

void CDaoDatabase::BeginTrans()
{
    CheckOpen();
    // Work begun inside a transaction that SQLite has already undone would be
    // committed on its own.
    if (TransactionLost())
        DaoThrowError(DAOERR_DISK_IO);
    PrepareChange();
    ExecSimple(("SAVEPOINT ks_trans_" + std::to_string(m_nTransDepth + 1)).c_str());
    ++m_nTransDepth;
}

void CDaoDatabase::BeginBulkTrans()
{
    CheckOpen();
    const bool outermost = m_nTransDepth == 0;
    if (outermost) {
        // A file still waiting for its first change stays out of WAL mode for this
        // transaction; one in WAL mode already leaves it.
        LeaveLogMode();
        m_bBulk = true;
    }
    try {
        BeginTrans();
    } catch (...) {
        if (outermost)
            m_bBulk = false;
        throw;
    }
}

void CDaoDatabase::CommitTrans()
{
    CheckOpen();
    if (m_nTransDepth == 0)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    // The level stays counted when the commit fails: the caller's Rollback ends it.
    if (TransactionLost())
        DaoThrowError(DAOERR_DISK_IO);
    ExecSimple(("RELEASE ks_trans_" + std::to_string(m_nTransDepth)).c_str());
    --m_nTransDepth;
    m_bBulk = m_bBulk && m_nTransDepth > 0;
}

void CDaoDatabase::Rollback()
{
    CheckOpen();
    if (m_nTransDepth == 0)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    const bool lost = TransactionLost();
    std::string name = "ks_trans_" + std::to_string(m_nTransDepth);
    --m_nTransDepth;
    m_bBulk = m_bBulk && m_nTransDepth > 0;
    if (lost)
        return;  // SQLite has undone it already (a full disk): nothing is left to undo
    if (sqlite3_exec(m_db, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr) ==
        SQLITE_OK)
        return;
    // The savepoint could not be rolled back to: the outermost level ends the whole
    // transaction instead, so that nothing of it can be committed later.
    const int rc = sqlite3_errcode(m_db);
    if (m_nTransDepth == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(m_db))
        DaoThrowSqlite(m_db, rc, m_strName);
}

void AfxDaoTerm() {}
