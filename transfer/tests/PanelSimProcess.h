// panelsim run as a child process: on a pseudo-terminal of its own, entered in the
// registry as a COM port, or on a loopback TCP port; for the tests and the benchmark.
// Every child started here ends with its owner, also when the test program itself
// is killed (a time-out of the test runner, a crash): a panel left running would
// hold its port and its folder for hours.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// fork() for a child that must not outlive the test program: the kernel sends it
// SIGKILL when the forking thread ends (so fork from the thread that owns the child).
// In the child, `child` runs and must exec or _exit.
template <class Child>
pid_t ForkTiedChild(Child child)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the line above took effect.
    if (::getppid() != parent)
        ::_exit(127);
    child();
    ::_exit(127);
}

// Runs the program all[0] with the arguments after it in a tied child, with its
// standard output and error on `out` and `err` when given; the process id. The
// argument list is made before the fork: a child of a program with threads must not
// allocate before it execs.
inline pid_t ExecTiedChild(const std::vector<std::string>& all, int out = -1, int err = -1)
{
    std::vector<std::string> args = all;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return ForkTiedChild([&] {
        if (out >= 0)
            ::dup2(out, 1);
        if (err >= 0)
            ::dup2(err, 2);
        ::execv(argv[0], argv.data());
    });
}

// Milliseconds from now until `until` for poll(), at least 0.
inline int PollMillisecondsUntil(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count() + 1, 0, INT_MAX));
}

// Waits for the child `pid` to end, on its end itself (its pidfd becomes readable),
// until `until`. True with the status waitpid gives once it ended (or was already
// reaped); false when it still runs at the deadline.
inline bool WaitChildUntil(pid_t pid, std::chrono::steady_clock::time_point until, int& status)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done != 0) {
            ended = true;
            break;
        }
        const int timeout = PollMillisecondsUntil(until);
        if (timeout == 0)
            break;
        pollfd child{fd, POLLIN, 0};
        // Every kernel the suite runs on has pidfds (5.3 and later); without one the
        // wait holds to the deadline itself rather than guessing a step.
        ::poll(fd >= 0 ? &child : nullptr, fd >= 0 ? 1 : 0, timeout);
    }
    if (fd >= 0)
        ::close(fd);
    return ended;
}

// Ends a child: asked politely first, killed when it does not go within `grace`.
// The exit status as waitpid gives it, -1 when there was no child.
inline int EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(20))
{
    if (pid <= 0)
        return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitChildUntil(pid, std::chrono::steady_clock::now() + grace, status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return status;
}

// The watch descriptors of an inotify descriptor (made with IN_NONBLOCK) that had
// events by `until`, waiting for the first of them; empty when none came in time.
inline std::vector<int> WaitForWatchEvents(int inotify, std::chrono::steady_clock::time_point until)
{
    std::vector<int> watches;
    pollfd events{inotify, POLLIN, 0};
    if (::poll(&events, 1, PollMillisecondsUntil(until)) <= 0)
        return watches;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(inotify, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            watches.push_back(event->wd);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return watches;
}

// Starts a program (argv[0] its path) in a tied child with its standard output and
// error in the files named; its process id.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::string& out, const std::string& err)
{
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = ExecTiedChild(argv, o, e);
    ::close(o);
    ::close(e);
    return pid;
}

// Waits for a started program to end, as waitpid gives its status; one still running
// after the deadline (a generous one: the machine may be busy) is killed, and -1 is
// returned.
inline int WaitProgramStatus(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(180))
{
    int status = 0;
    if (WaitChildUntil(pid, std::chrono::steady_clock::now() + deadline, status))
        return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// The exit code of a started program, -1 when it did not exit by itself in time.
inline int WaitProgram(pid_t pid)
{
    const int status = WaitProgramStatus(pid);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One panelsim process; it ends with the object. Several can be started at once:
// the constructor only starts the program, and the first question about its line
// or port waits for the line it prints once it is ready.
class PanelSim {
public:
    // How long a panel may take to get ready on a machine busy with other work.
    static constexpr int kReadyTimeoutMs = 60000;

    PanelSim(const std::vector<std::string>& args, int comPort, const std::string& folder, const std::string& capture)
    {
        std::vector<std::string> all{"--register", "COM" + std::to_string(comPort), "--folder", folder};
        if (!capture.empty()) {
            all.push_back("--capture");
            all.push_back(capture);
        }
        all.insert(all.end(), args.begin(), args.end());
        Launch(all);
    }
    // A panel on the network: its TCP exchange on a free loopback port.
    PanelSim(const std::vector<std::string>& args, const std::string& folder)
    {
        std::vector<std::string> all{"--net-port", "0", "--folder", folder};
        all.insert(all.end(), args.begin(), args.end());
        Launch(all);
    }
    ~PanelSim()
    {
        EndChild(m_pid);
        if (m_out >= 0)
            ::close(m_out);
    }
    PanelSim(const PanelSim&) = delete;
    PanelSim& operator=(const PanelSim&) = delete;

    // "device /dev/pts/N" (or "port N") once the panel is ready; false when it
    // ended or said nothing within the ready time-out.
    bool Ready() const { return Line().rfind("device ", 0) == 0 || Line().rfind("port ", 0) == 0; }
    std::string Device() const { return Line().rfind("device ", 0) == 0 ? Line().substr(7) : std::string(); }
    unsigned Port() const
    {
        return Line().rfind("port ", 0) == 0 ? static_cast<unsigned>(std::stoul(Line().substr(5))) : 0;
    }
    // What the panel printed first (its error, when it did not start).
    const std::string& Line() const
    {
        if (!m_bRead) {
            m_device = ReadLine();
            m_bRead = true;
        }
        return m_device;
    }

private:
    void Launch(std::vector<std::string> all)
    {
        all.insert(all.begin(), PANELSIM_PROGRAM);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ExecTiedChild(all, out[1]);
        ::close(out[1]);
        m_out = out[0];
    }

    // The first line, waited for until it comes, the program ends or the deadline passes.
    std::string ReadLine() const
    {
        std::string line;
        if (m_out < 0)
            return line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
        char c = 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || ::read(m_out, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    mutable bool m_bRead = false;
    mutable std::string m_device;
};
