// The packing helpers of the script family: plain little-endian values, and the
// record references that scripts, their symbols and their p-code write (announced
// to the pack callback with the referencing object's caption, then WORD type and
// DWORD id).
#pragma once

#include "database/KSRecord.h"
#include "database/PackPrimitives.h"

template <class T>
void WriteValue(CFile& file, const T& value)
{
    file.Write(&value, sizeof value);
}

// Reads a value or throws the end-of-file file exception.
template <class T>
T ReadValue(CFile& file)
{
    T value{};
    ReadExact(file, &value, sizeof value);
    return value;
}

// Writes WORD type, DWORD id.
void WriteRecID(CFile& file, const SRecID& id);
// Announces a reference to `name` (keys: the name, then the owner's panel name
// when the owner is a panel-based record) and writes it as the callback left it;
// id 0 without a callback.
void PackScriptRef(CFile& file, CKSRecord* owner, PackCallback callback, const char* caption, void* context,
                   const CString& name, SRecID::EType type);
