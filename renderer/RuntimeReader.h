// CRuntimeDatabase: reads single records from the packed record files of a
// prepared panel ("DB%04d.zdb" with their index files), for the renderer's
// runtime viewer.
#pragma once

#include "afx/afx.h"
#include "include/PanelInfo.h"

class CKSRecord;

class CRuntimeDatabase : public CObject {
public:
    // The runtime location of the installation's settings with "/10/" added; no
    // folder at all when the setting is missing.
    explicit CRuntimeDatabase(EScreenType type);
    // Reads from `folder` itself (a prepared panel folder).
    CRuntimeDatabase(EScreenType type, const char* folder);
    ~CRuntimeDatabase() override = default;

    // Fills `record` with record `id` of packed database number `database`
    // (database 1 is DB0001.zdb): 0, -1 for a null record or the id 0, else the
    // packed file's status. Without a folder nothing is read and the status is
    // a bad path.
    int ReadRecord(CKSRecord* record, int database, DWORD id);

    const CString& GetFolder() const { return m_Folder; }
    EScreenType GetPanelType() const { return m_PanelType; }
    // The file name of a packed database number.
    static CString FileName(int database);

private:
    EScreenType m_PanelType;
    CString m_Folder;
};
