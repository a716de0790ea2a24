// A test's record of what changed in one folder (inotify): files made, written, renamed
// in or out and removed, by name, to show that an operation wrote nothing at all, or
// how many times it replaced a file.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kstest {

class FolderChanges {
public:
    explicit FolderChanges(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 &&
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderChanges()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    bool Watching() const { return m_fd >= 0; }

    // The changes since the last call, as "<kind> <name>" ("modify project.mdb",
    // "moved_to HKEY_CURRENT_USER.reg"), in order. Nothing is waited for: the kernel
    // queues a change's event before the call that made it returns.
    std::vector<std::string> Take()
    {
        std::vector<std::string> changes;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; m_fd >= 0 && (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                changes.push_back(Kind(event->mask) + " " + (event->len ? event->name : ""));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return changes;
    }

    // How many of the changes taken now are `change` ("moved_to HKEY_CURRENT_USER.reg").
    int Count(const std::string& change)
    {
        const std::vector<std::string> changes = Take();
        return static_cast<int>(std::count(changes.begin(), changes.end(), change));
    }

private:
    static std::string Kind(uint32_t mask)
    {
        if (mask & IN_CREATE)
            return "create";
        if (mask & IN_MODIFY)
            return "modify";
        if (mask & IN_MOVED_FROM)
            return "moved_from";
        if (mask & IN_MOVED_TO)
            return "moved_to";
        if (mask & IN_DELETE)
            return "delete";
        return "other";
    }

    int m_fd;
};

}  // namespace kstest
