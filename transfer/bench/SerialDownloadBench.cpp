// Download of a 1 MiB database folder over a pseudo-terminal pair to panelsim,
// paced at the line time of 115200 baud and unpaced. The framing limits a paced
// line to 251 payload bytes per 256-byte data frame and 4-byte acknowledge at
// 11,520 bytes per second: about 11,120 payload bytes per second.
#include "../tests/PanelSimProcess.h"

#include "registry/KSRegAccess.h"
#include "transfer/HostTransferProtocol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kCom = 5;
constexpr int kFiles = 16;
constexpr size_t kIndexSize = 1024;
// 1,048,576 / 16 is 65,536 bytes for each pair; less the 1,024 of the index that leaves 64,512 for
// the database file.
constexpr size_t kDatabaseSize = (1 << 20) / kFiles - kIndexSize;
constexpr double kFramingLimit = 11520.0 * 251 / 260;

std::string TempFolder(const char* prefix)
{
    // mkdtemp overwrites the six X's in the string it is given, so it needs a writable copy and
    // not a literal.
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data());
}

// DB0000 to DB0015, each an index and a database file: 1 MiB in all.
size_t WriteDatabaseFolder(const std::string& folder)
{
    size_t total = 0;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        for (const auto& [extension, size] : {std::pair{"idx", kIndexSize}, std::pair{"zdb", kDatabaseSize}}) {
            std::snprintf(name, sizeof name, "/DB%04d.%s", i, extension);
            std::string bytes(size, '\0');
            // A repeatable pattern that differs from file to file: byte 10 of file 2 is (310 + 2)
            // & 0xFF = 56.
            for (size_t b = 0; b < size; ++b)
                bytes[b] = static_cast<char>((b * 31 + static_cast<size_t>(i)) & 0xFF);
            std::ofstream(folder + name, std::ios::binary) << bytes;
            total += size;
        }
    }
    return total;
}

void DownloadDatabaseFolder(benchmark::State& state)
{
    // The benchmark's argument is the line speed in baud; 0 stands for unpaced and leaves the
    // --baud option out.
    const unsigned baud = static_cast<unsigned>(state.range(0));
    const std::string registry = TempFolder("ferrydock-bench-registry");
    setenv("KS_REGISTRY_DIR", registry.c_str(), 1);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                               "RTSEnable");
    const std::string host = TempFolder("ferrydock-bench-host");
    const std::string panel = TempFolder("ferrydock-bench-panel");
    const size_t payload = WriteDatabaseFolder(host);
    std::vector<std::string> args{"--id", "1"};
    if (baud != 0)
        args.insert(args.end(), {"--baud", std::to_string(baud)});
    {
        // The link is declared after the simulator and so is closed first. Both are gone at the
        // end of this block, before their folders are removed.
        PanelSim sim(args, kCom, panel, "");
        CHostTransferProtocol link(1);
        // The conditions are tried from left to right: the port is selected only when the
        // simulator is ready, and the panel asked for only on a selected port.
        if (!sim.Ready() || link.SetPortSelection(kCom) != 0 || link.IsConnected(1) != 0) {
            state.SkipWithError("panelsim did not come up");
            return;
        }
        CString folder(host.c_str());
        for (auto _ : state) {
            if (link.DownloadDatabase(1, &folder, nullptr, nullptr) != 0)
                state.SkipWithError("the download failed");
        }
    }
    // A rate counter is divided by the elapsed time. Bytes over the framing limit therefore give
    // the share reached, where 1.0 would mean that the line carried all the framing allows.
    const double bytes = static_cast<double>(payload) * static_cast<double>(state.iterations());
    state.counters["payload_Bps"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["share_of_limit"] =
        benchmark::Counter(bytes / kFramingLimit, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(baud != 0 ? "paced at " + std::to_string(baud) + " baud" : "unpaced");
    std::filesystem::remove_all(host);
    std::filesystem::remove_all(panel);
    std::filesystem::remove_all(registry);
}

// Real time is used because the transfer mostly waits for the line, which CPU time would not show.
// At the framing limit one paced pass of 1 MiB takes about 94 seconds, hence the single iteration.
BENCHMARK(DownloadDatabaseFolder)->Arg(115200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(DownloadDatabaseFolder)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
