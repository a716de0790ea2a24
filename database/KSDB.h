// The project database API: plain functions over the host's open CDaoDatabase that
// return a status code (0 = success) and let no exception out.
#pragma once

#include "KSRecord.h"

class CWnd;

// Status codes; KSDBGetErrCodeMessage gives their texts. Any other nonzero code
// is a DAO error number (its description stored when it occurred) or a file
// error, 501 + the file exception's cause.
constexpr UINT KSDB_OK = 0;
constexpr UINT KSDB_UNKNOWN_ERROR = 1;
constexpr UINT KSDB_NO_MEMORY = 2;
constexpr UINT KSDB_NULL_HANDLE = 3;
constexpr UINT KSDB_NO_INDEXES = 4;
constexpr UINT KSDB_TOO_FEW_KEYS = 5;
constexpr UINT KSDB_DELETE_NOT_FOUND = 6;
constexpr UINT KSDB_READ_NOT_FOUND = 7;
constexpr UINT KSDB_COUNT_FAILED = 8;
constexpr UINT KSDB_SET_NOT_OPEN = 9;
constexpr UINT KSDB_NULL_RECORD = 10;
constexpr UINT KSDB_NOT_A_RECORD = 11;
constexpr UINT KSDB_OLD_VERSION = 12;
constexpr UINT KSDB_PATH_EXISTS = 14;
constexpr UINT KSDB_COMPACT_COPY_FAILED = 15;
constexpr UINT KSDB_COMPACT_DELETE_FAILED = 16;
constexpr UINT KSDB_PACKED_NOT_FOUND = 499;
constexpr UINT KSDB_PATH_CREATE_FAILED = 500;
constexpr UINT KSDB_FILE_ERROR = 501;  // + CFileException cause
constexpr UINT KSDB_PACK_FAILED = 600;
constexpr UINT KSDB_TOO_FEW_FIELDS = 601;
constexpr UINT KSDB_NO_RECORD = 2000;
constexpr UINT KSDB_BROWSE_CANCELLED = 2001;

// Thrown by value inside the library and turned into its code at the boundary.
class CKSDBException {
public:
    explicit CKSDBException(UINT code) : m_nErrorCode(code) {}
    UINT m_nErrorCode;
};

using KSDBRecordList = CTypedPtrList<CObList, CKSRecord*>;

UINT KSDBInit();
UINT KSDBTerminate();

// Opens an existing project database exclusively and checks its version (12 for an
// older one; the handle is then set and open, the caller decides).
UINT KSDBConnectToDatabase(CDaoDatabase*& handle, const char* path);
UINT KSDBDisconnectFromDatabase(CDaoDatabase*& handle);
UINT KSDBCreateDatabase(CDaoDatabase*& handle, const char* path);
UINT KSDBCreateDatabase(const char* path);
UINT KSDBReAssignHandleToDatabase(CDaoDatabase* handle, const char* path);
UINT KSDBCompactDatabase(const char* path);
UINT KSDBRepairDatabase(const char* path);
UINT KSDBUpdateScheama(CDaoDatabase* handle, STableInfo& info, CRuntimeClass* recordClass);

UINT KSDBReadRecord(CDaoDatabase* handle, CKSRecord* record);
UINT KSDBReadRecords(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass, const char* where,
                     const char* orderBy, ProgressCallback progress, void* context);
// As KSDBReadRecords, but one forward walk of the rows even with a callback (no
// row ids taken first, no second fetch of each row): for a callback that only
// reports progress. A callback that wrote to the table could read its own rows back.
UINT KSDBReadRecordsForward(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass,
                            const char* where, const char* orderBy, ProgressCallback progress, void* context);
UINT KSDBFindRecord(CDaoDatabase* handle, int& found, CKSRecord* record);
UINT KSDBCountRecords(CDaoDatabase* handle, UINT& count, CRuntimeClass* recordClass, const char* where);
UINT KSDBWriteRecord(CDaoDatabase* handle, CKSRecord* record);
UINT KSDBWriteRecords(CDaoDatabase* handle, const KSDBRecordList& list, CRuntimeClass* recordClass,
                      ProgressCallback progress, void* context);
UINT KSDBDeleteRecord(CDaoDatabase* handle, CKSRecord* record);
UINT KSDBDeleteRecords(CDaoDatabase* handle, CRuntimeClass* recordClass, const char* where);
UINT KSDBDeleteRecords(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass,
                       ProgressCallback progress, void* context);
// Runs one SQL statement (a second one after it is refused with 3142).
UINT KSDBExecuteSQL(CDaoDatabase* handle, const char* statement, int options);
BOOL KSDBGetErrCodeMessage(CString& text, UINT code);

// The record browser. The dialog comes with the user interface, which installs it
// here; without one the browse answers 2001 (cancelled) and leaves the result alone.
UINT KSDBBrowse(CDaoDatabase* database, const char* title, CStringArray& result, CRuntimeClass* recordClass,
                const char* where, const char* orderBy, CWnd* parent, DWORD flags);
UINT KSDBBrowse(CDaoDatabase* database, const char* title, CString& result, CRuntimeClass* recordClass,
                const char* where, const char* orderBy, CWnd* parent, DWORD flags);
using KSDBBrowseFunction = UINT (*)(CDaoDatabase* database, const char* title, CStringArray& result,
                                    CRuntimeClass* recordClass, const char* where, const char* orderBy, CWnd* parent,
                                    DWORD flags);
void KSDBSetBrowseFunction(KSDBBrowseFunction browse);

// A text as an SQL string literal: in single quotes, inner quotes doubled. The one
// way the library puts a value into a condition.
CString KSDBQuoteLiteral(const char* text);
