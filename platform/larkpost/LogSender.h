// CLogSender: the background sender behind KSLogMessage. Callers only append to a
// bounded queue; one thread per process connects to the log viewer and sends.
#pragma once

#include "LogObject.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CLogSender {
public:
    static constexpr size_t kMaxQueued = 4096;
    // Longest message sent; longer ones are cut so that a record stays far below
    // the reader's limit.
    static constexpr int kMaxMessageBytes = 60000;

    static CLogSender& Instance();

    void Post(LONG level, CString message);  // never blocks on the network
    bool Flush(int timeoutMs);
    unsigned long long Dropped() const { return m_dropped.load(); }

private:
    struct Pending {
        LONG level;
        COleDateTime time;
        CString message;
    };

    CLogSender();
    void Shutdown(int drainMs);
    void StartThreadLocked();
    void Run();
    // Sends a batch; returns how many of its records were put back to wait for
    // a viewer that is there but has not taken the connection yet.
    size_t SendBatch(std::deque<Pending>& batch);
    enum class ConnectResult { Connected, Absent, Busy };
    ConnectResult Connect();
    size_t Requeue(std::deque<Pending>& batch);
    bool SendAll(const std::vector<BYTE>& bytes);
    void HandleIncoming();
    void CloseConnection(bool sendClosingRecord);
    void Wake();
    void DrainWake();
    void RetryLater();
    bool ViewerKnownAbsent() const;
    void ResetAfterFork();

    std::mutex m_mutex;
    std::condition_variable m_handledChanged;
    std::deque<Pending> m_queue;
    unsigned long long m_posted = 0;
    unsigned long long m_handled = 0;
    bool m_stop = false;
    std::unique_ptr<std::thread> m_thread;
    int m_wakeFd = -1;

    std::atomic<int> m_socket{-1};               // used by the sender thread only
    std::atomic<long long> m_retryAtNs{0};       // before this moment records are dropped at once
    std::atomic<unsigned long long> m_dropped{0};
    int m_busyTries = 0;                         // connects in a row that timed out
    std::vector<BYTE> m_wire;                    // reused buffer of the batch being sent
    CString m_application;
};
