// Named mutexes: one recursive mutex per name in this process, plus an flock on
// a lock file while any thread of the process holds it.
#include "KSMutex.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A private folder for the lock files: $XDG_RUNTIME_DIR, else /tmp/ks-mutex-<uid>,
// accepted only when it is a real folder owned by this user and closed to others.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' ? std::string(runtime) + "/ks-mutex"
                                                     : "/tmp/ks-mutex-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// A file name for any mutex name: safe characters kept, the rest replaced, and a
// hash of the whole name added so that two names never share a file.
std::string LockFileName(const CString& name)
{
    std::string safe;
    unsigned long long hash = 1469598103934665603ULL;
    for (char c : name.str()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (safe.size() < 64)
            safe += plain ? c : '_';
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016llx.lock", hash);
    return safe + suffix;
}

struct NamedState {
    std::recursive_timed_mutex mutex;
    int depth = 0;  // touched only by the thread that holds `mutex`
    int fd = -1;
};

std::shared_ptr<NamedState> StateFor(const CString& name)
{
    static std::mutex s_mutex;
    static std::map<std::string, std::shared_ptr<NamedState>> s_states;
    std::lock_guard<std::mutex> guard(s_mutex);
    auto& state = s_states[name.str()];
    if (!state)
        state = std::make_shared<NamedState>();
    return state;
}

bool LockFile(int fd, DWORD dwTimeout, Clock::time_point deadline)
{
    if (dwTimeout == INFINITE) {
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

class CKSMutex::CNamedSync : public CSyncObject {
public:
    explicit CNamedSync(const CString& name) : m_state(StateFor(name)), m_fileName(LockFileName(name)) {}

    BOOL Lock(DWORD dwTimeout) override
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(dwTimeout == INFINITE ? 0 : dwTimeout);
        if (dwTimeout == INFINITE)
            m_state->mutex.lock();
        else if (!m_state->mutex.try_lock_until(deadline))
            return FALSE;
        if (m_state->depth == 0 && !AcquireFile(dwTimeout, deadline)) {
            m_state->mutex.unlock();
            return FALSE;
        }
        ++m_state->depth;
        return TRUE;
    }

    BOOL Unlock() override
    {
        if (--m_state->depth == 0 && m_state->fd >= 0) {
            ::flock(m_state->fd, LOCK_UN);
            ::close(m_state->fd);
            m_state->fd = -1;
        }
        m_state->mutex.unlock();
        return TRUE;
    }

private:
    // Without a private folder the mutex still excludes the threads of this process.
    bool AcquireFile(DWORD dwTimeout, Clock::time_point deadline)
    {
        const std::string folder = LockFolder();
        if (folder.empty())
            return true;
        int fd = ::open((folder + "/" + m_fileName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        if (!LockFile(fd, dwTimeout, deadline)) {
            ::close(fd);
            return false;
        }
        m_state->fd = fd;
        return true;
    }

    std::shared_ptr<NamedState> m_state;
    std::string m_fileName;
};

CKSMutex::CKSMutex(const char* name)
    : m_name(name ? name : ""),
      m_sync(std::make_unique<CNamedSync>(m_name)),
      m_lock(std::make_unique<CSingleLock>(m_sync.get()))
{
}

CKSMutex::~CKSMutex()
{
    while (m_nDepth > 0)
        Unlock();
}

CSingleLock* CKSMutex::Lock(DWORD dwTimeout)
{
    // A second Lock of this object goes straight to the sync object, so that each
    // Lock is matched by one Unlock.
    if (m_nDepth > 0) {
        if (!m_sync->Lock(dwTimeout))
            return nullptr;
        ++m_nDepth;
        return m_lock.get();
    }
    if (!m_lock->Lock(dwTimeout))
        return nullptr;
    m_nDepth = 1;
    return m_lock.get();
}

BOOL CKSMutex::Unlock()
{
    if (m_nDepth == 0)
        return FALSE;
    if (--m_nDepth > 0)
        return m_sync->Unlock();
    return m_lock->Unlock();
}
