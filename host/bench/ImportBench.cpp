// `vantrel points import` of 100,000 points, each run a fresh process, beside a plain
// program started the same way in the same iteration (plain_points_import: the file's
// lines added by one prepared INSERT in one transaction), on three mixes of points
// made from the sample project through the record API:
//   0, 1, 2  the mixes a, b and c of the read benchmarks (database/bench/PointMixes.h),
//            without their internal points.
// Each mix is a project of those points exported as `vantrel points export` writes
// it, and the sample project without its points to import into (a fresh copy per
// run). Counters: wall and CPU time, peak memory (maximum resident set) and page
// faults of each program, and their ratios.
#include "PointCsv.h"
#include "database/bench/PointMixes.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "sample/SampleProject.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr unsigned kPoints = 100000;

void FreeRecords(KSDBRecordList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// The files of one mix for the whole run, in a folder of its own under /tmp.
struct SMixFiles {
    std::string csv;
    std::string project;  // the sample project without its points
    std::string dir;
};

// The mixes made in this run; their folders go when the run ends.
struct SMadeMixes {
    ~SMadeMixes()
    {
        std::error_code ignored;
        for (const auto& [mix, files] : mixes)
            std::filesystem::remove_all(files.dir, ignored);
    }
    std::map<int, SMixFiles> mixes;
};

const SMixFiles* MixFiles(int mix)
{
    static SMadeMixes all;
    std::map<int, SMixFiles>& made = all.mixes;
    if (auto it = made.find(mix); it != made.end())
        return it->second.csv.empty() ? nullptr : &it->second;
    SMixFiles& files = made[mix];
    std::string pattern = "/tmp/vantrel-import-bench-XXXXXX";
    files.dir = mkdtemp(pattern.data());
    setenv("KS_REGISTRY_DIR", files.dir.c_str(), 1);
    KSDBInit();
    files.project = files.dir + "/empty.mdb";
    if (CreateSampleProject(files.project.c_str()) != KSDB_OK)
        return nullptr;
    CDaoDatabase* db = nullptr;
    KSDBConnectToDatabase(db, files.project.c_str());
    KSDBRecordList panels;
    KSDBReadRecords(db, panels, RUNTIME_CLASS(CKSPanelRec), nullptr, nullptr, nullptr, nullptr);
    KSDBExecuteSQL(db, "DELETE FROM CKSPointRec WHERE DeviceName <> '__System__'", 0);
    KSDBDisconnectFromDatabase(db);
    std::map<std::string, LONG> types;
    for (POSITION pos = panels.GetHeadPosition(); pos;) {
        auto* panel = static_cast<CKSPanelRec*>(panels.GetNext(pos));
        types[panel->m_TagName.str()] = panel->m_PanelType;
    }
    FreeRecords(panels);

    const std::string source = files.dir + "/mix.mdb";
    CDaoDatabase* mixed = nullptr;
    KSDBCreateDatabase(mixed, source.c_str());
    // A file brings in no internal points beyond a panel's few: the mixes leave them out.
    WritePointMix(mixed, static_cast<EPointMix>(mix), kPoints, files.dir, false);
    const std::string csv = files.dir + "/mix.csv";
    long written = 0;
    CString error;
    const auto panelType = [&types](const CString& panel) -> LONG {
        auto it = types.find(panel.str());
        return it == types.end() ? -1 : it->second;
    };
    WriteStoredPointCsv(mixed, "DeviceName <> '__System__'", "PanelName, TagName", panelType, csv.c_str(), written,
                        error);
    KSDBDisconnectFromDatabase(mixed);
    if (written != static_cast<long>(kPoints))
        return nullptr;
    files.csv = csv;
    return &files;
}

// One program's run: wall and CPU time (its own, from its end), peak memory and page faults.
struct SRun {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double peakMB = 0;
    double faults = 0;
};

SRun Run(const std::vector<std::string>& program, const std::string& report)
{
    SRun run;
    std::vector<std::string> args{MEASURED_RUN_PROGRAM, report};
    args.insert(args.end(), program.begin(), program.end());
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return run;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    long peakKb = 0, faults = 0;
    std::FILE* file = std::fopen(report.c_str(), "r");
    const bool reported = file && std::fscanf(file, "%ld %ld %lf", &peakKb, &faults, &run.cpuMs) == 3;
    if (file)
        std::fclose(file);
    run.peakMB = peakKb / 1024.0;
    run.faults = static_cast<double>(faults);
    run.ok = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each iteration imports the mix into a fresh copy of the empty project with vantrel,
// then with the plain program into another; the iteration's time is vantrel's.
void BM_PointsImportFreshProcess(benchmark::State& state)
{
    const int mix = static_cast<int>(state.range(0));
    const SMixFiles* files = MixFiles(mix);
    if (!files) {
        state.SkipWithError("the mix could not be made");
        return;
    }
    const std::string target = files->dir + "/target.mdb";
    const std::string plainTarget = files->dir + "/plain.mdb";
    const auto fresh = [&](const std::string& path) {
        std::error_code ignored;
        std::filesystem::copy_file(files->project, path, std::filesystem::copy_options::overwrite_existing, ignored);
    };
    std::vector<double> wall, cpu, peak, faults, plainWall, plainCpu, plainPeak, plainFaults, ratio, cpuRatio;
    for (auto _ : state) {
        fresh(target);
        fresh(plainTarget);
        const std::string report = files->dir + "/usage";
        const SRun run = Run({VANTREL_PROGRAM, "points", "import", target, files->csv}, report);
        const SRun plain = Run({PLAIN_POINTS_IMPORT_PROGRAM, plainTarget, files->csv}, report);
        if (!run.ok || !plain.ok) {
            state.SkipWithError("a program did not end with exit code 0");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        peak.push_back(run.peakMB);
        faults.push_back(run.faults);
        plainWall.push_back(plain.wallMs);
        plainCpu.push_back(plain.cpuMs);
        plainPeak.push_back(plain.peakMB);
        plainFaults.push_back(plain.faults);
        ratio.push_back(run.wallMs / plain.wallMs);
        cpuRatio.push_back(run.cpuMs / plain.cpuMs);
    }
    state.counters["ms"] = Median(wall);
    state.counters["plain_ms"] = Median(plainWall);
    state.counters["x_plain"] = Median(ratio);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["plain_cpu_ms"] = Median(plainCpu);
    state.counters["x_plain_cpu"] = Median(cpuRatio);
    state.counters["peak_MB"] = Median(peak);
    state.counters["plain_peak_MB"] = Median(plainPeak);
    state.counters["x_peak"] = Median(peak) / Median(plainPeak);
    state.counters["faults"] = Median(faults);
    state.counters["plain_faults"] = Median(plainFaults);
}
BENCHMARK(BM_PointsImportFreshProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
