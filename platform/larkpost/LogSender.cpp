// CLogSender: queue, connection to the log viewer and the sender thread.
#include "LogSender.h"

#include "LogWire.h"
#include "ViewerSettings.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kSendStallMs = 2000;
constexpr int kCloseWaitMs = 200;
constexpr int kAtExitDrainMs = 1000;
constexpr auto kRetryPause = std::chrono::seconds(1);
// A viewer that is listening but slow to take connections (a burst of senders
// starting together fills its listen queue) keeps the records waiting for this
// many connect attempts before they are given up.
constexpr int kMaxBusyTries = 10;

long long SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CString ProgramName()
{
    CString name(program_invocation_short_name ? program_invocation_short_name : "");
    return name.Left(255);
}

}  // namespace

CLogSender& CLogSender::Instance()
{
    // Deliberately never destroyed: modules may log from their own static
    // destructors, after any static sender would be gone. The exit handler
    // drains the queue and ends the thread instead.
    static CLogSender* const instance = [] {
        auto* sender = new CLogSender;
        // The sender thread reads the registry until the exit handler has joined
        // it, so the registry's own statics must come before the handler: what is
        // registered earlier is destroyed later.
        (void)ReadLogViewerEndpoint();
        std::atexit([] { Instance().Shutdown(kAtExitDrainMs); });
        pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                       [] {
                           Instance().m_mutex.unlock();
                           Instance().ResetAfterFork();
                       });
        return sender;
    }();
    return *instance;
}

CLogSender::CLogSender() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_application(ProgramName()) {}

bool CLogSender::ViewerKnownAbsent() const { return SteadyNowNs() < m_retryAtNs.load(std::memory_order_relaxed); }

void CLogSender::RetryLater()
{
    m_retryAtNs = SteadyNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(kRetryPause).count();
}

void CLogSender::Post(LONG level, CString message)
{
    if (ViewerKnownAbsent()) {
        ++m_dropped;
        return;
    }
    if (message.GetLength() > kMaxMessageBytes)
        message = message.Left(kMaxMessageBytes);
    Pending pending{level, COleDateTime::GetCurrentTime(), std::move(message)};
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop || m_queue.size() >= kMaxQueued || m_wakeFd < 0) {
            ++m_dropped;
            return;
        }
        if (!m_thread)
            StartThreadLocked();
        wake = m_queue.empty();
        m_queue.push_back(std::move(pending));
        ++m_posted;
    }
    if (wake)
        Wake();
}

bool CLogSender::Flush(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const unsigned long long target = m_posted;
    return m_handledChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_handled >= target; });
}

void CLogSender::Shutdown(int drainMs)
{
    Flush(drainMs);
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        thread = std::move(m_thread);
    }
    Wake();
    if (thread && thread->joinable())
        thread->join();
}

void CLogSender::StartThreadLocked() { m_thread = std::make_unique<std::thread>([this] { Run(); }); }

// The child of a fork has no sender thread and must not write into its parent's
// connection: it starts afresh with an empty queue.
void CLogSender::ResetAfterFork()
{
    (void)m_thread.release();  // the thread object names a thread of the parent only
    m_queue.clear();
    m_posted = m_handled = 0;
    m_stop = false;
    const int sock = m_socket.exchange(-1);
    if (sock >= 0)
        close(sock);
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_retryAtNs = 0;
    m_dropped = 0;
    m_application = ProgramName();
}

void CLogSender::Wake()
{
    const eventfd_t one = 1;
    if (m_wakeFd >= 0)
        (void)!write(m_wakeFd, &one, sizeof one);
}

void CLogSender::DrainWake()
{
    eventfd_t value = 0;
    (void)!read(m_wakeFd, &value, sizeof value);
}

void CLogSender::Run()
{
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_socket.load(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        if (poll(fds, count, 500) > 0) {
            if (fds[0].revents)
                DrainWake();
            if (count == 2 && fds[1].revents)
                HandleIncoming();
        }
        std::deque<Pending> batch;
        bool stop = false;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_queue);
            stop = m_stop;
        }
        size_t n = batch.size();
        if (n)
            n -= SendBatch(batch);
        {
            std::lock_guard lock(m_mutex);
            m_handled += n;
        }
        m_handledChanged.notify_all();
        if (stop)
            break;
    }
    CloseConnection(true);
}

size_t CLogSender::SendBatch(std::deque<Pending>& batch)
{
    if (m_socket.load() < 0) {
        const ConnectResult result = ViewerKnownAbsent() ? ConnectResult::Absent : Connect();
        if (result == ConnectResult::Busy && ++m_busyTries < kMaxBusyTries)
            return Requeue(batch);
        if (result != ConnectResult::Connected) {
            if (result == ConnectResult::Busy)
                RetryLater();
            m_busyTries = 0;
            m_dropped += batch.size();
            return 0;
        }
    }
    m_busyTries = 0;
    m_wire.clear();
    for (auto& pending : batch) {
        CLogObject record(pending.message, pending.level, m_application);
        record.SetTime(pending.time);
        record.Encode(m_wire);
    }
    if (!SendAll(m_wire)) {
        CloseConnection(false);
        RetryLater();
        m_dropped += batch.size();
    }
    return 0;
}

// The batch goes back before anything posted since, within the queue's bound;
// what does not fit is dropped, oldest first.
size_t CLogSender::Requeue(std::deque<Pending>& batch)
{
    std::lock_guard lock(m_mutex);
    const size_t room = kMaxQueued > m_queue.size() ? kMaxQueued - m_queue.size() : 0;
    const size_t kept = std::min(room, batch.size());
    m_dropped += batch.size() - kept;
    for (size_t i = 0; i < kept; ++i)
        m_queue.push_front(std::move(batch[batch.size() - 1 - i]));
    return kept;
}

CLogSender::ConnectResult CLogSender::Connect()
{
    const LogViewerEndpoint endpoint = ReadLogViewerEndpoint();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(endpoint.port));
    if (inet_pton(AF_INET, endpoint.host, &addr.sin_addr) != 1) {
        RetryLater();
        return ConnectResult::Absent;
    }
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        RetryLater();
        return ConnectResult::Absent;
    }
    int rc = connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int error = rc == 0 ? 0 : errno;
    if (rc < 0 && errno == EINPROGRESS) {
        pollfd pfd{sock, POLLOUT, 0};
        error = ETIMEDOUT;
        socklen_t len = sizeof error;
        if (poll(&pfd, 1, kConnectTimeoutMs) == 1)
            getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len);
    }
    if (error != 0) {
        close(sock);
        // Only a connection that timed out speaks of a viewer that is there;
        // a refusal means nobody listens.
        if (error == ETIMEDOUT || error == EAGAIN)
            return ConnectResult::Busy;
        RetryLater();
        return ConnectResult::Absent;
    }
    m_socket = sock;
    return ConnectResult::Connected;
}

// A viewer that stops reading for longer than the stall limit costs it the
// connection, never the caller its time.
bool CLogSender::SendAll(const std::vector<BYTE>& bytes)
{
    return SendLogBytes(m_socket.load(), bytes.data(), bytes.size(), kSendStallMs);
}

// The viewer sends nothing but its closing record, when it quits; either that or
// the end of the connection means the viewer is gone.
void CLogSender::HandleIncoming()
{
    BYTE buffer[512];
    const ssize_t n = recv(m_socket.load(), buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    CloseConnection(false);
    RetryLater();
}

void CLogSender::CloseConnection(bool sendClosingRecord)
{
    const int sock = m_socket.exchange(-1);
    if (sock < 0)
        return;
    if (sendClosingRecord) {
        CLogObject closing("Exit Msg", 1, m_application);
        closing.SetClosing();
        std::vector<BYTE> bytes;
        closing.Encode(bytes);
        m_socket = sock;
        const bool sent = SendAll(bytes);
        m_socket = -1;
        if (sent) {
            shutdown(sock, SHUT_WR);
            // Give the viewer a moment to read the record before the connection goes.
            pollfd pfd{sock, POLLIN, 0};
            (void)poll(&pfd, 1, kCloseWaitMs);
        }
    }
    close(sock);
}
