// The database API: connect, create, schema, version check, record operations,
// SQL and the error-text table.
#include "KSDB.h"

#include "KSDBErrors.h"
#include "KSDBSet.h"
#include "KSDBStrings.h"
#include "KSSystemRec.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr const char* kDatabaseInfo = "DATABASEINFO";

// Being a local static, the map is built at the first call, so a text can be stored however early
// that call comes. There is one text per code for the whole process: storing a code again replaces
// the former text.
std::map<UINT, CString>& ErrorTexts()
{
    static std::map<UINT, CString> texts;
    return texts;
}

// Holds null until KSDBSetBrowseFunction stores a function, and KSDBBrowse answers that null with
// KSDB_BROWSE_CANCELLED.
KSDBBrowseFunction& BrowseFunction()
{
    static KSDBBrowseFunction browse = nullptr;
    return browse;
}

// The null test has to come first, because IsKindOf is a call on the object itself.
UINT CheckRecordArgument(CKSRecord* record)
{
    if (!record)
        return KSDB_NULL_RECORD;
    if (!record->IsKindOf(RUNTIME_CLASS(CKSRecord)))
        return KSDB_NOT_A_RECORD;
    return KSDB_OK;
}

// Reads "DATABASEINFO": a missing row is written with the current version; an
// older stored version gives 12; a newer one is accepted.
UINT CheckVersion(CDaoDatabase* handle)
{
    CKSSystemRec info(kDatabaseInfo, nullptr);
    UINT code = KSDBReadRecord(handle, &info);
    // This is the normal path for a database just created: CreateTables makes the tables without
    // rows, and the first version check puts the version row in.
    if (code == KSDB_READ_NOT_FOUND) {
        info.m_DatabaseVersion = CKSRecord::GetCurVersion();
        return KSDBWriteRecord(handle, &info);
    }
    if (code != KSDB_OK)
        return code;
    // The versions are compared as numbers, not as text: a stored "9" is older than a current
    // "10", while a text comparison would put "9" after "10".
    if (std::atol(info.m_DatabaseVersion) < std::atol(CKSRecord::GetCurVersion()))
        return KSDB_OLD_VERSION;
    return KSDB_OK;
}

// A table without the unique index of its keys takes a second record of one key at
// every save, and a read finds the first: every edit would be lost. Each table of
// the file gets the index back, or the project is refused naming the repeated keys.
void CheckKeyIndexes(CDaoDatabase* handle)
{
    for (const auto& table : KSRecordTablesInCreationOrder()) {
        CDaoTableDef def(handle);
        try {
            // A table is opened by the name of its record class, the same name KSDBUpdateScheama
            // creates it under. Renaming a class would therefore lose sight of its table in
            // existing files.
            def.Open(table.recordClass->m_lpszClassName);
        } catch (CDaoException* e) {
            e->Delete();  // made when first used
            continue;
        }
        const STableInfo& info = table.getTableInfo();
        for (INT_PTR i = 0; i < info.m_Indexes.GetSize(); ++i) {
            const CDaoIndexInfo& index = info.m_Indexes[i];
            // Indexes that are neither primary nor unique are passed over, since their absence
            // cannot let a repeated key in. An exception from the restoring is not caught here; it
            // leaves for the guard in KSDBConnectToDatabase and stops the connection.
            if ((index.m_bPrimary || index.m_bUnique) && !def.HasUniqueIndex(index)) {
                KSLogMessage(KS_LOG_WARNING, "The table '%s' of '%s' lacks its unique index '%s'; it is made again",
                             def.GetName().GetString(), handle->GetName().GetString(), index.m_strName.GetString());
                def.RestoreUniqueIndex(index);
            }
        }
    }
}

UINT CreateTables(CDaoDatabase* handle)
{
    for (const auto& table : KSRecordTablesInCreationOrder()) {
        // The first failure ends the loop, and tables made before it stay in the file. Running it
        // again is possible because KSDBUpdateScheama returns KSDB_OK for a table that is already
        // there.
        if (UINT code = KSDBUpdateScheama(handle, table.getTableInfo(), table.recordClass))
            return code;
    }
    return KSDB_OK;
}

// Runs one count statement ("select count(*) ...").
UINT RunCount(CDaoDatabase* handle, const CString& statement, UINT& count)
{
    return KSDBGuard([&] {
        CDaoRecordset set(handle);
        set.Open(AFX_DAO_USE_DEFAULT_TYPE, statement, 0);
        // A count statement gives one row even when nothing matches, so a set without rows is a
        // failure and not a count of zero. The caller's count keeps its old value then.
        if (set.IsBOF() || set.IsEOF())
            return KSDB_COUNT_FAILED;
        set.MoveFirst();
        COleVariant value = set.GetFieldValue(0);
        count = static_cast<UINT>(value.lVal);
        return KSDB_OK;
    });
}

// Opens a set, runs body on it and closes it again.
template <class Body>
UINT WithSet(CDaoDatabase* handle, CRuntimeClass* recordClass, int type, const char* where, const char* orderBy,
             Body&& body)
{
    CKSDBSet set(handle);
    UINT code = set.Open(recordClass, type, where, orderBy);
    // The body runs only on a set that opened, but Close follows in both cases. The code returned
    // is that of the failed open or else that of the body.
    if (code == KSDB_OK)
        code = body(set);
    set.Close();
    return code;
}

// The single-record operations: argument checks, then body on a set of the record's class.
template <class Body>
UINT WithRecordSet(CDaoDatabase* handle, CKSRecord* record, int type, const char* where, Body&& body)
{
    // The record is checked before the handle, so a call with both missing reports
    // KSDB_NULL_RECORD. The check also protects GetRuntimeClass below, which needs a record.
    if (UINT code = CheckRecordArgument(record))
        return code;
    if (!handle)
        return KSDB_NULL_HANDLE;
    return WithSet(handle, record->GetRuntimeClass(), type, where, nullptr, body);
}
}  // namespace

// ---- errors -------------------------------------------------------------------------

void KSDBStoreErrorText(UINT code, const CString& text) { ErrorTexts()[code] = text; }

// Turns a caught exception into a code and keeps its text for KSDBGetErrCodeMessage. It takes
// ownership and deletes the exception, so the catcher must not touch it afterwards. A DAO
// exception without error info stays KSDB_UNKNOWN_ERROR and stores no text.
UINT KSDBCodeFromException(CException* e)
{
    UINT code = KSDB_UNKNOWN_ERROR;
    if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
        code = KSDB_NO_MEMORY;
    } else if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
        auto* file = static_cast<CFileException*>(e);
        // The cause is added to a base, so each cause keeps a code and a text of its own: cause 2
        // gives KSDB_FILE_ERROR + 2.
        code = KSDB_FILE_ERROR + static_cast<UINT>(file->m_cause);
        char text[256] = {};
        file->GetErrorMessage(text, sizeof text);
        KSDBStoreErrorText(code, text);
    } else if (e->IsKindOf(RUNTIME_CLASS(CDaoException))) {
        auto* dao = static_cast<CDaoException*>(e);
        if (dao->m_pErrorInfo) {
            code = static_cast<UINT>(dao->m_pErrorInfo->m_lErrorCode);
            KSDBStoreErrorText(code, dao->m_pErrorInfo->m_strDescription);
        }
    } else {
        // A damaged blob (archive error) or anything else: reported, not fatal.
        KSLogMessage(KS_LOG_ERROR, "Database operation failed: %s", e->GetErrorText().GetString());
    }
    e->Delete();
    return code;
}

// An unknown code gives FALSE and leaves the caller's text as it was.
BOOL KSDBGetErrCodeMessage(CString& text, UINT code)
{
    auto it = ErrorTexts().find(code);
    if (it == ErrorTexts().end())
        return FALSE;
    text = it->second;
    return TRUE;
}

// Makes an SQL text literal by doubling each apostrophe inside it: O'Neil becomes 'O''Neil'.
// Without the doubling, the apostrophe would end the literal early. Null gives the same as an
// empty text, two apostrophes.
CString KSDBQuoteLiteral(const char* text)
{
    CString quoted = "'";
    for (const char* p = text ? text : ""; *p; ++p) {
        quoted += *p;
        if (*p == '\'')
            quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}

// ---- library and connection -------------------------------------------------------

UINT KSDBInit()
{
    return KSDBGuard([] {
        CAfxResourceScope scope(StorvikModule());
        // Each number serves both as the string resource to load and as the code its text is
        // stored under, so the two numberings must stay equal.
        for (UINT code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 15u, 16u, 500u, 499u, 2000u, 600u, 601u, 14u}) {
            CString text;
            text.LoadString(code);
            KSDBStoreErrorText(code, text);
        }
        // Descriptions are rebuilt from empty, so that a second call does not add
        // every column twice.
        for (const auto& table : KSRecordTablesInSetUpOrder()) {
            // A table without a set-up function is skipped before the Clear, because nothing here
            // would fill its description again.
            if (!table.setUpTableInfo)
                continue;
            table.getTableInfo().Clear();
            table.setUpTableInfo();
        }
        return KSDB_OK;
    });
}

UINT KSDBTerminate()
{
    return KSDBGuard([] {
        AfxDaoTerm();
        return KSDB_OK;
    });
}

// Opens an existing project. The caller's handle is set once the file is open and its indexes are
// checked, and before the version check. An error from CheckVersion, such as KSDB_OLD_VERSION,
// thus comes back with an open handle that the caller still has to disconnect.
UINT KSDBConnectToDatabase(CDaoDatabase*& handle, const char* path)
{
    // Known before the open: SQLite reads a log beside the file into it at once.
    const bool logBeside = path && DaoJournalBeside(path);
    std::unique_ptr<CDaoDatabase> db;
    // The object is declared outside the guarded body so that it outlives a failed open and can be
    // closed below.
    UINT code = KSDBGuard([&] {
        db = std::make_unique<CDaoDatabase>();
        // Every project holds the system table (a file without it never connected).
        CDaoDatabase::OpenChecks checks;
        checks.knownTables.emplace_back(RUNTIME_CLASS(CKSSystemRec)->m_lpszClassName);
        checks.checkAfterLog = true;
        db->SetOpenChecks(std::move(checks));
        db->Open(path, TRUE, FALSE, "");
        // Done while the local pointer still owns the database, so a refusal here closes it and
        // leaves the caller's handle unchanged.
        CheckKeyIndexes(db.get());
        return KSDB_OK;
    });
    if (code == DAOERR_NO_INPUT_TABLE) {
        // Another program's database: not one byte of it was written.
        CString text;
        text.Format("'%s' is not a project database of this suite (it has no %s table); it was left as it was.",
                    path, RUNTIME_CLASS(CKSSystemRec)->m_lpszClassName);
        KSDBStoreErrorText(DAOERR_NOT_A_DATABASE, text);
        return DAOERR_NOT_A_DATABASE;
    }
    // The repair hint is added to the text already stored for this code, and just when a log lay
    // beside the file before the open. The missing-table case above has returned by now and never
    // gets the hint.
    if (code == DAOERR_NOT_A_DATABASE && logBeside) {
        CString text;
        KSDBGetErrCodeMessage(text, code);
        text += CString(" 'vantrel db repair ") + path + "' salvages what can still be read.";
        KSDBStoreErrorText(code, text);
    }
    if (code) {
        // The pointer is null if the object could not even be made. The close has its own guard
        // and its result is dropped, so the caller gets the code of the first failure.
        if (db)
            KSDBGuard([&] {
                db->Close();
                return KSDB_OK;
            });
        return code;
    }
    handle = db.release();
    return CheckVersion(handle);
}

// The handle is deleted and set to null after Close has succeeded. If Close throws, both steps are
// skipped and the caller still holds the object.
UINT KSDBDisconnectFromDatabase(CDaoDatabase*& handle)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    return KSDBGuard([&] {
        handle->Close();
        delete handle;
        handle = nullptr;
        return KSDB_OK;
    });
}

// The handle is handed over as soon as the file exists. If making the tables or writing the
// version fails after that, the caller gets an error and an open handle, which it must disconnect.
UINT KSDBCreateDatabase(CDaoDatabase*& handle, const char* path)
{
    UINT code = KSDBGuard([&] {
        auto db = std::make_unique<CDaoDatabase>();
        db->Create(path, dbLangGeneral, 0);
        handle = db.release();
        return KSDB_OK;
    });
    if (code)
        return code;
    if ((code = CreateTables(handle)))
        return code;
    return CheckVersion(handle);
}

UINT KSDBCreateDatabase(const char* path)
{
    CDaoDatabase* handle = nullptr;
    UINT code = KSDBCreateDatabase(handle, path);
    // A handle can be set even when the creation failed, so the test is on the handle and not on
    // the code. The creation's error wins over the closing one, which is returned when the
    // creation went well.
    if (handle) {
        UINT closed = KSDBDisconnectFromDatabase(handle);
        code = code ? code : closed;
    }
    return code;
}

// Moves an open handle to a newly created database. The object stays the same, so pointers to it
// held elsewhere remain valid but now reach the new file.
UINT KSDBReAssignHandleToDatabase(CDaoDatabase* handle, const char* path)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    struct stat st {};
    // Tested before the Close, so a refusal leaves the handle connected to its former file. lstat
    // does not follow links, so even a link whose target is gone counts as an existing path.
    if (path && ::lstat(path, &st) == 0)
        return KSDB_PATH_EXISTS;
    UINT code = KSDBGuard([&] {
        handle->Close();
        handle->Create(path, dbLangGeneral, 0);
        return KSDB_OK;
    });
    // Each step runs only if the one before gave zero, and code keeps the first error. On the new
    // file this check writes the version row, and the one below reads it back.
    if (code || (code = CreateTables(handle)) || (code = CheckVersion(handle)))
        return code;
    // The handle stays as the creation left it (held exclusively); the version is
    // checked once more as a second open would.
    return CheckVersion(handle);
}

UINT KSDBUpdateScheama(CDaoDatabase* handle, STableInfo& info, CRuntimeClass* recordClass)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    if (!recordClass)
        return KSDB_NULL_RECORD;
    return KSDBGuard([&] {
        CDaoTableDef table(handle);
        try {
            table.Open(recordClass->m_lpszClassName);
            return KSDB_OK;  // existing tables are never altered
        } catch (CDaoException* e) {
            // An exception with error info is taken to mean that the table is not there, and the
            // creation goes on. One without it is thrown on undeleted, for the guard to deal with.
            bool numbered = e->m_pErrorInfo != nullptr;
            if (!numbered)
                throw;
            e->Delete();
        }
        table.Create(recordClass->m_lpszClassName);
        // The order matters: the columns come first, then the indexes that name them, and Append
        // last, since that is what puts the finished definition into the database.
        for (auto& field : info.m_Fields)
            table.CreateField(field);
        table.CreateField(info.m_BlobField);
        for (auto& index : info.m_Indexes)
            table.CreateIndex(index);
        table.Append();
        return KSDB_OK;
    });
}

// ---- records ------------------------------------------------------------------------

UINT KSDBReadRecord(CDaoDatabase* handle, CKSRecord* record)
{
    if (UINT code = CheckRecordArgument(record))
        return code;
    CString condition;
    // The condition is built from the key fields the caller has set in the record, so these must
    // be filled in before the call. The guard is needed because this runs ahead of the ones inside
    // the set operations.
    if (UINT code = KSDBGuard([&] { return KSDBKeyCondition(record, condition, false); }))
        return code;
    return WithRecordSet(handle, record, dbOpenSnapshot, condition,
                         [&](CKSDBSet& set) { return set.ReadRecord(record); });
}

namespace {
UINT ReadList(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass, const char* where,
              const char* orderBy, ProgressCallback progress, void* context, int setType)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    return WithSet(handle, recordClass, setType, where, orderBy,
                   [&](CKSDBSet& set) { return set.ReadRecords(list, progress, context); });
}
}  // namespace

UINT KSDBReadRecords(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass, const char* where,
                     const char* orderBy, ProgressCallback progress, void* context)
{
    // Without a callback nothing can change the table while its rows are read, and
    // one statement read once gives them; a callback could write to the same file,
    // so the rows are then fixed before the first one is read.
    return ReadList(handle, list, recordClass, where, orderBy, progress, context,
                    progress ? dbOpenSnapshot : dbOpenForwardOnly);
}

UINT KSDBReadRecordsForward(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass,
                            const char* where, const char* orderBy, ProgressCallback progress, void* context)
{
    return ReadList(handle, list, recordClass, where, orderBy, progress, context, dbOpenForwardOnly);
}

// Tells whether a row with the record's key exists without loading it: found becomes 1 or 0,
// however many rows match. On an error it is left alone.
UINT KSDBFindRecord(CDaoDatabase* handle, int& found, CKSRecord* record)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    if (UINT code = CheckRecordArgument(record))
        return code;
    CString condition;
    if (UINT code = KSDBGuard([&] { return KSDBKeyCondition(record, condition, true); }))
        return code;
    CString statement;
    statement.Format("Select %s from %s where %s;", "Count(*)", record->GetRuntimeClass()->m_lpszClassName,
                     condition.GetString());
    UINT count = 0;
    if (UINT code = RunCount(handle, statement, count))
        return code;
    found = count != 0 ? 1 : 0;
    return KSDB_OK;
}

UINT KSDBCountRecords(CDaoDatabase* handle, UINT& count, CRuntimeClass* recordClass, const char* where)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    if (!recordClass)
        return KSDB_NULL_RECORD;
    CString statement;
    // The condition is passed without the word "where", which is added here; null counts the whole
    // table. For CKSSystemRec and null the statement is "Select Count(*) from CKSSystemRec;". The
    // joined text is a temporary that lives until Format has returned, so its pointer holds that
    // long.
    statement.Format("Select %s from %s%s%s;", "Count(*)", recordClass->m_lpszClassName,
                     where ? (CString(" where ") + where).GetString() : "", "");
    return RunCount(handle, statement, count);
}

UINT KSDBWriteRecord(CDaoDatabase* handle, CKSRecord* record)
{
    return WithRecordSet(handle, record, dbOpenTable, nullptr, [&](CKSDBSet& set) { return set.WriteRecord(record); });
}

UINT KSDBWriteRecords(CDaoDatabase* handle, const KSDBRecordList& list, CRuntimeClass* recordClass,
                      ProgressCallback progress, void* context)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    // Written out rather than done through WithSet, so that a failed open and a failed write can
    // show different messages. Just KSDB_UNKNOWN_ERROR brings up a box; other codes are left to
    // the caller.
    CKSDBSet set(handle);
    UINT code = set.Open(recordClass, dbOpenTable, nullptr, nullptr);
    if (code == KSDB_UNKNOWN_ERROR)
        AfxMessageBox("failed to open set");
    if (code == KSDB_OK) {
        code = set.WriteRecords(list, progress, context);
        if (code == KSDB_UNKNOWN_ERROR)
            AfxMessageBox("WriteRecords failed");
    }
    set.Close();
    return code;
}

UINT KSDBDeleteRecord(CDaoDatabase* handle, CKSRecord* record)
{
    return WithRecordSet(handle, record, dbOpenTable, nullptr, [&](CKSDBSet& set) { return set.DeleteRecord(record); });
}

// Deletes the rows a condition selects, through a dynaset opened with it. The overload below opens
// the table without a condition and takes the records to delete from a list.
UINT KSDBDeleteRecords(CDaoDatabase* handle, CRuntimeClass* recordClass, const char* where)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    return WithSet(handle, recordClass, dbOpenDynaset, where, nullptr,
                   [&](CKSDBSet& set) { return set.DeleteRecords(); });
}

UINT KSDBDeleteRecords(CDaoDatabase* handle, KSDBRecordList& list, CRuntimeClass* recordClass,
                       ProgressCallback progress, void* context)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    return WithSet(handle, recordClass, dbOpenTable, nullptr, nullptr,
                   [&](CKSDBSet& set) { return set.DeleteRecords(list, progress, context); });
}

UINT KSDBExecuteSQL(CDaoDatabase* handle, const char* statement, int options)
{
    if (!handle)
        return KSDB_NULL_HANDLE;
    return KSDBGuard([&] {
        handle->Execute(statement, options);
        // The affected count belongs to the last Execute, so it is read before anything else runs
        // on the handle. A null statement is logged as empty text, since %s must not be given
        // null.
        KSLogMessage(32, "%d records affected by '%s'", static_cast<int>(handle->GetRecordsAffected()),
                     statement ? statement : "");
        return KSDB_OK;
    });
}

// ---- browser seam -------------------------------------------------------------------

void KSDBSetBrowseFunction(KSDBBrowseFunction browse) { BrowseFunction() = browse; }

// Passes the call on to the installed function, so the database code needs no dialog of its own.
// With none installed the result is untouched, as if the user had cancelled.
UINT KSDBBrowse(CDaoDatabase* database, const char* title, CStringArray& result, CRuntimeClass* recordClass,
                const char* where, const char* orderBy, CWnd* parent, DWORD flags)
{
    if (!BrowseFunction())
        return KSDB_BROWSE_CANCELLED;
    return BrowseFunction()(database, title, result, recordClass, where, orderBy, parent, flags);
}

UINT KSDBBrowse(CDaoDatabase* database, const char* title, CString& result, CRuntimeClass* recordClass,
                const char* where, const char* orderBy, CWnd* parent, DWORD flags)
{
    CStringArray texts;
    // The current value goes in as the first entry, and the first entry is copied back whatever
    // the code. With no function installed the caller therefore gets its own value back; an
    // emptied array also leaves it unchanged.
    if (!result.IsEmpty())
        texts.Add(result);
    UINT code = KSDBBrowse(database, title, texts, recordClass, where, orderBy, parent, flags);
    if (!texts.IsEmpty())
        result = texts[0];
    return code;
}
