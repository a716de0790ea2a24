// The TCP/IP port against listeners and masters on 127.0.0.1: connecting,
// exchanges, time-outs, lost peers and the slave's listen thread.
#include "comms/TCPIPPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "PortTestSupport.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A listening socket on a free loopback port.
class Listener {
public:
    // Binds with port 0, which lets the system choose a free port, then asks the socket for the
    // number it got.
    Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 5);
        socklen_t size = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        CloseAccepted();
        ::close(m_socket);
    }
    int Port() const { return m_port; }
    // Waits up to a second for the port's connection.
    bool Accept()
    {
        // Polls first so that a connection that never comes fails the test instead of blocking it.
        // An earlier accepted socket is not closed here; call CloseAccepted before taking another.
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1)
            return false;
        m_accepted = ::accept(m_socket, nullptr, nullptr);
        return m_accepted >= 0;
    }
    // MSG_NOSIGNAL turns a send to a closed peer into an error; without it SIGPIPE would end the
    // test program.
    void Send(const std::string& bytes) { ::send(m_accepted, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Returns fewer bytes when the peer closes or stays silent for a second. The second applies to
    // each wait, not to the whole call.
    std::string Receive(size_t count)
    {
        std::string bytes(count, '\0');
        size_t got = 0;
        while (got < count) {
            pollfd p{m_accepted, POLLIN, 0};
            if (::poll(&p, 1, 1000) != 1)
                break;
            const ssize_t n = ::recv(m_accepted, bytes.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // Cuts off the unused zero bytes, so a short reply compares as what really came.
        bytes.resize(got);
        return bytes;
    }
    void CloseAccepted()
    {
        if (m_accepted >= 0)
            ::close(m_accepted);
        // Makes a second call, such as the destructor's, do nothing.
        m_accepted = -1;
    }

private:
    int m_socket = -1;
    int m_accepted = -1;
    int m_port = 0;
};

// A free loopback port with nobody listening on it.
int UnusedPort()
{
    // The listener closes on return; only the number is left, and nothing reserves it.
    Listener listener;
    return listener.Port();
}

// A driver whose role and device address the tests choose; it counts the calls
// that the port makes from the listen thread.
class TestProtocol : public CNetworkProtocol {
public:
    explicit TestProtocol(ProtocolStyle style) { m_eProtocolStyle = style; }
    void GetFirstIPAddress(CString& address) override { address = "127.0.0.1"; }
    void MasterConnected() override { ++connected; }
    void MasterDisconnected() override { ++disconnected; }
    // Atomic because the listen thread writes these counters while the test reads them.
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
};

// Slaves in tests listen on the loopback address only.
class LoopbackListenThread : public CSlaveListenThread {
protected:
    // Fixed to loopback, so a bind address set on the port has no effect with this thread. Tests
    // of that setting use the plain port class.
    in_addr_t BindAddress() const override { return htonl(INADDR_LOOPBACK); }
};

class LoopbackPort : public CTCPIPPort {
public:
    using CTCPIPPort::CTCPIPPort;
    // Call this before StartListen, so that the replacement is the thread that listens.
    void UseLoopbackListener() { SetListenThread(std::make_unique<LoopbackListenThread>()); }
};

class TCPIPPortTest : public testing::Test {
protected:
    // Short enough to keep the time-out tests quick, yet longer than the pauses inside a reply
    // that the tests send in pieces.
    void SetUp() override { m_timing.m_Timeout = 300; }

    // A master port connected to the listener.
    void Connect(CTCPIPPort& port)
    {
        // Set after the port was built: the port was given a pointer to these settings and reads
        // the number when it opens.
        m_tcpip.m_iSocketNum = m_listener.Port();
        port.SetIPAddress("127.0.0.1");
        ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
        // Open only begins the connection; TestConnection completes it. That can succeed before
        // Accept, because the system finishes the handshake for a listening socket by itself.
        ASSERT_TRUE(port.IsConnectPending());
        ASSERT_TRUE(port.TestConnection());
        ASSERT_TRUE(m_listener.Accept());
    }

    Listener m_listener;
    CTCPIPProperties m_tcpip;
    CTimingProperties m_timing;
    CCommsStats m_stats;
};

TEST_F(TCPIPPortTest, MasterExchangesFrames)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    Connect(port);
    CCombuf request;
    request = "READ 1";
    EXPECT_EQ(port.Write(&request, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(m_listener.Receive(6), "READ 1");
    m_listener.Send("OK42");
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{'O', 'K', '4', '2'}));
    EXPECT_EQ(m_stats.GetTotalBytesOut(), 6u);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 4u);
    EXPECT_EQ(port.Close(), COMMS_NO_ERROR);
    // Close also gives up the descriptor, so -1 means that no socket is held.
    EXPECT_EQ(port.GetSocket(), -1);
}

TEST_F(TCPIPPortTest, SilenceAndShortRepliesTimeOut)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    Connect(port);
    CCombuf reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), PROTOCOL_TIMEOUT);
    // Allows 10 ms below the 300 ms time-out for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 0u);

    // Switched on before the bytes arrive, so the short reply is logged.
    m_stats.ActivateCommsLog(TRUE);
    m_listener.Send("AB");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), PROTOCOL_TIMEOUT);
    // The frame keeps the four bytes asked for although two arrived; the statistics tell how many
    // are real.
    EXPECT_EQ(reply.GetSize(), 4);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 2u);
    CString line;
    m_stats.GetFromCommsLog(line);
    EXPECT_STREQ(line, "RXAB") << "only the bytes that came";
    port.Close();
}

// A reply cut into pieces by the network is one reply; the late byte must not
// start the next one.
TEST_F(TCPIPPortTest, ReadCollectsAReplyThatArrivesInPieces)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    Connect(port);
    // The pieces come about 60 ms apart in total, well inside the 300 ms time-out, so Read has to
    // keep collecting until it has all four bytes.
    std::thread peer([this] {
        m_listener.Send("AC");
        std::this_thread::sleep_for(10ms);
        m_listener.Send("K");
        std::this_thread::sleep_for(50ms);
        m_listener.Send("1");
    });
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), COMMS_NO_ERROR);
    peer.join();
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{'A', 'C', 'K', '1'}));
    // If the late byte had been left in the socket, this read would return '1', 'N', 'E', 'X'.
    m_listener.Send("NEXT");
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{'N', 'E', 'X', 'T'}));
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 8u);
    port.Close();
}

// A frame larger than the socket takes at once goes out whole while the peer reads;
// a peer that reads nothing ends the write in a time-out that counts what went.
TEST_F(TCPIPPortTest, WriteSendsALargeFrameWhole)
{
    struct Case {
        bool peerReads;
        DWORD result;
    };
    const Case cases[] = {{true, COMMS_NO_ERROR}, {false, PROTOCOL_TIMEOUT}};
    // 4 << 20 is 4,194,304 bytes, far more than the 64 KB asked for as send buffer below.
    const size_t size = 4u << 20;
    CCombuf frame;
    frame.SetSize(static_cast<INT_PTR>(size));
    // Multiplying by 7 runs through all 256 byte values before repeating, so a lost or shifted
    // piece shows up in the comparison.
    for (size_t i = 0; i < size; ++i)
        frame[static_cast<INT_PTR>(i)] = static_cast<BYTE>(i * 7);
    for (const Case& c : cases) {
        CCommsStats stats;
        CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
        Connect(port);
        // A small send buffer forces the port to send in several steps instead of leaving the
        // frame to the system at once.
        const int small = 64 * 1024;
        ::setsockopt(port.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        std::string received;
        // The peer has to read while Write is running, or the buffers fill and the write stops.
        // When it is not to read, the thread ends at once.
        std::thread peer([&] {
            if (c.peerReads)
                received = m_listener.Receive(size);
        });
        EXPECT_EQ(port.Write(&frame, &stats), c.result) << c.peerReads;
        // The thread fills received, so it must have ended before that string is looked at.
        peer.join();
        if (c.peerReads) {
            ASSERT_EQ(received.size(), size);
            EXPECT_EQ(std::memcmp(received.data(), frame.GetData(), size), 0);
            EXPECT_EQ(stats.GetTotalBytesOut(), size);
        } else {
            // The buffers on both sides take a first part, so some bytes count but never the whole
            // frame.
            EXPECT_GT(stats.GetTotalBytesOut(), 0u);
            EXPECT_LT(stats.GetTotalBytesOut(), size);
        }
        port.Close();
        // Frees the accepted socket before the next round's Accept replaces it.
        m_listener.CloseAccepted();
    }
}

TEST_F(TCPIPPortTest, EmptyTransfersKeepTheConnection)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    Connect(port);
    CCombuf empty;
    EXPECT_EQ(port.Write(&empty, &m_stats), COMMS_NO_ERROR);
    // A receive of zero bytes returns 0, which is also how a closed peer looks; the port must not
    // take this for a lost connection.
    EXPECT_EQ(port.Read(&empty, 0, &m_stats), COMMS_NO_ERROR);
    EXPECT_TRUE(port.IsConnected());
    port.Close();
}

TEST_F(TCPIPPortTest, ClearDiscardsWaitingBytes)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    EXPECT_EQ(port.Clear(), COMMS_NO_ERROR) << "not connected: nothing to read";
    Connect(port);
    m_listener.Send("stale");
    // Gives the bytes time to arrive; a Clear that ran earlier would find nothing to discard.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Clear(), COMMS_NO_ERROR);
    m_listener.Send("Z");
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 1, &m_stats), COMMS_NO_ERROR);
    // Had Clear left anything behind, this byte would be the 's' of "stale".
    EXPECT_EQ(reply[0], 'Z');
    port.Close();
}

TEST_F(TCPIPPortTest, LostPeerMakesTheMasterConnectAgain)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    Connect(port);
    // Closes only the accepted socket. The listener stays open, so the port's next attempt can
    // succeed.
    m_listener.CloseAccepted();
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 1, &m_stats), TCPIP_PORT_SOCKET_ERROR);
    EXPECT_FALSE(port.IsConnected());
    EXPECT_TRUE(port.IsConnectPending()) << "already connecting again";
    EXPECT_TRUE(m_listener.Accept());
    CCombuf request;
    request = "again";
    // No TestConnection comes in between, so Write itself has to complete the pending connection.
    EXPECT_EQ(port.Write(&request, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(m_listener.Receive(5), "again");
    port.Close();
}

TEST_F(TCPIPPortTest, RefusedMasterTriesAgainAtEachTest)
{
    m_tcpip.m_iSocketNum = UnusedPort();
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    port.SetIPAddress("127.0.0.1");
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    // Each failed test must leave a new attempt under way with a socket of its own, or the master
    // would stop trying after the first refusal.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(port.TestConnection());
        EXPECT_TRUE(port.IsConnectPending()) << attempt;
        EXPECT_NE(port.GetSocket(), -1);
    }
    CCombuf frame;
    frame = "x";
    // A frame that cannot be sent is reported and adds nothing to the byte count.
    EXPECT_EQ(port.Write(&frame, &m_stats), TCPIP_PORT_NOT_CONNECTED);
    EXPECT_EQ(m_stats.GetTotalBytesOut(), 0u);
    port.Close();
}

TEST_F(TCPIPPortTest, BadDeviceAddressIsASocketError)
{
    CTCPIPPort port(&m_tcpip, &m_timing, nullptr);
    // A text that is no numeric address fails in Open itself, and no attempt is left pending.
    port.SetIPAddress("not.an.address");
    EXPECT_EQ(port.Open(), TCPIP_PORT_SOCKET_ERROR);
    EXPECT_FALSE(port.IsConnectPending());
}

TEST(TCPIPSlave, OpenCreatesNoSocketAndStartListenNeedsAPort)
{
    CTCPIPProperties tcpip;
    CTimingProperties timing;
    TestProtocol slave(PROTOCOL_STYLE_SLAVE);
    CTCPIPPort port(&tcpip, &timing, &slave);
    EXPECT_EQ(port.Open(), COMMS_NO_ERROR);
    // A slave has no socket after Open; listening starts with StartListen and a connection arrives
    // through it.
    EXPECT_EQ(port.GetSocket(), -1);

    CSlaveListenThread thread;
    // Without a port the call answers 0 and no thread is started.
    EXPECT_EQ(thread.StartListen(100, nullptr), 0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsListening());
}

// Connects to the slave as its master would.
int ConnectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Connects from one loopback address to another; the socket, or -1.
int ConnectBetween(const char* from, const char* to, int port)
{
    // Binding to a chosen source address before connecting makes the slave see that address as its
    // master's. The local port stays 0, so the system picks one.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, to, &remote.sin_addr);
    // The bind must come first, since connect would otherwise choose the source address itself. If
    // either fails, the socket is closed and the caller gets -1.
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// True when the other end closes the connection within a second.
bool ClosedByPeer(int s)
{
    pollfd p{s, POLLIN, 0};
    char byte = 0;
    // The poll also wakes for data, so the receive decides: 0 means an orderly close, while a byte
    // or an error answers false.
    return ::poll(&p, 1, 1000) == 1 && ::recv(s, &byte, 1, 0) == 0;
}

// Settings and owner of a slave port on a free loopback port number.
class TCPIPSlaveTest : public testing::Test {
protected:
    // The number is chosen anew for each test, so one test's listener does not meet another's.
    TCPIPSlaveTest() { tcpip.m_iSocketNum = UnusedPort(); }

    CTCPIPProperties tcpip;
    CTimingProperties timing;
    TestProtocol slave{PROTOCOL_STYLE_SLAVE};
};

// A slave with allowed masters turns others away; every master that calls is
// named in the log.
TEST_F(TCPIPSlaveTest, TakesOnlyTheAllowedMastersAndLogsEachPeer)
{
    LoopbackPort port(&tcpip, &timing, &slave);
    port.UseLoopbackListener();
    // A bad address is refused without spoiling the list; the valid one after it is still
    // accepted.
    EXPECT_FALSE(port.AddAllowedMaster("not.an.address"));
    ASSERT_TRUE(port.AddAllowedMaster("127.0.0.2"));
    std::string text;
    {
        // Level 3 lets through the lines about peers, which the default error level would hide.
        CapturedLog log(3);
        ASSERT_EQ(port.StartListen(), COMMS_NO_ERROR);
        const int stranger = ConnectBetween("127.0.0.1", "127.0.0.1", tcpip.m_iSocketNum);
        // Connecting succeeds even for a stranger, because the system completes the handshake
        // before the slave sees the address. The refusal shows as a close afterwards.
        ASSERT_GE(stranger, 0);
        EXPECT_TRUE(ClosedByPeer(stranger));
        EXPECT_FALSE(port.IsConnected());
        EXPECT_EQ(slave.connected, 0);
        const int master = ConnectBetween("127.0.0.2", "127.0.0.1", tcpip.m_iSocketNum);
        ASSERT_GE(master, 0);
        EXPECT_TRUE(WaitUntil([&] { return port.IsConnected() == TRUE; }));
        // Relies on MasterConnected having run by the time IsConnected answers TRUE, an order the
        // port has to keep.
        EXPECT_EQ(slave.connected, 1);
        // Only the start is compared, since the system chose the master's port number after the
        // colon.
        EXPECT_EQ(port.GetMasterAddress().Find("127.0.0.2:"), 0) << port.GetMasterAddress();
        // Stopped before the log is read, so the listen thread has no more lines to add.
        port.StopListen();
        ::close(stranger);
        ::close(master);
        text = log.Text();
    }
    EXPECT_NE(text.find("master 127.0.0.1:"), std::string::npos) << text;
    EXPECT_NE(text.find("refused"), std::string::npos) << text;
    EXPECT_NE(text.find("master 127.0.0.2:"), std::string::npos) << text;
    port.Close();
}

// With a bind address the slave is reachable there only, not on the machine's
// other addresses (the default, every interface, is left out: tests stay on loopback).
TEST_F(TCPIPSlaveTest, ListensOnTheConfiguredAddressOnly)
{
    // The plain class is used here, because LoopbackPort's thread would ignore the address being
    // tested.
    CTCPIPPort port(&tcpip, &timing, &slave);
    EXPECT_STREQ(port.GetBindAddress(), "");
    ASSERT_TRUE(port.SetBindAddress("127.0.0.1"));
    // A refused address leaves the earlier one in force, as the next check shows.
    EXPECT_FALSE(port.SetBindAddress("nonsense"));
    EXPECT_STREQ(port.GetBindAddress(), "127.0.0.1");
    ASSERT_EQ(port.StartListen(), COMMS_NO_ERROR);
    EXPECT_EQ(ConnectBetween("127.0.0.1", "127.0.0.2", tcpip.m_iSocketNum), -1);
    const int here = ConnectBetween("127.0.0.1", "127.0.0.1", tcpip.m_iSocketNum);
    EXPECT_GE(here, 0);
    port.StopListen();
    if (here >= 0)
        ::close(here);
    port.Close();
}

// A slave protocol whose settings name its masters.
class ConfiguredSlave : public TestProtocol {
public:
    explicit ConfiguredSlave(std::vector<const char*> masters)
        : TestProtocol(PROTOCOL_STYLE_SLAVE), m_masters(std::move(masters)) {}
    void GetAllowedMasters(CStringArray& addresses) override
    {
        // Adds to the array without clearing it. The texts are passed on unchecked; the port
        // decides whether they are addresses.
        for (const char* master : m_masters)
            addresses.Add(master);
    }

private:
    // Keeps the pointers only, so the texts must outlive the protocol; the tests pass literals.
    std::vector<const char*> m_masters;
};

// The masters come from the port's owner: a master from another address is
// turned away, and a setting that is no address keeps the port from listening.
TEST(TCPIPSlave, TakesTheMastersItsOwnerAllows)
{
    CTCPIPProperties tcpip;
    tcpip.m_iSocketNum = UnusedPort();
    CTimingProperties timing;
    ConfiguredSlave slave({"127.0.0.2"});
    // AddAllowedMaster is not called on this port, so the refusal below can come only from the
    // owner's list.
    LoopbackPort port(&tcpip, &timing, &slave);
    port.UseLoopbackListener();
    ASSERT_EQ(port.StartListen(), COMMS_NO_ERROR);
    const int stranger = ConnectBetween("127.0.0.1", "127.0.0.1", tcpip.m_iSocketNum);
    ASSERT_GE(stranger, 0);
    EXPECT_TRUE(ClosedByPeer(stranger));
    EXPECT_EQ(slave.connected, 0);
    const int master = ConnectBetween("127.0.0.2", "127.0.0.1", tcpip.m_iSocketNum);
    ASSERT_GE(master, 0);
    EXPECT_TRUE(WaitUntil([&] { return port.IsConnected() == TRUE; }));
    EXPECT_EQ(slave.connected, 1);
    port.StopListen();
    ::close(stranger);
    ::close(master);
    port.Close();

    // One valid entry does not rescue the other: a host name is not an address, and the whole
    // start fails rather than listening with a shorter list.
    ConfiguredSlave misconfigured({"127.0.0.2", "master.example"});
    LoopbackPort refused(&tcpip, &timing, &misconfigured);
    refused.UseLoopbackListener();
    EXPECT_EQ(refused.StartListen(), TCPIP_PORT_SOCKET_ERROR);
    EXPECT_FALSE(refused.GetListenThread()->IsListening());
}

// The listen address is a registry setting; one set by the program wins, and a
// setting that is no address keeps the port from listening.
TEST(TCPIPSlave, ListensOnTheAddressOfItsSetting)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path registryDir = fs::temp_directory_path() / ("ks-tcpslave-" + std::to_string(::getpid()));
    fs::create_directories(registryDir);
    const char* old = std::getenv("KS_REGISTRY_DIR");
    // Copied before the variable is set, because setting it may invalidate the pointer that getenv
    // returned.
    const std::string previous = old ? old : "";
    ::setenv("KS_REGISTRY_DIR", registryDir.c_str(), 1);
    CKSRegAccess registry;
    CTCPIPProperties tcpip;
    tcpip.m_iSocketNum = UnusedPort();
    CTimingProperties timing;
    TestProtocol slave(PROTOCOL_STYLE_SLAVE);
    {
        ASSERT_TRUE(registry.SetKeyValue(HKEY_LOCAL_MACHINE, CTCPIPPort::kSlaveSettingsKey, "ListenAddress", "127.0.0.1"));
        CTCPIPPort port(&tcpip, &timing, &slave);
        ASSERT_EQ(port.StartListen(), COMMS_NO_ERROR);
        // Nothing was set on this port in code, so the address must have come from the registry
        // when listening started.
        EXPECT_STREQ(port.GetBindAddress(), "127.0.0.1");
        EXPECT_EQ(ConnectBetween("127.0.0.1", "127.0.0.2", tcpip.m_iSocketNum), -1);
        const int here = ConnectBetween("127.0.0.1", "127.0.0.1", tcpip.m_iSocketNum);
        EXPECT_GE(here, 0);
        port.StopListen();
        if (here >= 0)
            ::close(here);
        port.Close();
    }
    {
        ASSERT_TRUE(registry.SetKeyValue(HKEY_LOCAL_MACHINE, CTCPIPPort::kSlaveSettingsKey, "ListenAddress", "everywhere"));
        CTCPIPPort port(&tcpip, &timing, &slave);
        EXPECT_EQ(port.StartListen(), TCPIP_PORT_SOCKET_ERROR);
        EXPECT_FALSE(port.GetListenThread()->IsListening());
        // The bad setting is still stored, yet the same port now starts: an address set in code
        // takes its place, and the failed start left nothing that blocks a new one.
        ASSERT_TRUE(port.SetBindAddress("127.0.0.1"));
        EXPECT_EQ(port.StartListen(), COMMS_NO_ERROR);
        port.StopListen();
        port.Close();
    }
    // An empty text stands for a variable that was not set, so it is removed rather than set to
    // nothing.
    if (previous.empty())
        ::unsetenv("KS_REGISTRY_DIR");
    else
        ::setenv("KS_REGISTRY_DIR", previous.c_str(), 1);
    fs::remove_all(registryDir);
}

TEST(TCPIPSlave, TakesAMasterAndListensAgainWhenItLeaves)
{
    CTCPIPProperties tcpip;
    tcpip.m_iSocketNum = UnusedPort();
    CTimingProperties timing;
    timing.m_Timeout = 300;
    CCommsStats stats;
    TestProtocol slave(PROTOCOL_STYLE_SLAVE);
    LoopbackPort port(&tcpip, &timing, &slave);
    port.UseLoopbackListener();

    CCombuf frame;
    frame = "x";
    // A slave without a master reports this at once, even before it listens.
    EXPECT_EQ(port.Write(&frame, &stats), TCPIP_PORT_NOT_CONNECTED) << "no master yet";
    ASSERT_EQ(port.StartListen(), COMMS_NO_ERROR);
    EXPECT_TRUE(port.GetListenThread()->IsRunning());

    const int master = ConnectTo(tcpip.m_iSocketNum);
    ASSERT_GE(master, 0);
    // The listen thread takes the master, so the test has to wait before it reads through the
    // port.
    ASSERT_TRUE(WaitUntil([&] { return port.IsConnected() == TRUE; }));
    EXPECT_EQ(slave.connected, 1);
    ::send(master, "HELLO", 5, MSG_NOSIGNAL);
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 5, &stats), COMMS_NO_ERROR);

    ::close(master);
    // The slave learns of the lost master through this read. By the time it returns, the owner has
    // been told and the port is listening again.
    EXPECT_EQ(port.Read(&reply, 5, &stats), TCPIP_PORT_SOCKET_ERROR);
    EXPECT_EQ(slave.disconnected, 1);
    EXPECT_FALSE(port.IsConnected());
    EXPECT_TRUE(port.GetListenThread()->IsListening());

    // Proves that the renewed listening really takes a master, on the same port number and without
    // another StartListen.
    const int second = ConnectTo(tcpip.m_iSocketNum);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(WaitUntil([&] { return port.IsConnected() == TRUE; }));
    EXPECT_EQ(slave.connected, 2);
    ::close(second);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.StopListen(), COMMS_NO_ERROR);
    // The thread may be waiting for a connection or a lost master at this moment; stopping must
    // wake it, not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(port.GetListenThread()->IsRunning());
    port.Close();
}

}  // namespace
