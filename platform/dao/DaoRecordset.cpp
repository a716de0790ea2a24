// CDaoRecordset over SQLite: a set over a table keeps the row ids it found when it
// opened (table type loads them on first use) and reads a row's values by id; a
// set over any other query keeps a read-only copy of the result.
#include "DaoRecordset.h"

#include "DaoSql.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

// Opens a set of rows, moves a position through them and reads or changes the row it stands on.
// Open parses the SQL and chooses between a set over one table and a copied result; an empty
// m_strTable marks the copy everywhere else. Most sets move through SetPos, while a forward-only
// set over a table steps one running statement, later with a thread reading ahead of it. Moving
// reads no values where it can avoid it: CurrentRow finds them on demand in m_row, the batch read
// ahead, the running statement or a fetch by row id. Changes collect in m_edit between AddNew or
// Edit and Update, and m_keys is kept in step with inserted and deleted rows.
IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

// ---- reading ahead ------------------------------------------------------------------

// A cell of a row read ahead: its SQLite type, and its number or where its bytes
// lie in the batch.
struct DaoAheadCell {
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    // An offset and not a pointer, because the batch's bytes move in memory when the string grows
    // for later rows.
    size_t offset = 0;
    size_t size = 0;
};

namespace {
// Rows a forward-only set walks by itself before the rest are read ahead: a short
// read is over before a thread would have started.
constexpr long kReadAheadAfter = 256;
// A batch ends at whichever limit is reached first, this one or kBatchBytes.
constexpr size_t kBatchRows = 256;
// Tested before a row is read, so the last row may carry a batch past it: at 200 KB another row of
// 100 KB is still added, and the batch is handed over at 300 KB.
constexpr size_t kBatchBytes = 256 * 1024;
// Batches waiting for the set at most: the thread stays a little ahead, it never
// copies a whole table.
constexpr size_t kQueuedBatches = 8;

struct DaoAheadBatch {
    // One id for each row; row r has its cells from r * columns on in the next vector.
    std::vector<long long> rowids;
    std::vector<DaoAheadCell> cells;  // a row's cells after another's
    std::string bytes;
};
}  // namespace

// Steps a statement on its own thread and hands its rows over in batches. The
// statement is the thread's until Stop returns.
class DaoReadAhead {
public:
    // `columns` leaves out the row id, which the statement must give as its column 0. The thread
    // starts stepping at once, so the caller may not touch the statement from here on; the
    // constructor throws if no thread can be started.
    DaoReadAhead(sqlite3_stmt* stmt, size_t columns, bool utf8Text)
        : m_stmt(stmt), m_columns(columns), m_utf8Text(utf8Text), m_thread([this] { Run(); })
    {
    }
    ~DaoReadAhead() { Stop(); }
    DaoReadAhead(const DaoReadAhead&) = delete;
    DaoReadAhead& operator=(const DaoReadAhead&) = delete;

    // The next row read (its cells valid until the next call); false once every row
    // read has been given and the thread has ended.
    bool Next(long long& rowid, const DaoAheadCell*& cells, const char*& bytes)
    {
        // The lock is taken only when a batch is used up, not for each row. Replacing m_current
        // frees the old batch, which is why the cells and bytes handed out earlier end with this
        // call.
        if (!m_current || m_next >= m_current->rowids.size()) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_queue.empty() || m_ended; });
                // Being woken with an empty queue means the thread has ended. Testing the queue
                // and not m_ended lets batches queued before the end still be given.
                if (m_queue.empty())
                    return false;
                m_current = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Taking a batch made room in the queue, and the thread may be waiting for just that.
            m_changed.notify_all();
            m_next = 0;
        }
        rowid = m_current->rowids[m_next];
        cells = m_current->cells.data() + m_next * m_columns;
        bytes = m_current->bytes.data();
        ++m_next;
        return true;
    }
    // Ends the thread after the row it is on; the rows it read are still given.
    void Stop()
    {
        {
            // The flag is atomic, yet it is set under the mutex so that a thread about to wait for
            // room cannot miss both the flag and the notification. Calling Stop again is harmless,
            // since the thread is joined only once.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Once Next has given every row: SQLITE_DONE at the end of the rows, SQLITE_ROW
    // when stopped with rows left in the statement, or SQLite's error.
    int Result() const { return m_rc; }

private:
    void Run()
    {
        int rc = SQLITE_ROW;
        try {
            // rc stays SQLITE_ROW when the loop ends because of m_stop, and that tells the set
            // that the statement can be stepped further from where it stands.
            while (rc == SQLITE_ROW && !m_stop.load()) {
                auto batch = std::make_unique<DaoAheadBatch>();
                while (batch->rowids.size() < kBatchRows && batch->bytes.size() < kBatchBytes && !m_stop.load()) {
                    rc = sqlite3_step(m_stmt);
                    if (rc != SQLITE_ROW)
                        break;
                    CopyRow(*batch);
                }
                std::unique_lock<std::mutex> lock(m_mutex);
                // Rows stepped over are always handed on, also when stopping.
                m_changed.wait(lock, [&] { return m_queue.size() < kQueuedBatches || m_stop.load(); });
                // On a stop the batch goes in even if the queue is full. The statement has already
                // moved past these rows, so dropping them would leave a gap when the set steps on
                // by itself. An empty batch is not queued, because Next reads row 0 of whatever it
                // takes.
                if (!batch->rowids.empty())
                    m_queue.push_back(std::move(batch));
                lock.unlock();
                m_changed.notify_all();
            }
        } catch (...) {
            // An exception leaving the thread's function would end the process, so it is turned
            // into a result that the set raises on its own thread.
            rc = SQLITE_NOMEM;  // a batch could not grow
        }
        {
            // The result is written before m_ended and under the same lock, so whoever sees the
            // end also sees the final m_rc.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_rc = rc;
            m_ended = true;
        }
        m_changed.notify_all();
    }
    // Copies the statement's current row to the end of the batch. The pointers from the statement
    // hold only until its next step, so text and blob bytes are copied now. Null and empty values
    // add no bytes, but still get a cell to keep the row's width at m_columns.
    void CopyRow(DaoAheadBatch& batch)
    {
        batch.rowids.push_back(sqlite3_column_int64(m_stmt, 0));
        for (size_t c = 0; c < m_columns; ++c) {
            const DaoColumn column = DaoTakeColumn(m_stmt, static_cast<int>(c + 1), m_utf8Text);
            DaoAheadCell cell;
            cell.type = column.type;
            cell.integer = column.integer;
            cell.real = column.real;
            cell.offset = batch.bytes.size();
            cell.size = column.size;
            if (column.data && column.size)
                batch.bytes.append(static_cast<const char*>(column.data), column.size);
            batch.cells.push_back(cell);
        }
    }

    sqlite3_stmt* m_stmt;
    size_t m_columns;
    bool m_utf8Text;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<DaoAheadBatch>> m_queue;
    std::unique_ptr<DaoAheadBatch> m_current;  // the set's side only
    size_t m_next = 0;
    std::atomic<bool> m_stop{false};
    bool m_ended = false;
    int m_rc = SQLITE_ROW;
    std::thread m_thread;  // last: it starts once everything above is made
};

// Waits for the thread of the set that is reading ahead, if there is one. That set loses nothing:
// it first uses up the batches already queued and then steps its statement itself.
void CDaoDatabase::StopReadAhead() const
{
    if (m_pReadingAhead)
        m_pReadingAhead->StopReadingAhead();
}

void CDaoRecordset::StartReadAhead()
{
    // Cleared before the attempt, so a set whose thread could not start, or was stopped later,
    // does not try again at every move.
    m_readAheadWanted = false;
    try {
        m_ahead = std::make_unique<DaoReadAhead>(m_cursor, m_cursorColumns, m_cursorUtf8);
    } catch (...) {
        return;  // no thread to be had: the set reads by itself
    }
    m_pDatabase->SetReadingAhead(this);
}

// Joins the thread but keeps m_ahead, since its queue may still hold rows the set has not given.
// Only NextAheadRow, once the queue is empty, or DropCursor discards it.
void CDaoRecordset::StopReadingAhead()
{
    if (m_ahead)
        m_ahead->Stop();
    if (m_pDatabase)
        m_pDatabase->EndReadingAhead(this);
}

// Moves to the next row from the batches. True means the move is complete, on a row or at the end;
// false means that the position is unchanged and the caller must step the statement itself.
bool CDaoRecordset::NextAheadRow()
{
    // The previous row's cells lie in a batch that the following call may free, so the row is
    // given up first.
    ForgetRow();
    long long rowid = 0;
    const DaoAheadCell* cells = nullptr;
    const char* bytes = nullptr;
    if (m_ahead->Next(rowid, cells, bytes)) {
        m_where = Where::Row;
        m_cursorPos = m_pos = m_pos + 1;
        m_rowid = rowid;
        m_visited = m_pos + 1;
        m_aheadCells = cells;
        m_aheadBytes = bytes;
        return true;
    }
    // The thread is joined before its result is read and before the statement is used again on
    // this side.
    StopReadingAhead();
    const int rc = m_ahead->Result();
    m_ahead.reset();
    // Stopped by another use of the database: the set steps on by itself.
    if (rc == SQLITE_ROW)
        return false;
    EndForward(rc);
    return true;
}

void CDaoRecordset::ReadAheadCell(size_t column, COleVariant& value) const
{
    const DaoAheadCell& cell = m_aheadCells[column];
    DaoSetValue(value, cell.type, cell.integer, cell.real, m_aheadBytes + cell.offset, cell.size);
}

namespace {
// The cast matters: letters above 127 are negative where char is signed, and isspace is undefined
// for such values.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Matches a whole word without regard to case and moves i past it; on failure i stays put.
// "select*" matches "select", while "selected" does not, because a letter, digit or underscore
// follows.
bool TakeWord(const std::string& s, size_t& i, const char* word)
{
    size_t n = std::strlen(word);
    if (s.size() < i + n || strncasecmp(s.c_str() + i, word, n) != 0)
        return false;
    if (i + n < s.size() && (std::isalnum(static_cast<unsigned char>(s[i + n])) || s[i + n] == '_'))
        return false;
    i += n;
    return true;
}

void SkipSpace(const std::string& s, size_t& i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
}

// Reads a table name: bare, "quoted", [bracketed] or `quoted`.
bool TakeIdentifier(const std::string& s, size_t& i, std::string& name)
{
    if (i >= s.size())
        return false;
    char open = s[i];
    char close = open == '[' ? ']' : open;
    if (open == '[' || open == '"' || open == '`') {
        for (size_t j = i + 1; j < s.size(); ++j) {
            if (s[j] != close)
                continue;
            if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                name += close;
                ++j;
                continue;
            }
            i = j + 1;
            return !name.empty();
        }
        return false;
    }
    // A bare name runs to the first character that is not a letter, digit, '_' or '$'. Text such
    // as "(select" gives an empty name and so fails.
    size_t start = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$'))
        ++i;
    name = s.substr(start, i - start);
    return !name.empty();
}

// "select * from <table> [where ...] [order by ...]": the table and the rest.
bool ParseTableSelect(const char* sql, std::string& table, std::string& rest)
{
    std::string s = sql ? sql : "";
    while (!s.empty() && (IsSpace(s.back()) || s.back() == ';'))
        s.pop_back();
    size_t i = 0;
    SkipSpace(s, i);
    if (!TakeWord(s, i, "select"))
        return false;
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != '*')
        return false;
    ++i;
    SkipSpace(s, i);
    if (!TakeWord(s, i, "from"))
        return false;
    SkipSpace(s, i);
    if (!TakeIdentifier(s, i, table))
        return false;
    rest = s.substr(i);
    size_t j = 0;
    SkipSpace(rest, j);
    if (j == rest.size())
        return true;
    // White space must part the name from the rest, and the rest must begin with "where" or
    // "order". "select * from t, u" fails at the comma and "select * from t join u" at "join", so
    // both become copied results.
    return j > 0 && (TakeWord(rest, j, "where") || TakeWord(rest, j, "order"));
}
}  // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoRecordset::~CDaoRecordset() { Close(); }

void CDaoRecordset::CheckOpen() const
{
    if (!m_bOpen || !m_pDatabase || !m_pDatabase->IsOpen())
        DaoThrowError(DAOERR_OBJECT_INVALID);
    m_pDatabase->QuiesceReadAhead(this);
}

// Closes what was open before anything is checked, so a call with bad arguments also leaves the
// set closed. nOptions has no effect.
void CDaoRecordset::Open(int nOpenType, const char* lpszSQL, int nOptions)
{
    (void)nOptions;
    Close();
    if (!m_pDatabase)
        DaoThrowError(DAOERR_OBJECT_INVALID);
    m_pDatabase->CheckOpen();
    if (nOpenType == AFX_DAO_USE_DEFAULT_TYPE)
        nOpenType = m_nDefaultType;
    m_strSQL = lpszSQL ? lpszSQL : "";
    if (m_strSQL.IsEmpty())
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    // A set whose query fails is not left open on part of it.
    try {
        OpenQuery(nOpenType);
    } catch (...) {
        Close();
        throw;
    }
}

// Chooses the kind of set. A table-type set takes a plain table name or a select without condition
// or order; a query ParseTableSelect rejects is copied whatever other type was asked for; the
// remaining types work over the table.
void CDaoRecordset::OpenQuery(int nOpenType)
{
    std::string table, rest;
    bool overTable = ParseTableSelect(m_strSQL, table, rest);
    if (nOpenType == dbOpenTable) {
        if (!overTable) {
            size_t i = 0;
            std::string s = m_strSQL.str();
            overTable = TakeIdentifier(s, i, table) && i == s.size();
            // A rejected select may have left text in `rest`, which would make the test below
            // refuse a valid name.
            rest.clear();
        }
        if (!overTable || !rest.empty())
            DaoThrowError(DAOERR_INVALID_ARGUMENT);
        OpenOnTable(table.c_str(), dbOpenTable);
        return;
    }
    if (!overTable) {
        OpenStatic(m_strSQL);
        return;
    }
    OpenOnTable(table.c_str(), nOpenType);
    const std::string quoted = DaoQuoteIdentifier(m_strTable);
    if (nOpenType == dbOpenForwardOnly) {
        // One statement walked once: its rows are those of its own read, so no ids
        // need taking to keep the set's membership and order.
        m_cursorSql = "SELECT rowid, * FROM " + quoted + rest;
        // Release hands the statement over to the set, and DropCursor finalizes it.
        m_cursor = DaoStatement(m_pDatabase, m_cursorSql, false).Release();
        NoteCursorColumns();
        StepForward();
        return;
    }
    // The condition and order are the caller's; the ids are taken once, here.
    const std::string idsSql = "SELECT rowid FROM " + quoted + rest;
    DaoStatement keys(m_pDatabase, idsSql, false);
    long long highest = 0;
    bool ascending = true;
    while (keys.Step()) {
        long long id = sqlite3_column_int64(keys.get(), 0);
        // Compared with the highest id so far, before that is updated: 3, 7, 9 stays ascending,
        // while 3, 9, 7 fails at 7. The result decides the form of the snapshot's statement below.
        ascending = ascending && id > highest;
        m_keys.push_back(id);
        highest = std::max(highest, id);
    }
    m_keysLoaded = true;
    m_pDatabase->NoteRowId(m_strTable, highest);
    // The cursor must give the rows in the order of the ids. Ids in table order come
    // from a walk of the table. Otherwise SQLite took them through an index (its
    // choice for a set without an order, or the index of the order): the cursor walks
    // the same query for the ids and takes each row by its id, rather than walking
    // the table in another order and being dropped at its first row.
    if (nOpenType == dbOpenSnapshot) {
        // In SQLite a CROSS JOIN keeps the order of its two sides, so the ids stay the outer loop
        // and the rows come out in their order.
        m_cursorSql = ascending ? "SELECT rowid, * FROM " + quoted + rest
                                : "SELECT k.rowid, t.* FROM (" + idsSql + ") AS k CROSS JOIN " + quoted +
                                      " AS t ON t.rowid = k.rowid";
    }
    SetPos(0);
}

void CDaoRecordset::Open(CDaoTableDef* pTableDef, int nOpenType, int nOptions)
{
    if (!pTableDef || !pTableDef->IsOpen())
        DaoThrowError(DAOERR_OBJECT_INVALID);
    if (nOpenType == dbOpenTable) {
        Open(dbOpenTable, pTableDef->GetName(), nOptions);
        return;
    }
    Open(nOpenType, "SELECT * FROM " + CString(DaoQuoteIdentifier(pTableDef->GetName())), nOptions);
}

// Loads the table's fields and indexes and marks the set open. Only a table-type set gets its
// position here; for the other types OpenQuery goes on to take the ids or start the statement.
void CDaoRecordset::OpenOnTable(const CString& table, int nOpenType)
{
    CDaoTableDef def(m_pDatabase);
    try {
        def.Open(table);
    } catch (CDaoException* e) {
        // The caught exception is released before another is thrown in its place. Failure to open
        // the table is reported by the type of set: item not found for a table-type set, no input
        // table for the others.
        e->Delete();
        DaoThrowError(nOpenType == dbOpenTable ? DAOERR_ITEM_NOT_FOUND : DAOERR_NO_INPUT_TABLE, table);
    }
    m_strTable = def.GetName();
    for (int i = 0; i < def.GetFieldCount(); ++i) {
        CDaoFieldInfo info;
        def.GetFieldInfo(i, info);
        m_fields.push_back(info);
    }
    for (int i = 0; i < def.GetIndexCount(); ++i) {
        CDaoIndexInfo info;
        def.GetIndexInfo(i, info);
        m_indexes.push_back(info);
    }
    m_fetchSql = "SELECT * FROM " + DaoQuoteIdentifier(m_strTable) + " WHERE rowid=?";
    m_nOpenType = nOpenType;
    m_bOpen = true;
    if (nOpenType != dbOpenTable)
        return;
    // A table-type set starts on its first row without reading every id.
    DaoStatement first(m_pDatabase, "SELECT rowid FROM " + DaoQuoteIdentifier(m_strTable) + " ORDER BY rowid LIMIT 1");
    if (first.Step()) {
        // The position is known to be 0 without loading ids, as this is the lowest one.
        // m_keysLoaded stays false until a call needs the count or another position.
        m_where = Where::Row;
        m_rowid = sqlite3_column_int64(first.get(), 0);
        m_pos = 0;
        m_visited = 1;
    } else {
        m_where = Where::EOF_;
        // An empty m_keys marked as loaded is what makes KnownEmpty true, so the set is at both
        // ends.
        m_keysLoaded = true;
    }
}

// Runs the query to its end and keeps every value in m_rows. The set becomes a snapshot whatever
// type was asked for, so one opened as forward-only can still move back.
void CDaoRecordset::OpenStatic(const CString& sql)
{
    DaoStatement st(m_pDatabase, sql.str(), false);
    int columns = sqlite3_column_count(st.get());
    for (int i = 0; i < columns; ++i) {
        CDaoFieldInfo info;
        info.m_strName = sqlite3_column_name(st.get(), i);
        const char* declared = sqlite3_column_decltype(st.get(), i);
        // A column computed by an expression has no declared type and is reported as dbLong, as is
        // any declared type that does not begin with TEXT.
        info.m_nType = declared && strncasecmp(declared, "TEXT", 4) == 0 ? dbText : dbLong;
        info.m_nOrdinalPosition = static_cast<short>(i);
        m_fields.push_back(info);
    }
    while (st.Step()) {
        std::vector<COleVariant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(st.Column(i));
        m_rows.push_back(std::move(row));
    }
    m_nOpenType = dbOpenSnapshot;
    m_bOpen = true;
    SetPos(0);
}

// The thread must have ended before the statement is finalized, because it may be inside a step.
// The cursor position goes back to -1, which lets a snapshot start a new walk at row 0.
void CDaoRecordset::DropCursor()
{
    if (m_ahead) {
        StopReadingAhead();
        m_ahead.reset();
    }
    if (m_cursor)
        sqlite3_finalize(m_cursor);
    m_cursor = nullptr;
    m_cursorPos = -1;
    m_rowInCursor = false;
}

void CDaoRecordset::NoteCursorColumns()
{
    m_cursorUtf8 = DaoTextIsUtf8(m_pDatabase->GetHandle());
    // One column is taken off for the row id in front. The smaller count wins, so neither a field
    // without a column nor a column without a field is read.
    m_cursorColumns = std::min<size_t>(static_cast<size_t>(sqlite3_column_count(m_cursor) - 1), m_fields.size());
}

// Steps the forward-only statement on the set's own thread and leaves the values in it. m_pos
// starts at -1, so the first step from OpenQuery lands on row 0 with m_visited 1.
void CDaoRecordset::StepForward()
{
    ForgetRow();
    int rc = sqlite3_step(m_cursor);
    if (rc == SQLITE_ROW) {
        m_where = Where::Row;
        m_cursorPos = m_pos = m_pos + 1;
        m_rowid = sqlite3_column_int64(m_cursor, 0);
        m_visited = m_pos + 1;
        m_rowInCursor = true;
        return;
    }
    EndForward(rc);
}

// Ends a forward-only walk. The position is at the end before an error is raised, so a MoveNext
// after a failed step reports no current record and does not step again.
void CDaoRecordset::EndForward(int rc)
{
    m_where = Where::EOF_;
    m_keysLoaded = m_visited == 0;  // an empty set is at both ends
    if (rc != SQLITE_DONE)
        DaoThrowSqlite(m_pDatabase->GetHandle(), rc, m_pDatabase->GetName());
    DropCursor();
}

// Tries to serve the current row of a snapshot from its running statement, which is started when
// row 0 is read. False is no error: CurrentRow then fetches the row by its id. Sets without
// m_cursorSql always take that way.
bool CDaoRecordset::ReadFromCursor()
{
    if (m_cursorSql.empty() || !m_pDatabase->IsOpen())
        return false;
    if (m_pos == 0 && !m_cursor) {
        if (sqlite3_prepare_v2(m_pDatabase->GetHandle(), m_cursorSql.c_str(), -1, &m_cursor, nullptr) != SQLITE_OK) {
            DropCursor();
            m_cursorSql.clear();
            return false;
        }
        NoteCursorColumns();
    }
    // The statement can only follow a reader that takes every row in turn. After rows 0 and 1 are
    // read, a move to row 3 finds m_cursorPos 1 where 2 is needed. The id is compared as well,
    // since the table may have changed after the ids were taken. Either mismatch drops the
    // statement.
    if (!m_cursor || m_cursorPos != m_pos - 1 || sqlite3_step(m_cursor) != SQLITE_ROW ||
        sqlite3_column_int64(m_cursor, 0) != m_rowid) {
        DropCursor();
        return false;
    }
    // The columns stay in the statement until it steps again; they are read from
    // there, into m_row only when a caller wants a reference.
    m_cursorPos = m_pos;
    m_rowInCursor = true;
    return true;
}

// Returns every part of the set to its unopened state and may be called on a closed set. The
// statement goes first, as a thread may still be using it; the database therefore has to outlive a
// set that is reading ahead.
void CDaoRecordset::Close()
{
    DropCursor();
    m_readAheadWanted = false;
    m_cursorSql.clear();
    m_bOpen = false;
    m_strTable.Empty();
    m_fields.clear();
    m_indexes.clear();
    m_curIndex = CDaoIndexInfo{};
    m_fetchSql.clear();
    m_seekSql.clear();
    m_seekFields = 0;
    m_insertSql.clear();
    m_insertColumns.clear();
    m_addColumns.clear();
    m_keys.clear();
    m_keysLoaded = false;
    m_rows.clear();
    m_where = Where::BOF;
    m_pos = -1;
    m_rowid = 0;
    m_onDeleted = false;
    m_visited = 0;
    m_row.clear();
    ForgetRow();
    m_editMode = EditMode::None;
    m_edit.clear();
}

// For a table, false can also mean not known yet: until the ids are loaded no claim is made, so
// IsBOF and IsEOF never cause a read of the whole table.
bool CDaoRecordset::KnownEmpty() const
{
    return m_strTable.IsEmpty() ? m_rows.empty() : (m_keysLoaded && m_keys.empty());
}

// An empty set is at both ends at once.
BOOL CDaoRecordset::IsBOF() const
{
    CheckOpen();
    return m_where == Where::BOF || KnownEmpty();
}

BOOL CDaoRecordset::IsEOF() const
{
    CheckOpen();
    return m_where == Where::EOF_ || KnownEmpty();
}

// Only a table-type set or dynaset has row ids to write through. Snapshots, forward-only sets and
// copied results are read-only.
BOOL CDaoRecordset::CanUpdate() const
{
    return m_bOpen && !m_strTable.IsEmpty() && (m_nOpenType == dbOpenTable || m_nOpenType == dbOpenDynaset);
}

void CDaoRecordset::CheckUpdatable() const
{
    CheckOpen();
    if (!CanUpdate())
        DaoThrowError(DAOERR_READ_ONLY);
}

// Loads the ids of a table-type set and works out m_pos from m_rowid. Callers must do this before
// they use m_pos or m_onDeleted, since both may change here.
void CDaoRecordset::EnsureKeys()
{
    if (m_keysLoaded)
        return;
    DaoStatement st(m_pDatabase, "SELECT rowid FROM " + DaoQuoteIdentifier(m_strTable) + " ORDER BY rowid");
    while (st.Step())
        m_keys.push_back(sqlite3_column_int64(st.get(), 0));
    m_keysLoaded = true;
    if (!m_keys.empty())
        m_pDatabase->NoteRowId(m_strTable, m_keys.back());
    if (m_where != Where::Row)
        return;
    // The ids are sorted, so the first one not below m_rowid is either the row itself or the one
    // after it. With ids 10, 30 and a current id of 20, m_pos becomes 1 and the set stands on a
    // deleted row.
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), m_rowid);
    m_pos = static_cast<long>(it - m_keys.begin());
    if (it == m_keys.end() || *it != m_rowid)
        m_onDeleted = true;  // someone removed it; the position is the row after it
}

// Gives the full number of rows, unlike GetRecordCount, and loads the ids if needed.
long CDaoRecordset::RowCount()
{
    if (m_strTable.IsEmpty())
        return static_cast<long>(m_rows.size());
    // A forward-only set knows no row but its current one.
    if (m_nOpenType == dbOpenForwardOnly)
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    EnsureKeys();
    return static_cast<long>(m_keys.size());
}

// The common end of all moves outside a forward-only walk. Any position is accepted: below 0 is
// before the first row, and the row count or more is past the last. A pending AddNew or Edit is
// abandoned without being written.
void CDaoRecordset::SetPos(long pos)
{
    // The count first: a set that cannot count stays where it was.
    long n = RowCount();
    m_editMode = EditMode::None;
    ForgetRow();
    m_onDeleted = false;
    if (pos < 0) {
        m_where = Where::BOF;
        m_pos = -1;
        return;
    }
    if (pos >= n) {
        m_where = Where::EOF_;
        m_pos = n;
        m_visited = std::max(m_visited, n);
        // A finished walk frees its statement, so a snapshot read a second time starts a fresh one
        // at row 0.
        DropCursor();
        return;
    }
    m_where = Where::Row;
    m_pos = pos;
    if (!m_strTable.IsEmpty())
        m_rowid = m_keys[static_cast<size_t>(pos)];
    m_visited = std::max(m_visited, pos + 1);
}

// A forward-only set cannot go back, so the call succeeds only while it is still on its first row,
// where nothing has to be done.
void CDaoRecordset::MoveFirst()
{
    CheckOpen();
    if (m_nOpenType == dbOpenForwardOnly && !m_strTable.IsEmpty()) {
        if (KnownEmpty())
            DaoThrowError(DAOERR_NO_CURRENT_RECORD);
        if (m_where != Where::Row || m_pos != 0)
            DaoThrowError(DAOERR_NOT_SUPPORTED);
        return;
    }
    if (RowCount() == 0)
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    SetPos(0);
}

void CDaoRecordset::MoveLast()
{
    CheckOpen();
    long n = RowCount();
    if (n == 0)
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    SetPos(n - 1);
}

void CDaoRecordset::MoveNext()
{
    CheckOpen();
    if (m_nOpenType == dbOpenForwardOnly && !m_strTable.IsEmpty()) {
        // The statement is dropped at the end of the rows, so this also refuses a step past the
        // end.
        if (m_where != Where::Row || !m_cursor)
            DaoThrowError(DAOERR_NO_CURRENT_RECORD);
        m_editMode = EditMode::None;
        // On row 256, position 255, m_visited is 256 and the next move starts the thread.
        if (!m_ahead && m_readAheadWanted && m_visited >= kReadAheadAfter)
            StartReadAhead();
        if (m_ahead && NextAheadRow())
            return;
        StepForward();
        return;
    }
    // Counted before m_onDeleted and m_pos are looked at, because loading the ids can set both.
    // When the last remaining row was deleted n is 0, but one move to the end is still allowed.
    long n = RowCount();
    if (m_where == Where::EOF_ || (n == 0 && !m_onDeleted))
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    if (m_where == Where::BOF)
        SetPos(0);
    else
        SetPos(m_onDeleted ? m_pos : m_pos + 1);
}

// On a deleted row m_pos already names the row after it, so one less is the row before it, as for
// a normal row. From the end it goes to the last row.
void CDaoRecordset::MovePrev()
{
    CheckOpen();
    long n = RowCount();
    if (m_where == Where::BOF || (n == 0 && !m_onDeleted))
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    SetPos(m_where == Where::EOF_ ? n - 1 : m_pos - 1);
}

void CDaoRecordset::Move(long lRows)
{
    CheckOpen();
    if (m_where != Where::Row)
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    // Called for its effect: it loads the ids, and so m_pos and m_onDeleted, before they are used.
    RowCount();
    // With ids 10, 20, 30 and 20 deleted, m_pos is 1 and already names 30. Move(1) must land
    // there, so it counts from 0; Move(-1) counts from 1 and lands on 10.
    long base = m_onDeleted && lRows > 0 ? m_pos - 1 : m_pos;
    SetPos(base + lRows);
}

// Counts from 0 and gives -1 when there is no current row or it was deleted. For a table-type set
// this loads all ids.
long CDaoRecordset::GetAbsolutePosition()
{
    CheckOpen();
    RowCount();
    return m_where == Where::Row && !m_onDeleted ? m_pos : -1;
}

void CDaoRecordset::SetAbsolutePosition(long lPosition)
{
    CheckOpen();
    if (lPosition < 0)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    SetPos(lPosition);
}

// Except for a table-type set this is the number of rows reached so far, not the size of the set:
// a dynaset of 5 rows gives 1 after opening and 5 after MoveLast. A table-type set counts in SQL
// if its ids are not loaded.
long CDaoRecordset::GetRecordCount()
{
    CheckOpen();
    if (m_nOpenType != dbOpenTable)
        return m_visited;
    if (m_keysLoaded)
        return static_cast<long>(m_keys.size());
    DaoStatement st(m_pDatabase, "SELECT count(*) FROM " + DaoQuoteIdentifier(m_strTable));
    return st.Step() ? static_cast<long>(sqlite3_column_int64(st.get(), 0)) : 0;
}

void CDaoRecordset::GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD) const
{
    CheckOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    fieldinfo = m_fields[static_cast<size_t>(nIndex)];
}

void CDaoRecordset::GetFieldInfo(const char* lpszName, CDaoFieldInfo& fieldinfo, DWORD options) const
{
    GetFieldInfo(FieldIndex(lpszName), fieldinfo, options);
}

int CDaoRecordset::FieldIndex(const char* lpszName) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].m_strName.CompareNoCase(lpszName ? lpszName : "") == 0)
            return static_cast<int>(i);
    }
    DaoThrowError(DAOERR_ITEM_NOT_FOUND);
}

// Makes sure the whole row is in m_row, for callers that need a value to outlast the statement's
// position or to be handed out by reference.
void CDaoRecordset::EnsureRow()
{
    if (!CurrentRow())
        return;
    m_row.resize(m_cursorColumns);
    for (size_t i = 0; i < m_cursorColumns; ++i)
        DaoReadColumn(m_cursor, static_cast<int>(i + 1), m_row[i], m_cursorUtf8);
    m_rowValid = true;
}

// Finds where the current row's values are. True means that they lie in m_cursor, one column to
// the right because of the row id; false means that m_row holds them. A copy already in m_row
// wins, and cells read ahead are copied there, so callers wanting those uncopied must test
// m_aheadCells first. Throws when there is no row or it was deleted.
bool CDaoRecordset::CurrentRow()
{
    if (m_where != Where::Row)
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    if (m_onDeleted)
        DaoThrowError(DAOERR_RECORD_DELETED);
    if (m_rowValid)
        return false;
    if (m_aheadCells) {
        m_row.resize(m_cursorColumns);
        for (size_t i = 0; i < m_cursorColumns; ++i)
            ReadAheadCell(i, m_row[i]);
        m_rowValid = true;
        return false;
    }
    if (m_rowInCursor || (!m_strTable.IsEmpty() && ReadFromCursor()))
        return true;
    if (m_strTable.IsEmpty()) {
        m_row = m_rows[static_cast<size_t>(m_pos)];
        m_rowValid = true;
        return false;
    }
    DaoStatement st(m_pDatabase, m_fetchSql);
    st.BindInt64(1, m_rowid);
    // The id was in the set, but the table no longer has the row.
    if (!st.Step())
        DaoThrowError(DAOERR_RECORD_DELETED);
    int columns = std::min<int>(sqlite3_column_count(st.get()), static_cast<int>(m_fields.size()));
    m_row.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        DaoReadColumn(st.get(), i, m_row[static_cast<size_t>(i)]);
    m_rowValid = true;
    return false;
}

void CDaoRecordset::ReadFieldValue(int nIndex, COleVariant& value) { ReadFieldValues(&nIndex, &value, 1); }

void CDaoRecordset::CheckColumns(const int* columns, size_t count) const
{
    CheckOpen();
    for (size_t i = 0; i < count; ++i) {
        if (columns[i] < 0 || columns[i] >= static_cast<int>(m_fields.size()))
            DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    }
}

// The source is chosen once for the row and then used for each column. While an edit is pending
// both shortcuts are off, because FieldValueRef has to look in m_edit first.
void CDaoRecordset::ReadFieldValues(const int* columns, COleVariant* values, size_t count)
{
    CheckColumns(columns, count);
    // A row read ahead, or the running statement's row, gives its columns where they lie.
    const bool ahead = m_editMode == EditMode::None && m_aheadCells;
    const bool inCursor = m_editMode == EditMode::None && !ahead && CurrentRow();
    for (size_t i = 0; i < count; ++i) {
        const auto column = static_cast<size_t>(columns[i]);
        if (ahead && column < m_cursorColumns)
            ReadAheadCell(column, values[i]);
        else if (inCursor && column < m_cursorColumns)
            DaoReadColumn(m_cursor, columns[i] + 1, values[i], m_cursorUtf8);
        else
            values[i] = FieldValueRef(columns[i]);
    }
}

namespace {
// A text column read from the running statement; a value of another type (rare in a
// key column) is converted through a variant, made only then.
void TakeText(CString& text, const DaoColumn& taken)
{
    if (taken.type == SQLITE_TEXT) {
        text.SetBytes(static_cast<const char*>(taken.data), taken.size);
        return;
    }
    COleVariant other;
    DaoSetValue(other, taken.type, taken.integer, taken.real, taken.data, taken.size);
    text = other.GetText();
}
}  // namespace

// The same choice of source as in ReadFieldValues, but text bytes skip the variant in between.
// `texts` holds one target for each entry of `columns`.
void CDaoRecordset::ReadFieldTexts(const int* columns, CString* const* texts, size_t count)
{
    CheckColumns(columns, count);
    const bool ahead = m_editMode == EditMode::None && m_aheadCells;
    const bool inCursor = m_editMode == EditMode::None && !ahead && CurrentRow();
    // Text columns go from where they lie straight into the texts; a value of another
    // type (rare in a key column) is converted through a variant, made only then.
    auto convert = [](CString& text, int type, long long integer, double real, const void* data, size_t size) {
        COleVariant other;
        DaoSetValue(other, type, integer, real, data, size);
        text = other.GetText();
    };
    for (size_t i = 0; i < count; ++i) {
        const auto column = static_cast<size_t>(columns[i]);
        if (ahead && column < m_cursorColumns) {
            const DaoAheadCell& cell = m_aheadCells[column];
            if (cell.type == SQLITE_TEXT)
                texts[i]->SetBytes(m_aheadBytes + cell.offset, cell.size);
            else
                convert(*texts[i], cell.type, cell.integer, cell.real, m_aheadBytes + cell.offset, cell.size);
        } else if (inCursor && column < m_cursorColumns) {
            TakeText(*texts[i], DaoTakeColumn(m_cursor, columns[i] + 1, m_cursorUtf8));
        } else {
            *texts[i] = FieldValueRef(columns[i]).GetText();
        }
    }
}

// Gives a blob without copying it where possible. `data` then points into the batch or the
// statement and holds only until the set moves or closes, with `value` left untouched. Otherwise
// the bytes belong to `value` and last as long as it is unchanged. False means the field holds no
// bytes, and `value` has what was found.
bool CDaoRecordset::ReadFieldBytes(int nIndex, const BYTE*& data, size_t& size, COleVariant& value)
{
    CheckOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    if (m_aheadCells && m_editMode == EditMode::None && static_cast<size_t>(nIndex) < m_cursorColumns &&
        m_aheadCells[nIndex].type == SQLITE_BLOB) {
        data = reinterpret_cast<const BYTE*>(m_aheadBytes) + m_aheadCells[nIndex].offset;
        size = m_aheadCells[nIndex].size;
        return true;
    }
    if (m_editMode == EditMode::None && CurrentRow() && static_cast<size_t>(nIndex) < m_cursorColumns) {
        sqlite3_value* column = sqlite3_column_value(m_cursor, nIndex + 1);
        if (sqlite3_value_type(column) == SQLITE_BLOB) {
            data = static_cast<const BYTE*>(sqlite3_value_blob(column));
            size = static_cast<size_t>(sqlite3_value_bytes(column));
            return true;
        }
    }
    ReadFieldValue(nIndex, value);
    if (!value.IsByteArray())
        return false;
    data = value.GetBytes().data();
    size = value.GetBytes().size();
    return true;
}

bool CDaoRecordset::ReadFieldTextsAndBytes(const int* columns, CString* const* texts, size_t count, int bytesColumn,
                                           const BYTE*& data, size_t& size, COleVariant& value)
{
    CheckOpen();
    const size_t fields = m_fields.size();
    if (bytesColumn < 0 || static_cast<size_t>(bytesColumn) >= fields)
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    // Where the row lies is the same for every column: asked once.
    const bool inStatement = m_editMode == EditMode::None && !m_aheadCells && m_rowInCursor && m_where == Where::Row &&
                             !m_onDeleted && !m_rowValid;
    // One column outside the statement sends the whole call the longer way. All indexes are
    // checked in this pass, before the first text is changed.
    bool whole = inStatement && static_cast<size_t>(bytesColumn) < m_cursorColumns;
    for (size_t i = 0; i < count; ++i) {
        if (columns[i] < 0 || static_cast<size_t>(columns[i]) >= fields)
            DaoThrowError(DAOERR_ITEM_NOT_FOUND);
        whole = whole && static_cast<size_t>(columns[i]) < m_cursorColumns;
    }
    if (!whole) {
        ReadFieldTexts(columns, texts, count);
        return ReadFieldBytes(bytesColumn, data, size, value);
    }
    sqlite3_stmt* const cursor = m_cursor;
    const bool utf8 = m_cursorUtf8;
    for (size_t i = 0; i < count; ++i) {
        sqlite3_value* column = sqlite3_column_value(cursor, columns[i] + 1);
        if (utf8 && sqlite3_value_type(column) == SQLITE_TEXT) {
            // Stored UTF-8 text is the value's bytes as they are.
            texts[i]->SetBytes(static_cast<const char*>(sqlite3_value_blob(column)),
                               static_cast<size_t>(sqlite3_value_bytes(column)));
            continue;
        }
        TakeText(*texts[i], DaoTakeColumn(cursor, columns[i] + 1, utf8));
    }
    sqlite3_value* column = sqlite3_column_value(cursor, bytesColumn + 1);
    if (sqlite3_value_type(column) == SQLITE_BLOB) {
        data = static_cast<const BYTE*>(sqlite3_value_blob(column));
        size = static_cast<size_t>(sqlite3_value_bytes(column));
        return true;
    }
    // Anything but a blob, null included, is left to ReadFieldBytes, which converts it through
    // `value`.
    return ReadFieldBytes(bytesColumn, data, size, value);
}

// The reference points into m_edit, m_row or one shared null value. It is good only until the set
// moves, closes or changes its edit, so a caller that keeps the value must copy it.
const COleVariant& CDaoRecordset::FieldValueRef(int nIndex)
{
    CheckOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    if (m_editMode != EditMode::None && m_edit[static_cast<size_t>(nIndex)])
        return *m_edit[static_cast<size_t>(nIndex)];
    EnsureRow();
    if (m_editMode == EditMode::Add || nIndex >= static_cast<int>(m_row.size())) {
        static const COleVariant null = [] {
            COleVariant v;
            v.SetNull();
            return v;
        }();
        return null;
    }
    return m_row[static_cast<size_t>(nIndex)];
}

// A field set in the pending edit is given with its new value, and other fields of a row being
// added are null. A field beyond the columns read is null too.
COleVariant CDaoRecordset::GetFieldValue(int nIndex)
{
    CheckOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    if (m_editMode != EditMode::None && m_edit[static_cast<size_t>(nIndex)])
        return *m_edit[static_cast<size_t>(nIndex)];
    if (m_editMode == EditMode::Add) {
        COleVariant null;
        null.SetNull();
        return null;
    }
    EnsureRow();
    if (nIndex >= static_cast<int>(m_row.size())) {
        COleVariant null;
        null.SetNull();
        return null;
    }
    return m_row[static_cast<size_t>(nIndex)];
}

COleVariant CDaoRecordset::GetFieldValue(const char* lpszName)
{
    CheckOpen();
    return GetFieldValue(FieldIndex(lpszName));
}

void CDaoRecordset::SetFieldValue(int nIndex, const COleVariant& varValue)
{
    CheckOpen();
    if (m_editMode == EditMode::None)
        DaoThrowError(DAOERR_UPDATE_WITHOUT_EDIT);
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    // Filling the entry marks the field as changed, even if the value is equal or null. Entries
    // left as nullopt are not mentioned in the SQL that Update builds, so null and untouched stay
    // distinct.
    m_edit[static_cast<size_t>(nIndex)] = varValue;
}

void CDaoRecordset::SetFieldValue(const char* lpszName, const COleVariant& varValue)
{
    CheckOpen();
    SetFieldValue(FieldIndex(lpszName), varValue);
}

void CDaoRecordset::SetFieldValueNull(const char* lpszName)
{
    COleVariant null;
    null.SetNull();
    SetFieldValue(lpszName, null);
}

// Needs no current row, so it works in an empty set. The position does not move, and changes from
// an earlier AddNew or Edit are discarded.
void CDaoRecordset::AddNew()
{
    CheckUpdatable();
    m_editMode = EditMode::Add;
    m_edit.assign(m_fields.size(), std::nullopt);
}

void CDaoRecordset::Edit()
{
    CheckUpdatable();
    // Reading the row first raises the error for a missing or deleted row before the edit mode
    // changes.
    EnsureRow();
    m_editMode = EditMode::Edit;
    m_edit.assign(m_fields.size(), std::nullopt);
}

void CDaoRecordset::CancelUpdate()
{
    CheckOpen();
    m_editMode = EditMode::None;
    m_edit.clear();
}

// Inserts one row with an id chosen by the database object. The SQL text is kept and rebuilt only
// when the columns differ from the last insert. Columns {0, 2} give three marks: the id is bound
// at 1 and the values at 2 and 3.
void CDaoRecordset::InsertRow(const std::vector<size_t>& columns, const COleVariant* const* values)
{
    if (m_insertSql.empty() || m_insertColumns != columns) {
        std::string names = "rowid", marks = "?";
        for (size_t i : columns) {
            names += ", " + DaoQuoteIdentifier(m_fields[i].m_strName);
            marks += ", ?";
        }
        m_insertSql = "INSERT INTO " + DaoQuoteIdentifier(m_strTable) + " (" + names + ") VALUES (" + marks + ")";
        m_insertColumns = columns;
    }
    const long long rowid = m_pDatabase->NextRowId(m_strTable);
    DaoStatement st(m_pDatabase, m_insertSql);
    st.BindInt64(1, rowid);
    for (size_t k = 0; k < columns.size(); ++k)
        st.Bind(static_cast<int>(k + 2), *values[k], true);
    st.Step();
    // A new row joins the set: at its id's place in a table, at the end of a dynaset.
    if (m_keysLoaded) {
        if (m_nOpenType == dbOpenTable) {
            auto it = std::lower_bound(m_keys.begin(), m_keys.end(), rowid);
            // Keeps the set on its row. With ids 10, 20, 30 at position 1, a new id 15 goes in at
            // index 1 and moves 20 to 2, so m_pos must become 2.
            if (m_where == Where::Row && m_pos >= 0 && it - m_keys.begin() <= m_pos)
                ++m_pos;
            m_keys.insert(it, rowid);
        } else {
            m_keys.push_back(rowid);
        }
    }
}

// Adds a row in one call, without AddNew and Update. values[k] belongs to columns[k]; fields not
// listed are left out of the insert. A pending edit is dropped, and the set stays on the row it
// was on.
void CDaoRecordset::AddRow(const int* columns, const COleVariant* const* values, size_t count)
{
    CheckUpdatable();
    CheckColumns(columns, count);
    // The columns in the order of the last insert keep its statement; a set that adds
    // many rows compares them here instead of building its text again.
    if (m_addColumns.size() != count || !std::equal(m_addColumns.begin(), m_addColumns.end(), columns,
                                                    [](size_t a, int b) { return a == static_cast<size_t>(b); }))
        m_addColumns.assign(columns, columns + count);
    m_editMode = EditMode::None;
    m_edit.clear();
    InsertRow(m_addColumns, values);
    ForgetRow();
}

// Writes only the fields that were set. An Edit with no field set runs no SQL, while an AddNew
// with none still inserts a row. If the statement throws, the edit mode and values remain, so the
// caller can correct them or call CancelUpdate. After an AddNew the new row does not become the
// current one.
void CDaoRecordset::Update()
{
    CheckUpdatable();
    if (m_editMode == EditMode::None)
        DaoThrowError(DAOERR_UPDATE_WITHOUT_EDIT);
    std::vector<size_t> changed;
    for (size_t i = 0; i < m_edit.size(); ++i) {
        if (m_edit[i])
            changed.push_back(i);
    }
    if (m_editMode == EditMode::Add) {
        std::vector<const COleVariant*> values;
        values.reserve(changed.size());
        for (size_t i : changed)
            values.push_back(&*m_edit[i]);
        InsertRow(changed, values.data());
    } else if (!changed.empty()) {
        std::string sets;
        for (size_t i : changed)
            sets += (sets.empty() ? "" : ", ") + DaoQuoteIdentifier(m_fields[i].m_strName) + "=?";
        DaoStatement st(m_pDatabase, "UPDATE " + DaoQuoteIdentifier(m_strTable) + " SET " + sets + " WHERE rowid=?");
        for (size_t k = 0; k < changed.size(); ++k)
            st.Bind(static_cast<int>(k + 1), *m_edit[changed[k]], true);
        st.BindInt64(static_cast<int>(changed.size() + 1), m_rowid);
        st.Step();
    }
    m_editMode = EditMode::None;
    m_edit.clear();
    // The values read before the write are out of date; the next read fetches the row again.
    ForgetRow();
}

// Removes the current row and leaves the set standing on the gap. Reads then fail with the
// deleted-record error until a move, which counts the gap as lying just before m_pos.
void CDaoRecordset::Delete()
{
    CheckUpdatable();
    if (m_where != Where::Row)
        DaoThrowError(DAOERR_NO_CURRENT_RECORD);
    if (m_onDeleted)
        DaoThrowError(DAOERR_RECORD_DELETED);
    {
        DaoStatement st(m_pDatabase, "DELETE FROM " + DaoQuoteIdentifier(m_strTable) + " WHERE rowid=?");
        st.BindInt64(1, m_rowid);
        st.Step();
    }
    m_editMode = EditMode::None;
    ForgetRow();
    m_onDeleted = true;
    // Once the id is erased, m_pos names the following row without being changed. If the ids are
    // not loaded, EnsureKeys reaches the same state later from m_rowid.
    if (m_keysLoaded && m_pos >= 0 && m_pos < static_cast<long>(m_keys.size())) {
        m_keys.erase(m_keys.begin() + m_pos);
        if (m_visited > m_pos)
            --m_visited;
    }
}

void CDaoRecordset::SetCurrentIndex(const char* lpszIndex)
{
    CheckOpen();
    if (m_nOpenType != dbOpenTable)
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    // Choosing the current index again keeps the seek text already built for it, which matters to
    // callers that set the index before each Seek.
    if (!m_seekSql.empty() && m_curIndex.m_strName.CompareNoCase(lpszIndex ? lpszIndex : "") == 0)
        return;
    for (const auto& index : m_indexes) {
        if (index.m_strName.CompareNoCase(lpszIndex ? lpszIndex : "") != 0)
            continue;
        m_curIndex = index;
        // The seek compares at most three leading fields of the index.
        m_seekFields = std::min<int>(3, index.m_nFields);
        m_seekSql.clear();
        return;
    }
    DaoThrowError(DAOERR_ITEM_NOT_FOUND);
}

// Finds a row whose leading index fields equal the keys and makes it current; among several it
// takes the lowest row id. Only "=" is supported and the first key is required. When nothing
// matches it returns FALSE and leaves the position and any pending edit as they were.
BOOL CDaoRecordset::Seek(const char* lpszComparison, COleVariant* pKey1, COleVariant* pKey2, COleVariant* pKey3)
{
    CheckOpen();
    if (m_nOpenType != dbOpenTable)
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    if (m_curIndex.m_nFields == 0)
        DaoThrowError(DAOERR_NO_CURRENT_INDEX);
    if (!lpszComparison || std::strcmp(lpszComparison, "=") != 0 || !pKey1)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    COleVariant* keys[] = {pKey1, pKey2, pKey3};
    int n = 0;
    // Keys count up to the first null pointer or the end of the index: with pKey1 and pKey3 given
    // but pKey2 null, only the first field is compared.
    while (n < 3 && n < m_curIndex.m_nFields && keys[n])
        ++n;
    // The text depends on how many fields are compared, so a Seek with a different number of keys
    // needs a new one.
    if (m_seekSql.empty() || n != m_seekFields) {
        m_seekSql = "SELECT rowid FROM " + DaoQuoteIdentifier(m_strTable) + " WHERE ";
        for (int i = 0; i < n; ++i)
            m_seekSql += (i ? " AND " : "") + DaoQuoteIdentifier(m_curIndex.m_pFieldInfos[i].m_strName) + "=?";
        m_seekSql += " ORDER BY rowid LIMIT 1";
        m_seekFields = n;
    }
    DaoStatement st(m_pDatabase, m_seekSql);
    for (int i = 0; i < n; ++i)
        st.Bind(i + 1, *keys[i]);
    if (!st.Step())
        return FALSE;
    m_editMode = EditMode::None;
    ForgetRow();
    m_onDeleted = false;
    m_where = Where::Row;
    m_rowid = sqlite3_column_int64(st.get(), 0);
    m_pos = -1;  // found when the ids are needed (EnsureKeys)
    if (m_keysLoaded) {
        auto it = std::lower_bound(m_keys.begin(), m_keys.end(), m_rowid);
        m_pos = static_cast<long>(it - m_keys.begin());
    }
    return TRUE;
}

// Moves to the first row, in the set's own order, that meets the filter. Without a match the
// position stays. The set must hold ids, so table-type, forward-only and copied sets are refused.
BOOL CDaoRecordset::FindFirst(const char* lpszFilter)
{
    CheckOpen();
    if (m_nOpenType == dbOpenTable || m_nOpenType == dbOpenForwardOnly || m_strTable.IsEmpty())
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    std::unordered_set<long long> matching;
    {
        DaoStatement st(m_pDatabase,
                        "SELECT rowid FROM " + DaoQuoteIdentifier(m_strTable) + " WHERE (" + (lpszFilter ? lpszFilter : "") + ")",
                        false);
        while (st.Step())
            matching.insert(sqlite3_column_int64(st.get(), 0));
    }
    // The query gives ids in no promised order and may include rows added after the set was
    // opened. Walking m_keys settles both: the first hit is first in the set, and unknown ids are
    // passed over.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (matching.count(m_keys[i])) {
            SetPos(static_cast<long>(i));
            return TRUE;
        }
    }
    return FALSE;
}
