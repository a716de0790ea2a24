// A full redraw of a screen of 500 objects, and the redraw of one changed object
// among them. Each object is drawn as a plain block of colour.
#include "DrawScreen.h"

#include "database/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <benchmark/benchmark.h>

namespace {

class CBlockScreen : public CDrawScreen {
public:
    void DrawSingleElement(CWinObjData* object) override
    {
        CDrawScreen::DrawSingleElement(object);
        if (GetPass() == ePassDrawAll)
            Canvas().FillRect(object->m_WorkRect, RGB(object->m_wX & 0xFF, object->m_wY & 0xFF, 90));
    }
};

struct SScene {
    CBlockScreen draw;
    CKSScreenRec screen;
    CWinObjData* middle = nullptr;
    SScene()
    {
        draw.Init(EScreenType::eGraphic640, nullptr);
        for (int i = 0; i < 500; ++i) {
            auto* object = new CWinObjRect(static_cast<WORD>((i % 25) * 25), static_cast<WORD>((i / 25) * 23));
            object->m_WorkRect.SetRect(0, 0, 10, 8);  // frames apart: no overlap chain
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
