// CDaoRecordset: a set of rows of one table (table type, dynaset) or of a query
// (snapshot, forward-only). Membership and order are fixed when the set opens: the
// set keeps the row ids in their order, so absolute positions never change between
// two walks. A forward-only set is one running statement read once from first to
// last.
#pragma once

#include "DaoDatabase.h"
#include "DaoTableDef.h"
#include "OleVariant.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDaoRecordset : public CObject {
    DECLARE_DYNAMIC(CDaoRecordset)
public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
    ~CDaoRecordset() override;
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // Table type: lpszSQL names the table. Other types: one select statement; a
    // plain "select * from <table> [where ...] [order by ...]" gives an updatable
    // set over that table's rows, any other query a read-only copy of its result.
    virtual void Open(int nOpenType = AFX_DAO_USE_DEFAULT_TYPE, const char* lpszSQL = nullptr, int nOptions = 0);
    virtual void Open(CDaoTableDef* pTableDef, int nOpenType = dbOpenTable, int nOptions = 0);
    // Not virtual: derived sets give their own Close a result of their own.
    void Close();
    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsBOF() const;
    BOOL IsEOF() const;
    BOOL CanUpdate() const;
    short GetType() const { return static_cast<short>(m_nOpenType); }
    CString GetSQL() const { return m_strSQL; }

    // Moving from no current row in that direction gives 3021.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    void Move(long lRows);
    // -1 without a current row. Setting a position past the end leaves the set at EOF.
    long GetAbsolutePosition();
    void SetAbsolutePosition(long lPosition);
    // Table type: the rows of the table. Other types: the rows visited so far.
    long GetRecordCount();

    short GetFieldCount() const { return static_cast<short>(m_fields.size()); }
    void GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetFieldInfo(const char* lpszName, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    COleVariant GetFieldValue(const char* lpszName);
    COleVariant GetFieldValue(int nIndex);
    void GetFieldValue(const char* lpszName, COleVariant& varValue) { varValue = GetFieldValue(lpszName); }
    // The current row's value without a copy; valid until the set moves or changes.
    const COleVariant& FieldValueRef(int nIndex);
    // The current row's value into `value`, keeping its storage: a snapshot walked
    // in order hands over its running statement's column without a copy in the set.
    void ReadFieldValue(int nIndex, COleVariant& value);
    // The same for `count` columns at once (values[i] from columns[i]).
    void ReadFieldValues(const int* columns, COleVariant* values, size_t count);
    // The same as text straight into `texts[i]`: the bytes copied once from where the
    // row holds them; a value that is no text gives what its COleVariant's GetText gives.
    void ReadFieldTexts(const int* columns, CString* const* texts, size_t count);
    // The current row's byte-array value without a copy (`data` and `size`, valid
    // until the set moves): true. Any other value is read into `value`: false.
    bool ReadFieldBytes(int nIndex, const BYTE*& data, size_t& size, COleVariant& value);
    // A whole row of a walk in one call, as ReadFieldTexts of `count` columns and then
    // ReadFieldBytes of `bytesColumn` give it: the set and the columns are checked once,
    // and a row that the running statement holds is read without asking for each
    // column where the row lies.
    bool ReadFieldTextsAndBytes(const int* columns, CString* const* texts, size_t count, int bytesColumn,
                                const BYTE*& data, size_t& size, COleVariant& value);
    // The column number of a field (names compare without regard to case); 3265 when absent.
    int GetFieldIndex(const char* lpszName) const { return FieldIndex(lpszName); }
    void SetFieldValue(const char* lpszName, const COleVariant& varValue);
    void SetFieldValue(int nIndex, const COleVariant& varValue);
    void SetFieldValueNull(const char* lpszName);

    void AddNew();
    // A new row in one step, as AddNew, SetFieldValue of each column and Update give it:
    // values[k] into column columns[k] (numbers as GetFieldIndex gives them). For a set
    // that adds many rows: no edit buffer, no look-up by name, the statement kept while
    // the columns stay the same. The values are bound in place, not copied.
    void AddRow(const int* columns, const COleVariant* const* values, size_t count);
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    // Table type only: seeks the first row of the current index equal to the keys.
    BOOL Seek(const char* lpszComparison, COleVariant* pKey1, COleVariant* pKey2 = nullptr,
              COleVariant* pKey3 = nullptr);
    void SetCurrentIndex(const char* lpszIndex);
    CString GetCurrentIndex() const { return m_curIndex.m_strName; }
    // Dynaset and snapshot over a table: the first row in set order meeting the
    // condition; FALSE (position unchanged) when none does.
    BOOL FindFirst(const char* lpszFilter);

    // A forward-only set over a table: once it has walked a few hundred rows, the
    // rest are read ahead on a second thread and handed over in batches. Any other
    // use of the database meanwhile stops the thread first (the rows it read are
    // still given, then the set steps on by itself).
    void EnableReadAhead() { m_readAheadWanted = true; }
    // Stops the thread reading ahead, if any (the database calls it).
    void StopReadingAhead();

    CDaoDatabase* m_pDatabase;
    int m_nDefaultType = dbOpenDynaset;

protected:
    CString m_strSQL;

private:
    enum class Where { BOF, Row, EOF_ };
    enum class EditMode { None, Add, Edit };

    void CheckOpen() const;
    // Open, and every column number names a field (3265 otherwise).
    void CheckColumns(const int* columns, size_t count) const;
    bool KnownEmpty() const;
    void OpenQuery(int nOpenType);
    void OpenOnTable(const CString& table, int nOpenType);
    void OpenStatic(const CString& sql);
    void EnsureKeys();
    long RowCount();
    void SetPos(long pos);
    void EnsureRow();
    // Makes the current row readable: true when it is the cursor's current row (its
    // columns read from the statement), false when it is in m_row.
    bool CurrentRow();
    void ForgetRow()
    {
        m_rowValid = false;
        m_rowInCursor = false;
        m_aheadCells = nullptr;
    }
    int FieldIndex(const char* lpszName) const;
    void CheckUpdatable() const;

    bool m_bOpen = false;
    int m_nOpenType = dbOpenDynaset;
    CString m_strTable;  // empty for a read-only copy of a query
    std::vector<CDaoFieldInfo> m_fields;
    std::vector<CDaoIndexInfo> m_indexes;
    CDaoIndexInfo m_curIndex;

    std::vector<long long> m_keys;  // row ids in set order
    bool m_keysLoaded = false;
    std::vector<std::vector<COleVariant>> m_rows;  // read-only copy of a query

    Where m_where = Where::BOF;
    long m_pos = -1;  // index into m_keys / m_rows; -1 unknown (table type before the keys load)
    long long m_rowid = 0;
    bool m_onDeleted = false;  // the current row was deleted; m_pos is the row after it
    long m_visited = 0;

    // Statements of this set, built once: a row by id, the seek of the current index,
    // and the last insert (with the columns it sets).
    std::string m_fetchSql;
    std::string m_seekSql;
    int m_seekFields = 0;
    std::string m_insertSql;
    std::vector<size_t> m_insertColumns;
    std::vector<size_t> m_addColumns;  // AddRow's columns, kept between its calls
    // Inserts a row of those columns (values[k] into columns[k]) under the next row id.
    void InsertRow(const std::vector<size_t>& columns, const COleVariant* const* values);

    // A snapshot walked in order reads its rows from one running statement instead
    // of looking each row up by id; any step out of order drops it.
    bool ReadFromCursor();
    void DropCursor();
    void NoteCursorColumns();
    // Forward-only: the cursor's next row becomes the current row, or the set ends.
    void StepForward();
    // Forward-only: the walk ended with SQLite's `rc` (SQLITE_DONE or an error, thrown).
    void EndForward(int rc);
    std::string m_cursorSql;
    sqlite3_stmt* m_cursor = nullptr;
    long m_cursorPos = -1;
    bool m_cursorUtf8 = false;  // the file keeps text as UTF-8: columns read without conversion
    size_t m_cursorColumns = 0;  // the set's columns that the cursor gives (after the rowid)
    bool m_rowInCursor = false;  // the current row is the cursor's; m_row need not hold it

    // Reading ahead (forward-only): the current row's cells when it came in a batch.
    bool m_readAheadWanted = false;
    std::unique_ptr<class DaoReadAhead> m_ahead;
    const struct DaoAheadCell* m_aheadCells = nullptr;
    const char* m_aheadBytes = nullptr;
    void StartReadAhead();
    // The next row from the thread, or the end; false when the statement must step on here.
    bool NextAheadRow();
    void ReadAheadCell(size_t column, COleVariant& value) const;

    std::vector<COleVariant> m_row;
    bool m_rowValid = false;
    EditMode m_editMode = EditMode::None;
    std::vector<std::optional<COleVariant>> m_edit;
};
