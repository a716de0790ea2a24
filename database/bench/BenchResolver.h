// The pack callback of the packing benchmarks: numbers every reference 1 and
// names every number "Name", so that the callback's cost (the transfer
// library's) stays out of the figures.
#pragma once

#include "database/KSRecord.h"

inline void ResolveEveryName(CKSRecord*, const char*, CStringList& keys, SRecID& id, void*)
{
    if (keys.IsEmpty()) {
        keys.AddTail("Name");
        return;
    }
    id.m_Id = 1;
}
