// CTime and CTimeSpan over the C library's time functions.
#include "CTime.h"

#include <vector>

namespace {
CString FormatTm(const char* pFormat, const struct tm& t)
{
    if (!pFormat || !*pFormat)
        return CString();
    // strftime gives 0 both for an empty result and for a buffer too small, so the
    // buffer grows a few times before an empty result is believed.
    for (size_t size = 128; size <= 128 * 1024; size *= 4) {
        // Six sizes are tried, from 128 up to 131072 bytes, each four times the last.
        std::vector<char> buffer(size);
        size_t n = std::strftime(buffer.data(), buffer.size(), pFormat, &t);
        if (n > 0)
            return CString(buffer.data(), static_cast<int>(n));
    }
    return CString();
}
}  // namespace

CString CTimeSpan::Format(const char* pFormat) const
{
    CString result;
    for (const char* p = pFormat; p && *p; ++p) {
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (*p != '%' || !p[1]) {
            result += *p;
            continue;
        }
        switch (*++p) {
        case 'D': result.AppendFormat("%lld", GetDays()); break;
        case 'H': result.AppendFormat("%02d", static_cast<int>(GetHours())); break;
        case 'M': result.AppendFormat("%02d", static_cast<int>(GetMinutes())); break;
        case 'S': result.AppendFormat("%02d", static_cast<int>(GetSeconds())); break;
        // This case also serves %%, which gives one percent sign. An unknown code loses its
        // percent sign and keeps its letter, so %x gives x.
        default: result += *p; break;
        }
    }
    return result;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    // mktime reads the fields as local time and works out the weekday and day of the year itself,
    // so those stay unset above.
    m_time = std::mktime(&t);
}

CTime::CTime(const FILETIME& fileTime) : m_time(AfxUnixFromFileTime(fileTime)) {}

CTime CTime::GetCurrentTime() { return CTime(std::time(nullptr)); }

struct tm* CTime::GetLocalTm(struct tm* ptm) const { return localtime_r(&m_time, ptm); }

struct tm* CTime::GetGmtTm(struct tm* ptm) const { return gmtime_r(&m_time, ptm); }

bool CTime::GetAsFileTime(FILETIME& fileTime) const
{
    // FILETIME begins in 1601 and its tick count is unsigned, so an earlier moment would wrap
    // round to a huge value. fileTime is left unchanged then.
    if (m_time < -KS_FILETIME_UNIX_OFFSET)
        return false;
    fileTime = AfxFileTimeFromUnix(m_time);
    return true;
}

struct tm CTime::Local() const
{
    struct tm t {};
    localtime_r(&m_time, &t);
    return t;
}

CString CTime::Format(const char* pFormat) const { return FormatTm(pFormat, Local()); }

CString CTime::FormatGmt(const char* pFormat) const
{
    struct tm t {};
    gmtime_r(&m_time, &t);
    return FormatTm(pFormat, t);
}

FILETIME AfxFileTimeFromUnix(time_t seconds, long nanoseconds)
{
    // The offset is added while the number is still signed, so moments from 1601 to 1970 become
    // positive before the cast. Second 0 gives 116444736000000000 ticks; nanoseconds below a full
    // 100 are dropped.
    ULONGLONG ticks = static_cast<ULONGLONG>(seconds + KS_FILETIME_UNIX_OFFSET) * 10000000ULL +
                      static_cast<ULONGLONG>(nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

time_t AfxUnixFromFileTime(const FILETIME& fileTime)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    // The cast to time_t comes before the subtraction, so times before 1970 come out negative: 0
    // ticks gives -11644473600.
    return static_cast<time_t>(ticks / 10000000ULL) - KS_FILETIME_UNIX_OFFSET;
}
