// Loading and saving a sheet of 10,000 points through the point store, beside a
// plain read and write of the same rows through the database API; the CSV export
// and import of the same sheet, beside writing and reading the file's bytes. The
// store's load and the sheet's sort of 10,000 and 100,000 points, each timed in turn
// with a plain SELECT of the same rows and a std::stable_sort of them, with the
// memory each side keeps.
#include "BenchProject.h"
#include "FWGridDoc.h"
#include "PointCsv.h"
#include "PointSheet.h"
#include "PointStore.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 10000;
// The large projects spread their points over this many devices, so that a sort by
// device has work to do.
constexpr int kDevices = 7;

struct BenchOwner : CSheetOwner {
    CZELSimple record;
    BOOL global = FALSE;
    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    BOOL IsGlobalView() const override { return global; }
    CString GetNewPointPanel() const override { return "Line1"; }
    CString GetNewPointDevice() const override { return "Plc1"; }
    int NotifyHost(int code, void* payload) override
    {
        if (code == APPN_GETDEVICES)
            static_cast<SAppNameList*>(payload)->names.AddTail(CString("Plc1"));
        // The sample's panels, as a host knows them (the mixes' points keep their events).
        if (code == APPN_GETSCREENTYPE) {
            auto* query = static_cast<SAppScreenTypeQuery*>(payload);
            query->screenType = SamplePanelType(query->panel);
        }
        return 0;
    }
};

// A progress bar that only counts, as the sheet window's bar is stepped.
struct CountingProgress : CSheetProgress {
    int steps = 0;
    void SetRange32(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override { ++steps; }
    void SetPos(int) override {}
};

// One project of n points for the whole run.
class Project {
public:
    explicit Project(int points = kPoints, int devices = 1)
    {
        m_dir = CreateBenchProject("gridella-bench", points, m_db, devices);
        m_owner.record.database = m_db;
        m_owner.record.pointFilter = "PanelName='Line1'";
        m_owner.record.sortOrder = "TagName";
    }
    // A project of a mix, its sheet the global view.
    Project(int points, EPointMix mix)
    {
        m_dir = CreateMixProject("gridella-mix-bench", points, mix, m_db);
        m_owner.record.database = m_db;
        m_owner.record.sortOrder = kMixSheetOrder;
        m_owner.global = TRUE;
        m_where = kMixSheetFilter;
    }
    ~Project()
    {
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    CDaoDatabase* Db() const { return m_db; }
    std::string CsvPath() const { return m_dir + "/points.csv"; }
    BenchOwner& Owner() { return m_owner; }
    // The plain SELECT's condition: the sheet's rows.
    const char* Where() const { return m_where; }

private:
    const char* m_where = "PanelName='Line1'";
    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    BenchOwner m_owner;
};

Project& TheProject()
{
    static Project project;
    return project;
}

// The projects of the load and sort figures, by their number of points.
Project& LargeProject(int points)
{
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& project = projects[points];
    if (!project)
        project = std::make_unique<Project>(points, kDevices);
    return *project;
}

void ReadPlain(KSDBRecordList& list)
{
    KSDBReadRecords(TheProject().Db(), list, RUNTIME_CLASS(CKSPointRec), "PanelName='Line1'", "TagName", nullptr,
                    nullptr);
}

void BM_StoreLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CPointStore store(&TheProject().Owner());
        store.LoadPoints(nullptr);
        benchmark::DoNotOptimize(store.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        KSDBRecordList list;
        ReadPlain(list);
        benchmark::DoNotOptimize(list.GetCount());
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The save writes every row of the sheet, with a handful of removals and renames
// on the delete list as a sheet has after an edit.
void BM_StoreSave(benchmark::State& state)
{
    CPointStore store(&TheProject().Owner());
    store.LoadPoints(nullptr);
    for (auto _ : state) {
        store.RenameRowTag("Tag00001", "Tag00001x", "Line1");
        store.RenameRowTag("Tag00001x", "Tag00001", "Line1");
        benchmark::DoNotOptimize(store.SavePoints(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);

void BM_PlainWrite(benchmark::State& state)
{
    KSDBRecordList list;
    ReadPlain(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(KSDBWriteRecords(TheProject().Db(), list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr));
    while (!list.IsEmpty())
        delete list.RemoveHead();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

// The CSV file of the whole sheet, made once from the loaded store.
const std::string& CsvFile()
{
    static const std::string path = [] {
        CPointStore store(&TheProject().Owner());
        store.LoadPoints(nullptr);
        CString error;
        store.ExportPointsTo(TheProject().CsvPath().c_str(), error);
        return TheProject().CsvPath();
    }();
    return path;
}

std::string CsvBytes()
{
    std::ifstream in(CsvFile(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void BM_CsvExport(benchmark::State& state)
{
    CPointStore store(&TheProject().Owner());
    store.LoadPoints(nullptr);
    const std::string path = TheProject().CsvPath() + ".out";
    for (auto _ : state) {
        CString error;
        benchmark::DoNotOptimize(store.ExportPointsTo(path.c_str(), error));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

void BM_CsvPlainWrite(benchmark::State& state)
{
    const std::string bytes = CsvBytes();
    const std::string path = TheProject().CsvPath() + ".plain";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CsvPlainWrite)->Unit(benchmark::kMillisecond);

// The import into an empty sheet: every line read and checked, then every point a row.
void BM_CsvImport(benchmark::State& state)
{
    const std::string path = CsvFile();
    for (auto _ : state) {
        CPointStore store(&TheProject().Owner());
        int added = 0;
        CString error;
        store.ImportPointsFrom(path.c_str(), nullptr, 7, "Line1", "", added, error);
        benchmark::DoNotOptimize(added);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);

void BM_CsvPlainRead(benchmark::State& state)
{
    const std::string path = CsvFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_CsvPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
// Bytes the heap holds in use now, the blocks it maps apart from its arenas included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The projects of the mixes (100,000 points each), by mix.
constexpr int kMixPoints = 100000;
Project& MixProject(int64_t mix)
{
    static std::map<int64_t, std::unique_ptr<Project>> projects;
    auto& project = projects[mix];
    if (!project)
        project = std::make_unique<Project>(kMixPoints, static_cast<EPointMix>(mix));
    return *project;
}

void LoadBesideSelect(benchmark::State& state, Project& project, int points);

// The store's load as the sheet window runs it (progress stepped), then the plain
// SELECT of the same rows, in turn in every iteration; the counters give the time
// of each, the ratio, and the heap each keeps per point.
void BM_StoreLoadBesideSelect(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    LoadBesideSelect(state, LargeProject(points), points);
}
BENCHMARK(BM_StoreLoadBesideSelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same over 100,000 points of each mix (argument 0 a, 1 b, 2 c), in the global view.
void BM_StoreLoadMixBesideSelect(benchmark::State& state)
{
    LoadBesideSelect(state, MixProject(state.range(0)), kMixPoints);
}
BENCHMARK(BM_StoreLoadMixBesideSelect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void LoadBesideSelect(benchmark::State& state, Project& project, int points)
{
    double load = 0, select = 0, loadCpu = 0, selectCpu = 0;
    double loadBytes = 0, plainBytes = 0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        double cpu = ProcessCpuSeconds();
        auto start = Clock::now();
        auto store = std::make_unique<CPointStore>(&project.Owner());
        CountingProgress progress;
        store->LoadPoints(&progress);
        const double one = Seconds(start);
        loadCpu += ProcessCpuSeconds() - cpu;
        loadBytes += static_cast<double>(HeapInUse() - before) / points;
        if (store->GetCount() != points)
            state.SkipWithError("the store did not load every point");
        store.reset();

        before = HeapInUse();
        cpu = ProcessCpuSeconds();
        start = Clock::now();
        std::vector<PlainRow> rows;
        PlainSelect(project.Db(), rows, project.Where());
        select += Seconds(start);
        selectCpu += ProcessCpuSeconds() - cpu;
        plainBytes += static_cast<double>(HeapInUse() - before) / points;
        benchmark::DoNotOptimize(rows.data());
        state.SetIterationTime(one);
        load += one;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["load_ms"] = benchmark::Counter(load * 1000, average);
    state.counters["select_ms"] = benchmark::Counter(select * 1000, average);
    state.counters["x_select"] = select > 0 ? load / select : 0;
    state.counters["x_select_cpu"] = selectCpu > 0 ? loadCpu / selectCpu : 0;
    state.counters["load_B_pt"] = benchmark::Counter(loadBytes, average);
    state.counters["plain_B_pt"] = benchmark::Counter(plainBytes, average);
    state.counters["x_memory"] = plainBytes > 0 ? loadBytes / plainBytes : 0;
}

// The grid as the sort sees it: none.
struct NoGrid : CGridControl {
    long GetRows() const override { return 74; }
    void SetRows(long) override {}
    long GetCols() const override { return 13; }
    void SetCols(long) override {}
    long GetRow() const override { return 1; }
    void SetRow(long) override {}
    long GetCol() const override { return 1; }
    void SetCol(long) override {}
    void SetColWidth(long, long) override {}
    void SetCellBackColor(COLORREF) override {}
    CString GetTextMatrix(long, long) const override { return CString(); }
    void SetTextMatrix(long, long, const CString&) override {}
    void AddItem(const CString&, long) override {}
    void SetAllowUserResizing(long) override {}
    int GetLogPixelsX() const override { return 96; }
};

// Sort by device, then by tag again (the Sort dialog's choices in the global view),
// beside the same two std::stable_sort calls over the rows as plain structs.
void BM_SortBesideStableSort(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    Project& project = LargeProject(points);
    BenchOwner owner;
    owner.record = project.Owner().record;
    owner.global = TRUE;
    CFWGridDoc document(&owner);
    document.CreatePointStore()->LoadPoints(nullptr);
    NoGrid grid;
    CPointSheet sheet(&grid, &document);
    std::vector<PlainRow> loaded;
    PlainSelect(project.Db(), loaded);
    const auto byDevice = [](const PlainRow& a, const PlainRow& b) { return strcasecmp(a.device.c_str(), b.device.c_str()) < 0; };
    const auto byTag = [](const PlainRow& a, const PlainRow& b) { return strcasecmp(a.tag.c_str(), b.tag.c_str()) < 0; };
    double sort = 0, plain = 0, sortCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        double cpu = ProcessCpuSeconds();
        auto start = Clock::now();
        sheet.SortBy(2);
        sheet.SortBy(0);
        const double one = Seconds(start);
        sortCpu += ProcessCpuSeconds() - cpu;
        std::vector<PlainRow> rows = loaded;
        cpu = ProcessCpuSeconds();
        start = Clock::now();
        std::stable_sort(rows.begin(), rows.end(), byDevice);
        std::stable_sort(rows.begin(), rows.end(), byTag);
        plain += Seconds(start);
        plainCpu += ProcessCpuSeconds() - cpu;
        benchmark::DoNotOptimize(rows.data());
        state.SetIterationTime(one);
        sort += one;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["sort_ms"] = benchmark::Counter(sort * 1000, average);
    state.counters["stable_sort_ms"] = benchmark::Counter(plain * 1000, average);
    state.counters["x_stable_sort"] = plain > 0 ? sort / plain : 0;
    state.counters["x_stable_sort_cpu"] = plainCpu > 0 ? sortCpu / plainCpu : 0;
}
BENCHMARK(BM_SortBesideStableSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
