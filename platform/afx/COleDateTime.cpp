// COleDateTime and COleDateTimeSpan: conversion between the OLE DATE and calendar parts.
#include "COleDateTime.h"

#include "CArchive.h"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;
// This is the DATE of 1 January 1970, counted from day 0, 30 December 1899. SetDateTime adds it to
// the days from DaysFromCivil, and BrokenDown subtracts it again before calling CivilFromDays.
constexpr LONGLONG kDaysFrom1899To1970 = 25569;
// 1 January 100 and the last second of 31 December 9999, the class library's range.
constexpr double kMinLinear = -657434.0;
// An exclusive bound: 2958466 is already 1 January 10000, so BrokenDown tests it with < while the
// lower bound is included.
constexpr double kMaxLinear = 2958466.0;

// A DATE counts the day before the point and the time of day after it, even for
// dates before 1900 (-1.25 is 29 December 1899 06:00); "linear" days run forwards.
double ToLinear(DATE dt)
{
    // trunc goes towards zero, so -1.25 splits into day -1 and fraction 0.25 and gives -0.75. With
    // floor the day would come out as -2.
    double days = std::trunc(dt);
    return days + std::fabs(dt - days);
}

DATE FromLinear(double linear)
{
    // floor is the counterpart here: -0.75 gives day -1 and fraction 0.25, and subtracting the
    // fraction restores -1.25. A day of 0 or later simply adds it.
    double days = std::floor(linear);
    double fraction = linear - days;
    return days >= 0 ? days + fraction : days - fraction;
}

// Days since 1 January 1970 of a proleptic Gregorian date (Hinnant's algorithm).
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d)
{
    // Years run from March, so January and February belong to the year before and a leap day is
    // the last day of its year.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is moved down by 399 first to land in
    // the right 400-year era.
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0. The -3 wraps in unsigned arithmetic and still gives the right month,
    // and (153 * month + 2) / 5 is the number of days before it: April is month 1, 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void CivilFromDays(LONGLONG z, int& year, int& month, int& day)
{
    z += 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking the leap days out first keeps the division by 365 inside the era: the last day,
    // 146096, becomes 145999 and gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 10 and 11 of the March-based year are January and February, which fall in the next
    // calendar year.
    year = static_cast<int>(static_cast<LONGLONG>(yoe) + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the table unchecked.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    // Parts are not range-checked and simply add up: 36 hours make 1.5 days, and -1 day with 12
    // hours makes -0.5. A span runs linearly, unlike a DATE. The 60.0 keeps the sum in double, so
    // large parts cannot overflow an int.
    m_span = lDays + ((nHours * 60.0 + nMins) * 60.0 + nSecs) / kSecondsPerDay;
    m_status = valid;
}

// The parts round to the nearest second first, so 0.5 h never shows as 29:59.
static LONGLONG RoundedSeconds(double span) { return std::llround(span * kSecondsPerDay); }
// The remainder keeps the sign of the span, so -0.25 days gives -6 hours.
LONG COleDateTimeSpan::GetHours() const { return static_cast<LONG>(RoundedSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return static_cast<LONG>(RoundedSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return static_cast<LONG>(RoundedSeconds(m_span) % 60); }

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(std::time(nullptr)); }

COleDateTime& COleDateTime::operator=(DATE dtSrc)
{
    m_dt = dtSrc;
    // Only infinities and NaN are refused here. A finite value outside the calendar range keeps
    // the status valid, and BrokenDown turns it down when its parts are asked for.
    m_status = std::isfinite(dtSrc) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(time_t timeSrc)
{
    struct tm local {};
    if (!localtime_r(&timeSrc, &local)) {
        m_dt = 0.0;
        m_status = invalid;
        return *this;
    }
    SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return *this;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // The order matters: the month is checked before DaysInMonth uses it as an index.
    const bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
                    nDay <= DaysInMonth(nYear, nMonth) && nHour >= 0 && nHour <= 23 && nMin >= 0 && nMin <= 59 &&
                    nSec >= 0 && nSec <= 59;
    if (!ok) {
        // 0.0 is itself a moment, midnight on 30 December 1899, so only the status shows the
        // failure.
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const LONGLONG days = DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) +
                          kDaysFrom1899To1970;
    const double time = ((nHour * 60.0 + nMin) * 60.0 + nSec) / kSecondsPerDay;
    // For 29 December 1899 06:00, days is -1 and time 0.25; their sum -0.75 is linear and must
    // pass through FromLinear to be stored as -1.25.
    m_dt = FromLinear(static_cast<double>(days) + time);
    m_status = valid;
    return 0;
}

// Fills out completely or, when it returns false, leaves it untouched. The getters and Format all
// go through here, so they share its rounding and range check.
bool COleDateTime::BrokenDown(struct tm& out) const
{
    if (m_status != valid)
        return false;
    const double linear = ToLinear(m_dt);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. It
    // must come before llround, whose result is unspecified for values that do not fit.
    if (!(linear >= kMinLinear && linear < kMaxLinear))
        return false;
    // Many times of day have no exact binary fraction, and cutting off could show the second
    // before. Rounding the whole count before splitting it lets 23:59:59.6 carry into the next
    // day.
    const LONGLONG secs = std::llround(linear * kSecondsPerDay);
    LONGLONG days = secs / 86400;
    LONGLONG secOfDay = secs % 86400;
    // Division truncates towards zero, so linear -0.75 gives day 0 and -64800 seconds. The
    // correction makes that day -1 and 21600 seconds, 06:00 on 29 December 1899.
    if (secOfDay < 0) {
        secOfDay += 86400;
        --days;
    }
    int year = 0, month = 0, day = 0;
    const LONGLONG unixDays = days - kDaysFrom1899To1970;
    CivilFromDays(unixDays, year, month, day);
    out = {};
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = static_cast<int>(secOfDay / 3600);
    out.tm_min = static_cast<int>(secOfDay / 60 % 60);
    out.tm_sec = static_cast<int>(secOfDay % 60);
    // The remainder lies between -6 and 6, and adding 11 makes it positive while placing day 0 on
    // 4, Thursday. Day -1 gives 10 % 7 = 3, Wednesday.
    out.tm_wday = static_cast<int>(((unixDays % 7) + 11) % 7);  // 1 January 1970 was a Thursday
    out.tm_yday = static_cast<int>(unixDays - DaysFromCivil(year, 1, 1));
    out.tm_isdst = -1;
    return true;
}

// In each getter the condition runs first, so t is read only after BrokenDown has filled it.
int COleDateTime::GetYear() const { struct tm t; return BrokenDown(t) ? t.tm_year + 1900 : -1; }
int COleDateTime::GetMonth() const { struct tm t; return BrokenDown(t) ? t.tm_mon + 1 : -1; }
int COleDateTime::GetDay() const { struct tm t; return BrokenDown(t) ? t.tm_mday : -1; }
int COleDateTime::GetHour() const { struct tm t; return BrokenDown(t) ? t.tm_hour : -1; }
int COleDateTime::GetMinute() const { struct tm t; return BrokenDown(t) ? t.tm_min : -1; }
int COleDateTime::GetSecond() const { struct tm t; return BrokenDown(t) ? t.tm_sec : -1; }
int COleDateTime::GetDayOfWeek() const { struct tm t; return BrokenDown(t) ? t.tm_wday + 1 : -1; }
int COleDateTime::GetDayOfYear() const { struct tm t; return BrokenDown(t) ? t.tm_yday + 1 : -1; }

CString COleDateTime::Format(const char* pFormat) const
{
    // Null must be tested first, because BrokenDown refuses it just like an invalid value.
    if (m_status == null)
        return CString();
    struct tm t;
    if (!BrokenDown(t))
        return CString("Invalid DateTime");
    if (!pFormat || !*pFormat)
        return CString();
    char buffer[512];
    // A result that does not fit makes strftime return 0, and the string is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, pFormat, &t);
    return CString(buffer, static_cast<int>(n));
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime result;
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        result.m_status = invalid;
        return result;
    }
    // The sum must be made on linear days: -1.25 plus 0.5 is linear -0.25, stored as -1.75, 18:00
    // the same day. Adding to the raw DATE would give -0.75, a day too late. The assignment also
    // sets the status, so an infinite sum becomes invalid.
    result = FromLinear(ToLinear(m_dt) + span.m_span);
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + (-span); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const
{
    COleDateTimeSpan span(ToLinear(m_dt) - ToLinear(date.m_dt));
    if (m_status != valid || date.m_status != valid)
        span.m_status = COleDateTimeSpan::invalid;
    return span;
}

// Raw DATEs sort wrongly within a day before day 0: -1.75 (18:00) is the smaller number but the
// later moment than -1.25 (06:00).
bool COleDateTime::operator<(const COleDateTime& o) const { return ToLinear(m_dt) < ToLinear(o.m_dt); }

CArchive& operator<<(CArchive& ar, const COleDateTime& dt)
{
    ar << static_cast<LONG>(dt.m_status);
    return ar << dt.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& dt)
{
    LONG status = 0;
    ar >> status;
    // Both fields are read before either is judged, so a bad status does not shift what is read
    // next from the archive.
    ar >> dt.m_dt;
    // A status from the stream outside the three known ones, or a value that is
    // no number, cannot be trusted as a date.
    const bool known = status >= COleDateTime::valid && status <= COleDateTime::null;
    dt.m_status = known && std::isfinite(dt.m_dt) ? static_cast<COleDateTime::DateTimeStatus>(status)
                                                  : COleDateTime::invalid;
    return ar;
}
