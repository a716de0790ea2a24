// Packing and reading back a graphic screen of 200 objects (texts, point
// displays, polygons, buttons with touch keys), each with some of its common
// properties used, as a download and an upload do for every graphic screen.
#include "BenchResolver.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <benchmark/benchmark.h>


namespace {

// Builds one graphic screen in memory and times both directions over it: packing it into a new
// memory file per iteration, and unpacking bytes that were packed once before the timed loop. Both
// use ResolveEveryName as the callback and count screen objects as items: 50 rounds of four
// objects make the 200 of one iteration.
void FillGraphicScreen(CKSScreenRec& screen)
{
    screen.m_TagName = "Main";
    screen.m_PanelName = "Panel1";
    screen.m_PanelType = 6;
    for (WORD i = 0; i < 50; ++i) {
        auto* text = new CWinObjStaticText(i, i);
        text->m_PropStaticText.m_strText = "Label";
        text->m_PropVisible.m_bUsed = true;
        text->m_PropVisible.m_strPointTag = "P1";
        screen.m_Objects.AddTail(text);

        auto* value = new CWinObjPointInfo(i, WORD(i + 20));
        value->m_PropPointInfo.m_strPointTag = "P1";
        screen.m_Objects.AddTail(value);

        auto* shape = new CWinObjShape(WORD(i * 2), i);
        // Eight nodes in a sawtooth: (0,0), (3,1), (6,2), (9,3), then y falls back to 0 at (12,0),
        // ending at (21,3).
        for (int node = 0; node < 8; ++node)
            shape->m_PropShape.AddNode(node * 3, node % 4);
        shape->m_PropMove_X.m_bUsed = true;
        shape->m_PropRotate.m_bUsed = true;
        screen.m_Objects.AddTail(shape);

        auto* button = new CWinObjButton(i, WORD(i * 3));
        button->m_PropButton.m_strText = "Go";
        button->m_PropTouch.m_TouchItems[0].m_pKeyOperation = new CFNGotoScreen(CFunctionKey::eF1, "Next");
        screen.m_Objects.AddTail(button);
    }
}

void BM_PackGraphicScreen(benchmark::State& state)
{
    CKSScreenRec screen;
    FillGraphicScreen(screen);
    for (auto _ : state) {
        CMemFile file(64 * 1024);
        screen.Pack(file, &ResolveEveryName, nullptr, SRecID::eScreen);
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * screen.m_Objects.GetCount());
}
BENCHMARK(BM_PackGraphicScreen);

void BM_UnPackGraphicScreen(benchmark::State& state)
{
    CKSScreenRec screen;
    FillGraphicScreen(screen);
    // The 6 repeats the panel type set in FillGraphicScreen; the loop puts it on each empty record
    // before UnPack, so change both together.
    UnPackScreenLoop(state, screen, 6);
}
BENCHMARK(BM_UnPackGraphicScreen);

}  // namespace
