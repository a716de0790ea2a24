// The pack callback of the packing benchmarks: numbers every reference 1 and
// names every number "Name", so that the callback's cost (the transfer
// library's) stays out of the figures.
#pragma once

#include "database/KSRecord.h"
#include "records/KSScreenRec.h"

#include <benchmark/benchmark.h>

#include <vector>

inline void ResolveEveryName(CKSRecord*, const char*, CStringList& keys, SRecID& id, void*)
{
    if (keys.IsEmpty()) {
        keys.AddTail("Name");
        return;
    }
    id.m_Id = 1;
}

// Reading a packed screen back, over and over, as a panel of the given type wrote it.
inline void UnPackScreenLoop(benchmark::State& state, CKSScreenRec& screen, int panelType)
{
    CMemFile packed(64 * 1024);
    screen.Pack(packed, &ResolveEveryName, nullptr, SRecID::eScreen);
    std::vector<BYTE> bytes(packed.GetBuffer(), packed.GetBuffer() + packed.GetLength());
    for (auto _ : state) {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CKSScreenRec read;
        read.m_PanelType = panelType;
        read.UnPack(file, &ResolveEveryName, nullptr);
        benchmark::DoNotOptimize(read.m_Objects.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * screen.m_Objects.GetCount());
}
