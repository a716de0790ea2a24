// File times, pattern listings and folder helpers over POSIX.
#include "FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits "folder/pattern" into its folder with its "/" ("" when none) and the name
// pattern. As on Windows, "*.*" also matches names without a dot.
void SplitPattern(const char* pattern, std::string& folder, std::string& name)
{
    // A null pattern becomes an empty one, whose empty name makes FindFiles return 0 before it
    // opens a folder.
    std::string path = pattern ? pattern : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t cut = path.rfind('/');
    // The "/" stays on the folder so that a file name can be appended directly: "a\b\*.idx" splits
    // into "a/b/" and "*.idx".
    folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name == "*.*")
        name.resize(1);  // "*"
}

}  // namespace

bool GetFileTime(FILETIME& time, const char* path, ETimeType type)
{
    if (!path)
        return false;
    struct statx st {};
    // Called with no flags, so a link gives the times of its target. statx is used because plain
    // stat has no birth time.
    if (::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    // Last write is the default. For creation, stx_mask tells whether the file system really
    // supplied a birth time; without that bit stx_btime holds nothing usable.
    const struct statx_timestamp* ts = &st.stx_mtime;
    if (type == ETimeType::LastAccess)
        ts = &st.stx_atime;
    else if (type == ETimeType::Creation)
        ts = (st.stx_mask & STATX_BTIME) ? &st.stx_btime : &st.stx_ctime;
    time = AfxFileTimeFromUnix(static_cast<time_t>(ts->tv_sec), static_cast<long>(ts->tv_nsec));
    return true;
}

int FindFiles(const char* pattern, CStringArray& paths)
{
    // Emptied before the early returns, so a folder that cannot be opened leaves no earlier
    // listing behind.
    paths.RemoveAll();
    std::string folder, name;
    SplitPattern(pattern, folder, name);
    if (name.empty())
        return 0;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> found;
    while (const struct dirent* entry = ::readdir(dir)) {
        // Without FNM_PERIOD, "*" also matches names that begin with a dot.
        if (::fnmatch(name.c_str(), entry->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0)
            continue;
        std::string full = folder + entry->d_name;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed and a broken one is skipped;
        // "." and ".." drop out here as folders.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back(full);
    }
    ::closedir(dir);
    // The full paths share one folder prefix, so comparing them orders the files by name.
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return AfxStrCmpNoCase(a.c_str(), b.c_str()) < 0; });
    for (const std::string& path : found)
        paths.Add(CString(path));
    return static_cast<int>(found.size());
}

int CountFiles(const char* pattern)
{
    CStringArray paths;
    return FindFiles(pattern, paths);
}

CString GetCurrentDirectoryAsCString()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return CString();
        // A path too long for the buffer is tried again with double the room, 4096 then 8192
        // bytes; another error gives an empty string.
        buffer.resize(buffer.size() * 2);
    }
    return CString(buffer.data());
}

CString GetPathFromFullPath(const char* path)
{
    CString full = path ? path : "";
    // The search gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind. In "a/b\c" they stand at 1 and 3, and Left(4) returns "a/b\".
    int cut = std::max(full.ReverseFind('/'), full.ReverseFind('\\'));
    return cut < 0 ? CString() : full.Left(cut + 1);
}

FILETIME GetCurrentFileTime()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return AfxFileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

void GetCurrentFileTime(FILETIME& time) { time = GetCurrentFileTime(); }

CString GetLastErrorMessage()
{
    // Saved first, since later library calls may change errno.
    const int error = errno;
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return CString(text ? text : buffer);
}

EPathKind LookAtPath(const char* path, CString& problem)
{
    struct stat st {};
    // A null path is looked up as "", which fails with ENOENT and so counts as Missing.
    if (::stat(path ? path : "", &st) == 0)
        return S_ISREG(st.st_mode) ? EPathKind::File : S_ISDIR(st.st_mode) ? EPathKind::Folder : EPathKind::Other;
    if (errno == ENOENT || errno == ENOTDIR)
        return EPathKind::Missing;
    // The only place that writes problem; with the other results it keeps what the caller had in
    // it.
    problem = CannotLookAtText(path, errno);
    return EPathKind::Unknown;
}

CString CannotLookAtText(const char* path, int error)
{
    char buffer[256] = {};
    const char* reason = ::strerror_r(error, buffer, sizeof buffer);
    return CString("cannot look at '") + (path ? path : "") + "': " + (reason ? reason : buffer);
}
