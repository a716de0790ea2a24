// Export lines: the field rule and the splitter over lines of a point export.
#include "toolmere/KSString.h"

#include <benchmark/benchmark.h>

namespace {

// Times the two halves of the export format on one sample line of two 19-field records. ExportLine
// pads each field and ends it with a comma; the first benchmark times that building, and the
// second splits a line built beforehand.
CString ExportLine()
{
    // Only the sixth field holds commas and quotes; the others take PadEntry's early return.
    const char* fields[] = {"M", "Tank_Level_01", "Line 3 Panel", "Quarnet TCP", "5", "Level, north tank \"A\"",
                            "D0063", "1", "0", "0", "0", "2", "0", "1", "0.000000", "100.000000", "0.000000",
                            "4095.000000", "0"};
    CString line;
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (const char* f : fields) {
            CString field = f;
            CKSString::PadEntry(field);
            line += field + ",";
        }
    }
    return line;
}

void BM_PadEntry(benchmark::State& state)
{
    for (auto _ : state) {
        CString line = ExportLine();
        benchmark::DoNotOptimize(line.GetLength());
    }
}
BENCHMARK(BM_PadEntry);

void BM_ParseLineQuotes(benchmark::State& state)
{
    const CKSString line(ExportLine());
    for (auto _ : state) {
        // A fresh list each round, because ParseLineQuotes appends to what it is given.
        CStringList fields;
        line.ParseLineQuotes(&fields, ',');
        benchmark::DoNotOptimize(fields.GetCount());
    }
}
BENCHMARK(BM_ParseLineQuotes);

}  // namespace
