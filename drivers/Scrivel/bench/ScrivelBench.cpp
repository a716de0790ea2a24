// Address work of a download preparation on a text-file data source: every point's
// address is validated and packed into its 259 bytes with the data file name. The
// other fixed-table drivers take the same path with a shorter form.
#include "protocolinfo/ProtocolInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};

std::unique_ptr<CProtocolInfo, DriverDeleter> LoadDriver(const char* dllName)
{
    setenv("KS_DRIVER_DIR", KS_BENCH_DRIVER_DIR, 0);
    CString name(dllName);
    return std::unique_ptr<CProtocolInfo, DriverDeleter>(CProtocolInfo::CreateProtocolInfo(&name));
}

struct SDriverAddresses {
    const char* dllName;
    int model;
    const char* addresses[4];
};

const SDriverAddresses kSets[] = {
    {"Scrivel.dll", 1, {"D0100", "t0012", "S8189", "X0"}},
    {"Peerlink.dll", 0, {"HR40000", "CL00017", "IN00200", "IR65535"}},
    {"Velloran.dll", 0, {"P123", "STW0", "HSW1", "HIW1"}},
};

void BM_ValidateAndCompress(benchmark::State& state)
{
    const SDriverAddresses& set = kSets[state.range(0)];
    auto driver = LoadDriver(set.dllName);
    if (!driver) {
        state.SkipWithError("driver not found");
        return;
    }
    driver->SetPLCModelIndex(set.model);
    CString error;
    CByteArray bytes;
    size_t i = 0;
    for (auto _ : state) {
        const char* address = set.addresses[i++ % 4];
        benchmark::DoNotOptimize(driver->ValidateAddress(address, error, set.model));
        driver->CompressAddress(address, bytes, set.model);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(set.dllName);
}
BENCHMARK(BM_ValidateAndCompress)->DenseRange(0, 2);

}  // namespace
