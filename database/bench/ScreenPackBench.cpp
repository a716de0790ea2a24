// Packing and reading back a text screen of 200 objects (point displays, texts,
// bitmaps, keys), as a download and an upload do for every screen of a panel.
#include "BenchResolver.h"
#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <benchmark/benchmark.h>


namespace {

// Each of the 50 rounds adds one object of every kind, which gives the 200. The screen is built
// once per benchmark, outside the timed loop.
void FillScreen(CKSScreenRec& screen)
{
    screen.m_TagName = "Main";
    screen.m_PanelName = "Panel1";
    screen.m_PanelType = 4;
    for (WORD i = 0; i < 50; ++i) {
        // The two numbers add up to 39 in every round: i = 0 gives 0 and 39, i = 45 gives 5 and
        // 34.
        screen.m_Objects.AddTail(new CTagObjDataEx(CTagObjData::eValue, "P1", WORD(i % 40), WORD(39 - i % 40), 6, 1));
        screen.m_Objects.AddTail(new CTextObjData("Label", WORD(i % 30), WORD(i % 8), COperationObj::eText,
                                                  CTextObjData::eLeft, "Label"));
        screen.m_Objects.AddTail(new CStaticBitmapObjData("Logo", i, i));
        screen.m_Objects.AddTail(new CFNDriveValue(COperationObj::eDriveValue, CFunctionKey::eF1, "P1", 1.0f, 0.0f));
    }
}

void BM_PackScreen(benchmark::State& state)
{
    CKSScreenRec screen;
    FillScreen(screen);
    for (auto _ : state) {
        // A new file for each pass, so each pack starts at offset 0; growing by 64 KB at a time
        // keeps reallocation out of most of the measurement.
        CMemFile file(64 * 1024);
        screen.Pack(file, &ResolveEveryName, nullptr, SRecID::eScreen);
        benchmark::DoNotOptimize(file.GetLength());
    }
    // Counts objects, not screens, so the reported rate is objects per second.
    state.SetItemsProcessed(state.iterations() * screen.m_Objects.GetCount());
}
BENCHMARK(BM_PackScreen);

void BM_UnPackScreen(benchmark::State& state)
{
    // A static member: it must be set before the loop unpacks, and it stays 30 for whatever runs
    // later in the process.
    CKSPanelBasedRec::m_dwPanelVersion = 30;
    CKSScreenRec screen;
    FillScreen(screen);
    UnPackScreenLoop(state, screen, 4);
}
BENCHMARK(BM_UnPackScreen);

}  // namespace
