// CKSSockProtocol against a scripted peer: the messages it writes, what it keeps
// of the panel's files, and how it meets broken, hostile and absent peers.
#include "PanelSimSupport.h"
#include "comms/KSNetMsg.h"
#include "transfer/KSSockProtocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback port whose one connection runs a script on the peer's thread.
class ScriptedPeer {
public:
    using Script = std::function<void(int socket)>;

    explicit ScriptedPeer(bool listening = true)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            m_wake[0] = m_wake[1] = -1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        if (listening)
            Listen();
    }
    ~ScriptedPeer()
    {
        // A host that never came ends the wait for it now.
        if (::write(m_wake[1], "x", 1) < 0)
            ADD_FAILURE() << "cannot wake the peer";
        Join();
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    unsigned Port() const { return m_port; }
    void Listen() { ::listen(m_listen, 1); }
    // Takes one connection and runs `script` on it; the connection closes after it.
    // The host may take long to connect on a busy machine: the wait ends with the
    // connection, or when the peer is destroyed.
    void Serve(Script script)
    {
        m_thread = std::thread([this, script] {
            pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(p, 2, kConnectTimeoutMs) < 1 || (p[0].revents & POLLIN) == 0)
                return;
            const int client = ::accept(m_listen, nullptr, nullptr);
            script(client);
            ::close(client);
        });
    }

private:
    static constexpr int kConnectTimeoutMs = 120000;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    unsigned m_port = 0;
    std::thread m_thread;
};

// Reads messages from the socket until it closes or stays silent for a moment.
std::vector<CKSNetMsg> ReadMessages(int socket, size_t count)
{
    CSocketFile file(socket, 2000);
    std::vector<CKSNetMsg> messages;
    while (messages.size() < count) {
        CKSNetMsg msg;
        try {
            CArchive ar(&file, CArchive::load);
            msg.Serialize(ar);
            ar.Flush();
        } catch (CException* e) {
            e->Delete();
            break;
        }
        messages.push_back(msg);
    }
    return messages;
}

void WriteMessage(int socket, CKSNetMsg& msg)
{
    CSocketFile file(socket, 2000);
    CArchive ar(&file, CArchive::store);
    msg.Serialize(ar);
    ar.Close();
}

// The bytes of a message with these fields, empty text and payload.
std::string MessageBytes(LONG code, const std::string& text, const std::string& payload)
{
    CKSNetMsg msg;
    msg.m_nCode = code;
    *msg.GetMessageA() = text.c_str();
    msg.m_nLength = static_cast<LONG>(payload.size());
    msg.m_Payload.SetSize(static_cast<INT_PTR>(payload.size()));
    std::copy(payload.begin(), payload.end(), msg.m_Payload.GetData());
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        msg.Serialize(ar);
        ar.Close();
    }
    const auto length = static_cast<size_t>(mem.GetLength());
    BYTE* data = mem.Detach();
    std::string bytes(reinterpret_cast<const char*>(data), length);
    std::free(data);
    return bytes;
}

void SendRaw(int socket, const std::string& bytes)
{
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

TEST(SockProtocol, DownloadsAnnounceWhatFollows)
{
    TempFolder local;
    WriteWhole(local / "drivers.pro", "proto");
    struct Case {
        const char* name;
        std::function<int(CKSSockProtocol&)> call;
        std::vector<std::pair<LONG, std::string>> expected;  // code and text of each message
    };
    const std::string path = local / "drivers.pro";
    const std::vector<Case> cases{
        {"no protocol file", [](CKSSockProtocol& p) { return p.DownLoadProtocols("qqqq"); }, {{0, "\\"}, {11, ""}}},
        {"protocol file", [&](CKSSockProtocol& p) { return p.DownLoadProtocols(path.c_str()); },
         {{0, "\\"}, {12, "drivers.pro"}}},
        {"firmware", [&](CKSSockProtocol& p) { return p.DownLoadFirmware(path.c_str()); },
         {{2, "\\"}, {12, "drivers.pro"}}},
        {"database", [&](CKSSockProtocol& p) { return p.DownLoadDatabase(path.c_str()); },
         {{1, "\\"}, {12, "drivers.pro"}}},
        {"header", [&](CKSSockProtocol& p) { return p.SendFileHdr(path.c_str()); }, {{6, "drivers.pro"}}},
        {"end", [](CKSSockProtocol& p) { return p.TerminateTransferMode(); }, {{16, ""}}},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer;
        std::vector<CKSNetMsg> got;
        peer.Serve([&](int socket) { got = ReadMessages(socket, c.expected.size() + 1); });
        {
            CKSSockProtocol host;
            host.SetupConnection("127.0.0.1", peer.Port());
            EXPECT_EQ(c.call(host), 1) << c.name;
        }  // the connection closes with the host
        peer.Join();
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].m_nCode, c.expected[i].first) << c.name;
            EXPECT_STREQ(static_cast<const char*>(*got[i].GetMessageA()), c.expected[i].second.c_str()) << c.name;
        }
        if (c.expected.back().first == 12) {
            EXPECT_EQ(got.back().m_nLength, 5) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.back().m_Payload.GetData()), 5), "proto");
        }
        if (c.expected.back().first == 6) {
            EXPECT_EQ(got.back().m_nLength, 5);
            EXPECT_EQ(got.back().m_Payload.GetSize(), 0);
        }
    }
}

// A peer that answers a version request with a message whose announced text or
// payload is larger than any message may be: refused at once, nothing allocated
// for it, the connection dropped.
TEST(SockProtocol, HugeAnnouncedLengthsAreRefused)
{
    // An empty message: closing flag, code and length (12 bytes), the text's length
    // byte, time stamp, compressed flag and values, the payload count (2 bytes).
    const std::string empty = MessageBytes(7, "", "");
    const std::string head = empty.substr(0, 12);
    const std::string tail = empty.substr(13, empty.size() - 15);
    const auto dword = [](DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases{
        // Text: 0xFF, then 0xFFFF, then the length as a DWORD.
        {"text", head + "\xFF\xFF\xFF" + dword(2u * 1024 * 1024)},
        // Payload count: 0xFFFF, then the count as a DWORD.
        {"payload", head + std::string(1, '\0') + tail + "\xFF\xFF" + dword(0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer;
        peer.Serve([&](int socket) {
            ReadMessages(socket, 1);
            SendRaw(socket, c.bytes);
            // Stays connected, sending nothing more.
            pollfd p{socket, POLLIN, 0};
            ::poll(&p, 1, 3000);
        });
        CKSSockProtocol host;
        host.SetupConnection("127.0.0.1", peer.Port());
        host.SetReplyTimeout(2000);
        int major = 5, minor = 6;
        const auto started = Clock::now();
        EXPECT_EQ(host.UploadSoftwareVersion(major, minor), 0) << c.name;
        EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1500)) << c.name;
        EXPECT_FALSE(host.IsConnected()) << c.name;
        EXPECT_EQ(major, 5);
    }
}

// A length within the ceiling that never arrives ends in the reply time-out.
TEST(SockProtocol, HalfSentMessageEndsInTimeOut)
{
    const std::string whole = MessageBytes(7, "", std::string(100000, 'x'));
    ScriptedPeer peer;
    peer.Serve([&](int socket) {
        ReadMessages(socket, 1);
        SendRaw(socket, whole.substr(0, 5000));
        pollfd p{socket, POLLIN, 0};
        ::poll(&p, 1, 3000);
    });
    CKSSockProtocol host;
    host.SetupConnection("127.0.0.1", peer.Port());
    host.SetReplyTimeout(300);
    int major = 0, minor = 0;
    const auto started = Clock::now();
    EXPECT_EQ(host.UploadSoftwareVersion(major, minor), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(host.IsConnected());
}

// Names from the panel that would leave the upload folder, or name nothing, are
// not written and do not count as a file.
TEST(SockProtocol, UnsafeNamesAreNotWritten)
{
    const std::vector<std::string> names{"", "../escape.zdb", "sub/file.zdb", "sub\\file.zdb", "c:file.zdb",
                                         "a..b.zdb"};
    for (const std::string& name : names) {
        TempFolder root;
        std::filesystem::create_directory(root / "up");
        ScriptedPeer peer;
        peer.Serve([&](int socket) {
            ReadMessages(socket, 1);  // the request for the first file
            SendRaw(socket, MessageBytes(13, name, "content"));
            ReadMessages(socket, 1);  // the request of the second group
        });
        CKSSockProtocol host;
        host.SetupConnection("127.0.0.1", peer.Port());
        host.SetReplyTimeout(200);
        EXPECT_EQ(host.UpLoadDatabase((root / "up").c_str()), 0) << name;
        peer.Join();
        size_t entries = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
            entries += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(entries, 0u) << name;
    }
}

// The length field decides how much of the payload is kept, never more than it holds.
TEST(SockProtocol, KeptFileTakesLengthWithinPayload)
{
    struct Case {
        LONG length;
        std::string kept;
    };
    const std::vector<Case> cases{{4, "abcd"}, {10, "abcdef"}, {-3, ""}, {0, ""}};
    for (const Case& c : cases) {
        TempFolder up;
        std::string bytes = MessageBytes(13, "f.idx", "abcdef");
        std::memcpy(bytes.data() + 8, &c.length, 4);
        ScriptedPeer peer;
        peer.Serve([&](int socket) {
            ReadMessages(socket, 1);
            SendRaw(socket, bytes);
            ReadMessages(socket, 2);
        });
        CKSSockProtocol host;
        host.SetupConnection("127.0.0.1", peer.Port());
        host.SetReplyTimeout(200);
        host.UpLoadDatabase(up.Path().c_str());
        peer.Join();
        EXPECT_EQ(ReadWhole(up / "f.idx"), c.kept) << c.length;
    }
}

// After a refused connect nothing is tried until the retry pause has passed and a
// send has noticed it; the send after that connects.
TEST(SockProtocol, RefusedConnectWaitsOutTheRetryPause)
{
    ScriptedPeer peer(false);
    CKSSockProtocol host;
    host.SetupConnection("127.0.0.1", peer.Port());
    host.SetRetryPause(200);
    EXPECT_EQ(host.TerminateTransferMode(), 0);
    peer.Listen();
    std::vector<CKSNetMsg> got;
    peer.Serve([&](int socket) { got = ReadMessages(socket, 1); });
    EXPECT_EQ(host.TerminateTransferMode(), 0);  // within the pause: not tried
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(host.TerminateTransferMode(), 0);  // notices the pause is over
    EXPECT_EQ(host.TerminateTransferMode(), 1);
    peer.Join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_nCode, 16);
}

TEST(SockProtocol, UnknownCodesAreIgnored)
{
    ScriptedPeer peer;
    peer.Serve([&](int socket) {
        ReadMessages(socket, 1);
        SendRaw(socket, MessageBytes(99, "noise", "xyz"));
        CKSNetMsg reply;
        reply.m_nCode = 9;
        reply.m_nFirst = 4;
        reply.m_nSecond = 2;
        WriteMessage(socket, reply);
        pollfd p{socket, POLLIN, 0};
        ::poll(&p, 1, 2000);
    });
    CKSSockProtocol host;
    host.SetupConnection("127.0.0.1", peer.Port());
    host.SetReplyTimeout(2000);
    int major = 0, minor = 0;
    EXPECT_EQ(host.UploadProtocolVersion(major, minor), 1);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 2);
}

}  // namespace
