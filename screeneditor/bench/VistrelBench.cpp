// The graphic editor against the renderer it is built on. A screen of 1,000
// overlapping objects of the sample project (rectangles, ellipses, texts,
// buttons and the sample's pictures): opening the editor, its full redraw and one
// drag step, each beside the renderer's own full redraw of the same screen in the
// same run (counters renderer_ms and ratio). Then one object dragged among 500
// filled rectangles: the drag step's partial redraw beside a full redraw.
#include "VistrelEditing.h"
#include "VistrelFrame.h"
#include "VistrelModel.h"
#include "VistrelPanelView.h"

#include "DrawScreen.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "sample/SampleProject.h"
#include "screenobjects/WinObjData.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The application, a fresh registry and the sample project, made once for the
// program; the pictures of the mixed screen come from the project's images. The
// application and its windows are never torn down (at exit Qt's own statics may
// be gone before them); the project's folder goes at exit.
struct SBenchWorld {
    QApplication* app = nullptr;
    QMdiArea* area = nullptr;
    fs::path dir;
    CDaoDatabase* db = nullptr;
};

SBenchWorld& World()
{
    static SBenchWorld* world = [] {
        auto* w = new SBenchWorld;
        static int argc = 1;
        static char name[] = "Vistrel_bench";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        w->app = new QApplication(argc, argv);
        w->dir = fs::temp_directory_path() / ("vistrel_bench_" + std::to_string(::getpid()));
        fs::create_directories(w->dir / "registry");
        fs::permissions(w->dir, fs::perms::owner_all);
        fs::permissions(w->dir / "registry", fs::perms::owner_all);
        setenv("KS_REGISTRY_DIR", (w->dir / "registry").c_str(), 1);
        KSDBInit();
        const std::string project = (w->dir / "sample.mdb").string();
        if (CreateSampleProject(project.c_str()) == KSDB_OK)
            KSDBConnectToDatabase(w->db, project.c_str());
        w->area = new QMdiArea;
        w->area->resize(1400, 1000);
        w->area->show();
        std::atexit([] {
            SBenchWorld& done = World();
            if (done.db)
                KSDBDisconnectFromDatabase(done.db);
            done.db = nullptr;
            std::error_code ignored;
            fs::remove_all(done.dir, ignored);
        });
        return w;
    }();
    return *world;
}

// One object of the mixed screen: what a real screen holds, in turn.
CWinObjData* MixedObject(int i, WORD x, WORD y)
{
    const COLORREF colour = RGB((i * 37) & 0xFF, (i * 11) & 0xFF, 128);
    switch (i % 7) {
    case 0:
    case 1: {
        auto* rect = new CWinObjRect(x, y);
        rect->m_PropRect.m_wWidth = 24;
        rect->m_PropRect.m_wHeight = 18;
        rect->m_PropFill.m_bUsed = rect->m_PropFill.m_bEnabled = 1;
        rect->m_PropFill.m_ColourA = colour;
        if (i % 7 == 1) {
            rect->m_PropPen.m_bUsed = rect->m_PropPen.m_bEnabled = 1;
            rect->m_PropPen.m_nThickness = 1;
        }
        return rect;
    }
    case 2: {
        auto* text = new CWinObjStaticText(x, y);
        text->m_PropStaticText.m_strText = "Pump 7";
        return text;
    }
    case 3: {
        auto* ellipse = new CWinObjEllipse(x, y);
        ellipse->m_PropEllipse.m_wWidth = 22;
        ellipse->m_PropEllipse.m_wHeight = 18;
        ellipse->m_PropFill.m_bUsed = ellipse->m_PropFill.m_bEnabled = 1;
        ellipse->m_PropFill.m_ColourA = colour;
        return ellipse;
    }
    case 4: {
        auto* button = new CWinObjButton(x, y);
        button->m_PropButton.m_strText = "Go";
        button->m_PropButton.m_wWidth = 26;
        button->m_PropButton.m_wHeight = 16;
        button->m_PropButton.m_wBevelSize = 2;
        return button;
    }
    case 5: {
        auto* logo = new CWinObjBitmap(x, y);
        logo->m_PropBitmap.m_strImageName = "Logo";
        logo->m_PropBitmap.m_nWidth = 24;
        logo->m_PropBitmap.m_nHeight = 18;
        return logo;
    }
    default: {
        auto* pump = new CWinObjDyn2Bitmap(x, y);
        pump->m_PropDyn2Bitmap.m_strPointTag = "ValveOpen";
        pump->m_PropDyn2Bitmap.m_Bitmaps[0].m_bUsed = true;
        pump->m_PropDyn2Bitmap.m_Bitmaps[0].m_strImageName = "PumpOff";
        pump->m_PropDyn2Bitmap.m_Bitmaps[1].m_bUsed = true;
        pump->m_PropDyn2Bitmap.m_Bitmaps[1].m_strImageName = "PumpOn";
        return pump;
    }
    }
}

// 1,000 objects, 40 across and 25 down, 16 x 19 pixels apart: every object's
// frame overlaps its neighbours', so overlaps chain across the whole screen.
// False without the sample project.
bool FillMixedScreen(CKSScreenRec& screen)
{
    if (!World().db)
        return false;
    screen.m_TagName = "Mixed";
    screen.m_PanelName = kSampleGraphicPanel;
    screen.m_PanelType = 8;
    screen.m_BackgroundColour = RGB(0, 0, 96);
    for (int i = 0; i < 1000; ++i)
        screen.m_Objects.AddTail(MixedObject(i, static_cast<WORD>((i % 40) * 16), static_cast<WORD>((i / 40) * 19)));
    return true;
}

// The renderer alone over the same screen, as `vantrel render` draws it: the
// thread CPU milliseconds of one full redraw, averaged.
double RendererFullRedrawMs(CKSScreenRec& screen)
{
    SDrawScreenHost host{World().db, &screen, 0, 0};
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic640, &host);
    draw.SetBackgroundColour(screen.m_BackgroundColour);
    draw.EraseBackground();
    draw.GetPointList(&screen);
    draw.Redraw(&screen);
    constexpr int kRounds = 20;
    const double start = ThreadCpuMs();
    for (int i = 0; i < kRounds; ++i)
        benchmark::DoNotOptimize(draw.Redraw(&screen));
    return (ThreadCpuMs() - start) / kRounds;
}

void ReportAnchor(benchmark::State& state, double figureMs, CKSScreenRec& screen)
{
    const double anchor = RendererFullRedrawMs(screen);
    state.counters["editor_ms"] = figureMs;
    state.counters["renderer_ms"] = anchor;
    state.counters["ratio"] = anchor > 0 ? figureMs / anchor : 0;
}

// The editor's window over the mixed screen, made as the plug-in makes it.
struct SEditorWindow {
    CZELSimple record;
    CVistrelFrame* frame = nullptr;

    explicit SEditorWindow(CKSScreenRec& screen)
    {
        record.title = "Screen Mixed";
        record.database = World().db;
        record.screenType = EScreenType::eGraphic640;
        record.screenRecord = &screen;
        frame = new CVistrelFrame(0, nullptr);
        frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
        ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
        frame->SetRecord(&record);
        if (!frame->CreateChild(World().area)) {
            delete frame;
            frame = nullptr;
            return;
        }
        frame->GetView()->viewport()->repaint();
    }
    ~SEditorWindow()
    {
        if (frame)
            delete frame->parentWidget();  // the sub-window, and the frame with it
    }
    SEditorWindow(const SEditorWindow&) = delete;
    SEditorWindow& operator=(const SEditorWindow&) = delete;
};

// Opening: the frame's creation (document, renderer, bars, summary, first
// redraw) and its first paint.
void BM_Mixed1000_Open(benchmark::State& state)
{
    CKSScreenRec screen;
    if (!FillMixedScreen(screen)) {
        state.SkipWithError("the sample project was not made");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        auto window = std::make_unique<SEditorWindow>(screen);
        total += ThreadCpuMs() - start;
        if (!window->frame) {
            state.SkipWithError("the editor did not open");
            return;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    ReportAnchor(state, total / static_cast<double>(state.iterations()), screen);
}
BENCHMARK(BM_Mixed1000_Open)->Unit(benchmark::kMillisecond);

// The mixed screen in an open editor; Open skips the benchmark when either
// could not be made.
struct SMixedEditor {
    CKSScreenRec screen;
    std::unique_ptr<SEditorWindow> window;

    bool Open(benchmark::State& state)
    {
        if (!FillMixedScreen(screen)) {
            state.SkipWithError("the sample project was not made");
            return false;
        }
        window = std::make_unique<SEditorWindow>(screen);
        if (!window->frame) {
            state.SkipWithError("the editor did not open");
            return false;
        }
        return true;
    }
    CVistrelPanelView* View() const { return window->frame->GetView(); }
};

// The editor's full redraw: "Refresh Panel" and the paint of the display.
void BM_Mixed1000_EditorFullRedraw(benchmark::State& state)
{
    SMixedEditor editor;
    if (!editor.Open(state))
        return;
    CVistrelPanelView* view = editor.View();
    const double start = ThreadCpuMs();
    for (auto _ : state) {
        view->RefreshPanel();
        view->viewport()->repaint();
    }
    ReportAnchor(state, (ThreadCpuMs() - start) / static_cast<double>(state.iterations()), editor.screen);
}
BENCHMARK(BM_Mixed1000_EditorFullRedraw)->Unit(benchmark::kMillisecond);

// One drag step: a mouse move with the button held, over an object in the
// middle of the overlapping screen.
void BM_Mixed1000_DragStep(benchmark::State& state)
{
    SMixedEditor editor;
    if (!editor.Open(state))
        return;
    CVistrelPanelView* view = editor.View();
    QWidget* viewport = view->viewport();
    const QRect display = view->DisplayQRect();
    const auto client = [&](int x, int y) {
        return QPoint(display.left() + x - view->horizontalScrollBar()->value(),
                      display.top() + y - view->verticalScrollBar()->value());
    };
    // A filled rectangle (index 520: row 13, column 0) pressed at its middle.
    const QPoint at = client(2, 13 * 19 + 9);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    if (view->GetEditMode() != EditMove || !view->GetSelected()) {
        state.SkipWithError("no object was grabbed");
        return;
    }
    int step = 0;
    const double start = ThreadCpuMs();
    for (auto _ : state) {
        const QPoint p = client(2 + 300 + step++ % 40, 13 * 19 + 9);
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
    ReportAnchor(state, (ThreadCpuMs() - start) / static_cast<double>(state.iterations()), editor.screen);
}
BENCHMARK(BM_Mixed1000_DragStep)->Unit(benchmark::kMillisecond);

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
