// The class library's synchronisation objects over the C++ standard library:
// CCriticalSection, CMutex and CEvent, and CSingleLock, which holds one of them.
#pragma once

#include "Types.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

class CSyncObject {
public:
    CSyncObject() = default;
    virtual ~CSyncObject() = default;
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    // TRUE when acquired within dwTimeout milliseconds (INFINITE waits for ever).
    virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

// Windows critical sections and mutexes may be taken again by the thread that
// holds them, so both are recursive here.
class CRecursiveSync : public CSyncObject {
public:
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    BOOL Unlock() override;

private:
    std::recursive_timed_mutex m_mutex;
};

class CCriticalSection : public CRecursiveSync {};

// An unnamed in-process mutex; named mutexes that span processes are CKSMutex.
class CMutex : public CRecursiveSync {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE)
    {
        if (bInitiallyOwn)
            Lock();
    }
};

// A manual-reset or auto-reset event; Lock waits until it is set.
class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE)
        : m_bSet(bInitiallyOwn != FALSE), m_bManualReset(bManualReset != FALSE) {}

    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    BOOL Unlock() override { return TRUE; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet;
    bool m_bManualReset;
};

// Holds one sync object for a scope; the destructor releases what it holds.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    bool m_bAcquired = false;
};
