// Runs a program as a child of its own and writes what it used to a file: its peak
// memory (maximum resident set, KiB), page faults and CPU time (ms). A benchmark that
// starts programs itself would see its own peak in theirs (the kernel keeps the
// largest resident set across exec, and a spawned child starts from its parent's),
// so it starts this small program, which starts the measured one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <report file> <program> [<argument>...]\n", argc > 0 ? argv[0] : "measured_run");
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (std::FILE* report = std::fopen(argv[1], "w")) {
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        std::fprintf(report, "%ld %ld %.3f\n", usage.ru_maxrss, usage.ru_minflt + usage.ru_majflt,
                     ms(usage.ru_utime) + ms(usage.ru_stime));
        std::fclose(report);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
