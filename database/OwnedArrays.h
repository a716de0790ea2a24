// Archiving an owning pointer array (CAuTypedPtrArray over CObArray) as the class
// library's object array does: count, then each object with its run-time class.
#pragma once

#include "afx/afx.h"

// The element count of an owning array being loaded: a count above maxCount is damage,
// refused before anything is read. Shared with the walks that check an array's form
// without making its elements.
inline DWORD ReadOwnedArrayCount(CArchive& ar, DWORD maxCount)
{
    const DWORD count = ar.ReadCount();
    if (count > maxCount)
        AfxThrowArchiveException(CArchiveException::generic);
    return count;
}

// Loading deletes what the array held and refuses a null entry, an object of
// another family or an object that this or another owner of the archive took
// already (both would delete it).
// A count above maxCount is damage too, refused before anything is read.
template <class OWNING_ARRAY>
void SerializeOwnedArray(CArchive& ar, OWNING_ARRAY& array, const CRuntimeClass* elementClass,
                         DWORD maxCount = CArchive::nMaxMapCount)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(array.GetSize()));
        for (INT_PTR i = 0; i < array.GetSize(); ++i)
            ar << static_cast<const CObject*>(array.GetAt(i));
        return;
    }
    array.RemoveAll();
    DWORD count = ReadOwnedArrayCount(ar, maxCount);
    // Room for the elements in one allocation rather than grown Add by Add; a count
    // that the bytes do not bear out costs no more than the bound.
    constexpr DWORD reserveBound = 64;
    if (count > 1)
        array.SetSize(0, count < reserveBound ? count : reserveBound);
    while (count--) {
        CObject* element = ar.ReadOwnedObject(elementClass);
        if (!element)
            AfxThrowArchiveException(CArchiveException::generic);
        array.CObArray::Add(element);
    }
}
