// CTime and CTimeSpan: local fields, strftime formatting, arithmetic, FILETIME.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Every case runs in UTC so that expected texts do not depend on the machine.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Remembers whether the variable existed at all, since an empty value and an unset one
        // must be restored differently.
        m_hadTz = tz != nullptr;
        // The text is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (tz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library reread TZ; TearDown does the same after restoring it.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_hadTz = false;
    std::string m_oldTz;
};
}  // namespace

TEST_F(TimeTest, FieldsAndFormat)
{
    const CTime t(2024, 2, 29, 13, 5, 9);
    // The constructor takes local fields, so this number holds only because the fixture set UTC.
    EXPECT_EQ(t.GetTime(), 1709211909);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 13);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 9);
    EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday; 1 is Sunday
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2024-02-29 13:05:09"},
        {"%d/%m/%y", "29/02/24"},
        {"%A %B", "Thursday February"},
        {"%p", "PM"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(t.Format(c.format), c.text) << c.format;
    EXPECT_STREQ(t.FormatGmt("%H:%M"), "13:05");
}

TEST_F(TimeTest, Arithmetic)
{
    const CTime t(2024, 2, 28, 23, 30, 0);
    // One day and one hour after 28 February 23:30 passes over the whole leap day and lands on 1
    // March 00:30.
    const CTime next = t + CTimeSpan(1, 1, 0, 0);
    EXPECT_STREQ(next.Format("%Y-%m-%d %H:%M"), "2024-03-01 00:30");
    const CTimeSpan span = next - t;
    // 86400 + 3600 seconds. GetHours below gives the 1 hour beyond whole days, while GetTotalHours
    // gives all 25.
    EXPECT_EQ(span.GetTotalSeconds(), 90000);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 1);
    EXPECT_EQ(span.GetTotalHours(), 25);
    // In a span's format %D stands for the number of days, and %% gives a single percent sign.
    EXPECT_STREQ(CTimeSpan(2, 3, 4, 5).Format("%D days %H:%M:%S 100%%"), "2 days 03:04:05 100%");
    EXPECT_LT(t, next);
    EXPECT_EQ(next - CTimeSpan(90000), t);
    const CTime before = CTime::GetCurrentTime();
    // Greater or equal, because both readings usually fall within the same second.
    EXPECT_GE(CTime::GetCurrentTime(), before);
}

TEST_F(TimeTest, FileTimeConversion)
{
    struct Case {
        time_t seconds;
        ULONGLONG ticks;
    };
    // A FILETIME counts 100-nanosecond ticks from 1601. The first row is the offset of the Unix
    // epoch; each second after it adds 10,000,000 ticks.
    const Case cases[] = {
        {0, 116444736000000000ULL},
        {1709211909, 116444736000000000ULL + 1709211909ULL * 10000000ULL},
    };
    for (const Case& c : cases) {
        FILETIME ft = AfxFileTimeFromUnix(c.seconds);
        // The 64-bit count is split into two 32-bit halves, which are compared separately so that
        // a swapped or truncated half shows.
        EXPECT_EQ(ft.dwLowDateTime, static_cast<DWORD>(c.ticks & 0xFFFFFFFF));
        EXPECT_EQ(ft.dwHighDateTime, static_cast<DWORD>(c.ticks >> 32));
        EXPECT_EQ(CTime(ft).GetTime(), c.seconds);
        FILETIME back{};
        EXPECT_TRUE(CTime(c.seconds).GetAsFileTime(back));
        EXPECT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
        EXPECT_EQ(back.dwHighDateTime, ft.dwHighDateTime);
    }
}
