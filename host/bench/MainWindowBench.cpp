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
#include <string>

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
        CHostMainWindow window(false);
        window.OpenProject(QString::fromStdString(project));
        window.show();
        QApplication::processEvents();
        state.PauseTiming();
        window.CloseProject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowOpensLargeProject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: a plain Qt main window with a tree of the project's one panel, shown.
void BM_PlainQtWindow(benchmark::State& state)
{
    kstest::App();
    for (auto _ : state) {
        QMainWindow window;
        auto* tree = new QTreeWidget(&window);
        auto* panel = new QTreeWidgetItem(tree, QStringList{"Large"});
        new QTreeWidgetItem(panel, QStringList{"Points"});
        window.setCentralWidget(tree);
        window.resize(1100, 760);
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
