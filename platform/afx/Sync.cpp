// Critical sections, mutexes, events and CSingleLock.
#include "Sync.h"

namespace {
std::chrono::milliseconds Millis(DWORD dwTimeout) { return std::chrono::milliseconds(dwTimeout); }
}  // namespace

BOOL CRecursiveSync::Lock(DWORD dwTimeout)
{
    // INFINITE needs its own branch: passed on as milliseconds it would be a finite wait of about
    // 49.7 days. A timeout of 0 tries without waiting.
    if (dwTimeout == INFINITE) {
        m_mutex.lock();
        return TRUE;
    }
    return m_mutex.try_lock_for(Millis(dwTimeout)) ? TRUE : FALSE;
}

BOOL CRecursiveSync::Unlock()
{
    // The calling thread must hold the mutex, and each successful Lock needs its own Unlock.
    m_mutex.unlock();
    return TRUE;
}

BOOL CEvent::SetEvent()
{
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the
        // notification and then sleeping.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bSet = true;
    }
    // A manual-reset event releases every waiter, an auto-reset one a single waiter.
    if (m_bManualReset)
        m_cv.notify_all();
    else
        m_cv.notify_one();
    return TRUE;
}

BOOL CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSet = false;
    return TRUE;
}

BOOL CEvent::Lock(DWORD dwTimeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto isSet = [this] { return m_bSet; };
    if (dwTimeout == INFINITE)
        m_cv.wait(lock, isSet);
    else if (!m_cv.wait_for(lock, Millis(dwTimeout), isSet))
        return FALSE;
    // Still under the mutex, so one SetEvent lets a single Lock through.
    if (!m_bManualReset)
        m_bSet = false;
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject)
{
    if (bInitialLock)
        Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    // A repeated Lock does not acquire again, so one Unlock is enough; a null object gives FALSE.
    if (m_bAcquired || !m_pObject)
        return m_bAcquired;
    m_bAcquired = m_pObject->Lock(dwTimeout) != FALSE;
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (!m_bAcquired)
        return TRUE;
    m_bAcquired = false;
    return m_pObject->Unlock();
}
