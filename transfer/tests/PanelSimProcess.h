// panelsim run as a child process: on a pseudo-terminal of its own, entered in the
// registry as a COM port, or on a loopback TCP port; for the tests and the benchmark.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts a program (argv[0] its path) with its standard output and error in the
// files named; its process id.
inline pid_t StartProgram(std::vector<std::string> argv, const std::string& out, const std::string& err)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Waits for a started program to end; its exit code, -1 when it did not exit by itself.
inline int WaitProgram(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One panelsim process; it ends with the object.
class PanelSim {
public:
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
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    PanelSim(const PanelSim&) = delete;
    PanelSim& operator=(const PanelSim&) = delete;

    // "device /dev/pts/N" (or "port N") once the panel is ready.
    bool Ready() const { return m_device.rfind("device ", 0) == 0 || m_device.rfind("port ", 0) == 0; }
    std::string Device() const { return m_device.rfind("device ", 0) == 0 ? m_device.substr(7) : std::string(); }
    unsigned Port() const
    {
        return m_device.rfind("port ", 0) == 0 ? static_cast<unsigned>(std::stoul(m_device.substr(5))) : 0;
    }

private:
    void Launch(std::vector<std::string> all)
    {
        all.insert(all.begin(), PANELSIM_PROGRAM);
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
        m_device = ReadLine();
    }

    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(m_out, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_device;
};

