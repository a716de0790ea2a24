// Throughput of the viewer's hot paths: writing daily-file lines a cycle at a time
// (as CLazyWrite does) against a line per cycle, and decoding received records.
#include "LazyWrite.h"
#include "larkpost/LogObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/ks_tracewell_bench_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const char kLine[] = "08/07/2024 09:41:49 1 Ferrydock Checksum error in block 118; block sent again";

// One writer cycle with the lines that arrive in a 100 ms pause at the given rate:
// the file is opened once for all of them.
void BM_LazyWriteCycle(benchmark::State& state)
{
    BenchFolder folder;
    CLazyWrite writer(folder.Path().c_str());
    const int linesPerCycle = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < linesPerCycle; ++i)
            writer.QueueLine(kLine);
        writer.WriteLines();
    }
    state.SetItemsProcessed(state.iterations() * linesPerCycle);
    state.counters["cycles_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LazyWriteCycle)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same lines opened, appended and closed one at a time: the cost a line per
// cycle would pay, for comparison.
void BM_LineAtATime(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.Path() + "/08-07-2024.log";
    const std::string line = std::string(kLine) + "\r\n";
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(write(fd, line.data(), line.size()));
        close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineAtATime)->Unit(benchmark::kMicrosecond);

// Decoding a received stream of records, as the server does for every sender.
void BM_DecodeRecords(benchmark::State& state)
{
    std::vector<BYTE> stream;
    for (int i = 0; i < 1000; ++i)
        CLogObject("Checksum error in block 118; block sent again", 1, "Ferrydock").Encode(stream);
    for (auto _ : state) {
        size_t offset = 0;
        while (offset < stream.size()) {
            CLogObject record;
            size_t used = 0;
            CLogObject::Decode(stream.data() + offset, stream.size() - offset, record, used);
            offset += used;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeRecords)->Unit(benchmark::kMillisecond);

}  // namespace
