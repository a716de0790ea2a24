// How long `vantrel` takes to start a command, beside a plain program started the
// same way in the same run: each iteration starts both in turn (posix_spawn, then
// wait), so the machine's load weighs on both alike. The figure is the ratio.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Milliseconds from the spawn to the end of the child; negative when it did not
// start or did not end with exit code 0.
double RunOnce(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void StartBesidePlain(benchmark::State& state, const std::vector<std::string>& command)
{
    const std::vector<std::string> plain = {KS_PLAIN_PROGRAM};
    double plainTotal = 0, commandTotal = 0;
    for (auto _ : state) {
        const double plainMs = RunOnce(plain);
        const double commandMs = RunOnce(command);
        if (plainMs < 0 || commandMs < 0) {
            state.SkipWithError("a program did not start or did not end with exit code 0");
            return;
        }
        plainTotal += plainMs;
        commandTotal += commandMs;
    }
    state.counters["plain_ms"] = benchmark::Counter(plainTotal, benchmark::Counter::kAvgIterations);
    state.counters["vantrel_ms"] = benchmark::Counter(commandTotal, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plainTotal > 0 ? commandTotal / plainTotal : 0;
}

void BM_HelpBesidePlain(benchmark::State& state) { StartBesidePlain(state, {KS_VANTREL_PROGRAM, "--help"}); }
void BM_VersionBesidePlain(benchmark::State& state) { StartBesidePlain(state, {KS_VANTREL_PROGRAM, "--version"}); }

}  // namespace

BENCHMARK(BM_HelpBesidePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VersionBesidePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
