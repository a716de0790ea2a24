// Opening the main window over a large project beside a plain Qt window: first as a
// person meets it, `vantrel <project>` and a plain Qt program each started as a process
// until its window is shown; then in the same run, the window with its tree, docks and
// menus, the project opened and the window shown and laid out, against a QMainWindow
// with a tree of the same panels shown.
#include "MainWindow.h"
#include "PlainWindow.h"
#include "sample/SampleProject.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "qtui/QtProgram.h"
#include "qtui/testing/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The large projects of the run, in a folder of their own under /tmp: `points` points
// on `panels` panels (the large panel and copies of it, the points dealt out in turn).
const std::string& LargeProject(unsigned points, unsigned panels = 1)
{
    static std::map<std::pair<unsigned, unsigned>, std::string> made;
    std::string& path = made[{points, panels}];
    if (!path.empty())
        return path;
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = "/tmp/vantrel-window-bench-XXXXXX";
        dir = mkdtemp(pattern.data());
        setenv("KS_REGISTRY_DIR", dir.c_str(), 1);
        KSDBInit();
    }
    path = dir + "/large-" + std::to_string(points) + "-" + std::to_string(panels) + ".mdb";
    if (CreateLargeProject(path.c_str(), points, 20, 0) != KSDB_OK) {
        path.clear();
        return path;
    }
    if (panels > 1) {
        CDaoDatabase* db = nullptr;
        KSDBConnectToDatabase(db, path.c_str());
        CKSPanelRec panel;
        panel.m_TagName = kLargePanel;
        KSDBReadRecord(db, &panel);
        for (unsigned i = 2; i <= panels; ++i) {
            panel.m_TagName.Format("%s%u", kLargePanel, i);
            KSDBWriteRecord(db, &panel);
        }
        CString deal;
        deal.Format("UPDATE CKSPointRec SET PanelName = '%s' || (rowid %% %u + 1) WHERE rowid %% %u <> 0", kLargePanel,
                    panels, panels);
        if (KSDBExecuteSQL(db, deal, 0) != KSDB_OK)
            path.clear();
        KSDBDisconnectFromDatabase(db);
    }
    return path;
}

// A program started with KS_QUIT_WHEN_SHOWN: the time from its start until it says
// "shown" (its window on the screen), and apart from that until it has ended.
struct SProgramRun {
    bool shown = false;
    double toShown = 0;  // seconds
    double toEnd = 0;
};

SProgramRun RunUntilShown(const std::vector<std::string>& args)
{
    using Clock = std::chrono::steady_clock;
    SProgramRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    // A loaded machine may take long; a program that never shows still ends the wait.
    const auto deadline = start + std::chrono::seconds(120);
    std::string said;
    while (said.find("shown\n") == std::string::npos && Clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        said.append(buffer, static_cast<size_t>(got));
    }
    run.shown = said.find("shown\n") != std::string::npos;
    run.toShown = std::chrono::duration<double>(Clock::now() - start).count();
    if (!run.shown)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.toEnd = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(out[0]);
    run.shown = run.shown && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Times the program's runs until shown; the time until it has ended is a counter.
// With an anchor program, each run of the program is followed by one of the anchor,
// so that both meet the same load of the machine, and their ratio is a counter too.
void TimeProgram(benchmark::State& state, const std::vector<std::string>& args,
                 const std::vector<std::string>& anchor = {})
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KS_QUIT_WHEN_SHOWN", "1", 1);
    // One run first, untimed: the files in the cache and the project on the recent list,
    // as they are when a person starts the program again.
    if (!RunUntilShown(args).shown || (!anchor.empty() && !RunUntilShown(anchor).shown)) {
        state.SkipWithError("the program did not show its window");
        return;
    }
    double shown = 0, ended = 0, anchorShown = 0;
    for (auto _ : state) {
        const SProgramRun run = RunUntilShown(args);
        const SProgramRun beside = anchor.empty() ? SProgramRun{true} : RunUntilShown(anchor);
        if (!run.shown || !beside.shown) {
            state.SkipWithError("the program did not show its window");
            break;
        }
        state.SetIterationTime(run.toShown);
        shown += run.toShown;
        ended += run.toEnd;
        anchorShown += beside.toShown;
    }
    unsetenv("KS_QUIT_WHEN_SHOWN");
    state.counters["ended_ms"] = benchmark::Counter(ended * 1000, benchmark::Counter::kAvgIterations);
    if (!anchor.empty()) {
        state.counters["plain_ms"] = benchmark::Counter(anchorShown * 1000, benchmark::Counter::kAvgIterations);
        state.counters["x_plain"] = anchorShown > 0 ? shown / anchorShown : 0;
    }
}

// `vantrel <project of 100,000 points>` started until its window with the project is
// shown, each run beside one of the plain Qt program.
void BM_ProgramShowsLargeProject(benchmark::State& state)
{
    const std::string& project = LargeProject(static_cast<unsigned>(state.range(0)), static_cast<unsigned>(state.range(1)));
    if (project.empty()) {
        state.SkipWithError("the large project could not be made");
        return;
    }
    TimeProgram(state, {VANTREL_PROGRAM, project}, {PLAIN_QT_WINDOW_PROGRAM});
}
BENCHMARK(BM_ProgramShowsLargeProject)->Args({100000, 1})->Args({100000, 10})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The anchor alone: a plain Qt program with a main window and a small tree, started until shown.
void BM_PlainQtProgram(benchmark::State& state) { TimeProgram(state, {PLAIN_QT_WINDOW_PROGRAM}); }
BENCHMARK(BM_PlainQtProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
// points counted too; over 1 or 10 panels.
void BM_ProjectTreeRead(benchmark::State& state)
{
    const std::string& project = LargeProject(100000, static_cast<unsigned>(state.range(1)));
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
BENCHMARK(BM_ProjectTreeRead)->ArgsProduct({{0, 1, 2}, {1, 10}})->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: a plain Qt main window with a tree of the project's one panel, shown.
void BM_PlainQtWindow(benchmark::State& state)
{
    kstest::App();
    for (auto _ : state) {
        auto owned = MakePlainWindow();
        owned->show();
        QApplication::processEvents();
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
