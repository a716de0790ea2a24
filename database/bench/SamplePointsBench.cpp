// Reading 100,000 points of the sample project's mix (its points copied under new
// tags until there are enough: system, text, graphic and language panel points with
// their messages, scaling and events) through KSDBReadRecords, beside one prepared
// SELECT of the same rows into plain structs.
//
// KS_SAMPLE_POINTS_DB names a database file to keep between runs (made when it is
// missing), so that an instruction count of one side (valgrind's cachegrind, with
// --benchmark_filter) can take off the count of BM_SamplePointsOpen, the set-up alone.
//
// The BM_MixPoints* cases read 100,000 points of each mix of PointMixes.h (a: the
// sample's points, b: number points with long descriptions and scalings of their own,
// c: graphic points with two or three alarm events), the argument naming the mix;
// KS_POINT_MIX_DIR names a folder that keeps their databases (mix-a.mdb, ...) between
// runs, for the same instruction counts (BM_MixPointsOpen/<mix> is the set-up).
#include "PointMixes.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "sample/SampleProject.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kSamplePoints = 100000;

void FreeRecords(KSDBRecordList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// The sample project's points, read from a sample project made in `folder`.
void ReadSamplePoints(const std::string& folder, KSDBRecordList& points)
{
    const std::string path = folder + "/sample.mdb";
    CreateSampleProject(path.c_str());
    CDaoDatabase* sample = nullptr;
    KSDBConnectToDatabase(sample, path.c_str());
    KSDBReadRecords(sample, points, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr, nullptr, nullptr);
    KSDBDisconnectFromDatabase(sample);
}

// Writes `count` points into db: the sample's points in turn, each copy under a
// tag of its own that keeps the start of the original's.
void WriteScaledPoints(CDaoDatabase* db, const KSDBRecordList& sample, unsigned count)
{
    std::vector<CKSPointRec*> originals;
    for (POSITION pos = sample.GetHeadPosition(); pos;)
        originals.push_back(static_cast<CKSPointRec*>(sample.GetNext(pos)));
    if (originals.empty())
        return;
    KSDBRecordList list;
    for (unsigned i = 0; i < count; ++i) {
        CKSPointRec* original = originals[i % originals.size()];
        auto* point = new CKSPointRec;
        CMemFile file;
        {
            CArchive store(&file, CArchive::store);
            original->Serialize(store);
        }
        file.SeekToBegin();
        {
            CArchive load(&file, CArchive::load);
            point->Serialize(load);
        }
        CString suffix;
        suffix.Format("_%06u", i);
        point->m_TagName = original->m_TagName.Left(20 - suffix.GetLength()) + suffix;
        list.AddTail(point);
    }
    KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr);
    FreeRecords(list);
}

// The database of the run: kept where KS_SAMPLE_POINTS_DB says, else in a
// folder of its own that goes at exit.
class SamplePoints {
public:
    SamplePoints()
    {
        char pattern[] = "/tmp/ksdb-sample-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        const char* kept = std::getenv("KS_SAMPLE_POINTS_DB");
        const std::string path = kept && *kept ? kept : m_folder + "/points.mdb";
        KSDBInit();
        if (std::filesystem::exists(path)) {
            KSDBConnectToDatabase(m_db, path.c_str());
            return;
        }
        KSDBCreateDatabase(m_db, path.c_str());
        KSDBRecordList sample;
        ReadSamplePoints(m_folder, sample);
        WriteScaledPoints(m_db, sample, kSamplePoints);
        FreeRecords(sample);
    }
    ~SamplePoints()
    {
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_folder);
    }
    CDaoDatabase* Db() const { return m_db; }

private:
    std::string m_folder;
    CDaoDatabase* m_db = nullptr;
};

SamplePoints& Points()
{
    static SamplePoints points;
    return points;
}

// The plain side: one prepared SELECT of the same columns into small structs.
struct PlainPoint {
    std::string tag, panel, device;
    std::vector<unsigned char> blob;
};

std::string Text(sqlite3_stmt* select, int column)
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, column))) : std::string();
}

size_t PlainSelect(sqlite3* db, std::vector<PlainPoint>& rows)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT TagName, PanelName, DeviceName, Blob FROM CKSPointRec", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        PlainPoint row{Text(select, 0), Text(select, 1), Text(select, 2), {}};
        auto blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 3));
        row.blob.assign(blob, blob + sqlite3_column_bytes(select, 3));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    return rows.size();
}

size_t ApiRead(CDaoDatabase* db)
{
    KSDBRecordList list;
    KSDBReadRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr, nullptr, nullptr);
    const size_t count = static_cast<size_t>(list.GetCount());
    FreeRecords(list);
    return count;
}

// The two reads in turn in every iteration, so that a changing load weighs on both
// alike: the counters give each side's milliseconds and the ratio.
void MeasureBesidePlain(benchmark::State& state, CDaoDatabase* db)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // The process's CPU time (both threads of the API's read).
    auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    double api = 0, plain = 0, apiCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        double cpu = cpuSeconds();
        auto start = Clock::now();
        if (ApiRead(db) != kSamplePoints)
            state.SkipWithError("the read missed points");
        const double one = seconds(start);
        apiCpu += cpuSeconds() - cpu;
        std::vector<PlainPoint> rows;
        cpu = cpuSeconds();
        start = Clock::now();
        PlainSelect(db->GetHandle(), rows);
        plain += seconds(start);
        plainCpu += cpuSeconds() - cpu;
        state.SetIterationTime(one);
        api += one;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["api_ms"] = benchmark::Counter(api * 1000, average);
    state.counters["plain_ms"] = benchmark::Counter(plain * 1000, average);
    state.counters["x_plain"] = plain > 0 ? api / plain : 0;
    state.counters["x_plain_cpu"] = plainCpu > 0 ? apiCpu / plainCpu : 0;
}

void BM_SamplePointsBesidePlain(benchmark::State& state) { MeasureBesidePlain(state, Points().Db()); }
BENCHMARK(BM_SamplePointsBesidePlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Each side alone, for counting instructions.
void BM_SamplePointsOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Points().Db());
}
BENCHMARK(BM_SamplePointsOpen)->Iterations(1);

void BM_SamplePointsApi(benchmark::State& state)
{
    CDaoDatabase* db = Points().Db();
    for (auto _ : state)
        benchmark::DoNotOptimize(ApiRead(db));
}
BENCHMARK(BM_SamplePointsApi)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SamplePointsPlain(benchmark::State& state)
{
    sqlite3* db = Points().Db()->GetHandle();
    for (auto _ : state) {
        std::vector<PlainPoint> rows;
        benchmark::DoNotOptimize(PlainSelect(db, rows));
    }
}
BENCHMARK(BM_SamplePointsPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the three mixes ------------------------------------------------------------

// One database per mix for the run: kept in KS_POINT_MIX_DIR when it is set, else in a
// folder of its own that goes at exit.
class MixPoints {
public:
    explicit MixPoints(EPointMix mix)
    {
        char pattern[] = "/tmp/ksdb-mix-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        const char* kept = std::getenv("KS_POINT_MIX_DIR");
        const std::string name = std::string("/mix-") + PointMixName(mix) + ".mdb";
        const std::string path = (kept && *kept ? std::string(kept) : m_folder) + name;
        KSDBInit();
        if (std::filesystem::exists(path)) {
            KSDBConnectToDatabase(m_db, path.c_str());
            return;
        }
        KSDBCreateDatabase(m_db, path.c_str());
        WritePointMix(m_db, mix, kSamplePoints, m_folder);
    }
    ~MixPoints()
    {
        KSDBDisconnectFromDatabase(m_db);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    CDaoDatabase* Db() const { return m_db; }

private:
    std::string m_folder;
    CDaoDatabase* m_db = nullptr;
};

MixPoints& Mix(int64_t mix)
{
    static std::unique_ptr<MixPoints> mixes[3];
    auto& points = mixes[mix];
    if (!points)
        points = std::make_unique<MixPoints>(static_cast<EPointMix>(mix));
    return *points;
}

// As BM_SamplePointsBesidePlain, on the mix of the argument (0 a, 1 b, 2 c).
void BM_MixPointsBesidePlain(benchmark::State& state) { MeasureBesidePlain(state, Mix(state.range(0)).Db()); }
BENCHMARK(BM_MixPointsBesidePlain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_MixPointsOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Mix(state.range(0)).Db());
}
BENCHMARK(BM_MixPointsOpen)->DenseRange(0, 2)->Iterations(1);

void BM_MixPointsApi(benchmark::State& state)
{
    CDaoDatabase* db = Mix(state.range(0)).Db();
    for (auto _ : state)
        benchmark::DoNotOptimize(ApiRead(db));
}
BENCHMARK(BM_MixPointsApi)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MixPointsPlain(benchmark::State& state)
{
    sqlite3* db = Mix(state.range(0)).Db()->GetHandle();
    for (auto _ : state) {
        std::vector<PlainPoint> rows;
        benchmark::DoNotOptimize(PlainSelect(db, rows));
    }
}
BENCHMARK(BM_MixPointsPlain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
