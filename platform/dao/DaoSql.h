// Inside the DAO stand-in: statement leases from a database's cache, the mapping of
// SQLite results to the engine's error numbers, and identifier quoting.
#pragma once

#include "DaoDatabase.h"
#include "OleVariant.h"

#include <sqlite3.h>

#include <string>

// A prepared statement borrowed from the database's cache; reset and unbound when
// the lease ends, so the next user starts clean.
class DaoStatement {
public:
    // `cache` false for statements built from callers' conditions, which rarely repeat.
    DaoStatement(CDaoDatabase* db, const std::string& sql, bool cache = true);
    ~DaoStatement();
    DaoStatement(const DaoStatement&) = delete;
    DaoStatement& operator=(const DaoStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // `keep`: the value outlives the statement's next step, so SQLite need not copy it.
    void Bind(int index, const COleVariant& value, bool keep = false);
    void BindText(int index, const CString& text);
    void BindInt64(int index, sqlite3_int64 value);
    // SQLITE_ROW -> true, SQLITE_DONE -> false, anything else throws.
    bool Step();
    COleVariant Column(int index) const;
    // A statement prepared without the cache passes to the caller, who finalizes it.
    sqlite3_stmt* Release();

private:
    CDaoDatabase* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_owned = false;  // not from the cache (the cached one was in use)
    std::string m_sql;
};

// The value of a result column: integers as 32-bit longs, reals, text, byte arrays, null.
COleVariant DaoColumnValue(sqlite3_stmt* stmt, int index);
// The same into an existing value, keeping its storage where it can (rows read in a loop).
// `utf8Text`: the connection keeps its text as UTF-8 (DaoTextIsUtf8), so text can
// be taken as it is stored, without the conversion call and its lock.
void DaoReadColumn(sqlite3_stmt* stmt, int index, COleVariant& value, bool utf8Text = false);
// A result column as the statement holds it: its SQLite type and its number, or its
// bytes (text as UTF-8), valid until the statement steps again.
struct DaoColumn {
    int type;
    long long integer = 0;
    double real = 0;
    const void* data = nullptr;
    size_t size = 0;
};
DaoColumn DaoTakeColumn(sqlite3_stmt* stmt, int index, bool utf8Text);
// A column's value in the suite's terms: integers as 32-bit longs, reals, text,
// byte arrays, null.
void DaoSetValue(COleVariant& value, int type, long long integer, double real, const void* data, size_t size);
// Whether the file's text encoding is UTF-8 (SQLite's default; a file made
// elsewhere may hold UTF-16).
bool DaoTextIsUtf8(sqlite3* db);

// Throws the CDaoException (or CMemoryException) that matches an SQLite result.
// `detail` names the file, table or statement for the error text.
[[noreturn]] void DaoThrowSqlite(sqlite3* db, int rc, const char* detail);

// "name" with inner quotes doubled.
std::string DaoQuoteIdentifier(const char* name);
