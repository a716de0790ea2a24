// Test support for the serial link: panelsim's frame capture read back as a list of
// the host's frames, and files and folders for the transfers.
#pragma once

#include "PanelSimProcess.h"
#include "comms/tests/PortTestSupport.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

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

// A UDP port free on loopback just now.
inline int FreeUdpPort()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(s);
    return ntohs(local.sin_port);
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
