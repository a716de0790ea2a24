// The class library's arrays and lists: the CArray and CList templates, their
// concrete classes (archived in the MFC forms: a count, then the elements) and the
// typed pointer wrappers. The map classes live in Maps.h.
#pragma once

#include "CArchive.h"
#include "CObject.h"
#include "CString.h"
#include "FixedAlloc.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// How an array or list archives its elements: raw bytes for plain values,
// the string form for CString; other types specialise it.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // Raw bytes are meaningful only for a type without constructors or pointers of its own to
    // manage. Raw pointers do pass this test, which is why the pointer collections below override
    // Serialize.
    static_assert(std::is_trivially_copyable_v<TYPE>, "give this element type its own SerializeElements");
    // No count is written here; the caller archives it first. Three DWORDs take 12 bytes, in the
    // layout they have in memory.
    if (ar.IsStoring())
        ar.Write(pElements, static_cast<UINT>(nCount * static_cast<INT_PTR>(sizeof(TYPE))));
    else
        ar.ReadExact(pElements, static_cast<size_t>(nCount) * sizeof(TYPE));
}

// A plain function is preferred to the template for CString, so strings never reach the
// static_assert above.
inline void SerializeElements(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}

// An MFC-style array over a std::vector. Sizes and indexes are signed at the interface and become
// size_t inside; ARG_TYPE is how elements are passed in, by value for small types and by reference
// otherwise.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    // The CObject part is built afresh and only the elements are copied.
    CArray(const CArray& other) : CObject(), m_data(other.m_data) {}
    CArray& operator=(const CArray& other) { m_data = other.m_data; return *this; }

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // An empty array gives -1, so a loop that runs up to and including this bound does nothing.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // An array without storage yet takes room for nGrowBy elements at once, as the
    // class library does, so that the Adds that follow need not move it.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        // A negative size counts as 0.
        const auto size = static_cast<size_t>(std::max<INT_PTR>(nNewSize, 0));
        // The reservation happens just once, while the array has no storage: SetSize(0, 16) on a
        // new array leaves it empty with room for 16 elements.
        if (nGrowBy > 0 && m_data.capacity() == 0)
            m_data.reserve(std::max(size, static_cast<size_t>(nGrowBy)));
        // Elements added by growth are value-initialised, so numbers start at 0 and pointers at
        // null.
        m_data.resize(size);
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // The elements go but the vector keeps its capacity; FreeExtra afterwards asks for that to be
    // released too.
    void RemoveAll() { m_data.clear(); }

    // Access is checked: an index past the end throws std::out_of_range, and so does a negative
    // one, since -1 becomes a huge size_t.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_data.at(static_cast<size_t>(nIndex)); }
    TYPE& GetAt(INT_PTR nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data.at(static_cast<size_t>(nIndex)) = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
    const TYPE* GetData() const { return m_data.data(); }
    // The pointer holds only until the storage moves, which any call that adds elements may cause.
    TYPE* GetData() { return m_data.data(); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        // Setting index 5 in an array of three makes its size 6, with elements 3 and 4
        // value-initialised.
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& src)
    {
        // The old size is the index of the first element appended: adding two to an array of three
        // returns 3.
        INT_PTR old = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Copy(const CArray& src) { m_data = src.m_data; }
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        // An index past the end first pads the array: inserting one element at 5 into an array of
        // three gives six elements, the new one last.
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (nStartIndex > GetSize())
            SetSize(nStartIndex);
        m_data.insert(m_data.begin() + nStartIndex, pNewArray->m_data.begin(), pNewArray->m_data.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // The count is cut to what follows nIndex: in an array of five, RemoveAt(3, 10) removes
        // two. An index at or past the end makes it zero or negative, and the call then does
        // nothing.
        nCount = std::min(nCount, GetSize() - nIndex);
        if (nIndex >= 0 && nCount > 0)
            m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_data.size()));
            SerializeElements(ar, m_data.data(), GetSize());
            return;
        }
        // Elements are read in slices so that a corrupt count costs no more
        // memory than the bytes that really follow.
        DWORD nCount = ar.ReadCount();
        m_data.clear();
        // Counted in elements, not bytes: a count of 10000 is read as 4096, 4096 and 1808.
        constexpr size_t slice = 4096;
        while (m_data.size() < nCount) {
            size_t old = m_data.size();
            size_t n = std::min<size_t>(slice, nCount - old);
            m_data.resize(old + n);
            // The address is taken anew for each slice because the resize before it may have moved
            // the storage.
            SerializeElements(ar, m_data.data() + old, static_cast<INT_PTR>(n));
        }
    }

    // Range-for support.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    // Most arrays of a record hold a few elements (an event's actions and thresholds,
    // a point's events): their storage comes from the pools of small buffers.
    std::vector<TYPE, CSmallBufferAllocator<TYPE>> m_data;
};

// A doubly linked list whose POSITION is the address of a node, so positions stay
// valid while other nodes come and go. Nodes are allocated nBlockSize at a time, as
// the class library does: a list of many elements (a read of 100,000 records) costs
// one allocation per block instead of one per element. A removed node is kept for
// the next element; the blocks go when the list becomes empty.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // While a node is free only its pNext is in use, as the link of the free chain; data exists
    // only while the node is in the list.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    // A block: its link to the block before, then room for its nodes.
    struct CBlock {
        CBlock* pNext;
    };
    // The header size rounded up to the alignment of a node, so that the first node is aligned: a
    // header of 8 bytes with nodes aligned to 16 gives (8 + 15) / 16 * 16 = 16.
    static constexpr size_t kBlockHeader = (sizeof(CBlock) + alignof(CNode) - 1) / alignof(CNode) * alignof(CNode);
    static_assert(alignof(CNode) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from the plain operator new");
    // Position and node are the same address under two types. A null node gives a null position,
    // which is what ends a caller's loop over positions.
    static CNode* Node(POSITION p) { return reinterpret_cast<CNode*>(p); }
    static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }

public:
    CList() = default;
    // The size must be positive: a block of no nodes would leave NewNode without a free node to
    // take.
    explicit CList(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    // AddTail takes a non-const list but only reads it, hence the cast. Elements are copied in
    // order; the block size of the other list is not taken over.
    CList(const CList& other) : CObject() { AddTail(const_cast<CList*>(&other)); }
    CList& operator=(const CList& other)
    {
        // Without this test, assigning a list to itself would empty it before the copy.
        if (this != &other) {
            RemoveAll();
            AddTail(const_cast<CList*>(&other));
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // There is no check for an empty list here, in GetTail or in the two Remove calls that follow;
    // the caller tests IsEmpty first.
    TYPE& GetHead() { return m_pNodeHead->data; }
    const TYPE& GetHead() const { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }
    const TYPE& GetTail() const { return m_pNodeTail->data; }

    TYPE RemoveHead()
    {
        CNode* n = m_pNodeHead;
        // The value is copied out first, as Unlink destroys the element and may free the block it
        // lies in.
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        CNode* n = m_pNodeTail;
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    POSITION AddHead(ARG_TYPE newElement) { return Pos(LinkBefore(m_pNodeHead, newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(LinkAfter(m_pNodeTail, newElement)); }
    void AddHead(CList* pNewList)
    {
        // Walking from the tail keeps the order of the added list: putting {1, 2} in front of {3,
        // 4} adds 2, then 1, and gives 1, 2, 3, 4.
        for (CNode* n = pNewList->m_pNodeTail; n; n = n->pPrev)
            AddHead(n->data);
    }
    void AddTail(CList* pNewList)
    {
        for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext)
            AddTail(n->data);
    }
    // Destroys the elements node by node but returns the memory by whole blocks. Free nodes need
    // no visit because they hold no element.
    void RemoveAll()
    {
        for (CNode* n = m_pNodeHead; n;) {
            // The link is read before the destructor ends the node's life.
            CNode* next = n->pNext;
            n->~CNode();
            n = next;
        }
        m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
        m_nCount = 0;
        FreeBlocks();
    }

    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
    // Returns the element at rPosition and moves rPosition on, to null after the last one. The
    // position passed in must not be null. As it has already advanced, a caller that kept the old
    // position can remove that element and go on.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    // The position is dead afterwards, and its node may be given to the next element added.
    void RemoveAt(POSITION position) { Unlink(Node(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // A null position means the head here and the tail in InsertAfter.
        return position ? Pos(LinkBefore(Node(position), newElement)) : AddHead(newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return position ? Pos(LinkAfter(Node(position), newElement)) : AddTail(newElement);
    }
    // A linear search with the element's ==. The search begins behind startAfter, so passing the
    // last result back finds the next equal element.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext)
            if (n->data == searchValue)
                return Pos(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // The range check keeps the walk below from running off the end; index 0 returns the head
        // without a step.
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* n = m_pNodeHead;
        while (nIndex--)
            n = n->pNext;
        return Pos(n);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_nCount));
            // Elements are passed one at a time, since unlike those of an array they do not lie
            // side by side.
            for (CNode* n = m_pNodeHead; n; n = n->pNext)
                SerializeElements(ar, &n->data, 1);
            return;
        }
        // The list is not emptied first, so elements read are added behind those it holds.
        for (DWORD nNewCount = ar.ReadCount(); nNewCount--;) {
            TYPE newData{};
            SerializeElements(ar, &newData, 1);
            AddTail(newData);
        }
    }

private:
    // Takes a free node, allocating a block when there is none, and builds the element in it. The
    // caller sets pNext and the count, so a node from here is not yet part of the list.
    CNode* NewNode(CNode* prev, ARG_TYPE v)
    {
        if (!m_pNodeFree) {
            const auto count = static_cast<size_t>(m_nBlockSize);
            // Plain memory: no element is constructed until its node is used, so TYPE needs no
            // default constructor for this.
            auto* block = static_cast<CBlock*>(::operator new(kBlockHeader + count * sizeof(CNode)));
            block->pNext = m_pBlocks;
            m_pBlocks = block;
            // The free nodes are chained through pNext, the block's first node last.
            auto* first = reinterpret_cast<CNode*>(reinterpret_cast<unsigned char*>(block) + kBlockHeader);
            for (size_t i = 0; i < count; ++i) {
                CNode* free = first + i;
                ::new (static_cast<void*>(&free->pNext)) CNode*(m_pNodeFree);
                m_pNodeFree = free;
            }
        }
        CNode* room = m_pNodeFree;
        // Saved now because building the node overwrites pNext.
        CNode* nextFree = room->pNext;
        CNode* n = nullptr;
        try {
            n = ::new (static_cast<void*>(room)) CNode{nullptr, prev, TYPE(v)};
        } catch (...) {
            // A throwing copy of the element leaves the node free, as it was.
            ::new (static_cast<void*>(&room->pNext)) CNode*(nextFree);
            throw;
        }
        // The node leaves the free chain only once its element has been built.
        m_pNodeFree = nextFree;
        return n;
    }
    // Expects a node already taken out of the links, as Unlink does. It destroys the element and
    // puts the node at the front of the free chain.
    void FreeNode(CNode* n)
    {
        n->~CNode();
        ::new (static_cast<void*>(&n->pNext)) CNode*(m_pNodeFree);
        m_pNodeFree = n;
        if (--m_nCount == 0) {
            // The free chain runs through the blocks about to be released, so it must be dropped
            // with them.
            m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
            FreeBlocks();
        }
    }
    // Frees memory only and runs no destructors; callers destroy the elements and clear the node
    // pointers first.
    void FreeBlocks()
    {
        while (m_pBlocks) {
            CBlock* next = m_pBlocks->pNext;
            ::operator delete(m_pBlocks);
            m_pBlocks = next;
        }
    }
    // The single place where nodes enter the list; a null prev means in front of the head.
    CNode* LinkAfter(CNode* prev, ARG_TYPE v)
    {
        // Anything that can throw happens here, before a link changes, so a failed insertion
        // leaves the list as it was.
        CNode* n = NewNode(prev, v);
        n->pNext = prev ? prev->pNext : m_pNodeHead;
        if (n->pNext)
            n->pNext->pPrev = n;
        else
            m_pNodeTail = n;
        if (prev)
            prev->pNext = n;
        else
            m_pNodeHead = n;
        ++m_nCount;
        return n;
    }
    // The head has no predecessor, so inserting before it passes null to LinkAfter, which makes
    // the new node the head. A null next comes from adding to an empty list, where the tail is
    // null too.
    CNode* LinkBefore(CNode* next, ARG_TYPE v) { return LinkAfter(next ? next->pPrev : m_pNodeTail, v); }
    void Unlink(CNode* n)
    {
        (n->pPrev ? n->pPrev->pNext : m_pNodeHead) = n->pNext;
        (n->pNext ? n->pNext->pPrev : m_pNodeTail) = n->pPrev;
        // Comes last, because freeing the node ends the links read above.
        FreeNode(n);
    }

    // Head and tail are both null exactly when the list is empty.
    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
    CNode* m_pNodeFree = nullptr;  // nodes of the blocks that hold no element
    // The newest block, linked to the older ones.
    CBlock* m_pBlocks = nullptr;
    INT_PTR m_nBlockSize = 10;
};

// ---- concrete arrays -------------------------------------------------------

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
};
// It has run-time type information but cannot be created from an archive by class, as CPtrArray
// and CPtrList cannot either.
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
};

// Pointer arrays never archive their elements.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    // Not even a count is written, and loading leaves the elements as they are.
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    // Needed because the inherited form would write the pointers themselves as raw bytes.
    void Serialize(CArchive& ar) override;
};

// ---- concrete lists --------------------------------------------------------

class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    CStringList() = default;
    explicit CStringList(INT_PTR) {}
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    CPtrList() = default;
    explicit CPtrList(INT_PTR) {}
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

// Holds pointers and does not own the objects: removing an element, or destroying the list,
// deletes none of them.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    CObList() = default;
    explicit CObList(INT_PTR) {}
    void Serialize(CArchive& ar) override;
};

// ---- typed pointer wrappers ------------------------------------------------

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    // The cast is unchecked, so the array must hold only pointers to objects that really are of
    // the type asked for.
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    // The stored slot itself is viewed as a TYPE, so that callers can assign through it. This
    // works only if the base pointer and the TYPE pointer are the same address, so CObject must
    // lie at the start of a class kept in a CObArray.
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    // Accepting only the same wrapper type keeps pointers of another type out.
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) { BASE_CLASS::InsertAt(nIndex, newElement, nCount); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

// Adds no data; it converts between TYPE and the base list's pointer. Non-const access returns a
// reference to the stored slot, under the same address condition as CTypedPtrArray::ElementAt,
// while const access returns a converted copy.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    CTypedPtrList() = default;
    explicit CTypedPtrList(INT_PTR nBlockSize) : BASE_CLASS(nBlockSize) {}

    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    // Declaring AddHead for one element hides the base's overloads, so the form for a whole list
    // is repeated here, and likewise for AddTail.
    void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
    // Compares addresses, not the objects pointed to.
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const { return BASE_CLASS::Find(searchValue, startAfter); }
};

