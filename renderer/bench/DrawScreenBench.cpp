// A full redraw of a screen of 500 objects, and the redraw of one changed object
// among them. Each object is a filled rectangle with an outline.
#include "DrawScreen.h"

#include "database/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <benchmark/benchmark.h>

namespace {

struct SScene {
    CDrawScreen draw;
    CKSScreenRec screen;
    CWinObjData* middle = nullptr;
    SScene()
    {
        draw.Init(EScreenType::eGraphic640, nullptr);
        for (int i = 0; i < 500; ++i) {
            auto* object = new CWinObjRect(static_cast<WORD>((i % 25) * 25), static_cast<WORD>((i / 25) * 23));
            object->m_PropRect.m_wWidth = 10;  // frames apart: no overlap chain
            object->m_PropRect.m_wHeight = 8;
            object->m_PropFill.m_bEnabled = object->m_PropFill.m_bUsed = true;
            object->m_PropFill.m_ColourA = RGB(object->m_wX & 0xFF, object->m_wY & 0xFF, 90);
            object->m_PropPen.m_bEnabled = object->m_PropPen.m_bUsed = true;
            screen.m_Objects.AddTail(object);
            if (i == 260)
                middle = object;
        }
        draw.Redraw(&screen);
    }
};

void BM_FullRedraw500(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.draw.Redraw(&scene.screen));
}
BENCHMARK(BM_FullRedraw500)->Unit(benchmark::kMillisecond);

void BM_DrawSelectedOneOf500(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
        scene.draw.DrawSelected(&scene.screen, scene.middle, false);
}
BENCHMARK(BM_DrawSelectedOneOf500)->Unit(benchmark::kMicrosecond);

}  // namespace
