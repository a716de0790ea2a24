// A full disk for a test: while a DiskFullBeyond lives, no file that this process
// (or a program it starts meanwhile, which inherits the limit) writes can grow beyond
// a given size; writes past it fail as they would on a full file system.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kstest {

class DiskFullBeyond {
public:
    explicit DiskFullBeyond(long long bytes)
    {
        // The write then fails with EFBIG instead of the signal ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit{static_cast<rlim_t>(bytes), m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullBeyond() { setrlimit(RLIMIT_FSIZE, &m_old); }
    DiskFullBeyond(const DiskFullBeyond&) = delete;
    DiskFullBeyond& operator=(const DiskFullBeyond&) = delete;

private:
    rlimit m_old{};
};

}  // namespace kstest
