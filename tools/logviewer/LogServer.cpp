// CLogServerThread: listening, reading records from each sender, the closing handshake.
#include "LogServer.h"

#include "LogDocument.h"
#include "larkpost/KSLog.h"
#include "larkpost/LogWire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Size of the stack buffer in OnReceive. Four full reads of 16384 bytes reach the 65536 at which
// one notification stops reading.
constexpr size_t kReadChunk = 16 * 1024;
// Bytes taken from one sender per notification, so that a flood from one sender
// never keeps the window from the others or from painting.
constexpr size_t kMaxReadPerNotification = 64 * 1024;

using SteadyClock = std::chrono::steady_clock;

// Whole milliseconds left, rounded down: 250.7 ms gives 250. A deadline already passed gives 0
// rather than a negative number, because poll takes a negative timeout as "wait for ever".
int RemainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool ParseListenAddress(const CString& text, in_addr& address)
{
    if (text.IsEmpty() || text == "*") {
        address.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, text, &address) == 1;
}

}  // namespace

// The object owns its descriptor. Whoever destroys it first calls Watch(fd, false), since the
// system may give the same number to the next socket opened.
CClientSocket::~CClientSocket()
{
    if (m_fd >= 0)
        close(m_fd);
}

CListeningSocket::~CListeningSocket()
{
    if (m_fd >= 0)
        close(m_fd);
}

CLogServerThread::CLogServerThread(TracewellSettings settings) : m_settings(std::move(settings)) {}

// Stop may call the watcher, so whatever the watcher refers to must outlive this object. After an
// explicit Stop, this second one finds neither listener nor senders.
CLogServerThread::~CLogServerThread() { Stop(); }

void CLogServerThread::Watch(int fd, bool watch)
{
    if (m_watcher)
        m_watcher(fd, watch);
}

BOOL CLogServerThread::Listen(CKestrineTracewellDoc* pDoc)
{
    m_pDoc = pDoc;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_settings.socketNumber));
    // The range is checked on the full setting because the cast to 16 bits above drops the high
    // bits: 70000 would otherwise listen on port 4464.
    if (m_settings.socketNumber > 65535 || !ParseListenAddress(m_settings.listenAddress, addr.sin_addr)) {
        m_listenError.Format("invalid address %s port %u", m_settings.listenAddress.GetString(),
                             static_cast<unsigned>(m_settings.socketNumber));
        return FALSE;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_listenError = strerror(errno);
        return FALSE;
    }
    // Owns the descriptor from here on, so the failure return below closes it. m_listener is set
    // only once bind and listen have both succeeded.
    auto listener = std::make_unique<CListeningSocket>(fd);
    const int one = 1;
    // Lets a restarted viewer bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || listen(fd, SOMAXCONN) < 0) {
        m_listenError.Format("port %u: %s", static_cast<unsigned>(m_settings.socketNumber), strerror(errno));
        return FALSE;
    }
    // Reads back what was really bound: with port 0 configured, only the system knows the port it
    // chose.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_boundPort = ntohs(addr.sin_port);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    m_boundAddress = text;
    m_listener = std::move(listener);
    Watch(fd, true);
    return TRUE;
}

void CLogServerThread::Start(int pauseMs)
{
    // A second call changes nothing, not even the pause. Until the first call there is no writer,
    // and records reach only the document.
    if (m_lazyWrite)
        return;
    m_lazyWrite = std::make_unique<CLazyWrite>(m_settings.logFileDir);
    m_lazyWrite->Start(pauseMs);
}

void CLogServerThread::OnReadable(int fd)
{
    if (m_listener && fd == m_listener->GetSocket()) {
        OnAccept();
        return;
    }
    for (auto& client : m_clients) {
        if (client->GetSocket() == fd) {
            // OnReceive may remove this client from m_clients, which ends the loop's iterator, so
            // the loop must be left straight after it. A descriptor that matches no client is
            // ignored.
            OnReceive(*client);
            return;
        }
    }
}

void CLogServerThread::Poll(int timeoutMs)
{
    // Without a resume timer this is where a timed pause ends. With one, the timer's owner calls
    // ResumeAccepting instead.
    if (m_acceptPaused && !m_resumeTimer && SteadyClock::now() >= m_resumeAt)
        ResumeAccepting();
    std::vector<pollfd> fds;
    if (m_listener && !m_acceptPaused)
        fds.push_back({m_listener->GetSocket(), POLLIN, 0});
    for (const auto& client : m_clients)
        fds.push_back({client->GetSocket(), POLLIN, 0});
    if (fds.empty() || poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return;
    // Goes through the copied list, so handlers may add or remove clients meanwhile. Any event
    // counts, not just POLLIN: a hang-up or error is then found by recv in OnReceive.
    for (const pollfd& p : fds)
        if (p.revents)
            OnReadable(p.fd);
}

void CLogServerThread::OnAccept()
{
    for (;;) {
        if (m_clients.size() >= kMaxSenders) {
            // The rest wait in the listen queue; a sender leaving makes room.
            PauseAccepting(false);
            return;
        }
        const int fd = accept4(m_listener->GetSocket(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            m_clients.push_back(std::make_unique<CClientSocket>(fd));
            Watch(fd, true);
            continue;
        }
        // The call was interrupted, or that peer gave up before it was accepted; others may still
        // be pending.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Out of descriptors or memory the connection stays pending, and a
        // listener still watched would wake the loop again at once, for ever.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            KSLogMessage(KS_LOG_WARNING, "Tracewell pauses accepting senders: %s", strerror(errno));
            PauseAccepting(true);
        }
        return;  // nothing more pending
    }
}

void CLogServerThread::PauseAccepting(bool retryByTimer)
{
    if (!m_listener || m_acceptPaused)
        return;
    m_acceptPaused = true;
    Watch(m_listener->GetSocket(), false);
    m_resumeAt = SteadyClock::now() + std::chrono::milliseconds(kAcceptPauseMs);
    // At the sender limit no timer is asked for, since RemoveClient resumes accepting when a place
    // is free. Out of descriptors, the shortage may end without any sender leaving, so time has to
    // bring the retry.
    if (retryByTimer && m_resumeTimer)
        m_resumeTimer(kAcceptPauseMs);
}

void CLogServerThread::ResumeAccepting()
{
    // Both the timer and RemoveClient may call this for the same pause; the later call does
    // nothing. During Stop the listener is already gone, so removing a sender cannot start
    // accepting again.
    if (!m_acceptPaused || !m_listener)
        return;
    m_acceptPaused = false;
    Watch(m_listener->GetSocket(), true);
}

void CLogServerThread::OnReceive(CClientSocket& client)
{
    BYTE chunk[kReadChunk];
    size_t taken = 0;
    bool ended = false;
    while (taken < kMaxReadPerNotification) {
        const ssize_t n = recv(client.GetSocket(), chunk, sizeof chunk, 0);
        if (n > 0) {
            client.m_inbound.insert(client.m_inbound.end(), chunk, chunk + n);
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the sender closed its side. EAGAIN or EWOULDBLOCK only means the socket
        // is empty for now; any other error ends the connection. Leaving the loop by the size
        // limit keeps `ended` false.
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // Records complete before the end still count; a half record at the end of a
    // vanished sender is dropped without fuss.
    if (!DrainRecords(client) || ended)
        RemoveClient(client.GetSocket());
}

// Decodes from a moving offset and erases the used bytes once at the end. With 250 bytes holding
// two records of 100 and the first 50 of a third, offset goes 0, 100, 200, then NeedMore stops the
// loop and 50 bytes stay for the next read.
bool CLogServerThread::DrainRecords(CClientSocket& client)
{
    std::vector<BYTE>& bytes = client.m_inbound;
    size_t offset = 0;
    bool keep = true;
    while (offset < bytes.size()) {
        auto record = std::make_unique<CLogObject>();
        size_t used = 0;
        const auto result = CLogObject::Decode(bytes.data() + offset, bytes.size() - offset, *record, used);
        if (result == CLogObject::DecodeResult::NeedMore)
            break;
        if (result == CLogObject::DecodeResult::Malformed) {
            KSLogMessage(KS_LOG_WARNING, "Tracewell closed a sender whose stream is malformed");
            keep = false;
            break;
        }
        offset += used;
        if (record->IsClosing()) {
            keep = false;
            break;
        }
        // The line is made before the record is moved into the document. The file gets records of
        // every level, as the level mask is applied only in AddRecord.
        if (m_lazyWrite)
            m_lazyWrite->QueueLine(CLazyWrite::RecordLine(*record));
        if (m_pDoc)
            m_pDoc->AddRecord(std::move(record));
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return keep;
}

void CLogServerThread::RemoveClient(int fd)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if ((*it)->GetSocket() == fd) {
            // Unwatched before the erase, which closes the descriptor. `fd` is a copy, so it stays
            // usable after the client is destroyed.
            Watch(fd, false);
            m_clients.erase(it);
            // A descriptor and a sender's place are free again.
            ResumeAccepting();
            return;
        }
    }
}

// The order matters: the listener goes first so that no sender can join, and the writer last
// because closing the senders may still queue lines for its final write.
void CLogServerThread::Stop()
{
    if (m_listener) {
        if (!m_acceptPaused)
            Watch(m_listener->GetSocket(), false);
        m_listener.reset();
    }
    CloseAllSenders();
    if (m_lazyWrite)
        m_lazyWrite->Stop();
}

// Every sender gets the closing record; then the viewer reads and throws away
// what they still send until each closes, but never longer than kCloseWaitMs in
// all, so a sender that never closes cannot keep the viewer from ending.
void CLogServerThread::CloseAllSenders()
{
    // Records that arrived before the stop still reach the document and the file.
    std::vector<int> fds;
    // Copied first because OnReadable may remove clients from the list while this runs.
    for (const auto& client : m_clients)
        fds.push_back(client->GetSocket());
    for (int fd : fds)
        OnReadable(fd);
    if (m_clients.empty())
        return;
    CLogObject closing("Exit Msg", 1, "Exit Msg");
    closing.SetClosing();
    std::vector<BYTE> bytes;
    closing.Encode(bytes);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kCloseWaitMs);

    std::vector<pollfd> open;
    for (const auto& client : m_clients) {
        Watch(client->GetSocket(), false);
        if (SendLogBytes(client->GetSocket(), bytes.data(), bytes.size(), kCloseWaitMs, deadline)) {
            // Ends only the sending half. Closing outright with unread input would reset the
            // connection, and the sender might lose the closing record.
            shutdown(client->GetSocket(), SHUT_WR);
            open.push_back({client->GetSocket(), POLLIN, 0});
        }
    }
    while (!open.empty() && poll(open.data(), open.size(), RemainingMs(deadline)) > 0) {
        for (auto it = open.begin(); it != open.end();) {
            BYTE discard[512];
            const ssize_t n = it->revents ? recv(it->fd, discard, sizeof discard, 0) : -1;
            const bool closed = it->revents && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR));
            it->revents = 0;
            it = closed ? open.erase(it) : it + 1;
        }
    }
    // Closes the remaining descriptors, including those of senders the closing record could not be
    // sent to. All were unwatched above.
    m_clients.clear();
}
