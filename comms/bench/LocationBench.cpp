// Parsing and formatting device offsets, the work an address editor and the
// download's point preparation repeat for every point.
#include "comms/KSLocation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

CKSLocation WordBit()
{
    CKSLocation bit(TableOffsetRange{0, 15}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
    auto word = std::make_unique<CKSLocation>(TableOffsetRange{0, 999}, KSLocationDescriptor{1, RADIX_DECIMAL, 4, 1});
    CString dot(".");
    word->AttatchDelimiter(&dot);
    bit.AttatchFriendLocation(word.release());
    return bit;
}

void UpdateAndFormat(benchmark::State& state, CKSLocation location, const char* input)
{
    CString text(input);
    CString out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(location.Update(&text));
        location.Format(out);
        benchmark::DoNotOptimize(out.GetString());
    }
}

void BM_UpdateFormatOneComponent(benchmark::State& state)
{
    UpdateAndFormat(state, CKSLocation(0, TableOffsetRange{0, 0xFFFF}, KSLocationDescriptor{1, RADIX_HEXADECIMAL, 4, 1}),
                    "1A2F");
}
BENCHMARK(BM_UpdateFormatOneComponent);

void BM_UpdateFormatWordBit(benchmark::State& state) { UpdateAndFormat(state, WordBit(), "123.07"); }
BENCHMARK(BM_UpdateFormatWordBit);

// A rejected text restores the offset and builds the error text.
void BM_UpdateRejectedWithError(benchmark::State& state)
{
    CKSLocation location = WordBit();
    CString text("999.20");
    CString error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(location.Update(&text));
        location.FormatError(error);
        benchmark::DoNotOptimize(error.GetString());
    }
}
BENCHMARK(BM_UpdateRejectedWithError);

}  // namespace
