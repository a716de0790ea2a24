// CWinThreadPlus: a worker thread that runs its subclass's Run loop, pausing between
// cycles, and that stops promptly: StopThread wakes a pausing thread at once and
// returns once the thread has ended.
#pragma once

#include "afx/Sync.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CWinThreadPlus {
public:
    CWinThreadPlus() = default;
    // Stops the thread. A subclass whose Run uses its own members must call
    // StopThread in its own destructor, before those members go.
    virtual ~CWinThreadPlus();
    CWinThreadPlus(const CWinThreadPlus&) = delete;
    CWinThreadPlus& operator=(const CWinThreadPlus&) = delete;

    // The pause between cycles, in milliseconds.
    void SetPause(int ms) { m_nPause = ms < 0 ? 0 : ms; }
    int GetPause() const { return m_nPause; }

    // Starts Run on a new thread; the argument is the scheduling hint the callers
    // pass (1) and is not applied. While the thread runs, a further call starts nothing.
    BOOL StartThread(int nPriority = 1);
    // Asks Run to end, wakes a pausing thread and waits until the thread has ended.
    // Called from the thread itself it only asks.
    BOOL StopThread();
    // StopThread, then StartThread with the last hint.
    BOOL RestartThread();

    BOOL IsRunning() const { return m_bRunning; }
    BOOL ShouldTerminate() const { return m_bTerminate; }

protected:
    // The thread's body: loops while !ShouldTerminate(), bracketing each cycle with
    // NotifyWorking / NotifyFinishedWork and then calling ThreadSleepAfterWork.
    virtual void Run() = 0;

    // Marks a cycle as running: the returned lock holds the work section, so that
    // another thread can wait for a cycle to end. Give it back to NotifyFinishedWork.
    CSingleLock* NotifyWorking();
    void NotifyFinishedWork(CSingleLock* pLock);
    // Waits ms milliseconds (-1: the pause) or until a stop is asked for; FALSE
    // when woken by the stop.
    BOOL ThreadSleep(int ms);
    BOOL ThreadSleepAfterWork() { return ThreadSleep(-1); }

    // Held while a cycle runs.
    CCriticalSection m_csWork;

private:
    void ThreadMain();
    void JoinFinished();

    std::thread m_thread;
    std::mutex m_controlMutex;  // one Start or Stop at a time
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepCv;
    std::atomic<bool> m_bTerminate{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nPause{0};
    int m_nPriority = 1;
    CSingleLock m_workLock{&m_csWork};
};
