// Paging the grid view of the point sheet: one page down or up (the window refilled
// from the store and painted) and a jump of the scroll bar's thumb, over sheets of
// 100 and of 10,000 points, so that the time of a page can be set beside the other.
#include "BenchProject.h"
#include "FWGridDoc.h"
#include "PointStore.h"
#include "database/KSDB.h"
#include "database/KSPointRec.h"
#include "plugin/FWGridFrame.h"
#include "plugin/GridView.h"
#include "plugin/GridWidget.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"

#include <benchmark/benchmark.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// A project of n points of one panel, open in a sheet window of a scripted host.
class CSheetWindow {
public:
    explicit CSheetWindow(int points)
    {
        kstest::App();
        m_dir = CreateBenchProject("gridella-view-bench", points, m_db);
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);

        m_host = std::make_unique<CScriptedHost>();
        m_host->LoadPlugin("Gridella");
        m_host->answers.screenTypes["Line1"] = 6;
        m_host->Area()->resize(1000, 700);
        m_host->Area()->show();
        m_record.title = "Points - Line1";
        m_record.database = m_db;
        m_record.pointFilter = "PanelName='Line1'";
        m_record.sortOrder = "TagName";
        m_record.defaultPanel = "Line1";
        m_record.sheetKey = 1;
        m_frame = dynamic_cast<CFWGridFrame*>(m_host->OpenWindow(m_record));
        if (m_frame) {
            kstest::WaitFor([this] { return m_frame->IsLoaded() != FALSE; }, 60000);
            m_frame->GetSubWindow()->resize(900, 600);
            m_frame->GetSubWindow()->show();
            QApplication::processEvents();
        }
    }
    ~CSheetWindow()
    {
        m_host.reset();
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    CFWGridFrame* Frame() const { return m_frame; }

private:
    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    std::unique_ptr<CScriptedHost> m_host;
    CZELSimple m_record;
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
BENCHMARK(BM_GridPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_GridThumb)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Windows().clear();
    benchmark::Shutdown();
    return 0;
}
