// Archiving an owning pointer array (CAuTypedPtrArray over CObArray) as the class
// library's object array does: count, then each object with its run-time class.
#pragma once

#include "afx/afx.h"

// Loading deletes what the array held and refuses a null entry, an object of
// another family or one object twice (the array would delete it twice).
template <class OWNING_ARRAY>
void SerializeOwnedArray(CArchive& ar, OWNING_ARRAY& array, const CRuntimeClass* elementClass)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(array.GetSize()));
        for (INT_PTR i = 0; i < array.GetSize(); ++i)
            ar << static_cast<const CObject*>(array.GetAt(i));
        return;
    }
    array.RemoveAll();
    for (DWORD count = ar.ReadCount(); count--;) {
        CObject* element = ar.ReadObject(elementClass);
        if (!element)
            AfxThrowArchiveException(CArchiveException::generic);
        for (INT_PTR i = 0; i < array.GetSize(); ++i) {
            if (array.GetAt(i) == element)
                AfxThrowArchiveException(CArchiveException::badIndex);
        }
        array.CObArray::Add(element);
    }
}
