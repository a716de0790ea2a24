// Opening the main window over a large project beside a plain Qt window in the same
// run: the window with its tree, docks and menus, the project opened and the window
// shown and laid out, against a QMainWindow with a tree of the same panels shown.
#include "MainWindow.h"
#include "sample/SampleProject.h"
#include "database/KSDB.h"
#include "qtui/QtProgram.h"
#include "qtui/testing/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One large project for the whole run, in a folder of its own under /tmp.
const std::string& LargeProject(unsigned points)
{
    static std::string path;
    if (!path.empty())
        return path;
    std::string pattern = "/tmp/vantrel-window-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern.data());
    setenv("KS_REGISTRY_DIR", dir.c_str(), 1);
    KSDBInit();
    path = dir + "/large.mdb";
    if (CreateLargeProject(path.c_str(), points, 20, 0) != KSDB_OK)
        path.clear();
    return path;
}

void BM_MainWindowOpensLargeProject(benchmark::State& state)
{
    kstest::App();
    const std::string& project = LargeProject(static_cast<unsigned>(state.range(0)));
    if (project.empty()) {
        state.SkipWithError("the large project could not be made");
        return;
    }
    CQtProgramScope program;
    for (auto _ : state) {
        auto window = std::make_unique<CHostMainWindow>(false);
        window->OpenProject(QString::fromStdString(project));
        window->show();
        QApplication::processEvents();
        // Closing and its links' ending are not the opening.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowOpensLargeProject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window alone, without a project: what the window's own making costs.
void BM_MainWindowWithoutProject(benchmark::State& state)
{
    kstest::App();
    CQtProgramScope program;
    for (auto _ : state) {
        auto window = std::make_unique<CHostMainWindow>(false);
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowWithoutProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// The project alone: opened, its panels and screens read, its points counted.
// The project's parts: 0 opened only, 1 and its panels and screens read, 2 and its
// points counted too.
void BM_ProjectTreeRead(benchmark::State& state)
{
    const std::string& project = LargeProject(100000);
    for (auto _ : state) {
        CHostProject host;
        host.Open(project.c_str());
        std::vector<SHostPanel> panels;
        std::map<std::string, SHostPointCount> counts;
        if (state.range(0) >= 1)
            host.ReadTree(panels);
        if (state.range(0) >= 2)
            host.CountPoints(counts);
        benchmark::DoNotOptimize(counts);
        state.PauseTiming();
        host.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectTreeRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: a plain Qt main window with a tree of the project's one panel, shown.
void BM_PlainQtWindow(benchmark::State& state)
{
    kstest::App();
    for (auto _ : state) {
        auto owned = std::make_unique<QMainWindow>();
        QMainWindow& window = *owned;
        auto* tree = new QTreeWidget(&window);
        auto* panel = new QTreeWidgetItem(tree, QStringList{"Large"});
        new QTreeWidgetItem(panel, QStringList{"Points"});
        window.setCentralWidget(tree);
        window.resize(1100, 760);
        window.show();
        QApplication::processEvents();
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
