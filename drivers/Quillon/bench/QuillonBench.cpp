// Address work of a download preparation for the smart relays: every point's
// address is validated and packed, two-component addresses included.
#include "protocolinfo/ProtocolInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Loads the driver once, outside the timed loop, and then validates and packs one address per
// iteration, going round a fixed list. The deleter returns the object through DeleteProtocolInfo
// instead of a plain delete.
struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};

const char* const kAddresses[] = {"T01", "TFBP01", "U05/3", "HMI0F/4", "DRF0", "APFA", "AQ4", "M3F"};

void BM_ValidateAndCompress(benchmark::State& state)
{
    // The final 0 keeps a directory that is already set in the environment.
    setenv("KS_DRIVER_DIR", KS_BENCH_DRIVER_DIR, 0);
    CString name("Quillon.dll");
    std::unique_ptr<CProtocolInfo, DriverDeleter> driver(CProtocolInfo::CreateProtocolInfo(&name));
    if (!driver) {
        state.SkipWithError("Quillon.dll not found");
        return;
    }
    // Addresses such as DRF0 and APFA are accepted only by the third generation.
    driver->SetPLCModelIndex(3);
    CString error;
    CByteArray bytes;
    size_t i = 0;
    for (auto _ : state) {
        const char* address = kAddresses[i++ % std::size(kAddresses)];
        benchmark::DoNotOptimize(driver->ValidateAddress(address, error, 3));
        driver->CompressAddress(address, bytes, 3);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateAndCompress);

}  // namespace
