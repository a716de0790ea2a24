// CPointEvents: a point's events, as the point's m_Events. A project's points are read
// by the hundred thousand (a list read, a sheet) and most of them never have their
// events looked at: a point read from an archive keeps its events as the bytes it read
// them from, checked whole at the read, and makes the event objects on first use. A
// point stored with its events untouched writes those bytes back as they were.
#pragma once

#include "KSEvent.h"

#include <memory>

class CPointEvents {
public:
    using Array = CAuTypedPtrArray<CObArray, CKSEvent*>;

    CPointEvents() = default;
    CPointEvents(const CPointEvents&) = delete;
    CPointEvents& operator=(const CPointEvents&) = delete;

    // The count needs no objects; everything else makes them first.
    INT_PTR GetSize() const { return m_pArchived ? m_pArchived->count : m_events.GetSize(); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return GetSize() == 0; }
    CKSEvent* GetAt(INT_PTR index) const { return Objects().GetAt(index); }
    CKSEvent* operator[](INT_PTR index) const { return Objects().GetAt(index); }
    INT_PTR Add(CKSEvent* event) { return Objects().Add(event); }
    void SetAt(INT_PTR index, CKSEvent* event) { Objects().SetAt(index, event); }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) { Objects().RemoveAt(index, count); }
    CKSEvent* Detach(INT_PTR index) { return Objects().Detach(index); }
    void RemoveAll()
    {
        m_pArchived.reset();
        m_events.RemoveAll();
    }
    // The objects, made from the kept bytes when they have not been yet. The caller may
    // change them: from then on the point stores them.
    Array& Objects() const;
    operator Array&() { return Objects(); }

    // Whether the events are still the bytes read (no object made yet).
    bool IsArchived() const { return m_pArchived != nullptr; }

    // The owning array's archive form (SerializeOwnedArray's, class CKSEvent). Loading
    // at an empty archive map from memory that is read where it lies keeps the bytes;
    // anywhere else, and for a class the walk does not know, makes the objects.
    void Serialize(CArchive& ar);

private:
    struct SArchived {
        UINT size;
        DWORD mapEntries;  // the map indices the bytes take (their classes and objects)
        DWORD count;
        BYTE bytes[1];
    };
    struct FreeArchived {
        void operator()(SArchived* archived) const;
    };
    static void* AllocArchived(size_t bytes);

    mutable Array m_events;
    mutable std::unique_ptr<SArchived, FreeArchived> m_pArchived;
};
