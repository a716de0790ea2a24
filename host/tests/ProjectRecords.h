// What a project holds, as text: every record of every table dumped, so that a test
// can tell that a refused change left the project as it was.
#pragma once

#include "RoadFixture.h"
#include "database/KSImageRec.h"
#include "database/KSPanelRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "database/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"
#include "toolmere/AutoPtr.h"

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
