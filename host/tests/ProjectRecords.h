// What a project holds, as text: every record of every table dumped, so that a test
// can tell that a refused change left the project as it was; and the prepared files
// of a panel compared with those the stand-in panel received.
#pragma once

#include "RoadFixture.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"
#include "toolmere/AutoPtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Every record of every table, dumped, with each screen's number.
inline std::string AllRecords(CDaoDatabase* db)
{
    std::string all;
    for (CRuntimeClass* recordClass :
         {RUNTIME_CLASS(CKSPanelRec), RUNTIME_CLASS(CKSPointRec), RUNTIME_CLASS(CKSScreenRec),
          RUNTIME_CLASS(CKSScreenGroupRec), RUNTIME_CLASS(CKSScriptRec), RUNTIME_CLASS(CKSRecipeTemplate),
          RUNTIME_CLASS(CKSRecipeRec), RUNTIME_CLASS(CKSImageRec)}) {
        CAuTypedPtrList<CObList, CKSRecord*> records;
        const UINT code = KSDBReadRecords(db, records, recordClass, nullptr, nullptr, nullptr, nullptr);
        all += std::string(recordClass->m_lpszClassName) + " " + std::to_string(code) + "\n";
        for (POSITION pos = records.GetHeadPosition(); pos;) {
            CKSRecord* record = records.GetNext(pos);
            all += Dumped(*record);
            if (auto* screen = dynamic_cast<CKSScreenRec*>(record))
                all += "Order=" + std::to_string(screen->m_Order) + "\n";
        }
    }
    return all;
}

// The same of a project file that is not open.
inline std::string AllRecords(const std::string& path)
{
    CDaoDatabase* db = nullptr;
    if (KSDBConnectToDatabase(db, path.c_str()) != KSDB_OK)
        return "cannot open " + path;
    std::string all = AllRecords(db);
    KSDBDisconnectFromDatabase(db);
    return all;
}

// Every packed file ("DB...") of the prepared folder is at the panel, byte for byte;
// the number of files compared.
inline int ExpectFilesArrived(const std::filesystem::path& prepared, const std::string& atPanel)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(prepared)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("DB", 0) != 0)
            continue;
        ++files;
        EXPECT_EQ(ReadWhole(entry.path()), ReadWhole(atPanel + "/" + name)) << name;
    }
    return files;
}
