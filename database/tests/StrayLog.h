// A write-ahead log of another project, put beside a project as a stray file would
// be: it holds pages of a different file, which SQLite replays at the next open.
#pragma once

#include "database/KSDB.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

// Leaves the log of `other` (a project made here and changed through a log that is
// never folded in) beside the closed project `project`.
inline void PutStrayLogBeside(const std::string& project, const std::string& other)
{
    ASSERT_EQ(KSDBCreateDatabase(other.c_str()), KSDB_OK);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // Pages of the other file's tables and schema, rewritten in its log.
    const char* changes = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                          "CREATE TABLE Extra (Name TEXT, Blob BLOB);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                          "INSERT INTO Extra SELECT 'row' || i, randomblob(300) FROM n;";
    ASSERT_EQ(sqlite3_exec(db, changes, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::filesystem::copy_file(other + "-wal", project + "-wal", std::filesystem::copy_options::overwrite_existing);
    sqlite3_close(db);
}
