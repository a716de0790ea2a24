// The clipboard header, the row containers and the stash of the point sheet.
#include "GridRecords.h"

#include "SheetOwner.h"
#include "dao/DaoFold.h"
#include "records/KSPointRec.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

// Stores the point sheet's rows and its clipboard header through archives, and keeps the rows both
// in grid order and findable by key. CStash owns its rows through m_rows, while m_index only
// points at the same objects. Add fills both, but InsertAt, RemoveAt and a load change the list
// alone, so the caller has to bring the index into step with SetKey or RemoveKey. Swap and Reorder
// need no such step, since the index holds row pointers and not positions.
IMPLEMENT_SERIAL(CClipboardHeader, CKSObject, 1)
IMPLEMENT_SERIAL(CItemContainer, CKSObject, 1)
IMPLEMENT_SERIAL(CAnPointContainer, CItemContainer, 1)
IMPLEMENT_SERIAL(CStash, CKSObject, 1)

namespace {
// Room for the sheets of tens of thousands of points without rehashing.
constexpr size_t kIndexBuckets = 25000;
}

void CClipboardHeader::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dwFirstRow << m_dwLastRow << m_dwFirstColumn << m_dwLastColumn << m_dwGlobalView;
    else
        ar >> m_dwFirstRow >> m_dwLastRow >> m_dwFirstColumn >> m_dwLastColumn >> m_dwGlobalView;
}

CAnPointContainer::CAnPointContainer() = default;

CAnPointContainer::CAnPointContainer(const CString& tag, CSheetOwner* owner, CKSPointRec* point, LONG panelType)
    : CItemContainer(owner), m_pPoint(point)
{
    // ResetRecord runs before the panel and device are set, so the owner's new-point names win
    // over whatever it put there. Without an owner the new point gets just its tag and the panel
    // type.
    if (!m_pPoint) {
        m_pPoint = std::make_unique<CKSPointRec>();
        m_pPoint->m_TagName = tag;
        if (owner) {
            owner->ResetRecord(tag, m_pPoint.get());
            m_pPoint->m_PanelName = owner->GetNewPointPanel();
            m_pPoint->m_DeviceName = owner->GetNewPointDevice();
        }
    }
    m_pPoint->m_PanelType = panelType;
    m_dwStored = 0;
}

CAnPointContainer::~CAnPointContainer() = default;

void CAnPointContainer::Serialize(CArchive& ar)
{
    // A row made by the default constructor, as when an archive creates it, has no point yet and
    // needs one to read into. Storing a row whose point was detached writes a new, default point.
    if (!m_pPoint)
        m_pPoint = std::make_unique<CKSPointRec>();
    m_pPoint->Serialize(ar);
}

// Before folding, "A_B" with "C" gives "3:A_BC" and "A" with "B_C" gives "1:AB_C". A null name
// counts as empty.
CString MakeRowKey(const char* panel, const char* tag)
{
    // The panel's length in front keeps the pair apart whatever the names hold (folding
    // keeps every length). Made in one string without printf: every row of a loading
    // sheet makes its key.
    const std::string_view panelText(panel ? panel : "");
    const std::string_view tagText(tag ? tag : "");
    char length[24];
    const auto written = std::to_chars(length, length + sizeof length, panelText.size());
    std::string key;
    key.reserve(static_cast<size_t>(written.ptr - length) + 1 + panelText.size() + tagText.size());
    key.append(length, written.ptr);
    key += ':';
    const size_t names = key.size();
    key += panelText;
    key += tagText;
    DaoFoldNoCaseInPlace(key, names);
    return CString(std::move(key));
}

CStash::CStash() : CKSObject(1) { m_index.reserve(kIndexBuckets); }

CStash::~CStash() { DeleteAll(); }

void CStash::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_rows.size()));
        for (CItemContainer* row : m_rows)
            ar.WriteObject(row);
        return;
    }
    // The rows held so far are freed before reading, so pointers to them from earlier calls are
    // dead after a load.
    DeleteAll();
    DWORD count = ar.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
        // Taken as owned: a back-reference to a row read already would put it in the
        // list twice and free it twice, and the archive refuses it.
        CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(CItemContainer));
        auto* row = static_cast<CItemContainer*>(object);
        if (!row)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_rows.push_back(row);
    }
}

CItemContainer* CStash::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_rows[static_cast<size_t>(index)] : nullptr;
}

int CStash::IndexOf(const CItemContainer* row) const
{
    auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

void CStash::InsertAt(int position, CItemContainer* row)
{
    if (position < 0 || position >= GetCount())
        m_rows.push_back(row);
    else
        m_rows.insert(m_rows.begin() + position, row);
}

// The index is left alone: unless the caller also removes the key, Lookup still returns this row,
// even after it has been deleted.
CItemContainer* CStash::RemoveAt(int index)
{
    CItemContainer* row = GetAt(index);
    if (row)
        m_rows.erase(m_rows.begin() + index);
    return row;
}

void CStash::Swap(int i, int j)
{
    if (GetAt(i) && GetAt(j))
        std::swap(m_rows[static_cast<size_t>(i)], m_rows[static_cast<size_t>(j)]);
}

// The right size, indexes in range and no index twice together prove a permutation. With rows A,
// B, C the order 2, 0, 1 gives C, A, B. The new list is built aside, so a refusal leaves m_rows as
// it was.
bool CStash::Reorder(const std::vector<int>& order)
{
    if (order.size() != m_rows.size())
        return false;
    std::vector<CItemContainer*> rows;
    rows.reserve(m_rows.size());
    std::vector<bool> taken(m_rows.size(), false);
    for (int index : order) {
        if (index < 0 || static_cast<size_t>(index) >= m_rows.size() || taken[static_cast<size_t>(index)])
            return false;
        taken[static_cast<size_t>(index)] = true;
        rows.push_back(m_rows[static_cast<size_t>(index)]);
    }
    m_rows.swap(rows);
    return true;
}

void CStash::DeleteAll()
{
    for (CItemContainer* row : m_rows)
        delete row;
    m_rows.clear();
    m_index.clear();
}

CItemContainer* CStash::Lookup(const CString& key) const
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
}

bool CStash::Add(CString key, CItemContainer* row)
{
    const auto [entry, added] = m_index.try_emplace(std::move(key), row);
    if (!added)
        return false;
    try {
        m_rows.push_back(row);
    } catch (...) {
        // The caller still owns the row when the append throws, so the index must not keep
        // pointing at it.
        m_index.erase(entry);
        throw;
    }
    return true;
}

// Both objects must read and write the same layout, because Serialize is called directly and no
// class tag is stored to check it.
void AssignThroughArchive(CObject* target, CObject* source)
{
    CMemFile file(1024);
    {
        CArchive store(&file, CArchive::store, 4096);
        source->Serialize(store);
        // Closing flushes the archive's buffer into the file, which has to happen before the file
        // is rewound and read.
        store.Close();
    }
    file.SeekToBegin();
    CArchive load(&file, CArchive::load, 4096);
    target->Serialize(load);
    load.Close();
}
