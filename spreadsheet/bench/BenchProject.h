// The benchmarks' project: a fresh database in a folder of its own under /tmp, with
// n points of the panel Line1 (Tag00000 ..., each with an address, a description
// and two message texts).
#pragma once

#include "database/KSDB.h"
#include "database/KSPointRec.h"

#include <cstdlib>
#include <string>

// Creates the folder and the database; the folder's path.
inline std::string CreateBenchProject(const char* prefix, int points, CDaoDatabase*& db)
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
        point->m_DeviceName = "Plc1";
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
