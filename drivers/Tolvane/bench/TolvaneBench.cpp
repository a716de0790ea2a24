// Address work of a download preparation on the Tolvane driver: direct addresses with
// three-component offsets, and the Corran7 model, whose calls pass through the V-series
// driver it extends.
#include "protocolinfo/ProtocolInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <memory>

namespace {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};

std::unique_ptr<CProtocolInfo, DriverDeleter> LoadDriver()
{
    setenv("KS_DRIVER_DIR", KS_BENCH_DRIVER_DIR, 0);
    CString name("Tolvane.dll");
    return std::unique_ptr<CProtocolInfo, DriverDeleter>(CProtocolInfo::CreateProtocolInfo(&name));
}

const char* const kDirect[] = {"%QX1.2.63", "%MW3071", "%IB3.7.07", "%MX00010", "%QD0.3.01", "%ID2.1.01"};
const char* const kCorran7[] = {"D0063", "M191F", "Y2550", "X0120", "P031F", "T0255"};

template <size_t N>
void ValidateAndCompress(benchmark::State& state, const char* const (&addresses)[N], int model)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Tolvane.dll not found");
        return;
    }
    CString error;
    CByteArray bytes;
    size_t i = 0;
    for (auto _ : state) {
        const char* address = addresses[i++ % N];
        benchmark::DoNotOptimize(driver->ValidateAddress(address, error, model));
        driver->CompressAddress(address, bytes, model);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectAddresses(benchmark::State& state) { ValidateAndCompress(state, kDirect, 1); }
BENCHMARK(BM_DirectAddresses);

void BM_Corran7Addresses(benchmark::State& state) { ValidateAndCompress(state, kCorran7, 4); }
BENCHMARK(BM_Corran7Addresses);

// Devices of different models share one driver object: each switch rebuilds the tables.
void BM_ModelChange(benchmark::State& state)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Tolvane.dll not found");
        return;
    }
    int model = 1;
    for (auto _ : state) {
        model = model % 4 + 1;
        driver->SetPLCModelIndex(model);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelChange);

}  // namespace
