// CKSDBSet: rows to records (key columns plus the archived blob) and back.
#include "KSDBSet.h"

#include "KSDBErrors.h"
#include "larkpost/KSLog.h"

#include <algorithm>
#include <memory>
#include <optional>

// Moves records between the rows of a DAO recordset and CKSRecord objects, a row being key columns
// plus a "Blob" column with the archived record. Opening ties the set to one record class and
// creates its table once if it is missing. Reads map column names to numbers, copy the keys and
// then unarchive the blob; writes archive the record first and then add or edit the row. The
// column maps and blob buffers are shared from row to row and hold only for the current opening.
// Helpers throw, and the operations built on them turn that into a status code through KSDBGuard.
IMPLEMENT_DYNAMIC(CKSDBSet, CDaoRecordset)

namespace {
constexpr LONG kItemNotFound = 3265;

// Matches the bare DAO number as well as the same number in an HRESULT whose high word is 0x800A.
// For example 3265 and 0x800A0CC1 both match, as 0xCC1 is 3265, while 0x80040CC1 does not.
bool IsItemNotFound(UINT code) { return (code & 0xFFFF) == kItemNotFound && (code >> 16 == 0 || code >> 16 == 0x800A); }

// Several writes or deletes as one transaction that keeps what was done before a
// failure: the caller's loop stops at the failing record and everything before it
// is committed.
template <class Body>
UINT InTransaction(CDaoDatabase* db, Body&& body)
{
    UINT code = KSDBGuard([&] {
        db->BeginTrans();
        return 0u;
    });
    if (code)
        return code;
    // The body runs outside KSDBGuard, so it has to report failures as return codes; an exception
    // from it would leave this function before the commit.
    UINT result = body();
    code = KSDBGuard([&] {
        db->CommitTrans();
        return 0u;
    });
    // A failed commit is rolled back so that no transaction stays open, and the rollback's own
    // code is dropped. The body's code comes first in the answer because it tells of the earlier
    // failure.
    if (code) {
        KSDBGuard([&] {
            db->Rollback();
            return 0u;
        });
        return result ? result : code;
    }
    return result;
}
}  // namespace

// Builds a condition from the first index of the class's description, pairing index column i with
// key value i by position. Columns A and B with the values x and O'Neil give A='x' AND
// B='O''Neil'. With checkKeyCount false, a column without a value is compared with an empty text
// instead of ending in KSDB_TOO_FEW_KEYS.
UINT KSDBKeyCondition(CKSRecord* record, CString& condition, bool checkKeyCount)
{
    // Brings the field values up to date from the record's members; without it the condition could
    // be built from old keys.
    record->UpdateKeyFields(0);
    STableInfo* info = record->GetTableInfo();
    if (!info || info->m_Indexes.IsEmpty())
        return KSDB_NO_INDEXES;
    const CDaoIndexInfo& index = info->m_Indexes[0];
    auto& values = record->GetFieldValues();
    if (checkKeyCount && index.m_nFields > values.GetSize())
        return KSDB_TOO_FEW_KEYS;
    condition.Empty();
    for (int i = 0; i < index.m_nFields; ++i) {
        CString text;
        if (i < values.GetSize())
            KSKeyValueToText(values[i], text);
        if (i)
            condition += " AND ";
        condition += index.m_pFieldInfos[i].m_strName + "=" + KSDBQuoteLiteral(text);
    }
    return KSDB_OK;
}

CKSDBSet::CKSDBSet(CDaoDatabase* database) : CDaoRecordset(database), m_TableDef(database) {}

CKSDBSet::~CKSDBSet()
{
    // The table definition is opened before the recordset, so a failed opening can leave it open
    // alone; both are tested for that reason.
    if (IsOpen() || m_TableDef.IsOpen())
        Close();
}

// ---- opening ------------------------------------------------------------------------

UINT CKSDBSet::Open(CRuntimeClass* recordClass, int openType, const char* where, const char* orderBy, bool retried)
{
    if (!recordClass)
        return KSDB_NULL_RECORD;
    CString statement;
    // With where "A=1" and orderBy "B" this gives "Select * from T where A=1 order by B;". A null
    // argument leaves its clause out, whereas an empty text would still add the keyword. The
    // temporary strings live until Format returns, which keeps their pointers valid.
    statement.Format("Select %s from %s%s%s;", "*", recordClass->m_lpszClassName,
                     where ? (CString(" where ") + where).GetString() : "",
                     orderBy ? (CString(" order by ") + orderBy).GetString() : "");
    return OpenSource(recordClass, openType, statement, retried, false);
}

// The class is needed even with a ready statement: its table definition is opened beside the
// recordset, and its description serves to create a missing table.
UINT CKSDBSet::OpenSQL(CRuntimeClass* recordClass, int openType, const char* statement, bool retried)
{
    if (!recordClass)
        return KSDB_NULL_RECORD;
    return OpenSource(recordClass, openType, statement ? statement : "", retried, true);
}

// Closes what was open, then opens the table definition and the recordset. If the table is
// missing, it is created and the function calls itself with retried set, which limits this to a
// single second attempt.
UINT CKSDBSet::OpenSource(CRuntimeClass* recordClass, int openType, const CString& source, bool retried, bool whole)
{
    (void)whole;
    if (!m_pDatabase)
        return KSDB_NULL_HANDLE;
    UINT code = KSDBGuard([&] {
        Close();
        m_TableDef.Open(recordClass->m_lpszClassName);
        // A table-type set is opened on the table definition and ignores the SQL text, so a
        // condition or sort order given to Open has no effect on it.
        if (openType == dbOpenTable)
            CDaoRecordset::Open(&m_TableDef, dbOpenTable, dbDenyWrite);
        else
            CDaoRecordset::Open(openType, source, dbDenyWrite);
        // Set only after both openings succeeded, so a failed one leaves the null that Close put
        // here.
        m_pRecordClass = recordClass;
        return 0u;
    });
    if (!IsItemNotFound(code) || retried)
        return code;
    // A table that is missing is created from the class's description, once.
    STableInfo* info = CKSRecord::GetTableInfo(recordClass);
    // When the table cannot be created, the caller gets the plain 3265 and not the code of the
    // failed creation.
    if (!info || KSDBUpdateScheama(m_pDatabase, *info, recordClass) != KSDB_OK)
        return kItemNotFound;
    return OpenSource(recordClass, openType, source, true, whole);
}

// Drops the column maps along with the recordset, because column numbers belong to one opening.
// OpenSource calls this first, so a set can be reopened for another class without reading through
// the old numbers.
UINT CKSDBSet::Close()
{
    m_pMappedInfo = nullptr;
    m_keyColumns.clear();
    m_blobColumn = -1;
    m_pWriteInfo = nullptr;
    m_writeColumns.clear();
    m_blob.Clear();
    if (!m_pDatabase)
        return KSDB_NULL_HANDLE;
    CDaoRecordset::Close();
    m_TableDef.Close();
    m_pRecordClass = nullptr;
    return KSDB_OK;
}

// ---- checks and row reading -----------------------------------------------------

UINT CKSDBSet::CheckReady() const
{
    if (!m_pDatabase)
        return KSDB_NULL_HANDLE;
    if (!IsOpen())
        return KSDB_SET_NOT_OPEN;
    return KSDB_OK;
}

UINT CKSDBSet::CheckRecord(CKSRecord* record) const
{
    if (UINT code = CheckReady())
        return code;
    if (!record)
        return KSDB_NULL_RECORD;
    if (!record->IsKindOf(RUNTIME_CLASS(CKSRecord)))
        return KSDB_NOT_A_RECORD;
    return KSDB_OK;
}

// False for an empty set and for a position before the first or after the last row.
bool CKSDBSet::HasRow() { return !IsBOF() && !IsEOF(); }

void CKSDBSet::MapColumns(const STableInfo* info)
{
    // The map is kept as long as records share the same description object, so columns are looked
    // up by name once and not for each row. A null description maps the blob column alone.
    if (info == m_pMappedInfo && m_blobColumn >= 0)
        return;
    m_keyColumns.clear();
    for (INT_PTR i = 0; info && i < info->m_Fields.GetSize(); ++i)
        m_keyColumns.push_back(GetFieldIndex(info->m_Fields[i].m_strName));
    m_blobColumn = GetFieldIndex("Blob");
    m_pMappedInfo = info;
}

// Tells whether key texts can be copied straight from the row into the record's members. A single
// key without such a member sends the whole record through its field values.
bool CKSDBSet::KeysAreMembers(CKSRecord* record)
{
    for (int i = 0; i < record->GetKeyFieldCount(); ++i)
        if (!record->KeyTextMember(i))
            return false;
    return true;
}

// Makes sure that there are at least as many column numbers as the record has key values, since
// the reads take that many from the array. With one described column and three key values, values
// 1 and 2 read columns 1 and 2.
void CKSDBSet::MapKeyColumns(CKSRecord* record)
{
    MapColumns(record->GetTableInfo());
    // A value beyond the description's key columns reads the column of its own number.
    const auto count = static_cast<size_t>(record->GetKeyFieldCount());
    for (size_t i = m_keyColumns.size(); i < count; ++i)
        m_keyColumns.push_back(static_cast<int>(i));
}

// Fills a record from the current row without moving. With Blob::Skip only the field values
// change: the members are not updated and the blob is not touched. Otherwise the keys reach the
// members first, and then the blob is unarchived.
void CKSDBSet::ReadRow(CKSRecord* record, Blob blob, Keys keys)
{
    MapKeyColumns(record);
    const auto count = static_cast<size_t>(record->GetKeyFieldCount());
    if (blob == Blob::Skip) {
        ReadFieldValues(m_keyColumns.data(), record->GetFieldValues().GetData(), count);
        return;
    }
    const BYTE* blobBytes = nullptr;
    size_t blobSize = 0;
    bool isArray = false;
    if (keys == Keys::Members) {
        isArray = ReadMemberKeysAndBlob(record, blobBytes, blobSize);
    } else {
        ReadFieldValues(m_keyColumns.data(), record->GetFieldValues().GetData(), count);
        isArray = ReadFieldBytes(m_blobColumn, blobBytes, blobSize, m_blob);
        // Carries the key values just read into the members, before Serialize reads the rest of
        // the record.
        record->UpdateKeyFields(1);
    }
    ReadBlob(record, isArray, blobBytes, blobSize);
}

bool CKSDBSet::ReadMemberKeysAndBlob(CKSRecord* record, const BYTE*& blobBytes, size_t& blobSize)
{
    // Each key's text is copied once, from the row into the record's member; the
    // blob's bytes are read where the statement holds them (m_blob only takes a
    // value that is no byte array, or a row that the set had to fetch).
    const auto count = static_cast<size_t>(record->GetKeyFieldCount());
    m_keyTexts.resize(count);
    // These pointers lead into this one record, so they are set again for each row.
    for (size_t i = 0; i < count; ++i)
        m_keyTexts[i] = record->KeyTextMember(static_cast<int>(i));
    return ReadFieldTextsAndBytes(m_keyColumns.data(), m_keyTexts.data(), count, m_blobColumn, blobBytes, blobSize,
                                  m_blob);
}

void CKSDBSet::ReadBlob(CKSRecord* record, bool isArray, const BYTE* blobBytes, size_t blobSize)
{
    // A null blob (never written by this library) keeps the record's other fields
    // as they were; any other value that is no byte array is damage.
    if (!isArray && (m_blob.vt == VT_NULL || m_blob.vt == VT_EMPTY))
        return;
    if (!isArray)
        ThrowDamaged(record, "the blob is no byte array");
    // The blob is read where it lies, by one memory file and archive that serve
    // every row of the set in turn.
    if (!m_blobFile) {
        m_blobFile = std::make_unique<CKSDatabaseFile>(nullptr, 0);
        m_blobArchive = std::make_unique<CArchive>(m_blobFile.get(), CArchive::load);
    }
    // The cast is only to suit Attach; the archive on this file is a loading one and does not
    // write to the bytes.
    m_blobFile->Attach(const_cast<BYTE*>(blobBytes), static_cast<UINT>(blobSize));
    m_blobArchive->Restart();
    // The destructor also runs when Serialize throws, so the memory file does not keep a pointer
    // to bytes that the next move may replace.
    struct Release {
        CKSDatabaseFile* file;
        ~Release() { file->Detach(); }  // the bytes stay the statement's
    } release{m_blobFile.get()};
    try {
        // The order of the handlers matters: CDaoException derives from CException and would
        // otherwise be caught below and reported as a damaged blob.
        record->Serialize(*m_blobArchive);
    } catch (CDaoException*) {
        throw;
    } catch (CException* e) {
        // A blob that does not read back (cut short, a length that asks for more
        // than is there) is a damaged file, not an unknown error.
        const CString reason = e->GetErrorText();
        // The reason was copied first because Delete frees the exception that holds it.
        e->Delete();
        ThrowDamaged(record, reason);
    } catch (std::bad_alloc&) {
        ThrowDamaged(record, "a stored length is out of range");
    }
}

// Does not return: it logs the record and throws. CountDamagedRecords relies on this very code to
// count the row and go on; with another code it would stop counting there.
void CKSDBSet::ThrowDamaged(CKSRecord* record, const char* reason)
{
    KSLogMessage(KS_LOG_ERROR, "Record '%s' of table %s in '%s' is damaged and cannot be read: %s",
                 record->m_TagName.GetString(), m_pRecordClass ? m_pRecordClass->m_lpszClassName : "?",
                 m_pDatabase->GetName().GetString(), reason);
    DaoThrowError(DAOERR_NOT_A_DATABASE, m_pDatabase->GetName());
}

// Runs the body, and once more if a column or table was not found and could be created. The body
// must therefore bear being run twice, and it is passed on as an lvalue so that it is still intact
// the second time.
template <class Body>
UINT CKSDBSet::WithSchemaRetry(CRuntimeClass* recordClass, bool retried, Body&& body)
{
    UINT code = KSDBGuard(body);
    if (!IsItemNotFound(code) || retried)
        return code;
    STableInfo* info = CKSRecord::GetTableInfo(recordClass);
    if (!info || KSDBUpdateScheama(m_pDatabase, *info, recordClass) != KSDB_OK)
        return kItemNotFound;
    return KSDBGuard(body);
}

// Counts the rows, for sets that are not table-type by going to the last one: position 4, counted
// from 0, means 5 rows. This moves the current row, so a caller in the middle of a walk loses its
// place. Failures also give 0, which cannot be told from an empty set.
long CKSDBSet::GetRecordCount()
{
    if (CheckReady())
        return 0;
    long count = 0;
    UINT code = KSDBGuard([&] {
        if (CDaoRecordset::GetType() == dbOpenTable) {
            count = CDaoRecordset::GetRecordCount();
            return 0u;
        }
        if (IsBOF() && IsEOF())
            return 0u;
        MoveLast();
        count = GetAbsolutePosition() + 1;
        return 0u;
    });
    return code ? 0 : count;
}

// The position counts from 0, and 0 is also the answer when the set is not open or the call fails.
long CKSDBSet::GetCurrentPos()
{
    if (CheckReady())
        return 0;
    long position = 0;
    UINT code = KSDBGuard([&] {
        position = GetAbsolutePosition();
        return 0u;
    });
    return code ? 0 : position;
}

UINT CKSDBSet::GetFirstRec(CKSRecord* record)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        if (IsBOF() && IsEOF())
            return KSDB_NO_RECORD;
        MoveFirst();
        ReadRow(record, Blob::Read);
        return KSDB_OK;
    });
}

// Moves first and reads afterwards, so a damaged row is already the current one when its error is
// returned. The caller can call again and go on with the row after it, as CountDamagedRecords
// does.
UINT CKSDBSet::GetNextRec(CKSRecord* record)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        // Past the end there is nothing to move to, so repeated calls keep answering
        // KSDB_NO_RECORD and do not raise a DAO error.
        if (!HasRow())
            return KSDB_NO_RECORD;
        MoveNext();
        if (IsEOF())
            return KSDB_NO_RECORD;
        ReadRow(record, Blob::Read);
        return KSDB_OK;
    });
}

// The common frame of the reads that take a record: argument checks, 7 without a
// current row, one retry after creating a missing table.
template <class Body>
UINT CKSDBSet::ReadIntoRecord(CKSRecord* record, bool retried, Body&& body)
{
    if (UINT code = CheckRecord(record))
        return code;
    // The retry goes by the class of the record passed in, which need not be the one the set was
    // opened with.
    return WithSchemaRetry(record->GetRuntimeClass(), retried, [&] {
        if (!HasRow())
            return KSDB_READ_NOT_FOUND;
        return body();
    });
}

UINT CKSDBSet::ReadRecord(CKSRecord* record, bool retried)
{
    return ReadIntoRecord(record, retried, [&] {
        MoveFirst();
        ReadRow(record, Blob::Read);
        return KSDB_OK;
    });
}

// Finds the row by the record's own keys; position is purely a result. A 3265 that JumpTo hands
// back as a code still leads to the retry, because KSDBGuard passes returned codes through. The
// set must stand on a row beforehand, or the answer is KSDB_READ_NOT_FOUND without a search.
UINT CKSDBSet::ReadRecord(CKSRecord* record, long& position, bool retried)
{
    return ReadIntoRecord(record, retried, [&] {
        UINT code = JumpTo(record, position);
        if (code == KSDB_OK)
            ReadRow(record, Blob::Read);
        return code;
    });
}

// Takes the keys of the current row into the record's field values without moving, which spares
// the cost of unarchiving the blob.
UINT CKSDBSet::ReadMainFields(CKSRecord* record, bool retried)
{
    return ReadIntoRecord(record, retried, [&] {
        ReadRow(record, Blob::Skip);
        return KSDB_OK;
    });
}

// Appends one new record per row to the list, which then owns them. A set without a current row is
// a success and leaves the list alone. If a row fails, the records read before it stay in the list
// and the caller has to free them.
UINT CKSDBSet::ReadRecords(KSDBRecordList& list, ProgressCallback progress, void* context, bool retried)
{
    if (UINT code = CheckReady())
        return code;
    return WithSchemaRetry(m_pRecordClass, retried, [&] {
        if (!HasRow())
            return KSDB_OK;
        // A class makes objects of itself: one check serves every row.
        if (!m_pRecordClass || !m_pRecordClass->IsDerivedFrom(RUNTIME_CLASS(CKSRecord)))
            return KSDB_NOT_A_RECORD;
        // The rows are not read ahead on a second thread: that thread copied every
        // cell into its batches before the record copied it again, which cost a
        // tenth more instructions and won no time once the records were cheaper to
        // build (each cell is now copied once, from the statement into the record).
        unsigned long index = 0;
        std::optional<Keys> keys;
        for (MoveFirst(); !IsEOF(); MoveNext()) {
            std::unique_ptr<CObject> object(m_pRecordClass->CreateObject());
            if (!object)
                return KSDB_NOT_A_RECORD;
            auto* record = static_cast<CKSRecord*>(object.get());
            // Decided on the first object, since a class's key layout holds for each of its rows.
            // The lookup by name also happens here, so a missing column is met before a record has
            // been appended and the retry adds no duplicates.
            if (!keys) {
                keys = KeysAreMembers(record) ? Keys::Members : Keys::Values;
                MapKeyColumns(record);  // one class, so one description for every row
            }
            // ReadRow's member-key branch, spelt out: a row of a list needs neither
            // its mapping nor its branches (about 26 instructions of a point's 3,600).
            if (*keys == Keys::Members) {
                const BYTE* blobBytes = nullptr;
                size_t blobSize = 0;
                const bool isArray = ReadMemberKeysAndBlob(record, blobBytes, blobSize);
                ReadBlob(record, isArray, blobBytes, blobSize);
            } else {
                ReadRow(record, Blob::Read, Keys::Values);
            }
            // Appended before it is released: if AddTail throws, the unique_ptr still owns the
            // record and frees it.
            list.AddTail(record);
            object.release();
            if (progress)
                progress(index, record, context);
            ++index;
        }
        return KSDB_OK;
    });
}

// ---- key texts ----------------------------------------------------------------------

void CKSDBSet::AppendKeys(CStringList& keys, int primaryOnly)
{
    if (m_TableDef.GetIndexCount() == 0)
        throw CKSDBException(KSDB_NO_INDEXES);
    for (int i = 0; i < m_TableDef.GetIndexCount(); ++i) {
        CDaoIndexInfo index;
        m_TableDef.GetIndexInfo(i, index, AFX_DAO_ALL_INFO);
        if (primaryOnly && !index.m_bPrimary)
            continue;
        if (index.m_nFields == 0)
            throw CKSDBException(KSDB_TOO_FEW_KEYS);
        for (int f = 0; f < index.m_nFields; ++f) {
            CString text;
            KSKeyValueToText(GetFieldValue(index.m_pFieldInfos[f].m_strName), text);
            keys.AddTail(text);
        }
        if (primaryOnly)
            break;
    }
}

UINT CKSDBSet::GetFields(CStringList& fields)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        if (!HasRow())
            return KSDB_NO_RECORD;
        // A table of one key column and the blob has no fields to show.
        if (m_TableDef.GetFieldCount() <= 2)
            return KSDB_TOO_FEW_FIELDS;
        // Stops before the last column, which is taken to be the blob: columns A, B and Blob give
        // the texts of A and B.
        for (int i = 0; i < m_TableDef.GetFieldCount() - 1; ++i) {
            CDaoFieldInfo info;
            m_TableDef.GetFieldInfo(i, info);
            CString text;
            KSKeyValueToText(GetFieldValue(info.m_strName), text);
            fields.AddTail(text);
        }
        return KSDB_OK;
    });
}

UINT CKSDBSet::GetFirstKey(CStringList& keys, int primaryOnly)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        if (!HasRow())
            return KSDB_NO_RECORD;
        MoveFirst();
        AppendKeys(keys, primaryOnly);
        return KSDB_OK;
    });
}

UINT CKSDBSet::GetNextKey(CStringList& keys, int primaryOnly)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        if (!HasRow())
            return KSDB_NO_RECORD;
        MoveNext();
        if (IsEOF())
            return KSDB_NO_RECORD;
        AppendKeys(keys, primaryOnly);
        return KSDB_OK;
    });
}

// ---- positioning --------------------------------------------------------------------

CDaoIndexInfo CKSDBSet::FirstIndexOfTable()
{
    if (m_TableDef.GetIndexCount() == 0)
        throw CKSDBException(KSDB_NO_INDEXES);
    CDaoIndexInfo index;
    m_TableDef.GetIndexInfo(0, index, AFX_DAO_ALL_INFO);
    return index;
}

// Seeks by at most the first three columns of the index; a fourth would not be compared. The count
// test comes before the copying because that reads one value per index column, up to three.
bool CKSDBSet::SeekFirstIndex(const CDaoIndexInfo& index, const COleVariant* values, int count)
{
    SetCurrentIndex(index.m_strName);
    if (index.m_nFields > count)
        throw CKSDBException(KSDB_TOO_FEW_KEYS);
    COleVariant keys[3];
    for (int i = 0; i < 3 && i < index.m_nFields; ++i)
        keys[i] = values[i];
    int used = index.m_nFields < 3 ? index.m_nFields : 3;
    // Unused keys are passed as null: an index of two columns gives Seek the first two keys and a
    // null third.
    return Seek("=", &keys[0], used > 1 ? &keys[1] : nullptr, used > 2 ? &keys[2] : nullptr) != FALSE;
}

// Uses the field values as they stand, so callers run UpdateKeyFields(0) beforehand.
bool CKSDBSet::SeekRecord(CKSRecord* record)
{
    STableInfo* info = record->GetTableInfo();
    if (!info || info->m_Indexes.IsEmpty())
        throw CKSDBException(KSDB_NO_INDEXES);
    auto& values = record->GetFieldValues();
    return SeekFirstIndex(info->m_Indexes[0], values.GetData(), static_cast<int>(values.GetSize()));
}

// Moves to the row with the record's keys: a table-type set seeks through its index, others search
// with a condition. The two differ when key values are lacking: the seek ends in
// KSDB_TOO_FEW_KEYS, while the condition compares the absent ones with an empty text. The position
// is written only when a row was found.
UINT CKSDBSet::JumpTo(CKSRecord* record, long& position)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        CDaoIndexInfo index = FirstIndexOfTable();
        record->UpdateKeyFields(0);
        bool found = false;
        if (CDaoRecordset::GetType() == dbOpenTable) {
            auto& values = record->GetFieldValues();
            found = SeekFirstIndex(index, values.GetData(), static_cast<int>(values.GetSize()));
        } else {
            CString condition;
            if (UINT code = KSDBKeyCondition(record, condition, false))
                return code;
            found = FindFirst(condition) != FALSE;
        }
        if (!found)
            return KSDB_NO_RECORD;
        position = GetAbsolutePosition();
        return KSDB_OK;
    });
}

// On a set that is not table-type, fewer keys than index columns are enough: for an index on (A,
// B) the single key x searches A='x' and stops at the first such row. A table-type set refuses
// this with KSDB_TOO_FEW_KEYS.
UINT CKSDBSet::JumpTo(CStringList& keys, long& position)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        CDaoIndexInfo index = FirstIndexOfTable();
        std::vector<COleVariant> values;
        for (POSITION pos = keys.GetHeadPosition(); pos && values.size() < 3;)
            values.emplace_back(keys.GetNext(pos));
        bool found = false;
        if (CDaoRecordset::GetType() == dbOpenTable) {
            // The count is that of the list, while values holds three at most. With five keys the
            // test in SeekFirstIndex sees 5, but it reads no further than values[2].
            found = SeekFirstIndex(index, values.data(), static_cast<int>(keys.GetCount()));
        } else {
            CString condition;
            POSITION pos = keys.GetHeadPosition();
            for (int f = 0; f < index.m_nFields && pos; ++f) {
                if (f)
                    condition += " AND ";
                condition += index.m_pFieldInfos[f].m_strName + "=" + KSDBQuoteLiteral(keys.GetNext(pos));
            }
            // An empty key list gives an empty condition, which counts as not found and is not
            // searched.
            found = !condition.IsEmpty() && FindFirst(condition) != FALSE;
        }
        if (!found)
            return KSDB_NO_RECORD;
        position = GetAbsolutePosition();
        return KSDB_OK;
    });
}

UINT CKSDBSet::JumpTo(long position)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        SetAbsolutePosition(position);
        return KSDB_OK;
    });
}

// A position that leaves the set without a current row still succeeds and adds no keys, so the
// caller has to look at the list as well as the code.
UINT CKSDBSet::JumpTo(long& position, CStringList& keys, int primaryOnly)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        SetAbsolutePosition(position);
        if (HasRow())
            AppendKeys(keys, primaryOnly);
        return KSDB_OK;
    });
}

// Collects the keys of count rows from position on: position 10 and count 3 read rows 10, 11 and
// 12. If the rows run out, the answer is KSDB_NO_RECORD and the keys gathered so far stay in the
// list. Neither position nor count is changed.
UINT CKSDBSet::GetBlock(long& position, long& count, CStringList& keys, int primaryOnly)
{
    if (count <= 0)
        return KSDB_OK;
    UINT code = JumpTo(position, keys, primaryOnly);
    for (long i = 1; i < count && code == KSDB_OK; ++i)
        code = GetNextKey(keys, primaryOnly);
    return code;
}

// A missing record is no error: found becomes 0 and the code is KSDB_OK. A nonzero code means that
// the search itself failed, and found may then be unset.
UINT CKSDBSet::FindRecord(int& found, CKSRecord* record)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        // The members are the record's keys (a list read fills nothing else).
        record->UpdateKeyFields(0);
        found = SeekRecord(record) ? 1 : 0;
        return KSDB_OK;
    });
}

// Takes the recordset's own count without MoveLast, so the current row stays, and reports a
// failure as a code where GetRecordCount gives 0.
UINT CKSDBSet::CountRecords(UINT& count)
{
    if (UINT code = CheckReady())
        return code;
    return KSDBGuard([&] {
        count = static_cast<UINT>(CDaoRecordset::GetRecordCount());
        return KSDB_OK;
    });
}

// ---- writing and deleting -----------------------------------------------------------

void CKSDBSet::SerializeForWrite(CKSRecord* record)
{
    // One memory file serves every record this set writes: emptied, it keeps its
    // buffer, so a list of records is archived without an allocation per record.
    if (!m_writeFile)
        m_writeFile = std::make_unique<CKSDatabaseFile>(512);
    m_writeFile->SetLength(0);
    m_writeFile->SeekToBegin();
    try {
        CArchive ar(m_writeFile.get(), CArchive::store, 512);
        // The key values must match the members before WriteOne uses them for the columns and the
        // search.
        record->UpdateKeyFields(0);
        record->Serialize(ar);
        // Closed inside the try block so that the archive's buffer is flushed before WriteOne
        // takes the file's length, and an archive error raised by the flush is handled here too.
        ar.Close();
    } catch (CArchiveException* e) {
        // A record whose archive the read would refuse (an object nested too deep,
        // one its class cannot hold) is not stored: it could never be read back.
        const CString reason = e->GetErrorText();
        e->Delete();
        KSLogMessage(KS_LOG_ERROR, "Record '%s' of table %s cannot be stored: %s", record->m_TagName.GetString(),
                     record->GetRuntimeClass()->m_lpszClassName, reason.GetString());
        DaoThrowError(DAOERR_NOT_SUPPORTED, record->GetRuntimeClass()->m_lpszClassName);
    }
}

// Lists the columns to write, key columns first and the blob last, an order WriteOne relies on.
// Three described columns and two values give two key columns plus the blob, three entries in all.
void CKSDBSet::MapWriteColumns(const STableInfo* info, INT_PTR valueCount)
{
    const size_t count = static_cast<size_t>(std::min(info->m_Fields.GetSize(), valueCount));
    if (info == m_pWriteInfo && m_writeColumns.size() == count + 1)
        return;
    // Cleared first and set again at the very end: if a column lookup throws, the half-built map
    // is not taken for a complete one on the next write.
    m_pWriteInfo = nullptr;
    m_writeColumns.clear();
    for (size_t i = 0; i < count; ++i)
        m_writeColumns.push_back(GetFieldIndex(info->m_Fields[static_cast<INT_PTR>(i)].m_strName));
    m_writeColumns.push_back(GetFieldIndex("Blob"));
    m_pWriteInfo = info;
}

void CKSDBSet::WriteOne(CKSRecord* record)
{
    // Done before the row is touched, so a record that cannot be archived fails without changing
    // the table. It also refreshes the key values used below.
    SerializeForWrite(record);
    STableInfo* info = record->GetTableInfo();
    if (!info || info->m_Indexes.IsEmpty())
        throw CKSDBException(KSDB_NO_INDEXES);
    auto& values = record->GetFieldValues();
    MapWriteColumns(info, values.GetSize());
    m_writeBlob.SetBytes(m_writeFile->GetBuffer(), static_cast<size_t>(m_writeFile->GetLength()));
    const size_t keyCount = m_writeColumns.size() - 1;
    m_writeValues.resize(keyCount + 1);
    // The pointers lead into this record's values and the set's blob, so they are good for this
    // one write and are set again for the next.
    for (size_t i = 0; i < keyCount; ++i)
        m_writeValues[i] = &values[static_cast<INT_PTR>(i)];
    m_writeValues[keyCount] = &m_writeBlob;
    // With a unique first index a new row is tried first, so that adding costs one
    // statement; an existing key is refused (3022) and then found and edited.
    const CDaoIndexInfo& first = info->m_Indexes[0];
    if (first.m_bPrimary && first.m_nFields <= values.GetSize()) {
        try {
            AddRow(m_writeColumns.data(), m_writeValues.data(), m_writeColumns.size());
            return;
        } catch (CDaoException* e) {
            bool duplicate = e->m_pErrorInfo && e->m_pErrorInfo->m_lErrorCode == DAOERR_DUPLICATE_KEY;
            // Only a refused duplicate goes on to the edit below; other errors are thrown on with
            // the exception undeleted, since the outer handler takes it over.
            if (!duplicate)
                throw;
            e->Delete();
        }
    }
    // Without a primary first index nothing has been tried yet, so the search decides between
    // editing the row found and adding a new one.
    if (SeekRecord(record))
        Edit();
    else
        AddNew();
    for (size_t i = 0; i < m_writeColumns.size(); ++i)
        SetFieldValue(m_writeColumns[i], *m_writeValues[i]);
    Update();
}

void CKSDBSet::DeleteOne(CKSRecord* record)
{
    record->UpdateKeyFields(0);
    if (!SeekRecord(record))
        throw CKSDBException(KSDB_DELETE_NOT_FOUND);
    Delete();
}

UINT CKSDBSet::WriteRecord(CKSRecord* record)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        WriteOne(record);
        return KSDB_OK;
    });
}

// Writes the list in one transaction. If the third record fails, the first two are committed and
// the third's code is returned. The records stay the caller's, and the callback gets a number
// counted from 0 after each successful write.
UINT CKSDBSet::WriteRecords(const KSDBRecordList& list, ProgressCallback progress, void* context)
{
    if (UINT code = CheckReady())
        return code;
    return InTransaction(m_pDatabase, [&] {
        unsigned long index = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            CKSRecord* record = list.GetNext(pos);
            if (UINT code = WriteRecord(record))
                return code;
            if (progress)
                progress(index, record, context);
            ++index;
        }
        return KSDB_OK;
    });
}

UINT CKSDBSet::DeleteRecord(CKSRecord* record)
{
    if (UINT code = CheckRecord(record))
        return code;
    return KSDBGuard([&] {
        DeleteOne(record);
        return KSDB_OK;
    });
}

// Deletes each record's row, then takes the record out of the list and frees it. On a failure, a
// key that is not found included, the failing record and those after it remain in the list, so it
// shows what was not dealt with.
UINT CKSDBSet::DeleteRecords(KSDBRecordList& list, ProgressCallback progress, void* context)
{
    if (UINT code = CheckReady())
        return code;
    return InTransaction(m_pDatabase, [&] {
        unsigned long index = 0;
        while (!list.IsEmpty()) {
            CKSRecord* record = list.GetHead();
            if (UINT code = DeleteRecord(record))
                return code;
            list.RemoveHead();
            // Called before the record is freed, so the callback can read it but must not keep the
            // pointer.
            if (progress)
                progress(index, record, context);
            ++index;
            delete record;
        }
        return KSDB_OK;
    });
}

// Deletes the rows this set was opened on, so the condition given to Open sets the extent. A set
// without rows answers KSDB_DELETE_NOT_FOUND.
UINT CKSDBSet::DeleteRecords()
{
    if (UINT code = CheckReady())
        return code;
    return InTransaction(m_pDatabase, [&] {
        // This inner guard turns an exception from Delete or a move into a code, so InTransaction
        // still reaches its commit and the rows deleted so far stay deleted.
        return KSDBGuard([&] {
            if (CDaoRecordset::GetRecordCount() < 1)
                return KSDB_DELETE_NOT_FOUND;
            for (MoveFirst(); !IsEOF(); MoveNext())
                Delete();
            return KSDB_OK;
        });
    });
}
