// vantrel points <project> [<panel>]: the points of a project, or of one panel,
// with their device, external address and data type, without the editors.
#include "GuiHost.h"
#include "HostCommand.h"
#include "database/KSDB.h"
#include "dao/DaoException.h"
#include "database/KSDBSet.h"
#include "database/KSPanelRec.h"
#include "database/KSPointRec.h"
#include "toolmere/KSString.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "points <project> [<panel>]\n"
    "      lists the points of every panel (or of one panel): panel, tag name, device,\n"
    "      external address and data type, separated by tabs";

int Fail(const CString& message)
{
    std::fprintf(stderr, "vantrel points: %s\n", message.GetString());
    return 1;
}

CString ErrorText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    return text;
}

bool PanelExists(CDaoDatabase* db, const std::string& panel, UINT& code)
{
    CKSPanelRec record;
    record.m_TagName = panel.c_str();
    int found = 0;
    code = KSDBFindRecord(db, found, &record);
    return code == KSDB_OK && found;
}

// One column of the listing: a tab or line break inside a name must not make
// columns or rows of its own.
std::string Column(const CString& text) { return TextForTerminal(CKSString::Visible(text)); }

void PrintPoint(const CKSPointRec& point)
{
    const CString type = CKSPointRec::GetDataTypeName(point.m_DataType);
    std::printf("%s\t%s\t%s\t%s\t%s\n", Column(point.m_PanelName).c_str(), Column(point.m_TagName).c_str(),
                Column(point.m_DeviceName).c_str(), Column(point.m_Address).c_str(),
                type.IsEmpty() ? std::to_string(static_cast<long>(point.m_DataType)).c_str() : Column(type).c_str());
}

// Reads the points one row at a time, so a damaged point is named and the rest
// are still listed. False when a point could not be read.
bool PrintPoints(CKSDBSet& set, const char* project, UINT& failure)
{
    bool whole = true;
    auto point = std::make_unique<CKSPointRec>();
    for (UINT code = set.GetFirstRec(point.get()); code != KSDB_NO_RECORD; code = set.GetNextRec(point.get())) {
        if (code == KSDB_OK) {
            PrintPoint(*point);
        } else if (code == DAOERR_NOT_A_DATABASE) {
            // The key columns were read before the damaged blob: they name it.
            std::fprintf(stderr, "vantrel points: %s: the point '%s' of the panel '%s' is damaged and cannot be read\n",
                         project, Column(point->m_TagName).c_str(), Column(point->m_PanelName).c_str());
            whole = false;
        } else {
            failure = code;
            return false;
        }
        point = std::make_unique<CKSPointRec>();
    }
    return whole;
}

int ListPoints(CDaoDatabase* db, const std::vector<std::string>& args)
{
    CString where;
    if (args.size() == 2) {
        UINT code = KSDB_OK;
        if (!PanelExists(db, args[1], code))
            return Fail(code == KSDB_OK ? CString("no panel '") + args[1].c_str() + "' in " + args[0].c_str()
                                        : ErrorText(code));
        where = "PanelName = " + KSDBQuoteLiteral(args[1].c_str());
    }
    CKSDBSet set(db);
    if (const UINT code = set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot,
                                   where.IsEmpty() ? nullptr : where.GetString(), "PanelName, TagName"))
        return Fail(ErrorText(code));
    std::printf("Panel\tTag Name\tDevice\tAddress\tData Type\n");
    UINT failure = KSDB_OK;
    const bool whole = PrintPoints(set, args[0].c_str(), failure);
    set.Close();
    if (failure != KSDB_OK)
        return Fail(ErrorText(failure));
    return whole ? 0 : 1;
}

int RunPoints(const std::vector<std::string>& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: vantrel %s\n", kUsage);
        return 0;
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CDaoDatabase* db = nullptr;
    if (const UINT code = KSDBConnectToDatabase(db, args[0].c_str()); code != KSDB_OK && code != KSDB_OLD_VERSION) {
        if (db)
            KSDBDisconnectFromDatabase(db);
        return Fail(CString(args[0].c_str()) + ": " + ErrorText(code));
    }
    const int result = ListPoints(db, args);
    KSDBDisconnectFromDatabase(db);
    return result;
}

}  // namespace

KS_HOST_COMMAND("points", kUsage, RunPoints);
