// CDaoWorkspace: compaction (VACUUM INTO a new file) and repair (integrity check,
// then a row-by-row salvage into a fresh file that replaces the damaged one).
#include "DaoDatabase.h"

#include "DaoSql.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <algorithm>

namespace {
bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The number of rows of a table, or -1 when it cannot be counted.
long long CountRows(sqlite3* db, const CString& table)
{
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT count(*) FROM " + DaoQuoteIdentifier(table);
    long long rows = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return rows;
}

void SyncFile(const char* path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void SyncFolderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct SchemaEntry {
    CString type;
    CString name;
    CString sql;
};

std::vector<SchemaEntry> ReadSchema(CDaoDatabase& db)
{
    std::vector<SchemaEntry> schema;
    DaoStatement st(&db,
                    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' "
                    "ESCAPE '\\' ORDER BY type='index', rowid",
                    false);
    while (st.Step())
        schema.push_back({st.Column(0).GetText(), st.Column(1).GetText(), st.Column(2).GetText()});
    return schema;
}

// Copies the rows of one table that can still be read: forward in id order until the
// first unreadable page, then backward from the end down to the last row copied.
// Gives the number of rows that were not kept: those that could not be read (as far
// as the table's own count tells) and those the fresh table refused.
long long SalvageTable(CDaoDatabase& src, sqlite3* dst, const CString& table)
{
    const std::string quoted = DaoQuoteIdentifier(table);
    sqlite3_stmt* insert = nullptr;
    int columns = 0;
    {
        DaoStatement probe(&src, "SELECT * FROM " + quoted + " LIMIT 0", false);
        columns = sqlite3_column_count(probe.get());
    }
    std::string sql = "INSERT OR IGNORE INTO " + quoted + " (rowid";
    std::string values = "?";
    {
        DaoStatement probe(&src, "SELECT * FROM " + quoted + " LIMIT 0", false);
        for (int i = 0; i < columns; ++i) {
            sql += ", " + DaoQuoteIdentifier(sqlite3_column_name(probe.get(), i));
            values += ", ?";
        }
    }
    sql += ") VALUES (" + values + ")";
    if (sqlite3_prepare_v2(dst, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK)
        DaoThrowSqlite(dst, sqlite3_errcode(dst), table);

    long long rowsRead = 0;
    long long rowsKept = 0;
    auto copy = [&](const std::string& query, sqlite3_int64 bound, bool& any, sqlite3_int64& last) {
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(src.GetHandle(), query.c_str(), -1, &read, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_int64(read, 1, bound);
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int i = 0; i <= columns; ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
            ++rowsRead;
            if (sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(dst) == 1)
                ++rowsKept;
            sqlite3_reset(insert);
            last = sqlite3_column_int64(read, 0);
            any = true;
        }
        sqlite3_finalize(read);
    };
    bool any = false;
    sqlite3_int64 last = 0;
    copy("SELECT rowid, * FROM " + quoted + " WHERE rowid > ?1 ORDER BY rowid", INT64_MIN, any, last);
    bool anyBack = false;
    sqlite3_int64 ignored = 0;
    copy("SELECT rowid, * FROM " + quoted + " WHERE rowid > ?1 ORDER BY rowid DESC", any ? last : INT64_MIN, anyBack,
         ignored);
    sqlite3_finalize(insert);
    const long long rowsStored = std::max(CountRows(src.GetHandle(), table), rowsRead);
    return rowsStored - rowsKept;
}
}  // namespace

void (*CDaoWorkspace::s_pfnBeforeReplace)(const char*) = nullptr;

namespace {
// The destination must not exist, or be an empty file reserved for it.
void CheckCompactionTarget(const char* lpszDestName)
{
    struct stat st {};
    if (!lpszDestName || (::stat(lpszDestName, &st) == 0 && st.st_size > 0))
        DaoThrowError(DAOERR_DATABASE_EXISTS);
}
}  // namespace

void CDaoWorkspace::CompactOpen(CDaoDatabase& src, const char* lpszDestName)
{
    // Stepped here rather than through DaoStatement: the copy changes nothing of the
    // source, which must not go into WAL mode for it (a log beside the source would
    // keep the copy from taking its place while the source is held).
    sqlite3_stmt* vacuum = nullptr;
    sqlite3* db = src.GetHandle();
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(vacuum, 1, lpszDestName, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        DaoThrowSqlite(db, rc, lpszDestName);
    CheckCompactedCopy(src, lpszDestName);
}

void CDaoWorkspace::CompactDatabase(const char* lpszSrcName, const char* lpszDestName, const char* lpszLocale,
                                    int nOptions)
{
    (void)lpszLocale;
    (void)nOptions;
    CheckCompactionTarget(lpszDestName);
    CDaoDatabase db;
    db.Open(lpszSrcName, TRUE, FALSE);
    CompactOpen(db, lpszDestName);
    // Closing folds the source's log in; when that fails the error goes to the
    // caller, who must not put the copy in the source's place while the log is there.
    db.Close();
    SyncFile(lpszDestName);
}

bool CDaoWorkspace::CompactDatabaseInPlace(const char* lpszName, const char* lpszWorkName)
{
    CheckCompactionTarget(lpszWorkName);
    CDaoDatabase db;
    db.Open(lpszName, TRUE, FALSE);
    CompactOpen(db, lpszWorkName);
    struct stat source {};
    if (::stat(lpszName, &source) == 0)
        ::chmod(lpszWorkName, source.st_mode & 07777);
    if (s_pfnBeforeReplace)
        s_pfnBeforeReplace(lpszName);
    // The source is still held: a program that opened it now would write into the
    // file the rename is about to drop, and both would report success. It was only
    // read, so no log of it lies beside it to be taken for the copy's (a log there
    // makes the replacement refuse).
    if (!DaoReplaceFile(lpszWorkName, lpszName))
        return false;
    // Releases the old file's lock; openers from here on find the compacted one.
    db.Close();
    return true;
}

void CDaoWorkspace::CheckCompactedCopy(CDaoDatabase& src, const char* lpszDestName)
{
    sqlite3* dest = nullptr;
    bool ok = sqlite3_open_v2(lpszDestName, &dest, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    DaoAddCollations(dest);
    if (ok) {
        sqlite3_stmt* check = nullptr;
        ok = sqlite3_prepare_v2(dest, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    for (const auto& entry : ok ? ReadSchema(src) : std::vector<SchemaEntry>{}) {
        if (entry.type == "table" && CountRows(dest, entry.name) != CountRows(src.GetHandle(), entry.name)) {
            ok = false;
            break;
        }
    }
    sqlite3_close(dest);
    if (!ok)
        DaoThrowError(DAOERR_DISK_IO, lpszDestName);
}

bool DaoCheckIntegrity(CDaoDatabase& db, bool quick)
{
    DaoStatement st(&db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", false);
    return st.Step() && st.Column(0).GetText() == "ok" && !st.Step();
}

bool DaoJournalBeside(const char* path)
{
    const std::string base = path ? path : "";
    return PathExists(base + "-wal") || PathExists(base + "-journal");
}

bool DaoReplaceFile(const char* from, const char* to)
{
    // A log beside `to` belongs to the file being replaced; the next open would
    // replay it into the new one.
    if (DaoJournalBeside(to))
        DaoThrowError(DAOERR_OPENED_EXCLUSIVELY, to);
    SyncFile(from);
    if (std::rename(from, to) != 0)
        return false;
    SyncFolderOf(to);
    return true;
}

long long CDaoWorkspace::RepairDatabase(const char* lpszName)
{
    CDaoDatabase src;
    src.Open(lpszName, TRUE, FALSE);
    if (DaoCheckIntegrity(src)) {
        src.Close();  // a log that cannot be folded in is an error, not a sound file
        return 0;
    }

    // A fresh file beside the damaged one, so that the final rename stays on one file system.
    std::string temp = std::string(lpszName) + ".repair-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        DaoThrowError(DAOERR_CANNOT_OPEN, temp.c_str());
    ::close(fd);
    sqlite3* dst = nullptr;
    try {
        if (sqlite3_open_v2(temp.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            DaoThrowSqlite(dst, sqlite3_errcode(dst), temp.c_str());
        DaoAddCollations(dst);
        auto exec = [&](const char* sql) {
            if (sqlite3_exec(dst, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                DaoThrowSqlite(dst, sqlite3_errcode(dst), temp.c_str());
        };
        exec("BEGIN");
        std::vector<SchemaEntry> schema = ReadSchema(src);
        for (const auto& entry : schema)
            exec(entry.sql);
        long long notKept = 0;
        for (const auto& entry : schema) {
            if (entry.type == "table")
                notKept += SalvageTable(src, dst, entry.name);
        }
        exec("COMMIT");
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(dst, "PRAGMA integrity_check", -1, &check, nullptr);
        bool ok = check && sqlite3_step(check) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        if (!ok)
            DaoThrowError(DAOERR_NOT_A_DATABASE, lpszName);
        sqlite3_close(dst);
        dst = nullptr;
        src.Close();
        if (!DaoReplaceFile(temp.c_str(), lpszName))
            DaoThrowError(DAOERR_DISK_IO, lpszName);
        return notKept;
    } catch (...) {
        if (dst)
            sqlite3_close(dst);
        ::unlink(temp.c_str());
        throw;
    }
}
