// CKSMutex: a mutex known by name, to every thread of this process and, through an
// advisory lock on a file named after it, to other processes too.
#pragma once

#include "afx/CString.h"
#include "afx/Sync.h"

#include <memory>

class CKSMutex {
public:
    explicit CKSMutex(const char* name);
    ~CKSMutex();  // releases what this object still holds
    CKSMutex(const CKSMutex&) = delete;
    CKSMutex& operator=(const CKSMutex&) = delete;

    // Waits up to dwTimeout ms; the lock held, or null on time-out. The lock
    // belongs to this object: give it back with Unlock. Use one CKSMutex per
    // thread; objects of the same name exclude each other, in and across processes.
    // The same thread may lock again; each Lock needs its Unlock.
    CSingleLock* Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock();
    const CString& GetName() const { return m_name; }

private:
    class CNamedSync;
    CString m_name;
    std::unique_ptr<CNamedSync> m_sync;
    std::unique_ptr<CSingleLock> m_lock;
    int m_nDepth = 0;
};
