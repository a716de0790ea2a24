// Dragging one object among 500 on a 640 x 480 screen: one move step as the
// editor's view draws it (the renderer's selected-object redraw) beside a full
// redraw of the screen.
#include "VistrelEditing.h"

#include "DrawScreen.h"
#include "records/KSScreenRec.h"

#include <benchmark/benchmark.h>

namespace {

struct SDragScreen {
    CKSScreenRec screen;
    SDrawScreenHost host;
    CDrawScreen draw;
    CWinObjRect* moving = nullptr;

    // 500 filled rectangles, 25 across and 20 down; `dense` makes them 20 x 16, so
    // that their frames overlap and chain across the screen, else 10 x 8 apart.
    explicit SDragScreen(bool dense)
    {
        screen.m_PanelType = 8;
        for (int i = 0; i < 500; ++i) {
            auto* rect = new CWinObjRect(static_cast<WORD>((i % 25) * 25 + 2), static_cast<WORD>((i / 25) * 24 + 2));
            rect->m_PropRect.m_wWidth = dense ? 20 : 10;
            rect->m_PropRect.m_wHeight = dense ? 16 : 8;
            rect->m_PropFill.m_bUsed = 1;
            rect->m_PropFill.m_ColourA = RGB(i % 256, 128, 255 - i % 256);
            screen.m_Objects.AddTail(rect);
            if (i == 262)
                moving = rect;
        }
        host = SDrawScreenHost{nullptr, &screen, 0, 0};
        draw.Init(static_cast<EScreenType>(8), &host);
        draw.EraseBackground();
        draw.GetPointList(&screen);
        draw.Redraw(&screen);
    }
};

void BM_DragStepSelectedRedraw(benchmark::State& state)
{
    SDragScreen s(state.range(0) != 0);
    int step = 0;
    for (auto _ : state) {
        const WORD x = static_cast<WORD>(300 + (step++ % 40));
        MoveObjectRedraw(s.draw, &s.screen, s.moving, x, s.moving->m_wY);
        s.draw.TakeInvalidRect();
    }
}
BENCHMARK(BM_DragStepSelectedRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DragStepFullRedraw(benchmark::State& state)
{
    SDragScreen s(state.range(0) != 0);
    int step = 0;
    for (auto _ : state) {
        s.moving->m_wX = static_cast<WORD>(300 + (step++ % 40));
        s.draw.RedrawBackground();
        s.draw.Redraw(&s.screen);
        s.draw.TakeInvalidRect();
    }
}
BENCHMARK(BM_DragStepFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
