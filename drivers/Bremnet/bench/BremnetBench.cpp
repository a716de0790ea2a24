// Address work of a download preparation on the Quarnet link: every point's
// address is validated and packed, the data-logging controller's long form included.
#include "protocolinfo/ProtocolInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Loads the driver by its registered name and times validation plus packing of one address as a
// single item. The benchmark argument picks an address set, whose model is selected once before
// the timed loop. The loop then cycles through the set's four addresses, reusing one error string
// and one byte array.
struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};

std::unique_ptr<CProtocolInfo, DriverDeleter> LoadDriver()
{
    // The final 0 keeps a KS_DRIVER_DIR that is already set in the environment in force over the
    // built-in directory.
    setenv("KS_DRIVER_DIR", KS_BENCH_DRIVER_DIR, 0);
    CString name("Bremnet.dll");
    return std::unique_ptr<CProtocolInfo, DriverDeleter>(CProtocolInfo::CreateProtocolInfo(&name));
}

struct SModelAddresses {
    int model;
    const char* addresses[4];
};

const SModelAddresses kSets[] = {
    {1, {"HR00001", "CL00017", "IN00200", "IR65535"}},
    {2, {"%R0005", "%AIG01", "%IG001", "%Q0002"}},
    {3, {"%RL0001", "%R0005", "%AQG01", "%I0001"}},
    {4, {"TFBP1", "RTC4", "PWM03", "A3"}},
};

void BM_ValidateAndCompress(benchmark::State& state)
{
    auto driver = LoadDriver();
    if (!driver) {
        state.SkipWithError("Bremnet.dll not found");
        return;
    }
    const SModelAddresses& set = kSets[state.range(0)];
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
    state.SetLabel(driver->GetModelName().GetString());
}
// The bounds are indexes into kSets, so a set added there is measured only once the upper bound is
// raised.
BENCHMARK(BM_ValidateAndCompress)->DenseRange(0, 3);

}  // namespace
