// Paging the grid view of the point sheet: one page down or up (the window refilled
// from the store and painted) and a jump of the scroll bar's thumb, over sheets of
// 100, 10,000 and 100,000 points, so that the time of a page can be set beside the
// other; and the sheet window's open, timed in turn with a plain SELECT of its rows.
#include "BenchProject.h"
#include "FWGridDoc.h"
#include "PointStore.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "plugin/FWGridFrame.h"
#include "plugin/GridView.h"
#include "plugin/GridWidget.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"

#include <benchmark/benchmark.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>


#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A project and a scripted host with the plug-in, no window open.
class CSheetProject {
public:
    explicit CSheetProject(int points, const char* name = "gridella-open-bench")
    {
        kstest::App();
        m_dir = CreateBenchProject(name, points, m_db);
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
        m_host = std::make_unique<CScriptedHost>();
        m_host->LoadPlugin("Gridella");
        m_host->answers.screenTypes["Line1"] = 6;
        m_host->Area()->resize(1000, 700);
        m_host->Area()->show();
    }
    // A project of a mix, its sheet the global view.
    CSheetProject(int points, EPointMix mix)
    {
        kstest::App();
        m_dir = CreateMixProject("gridella-open-mix-bench", points, mix, m_db);
        m_mix = true;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
        m_host = std::make_unique<CScriptedHost>();
        m_host->LoadPlugin("Gridella");
        for (const char* panel : {kSampleTextPanel, kSampleGraphicPanel, kSampleLanguagePanel})
            m_host->answers.screenTypes[panel] = SamplePanelType(panel);
        m_host->Area()->resize(1000, 700);
        m_host->Area()->show();
    }
    ~CSheetProject()
    {
        m_host.reset();
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    // Opens the sheet of every point and waits until it has loaded and painted;
    // null when it did not open.
    CFWGridFrame* Open()
    {
        m_record = CZELSimple();
        m_record.title = m_mix ? "Points" : "Points - Line1";
        m_record.database = m_db;
        m_record.pointFilter = m_mix ? "" : "PanelName='Line1'";
        m_record.sortOrder = "TagName";
        m_record.defaultPanel = m_mix ? "" : "Line1";
        m_record.sheetKey = 1;
        auto* frame = dynamic_cast<CFWGridFrame*>(m_host->OpenWindow(m_record));
        if (!frame)
            return nullptr;
        QPointer<QWidget> alive = frame;
        while (alive && !frame->IsLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!alive)
            return nullptr;
        frame->GetSubWindow()->repaint();
        return frame;
    }
    // Closes the window (unchanged, so without a question) and waits until it is gone.
    void Close(CFWGridFrame* frame)
    {
        QPointer<QWidget> alive = frame;
        frame->CloseFrame();
        kstest::WaitFor([&] { return alive.isNull(); }, 60000);
        m_host->ClearLog();
    }
    CDaoDatabase* Db() const { return m_db; }
    // The plain SELECT's condition: the sheet's rows.
    const char* Where() const { return m_mix ? kMixSheetFilter : "PanelName='Line1'"; }

private:
    bool m_mix = false;
    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    std::unique_ptr<CScriptedHost> m_host;
    CZELSimple m_record;
};

// A project of n points of one panel, open in a sheet window of a scripted host.
class CSheetWindow {
public:
    explicit CSheetWindow(int points) : m_project(points, "gridella-view-bench"), m_frame(m_project.Open())
    {
        if (m_frame) {
            m_frame->GetSubWindow()->resize(900, 600);
            m_frame->GetSubWindow()->show();
            QApplication::processEvents();
        }
    }
    CFWGridFrame* Frame() const { return m_frame; }

private:
    CSheetProject m_project;
    CFWGridFrame* m_frame = nullptr;
};

// The windows live until the runs are over and go while Qt is still up.
std::map<int, std::unique_ptr<CSheetWindow>>& Windows()
{
    static std::map<int, std::unique_ptr<CSheetWindow>> windows;
    return windows;
}

CSheetWindow& Window(int points)
{
    auto& window = Windows()[points];
    if (!window)
        window = std::make_unique<CSheetWindow>(points);
    return *window;
}

// One page down (or up, back from the end), refilled and painted.
void BM_GridPage(benchmark::State& state)
{
    CFWGridFrame* frame = Window(static_cast<int>(state.range(0))).Frame();
    if (!frame) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    CFWGridDlgView* view = frame->GetView();
    CFWGridDoc* doc = frame->GetDocument();
    const long count = doc->GetPointStore()->GetCount();
    bool down = true;
    for (auto _ : state) {
        const long before = doc->m_nPageTop;
        view->Scroll(down ? CFWGridDlgView::ePageDown : CFWGridDlgView::ePageUp);
        view->GetGrid()->repaint();
        if (doc->m_nPageTop == before)
            down = !down;
    }
    state.counters["points"] = static_cast<double>(count);
    state.counters["rows"] = static_cast<double>(view->VisibleRows());
}
BENCHMARK(BM_GridPage)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The thumb let go anywhere on the bar.
void BM_GridThumb(benchmark::State& state)
{
    CFWGridFrame* frame = Window(static_cast<int>(state.range(0))).Frame();
    if (!frame) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    CFWGridDlgView* view = frame->GetView();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, std::max(0, view->ScrollMax()));
    for (auto _ : state) {
        view->Scroll(CFWGridDlgView::eThumb, position(random));
        view->GetGrid()->repaint();
    }
}
BENCHMARK(BM_GridThumb)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

size_t PlainSelect(CSheetProject& project)
{
    std::vector<PlainRow> rows;
    PlainSelect(project.Db(), rows, project.Where());
    return rows.size();
}


std::map<int, std::unique_ptr<CSheetProject>>& Projects()
{
    static std::map<int, std::unique_ptr<CSheetProject>> projects;
    return projects;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The sheet window opened until its first page is painted, then a plain SELECT of
// the same rows, in turn in every iteration. The first open of a project is timed
// apart (first_open_ms) and not in the iterations: the process's first window also
// sets up its fonts (fontconfig, the sub-window's title font), which a host has done
// for its own window before any sheet opens.
// Arguments: the points, and -1 for the one-panel project or the mix (0 a, 1 b, 2 c).
void BM_WindowOpenBesideSelect(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const int mix = static_cast<int>(state.range(1));
    const int key = points * 4 + mix + 1;
    auto& project = Projects()[key];
    static std::map<int, double> firstOpen;
    if (!project) {
        project = mix < 0 ? std::make_unique<CSheetProject>(points)
                          : std::make_unique<CSheetProject>(points, static_cast<EPointMix>(mix));
        const auto start = Clock::now();
        CFWGridFrame* frame = project->Open();
        firstOpen[key] = SecondsSince(start);
        if (!frame) {
            state.SkipWithError("the sheet did not open");
            return;
        }
        project->Close(frame);
    }
    double open = 0, select = 0, openCpu = 0, selectCpu = 0;
    for (auto _ : state) {
        double cpu = ProcessCpuSeconds();
        auto start = Clock::now();
        CFWGridFrame* frame = project->Open();
        const double one = SecondsSince(start);
        openCpu += ProcessCpuSeconds() - cpu;
        if (!frame) {
            state.SkipWithError("the sheet did not open");
            return;
        }
        if (frame->GetDocument()->GetPointStore()->GetCount() != points)
            state.SkipWithError("the sheet did not load every point");
        project->Close(frame);
        cpu = ProcessCpuSeconds();
        start = Clock::now();
        benchmark::DoNotOptimize(PlainSelect(*project));
        select += SecondsSince(start);
        selectCpu += ProcessCpuSeconds() - cpu;
        state.SetIterationTime(one);
        open += one;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["first_open_ms"] = firstOpen[key] * 1000;
    state.counters["open_ms"] = benchmark::Counter(open * 1000, average);
    state.counters["select_ms"] = benchmark::Counter(select * 1000, average);
    state.counters["x_select"] = select > 0 ? open / select : 0;
    state.counters["x_select_cpu"] = selectCpu > 0 ? openCpu / selectCpu : 0;
}
BENCHMARK(BM_WindowOpenBesideSelect)
    ->Args({10000, -1})
    ->Args({100000, -1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Windows().clear();
    Projects().clear();
    benchmark::Shutdown();
    return 0;
}
