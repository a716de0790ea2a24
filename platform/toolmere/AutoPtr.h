// Owning pointer and owning containers: CAutoObjPtr deletes its object, and
// CAuTypedPtrList / CAuTypedPtrArray delete every element they still hold.
// Header-only, so that lower layers (the registry) can hand out owning lists.
#pragma once

#include "afx/Collections.h"

#include <type_traits>
#include <utility>

template <class T>
class CAutoObjPtr {
public:
    CAutoObjPtr(T* p = nullptr) : m_p(p) {}
    ~CAutoObjPtr() { delete m_p; }
    CAutoObjPtr(const CAutoObjPtr&) = delete;
    CAutoObjPtr& operator=(const CAutoObjPtr&) = delete;
    CAutoObjPtr(CAutoObjPtr&& other) noexcept : m_p(other.Detach()) {}
    CAutoObjPtr& operator=(CAutoObjPtr&& other) noexcept
    {
        Attach(other.Detach());
        return *this;
    }
    // Takes ownership of p and deletes what was held before.
    CAutoObjPtr& operator=(T* p)
    {
        Attach(p);
        return *this;
    }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    T* Get() const { return m_p; }
    bool IsNull() const { return m_p == nullptr; }

    void Attach(T* p)
    {
        if (p == m_p)
            return;
        delete m_p;
        m_p = p;
    }
    // Gives up ownership; the caller deletes the object.
    T* Detach() { return std::exchange(m_p, nullptr); }

private:
    T* m_p;
};

// A typed pointer list that owns its elements. RemoveHead and RemoveTail hand the
// element to the caller; RemoveAt, RemoveAll and the destructor delete.
template <class BASE_CLASS, class TYPE>
class CAuTypedPtrList : public CTypedPtrList<BASE_CLASS, TYPE> {
    using Base = CTypedPtrList<BASE_CLASS, TYPE>;
    static_assert(std::is_pointer_v<TYPE>, "CAuTypedPtrList holds pointers");

public:
    CAuTypedPtrList() = default;
    explicit CAuTypedPtrList(INT_PTR nBlockSize) : Base(nBlockSize) {}
    ~CAuTypedPtrList() override { RemoveAll(); }
    CAuTypedPtrList(const CAuTypedPtrList&) = delete;
    CAuTypedPtrList& operator=(const CAuTypedPtrList&) = delete;

    void RemoveAll()
    {
        while (!Base::IsEmpty())
            delete Base::RemoveHead();
    }
    void RemoveAt(POSITION position)
    {
        TYPE element = Base::GetAt(position);
        Base::RemoveAt(position);
        delete element;
    }
};

// A typed pointer array that owns its elements. Detach hands one to the caller;
// SetAt, RemoveAt, RemoveAll and the destructor delete what they drop.
template <class BASE_CLASS, class TYPE>
class CAuTypedPtrArray : public CTypedPtrArray<BASE_CLASS, TYPE> {
    using Base = CTypedPtrArray<BASE_CLASS, TYPE>;
    static_assert(std::is_pointer_v<TYPE>, "CAuTypedPtrArray holds pointers");

public:
    CAuTypedPtrArray() = default;
    ~CAuTypedPtrArray() override { RemoveAll(); }
    CAuTypedPtrArray(const CAuTypedPtrArray&) = delete;
    CAuTypedPtrArray& operator=(const CAuTypedPtrArray&) = delete;

    void RemoveAll()
    {
        for (INT_PTR i = 0; i < Base::GetSize(); ++i)
            delete Base::GetAt(i);
        Base::RemoveAll();
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        for (INT_PTR i = nIndex; i < nIndex + nCount && i < Base::GetSize(); ++i)
            delete Base::GetAt(i);
        Base::RemoveAt(nIndex, nCount);
    }
    void SetAt(INT_PTR nIndex, TYPE ptr)
    {
        TYPE old = Base::GetAt(nIndex);
        Base::SetAt(nIndex, ptr);
        if (old != ptr)
            delete old;
    }
    TYPE Detach(INT_PTR nIndex)
    {
        TYPE element = Base::GetAt(nIndex);
        Base::RemoveAt(nIndex);
        return element;
    }
};
