// The pack callback of a preparation: references between records become record
// numbers in the prepared files.
#include "Ferrydock.h"

#include "FerrydockTransfer.h"
#include "TransferStrings.h"
#include "database/KSDB.h"
#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"

#include <utility>

// The kind a message calls a referring record by; empty for records no message names.
CString KindOfRecord(const CKSRecord* record)
{
    // IsKindOf also accepts derived classes and the first match wins, so a class derived from
    // another one in this table has to stand before it.
    static const std::pair<CRuntimeClass*, UINT> kinds[] = {
        {RUNTIME_CLASS(CKSPointRec), IDS_KIND_POINT},
        {RUNTIME_CLASS(CKSScreenGroupRec), IDS_KIND_SCREEN_GROUP},
        {RUNTIME_CLASS(CKSScreenRec), IDS_KIND_SCREEN},
        {RUNTIME_CLASS(CKSScriptRec), IDS_KIND_SCRIPT},
        {RUNTIME_CLASS(CKSPanelRec), IDS_KIND_PANEL},
        {RUNTIME_CLASS(CKSRecipeTemplate), IDS_KIND_RECIPE_TEMPLATE},
        {RUNTIME_CLASS(CKSRecipeRec), IDS_KIND_RECIPE},
        {RUNTIME_CLASS(CKSImageRec), IDS_KIND_IMAGE},
    };
    for (const auto& [cls, id] : kinds)
        if (record && record->IsKindOf(cls))
            return FerrydockString(id);
    return CString();
}

CString KindOfType(SRecID::EType type)
{
    switch (type) {
    case SRecID::ePoint: return FerrydockString(IDS_KIND_POINT);
    case SRecID::eScreen: return FerrydockString(IDS_KIND_SCREEN);
    case SRecID::ePanel: return FerrydockString(IDS_KIND_PANEL);
    case SRecID::eScreenGroup: return FerrydockString(IDS_KIND_SCREEN_GROUP);
    case SRecID::eScript: return FerrydockString(IDS_KIND_SCRIPT);
    case SRecID::eRecipeTemplate: return FerrydockString(IDS_KIND_RECIPE_TEMPLATE);
    case SRecID::eRecipe: return FerrydockString(IDS_KIND_RECIPE);
    case SRecID::eImage: return FerrydockString(IDS_KIND_IMAGE);
    default: return CString();
    }
}

namespace {

// Types whose numbers are given by the writer itself, not looked up: the three
// block files, the two language files (12, 13) and the fonts.
bool KeepsItsNumber(SRecID::EType type)
{
    // The value is compared as a plain number because this language file is told apart by its
    // number alone, without a name from the enumeration.
    constexpr LONG kSecondaryLanguage = 13;
    const LONG value = type;
    return value == SRecID::eComsBlock || value == SRecID::eScreenBlock || value == SRecID::eScriptBlock ||
           value == SRecID::eTranslation || value == kSecondaryLanguage || value == SRecID::eFont;
}

}  // namespace

CKSDBSet* CFerrydock::SetOfType(SRecID::EType type) const
{
    switch (type) {
    case SRecID::ePoint: return m_pSets[setPoints];
    case SRecID::ePanel: return m_pSets[setPanel];
    case SRecID::eScreenGroup: return m_pSets[setScreenGroups];
    case SRecID::eScript: return m_pSets[setScripts];
    case SRecID::eRecipeTemplate: return m_pSets[setTemplates];
    case SRecID::eRecipe: return m_pSets[setRecipes];
    case SRecID::eImage: return m_pSets[setImages];
    // Screens and every type not named above share this set. The pointer may be null, which
    // ResolveReference checks before using it.
    default: return m_pSets[setScreens];
    }
}

void CFerrydock::HandleCrossRef(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                                void* context)
{
    // The dock comes in through the context pointer. Special requests are tried first because they
    // borrow ordinary types such as ePoint and would otherwise be looked up as references. For
    // types that keep their number the id is left as it came.
    auto* dock = static_cast<CFerrydock*>(context);
    if (!dock || dock->HandleSpecialRequest(record, keys, id, caption) || KeepsItsNumber(id.m_Type))
        return;
    dock->ResolveReference(record, caption, keys, id);
}

namespace {

// These numbers arrive in id.m_Id and mean something only together with the type: 1 is a device
// request for ePanel but a call parameter error for eScript. The negative ones wrap to the top of
// the DWORD range, -2 to 4294967294, far from ordinary record numbers.
constexpr DWORD kDeviceRequest = 1;
constexpr DWORD kCallParameterError = 1;
constexpr DWORD kScriptWarning = 2;
constexpr DWORD kPollAlwaysRequest = static_cast<DWORD>(-2);
constexpr DWORD kDataTypeRequest = static_cast<DWORD>(-3);
constexpr DWORD kHelperRequest = static_cast<DWORD>(-4);

CString KeyAt(const CStringList& keys, INT_PTR index)
{
    // An index past the end gives an empty string, so a short list needs no check by the caller.
    const POSITION pos = keys.FindIndex(index);
    return pos ? keys.GetAt(pos) : CString();
}

}  // namespace

// Returns true when the id was a request and has been dealt with, which keeps HandleCrossRef from
// looking it up as a record.
bool CFerrydock::HandleSpecialRequest(CKSRecord* record, CStringList& keys, SRecID& id, const char* caption)
{
    const LONG type = id.m_Type;
    if (type == SRecID::ePanel && id.m_Id == kDeviceRequest) {
        if (auto* point = dynamic_cast<CKSPointRec*>(record))
            ReportPointDevice(*point);
        return true;
    }
    if (type == SRecID::eScript && id.m_Id == kCallParameterError) {
        // The last key is printed before the first; with a single key both texts are the same, and
        // with none both are empty.
        const CString last = keys.IsEmpty() ? CString() : keys.GetTail();
        const CString first = keys.IsEmpty() ? CString() : keys.GetHead();
        ReportProgress(mtWarning, static_cast<UINT>(IDS_SCRIPT_CALL_PARAMETER), static_cast<const char*>(last),
                       static_cast<const char*>(first), static_cast<const char*>(KindOfRecord(record)),
                       record ? static_cast<const char*>(record->m_TagName) : "", caption ? caption : "");
        return true;
    }
    if (type == SRecID::eScript && id.m_Id == kScriptWarning) {
        Report(mtWarning, caption ? caption : "");
        return true;
    }
    if (type == SRecID::ePoint && (id.m_Id == kPollAlwaysRequest || id.m_Id == kDataTypeRequest)) {
        ReadPointAnswer(keys, id);
        return true;
    }
    if (type == SRecID::eScript && id.m_Id == kHelperRequest) {
        ReadHelperAnswer(keys, id);
        return true;
    }
    return false;
}

void CFerrydock::ReportPointDevice(CKSPointRec& point)
{
    // Cleared first so that a point that is internal, belongs to the system or has an unknown
    // device is left with zeros, not with values from an earlier preparation.
    point.m_PortNum = 0;
    point.m_DeviceNum = 0;
    point.m_Protocol.m_dwProtocol = 0;
    point.m_pProtocolInfo = nullptr;
    if (point.IsInternal() || point.IsSystem() || !m_pPanel)
        return;
    if (!m_pPanel->GetProtocolInfo(point.m_PortNum, point.m_DeviceNum, point.m_ModelIndex, point.m_Protocol,
                                   point.m_DeviceName, point.m_pProtocolInfo)) {
        ReportProgress(mtWarning, static_cast<UINT>(IDS_UNKNOWN_DEVICE), static_cast<const char*>(point.m_TagName),
                       static_cast<const char*>(point.m_DeviceName));
        return;
    }
    const DWORD protocol = point.m_Protocol.m_dwProtocol;
    // Only a repeat of the point just before is skipped. Ports 1, 1, 2 with one protocol select
    // files twice, while two protocols taking turns select them each time.
    if (protocol == m_dwLastProtocol && point.m_PortNum == m_dwLastPort)
        return;
    // Remembered before the selection is tried, so a run of points with the same protocol and port
    // reports a missing file once, not once per point.
    m_dwLastProtocol = protocol;
    m_dwLastPort = point.m_PortNum;
    if (SelectProtocolFile(protocol, point.m_PortNum))
        return;
    ReportProgress(mtError, static_cast<UINT>(IDS_PROTOCOL_FILE_MISSING),
                   static_cast<const char*>(point.m_Protocol.m_strName), static_cast<int>(protocol));
    if (!m_csProtocolLookup.IsEmpty())
        Report(mtInformation, m_csProtocolLookup);
}

// The keys name the record by tag and panel; they are bound to the lookup, never
// pasted into a statement.
void CFerrydock::ReadPointAnswer(CStringList& keys, SRecID& id)
{
    if (keys.GetCount() < 2)
        return;
    // The kind of request has to be read before the next line clears the id, which then carries
    // the answer back.
    const bool pollAlways = id.m_Id == kPollAlwaysRequest;
    id.m_Id = 0;
    CKSPointRec point;
    point.m_TagName = KeyAt(keys, 0);
    point.m_PanelName = KeyAt(keys, 1);
    // On a failed read the status is reported and the answer stays 0.
    if (const UINT status = KSDBReadRecord(*m_ppDatabase, &point)) {
        ReportProgress(status);
        return;
    }
    id.m_Id = pollAlways ? static_cast<DWORD>(point.m_PollAlways) : static_cast<DWORD>(point.m_DataType);
}

void CFerrydock::ReadHelperAnswer(CStringList& keys, SRecID& id)
{
    if (keys.GetCount() < 2)
        return;
    id.m_Id = 0;
    CKSScriptRec script;
    script.m_TagName = KeyAt(keys, 0);
    script.m_PanelName = KeyAt(keys, 1);
    if (const UINT status = KSDBReadRecord(*m_ppDatabase, &script)) {
        ReportProgress(status);
        return;
    }
    // The helper flag goes back in place of the request number; 0 also stands for a script that
    // could not be read.
    id.m_Id = script.m_bHelper;
}

UINT CFerrydock::FindKeys(CKSDBSet& set, CStringList& keys, long& position, bool onRow)
{
    if (!m_bPreparing)
        return set.JumpTo(keys, position);
    // One index is kept for each pair of set and key count, since the same set can be asked with
    // lists of different lengths. The first request for a pair creates an empty entry, which is
    // filled below.
    std::unique_ptr<CSetKeyIndex>& index = m_KeyIndexes[{&set, static_cast<int>(keys.GetCount())}];
    if (!index) {
        index = std::make_unique<CSetKeyIndex>();
        // A failed build is cleared but stays in the map, so it is not tried again for every
        // reference; such lookups go to the database instead.
        if (!index->Build(set, static_cast<int>(keys.GetCount())))
            index->Clear();
    }
    const long found = index->IsUsable() ? index->Find(keys) : -1;
    // A row the index does not know is searched for as ever, so that a name the
    // index folds otherwise than the database is still found.
    if (found < 0)
        return set.JumpTo(keys, position);
    position = found;
    // Moving the set costs a database step, so it is done only when the caller will read the row.
    // Otherwise a hit in the index leaves the set where it was.
    return onRow ? set.JumpTo(found) : KSDB_OK;
}

void CFerrydock::ResolveReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id)
{
    CKSDBSet* set = SetOfType(id.m_Type);
    // Read before the id is cleared, because -1 in it is the wish to get the keys back. Scripts
    // get them back in any case.
    const bool wantKeys = id.m_Id == static_cast<DWORD>(-1) || id.m_Type == SRecID::eScript;
    id.m_Id = 0;
    if (!set)
        return;
    // The lookup may move a set that a caller is still walking, so its place is kept and restored
    // at the end.
    const long remembered = set->GetCurrentPos();
    long position = 0;
    const UINT status = FindKeys(*set, keys, position, wantKeys);
    if (status == KSDB_OK) {
        // Positions count from 0 and record numbers from 1: the row at position 0 becomes number
        // 1, and 0 is left to mean that nothing was found.
        id.m_Id = static_cast<DWORD>(position + 1);
        // The keys become the row's own key values, in place of the ones asked for.
        if (wantKeys) {
            keys.RemoveAll();
            set->GetFields(keys);
        }
    } else if (status == KSDB_NO_RECORD && caption) {
        // Only a missing record that comes with a caption marks the preparation as faulted; the
        // warning names both the referring record and the key not found.
        m_bPreparationFaulted = true;
        const CString first = keys.IsEmpty() ? CString() : keys.GetHead();
        ReportProgress(mtWarning, static_cast<UINT>(IDS_UNKNOWN_REFERENCE), static_cast<const char*>(KindOfRecord(record)),
                       record ? static_cast<const char*>(record->m_TagName) : "",
                       static_cast<const char*>(KindOfType(id.m_Type)), static_cast<const char*>(first), caption);
    } else {
        // Database errors end up here, and so does a missing record without a caption; the id
        // stays 0 in both cases.
        ReportProgress(status);
    }
    // A set walked to its end has no place to go back to; the walk is over.
    if (remembered < 0)
        return;
    // A failed return is reported, but the number already found remains in the id.
    if (const UINT back = set->JumpTo(remembered))
        ReportProgress(back);
}
