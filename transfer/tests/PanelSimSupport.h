// Test support for the serial link: panelsim started as a child process on its own
// pseudo-terminal, entered in the registry as a COM port, and its frame capture
// read back as a list of the host's frames.
#pragma once

#include "comms/tests/PortTestSupport.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// One panelsim process; it ends with the object.
class PanelSim {
public:
    PanelSim(const std::vector<std::string>& args, int comPort, const std::string& folder, const std::string& capture)
    {
        std::vector<std::string> all{PANELSIM_PROGRAM, "--register", "COM" + std::to_string(comPort), "--folder",
                                     folder, "--capture", capture};
        all.insert(all.end(), args.begin(), args.end());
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

    // "device /dev/pts/N" once the panel is ready.
    bool Ready() const { return m_device.rfind("device ", 0) == 0; }
    std::string Device() const { return Ready() ? m_device.substr(7) : std::string(); }

private:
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

// The host's frames in a capture, each as "command@id", data frames as "7@id:length".
inline std::vector<std::string> HostFrames(const std::string& capturePath)
{
    std::ifstream in(capturePath);
    std::vector<std::string> frames;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("RX ", 0) != 0)
            continue;
        std::istringstream bytes(line.substr(3));
        std::vector<int> b;
        std::string hex;
        while (bytes >> hex)
            b.push_back(std::stoi(hex, nullptr, 16));
        if (b.size() < 4)
            continue;
        std::string frame = std::to_string(b[1]) + "@" + std::to_string(b[2]);
        if (b[1] == 7)
            frame += ":" + std::to_string(b[3]);
        frames.push_back(frame);
    }
    return frames;
}

// The panel's replies in a capture, as hex lines.
inline std::vector<std::string> PanelFrames(const std::string& capturePath)
{
    std::ifstream in(capturePath);
    std::vector<std::string> frames;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("TX ", 0) == 0)
            frames.push_back(line.substr(3));
    return frames;
}

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes 0, 1, 2, ... of the given size, offset by a seed so that files differ.
inline std::string Pattern(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

// A fresh folder that goes with the object.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/ferrydock-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
