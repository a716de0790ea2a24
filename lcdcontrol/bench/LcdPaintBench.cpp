// Painting a full face: the work of every repaint while items are dragged.
#include "LcdCtrl.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Times Picture() for panel types 3 and 9, with rows full of text and twenty touch regions.
QApplication& App()
{
    // QApplication keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "lcd_bench";
    static char* argv[] = {name, nullptr};
    // Must be set before the application is created, which is when Qt picks its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void PaintFullFace(benchmark::State& state)
{
    App();
    CLcdCtrl ctrl;
    ctrl.SetPanelType(static_cast<short>(state.range(0)));
    for (int row = 0; row < ctrl.GetRow(); ++row)
        ctrl.AddText(0, static_cast<short>(row), CString('W', ctrl.GetCol()), 0);
    for (int i = 0; i < 20; ++i)
        ctrl.AddTouchRegion(static_cast<short>(i * 4), 2, static_cast<short>(i * 4 + 3), 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(ctrl.Picture());
}
BENCHMARK(PaintFullFace)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
