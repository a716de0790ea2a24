// vantrel db: create, inspect, compact, repair a project database and run one SQL
// statement on it, without the project window.
#include "HostCommand.h"

#include "database/KSDB.h"
#include "database/KSSystemRec.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {
// Runs one action on a project database file straight through the KSDB library. RunDb checks the
// words before it starts the library, so a wrong command line touches no file, then hands the file
// to one handler and ends the library after it, whether the handler succeeded or not. Info and Sql
// open a connection of their own and close it before they return; the other handlers pass on the
// file name. What a handler returns becomes the exit code.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "db create <file>\n"
    "      create a new project database with every table and its version record\n"
    "  db info <file>\n"
    "      its database version, tables and record counts\n"
    "  db compact <file>\n"
    "      compact it (it must not be open elsewhere)\n"
    "  db repair <file>\n"
    "      check it and, when damaged, salvage every readable row into a fresh file\n"
    "  db sql <file> \"<statement>\"\n"
    "      run one SQL statement that returns no rows; prints the records affected";

// Returns the failure code so that a caller can report and leave in one statement. The number
// stays in the line even when the library has no text for it.
int Fail(const char* action, const std::string& file, UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    std::fprintf(stderr, "vantrel db %s: %s: %s (code %u)\n", action, file.c_str(), text.GetString(), code);
    return kExitFailed;
}

int Create(const std::string& file)
{
    if (UINT code = KSDBCreateDatabase(file.c_str()))
        return Fail("create", file, code);
    std::printf("created %s (database version %s)\n", file.c_str(), CKSRecord::GetCurVersion().GetString());
    return kExitOk;
}

int Info(const std::string& file)
{
    CDaoDatabase* db = nullptr;
    // The pointer, not the code, decides whether to go on: a connection that came with an error
    // code still gets its tables listed, and the code is judged at the end.
    UINT code = KSDBConnectToDatabase(db, file.c_str());
    if (!db)
        return Fail("info", file, code);
    CKSSystemRec version("DATABASEINFO", nullptr);
    // A version record that cannot be read shows as "(none)" and does not stop the listing.
    CString stored = KSDBReadRecord(db, &version) == KSDB_OK ? version.m_DatabaseVersion : CString("(none)");
    CString note;
    if (code == KSDB_OLD_VERSION)
        note = " (older than this program's " + CKSRecord::GetCurVersion() + ")";
    std::printf("file:     %s\nversion:  %s%s\ntables:\n", file.c_str(), stored.GetString(), note.GetString());
    try {
        for (int i = 0; i < db->GetTableDefCount(); ++i) {
            CDaoTableDefInfo table;
            db->GetTableDefInfo(i, table, AFX_DAO_ALL_INFO);
            std::printf("  %-24s %ld records\n", table.m_strName.GetString(), table.m_lRecordCount);
        }
    } catch (CDaoException* e) {
        code = e->m_pErrorInfo ? static_cast<UINT>(e->m_pErrorInfo->m_lErrorCode) : KSDB_UNKNOWN_ERROR;
        std::fprintf(stderr, "vantrel db info: %s: %s\n", file.c_str(), e->GetErrorText().GetString());
        // A caught DAO exception is released by Delete, so its text has to be printed first.
        e->Delete();
        KSDBDisconnectFromDatabase(db);
        return kExitFailed;
    }
    KSDBDisconnectFromDatabase(db);
    // An older database counts as success because the note already told of it; another code fails
    // here, after the listing.
    return code == KSDB_OK || code == KSDB_OLD_VERSION ? kExitOk : Fail("info", file, code);
}

// The library leaves a missing or read-only file alone and calls that success;
// the command says that nothing was done instead.
int RefuseUncompactable(const std::string& file)
{
    struct stat st {};
    const char* reason = nullptr;
    // The mode is looked at only once stat has filled it. One write bit of owner, group or others
    // is enough: 0444 & 0222 is 0 and is refused, while 0644 leaves 0200 and goes on.
    if (::stat(file.c_str(), &st) != 0)
        reason = "no such file";
    else if (!S_ISREG(st.st_mode))
        reason = "not a file";
    else if ((st.st_mode & 0222) == 0)
        reason = "the file is read-only";
    if (!reason)
        return kExitOk;
    std::fprintf(stderr, "vantrel db compact: %s: %s; nothing was compacted\n", file.c_str(), reason);
    return kExitFailed;
}

int Compact(const std::string& file)
{
    if (int refused = RefuseUncompactable(file))
        return refused;
    if (UINT code = KSDBCompactDatabase(file.c_str()))
        return Fail("compact", file, code);
    std::printf("compacted %s\n", file.c_str());
    return kExitOk;
}

int Repair(const std::string& file)
{
    if (UINT code = KSDBRepairDatabase(file.c_str()))
        return Fail("repair", file, code);
    std::printf("repaired %s (integrity check passes)\n", file.c_str());
    return kExitOk;
}

int Sql(const std::string& file, const std::string& statement)
{
    CDaoDatabase* db = nullptr;
    UINT code = KSDBConnectToDatabase(db, file.c_str());
    // An older database is accepted. A refused one may still have left a connection, which is
    // closed before the report.
    if (code != KSDB_OK && code != KSDB_OLD_VERSION) {
        if (db)
            KSDBDisconnectFromDatabase(db);
        return Fail("sql", file, code);
    }
    code = KSDBExecuteSQL(db, statement.c_str(), dbFailOnError);
    // The count belongs to the connection, so it is taken before the disconnect and printed only
    // if the statement succeeded.
    long affected = db->GetRecordsAffected();
    KSDBDisconnectFromDatabase(db);
    if (code)
        return Fail("sql", file, code);
    std::printf("%ld records affected\n", affected);
    return kExitOk;
}

int RunDb(const std::vector<std::string>& args)
{
    const std::string action = args.empty() ? "" : args[0];
    // The action itself counts: "info a.db" is two words, "sql a.db <statement>" three. A
    // statement given without quotes splits into more words and gets the usage text.
    const size_t wanted = action == "sql" ? 3 : 2;
    if (action.empty() || args.size() != wanted ||
        (action != "create" && action != "info" && action != "compact" && action != "repair" && action != "sql")) {
        std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
        return kExitUsage;
    }
    if (UINT code = KSDBInit())
        return Fail(action.c_str(), args[1], code);
    int result = kExitUsage;
    if (action == "create")
        result = Create(args[1]);
    else if (action == "info")
        result = Info(args[1]);
    else if (action == "compact")
        result = Compact(args[1]);
    else if (action == "repair")
        result = Repair(args[1]);
    else
        result = Sql(args[1], args[2]);
    KSDBTerminate();
    return result;
}
}  // namespace

KS_HOST_COMMAND("db", kUsage, RunDb);
