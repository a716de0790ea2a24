// vantrel points <project> [<panel>]: the points of a project, or of one panel,
// with their device, external address and data type, without the editors.
#include "GuiHost.h"
#include "HostCommand.h"
#include "database/KSDB.h"
#include "database/KSPanelRec.h"
#include "database/KSPointRec.h"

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

// The records of a multi-record read belong to the caller.
struct SOwnedRecords {
    KSDBRecordList list;
    ~SOwnedRecords()
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
};

bool PanelExists(CDaoDatabase* db, const std::string& panel, UINT& code)
{
    CKSPanelRec record;
    record.m_TagName = panel.c_str();
    int found = 0;
    code = KSDBFindRecord(db, found, &record);
    return code == KSDB_OK && found;
}

void PrintPoint(const CKSPointRec& point)
{
    const CString type = CKSPointRec::GetDataTypeName(point.m_DataType);
    std::printf("%s\t%s\t%s\t%s\t%s\n", TextForTerminal(point.m_PanelName).c_str(),
                TextForTerminal(point.m_TagName).c_str(), TextForTerminal(point.m_DeviceName).c_str(),
                TextForTerminal(point.m_Address).c_str(),
                type.IsEmpty() ? std::to_string(static_cast<long>(point.m_DataType)).c_str()
                               : TextForTerminal(type).c_str());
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
    SOwnedRecords records;
    const UINT code = KSDBReadRecords(db, records.list, RUNTIME_CLASS(CKSPointRec),
                                      where.IsEmpty() ? nullptr : where.GetString(), "PanelName, TagName", nullptr,
                                      nullptr);
    if (code != KSDB_OK && code != KSDB_NO_RECORD)
        return Fail(ErrorText(code));
    std::printf("Panel\tTag Name\tDevice\tAddress\tData Type\n");
    for (POSITION pos = records.list.GetHeadPosition(); pos;) {
        if (const auto* point = dynamic_cast<const CKSPointRec*>(records.list.GetNext(pos)))
            PrintPoint(*point);
    }
    return 0;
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
