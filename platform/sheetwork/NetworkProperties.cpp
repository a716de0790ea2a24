// The network settings objects and the poll list.
#include "NetworkProperties.h"

#include <cstdlib>

// Exchanges network settings and keeps a poll list whose items are heap objects owned by the list.
// Copying, loading and updating all replace the items as a whole, and RemoveAllItems is the one
// place that deletes them. An item is not a property object itself, so the list drives its
// archiving and its string lines.
IMPLEMENT_SERIAL(CTCPIPProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CTimeoutOnlyProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CPollListItem, CKSObject, 1)
IMPLEMENT_SERIAL(CPollProperties, CKSProperties, 1)

CTCPIPProperties::CTCPIPProperties() : CKSProperties(nullptr) {}

void CTCPIPProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("SocketNumber", m_iSocketNum);
    fields.Field("TCPIP", m_bTCPIP);
}

CTimeoutOnlyProperties::CTimeoutOnlyProperties() : CKSProperties(nullptr) {}

void CTimeoutOnlyProperties::ExchangeFields(CPropertyFieldVisitor& fields) { fields.Field("Timeout", m_Timeout); }

// Shared by the item's own Serialize and by the list's dump and update, which add a prefix to
// these names so that items do not collide.
void CPollListItem::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("BlockId", m_dwBlockId);
    fields.Field("Station", m_byStation);
    fields.Field("Data", m_Data);
    fields.Field("LastReply", m_ftLastReply);
    fields.Field("LastSend", m_ftLastSend);
    fields.Field("DataValid", m_bDataValid);
    fields.Field("Status", m_dwStatus);
    fields.Field("TotalTime", m_dwTotalTime);
}

void CPollListItem::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    CArchiveFieldVisitor fields(ar);
    ExchangeFields(fields);
}

CPollProperties::CPollProperties() : CKSProperties(nullptr) {}

// The array holds raw pointers, so the items are cloned; sharing them would make both destructors
// delete the same objects.
CPollProperties::CPollProperties(const CPollProperties& other) : CKSProperties(other) { CopyItems(other); }

CPollProperties& CPollProperties::operator=(const CPollProperties& other)
{
    if (this != &other) {
        CKSProperties::operator=(other);
        CopyItems(other);
    }
    return *this;
}

CPollProperties::~CPollProperties() { RemoveAllItems(); }

void CPollProperties::CopyItems(const CPollProperties& other)
{
    // The source must be another object, since clearing the list first would empty it before the
    // copy. The assignment operator's self-check ensures this.
    RemoveAllItems();
    for (INT_PTR i = 0; i < other.m_PollList.GetSize(); ++i)
        m_PollList.Add(new CPollListItem(*other.m_PollList[i]));
}

CPollListItem* CPollProperties::AddItem(DWORD dwBlockId, BYTE byStation)
{
    // The unique_ptr keeps the item until the array has it, so a failing Add frees it. After
    // release the list is the owner, and the caller must not delete the returned pointer.
    auto item = std::make_unique<CPollListItem>();
    item->m_dwBlockId = dwBlockId;
    item->m_byStation = byStation;
    m_PollList.Add(item.get());
    return item.release();
}

void CPollProperties::RemoveAllItems()
{
    for (INT_PTR i = 0; i < m_PollList.GetSize(); ++i)
        delete m_PollList[i];
    m_PollList.RemoveAll();
}

void CPollProperties::Serialize(CArchive& ar)
{
    // Base fields, then the count, then the items: loading below follows the same order.
    CKSProperties::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_PollList.GetSize()));
        for (INT_PTR i = 0; i < m_PollList.GetSize(); ++i)
            m_PollList[i]->Serialize(ar);
        return;
    }
    // Loading replaces the current items rather than adding to them.
    RemoveAllItems();
    // Each item is owned before it is read, so a short archive leaks nothing.
    for (DWORD n = ar.ReadCount(); n--;) {
        CPollListItem* item = AddItem(0, 0);
        item->Serialize(ar);
    }
}

bool CPollProperties::DumpToStringList(CStringList& list)
{
    CKSProperties::DumpToStringList(list);
    list.AddTail(CString("ItemCount=") + CString(std::to_string(m_PollList.GetSize())));
    for (INT_PTR i = 0; i < m_PollList.GetSize(); ++i) {
        // The index goes into the prefix, so the first item's block id is written as
        // "Item0.BlockId=" and its value.
        CDumpFieldVisitor fields(list, CString("Item") + CString(std::to_string(i)) + ".");
        m_PollList[i]->ExchangeFields(fields);
    }
    return true;
}

namespace {
// The item count of a dumped poll list; -1 when the line is missing or not a count.
// Read as every other member is, so the one rule of whole numbers holds here too.
long ItemCount(const CStringList& list)
{
    // A missing line leaves count at this marker, which is above 0xFFFF and so gives -1. A count
    // of 65535 passes and 65536 is refused, which also bounds how many items a list can make the
    // update allocate.
    constexpr DWORD kMissing = 0xFFFFFFFFu;
    DWORD count = kMissing;
    CUpdateFieldVisitor fields(list, true);
    fields.Field("ItemCount", count);
    return fields.Ok() && count <= 0xFFFF ? static_cast<long>(count) : -1;
}
}  // namespace

bool CPollProperties::UpdateFromStringList(CStringList* pList)
{
    if (!pList || pList->IsEmpty() || pList->GetHead() != StringListHeader(GetRuntimeClass()))
        return false;
    long count = ItemCount(*pList);
    if (count < 0)
        return false;
    // Build the new list aside; the object changes only when every line parsed.
    CPollProperties parsed;
    for (long i = 0; i < count; ++i) {
        // Each item starts with zero block id and station, and a member without a line keeps its
        // starting value. Writing directly is fine here because the target is scratch: on an early
        // return the destructor of parsed deletes the items made so far.
        CPollListItem* item = parsed.AddItem(0, 0);
        CUpdateFieldVisitor fields(*pList, true, CString("Item") + CString(std::to_string(i)) + ".");
        item->ExchangeFields(fields);
        if (!fields.Ok())
            return false;
    }
    // This is the last step that can refuse, so it comes before CopyItems; a refusal here leaves
    // the old items in place.
    if (!CKSProperties::UpdateFromStringList(pList))
        return false;
    CopyItems(parsed);
    return true;
}
