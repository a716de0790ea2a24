// A test's count of the result rows a connection's statements step to, on whichever
// thread steps them (SQLite's row trace), to show how often a read walks its rows.
#pragma once

#include <sqlite3.h>

#include <atomic>

namespace kstest {

class RowCounter {
public:
    explicit RowCounter(sqlite3* db) : m_db(db) { sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &Count, this); }
    ~RowCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;
    int Rows() const { return m_rows; }

private:
    static int Count(unsigned, void* self, void*, void*)
    {
        ++static_cast<RowCounter*>(self)->m_rows;
        return 0;
    }
    sqlite3* m_db;
    std::atomic<int> m_rows{0};
};

}  // namespace kstest
