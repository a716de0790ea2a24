// Helpers of the log viewer's tests: private folders, raw senders and pumping the server.
#pragma once

#include "LogDocument.h"
#include "LogServer.h"
#include "larkpost/LogObject.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

using Clock = std::chrono::steady_clock;

// A fresh temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/ks_tracewell_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points KS_REGISTRY_DIR at a private folder for the test's life.
class RegistryFolder : public TempFolder {
public:
    RegistryFolder() { setenv("KS_REGISTRY_DIR", Path().c_str(), 1); }
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<BYTE> RecordBytes(const char* message, LONG level = 3, const char* application = "tester",
                                     bool closing = false)
{
    CLogObject record(message, level, application);
    if (closing)
        record.SetClosing();
    std::vector<BYTE> bytes;
    record.Encode(bytes);
    return bytes;
}

// A sender speaking the wire form directly, so a test can send exactly the bytes it needs.
class RawSender {
public:
    explicit RawSender(DWORD port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    ~RawSender() { Close(); }
    void Send(const std::vector<BYTE>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }
    void SendRecord(const char* message, LONG level = 3) { Send(RecordBytes(message, level)); }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    // Everything the viewer sent until it closed, or until the time is up.
    std::vector<BYTE> ReadUntilClosed(int timeoutMs, bool* closed = nullptr)
    {
        std::vector<BYTE> bytes;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (closed)
            *closed = false;
        while (Clock::now() < deadline) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) != 1)
                continue;
            BYTE chunk[4096];
            const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }
    int Socket() const { return m_fd; }

private:
    int m_fd = -1;
};

// Settings for a server on a port of the system's choosing, writing into `folder`.
inline TracewellSettings LocalSettings(const std::string& folder)
{
    TracewellSettings settings;
    settings.socketNumber = 0;
    settings.logFileDir = folder.c_str();
    return settings;
}

// Polls the server until `done` holds or the time is up; returns `done`'s value.
template <class Pred>
bool PumpUntil(CLogServerThread& server, Pred done, int timeoutMs = 5000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        server.Poll(10);
    }
    return true;
}

}  // namespace testsupport
