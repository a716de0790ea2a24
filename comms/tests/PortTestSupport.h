// Fixtures shared by the port tests: a private registry folder, a pseudo-terminal
// pair standing in for a serial cable, and a capture of the log on standard error.
#pragma once

#include "ArchiveBytes.h"
#include "comms/Protocol.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A fresh registry folder for one test; the previous folder comes back after it.
class ScopedRegistry {
public:
    ScopedRegistry()
    {
        char pattern[] = "/tmp/comms-registry-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        if (const char* old = std::getenv("KS_REGISTRY_DIR"))
            m_old = old;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    ~ScopedRegistry()
    {
        if (m_old.empty())
            unsetenv("KS_REGISTRY_DIR");
        else
            setenv("KS_REGISTRY_DIR", m_old.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::string m_dir;
    std::string m_old;
};

// The master side stays with the test; the slave side is what the port opens.
class PtyPair {
public:
    PtyPair()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slavePath = ::ptsname(m_master);
        // Keep one slave descriptor open so that the master does not see a hang-up
        // between the port's Close and a later Open.
        if (!m_slavePath.empty())
            m_keepOpen = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
    }
    ~PtyPair()
    {
        if (m_keepOpen >= 0)
            ::close(m_keepOpen);
        if (m_master >= 0)
            ::close(m_master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0 && m_keepOpen >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    // Hands the slave descriptor over (the modem fake gives it to the port).
    int TakeSlave()
    {
        const int fd = m_keepOpen;
        m_keepOpen = -1;
        return fd;
    }

    void Send(const std::vector<BYTE>& bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives at the master within the wait.
    std::vector<BYTE> Receive(size_t count, int waitMs = 1000) const
    {
        std::vector<BYTE> bytes;
        while (bytes.size() < count) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0)
                break;
            BYTE chunk[256];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

private:
    int m_master = -1;
    int m_keepOpen = -1;
    std::string m_slavePath;
};

// Maps "COM<port>" to the pseudo-terminal, as a machine lists its serial ports.
inline void RegisterPort(const std::string& devicePath, int port)
{
    const std::string name = "COM" + std::to_string(port);
    ASSERT_TRUE(Registry::SetString(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, devicePath.c_str(), name.c_str()));
}

// Log lines at error level (or the level given) reach standard error for the scope.
class CapturedLog {
public:
    explicit CapturedLog(int level = 1)
    {
        setenv("KS_LOG_LEVEL", std::to_string(level).c_str(), 1);
        testing::internal::CaptureStderr();
    }
    ~CapturedLog()
    {
        if (!m_taken)
            testing::internal::GetCapturedStderr();
        unsetenv("KS_LOG_LEVEL");
    }
    std::string Text()
    {
        m_taken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool m_taken = false;
};

inline void Fill(CByteArray& array, const std::vector<BYTE>& bytes)
{
    array.SetSize(0);
    for (BYTE b : bytes)
        array.Add(b);
}

// Polls the condition every 10 ms for up to `ms`; its last answer.
template <typename Condition>
bool WaitUntil(Condition condition, int ms = 3000)
{
    for (int i = 0; i < ms / 10 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}
