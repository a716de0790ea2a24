// vantrel browse <project> <table>: the record browser on a table of a project;
// prints the key texts of the record chosen.
#include "GuiCommands.h"
#include "GuiHost.h"
#include "GuiSession.h"
#include "database/KSDB.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Finds a table's record class by name, opens the project, lets the user pick a record in a window
// and prints its keys. RunBrowse looks the table up before it opens the project, so a mistyped
// name fails without touching the database. Errors go to stderr through Fail, whose 1 becomes the
// exit code; wrong usage gives 2.
int Fail(const CString& message)
{
    std::fprintf(stderr, "vantrel browse: %s\n", message.GetString());
    return 1;
}

// Ignores case. The names passed over gather in known, which is the full list only when nullptr
// comes back, the one case where the caller prints it.
CRuntimeClass* FindTable(const std::string& name, CString& known)
{
    for (const SRecordTable& table : KSRecordTablesInCreationOrder()) {
        if (AfxStrCmpNoCase(table.recordClass->m_lpszClassName, name.c_str()) == 0)
            return table.recordClass;
        known += CString(known.IsEmpty() ? "" : ", ") + table.recordClass->m_lpszClassName;
    }
    return nullptr;
}

}  // namespace

int RunBrowse(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vantrel %s\n", kBrowseUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CString known;
    CRuntimeClass* recordClass = FindTable(args[1], known);
    if (!recordClass)
        return Fail(CString("no table '") + args[1].c_str() + "' (tables: " + known + ")");
    CDaoDatabase* db = nullptr;
    if (const UINT code = KSDBConnectToDatabase(db, args[0].c_str()); code != KSDB_OK && code != KSDB_OLD_VERSION) {
        CString text;
        KSDBGetErrCodeMessage(text, code);
        return Fail(CString(args[0].c_str()) + ": " + text);
    }
    // Must exist before KSDBBrowse, because its constructor installs the record browser.
    CGuiSession session;
    if (!session.IsReady()) {
        // The project is already open here, so leaving early has to close it.
        KSDBDisconnectFromDatabase(db);
        return Fail(session.Error());
    }
    // Sorted by the first key column, as a person reads a list.
    STableInfo* info = CKSRecord::GetTableInfo(recordClass);
    const CString orderBy = info && info->m_Fields.GetSize() ? info->m_Fields[0].m_strName : CString();
    CStringArray result;
    const UINT code = KSDBBrowse(db, recordClass->m_lpszClassName, result, recordClass, nullptr,
                                 orderBy.IsEmpty() ? nullptr : orderBy.GetString(), nullptr, 0);
    KSDBDisconnectFromDatabase(db);
    // Cancelling gives exit code 1 without a message.
    if (code == KSDB_BROWSE_CANCELLED)
        return 1;
    if (code != KSDB_OK) {
        CString text;
        KSDBGetErrCodeMessage(text, code);
        return Fail(text);
    }
    // Keys A and B print as A, a tab, then B.
    for (INT_PTR i = 0; i < result.GetSize(); ++i)
        std::printf("%s%s", i ? "\t" : "", TextForTerminal(result[i]).c_str());
    std::printf("\n");
    return 0;
}

