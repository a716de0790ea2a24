// KSLogMessage: never blocking, the caller's errno, standard error by KS_LOG_LEVEL,
// and the records as a listening viewer receives them.
#include "larkpost/KSLog.h"
#include "larkpost/LogObject.h"
#include "larkpost/ViewerSettings.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A private registry folder for each test, as every test of the suite has.
class RegistryFolder {
public:
    RegistryFolder()
    {
        char pattern[] = "/tmp/ks_larkpost_XXXXXX";
        m_path = mkdtemp(pattern);
        setenv("KS_REGISTRY_DIR", m_path.c_str(), 1);
    }
    ~RegistryFolder() { std::filesystem::remove_all(m_path); }
    void SetViewerPort(int port)
    {
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", static_cast<DWORD>(port));
    }

private:
    std::string m_path;
};

// A bare loopback listener standing in for the viewer.
class TestListener {
public:
    explicit TestListener(int backlog = 5)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_fd, backlog);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~TestListener()
    {
        if (m_client >= 0)
            close(m_client);
        close(m_fd);
    }
    int Port() const { return m_port; }

    // Logs probes until the sender (which may be waiting out an earlier failed
    // connect) is connected, and returns how many probe records to skip.
    void WaitForSender()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline && m_client < 0) {
            KSLogMessage(KS_LOG_DEBUG, "probe");
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 100) == 1)
                m_client = accept(m_fd, nullptr, nullptr);
        }
        ASSERT_GE(m_client, 0) << "the sender never connected";
    }

    // Reads records until `count` non-probe ones arrived or the time is up.
    std::vector<CLogObject> Read(size_t count, int timeoutMs = 5000)
    {
        std::vector<CLogObject> records;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (records.size() < count && Clock::now() < deadline) {
            size_t used = 0;
            CLogObject record;
            if (CLogObject::Decode(m_bytes.data(), m_bytes.size(), record, used) ==
                CLogObject::DecodeResult::Complete) {
                m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(used));
                if (record.GetMessage() != "probe")
                    records.push_back(record);
                continue;
            }
            pollfd pfd{m_client, POLLIN, 0};
            if (poll(&pfd, 1, 100) != 1)
                continue;
            BYTE chunk[8192];
            const ssize_t n = recv(m_client, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            m_bytes.insert(m_bytes.end(), chunk, chunk + n);
        }
        return records;
    }
    int Client() const { return m_client; }
    int Socket() const { return m_fd; }
    void SetClient(int fd) { m_client = fd; }

private:
    int m_fd = -1;
    int m_client = -1;
    int m_port = 0;
    std::vector<BYTE> m_bytes;
};

int UnusedPort()
{
    TestListener probe;
    return probe.Port();  // closed again when probe goes
}

}  // namespace

TEST(KSLog, WithoutViewerReturnsAtOnceAndKeepsErrno)
{
    RegistryFolder registry;
    registry.SetViewerPort(UnusedPort());
    const auto start = Clock::now();
    for (int i = 0; i < 20000; ++i) {
        errno = EDOM;
        KSLogMessage(KS_LOG_INFO, "nobody listens %d %s", i, "here");
        ASSERT_EQ(errno, EDOM);
    }
    // Generous: a single blocking connect or send per call would take far longer.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(KSLogFlush(3000));
    EXPECT_GT(KSLogDroppedCount(), 0u);
}

TEST(KSLog, ListenerReceivesRecordsInOrder)
{
    RegistryFolder registry;
    TestListener viewer;
    registry.SetViewerPort(viewer.Port());
    viewer.WaitForSender();
    const std::string huge(100000, 'h');
    for (int i = 0; i < 300; ++i)
        KSLogMessage(1 + i % 32, "record %03d", i);
    KSLogMessage(KS_LOG_ERROR, "%s", huge.c_str());
    ASSERT_TRUE(KSLogFlush(5000));

    const auto records = viewer.Read(301);
    ASSERT_EQ(records.size(), 301u);
    for (int i = 0; i < 300; ++i) {
        CString want;
        want.Format("record %03d", i);
        EXPECT_EQ(records[i].GetMessage(), want);
        EXPECT_EQ(records[i].GetLevel(), 1 + i % 32);
        EXPECT_STREQ(records[i].GetApplication(), "larkpost_tests");
        EXPECT_EQ(records[i].GetTime().GetStatus(), COleDateTime::valid);
        EXPECT_FALSE(records[i].IsClosing());
    }
    // Cut to stay well inside a reader's record limit, never split or lost.
    EXPECT_EQ(records[300].GetMessage().GetLength(), 60000);
}

TEST(KSLog, SenderLetsGoWhenTheViewerSendsItsClosingRecord)
{
    RegistryFolder registry;
    TestListener viewer;
    registry.SetViewerPort(viewer.Port());
    viewer.WaitForSender();
    CLogObject closing("Exit Msg", 1, "Exit Msg");
    closing.SetClosing();
    std::vector<BYTE> bytes;
    closing.Encode(bytes);
    ASSERT_EQ(send(viewer.Client(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    shutdown(viewer.Client(), SHUT_WR);
    // The sender closes its side: the viewer reads the probes, then the end.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    bool ended = false;
    while (!ended && Clock::now() < deadline) {
        pollfd pfd{viewer.Client(), POLLIN, 0};
        if (poll(&pfd, 1, 100) != 1)
            continue;
        BYTE chunk[4096];
        ended = recv(viewer.Client(), chunk, sizeof chunk, 0) <= 0;
    }
    EXPECT_TRUE(ended);
}

TEST(KSLog, StandardErrorFollowsKsLogLevel)
{
    const struct {
        const char* setting;  // nullptr: unset
        int level;
        bool shown;
    } cases[] = {
        {nullptr, KS_LOG_ERROR, false}, {"2", KS_LOG_ERROR, true},  {"2", KS_LOG_WARNING, true},
        {"2", KS_LOG_INFO, false},      {"0", KS_LOG_ERROR, false}, {"junk", KS_LOG_ERROR, false},
        {"32", 32, true},
    };
    for (const auto& c : cases) {
        if (c.setting)
            setenv("KS_LOG_LEVEL", c.setting, 1);
        else
            unsetenv("KS_LOG_LEVEL");
        testing::internal::CaptureStderr();
        KSLogMessage(c.level, "stderr check %d", c.level);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("stderr check") != std::string::npos, c.shown)
            << (c.setting ? c.setting : "unset") << " level " << c.level << ": " << out;
    }
    unsetenv("KS_LOG_LEVEL");
}

TEST(KSLog, ViewerThatStopsReadingNeverBlocksTheCaller)
{
    RegistryFolder registry;
    TestListener viewer;
    registry.SetViewerPort(viewer.Port());
    viewer.WaitForSender();
    const unsigned long long droppedBefore = KSLogDroppedCount();
    // 40 MB: far more than the connection's buffers hold, so the sender stalls.
    const std::string text(2000, 'z');
    Clock::duration longest{};
    for (int i = 0; i < 20000; ++i) {
        const auto start = Clock::now();
        KSLogMessage(KS_LOG_TRACE, "%s", text.c_str());
        longest = std::max(longest, Clock::now() - start);
    }
    // A caller held up by the stalled connection would wait the sender's 2 s.
    EXPECT_LT(longest, std::chrono::milliseconds(1000));
    KSLogFlush(5000);
    EXPECT_GT(KSLogDroppedCount(), droppedBefore);
}

// A viewer whose listen queue is full for a while: the sender's connects time
// out, and its records wait for the viewer instead of being thrown away.
TEST(KSLog, RecordsWaitWhileTheViewerIsSlowToAccept)
{
    RegistryFolder registry;
    TestListener viewer(0);
    registry.SetViewerPort(viewer.Port());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(viewer.Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> fillers;
    std::vector<int> fillerPorts;
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    usleep(100 * 1000);
    for (int i = 1; i <= 5; ++i)
        KSLogMessage(KS_LOG_INFO, "kept %d", i);
    usleep(1200 * 1000);  // at least two connects time out meanwhile

    // The viewer catches up: the fillers go, then the sender comes in.
    for (int fd : fillers) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
        fillerPorts.push_back(ntohs(local.sin_port));
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (viewer.Client() < 0 && Clock::now() < deadline) {
        pollfd pfd{viewer.Socket(), POLLIN, 0};
        if (poll(&pfd, 1, 100) != 1)
            continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = accept(viewer.Socket(), reinterpret_cast<sockaddr*>(&peer), &len);
        if (fd < 0)
            continue;
        if (std::find(fillerPorts.begin(), fillerPorts.end(), ntohs(peer.sin_port)) != fillerPorts.end())
            close(fd);
        else
            viewer.SetClient(fd);
    }
    for (int fd : fillers)
        close(fd);
    ASSERT_GE(viewer.Client(), 0) << "the sender never connected";
    const auto records = viewer.Read(5);
    ASSERT_EQ(records.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(records[static_cast<size_t>(i)].GetMessage(), CString("kept ") + std::to_string(i + 1).c_str());
}
