// CLogServerThread: the viewer's receiving side. It listens for senders, reads
// their CLogObject records without ever blocking, hands each one to the document
// and its line to the daily file writer, and closes every sender on stop.
#pragma once

#include "LazyWrite.h"
#include "TracewellSettings.h"
#include "larkpost/LogObject.h"

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class CKestrineTracewellDoc;

// One sender's connection and the bytes of its record not yet complete.
class CClientSocket {
public:
    explicit CClientSocket(int fd) : m_fd(fd) {}
    ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    int GetSocket() const { return m_fd; }
    std::vector<BYTE> m_inbound;

private:
    int m_fd;
};

// The listening socket.
class CListeningSocket {
public:
    explicit CListeningSocket(int fd) : m_fd(fd) {}
    ~CListeningSocket();
    CListeningSocket(const CListeningSocket&) = delete;
    CListeningSocket& operator=(const CListeningSocket&) = delete;
    int GetSocket() const { return m_fd; }

private:
    int m_fd;
};

class CLogServerThread {
public:
    // The longest Stop waits, in all, for the senders to close after the closing record.
    static constexpr int kCloseWaitMs = 1000;
    // Senders served at once; further connections wait in the listen queue
    // until one leaves.
    static constexpr size_t kMaxSenders = 256;
    // How long accepting pauses when the process is out of descriptors.
    static constexpr int kAcceptPauseMs = 200;
    // Told when a socket needs watching for input (true) and before it closes (false).
    using SocketWatcher = std::function<void(int fd, bool watch)>;
    // Asked to call ResumeAccepting after the given milliseconds.
    using ResumeTimer = std::function<void(int ms)>;

    explicit CLogServerThread(TracewellSettings settings);
    ~CLogServerThread();
    CLogServerThread(const CLogServerThread&) = delete;
    CLogServerThread& operator=(const CLogServerThread&) = delete;

    void SetSocketWatcher(SocketWatcher watcher) { m_watcher = std::move(watcher); }
    void SetResumeTimer(ResumeTimer timer) { m_resumeTimer = std::move(timer); }
    // Listens on the configured address and port, with the longest listen queue
    // the system allows so that a burst of senders starting together is never
    // turned away; false on failure, with the reason in GetListenError().
    BOOL Listen(CKestrineTracewellDoc* pDoc);
    // Creates and starts the daily file writer with the given pause.
    void Start(int pauseMs);
    // Closes every sender with the closing record, then stops the writer, which
    // writes what is queued. Returns within about kCloseWaitMs plus the writing.
    void Stop();

    // A watched socket has input: a new sender on the listening socket, or data.
    void OnReadable(int fd);
    // Without an event loop: waits up to timeoutMs for input and handles it.
    void Poll(int timeoutMs);
    // Watches the listening socket again after a pause (too many senders, or no
    // descriptor left); nothing when accepting is not paused.
    void ResumeAccepting();
    bool IsAcceptPaused() const { return m_acceptPaused; }

    // The port actually listened on (the configured one, or the one the system
    // chose for port 0).
    DWORD GetPort() const { return m_boundPort; }
    // The address listened on, "127.0.0.1" unless the settings say otherwise.
    const CString& GetBoundAddress() const { return m_boundAddress; }
    const CString& GetListenError() const { return m_listenError; }
    size_t GetSenderCount() const { return m_clients.size(); }
    CLazyWrite* GetLazyWrite() const { return m_lazyWrite.get(); }
    const TracewellSettings& GetSettings() const { return m_settings; }

private:
    void OnAccept();
    void OnReceive(CClientSocket& client);
    // Handles every complete record buffered for the client; false when the
    // client is to be closed (closing record or malformed stream).
    bool DrainRecords(CClientSocket& client);
    void RemoveClient(int fd);
    void Watch(int fd, bool watch);
    void CloseAllSenders();
    void PauseAccepting(bool retryByTimer);

    TracewellSettings m_settings;
    CKestrineTracewellDoc* m_pDoc = nullptr;
    std::unique_ptr<CListeningSocket> m_listener;
    std::unique_ptr<CLazyWrite> m_lazyWrite;
    std::list<std::unique_ptr<CClientSocket>> m_clients;
    SocketWatcher m_watcher;
    ResumeTimer m_resumeTimer;
    bool m_acceptPaused = false;
    std::chrono::steady_clock::time_point m_resumeAt;
    DWORD m_boundPort = 0;
    CString m_boundAddress;
    CString m_listenError;
};
