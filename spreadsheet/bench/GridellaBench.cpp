// Loading and saving a sheet of 10,000 points through the point store, beside a
// plain read and write of the same rows through the database API; the CSV export
// and import of the same sheet, beside writing and reading the file's bytes.
#include "BenchProject.h"
#include "PointCsv.h"
#include "PointStore.h"
#include "database/KSDB.h"
#include "database/KSPointRec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

namespace {

constexpr int kPoints = 10000;

struct BenchOwner : CSheetOwner {
    CZELSimple record;
    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    BOOL IsGlobalView() const override { return FALSE; }
    CString GetNewPointPanel() const override { return "Line1"; }
    CString GetNewPointDevice() const override { return "Plc1"; }
    int NotifyHost(int code, void* payload) override
    {
        if (code == APPN_GETDEVICES)
            static_cast<SAppNameList*>(payload)->names.AddTail(CString("Plc1"));
        return 0;
    }
};

// One project of 10,000 points for the whole run.
class Project {
public:
    Project()
    {
        m_dir = CreateBenchProject("gridella-bench", kPoints, m_db);
        m_owner.record.database = m_db;
        m_owner.record.pointFilter = "PanelName='Line1'";
        m_owner.record.sortOrder = "TagName";
    }
    ~Project()
    {
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    CDaoDatabase* Db() const { return m_db; }
    std::string CsvPath() const { return m_dir + "/points.csv"; }
    BenchOwner& Owner() { return m_owner; }

private:
    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    BenchOwner m_owner;
};

Project& TheProject()
{
    static Project project;
    return project;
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
