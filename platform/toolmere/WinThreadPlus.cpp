// CWinThreadPlus on std::thread with a condition variable for the pauses.
#include "WinThreadPlus.h"

#include "afx/CException.h"

#include <chrono>
#include <cstdio>

CWinThreadPlus::~CWinThreadPlus()
{
    StopThread();
    if (m_thread.joinable())
        m_thread.detach();  // only when the thread destroys its own object
}

BOOL CWinThreadPlus::StartThread(int nPriority)
{
    std::lock_guard<std::mutex> guard(m_controlMutex);
    if (m_bRunning)
        return TRUE;
    JoinFinished();
    m_nPriority = nPriority;
    m_bTerminate = false;
    m_bRunning = true;
    try {
        m_thread = std::thread(&CWinThreadPlus::ThreadMain, this);
    } catch (const std::system_error&) {
        m_bRunning = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CWinThreadPlus::StopThread()
{
    {
        // The flag changes under the sleep mutex so that a thread about to wait
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> sleepGuard(m_sleepMutex);
        m_bTerminate = true;
    }
    m_sleepCv.notify_all();
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        return TRUE;
    std::lock_guard<std::mutex> guard(m_controlMutex);
    JoinFinished();
    return TRUE;
}

BOOL CWinThreadPlus::RestartThread()
{
    StopThread();
    return StartThread(m_nPriority);
}

void CWinThreadPlus::JoinFinished()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CWinThreadPlus::ThreadMain()
{
    // An exception must not end the process from a worker thread.
    try {
        Run();
    } catch (CException* e) {
        std::fprintf(stderr, "worker thread ended by an exception: %s\n", e->GetErrorText().GetString());
        e->Delete();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "worker thread ended by an exception: %s\n", e.what());
    }
    m_workLock.Unlock();
    m_bRunning = false;
}

CSingleLock* CWinThreadPlus::NotifyWorking()
{
    m_workLock.Lock();
    return &m_workLock;
}

void CWinThreadPlus::NotifyFinishedWork(CSingleLock* pLock)
{
    if (pLock)
        pLock->Unlock();
}

BOOL CWinThreadPlus::ThreadSleep(int ms)
{
    const int wait = ms < 0 ? m_nPause.load() : ms;
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    const bool stopped = m_sleepCv.wait_for(lock, std::chrono::milliseconds(wait), [this] { return m_bTerminate.load(); });
    return stopped ? FALSE : TRUE;
}
