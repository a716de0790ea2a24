// The benchmarks' project: a fresh database in a folder of its own under /tmp, with
// n points of the panel Line1 (Tag00000 ..., each with an address, a description
// and two message texts), on the devices Plc1 ... Plc<devices> in turn; or n points
// of one of the mixes made from the sample project (database/bench/PointMixes.h),
// shown in the global view (every point but the system's, by tag).
#pragma once

#include "database/KSDB.h"
#include "database/bench/PointMixes.h"
#include "records/KSPointRec.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

// Creates the folder and the database; the folder's path.
inline std::string CreateBenchProject(const char* prefix, int points, CDaoDatabase*& db, int devices = 1)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const std::string dir = mkdtemp(pattern.data());
    KSDBInit();
    KSDBCreateDatabase(db, (dir + "/project.mdb").c_str());
    KSDBRecordList list;
    for (int i = 0; i < points; ++i) {
        auto* point = new CKSPointRec;
        point->m_TagName.Format("Tag%05d", i);
        point->m_PanelName = "Line1";
        point->m_DeviceName.Format("Plc%d", i % devices + 1);
        point->m_Address.Format("N7:%d", i);
        point->m_Description = "A point of the benchmark sheet";
        point->m_Messages.Add("Off");
        point->m_Messages.Add("On");
        list.AddTail(point);
    }
    KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr);
    while (!list.IsEmpty())
        delete list.RemoveHead();
    return dir;
}

// The project of n points of a mix; the folder's path.
inline std::string CreateMixProject(const char* prefix, int points, EPointMix mix, CDaoDatabase*& db)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const std::string dir = mkdtemp(pattern.data());
    KSDBInit();
    KSDBCreateDatabase(db, (dir + "/project.mdb").c_str());
    WritePointMix(db, mix, static_cast<unsigned>(points), dir);
    return dir;
}

// The global view's filter and order of a mix project's sheet.
inline constexpr const char* kMixSheetFilter = "DeviceName<>'__System__'";
inline constexpr const char* kMixSheetOrder = "TagName";

// The plain side of the figures: the rows of the sheet's filter and order (panel
// Line1 by tag) by one prepared SELECT into plain structs.
struct PlainRow {
    std::string tag, panel, device;
    std::vector<unsigned char> blob;
};

inline std::string PlainColumnText(sqlite3_stmt* select, int column)
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, column))) : std::string();
}

// `where` is the sheet's filter (a mix project's global view when given), the order by tag.
inline void PlainSelect(CDaoDatabase* db, std::vector<PlainRow>& rows, const char* where = "PanelName='Line1'")
{
    sqlite3_stmt* select = nullptr;
    const std::string sql =
        std::string("SELECT TagName, PanelName, DeviceName, Blob FROM CKSPointRec WHERE ") + where + " ORDER BY TagName";
    sqlite3_prepare_v2(db->GetHandle(), sql.c_str(), -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        PlainRow row{PlainColumnText(select, 0), PlainColumnText(select, 1), PlainColumnText(select, 2), {}};
        auto blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 3));
        row.blob.assign(blob, blob + sqlite3_column_bytes(select, 3));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
}

// The process's CPU time (every thread's): on a shared machine the steadier figure.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
