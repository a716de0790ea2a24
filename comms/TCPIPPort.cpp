// CTCPIPPort and its listen thread on non-blocking POSIX sockets. Connects are
// confirmed by waiting for the socket to turn writable; reads wait for it to turn
// readable; the listen thread polls accept once per cycle, so stopping it never
// waits on the network.
#include "comms/TCPIPPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "comms/Protocol.h"
#include "larkpost/KSLog.h"
#include "registry/KSRegAccess.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/SerialProperties.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both roles use this: Open for the connecting socket, StartListen for the listening one. The
// result is non-blocking, which the poll-then-recv loops below depend on, and the caller owns the
// descriptor. -1 means no socket was made.
int MakeStreamSocket()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    // Lets bind take the port again while earlier connections on it still linger in the TCP stack;
    // ListenAgain binds the same port right after a master has dropped.
    const int on = 1;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The end of a wait that several polls share.
class Deadline {
public:
    // A negative time-out counts as 0, so the deadline has passed at once. The steady clock keeps
    // a change of the system time from stretching or cutting the wait.
    explicit Deadline(int ms) : m_end(Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms)) {}
    int RemainingMs() const
    {
        // Whole milliseconds, cut down: with 0.8 ms left this is 0, and the next poll only looks
        // without waiting.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_end;
};

// The outcome of a non-blocking connect: 0 when it came through, else its errno value. Reading
// SO_ERROR also clears it, so one call gets the answer and a second would see 0.
int PendingError(int s)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

}  // namespace

// ---- CSlaveListenThread ----

CSlaveListenThread::~CSlaveListenThread()
{
    // The thread ends before its socket and members go, since Run uses both.
    StopThread();
    CloseListeningSocket();
}

// Callers may already hold m_lock, as the mutex is recursive. The -1 makes a second call do
// nothing and tells ListenForMsg that there is nothing to accept on.
void CSlaveListenThread::CloseListeningSocket()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_listenSocket >= 0)
        ::close(m_listenSocket);
    m_listenSocket = -1;
}

// Replaces whatever socket was open, so it serves the first start and each ListenAgain alike. A
// null port just closes the socket and returns 0.
int CSlaveListenThread::StartListen(int pause, CTCPIPPort* port)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_bListening = FALSE;
        m_bConnected = FALSE;
        CloseListeningSocket();
        m_pPort = port;
        if (port == nullptr)
            return 0;
        m_bListening = TRUE;
        m_listenSocket = MakeStreamSocket();
        if (m_listenSocket < 0)
            return errno;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = BindAddress();
        // Only the low 16 bits count: 65538 would bind port 2. Port 0 lets the kernel choose one,
        // which GetListeningPort then reports.
        address.sin_port = htons(static_cast<uint16_t>(port->GetTCPIPPortNumber() & 0xFFFF));
        if (::bind(m_listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listenSocket, 5) != 0) {
            // Kept before the close, which may overwrite errno.
            const int error = errno;
            CloseListeningSocket();
            return error;
        }
    }
    SetPause(pause);
    StartThread(1);
    return 0;
}

void CSlaveListenThread::StopListen()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // With the socket gone, a cycle that still runs finds m_listenSocket below 0 and returns.
        // A connection already handed to the port stays open.
        CloseListeningSocket();
        if (m_bListening) {
            m_bListening = FALSE;
            m_bConnected = FALSE;
        }
    }
    // Not under the lock: the thread may be waiting for it to end its cycle.
    StopThread();
}

// Called by the port once its master is lost. StartListen clears m_bConnected, which is what lets
// Run accept again, with the pause and port of the last start. It takes m_lock a second time on
// this thread, so the mutex must stay recursive.
void CSlaveListenThread::ListenAgain()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CloseListeningSocket();
    StartListen(GetPause(), m_pPort);
}

int CSlaveListenThread::GetListeningPort() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Asked of the kernel rather than of the settings, so that the number is right for port 0 too.
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (m_listenSocket < 0 || getsockname(m_listenSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// In network byte order, as the port stores it. StartListen calls this after it has set m_pPort;
// without a port the answer is every interface.
in_addr_t CSlaveListenThread::BindAddress() const
{
    return m_pPort != nullptr ? m_pPort->GetBindInAddr() : htonl(INADDR_ANY);
}

int CSlaveListenThread::ListenForMsg()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bListening || m_pPort == nullptr || m_listenSocket < 0)
        return 0;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // An accepted socket does not inherit the non-blocking mode on Linux, so the flag is given
    // again; without it Clear would hang once the input is drained. An empty queue and a failed
    // accept both give -1, and the next cycle tries again.
    const int s = ::accept4(m_listenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0)
        return -1;
    // A refused caller is closed without touching m_bConnected or the port's socket, so the thread
    // goes on listening.
    if (!m_pPort->AcceptMaster(peer)) {
        ::close(s);
        return -1;
    }
    // The descriptor goes in before OnConnect, which marks the port connected and tells the owner;
    // from then on Read and Write use m_socket.
    m_pPort->SetSocket(s);
    m_bConnected = TRUE;
    m_pPort->OnConnect();
    return 0;
}

void CSlaveListenThread::Run()
{
    while (!ShouldTerminate()) {
        CSingleLock* work = NotifyWorking();
        // One master at a time: after an accept no further one is tried until StartListen or
        // ListenAgain clears the flag. Later callers wait in the kernel's queue meanwhile.
        if (!m_bConnected)
            ListenForMsg();
        NotifyFinishedWork(work);
        ThreadSleepAfterWork();
    }
}

// ---- CTCPIPPort ----

CTCPIPPort::CTCPIPPort(const CTCPIPProperties* tcpip, const CTimingProperties* timing, CProtocol* owner)
    : CComObject(0, owner),
      m_pTCPIPProperties(tcpip),
      m_pTimingProperties(timing),
      m_pListenThread(std::make_unique<CSlaveListenThread>())
{
}

CTCPIPPort::~CTCPIPPort()
{
    // The thread keeps a plain pointer to this port and calls back into it, so it must end before
    // the port's members do.
    if (m_pListenThread)
        m_pListenThread->StopListen();
}

void CTCPIPPort::SetListenThread(std::unique_ptr<CSlaveListenThread> thread)
{
    // The old thread is stopped before the assignment destroys it. The new one does not run until
    // StartListen; with null, StartListen and StopListen answer TCPIP_PORT_LISTEN_NOT_RUNNING.
    if (m_pListenThread)
        m_pListenThread->StopListen();
    m_pListenThread = std::move(thread);
}

int CTCPIPPort::UseTCPIP() const { return m_pTCPIPProperties != nullptr ? m_pTCPIPProperties->m_bTCPIP : 0; }
int CTCPIPPort::GetTCPIPPortNumber() const
{
    return m_pTCPIPProperties != nullptr ? m_pTCPIPProperties->m_iSocketNum : 0;
}
int CTCPIPPort::GetTimeout() const
{
    // Without timing settings the time-out is 0, and each wait then becomes a single look at the
    // socket.
    return m_pTimingProperties != nullptr ? static_cast<int>(m_pTimingProperties->m_Timeout) : 0;
}

bool CTCPIPPort::SetBindAddress(const char* address)
{
    in_addr parsed{htonl(INADDR_ANY)};
    // Null or empty text skips the parse and keeps INADDR_ANY. The members change only after a
    // good parse, so a refused text leaves the former address in force.
    if (address != nullptr && *address != '\0' && inet_pton(AF_INET, address, &parsed) != 1)
        return false;
    m_strBindAddress = address != nullptr ? address : "";
    m_bindAddress = parsed.s_addr;
    // From now on LoadSlaveSettings leaves the registry value alone, even when the address set
    // here was empty.
    m_bBindAddressSet = true;
    return true;
}

bool CTCPIPPort::LoadSlaveSettings()
{
    const int port = GetTCPIPPortNumber() & 0xFFFF;
    // Gathered in a local list first, so that a bad entry leaves m_ownerMasters as it was.
    std::vector<in_addr_t> owners;
    if (m_pOwner != nullptr) {
        CStringArray masters;
        m_pOwner->GetAllowedMasters(masters);
        for (INT_PTR i = 0; i < masters.GetSize(); ++i) {
            in_addr parsed{};
            if (inet_pton(AF_INET, masters[i], &parsed) != 1) {
                CString text;
                text.Format("TCP/IP port %d: the allowed master '%s' is no IPv4 address; the port does not listen", port,
                            static_cast<const char*>(masters[i]));
                LogMessage(KS_LOG_ERROR, text);
                // One bad entry stops the start instead of being skipped: if it were the sole
                // entry, skipping it would leave an empty list, which AcceptMaster takes as open
                // to any master.
                return false;
            }
            owners.push_back(parsed.s_addr);
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_mastersLock);
        // Replaced, not added to, so a master the owner no longer names loses its access at the
        // next StartListen. Without an owner the list becomes empty.
        m_ownerMasters = std::move(owners);
    }
    if (m_bBindAddressSet)
        return true;
    CString address;
    CKSRegAccess registry;
    registry.GetKeyValue(HKEY_LOCAL_MACHINE, kSlaveSettingsKey, "ListenAddress", address);
    // inet_pton accepts no surrounding blanks, so they are cut off first; a value of blanks alone
    // then counts as empty.
    address.TrimLeft();
    address.TrimRight();
    in_addr parsed{htonl(INADDR_ANY)};
    if (!address.IsEmpty() && inet_pton(AF_INET, address, &parsed) != 1) {
        CString text;
        text.Format("TCP/IP port %d: the listen address '%s' is no IPv4 address; the port does not listen", port,
                    static_cast<const char*>(address));
        LogMessage(KS_LOG_ERROR, text);
        return false;
    }
    m_strBindAddress = address;
    m_bindAddress = parsed.s_addr;
    return true;
}

// The parsed form is stored, so AcceptMaster compares numbers and not spellings. An address added
// twice is kept twice, which changes nothing for the lookup.
bool CTCPIPPort::AddAllowedMaster(const char* address)
{
    in_addr parsed{};
    if (address == nullptr || inet_pton(AF_INET, address, &parsed) != 1)
        return false;
    std::lock_guard<std::mutex> guard(m_mastersLock);
    m_allowedMasters.push_back(parsed.s_addr);
    return true;
}

void CTCPIPPort::ClearAllowedMasters()
{
    std::lock_guard<std::mutex> guard(m_mastersLock);
    // The owner's masters stay in m_ownerMasters and go on restricting who may connect.
    m_allowedMasters.clear();
}

CString CTCPIPPort::GetMasterAddress() const
{
    // The listen thread writes this string in AcceptMaster, so the copy is made under the lock.
    std::lock_guard<std::mutex> guard(m_mastersLock);
    return m_strMasterAddress;
}

void CTCPIPPort::LogMessage(int level, const CString& text)
{
    if (m_pOwner != nullptr) {
        CString copy = text;
        m_pOwner->SendLogMessage(&copy, static_cast<DWORD>(level));
        return;
    }
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    KSLogMessage(level, "%s", static_cast<const char*>(text));
}

bool CTCPIPPort::AcceptMaster(const sockaddr_in& peer)
{
    // Stays "?" in the log line if the address cannot be turned into text.
    char address[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    CString who;
    who.Format("%s:%u", address, static_cast<unsigned>(ntohs(peer.sin_port)));
    bool allowed = true;
    {
        std::lock_guard<std::mutex> guard(m_mastersLock);
        const auto listed = [&](const std::vector<in_addr_t>& masters) {
            return std::find(masters.begin(), masters.end(), peer.sin_addr.s_addr) != masters.end();
        };
        // The two lists add up: with one address in each, both masters may connect. Only the
        // address is compared, since a master's own port number changes from call to call.
        if (!m_allowedMasters.empty() || !m_ownerMasters.empty())
            allowed = listed(m_allowedMasters) || listed(m_ownerMasters);
        // A refused caller does not replace the address of the master taken last.
        if (allowed)
            m_strMasterAddress = who;
    }
    // Logged after the lock is released: the mutex is not recursive, and an owner that asked for
    // GetMasterAddress while logging would block itself.
    CString text;
    const int port = GetTCPIPPortNumber() & 0xFFFF;
    if (allowed)
        text.Format("TCP/IP port %d: master %s connected", port, static_cast<const char*>(who));
    else
        text.Format("TCP/IP port %d: master %s refused, it is not among the allowed masters", port,
                    static_cast<const char*>(who));
    LogMessage(allowed ? KS_LOG_INFO : KS_LOG_WARNING, text);
    return allowed;
}

// A port without an owner acts as a master.
bool CTCPIPPort::IsMaster() const { return m_pOwner == nullptr || m_pOwner->GetProtocolStyle() == 0; }

bool CTCPIPPort::DeviceAddress(sockaddr_in& address) const
{
    CString text = m_strIPAddress;
    if (m_pOwner != nullptr) {
        // With an owner only its address counts. The text is emptied first so that the port's own
        // address cannot slip through when the owner supplies none; an empty text then fails the
        // parse below.
        text.Empty();
        m_pOwner->GetFirstIPAddress(text);
    }
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(GetTCPIPPortNumber() & 0xFFFF));
    return inet_pton(AF_INET, text, &address.sin_addr) == 1;
}

int CTCPIPPort::WaitSocket(short events) const { return WaitSocket(events, GetTimeout()); }

int CTCPIPPort::WaitSocket(short events, int timeoutMs) const
{
    // One copy for the whole wait, as Close can set m_socket to -1 at the same time.
    const int s = m_socket;
    if (s < 0)
        return -1;
    for (;;) {
        pollfd p{s, events, 0};
        const int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        // An error or hang-up also counts as ready, so that the following recv, send or
        // PendingError finds the cause. Only a descriptor that is not open is a failure here.
        return (p.revents & POLLNVAL) != 0 ? -1 : 1;
    }
}

// Only starts the connect: COMMS_NO_ERROR does not mean connected, which TestConnection finds out.
// A slave has nothing to open and gets the same answer.
DWORD CTCPIPPort::Open()
{
    m_bConnected = FALSE;
    m_bConnectPending = FALSE;
    if (!IsMaster())
        return COMMS_NO_ERROR;
    if (m_socket >= 0)
        Close();
    sockaddr_in address;
    if (!DeviceAddress(address))
        return TCPIP_PORT_SOCKET_ERROR;
    const int s = MakeStreamSocket();
    if (s < 0)
        return TCPIP_PORT_SOCKET_ERROR;
    // Stored before the connect, so after a failed one the descriptor is still held here and the
    // next Open or Close closes it.
    m_socket = s;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        NoteSystemError();
        return TCPIP_PORT_SOCKET_ERROR;
    }
    // Set even if the connect succeeded at once; the socket is then writable and the first
    // TestConnection confirms it without waiting.
    m_bConnectPending = TRUE;
    return COMMS_NO_ERROR;
}

DWORD CTCPIPPort::Close()
{
    m_bConnected = FALSE;
    m_bConnectPending = FALSE;
    // Taking the descriptor and leaving -1 is one atomic step, so two threads closing together
    // cannot both close the same number.
    const int s = m_socket.exchange(-1);
    if (s >= 0) {
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
    }
    return COMMS_NO_ERROR;
}

void CTCPIPPort::Reconnect()
{
    Close();
    // The result may be dropped: a failed Open leaves nothing pending, so the next TestConnection
    // opens again.
    Open();
}

// A refused connect shows as a writable socket with a pending error here, not as
// a time-out; either way the master starts a fresh attempt.
BOOL CTCPIPPort::TestConnection()
{
    // With no attempt under way a master starts one and still answers FALSE; a later call confirms
    // it. A slave simply waits to be called.
    if (!m_bConnectPending) {
        if (IsMaster())
            Open();
        return FALSE;
    }
    const int ready = WaitSocket(POLLOUT);
    // -1 stands for a wait that failed or a socket that is gone, and so differs from 0 and from
    // every errno value.
    const int error = ready >= 0 && m_socket >= 0 ? PendingError(m_socket) : -1;
    if (ready > 0 && error == 0) {
        m_bConnectPending = FALSE;
        m_bConnected = TRUE;
        return TRUE;
    }
    m_bConnected = FALSE;
    if (error == ECONNREFUSED) {
        Reconnect();
        return FALSE;
    }
    // A time-out (ready 0) keeps the attempt pending, so a later call can still confirm it. Any
    // other failure ends it, and the next call opens afresh.
    if (ready != 0)
        m_bConnectPending = FALSE;
    return FALSE;
}

// A master whose connect has not come through starts a fresh attempt.
bool CTCPIPPort::EnsureConnected()
{
    // A connected port passes without a wait; otherwise TestConnection may take up to one
    // time-out.
    if (m_bConnected || TestConnection())
        return true;
    if (IsMaster())
        OnDisconnect();
    return false;
}

// Collects n bytes as they come, in as many pieces as the network cuts them
// into, until the time-out; a short reply is a time-out that counts what came.
DWORD CTCPIPPort::Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats)
{
    if (!EnsureConnected())
        return TCPIP_PORT_NOT_CONNECTED;
    // Sized beforehand because recv writes straight into it; after a short reply the size stays as
    // asked.
    buffer->SetSize(static_cast<INT_PTR>(bytes));
    // Asking for nothing must not look like a peer that closed (recv answers 0).
    if (bytes == 0)
        return COMMS_NO_ERROR;
    // One deadline for the whole reply: with a time-out of 1000 ms and a first piece after 300 ms,
    // the rest has 700 ms. A peer that trickles bytes cannot prolong the wait.
    const Deadline deadline(GetTimeout());
    DWORD got = 0;
    DWORD result = COMMS_NO_ERROR;
    while (got < bytes && result == COMMS_NO_ERROR) {
        const int ready = WaitSocket(POLLIN, deadline.RemainingMs());
        if (ready <= 0) {
            result = ready == 0 ? PROTOCOL_TIMEOUT : TCPIP_PORT_SOCKET_ERROR;
            break;
        }
        // 0 means the peer closed, which is a socket error. EAGAIN and EINTR leave the result
        // unchanged, so the loop waits again for what remains of the deadline.
        const ssize_t k = ::recv(m_socket, buffer->GetData() + got, bytes - got, 0);
        if (k > 0)
            got += static_cast<DWORD>(k);
        else if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            result = TCPIP_PORT_SOCKET_ERROR;
    }
    // Also done after a time-out or error, so the bytes that did come are counted and logged.
    stats->AddBytesIn(got);
    stats->AddToCommsLog(buffer->GetData(), got, TRUE);
    // A time-out keeps the connection for the next request; only a socket error drops it.
    if (result == TCPIP_PORT_SOCKET_ERROR)
        OnDisconnect();
    return result;
}

// Hands the whole buffer to the network. A socket that takes part of it waits
// for room again; only a wait in which nothing more could go ends in a time-out.
DWORD CTCPIPPort::Write(CCombuf* buffer, CCommsStats* stats)
{
    if (!EnsureConnected())
        return TCPIP_PORT_NOT_CONNECTED;
    // An empty buffer sends nothing and returns COMMS_NO_ERROR.
    const size_t size = static_cast<size_t>(buffer->GetSize());
    size_t sent = 0;
    DWORD result = COMMS_NO_ERROR;
    while (sent < size) {
        // No SIGPIPE for a peer that has gone: the error code says so.
        const ssize_t k = ::send(m_socket, buffer->GetData() + sent, size - sent, MSG_NOSIGNAL);
        if (k > 0) {
            sent += static_cast<size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            result = TCPIP_PORT_SOCKET_ERROR;
            break;
        }
        // Waits only once the socket takes no more, and with the full time-out each time, unlike
        // Read with its single deadline.
        const int ready = WaitSocket(POLLOUT, GetTimeout());
        if (ready <= 0) {
            result = ready == 0 ? PROTOCOL_TIMEOUT : TCPIP_PORT_SOCKET_ERROR;
            break;
        }
    }
    stats->AddBytesOut(static_cast<DWORD>(sent));
    stats->AddToCommsLog(buffer->GetData(), static_cast<INT_PTR>(sent), FALSE);
    if (result == TCPIP_PORT_SOCKET_ERROR)
        OnDisconnect();
    return result;
}

// Throws away unread input, so that a late reply is not taken for the answer to the next request.
// It reads until recv reports EAGAIN, and the bytes enter no statistics.
DWORD CTCPIPPort::Clear()
{
    if (!m_bConnected)
        return COMMS_NO_ERROR;
    for (;;) {
        BYTE discard = 0;
        const ssize_t k = ::recv(m_socket, &discard, 1, 0);
        if (k == 1)
            continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return COMMS_NO_ERROR;
        if (k < 0 && errno == EINTR)
            continue;
        // Reached when the peer has closed (recv gives 0) or on a real error.
        OnDisconnect();
        return TCPIP_PORT_SOCKET_ERROR;
    }
}

DWORD CTCPIPPort::StartListen()
{
    if (!m_pListenThread)
        return TCPIP_PORT_LISTEN_NOT_RUNNING;
    // Comes before the thread starts, since binding and AcceptMaster use what it loads.
    // ListenAgain does not pass through here and goes on with the same settings.
    if (!LoadSlaveSettings())
        return TCPIP_PORT_SOCKET_ERROR;
    return m_pListenThread->StartListen(100, this) != 0 ? TCPIP_PORT_SOCKET_ERROR : COMMS_NO_ERROR;
}

DWORD CTCPIPPort::StopListen()
{
    if (!m_pListenThread)
        return TCPIP_PORT_LISTEN_NOT_RUNNING;
    m_pListenThread->StopListen();
    return COMMS_NO_ERROR;
}

void CTCPIPPort::OnConnect()
{
    // ListenForMsg calls this on the listen thread, holding that thread's lock. The flag is set
    // before the owner is told, so the owner finds the port connected.
    m_bConnected = TRUE;
    if (m_pOwner != nullptr)
        m_pOwner->MasterConnected();
}

// A slave also closes the connection that dropped, so that each lost master does
// not leave a descriptor behind.
void CTCPIPPort::OnDisconnect()
{
    m_bConnected = FALSE;
    m_bConnectPending = FALSE;
    // A master only begins a new connect; its owner is not told.
    if (IsMaster()) {
        Reconnect();
        return;
    }
    // Must come before ListenAgain: once listening, the thread may store a new master's descriptor
    // in m_socket, and a later Close would cut that one off.
    Close();
    if (m_pListenThread)
        m_pListenThread->ListenAgain();
    if (m_pOwner != nullptr)
        m_pOwner->MasterDisconnected();
}
