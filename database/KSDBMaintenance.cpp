// File maintenance of a closed project database: compaction and repair.
//
// Compaction keeps a time-stamped copy of the file while it works, writes the
// compacted database to a new file and renames it over the old one. The old file is
// never removed before its replacement is complete, so a failed compaction leaves
// the database as it was, and the copy goes only once the new file is in place.
#include "KSDB.h"

#include "KSDBErrors.h"
#include "larkpost/KSLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Copies `from` to `to`, which must not exist; the copy is on disk when it returns true.
bool CopyFileExclusive(const char* from, const char* to)
{
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(to);
    return ok;
}

std::string TimeStampedName(const char* path)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string(path) + "_" + stamp;
}

// A name beside `path` that nothing uses yet (the compaction creates the file).
std::string FreshNameBeside(const char* path)
{
    std::string name = std::string(path) + ".compact-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd >= 0)
        ::close(fd);
    return name;
}

// Opens the file exclusively and closes it again: a log left beside it by a program
// that ended with the file open is folded in, so that the file alone is the database.
UINT FoldLogIn(const char* path)
{
    return KSDBGuard([&] {
        CDaoDatabase db;
        db.Open(path, TRUE, FALSE);
        db.Close();
        return KSDB_OK;
    });
}
}  // namespace

UINT KSDBCompactDatabase(const char* path)
{
    struct stat st {};
    // A missing or read-only file is left alone.
    if (!path || ::stat(path, &st) != 0 || (st.st_mode & 0222) == 0)
        return KSDB_OK;
    if (UINT code = FoldLogIn(path))
        return code;
    const std::string copy = TimeStampedName(path);
    if (!CopyFileExclusive(path, copy.c_str()))
        return KSDB_COMPACT_COPY_FAILED;
    const std::string compacted = FreshNameBeside(path);
    UINT code = KSDBGuard([&] {
        CDaoWorkspace::CompactDatabase(path, compacted.c_str(), dbLangGeneral, 0);
        ::chmod(compacted.c_str(), st.st_mode & 07777);
        return DaoReplaceFile(compacted.c_str(), path) ? KSDB_OK : KSDB_COMPACT_DELETE_FAILED;
    });
    if (code != KSDB_OK) {
        ::unlink(compacted.c_str());
        KSLogMessage(KS_LOG_ERROR, "Compaction of '%s' failed with code %u; the database is unchanged", path, code);
    }
    // The database at `path` is complete in every case here, so the copy can go.
    ::unlink(copy.c_str());
    return code;
}

UINT KSDBRepairDatabase(const char* path)
{
    return KSDBGuard([&] {
        CDaoWorkspace::RepairDatabase(path);
        return KSDB_OK;
    });
}
