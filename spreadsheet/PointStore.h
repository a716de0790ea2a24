// CPointStore: the points of one sheet in memory, one row per point in grid order,
// loaded from the project database with the host's filter and order and saved back
// in one transaction. COpenSheetRegistry: the stores of the open sheets by project.
#pragma once

#include "GridRecords.h"
#include "PointCsv.h"
#include "SheetOwner.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/KSPointRec.h"
class CKSRecord;

class CPointStore {
public:
    explicit CPointStore(CSheetOwner* owner);
    ~CPointStore();
    CPointStore(const CPointStore&) = delete;
    CPointStore& operator=(const CPointStore&) = delete;

    // Reads the points of the host record's filter (every panel's points but the
    // system's when the filter is empty) in its sort order. TRUE when at least one
    // point was loaded.
    BOOL LoadPoints(CSheetProgress* progress);

    // FALSE, taking nothing over, when a row with the key (panel, tag) exists; else a
    // row for the point (null: a new point) before the row at `position` (-1 or past
    // the end: at the end), made current.
    BOOL AddPoint(const CString& tag, const CString& panel, CSheetOwner* owner, CKSPointRec* point, int position,
                  LONG panelType);
    BOOL FindPoint(const CString& tag, const CString& panel);
    BOOL SelectPoint(const CString& tag, const CString& panel);
    BOOL SelectIndex(int index);
    // The row at index goes; its point waits on the delete list for the next save.
    BOOL RemoveAt(int index);
    // Puts `row` (taken over) just before the point row (panel, tag), indexed under
    // (newPanel, newTag). FALSE, nothing taken, when there is no such row.
    BOOL InsertRowBefore(CItemContainer* row, const CString& tag, const CString& panel, const CString& newTag,
                         const CString& newPanel);
    BOOL ExistsInDatabase(const CString& tag, const CString& panel);
    BOOL SetStoredMark(const CString& tag, const CString& panel);
    BOOL ClearStoredMark(const CString& tag, const CString& panel);
    // After a save: the delete list is done with and every row matches the database.
    void MarkAllStored();
    // Points waiting for deletion or rows not stored.
    BOOL IsModified() const;
    int GetCount() const { return m_rows.GetCount(); }
    // Rows on the device "__Internal__" (exactly) of that panel (any case).
    int CountInternalPoints(const CString& panel, bool changedOnly) const;

    // Every row's point goes to the delete list; the sheet is empty.
    void ClearAllRows();
    // The row (panel, oldTag) takes newTag; its old record is deleted at the next save.
    void RenameRowTag(const CString& oldTag, const CString& newTag, const CString& panel);
    // The row (panel, tag) takes the new key; 1 when the row was found.
    BOOL ChangeRowKey(const CString& tag, const CString& panel, const CString& newTag, const CString& newPanel);
    bool GetRowPoint(int index, CKSPointRec*& point) const;
    void SwapRows(int i, int j);
    // Puts the rows in the order given: order[i] is the present index of the row that
    // becomes row i. Nothing moves unless order names every row exactly once.
    bool ReorderRows(const std::vector<int>& order);

    // Deletes the delete list's records, checks the internal-point limits and writes
    // every row, all in one transaction: a refused check or a failed step leaves the
    // database and the delete list as they were. 0 when written or refused by the
    // check (GetSaveAccepted tells which), else the failing step's code.
    UINT SavePoints(CSheetProgress* progress);
    // True when no panel of the sheet would hold more internal points than its panel
    // type allows; otherwise shows which panels are over and by how much.
    bool CheckInternalPointLimits();

    CItemContainer* GetCurrent() const { return m_pCurrent; }
    CStash& GetRows() { return m_rows; }
    CSheetOwner* GetOwner() const { return m_pOwner; }
    LONG GetLoadedCount() const { return m_nLoadedCount; }
    const CString& GetLastPanel() const { return m_strLastPanel; }
    BOOL GetSaveAccepted() const { return m_bSaveAccepted; }
    int GetDeleteCount() const { return static_cast<int>(m_deleteList.size()); }
    // Held by every locked operation; the CSV import takes it too.
    std::recursive_mutex& GetLock() { return m_lock; }

    // The CSV point file. ExportPoints and ImportPoints ask for the file and show what
    // went wrong; the ...To/...From forms take the path and hand the error back.
    void ExportPoints();
    BOOL ExportPointsTo(const char* path, CString& error);
    void ImportPoints(CSheetProgress* progress, LONG sheetPanelType, const CString& sheetPanel,
                      const CString& sheetDevice);
    // Under the store's lock: reads the whole file first, so that a file holding a bad
    // line adds nothing; then each point, fitted to its panel's type, becomes a row at
    // the end unless its (panel, tag) is a row already or a stored point that the
    // next save does not delete. sheetPanel and sheetDevice are empty in the global
    // view, where each line is read against its own panel's type. A line is refused
    // for a panel the host does not know (global view), a device its panel does not
    // have, or the tag of one of the panel's system points. `added` is the number of
    // rows made, or of points a save-only store keeps (the read ones are GetLoadedCount()).
    BOOL ImportPointsFrom(const char* path, CSheetProgress* progress, LONG sheetPanelType, const CString& sheetPanel,
                          const CString& sheetDevice, int& added, CString& error);

    // A store that imports once and saves (the command line, with no sheet to show
    // the points): the import checks the whole file and keeps it open, and the save
    // reads it again and writes each point as it comes, so that the points are never
    // all in memory (a file changed in between is refused at the save). Every check
    // and count of the import and the save is the same. Set before the import; an
    // import into a store that has rows already, or an import not saved yet, makes
    // rows as ever.
    void SetSaveOnly() { m_bSaveOnly = true; }

    // Steps the store's progress bar after every 100th record.
    static void ReadProgress(unsigned long index, CKSRecord* record, void* context);

private:
    // What an import has learnt of the project: the devices of each panel and the
    // stored keys (true for a system point) of the panels read so far.
    struct SImportKeys {
        std::unordered_map<std::string, std::vector<CString>> devices;
        std::unordered_set<std::string> panels;
        std::unordered_map<std::string, bool> stored;
        CString lastPanel;
        std::string lastFolded;
        bool panelKnown = false;
        // The last device found on a panel (the folded panel name).
        std::string lastDevicePanel;
        CString lastDevice;
        // Whether the last point checked has the key of a stored point.
        bool lastStored = false;
    };
    struct SStreamedImport;
    // The reader's view of the sheet an import goes to; `types` keeps the panel
    // types asked (global view).
    SPointCsvTarget ImportTarget(const CString& sheetPanel, const CString& sheetDevice, LONG sheetPanelType,
                                 std::map<std::string, LONG>& types);
    // A save-only store's import: the file checked whole and kept open for the save.
    BOOL ImportStreamed(const char* path, CSheetProgress* progress, LONG sheetPanelType, const CString& sheetPanel,
                        const CString& sheetDevice, int& added, CString& error);
    // Whether the import leaves the point out, its key being stored already.
    bool IsStoredImportKey(const SStreamedImport& run, const CKSPointRec& point) const;
    // The save's second reading of a save-only import, each point written as it comes.
    UINT WriteStreamed(CDaoDatabase* db);
    bool CheckImportedPoint(const CKSPointRec& point, const std::function<LONG(const CString&)>& panelType,
                            SImportKeys& keys, CString& reason);
    // `kept` false (the reason shown) when a row would be written over a stored system point.
    UINT CheckSystemPoints(CDaoDatabase* db, bool& kept);
    CAnPointContainer* FindRow(const CString& tag, const CString& panel) const;
    // A loaded point (taken over) as a stored row at the end, made current; false,
    // nothing taken, when its key is a row already.
    bool AddStoredRow(CKSPointRec* point);
    // The same under its row key made already (MakeRowKey of its panel and tag).
    bool AddStoredRow(CKSPointRec* point, CString key);
    BOOL MarkRow(const CString& tag, const CString& panel, DWORD stored);
    // Re-keys a row, keeping a copy of its point under the old key for deletion.
    void Rekey(CAnPointContainer* row, const CString& oldKey, const CString& newTag, const CString* newPanel);
    CDaoDatabase* Database() const;
    int NotifyHost(int code, void* payload);
    void ShowError(UINT code);
    UINT DeleteListed(CDaoDatabase* db);
    UINT WriteRows(CDaoDatabase* db);
    // Internal points stored for the panel under keys that are no row of the sheet.
    DWORD StoredInternalPointsOutsideSheet(CDaoDatabase* db, const CString& panel);
    bool AdjustToPanel(CKSRecord* record);
    // Calls visit(point, stored) for the point of every row (a save-only import's
    // points are counted apart and read again by the save).
    template <class Visit>
    void ForEachPoint(Visit&& visit) const;

    CSheetOwner* m_pOwner;
    CItemContainer* m_pCurrent = nullptr;
    CStash m_rows;
    mutable std::recursive_mutex m_lock;
    CSheetProgress* m_pProgress = nullptr;
    // A load's count for its progress range, while it waits for a step that is seen.
    struct SOpenRange {
        bool open = false;
        CString filter;
        UINT count = 0;
        UINT error = 0;
    } m_loadRange;
    void CountLoadRange(unsigned long read);
    LONG m_nLoadedCount = 0;
    CString m_strLastPanel;
    std::vector<std::unique_ptr<CKSPointRec>> m_deleteList;
    bool m_bSaveOnly = false;
    // A save-only import into an empty store: checked, its points read again by the save.
    std::unique_ptr<SStreamedImport> m_pStreamed;
    BOOL m_bSaveAccepted = 0;
    // The panel type answered for the last panel name during this load.
    CString m_strTypePanel;
    int m_nTypeOfPanel = -1;
    bool m_bTypeKnown = false;
};

// The point stores of the open sheets, by the host's sheet key (one key per project).
class COpenSheetRegistry {
public:
    void Register(DWORD sheetKey, CPointStore* store);
    void Unregister(DWORD sheetKey, CPointStore* store);
    // Whether another store of the key has the row (panel, tag).
    BOOL IsTagUsedElsewhere(DWORD sheetKey, const CString& tag, CPointStore* store, const CString& panel);

private:
    std::mutex m_lock;
    std::map<DWORD, std::vector<CPointStore*>> m_sheets;
};

// The one registry of the process: every sheet of a plug-in instance shares it.
COpenSheetRegistry& GetOpenSheetRegistry();
