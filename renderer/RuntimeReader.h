// CRuntimeDatabase: reads single records from the packed record files of a
// prepared panel ("DB%04d.zdb" with their index files), for the renderer's
// runtime viewer.
#pragma once

#include "afx/afx.h"
#include "include/PanelInfo.h"

#include <map>
#include <string>

class CKSPointRec;
class CKSRecord;
class CKSScreenRec;
struct SRecID;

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
    // Reads screen `id` as ReadRecord does, naming each point it shows by the name
    // its number has in the folder's points file, as the panel itself resolves them;
    // a number the points file lacks keeps the text form of the reference.
    int ReadScreen(CKSScreenRec* screen, DWORD id);
    // The point of that name among those a read screen named; false when none.
    bool ReadPoint(const CString& tag, CKSPointRec& point);

    const CString& GetFolder() const { return m_Folder; }
    EScreenType GetPanelType() const { return m_PanelType; }
    // The file name of a packed database number.
    static CString FileName(int database);

private:
    int Read(CKSRecord* record, int database, DWORD id, void (*callback)(CKSRecord*, const char*, CStringList&, SRecID&, void*),
             void* context);
    static void NamePoint(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context);
    // The name of point `number` of the points file; empty when it has none.
    CString PointName(DWORD number);

    EScreenType m_PanelType;
    CString m_Folder;
    // The points file's numbers and names met so far, both ways.
    std::map<DWORD, CString> m_PointNames;
    std::map<std::string, DWORD> m_PointNumbers;
};
