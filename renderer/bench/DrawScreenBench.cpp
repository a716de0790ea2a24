// A full redraw of a screen of 500 objects, and the redraw of one changed object
// among them: filled and outlined rectangles, and a mix of texts, buttons, bar
// graphs, trends and rectangles.
#include "DrawScreen.h"

#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct SScene {
    CDrawScreen draw;
    CKSScreenRec screen;
    CWinObjData* middle = nullptr;
    SScene()
    {
        draw.Init(EScreenType::eGraphic640, nullptr);
        for (int i = 0; i < 500; ++i) {
            // A grid of 25 columns and 20 rows, with x up to 600 and y up to 437. The 10 by 8
            // frames leave gaps of 15 pixels both ways.
            auto* object = new CWinObjRect(static_cast<WORD>((i % 25) * 25), static_cast<WORD>((i / 25) * 23));
            object->m_PropRect.m_wWidth = 10;  // frames apart: no overlap chain
            object->m_PropRect.m_wHeight = 8;
            object->m_PropFill.m_bEnabled = object->m_PropFill.m_bUsed = true;
            // The masks keep the colour parts within a byte, so x = 600 gives 88.
            object->m_PropFill.m_ColourA = RGB(object->m_wX & 0xFF, object->m_wY & 0xFF, 90);
            object->m_PropPen.m_bEnabled = object->m_PropPen.m_bUsed = true;
            screen.m_Objects.AddTail(object);
            // Object 260 sits in column 10 of row 10, at (250, 230), with neighbours on all sides.
            if (i == 260)
                middle = object;
        }
        // Drawing once here means the single object benchmark starts from a screen that has
        // already been drawn.
        draw.Redraw(&screen);
    }
};

// Texts need the application object; it lives as long as the program.
void StartTextApp()
{
    // These are static because QGuiApplication keeps references to argc and argv, which must stay
    // valid as long as it exists.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    // The 0 keeps a platform already set in the environment. The variable must be set before the
    // application is constructed, because the platform is chosen there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
}

CWinObjData* MixedObject(int i)
{
    // Frames apart, as in the plain scene; rows below the display are clipped
    // but still measured and recorded.
    const auto x = static_cast<WORD>((i % 11) * 56), y = static_cast<WORD>((i / 11) * 36);
    // Five kinds over 11 columns shift from row to row, so the kinds do not line up in columns.
    // Object 260, the one redrawn alone, is a text at (392, 828).
    switch (i % 5) {
    case 0: {
        auto* text = new CWinObjStaticText(x, y);
        text->m_PropStaticText.m_strText = "Pump";
        return text;
    }
    case 1: {
        auto* button = new CWinObjButton(x, y);
        button->m_PropButton.m_strText = "Go";
        button->m_PropButton.m_wWidth = 26;
        button->m_PropButton.m_wHeight = 14;
        button->m_PropButton.m_wBevelSize = 2;
        return button;
    }
    case 2: {
        auto* bar = new CWinObjBarGraph(x, y);
        bar->m_PropBarGraph.m_wWidth = 20;
        bar->m_PropBarGraph.m_wHeight = 14;
        bar->m_PropBarGraph.m_w3DDepth = 3;
        return bar;
    }
    case 3: {
        auto* trend = new CWinObjTrend(x, y);
        trend->m_PropTrend.m_wWidth = 26;
        trend->m_PropTrend.m_wHeight = 14;
        return trend;
    }
    default: {
        auto* rect = new CWinObjRect(x, y);
        rect->m_PropRect.m_wWidth = 26;
        rect->m_PropRect.m_wHeight = 14;
        // Unlike the plain scene's rectangles, these have rounded corners, and their fill is left
        // at its default.
        rect->m_PropRect.m_wRadius = 4;
        rect->m_PropPen.m_bEnabled = rect->m_PropPen.m_bUsed = true;
        return rect;
    }
    }
}

struct SMixedScene {
    CDrawScreen draw;
    CKSScreenRec screen;
    CWinObjData* middle = nullptr;
    SMixedScene()
    {
        // The application must exist before the Redraw below, which measures and draws texts. The
        // plain scene has none and does without it.
        StartTextApp();
        draw.Init(EScreenType::eGraphic640, nullptr);
        for (int i = 0; i < 500; ++i) {
            CWinObjData* object = MixedObject(i);
            screen.m_Objects.AddTail(object);
            if (i == 260)
                middle = object;
        }
        draw.Redraw(&screen);
    }
};

void BM_FullRedraw500(benchmark::State& state)
{
    // The scene is built outside the loop, so its construction and first redraw are not timed.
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
// The unit affects the report alone; one object is shown in microseconds, a full redraw in
// milliseconds.
BENCHMARK(BM_DrawSelectedOneOf500)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw500Mixed(benchmark::State& state)
{
    SMixedScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.draw.Redraw(&scene.screen));
}
BENCHMARK(BM_FullRedraw500Mixed)->Unit(benchmark::kMillisecond);

void BM_DrawSelectedOneOf500Mixed(benchmark::State& state)
{
    // The screen and the selected object stay the same for all iterations, so the loop times
    // repeated redraws of one text among the 500 mixed objects.
    SMixedScene scene;
    for (auto _ : state)
        scene.draw.DrawSelected(&scene.screen, scene.middle, false);
}
BENCHMARK(BM_DrawSelectedOneOf500Mixed)->Unit(benchmark::kMicrosecond);

}  // namespace
