// Registry reads (a stat and a cached lookup each) and writes (lock, re-read,
// rename) against a file of a few hundred values.
#include "registry/KSRegAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Setup appends 0 to 29 to this path for its keys; the write benchmark uses it bare, so its key is
// not one of those filled.
const char* const kKey = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Bench";

// A private folder filled with 300 values under 30 keys.
struct BenchRegistry {
    BenchRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ksregbench.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        // Must come before the writes below, so that they land in the temporary folder and not in
        // the user's own registry files.
        setenv("KS_REGISTRY_DIR", folder.c_str(), 1);
        CKSRegAccess reg;
        for (int k = 0; k < 30; ++k) {
            CString key;
            key.Format("%s%d", kKey, k);
            for (int v = 0; v < 10; ++v) {
                CString name;
                name.Format("Value%d", v);
                reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, name, "some text of a usual length");
            }
        }
    }
    ~BenchRegistry() { std::filesystem::remove_all(folder); }
    std::string folder;
};

void BM_GetKeyValue(benchmark::State& state)
{
    // Built ahead of the loop, which keeps the 300 setup writes out of the measured time.
    BenchRegistry registry;
    CKSRegAccess reg;
    CString out;
    // The lookup is spelled in lower case while setup stored "Bench17" and "Value9", so matching
    // without regard to case is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.GetKeyValue(HKEY_LOCAL_MACHINE, "software\\kestrine solutions\\vantrel\\protocols\\bench17",
                                                 "value9", out));
}
BENCHMARK(BM_GetKeyValue);

void BM_SetKeyValue(benchmark::State& state)
{
    BenchRegistry registry;
    CKSRegAccess reg;
    DWORD n = 0;
    // The number rises on each pass, so no write repeats the value already stored.
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "Counter", ++n));
}
BENCHMARK(BM_SetKeyValue);

}  // namespace
