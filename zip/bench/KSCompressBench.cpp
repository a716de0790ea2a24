// Throughput of the memory forms on 1 MiB of script text, the work the project
// database does for every stored script. `zip_bench --write-sample=FILE` writes
// the same text so that other tools can be timed on identical data.
#include "zip/KSCompress.h"
#include "zip/bench/ZipSample.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Measures packing and unpacking of one fixed 1 MiB text held in memory. Sample() builds the text
// once, BM_PackData packs a copy of it in each iteration, and BM_UnPackData unpacks an archive
// that Packed() made before timing starts. With the write option, main saves the text and runs no
// benchmark.
constexpr size_t kSampleSize = 1 << 20;

const std::string& Sample()
{
    static const std::string text = zipsample::ScriptText(kSampleSize);
    return text;
}

using zipsample::TakeBytes;

std::string Packed()
{
    // PackData takes a non-const pointer, so it gets a copy instead of the shared sample.
    std::string input = Sample();
    CMemFile out;
    CKSCompress().PackData(input.data(), static_cast<DWORD>(input.size()), &out);
    return TakeBytes(out);
}

void BM_PackData(benchmark::State& state)
{
    std::string input = Sample();
    size_t packedSize = 0;
    for (auto _ : state) {
        CMemFile out;
        if (!CKSCompress().PackData(input.data(), static_cast<DWORD>(input.size()), &out)) {
            state.SkipWithError("PackData failed");
            break;
        }
        // Taking the bytes also frees the attached buffer, so each iteration's time includes one
        // copy and one free.
        packedSize = TakeBytes(out).size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["packed_bytes"] = static_cast<double>(packedSize);
}
BENCHMARK(BM_PackData)->Unit(benchmark::kMillisecond);

void BM_UnPackData(benchmark::State& state)
{
    std::string archive = Packed();
    for (auto _ : state) {
        CMemFile out;
        if (!CKSCompress().UnPackData(archive.data(), static_cast<DWORD>(archive.size()), &out)) {
            state.SkipWithError("UnPackData failed");
            break;
        }
        benchmark::DoNotOptimize(TakeBytes(out));
    }
    // The rate counts unpacked bytes, not archive bytes, which makes it comparable with
    // BM_PackData.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleSize));
}
BENCHMARK(BM_UnPackData)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const char* const option = "--write-sample=";
    // The option is recognised only as the sole argument; otherwise the arguments go to the
    // benchmark library, which rejects those it does not know.
    if (argc == 2 && std::strncmp(argv[1], option, std::strlen(option)) == 0) {
        std::ofstream out(argv[1] + std::strlen(option), std::ios::binary | std::ios::trunc);
        out << Sample();
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
