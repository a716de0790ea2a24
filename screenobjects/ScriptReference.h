// The record references that script packing writes: announced to the pack
// callback with the referencing object's caption, then WORD type and DWORD id.
#pragma once

#include "database/KSRecord.h"

// Writes WORD type, DWORD id.
void WriteRecID(CFile& file, const SRecID& id);
// Announces a reference to `name` (keys: the name, then the owner's panel name
// when the owner is a panel-based record) and writes it as the callback left it;
// id 0 without a callback.
void PackScriptRef(CFile& file, CKSRecord* owner, PackCallback callback, const char* caption, void* context,
                   const CString& name, SRecID::EType type);
