// Writing the sample project and the large project the preparation benchmark
// uses: what a test or a benchmark pays before it starts.
#include "sample/SampleProject.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path BenchFile(const char* name)
{
    // The process id in the name keeps two benchmark processes running at once from sharing a
    // file.
    return fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()) + ".mdb");
}

void BM_CreateSampleProject(benchmark::State& state)
{
    KSDBInit();
    const fs::path file = BenchFile("sample_bench");
    for (auto _ : state) {
        // Each pass starts without the project file. The removal lies inside the timed loop and so
        // counts towards the result, while the language folder is cleared only after the last
        // pass.
        fs::remove(file);
        if (CreateSampleProject(file.string().c_str()) != KSDB_OK)
            state.SkipWithError("the sample project was not written");
    }
    fs::remove(file);
    fs::remove_all(SampleLanguageFolder(file.string().c_str()));
}
BENCHMARK(BM_CreateSampleProject)->Unit(benchmark::kMillisecond);

void BM_CreateLargeProject(benchmark::State& state)
{
    KSDBInit();
    const fs::path file = BenchFile("large_bench");
    const auto points = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        fs::remove(file);
        // The other two counts follow from the points: 1000 points give 50 and 10, 10000 points
        // give 500 and 100.
        if (CreateLargeProject(file.string().c_str(), points, points / 20, points / 100) != KSDB_OK)
            state.SkipWithError("the large project was not written");
    }
    fs::remove(file);
    // The items are points, so the report gives points per second over all passes.
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_CreateLargeProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
