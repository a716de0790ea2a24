// Address work of a download preparation: every point's address is validated,
// packed and advised, and devices of several models share one driver object.
#include "protocolinfo/ProtocolInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Measures validating and packing addresses, asking for advice on them, and switching between
// models. Each benchmark loads its own driver before the timed loop, so loading is not counted,
// and reports an error when there is none. The deleter returns the object through
// DeleteProtocolInfo, the counterpart of its creation.
struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};

std::unique_ptr<CProtocolInfo, DriverDeleter> LoadDriver()
{
    // The final 0 keeps a directory already set in the environment; the variable is set before the
    // driver is requested.
    setenv("KS_DRIVER_DIR", KS_BENCH_DRIVER_DIR, 0);
    CString name("Ossaret.dll");
    return std::unique_ptr<CProtocolInfo, DriverDeleter>(CProtocolInfo::CreateProtocolInfo(&name));
}

// All eight lie within model 1's tables and outside their excluded ranges.
const char* const kAddresses[] = {"F07", "E12", "H35", "M05", "o29", "S01", "C33", "P09"};

void BM_ValidateAndCompress(benchmark::State& state)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Ossaret.dll not found");
        return;
    }
    CString error;
    CByteArray bytes;
    size_t i = 0;
    for (auto _ : state) {
        const char* address = kAddresses[i++ % std::size(kAddresses)];
        benchmark::DoNotOptimize(driver->ValidateAddress(address, error, 1));
        driver->CompressAddress(address, bytes, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateAndCompress);

void BM_AddressAdvice(benchmark::State& state)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Ossaret.dll not found");
        return;
    }
    CString error;
    size_t i = 0;
    for (auto _ : state) {
        CString address(kAddresses[i++ % std::size(kAddresses)]);
        // Reset in each round so that no result carries over to the next address.
        OFFSET_ADVICE advice = OFFSET_ADVICE::Usable;
        benchmark::DoNotOptimize(driver->GetAddressAdvice(address, advice, error, 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddressAdvice);

// Points of devices of two models in turn: each change of model rebuilds the tables.
void BM_ModelChange(benchmark::State& state)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Ossaret.dll not found");
        return;
    }
    int model = 1;
    for (auto _ : state) {
        // The sequence is 1, 3, 5, 3, 5, so no round sets the model already selected.
        model = model == 3 ? 5 : 3;
        driver->SetPLCModelIndex(model);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelChange);

}  // namespace
