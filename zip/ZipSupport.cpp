// Helpers behind CKSCompress: DOS time stamps, entry-name rules, scratch folders.
#include "zip/ZipSupport.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace kszip {

namespace {

// Converts file times to packed DOS stamps and back, decides which entry names may be unpacked,
// recognises archives that hold no entries, and manages a temporary folder on disk. The name
// checks build on each other: IsUnsafeEntryName uses the folder and base-name helpers, and all of
// them accept "/" and "\" alike, while StoredEntryName strips "/" only. A null name or path counts
// as empty text in the name helpers.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// 1980-01-01 00:00:00 and 2107-12-31 23:59:58, the ends of the DOS range.
constexpr DWORD kDosFirst = (1u << 21) | (1u << 16);
constexpr DWORD kDosLast = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

}  // namespace

CString FormatText(const char* format, const char* path)
{
    CString text;
    text.Format(format, path ? path : "");
    return text;
}

// Packs local time into bit fields: 2021-06-15 10:20:31 gives year 41, month 6, day 15, hour 10,
// minute 20 and 15 two-second units, so it reads back as 10:20:30.
DWORD ToDosDateTime(std::time_t t)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm))
        return kDosFirst;
    // tm_year counts from 1900. Without this check an earlier year would go negative and wrap when
    // cast to DWORD.
    if (tm.tm_year < 80)
        return kDosFirst;
    if (tm.tm_year > 207)
        return kDosLast;
    return (static_cast<DWORD>(tm.tm_year - 80) << 25) | (static_cast<DWORD>(tm.tm_mon + 1) << 21) |
           (static_cast<DWORD>(tm.tm_mday) << 16) | (static_cast<DWORD>(tm.tm_hour) << 11) |
           (static_cast<DWORD>(tm.tm_min) << 5) | static_cast<DWORD>(tm.tm_sec / 2);
}

// mktime normalises fields that are out of range, so a stamp of 0 (month -1, day 0) becomes 30
// November 1979 rather than an error.
std::time_t FromDosDateTime(DWORD dos)
{
    struct tm tm {};
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(dos & 0x1F) * 2;
    tm.tm_isdst = -1;  // the stamp is local wall-clock time; let the zone decide
    return mktime(&tm);
}

DWORD FileDosDateTime(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return 0;
    return ToDosDateTime(st.st_mtime);
}

CString EntryBaseName(const char* name)
{
    std::string_view s(name ? name : "");
    size_t slash = s.find_last_of("/\\");
    return CString(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

bool IsFolderEntry(const char* name)
{
    std::string_view s(name ? name : "");
    return !s.empty() && IsSeparator(s.back());
}

bool IsUnsafeEntryName(const char* name)
{
    std::string_view s(name ? name : "");
    if (s.empty() || IsSeparator(s.front()))
        return true;
    size_t start = 0;
    // Only a part that is exactly ".." is refused, so "a..b" passes. With "<=" a name ending in a
    // separator gets one last empty part, which is harmless.
    while (start <= s.size()) {
        size_t end = start;
        while (end < s.size() && !IsSeparator(s[end]))
            ++end;
        if (s.substr(start, end - start).compare("..") == 0)
            return true;
        start = end + 1;
    }
    // Catches "." and "a/.", which leave no usable file name. Folder entries are exempt because
    // they are dropped when unpacking.
    return !IsFolderEntry(name) && EntryBaseName(name).Compare(".") == 0;
}

namespace {
constexpr size_t kEndRecordSize = 22;

// The end record alone: no entries, and nothing after it but its comment.
bool IsEmptyEndRecord(const unsigned char* record, size_t size)
{
    constexpr size_t kRecordSize = kEndRecordSize;
    static const unsigned char kSignature[4] = {'P', 'K', 5, 6};
    if (std::memcmp(record, kSignature, 4) != 0)
        return false;
    // Disk numbers, both entry counts, directory size and offset are all zero.
    for (size_t at = 4; at < 20; ++at)
        if (record[at] != 0)
            return false;
    // The comment length is little-endian: bytes 5 and 0 mean 5, so the whole archive must be
    // exactly 27 bytes.
    unsigned commentLength = record[20] | (record[21] << 8);
    return size == kRecordSize + commentLength;
}
}  // namespace

bool IsEmptyZipFile(const char* path)
{
    std::error_code ec;
    auto size = path ? std::filesystem::file_size(path, ec) : 0;
    // On error file_size returns the largest possible value, so ec has to be tested as well as the
    // size.
    if (!path || ec || size < kEndRecordSize)
        return false;
    unsigned char record[kEndRecordSize] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(record), kEndRecordSize))
        return false;
    return IsEmptyEndRecord(record, static_cast<size_t>(size));
}

bool IsEmptyZipBytes(const BYTE* data, size_t size)
{
    return data && size >= kEndRecordSize && IsEmptyEndRecord(data, size);
}

CString StoredEntryName(const char* path)
{
    std::string_view s(path ? path : "");
    while (!s.empty() && s.front() == '/')
        s.remove_prefix(1);
    return CString(s);
}

const char* CScratchFolder::Root()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// mkdtemp replaces the X characters in place, hence the writable, terminated buffer. If it fails,
// m_path stays empty and IsValid() is false.
CScratchFolder::CScratchFolder()
{
    std::string pattern = std::string(Root()) + "/kszip-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 under a name no one else can have taken.
    if (::mkdtemp(buffer.data()))
        m_path = buffer.data();
}

CScratchFolder::~CScratchFolder()
{
    if (m_path.empty())
        return;
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

CString CScratchFolder::PathOf(const char* name) const
{
    return CString(m_path + "/" + name);
}

// The count is cut to 32 bits, so it wraps after about 49.7 days, and two calls within one
// millisecond give the same name.
CString CScratchFolder::TickName(const char* pattern)
{
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ticks = static_cast<DWORD>(static_cast<unsigned long long>(ts.tv_sec) * 1000u +
                                    static_cast<unsigned long long>(ts.tv_nsec) / 1000000u);
    CString name;
    name.Format(pattern, static_cast<unsigned>(ticks));
    return name;
}

bool WriteWholeFile(const char* path, const void* data, size_t size)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file)
        return false;
    bool written = size == 0 || std::fwrite(data, 1, size, file.get()) == size;
    // Buffered data may fail to reach the disk only at fclose, so its result counts too. release()
    // keeps the deleter from closing the file twice.
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace kszip
