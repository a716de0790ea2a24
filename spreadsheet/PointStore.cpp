// The point store: loading, keyed rows, the delete list and the transactional save;
// the registry of the open sheets' stores.
#include "PointStore.h"

#include "GridellaStrings.h"
#include "PointCsv.h"
#include "dao/DaoFold.h"
#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "database/KSDBSet.h"
#include "records/KSPointRec.h"
#include "include/PanelInfo.h"
#include "include/PanelTypeCheck.h"
#include "larkpost/UiServices.h"
#include "toolmere/MessagePump.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

constexpr int kProgressStep = 100;

CAnPointContainer* AsPointRow(CItemContainer* row)
{
    return row && row->IsKindOf(RUNTIME_CLASS(CAnPointContainer)) ? static_cast<CAnPointContainer*>(row) : nullptr;
}

void FreeRecords(KSDBRecordList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Runs a DAO step that reports failure by exception; its status code otherwise 0.
template <class Step>
UINT DaoStep(Step&& step)
{
    try {
        step();
        return KSDB_OK;
    } catch (CException* e) {
        return KSDBCodeFromException(e);
    }
}

// Reads the key columns (no blob) of the stored points the condition selects; calls
// `take` with the tag, panel and device of each.
template <class Take>
UINT ReadStoredKeys(CDaoDatabase* db, const CString& where, Take&& take)
{
    if (!db)
        return KSDB_NULL_HANDLE;
    CKSDBSet set(db);
    const CString statement = "SELECT TagName, PanelName, DeviceName FROM CKSPointRec WHERE " + where;
    if (UINT code = set.OpenSQL(RUNTIME_CLASS(CKSPointRec), dbOpenForwardOnly, statement))
        return code;
    UINT code = DaoStep([&] {
        for (; !set.IsEOF(); set.MoveNext())
            take(set.GetFieldValue(0).GetText(), set.GetFieldValue(1).GetText(), set.GetFieldValue(2).GetText());
    });
    set.Close();
    return code;
}

bool SameNameNoCase(const CString& a, const CString& b) { return DaoFoldNoCase(a) == DaoFoldNoCase(b); }

}  // namespace

// What a save-only import keeps between its check and its save: the file, still
// open, the answers it read with, and what its points add to each panel.
struct CPointStore::SStreamedImport {
    CPointCsvFile file;
    CString sheetPanel, sheetDevice;
    LONG sheetPanelType = -1;
    std::map<std::string, LONG> types;
    SImportKeys keys;
    std::unordered_set<std::string> leaving;
    int added = 0;
    // The points left out, their keys being stored already.
    int skipped = 0;
    // The panels of the added points, in the order they came, each with its
    // internal points among them.
    struct SPanel {
        CString name;
        int internal = 0;
    };
    std::vector<SPanel> panels;
    std::unordered_map<std::string, size_t> panelIndex;
    // Why the save's reading failed, shown in place of the status code's text.
    CString failure;
};

CPointStore::CPointStore(CSheetOwner* owner) : m_pOwner(owner) {}

template <class Visit>
void CPointStore::ForEachPoint(Visit&& visit) const
{
    for (CItemContainer* row : m_rows.Rows())
        if (CAnPointContainer* pointRow = AsPointRow(row))
            if (CKSPointRec* point = pointRow->GetPoint())
                visit(point, row->m_dwStored != 0);
}

CPointStore::~CPointStore() = default;

CDaoDatabase* CPointStore::Database() const
{
    CZELSimple* record = m_pOwner ? m_pOwner->GetRecord() : nullptr;
    return record ? record->database : nullptr;
}

int CPointStore::NotifyHost(int code, void* payload) { return m_pOwner ? m_pOwner->NotifyHost(code, payload) : 0; }

void CPointStore::ShowError(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code) || text.IsEmpty())
        text.Format("Database error %u", code);
    GetUiServices().MessageBox(text, kGridellaCaption, MB_OK);
}

void CPointStore::ReadProgress(unsigned long index, CKSRecord*, void* context)
{
    auto* store = static_cast<CPointStore*>(context);
    if (!store || !store->m_pProgress || (index + 1) % kProgressStep != 0)
        return;
    if (store->m_loadRange.open && store->m_pProgress->ShowsNextStep())
        store->CountLoadRange(index + 1 - kProgressStep);
    store->m_pProgress->StepIt();
}

void CPointStore::CountLoadRange(unsigned long read)
{
    // The count runs beside the open read on the one connection; an error is shown
    // once the read is over, not from inside it.
    m_loadRange.open = false;
    UINT count = 0;
    m_loadRange.error = KSDBCountRecords(Database(), count, RUNTIME_CLASS(CKSPointRec), m_loadRange.filter);
    m_loadRange.count = count;
    m_pProgress->SetRange32(0, static_cast<int>(count));
    m_pProgress->SetPos(static_cast<int>(read));
}

// ---- loading ----------------------------------------------------------------

bool CPointStore::AdjustToPanel(CKSRecord* record)
{
    if (!record || !record->IsKindOf(RUNTIME_CLASS(CKSPointRec)))
        return false;
    auto* point = static_cast<CKSPointRec*>(record);
    // A run of points of one panel asks the host once. The answer is kept for one
    // load only, so that a panel whose type changed in between is asked again.
    if (!m_bTypeKnown || point->m_PanelName != m_strTypePanel) {
        SAppScreenTypeQuery query;
        query.panel = point->m_PanelName;
        NotifyHost(APPN_GETSCREENTYPE, &query);
        m_strTypePanel = point->m_PanelName;
        m_nTypeOfPanel = query.screenType;
        m_bTypeKnown = true;
    }
    // A type that is none of the suite's fits the point to nothing: it stays as
    // stored rather than shedding what a text panel's model would not hold.
    if (m_nTypeOfPanel != static_cast<int>(EScreenType::eNone) && !IsSuitePanelType(m_nTypeOfPanel))
        return false;
    return point->SetPanelType(static_cast<EScreenType>(m_nTypeOfPanel));
}

BOOL CPointStore::LoadPoints(CSheetProgress* progress)
{
    CWaitCursor wait;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pProgress = progress;
    ProcessWindowMessages();

    CZELSimple* record = m_pOwner ? m_pOwner->GetRecord() : nullptr;
    CDaoDatabase* db = Database();
    CString filter;
    if (record && !record->pointFilter.IsEmpty())
        filter = record->pointFilter;
    else
        filter.Format("DeviceName<>'%s'", KS_SYSTEM_DEVICE);
    const CString order = record ? record->sortOrder : CString();

    // The bar's range is the count of the points the filter takes, a second walk
    // over every point of the project whatever the filter (no index leads with a
    // panel). A bar that does not draw the next step lets it wait: the count runs at
    // the first step that is seen, and a load that is over before (within a frame)
    // takes its range from the points it read.
    m_loadRange = SOpenRange();
    if (progress) {
        if (progress->ShowsNextStep()) {
            const UINT counted = KSDBCountRecords(db, m_loadRange.count, RUNTIME_CLASS(CKSPointRec), filter);
            if (counted != KSDB_OK)
                ShowError(counted);
            progress->SetRange32(0, static_cast<int>(m_loadRange.count));
        } else {
            m_loadRange.open = true;
            m_loadRange.filter = filter;
            progress->SetRange32(0, std::numeric_limits<int>::max());
        }
        progress->SetStep(kProgressStep);
    }

    // The progress callback only steps the bar, so the rows come in one forward walk.
    KSDBRecordList list;
    UINT code = KSDBReadRecordsForward(db, list, RUNTIME_CLASS(CKSPointRec), filter,
                                       order.IsEmpty() ? nullptr : order.GetString(), &CPointStore::ReadProgress, this);
    const bool rangeOpen = std::exchange(m_loadRange.open, false);
    if (m_loadRange.error != KSDB_OK)
        ShowError(m_loadRange.error);
    if (code != KSDB_OK) {
        FreeRecords(list);
        m_nLoadedCount = -1;
        ShowError(code);
        return FALSE;
    }
    if (progress) {
        if (rangeOpen) {
            m_loadRange.count = static_cast<UINT>(list.GetCount());
            progress->SetRange32(0, static_cast<int>(m_loadRange.count));
        }
        progress->SetPos(static_cast<int>(m_loadRange.count));
    }
    m_nLoadedCount = static_cast<LONG>(list.GetCount());
    if (m_nLoadedCount <= 0)
        return FALSE;

    m_bTypeKnown = false;
    int changed = 0;
    m_rows.Reserve(m_rows.GetCount() + static_cast<int>(m_nLoadedCount));
    while (!list.IsEmpty()) {
        std::unique_ptr<CKSRecord> read(list.RemoveHead());
        if (!read->IsKindOf(RUNTIME_CLASS(CKSPointRec)))
            continue;
        auto* point = static_cast<CKSPointRec*>(read.get());
        if (AdjustToPanel(point))
            ++changed;
        m_strLastPanel = point->m_PanelName;
        // The database's keys are unique without regard to case, as the rows' are,
        // so a refusal is not expected; the record is freed rather than lost track of.
        if (AddStoredRow(point))
            read.release();
    }
    if (changed > 0) {
        CString text;
        text.Format(GridellaString(IDS_INCOMPATIBLE_DATA), changed);
        GetUiServices().MessageBox(text, kGridellaCaption, MB_OK | MB_ICONINFORMATION);
    }
    return TRUE;
}

// ---- rows -------------------------------------------------------------------

CAnPointContainer* CPointStore::FindRow(const CString& tag, const CString& panel) const
{
    return AsPointRow(m_rows.Lookup(MakeRowKey(panel, tag)));
}

BOOL CPointStore::AddPoint(const CString& tag, const CString& panel, CSheetOwner* owner, CKSPointRec* point,
                           int position, LONG panelType)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CString key = MakeRowKey(panel, tag);
    if (m_rows.Lookup(key))
        return FALSE;
    auto* row = new CAnPointContainer(tag, owner, point, panelType);
    m_rows.InsertAt(position, row);
    m_rows.SetKey(key, row);
    m_pCurrent = row;
    return TRUE;
}

bool CPointStore::AddStoredRow(CKSPointRec* point)
{
    return AddStoredRow(point, MakeRowKey(point->m_PanelName, point->m_TagName));
}

bool CPointStore::AddStoredRow(CKSPointRec* point, CString key)
{
    // The row is made before its key is entered, so that the key costs one probe of
    // the index. A row that is not kept gives its point back: the caller keeps it.
    auto row = std::make_unique<CAnPointContainer>(point->m_TagName, m_pOwner, point, point->m_PanelType);
    bool added = false;
    try {
        added = m_rows.Add(std::move(key), row.get());
    } catch (...) {
        row->DetachPoint();
        throw;
    }
    if (!added) {
        row->DetachPoint();
        return false;
    }
    row->m_dwStored = 1;
    m_pCurrent = row.release();
    return true;
}

BOOL CPointStore::FindPoint(const CString& tag, const CString& panel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_rows.Lookup(MakeRowKey(panel, tag)) != nullptr;
}

BOOL CPointStore::SelectPoint(const CString& tag, const CString& panel)
{
    CItemContainer* row = m_rows.Lookup(MakeRowKey(panel, tag));
    if (!row)
        return FALSE;
    m_pCurrent = row;
    return TRUE;
}

BOOL CPointStore::SelectIndex(int index)
{
    CItemContainer* row = m_rows.GetAt(index);
    if (!row)
        return FALSE;
    m_pCurrent = row;
    return TRUE;
}

BOOL CPointStore::RemoveAt(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CItemContainer* row = m_rows.RemoveAt(index);
    if (!row)
        return FALSE;
    if (CAnPointContainer* pointRow = AsPointRow(row)) {
        if (CKSPointRec* point = pointRow->DetachPoint()) {
            m_rows.RemoveKey(MakeRowKey(point->m_PanelName, point->m_TagName));
            m_deleteList.emplace_back(point);
        }
    }
    delete row;
    m_pCurrent = nullptr;
    return TRUE;
}

BOOL CPointStore::InsertRowBefore(CItemContainer* row, const CString& tag, const CString& panel, const CString& newTag,
                                  const CString& newPanel)
{
    CAnPointContainer* before = FindRow(tag, panel);
    if (!before)
        return FALSE;
    m_rows.SetKey(MakeRowKey(newPanel, newTag), row);
    m_rows.InsertAt(m_rows.IndexOf(before), row);
    return TRUE;
}

BOOL CPointStore::ExistsInDatabase(const CString& tag, const CString& panel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CKSPointRec probe;
    probe.m_TagName = tag;
    probe.m_PanelName = panel;
    int found = 0;
    UINT code = KSDBFindRecord(Database(), found, &probe);
    if (code != KSDB_OK) {
        ShowError(code);
        return FALSE;
    }
    return found ? TRUE : FALSE;
}

BOOL CPointStore::MarkRow(const CString& tag, const CString& panel, DWORD stored)
{
    CItemContainer* row = m_rows.Lookup(MakeRowKey(panel, tag));
    if (!row)
        return FALSE;
    row->m_dwStored = stored;
    return TRUE;
}

BOOL CPointStore::SetStoredMark(const CString& tag, const CString& panel) { return MarkRow(tag, panel, 1); }

BOOL CPointStore::ClearStoredMark(const CString& tag, const CString& panel) { return MarkRow(tag, panel, 0); }

void CPointStore::MarkAllStored()
{
    m_deleteList.clear();
    m_pStreamed.reset();
    for (CItemContainer* row : m_rows.Rows())
        row->m_dwStored = 1;
}

BOOL CPointStore::IsModified() const
{
    if (!m_deleteList.empty() || m_pStreamed)
        return TRUE;
    const auto& rows = m_rows.Rows();
    return std::any_of(rows.begin(), rows.end(), [](const CItemContainer* row) { return row->m_dwStored == 0; })
               ? TRUE
               : FALSE;
}

int CPointStore::CountInternalPoints(const CString& panel, bool changedOnly) const
{
    int count = 0;
    ForEachPoint([&](const CKSPointRec* point, bool stored) {
        if (point->m_DeviceName != KS_INTERNAL_DEVICE || point->m_PanelName.CompareNoCase(panel) != 0)
            return;
        if (changedOnly && stored)
            return;
        ++count;
    });
    // The points of a save-only import are stored only by the next save.
    if (m_pStreamed)
        for (const auto& panelPoints : m_pStreamed->panels)
            if (panelPoints.name.CompareNoCase(panel) == 0)
                count += panelPoints.internal;
    return count;
}

void CPointStore::ClearAllRows()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (int i = m_rows.GetCount() - 1; i >= 0; --i) {
        CItemContainer* row = m_rows.RemoveAt(i);
        if (CAnPointContainer* pointRow = AsPointRow(row))
            if (CKSPointRec* point = pointRow->DetachPoint())
                m_deleteList.emplace_back(point);
        delete row;
    }
    // The points of an import not saved yet were never stored: there is nothing to delete.
    m_pStreamed.reset();
    m_rows.DeleteAll();
    m_pCurrent = nullptr;
}

void CPointStore::Rekey(CAnPointContainer* row, const CString& oldKey, const CString& newTag, const CString* newPanel)
{
    CKSPointRec* point = row->GetPoint();
    m_rows.RemoveKey(oldKey);
    auto copy = std::make_unique<CKSPointRec>();
    AssignThroughArchive(copy.get(), point);
    m_deleteList.push_back(std::move(copy));
    if (newTag != point->m_TagName)
        point->m_TagName = newTag;
    if (newPanel && *newPanel != point->m_PanelName)
        point->m_PanelName = *newPanel;
    m_rows.SetKey(MakeRowKey(point->m_PanelName, point->m_TagName), row);
    m_pCurrent = row;
}

void CPointStore::RenameRowTag(const CString& oldTag, const CString& newTag, const CString& panel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CString key = MakeRowKey(panel, oldTag);
    CAnPointContainer* row = AsPointRow(m_rows.Lookup(key));
    if (!row || !row->GetPoint() || m_rows.IndexOf(row) < 0)
        return;
    Rekey(row, key, newTag, nullptr);
}

BOOL CPointStore::ChangeRowKey(const CString& tag, const CString& panel, const CString& newTag,
                               const CString& newPanel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CString key = MakeRowKey(panel, tag);
    CItemContainer* found = m_rows.Lookup(key);
    if (!found)
        return FALSE;
    CAnPointContainer* row = AsPointRow(found);
    if (row && row->GetPoint() && m_rows.IndexOf(row) >= 0)
        Rekey(row, key, newTag, &newPanel);
    return TRUE;
}

bool CPointStore::GetRowPoint(int index, CKSPointRec*& point) const
{
    CAnPointContainer* row = AsPointRow(m_rows.GetAt(index));
    if (!row)
        return false;
    point = row->GetPoint();
    return true;
}

void CPointStore::SwapRows(int i, int j)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_rows.Swap(i, j);
}

bool CPointStore::ReorderRows(const std::vector<int>& order)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_rows.Reorder(order);
}

// ---- saving -----------------------------------------------------------------

UINT CPointStore::DeleteListed(CDaoDatabase* db)
{
    // One record at a time, without consuming the list: should a later step fail,
    // the transaction is rolled back and the list must still be there.
    for (const auto& point : m_deleteList) {
        UINT code = KSDBDeleteRecord(db, point.get());
        // Never stored (added and removed again), or already deleted under an
        // earlier key of the same row: nothing to do.
        if (code == KSDB_OK || code == KSDB_DELETE_NOT_FOUND)
            continue;
        return code;
    }
    return KSDB_OK;
}

UINT CPointStore::WriteRows(CDaoDatabase* db)
{
    KSDBRecordList writeList;
    ForEachPoint([&](CKSPointRec* point, bool) { writeList.AddTail(point); });
    const int total = static_cast<int>(writeList.GetCount()) + (m_pStreamed ? m_pStreamed->added : 0);
    if (m_pProgress) {
        m_pProgress->SetRange32(0, total);
        m_pProgress->SetStep(kProgressStep);
    }
    ProcessWindowMessages();
    UINT code = KSDB_OK;
    if (!writeList.IsEmpty())
        code = KSDBWriteRecords(db, writeList, RUNTIME_CLASS(CKSPointRec), &CPointStore::ReadProgress, this);
    if (code == KSDB_OK && m_pStreamed)
        code = WriteStreamed(db);
    if (code == KSDB_OK && m_pProgress)
        m_pProgress->SetPos(total);
    return code;
}

UINT CPointStore::SavePoints(CSheetProgress* progress)
{
    CWaitCursor wait;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pProgress = progress;
    m_bSaveAccepted = 0;
    CDaoDatabase* db = Database();
    if (!db) {
        ShowError(KSDB_NULL_HANDLE);
        return KSDB_NULL_HANDLE;
    }
    // A streamed import writes a whole file's points in this one transaction: through
    // the rollback journal, each page is written once.
    UINT status = DaoStep([&] {
        if (m_pStreamed)
            db->BeginBulkTrans();
        else
            db->BeginTrans();
    });
    if (status != KSDB_OK) {
        ShowError(status);
        return status;
    }
    auto rollback = [&] { DaoStep([&] { db->Rollback(); }); };

    // Before the deletions, so that a system point deleted by this save is still
    // one that no row may take the place of.
    bool systemKept = true;
    status = CheckSystemPoints(db, systemKept);
    if (status != KSDB_OK || !systemKept) {
        rollback();
        if (status != KSDB_OK)
            ShowError(status);
        return status;
    }
    status = DeleteListed(db);
    if (status != KSDB_OK) {
        rollback();
        ShowError(status);
        return status;
    }
    if (!CheckInternalPointLimits()) {
        rollback();
        return KSDB_OK;
    }
    m_bSaveAccepted = 1;
    status = WriteRows(db);
    if (status == KSDB_OK)
        status = DaoStep([&] { db->CommitTrans(); });
    if (status != KSDB_OK) {
        if (db->GetTransactionDepth() > 0)
            rollback();
        if (m_pStreamed && !m_pStreamed->failure.IsEmpty())
            GetUiServices().MessageBox(m_pStreamed->failure, kGridellaCaption, MB_OK);
        else
            ShowError(status);
        return status;
    }
    MarkAllStored();
    return KSDB_OK;
}

UINT CPointStore::CheckSystemPoints(CDaoDatabase* db, bool& kept)
{
    kept = true;
    std::unordered_set<std::string> system;
    const UINT code =
        ReadStoredKeys(db, "DeviceName = " + KSDBQuoteLiteral(KS_SYSTEM_DEVICE),
                       [&](const CString& tag, const CString& panel, const CString&) {
                           system.insert(MakeRowKey(panel, tag).str());
                       });
    if (code != KSDB_OK || system.empty())
        return code;
    // The sheet of every panel but the system's never shows these points, so a row
    // of the same key (imported, pasted, filled or typed) would silently replace one.
    constexpr int kLinesShown = 10;
    CString message;
    int found = 0;
    ForEachPoint([&](const CKSPointRec* point, bool) {
        if (point->IsSystem() || !system.count(MakeRowKey(point->m_PanelName, point->m_TagName).str()))
            return;
        if (++found <= kLinesShown) {
            CString line;
            line.Format(GridellaString(IDS_SYSTEM_POINT_KEY), point->m_TagName.GetString(),
                        point->m_PanelName.GetString());
            message += line;
        }
    });
    if (found == 0)
        return KSDB_OK;
    if (found > kLinesShown) {
        CString more;
        more.Format("... and %d more\n", found - kLinesShown);
        message += more;
    }
    message += GridellaString(IDS_NOTHING_SAVED);
    GetUiServices().MessageBox(message, kGridellaCaption, MB_OK | MB_ICONEXCLAMATION);
    kept = false;
    return KSDB_OK;
}

DWORD CPointStore::StoredInternalPointsOutsideSheet(CDaoDatabase* db, const CString& panel)
{
    CString where;
    where.Format("PanelName=%s AND DeviceName=%s", KSDBQuoteLiteral(panel).GetString(),
                 KSDBQuoteLiteral(KS_INTERNAL_DEVICE).GetString());
    KSDBRecordList stored;
    UINT code = KSDBReadRecords(db, stored, RUNTIME_CLASS(CKSPointRec), where, nullptr, nullptr, nullptr);
    DWORD count = 0;
    if (code != KSDB_OK) {
        CString reason, text;
        if (!KSDBGetErrCodeMessage(reason, code))
            reason.Format("%u", code);
        text.Format("Failed to count internal points due to database error: '%s'", reason.GetString());
        GetUiServices().MessageBox(text, kGridellaCaption, MB_OK);
    } else {
        // A stored point that is a row of the sheet is counted with the sheet's rows.
        for (POSITION pos = stored.GetHeadPosition(); pos;) {
            auto* point = static_cast<CKSPointRec*>(stored.GetNext(pos));
            if (!m_rows.Lookup(MakeRowKey(point->m_PanelName, point->m_TagName)))
                ++count;
        }
    }
    FreeRecords(stored);
    return count;
}

bool CPointStore::CheckInternalPointLimits()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<CString> panels;
    std::set<CString> seen;
    // A run of one panel's points is folded once.
    const CString* lastPanel = nullptr;
    ForEachPoint([&](const CKSPointRec* point, bool) {
        if (point->m_PanelName.IsEmpty() || (lastPanel && *lastPanel == point->m_PanelName))
            return;
        lastPanel = &point->m_PanelName;
        if (seen.insert(MakeRowKey(point->m_PanelName, "")).second)
            panels.push_back(point->m_PanelName);
    });
    if (m_pStreamed)
        for (const auto& panelPoints : m_pStreamed->panels)
            if (seen.insert(MakeRowKey(panelPoints.name, "")).second)
                panels.push_back(panelPoints.name);
    CDaoDatabase* db = Database();
    CString message;
    for (const CString& panel : panels) {
        DWORD count = StoredInternalPointsOutsideSheet(db, panel) + static_cast<DWORD>(CountInternalPoints(panel, false));
        SAppScreenTypeQuery query;
        query.panel = panel;
        NotifyHost(APPN_GETSCREENTYPE, &query);
        // Without the panel's type there is no limit to hold it to.
        if (query.screenType < 0)
            continue;
        SPanelInfo info;
        info.SetPanelType(static_cast<EScreenType>(query.screenType));
        const DWORD limit = static_cast<DWORD>(info.m_nMaxInternalPoints);
        if (count > limit) {
            CString line;
            line.Format(GridellaString(IDS_INTERNAL_LIMIT), panel.GetString(), static_cast<int>(limit),
                        static_cast<int>(count - limit));
            message += line;
        }
    }
    if (message.IsEmpty())
        return true;
    GetUiServices().MessageBox(message, kGridellaCaption, MB_OK);
    return false;
}

// ---- open sheets ------------------------------------------------------------

void COpenSheetRegistry::Register(DWORD sheetKey, CPointStore* store)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sheets[sheetKey].push_back(store);
}

void COpenSheetRegistry::Unregister(DWORD sheetKey, CPointStore* store)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_sheets.find(sheetKey);
    if (it == m_sheets.end())
        return;
    auto& stores = it->second;
    stores.erase(std::remove(stores.begin(), stores.end(), store), stores.end());
    if (stores.empty())
        m_sheets.erase(it);
}

COpenSheetRegistry& GetOpenSheetRegistry()
{
    static COpenSheetRegistry registry;
    return registry;
}

BOOL COpenSheetRegistry::IsTagUsedElsewhere(DWORD sheetKey, const CString& tag, CPointStore* store,
                                            const CString& panel)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_sheets.find(sheetKey);
    if (it == m_sheets.end())
        return FALSE;
    for (CPointStore* other : it->second)
        if (other != store && other->FindPoint(tag, panel))
            return TRUE;
    return FALSE;
}

// ---- the CSV point file -------------------------------------------------------

BOOL CPointStore::ExportPointsTo(const char* path, CString& error)
{
    CWaitCursor wait;
    std::vector<const CKSPointRec*> points;
    points.reserve(static_cast<size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        CKSPointRec* point = nullptr;
        if (GetRowPoint(i, point) && point)
            points.push_back(point);
    }
    return WritePointCsv(path, points, error);
}

void CPointStore::ExportPoints()
{
    CString path;
    if (!GetUiServices().FileDialog(UiFileDialog::Save, nullptr, "CSV (*.CSV)|*.CSV||", path))
        return;
    if (path.Find('.', path.ReverseFind('/') + 1) < 0)
        path += ".csv";
    CString error;
    if (!ExportPointsTo(path, error))
        GetUiServices().MessageBox(error, kGridellaCaption, MB_OK);
}

void CPointStore::ImportPoints(CSheetProgress* progress, LONG sheetPanelType, const CString& sheetPanel,
                               const CString& sheetDevice)
{
    ProcessWindowMessages();
    CString path;
    if (!GetUiServices().FileDialog(UiFileDialog::Open, nullptr, "CSV (*.CSV)|*.CSV||", path))
        return;
    int added = 0;
    CString error;
    if (!ImportPointsFrom(path, progress, sheetPanelType, sheetPanel, sheetDevice, added, error))
        GetUiServices().MessageBox(error, kGridellaCaption, MB_OK);
}

namespace {

// An import's bar over the file's bytes (a range that fits an int), moved at most
// every 64 KiB and at the end, so that the window's messages are seen meanwhile.
class CFileBar {
public:
    explicit CFileBar(CSheetProgress* bar) : m_bar(bar) {}
    void operator()(unsigned long long done, unsigned long long size)
    {
        if (!m_bar)
            return;
        if (!m_ranged) {
            while ((size >> m_shift) > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
                ++m_shift;
            m_bar->SetRange32(0, static_cast<int>(size >> m_shift));
            m_bar->SetStep(1);
            m_ranged = true;
        }
        done = std::min(done, size);
        if (done - m_last < kMoveEvery && done < size)
            return;
        m_bar->SetPos(static_cast<int>(done >> m_shift));
        ProcessWindowMessages();
        m_last = done;
    }

private:
    static constexpr unsigned long long kMoveEvery = 64 * 1024;
    CSheetProgress* m_bar;
    bool m_ranged = false;
    unsigned m_shift = 0;
    unsigned long long m_last = 0;
};

}  // namespace

SPointCsvTarget CPointStore::ImportTarget(const CString& sheetPanel, const CString& sheetDevice, LONG sheetPanelType,
                                          std::map<std::string, LONG>& types)
{
    SPointCsvTarget target;
    target.panel = sheetPanel;
    target.device = sheetDevice;
    target.panelType = [this, sheetPanel, sheetPanelType, &types](const CString& panel) -> LONG {
        if (!sheetPanel.IsEmpty())
            return sheetPanelType;
        auto it = types.find(panel.str());
        if (it != types.end())
            return it->second;
        SAppScreenTypeQuery query;
        query.panel = panel;
        NotifyHost(APPN_GETSCREENTYPE, &query);
        return types[panel.str()] = query.screenType;
    };
    return target;
}

BOOL CPointStore::ImportPointsFrom(const char* path, CSheetProgress* progress, LONG sheetPanelType,
                                   const CString& sheetPanel, const CString& sheetDevice, int& added, CString& error)
{
    CWaitCursor wait;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pProgress = progress;
    added = 0;
    // Without rows or points of an earlier import no key can be taken already (the
    // file's keys are unique): a save-only store checks the file now and reads it
    // again as it saves, never holding every point.
    if (m_bSaveOnly && m_rows.GetCount() == 0 && !m_pStreamed)
        return ImportStreamed(path, progress, sheetPanelType, sheetPanel, sheetDevice, added, error);

    std::map<std::string, LONG> types;
    SPointCsvTarget target = ImportTarget(sheetPanel, sheetDevice, sheetPanelType, types);
    SImportKeys keys;
    target.check = [&](const CKSPointRec& point, CString& reason) {
        return CheckImportedPoint(point, sheetPanel.IsEmpty() ? target.panelType : nullptr, keys, reason);
    };
    std::vector<std::unique_ptr<CKSPointRec>> points;
    if (!ReadPointCsv(path, target, points, error, CFileBar(progress)))
        return FALSE;

    // A stored point counts as present whether the sheet shows it or not, unless the
    // save deletes it (the sheet was emptied before the import).
    std::unordered_set<std::string> leaving;
    for (const auto& point : m_deleteList)
        leaving.insert(MakeRowKey(point->m_PanelName, point->m_TagName).str());
    m_nLoadedCount = static_cast<LONG>(points.size());
    m_bTypeKnown = false;
    m_rows.Reserve(m_rows.GetCount() + static_cast<int>(points.size()));
    for (auto& owned : points) {
        CKSPointRec* point = owned.get();
        AdjustToPanel(point);
        m_strLastPanel = point->m_PanelName;
        // The row's key, made once: it is looked up among the stored keys and the rows.
        CString key = MakeRowKey(point->m_PanelName, point->m_TagName);
        if (!keys.stored.empty() && keys.stored.count(key.str()) && !leaving.count(key.str()))
            continue;
        // A key that is a row already keeps its row. The new row is marked stored,
        // as every row of an import is.
        if (!AddStoredRow(point, std::move(key)))
            continue;
        owned.release();
        ++added;
    }
    return TRUE;
}

BOOL CPointStore::ImportStreamed(const char* path, CSheetProgress* progress, LONG sheetPanelType,
                                 const CString& sheetPanel, const CString& sheetDevice, int& added, CString& error)
{
    auto run = std::make_unique<SStreamedImport>();
    if (!run->file.Open(path, error))
        return FALSE;
    run->sheetPanel = sheetPanel;
    run->sheetDevice = sheetDevice;
    run->sheetPanelType = sheetPanelType;
    SPointCsvTarget target = ImportTarget(sheetPanel, sheetDevice, sheetPanelType, run->types);
    SImportKeys& keys = run->keys;
    target.check = [&](const CKSPointRec& point, CString& reason) {
        return CheckImportedPoint(point, sheetPanel.IsEmpty() ? target.panelType : nullptr, keys, reason);
    };
    for (const auto& point : m_deleteList)
        run->leaving.insert(MakeRowKey(point->m_PanelName, point->m_TagName).str());
    LONG read = 0;
    CString lastPanel;
    SStreamedImport::SPanel* panel = nullptr;
    const auto take = [&](std::unique_ptr<CKSPointRec>& point, CString&) {
        ++read;
        lastPanel = point->m_PanelName;
        // The check has just looked the key up among the stored ones.
        if (keys.lastStored &&
            (run->leaving.empty() || !run->leaving.count(MakeRowKey(point->m_PanelName, point->m_TagName).str()))) {
            ++run->skipped;
            return;
        }
        ++run->added;
        // A run of one panel's points finds its panel once.
        if (!panel || panel->name != point->m_PanelName) {
            const std::string folded = MakeRowKey(point->m_PanelName, "").str();
            auto [it, isNew] = run->panelIndex.emplace(folded, run->panels.size());
            if (isNew)
                run->panels.push_back({point->m_PanelName, 0});
            panel = &run->panels[it->second];
        }
        if (point->m_DeviceName == KS_INTERNAL_DEVICE)
            ++panel->internal;
    };
    // The save reads every point again: this reading checks the lines and keeps
    // only the keys of each.
    if (!run->file.ReadPoints(target, true, take, error, CFileBar(progress), CPointCsvFile::EFields::eKeys))
        return FALSE;
    m_nLoadedCount = read;
    m_strLastPanel = lastPanel;
    added = run->added;
    if (run->added > 0)
        m_pStreamed = std::move(run);
    return TRUE;
}

bool CPointStore::IsStoredImportKey(const SStreamedImport& run, const CKSPointRec& point) const
{
    if (run.keys.stored.empty())
        return false;
    const std::string key = MakeRowKey(point.m_PanelName, point.m_TagName).str();
    return run.keys.stored.count(key) && !run.leaving.count(key);
}

UINT CPointStore::WriteStreamed(CDaoDatabase* db)
{
    SStreamedImport& run = *m_pStreamed;
    run.failure.Empty();
    CKSDBSet set(db);
    if (const UINT code = set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenTable, nullptr, nullptr))
        return code;
    // The second reading: every line was checked by the first, against the project
    // as it is, so only the points come again.
    SPointCsvTarget target = ImportTarget(run.sheetPanel, run.sheetDevice, run.sheetPanelType, run.types);
    m_bTypeKnown = false;
    UINT code = KSDB_OK;
    unsigned long written = 0;
    const auto write = [&](std::unique_ptr<CKSPointRec>& point, CString& reason) {
        if (run.skipped > 0 && IsStoredImportKey(run, *point))
            return;
        AdjustToPanel(point.get());
        code = set.WriteRecord(point.get());
        if (code != KSDB_OK) {
            reason = "the point could not be written";
            return;
        }
        ReadProgress(written++, point.get(), this);
    };
    CString error;
    const BOOL read = run.file.ReadPoints(target, false, write, error);
    set.Close();
    if (code != KSDB_OK)
        return code;
    if (!read || written != static_cast<unsigned long>(run.added) || !run.file.Unchanged()) {
        // The file changed between the check and the save: what it holds now was
        // never checked as a whole.
        run.failure.Format("%s: the file changed while it was being imported", run.file.Path().GetString());
        return KSDB_FILE_ERROR;
    }
    return KSDB_OK;
}

bool CPointStore::CheckImportedPoint(const CKSPointRec& point, const std::function<LONG(const CString&)>& panelType,
                                     SImportKeys& keys, CString& reason)
{
    const CString& panel = point.m_PanelName;
    // A file holds runs of points of one panel: the panel's folded name is made once a run.
    if (!keys.panelKnown || panel != keys.lastPanel) {
        keys.lastPanel = panel;
        keys.lastFolded = MakeRowKey(panel, "").str();
        keys.panelKnown = true;
    }
    const std::string& folded = keys.lastFolded;
    // A panel the project does not have would hold points that belong to nothing.
    if (panelType && panelType(panel) < 0) {
        reason.Format("field 3 (PanelName) no panel '%s' in the project", panel.GetString());
        return false;
    }
    // A run of points of one device is checked once.
    if (!point.IsInternal() && !(folded == keys.lastDevicePanel && point.m_DeviceName == keys.lastDevice)) {
        auto it = keys.devices.find(folded);
        if (it == keys.devices.end()) {
            SAppNameList list;
            list.name = panel;
            NotifyHost(APPN_GETDEVICES, &list);
            std::vector<CString> names;
            for (POSITION pos = list.names.GetHeadPosition(); pos;)
                names.push_back(list.names.GetNext(pos));
            it = keys.devices.emplace(folded, std::move(names)).first;
        }
        const auto& names = it->second;
        if (std::none_of(names.begin(), names.end(),
                         [&](const CString& name) { return SameNameNoCase(name, point.m_DeviceName); })) {
            reason.Format("field 4 (Device name) the panel '%s' has no device '%s'", panel.GetString(),
                          point.m_DeviceName.GetString());
            return false;
        }
        keys.lastDevicePanel = folded;
        keys.lastDevice = point.m_DeviceName;
    }
    // The stored keys of a panel are read once, when its first point comes.
    if (keys.panels.insert(folded).second) {
        const UINT code =
            ReadStoredKeys(Database(), "PanelName = " + KSDBQuoteLiteral(panel),
                           [&](const CString& tag, const CString& storedPanel, const CString& device) {
                               keys.stored[MakeRowKey(storedPanel, tag).str()] = device == KS_SYSTEM_DEVICE;
                           });
        if (code != KSDB_OK) {
            CString text;
            if (!KSDBGetErrCodeMessage(text, code) || text.IsEmpty())
                text.Format("database error %u", code);
            reason = "the stored points of the panel '" + panel + "' cannot be read: " + text;
            return false;
        }
    }
    keys.lastStored = false;
    if (keys.stored.empty())
        return true;
    auto stored = keys.stored.find(MakeRowKey(panel, point.m_TagName).str());
    keys.lastStored = stored != keys.stored.end();
    if (stored != keys.stored.end() && stored->second) {
        reason.Format("field 2 (Tagname) '%s' is a system point of the panel '%s'", point.m_TagName.GetString(),
                      panel.GetString());
        return false;
    }
    return true;
}
