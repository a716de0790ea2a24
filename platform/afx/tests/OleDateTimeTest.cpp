// COleDateTime: known DATE values, parts, formatting, arithmetic and the archive form.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// One row is checked in both directions: the parts must build the DATE, and the DATE must split
// into the same parts.
struct KnownDate {
    int year, month, day, hour, minute, second;
    DATE dt;
};

// The whole part counts days from 30 December 1899 and the fraction is the time of day. Below zero
// the fraction still counts forward within its day: -1.25 is day -1 plus 0.25, so 29 December at
// 06:00. The rows for years 100 and 9999 are the ends of the accepted range.
const KnownDate kKnownDates[] = {
    {1899, 12, 30, 0, 0, 0, 0.0},
    {1899, 12, 31, 0, 0, 0, 1.0},
    {1900, 1, 1, 0, 0, 0, 2.0},
    {2000, 1, 1, 0, 0, 0, 36526.0},
    {2000, 1, 1, 12, 0, 0, 36526.5},
    {1899, 12, 29, 6, 0, 0, -1.25},
    {2000, 2, 29, 18, 0, 0, 36585.75},
    {1980, 3, 19, 22, 15, 0, 29299.0 + (22 * 60 + 15) / 1440.0},
    {100, 1, 1, 0, 0, 0, -657434.0},
    {9999, 12, 31, 23, 59, 59, 2958465.0 + 86399.0 / 86400.0},
};

}  // namespace

TEST(OleDateTime, KnownDatesBothWays)
{
    for (const auto& c : kKnownDates) {
        SCOPED_TRACE(c.dt);
        COleDateTime built(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_EQ(built.GetStatus(), COleDateTime::valid);
        // The tolerance of 1e-9 day is about 0.00009 seconds, far below the one-second resolution
        // of the parts.
        EXPECT_NEAR(static_cast<DATE>(built), c.dt, 1e-9);

        COleDateTime fromDate(c.dt);
        EXPECT_EQ(fromDate.GetYear(), c.year);
        EXPECT_EQ(fromDate.GetMonth(), c.month);
        EXPECT_EQ(fromDate.GetDay(), c.day);
        EXPECT_EQ(fromDate.GetHour(), c.hour);
        EXPECT_EQ(fromDate.GetMinute(), c.minute);
        EXPECT_EQ(fromDate.GetSecond(), c.second);
    }
}

TEST(OleDateTime, OutOfRangePartsAreInvalid)
{
    struct Case { int y, mo, d, h, mi, s; };
    // Each row breaks one limit, such as hour 24 or month 0. 1900 has no 29 February because a
    // century year is a leap year only when divisible by 400; 2000 is, and is checked after the
    // loop.
    const Case cases[] = {
        {99, 12, 31, 0, 0, 0},   {10000, 1, 1, 0, 0, 0}, {2001, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0},
        {2000, 13, 1, 0, 0, 0},  {2000, 4, 31, 0, 0, 0}, {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0},
        {2000, 1, 1, 0, 0, 60},  {2000, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        COleDateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << c.y << "-" << c.mo << "-" << c.d;
        // An invalid date still answers: its year reads -1 and formatting gives a fixed text
        // instead of failing.
        EXPECT_EQ(dt.GetYear(), -1);
        EXPECT_STREQ(dt.Format("%Y"), "Invalid DateTime");
    }
    COleDateTime leap(2000, 2, 29, 0, 0, 0);
    EXPECT_EQ(leap.GetStatus(), COleDateTime::valid);
}

TEST(OleDateTime, PartsRoundToTheNearestSecond)
{
    // Half a second short of midnight belongs to the next day.
    COleDateTime dt(36526.0 + (86399.6 / 86400.0));
    // 86399.6 seconds round to 86400, a full day, so the carry must run through to the date
    // instead of showing second 60.
    EXPECT_EQ(dt.GetDay(), 2);
    EXPECT_EQ(dt.GetHour(), 0);
    EXPECT_EQ(dt.GetSecond(), 0);
}

TEST(OleDateTime, FormatAndWeekday)
{
    COleDateTime dt(2024, 7, 5, 9, 3, 7);
    EXPECT_STREQ(dt.Format("%d-%m-%Y %H:%M:%S"), "05-07-2024 09:03:07");
    EXPECT_EQ(dt.GetDayOfWeek(), 6);  // Friday
    // January to June of a leap year have 182 days, and 5 July adds 5.
    EXPECT_EQ(dt.GetDayOfYear(), 187);
    COleDateTime none;
    // A null date formats as empty text, unlike an invalid one, which formats as a message.
    none.SetStatus(COleDateTime::null);
    EXPECT_STREQ(none.Format("%Y"), "");
}

TEST(OleDateTime, SpanArithmetic)
{
    const COleDateTime start(2023, 12, 31, 23, 30, 0);
    // The span takes days, hours, minutes and seconds, so this adds one hour and carries 23:30
    // into the next year.
    const COleDateTime later = start + COleDateTimeSpan(0, 1, 0, 0);
    EXPECT_EQ(later.GetYear(), 2024);
    EXPECT_EQ(later.GetHour(), 0);
    EXPECT_EQ(later.GetMinute(), 30);

    // Noon on 22 February to midnight on 1 March is 7.5 days because 2024 has a 29 February.
    // GetHours gives the 12 hours left after whole days, not the total of 180.
    const COleDateTimeSpan diff = COleDateTime(2024, 3, 1, 0, 0, 0) - COleDateTime(2024, 2, 22, 12, 0, 0);
    EXPECT_DOUBLE_EQ(diff.GetTotalDays(), 7.5);
    EXPECT_EQ(diff.GetDays(), 7);
    EXPECT_EQ(diff.GetHours(), 12);

    // Across the 1899 boundary, where the DATE's fraction counts the other way.
    const COleDateTime before(1899, 12, 29, 18, 0, 0);
    // The two dates are stored as -1.75 and 0.25. Subtracting those numbers directly would give 2
    // days, so they must be converted to a continuous count first to get 12 hours.
    EXPECT_NEAR((COleDateTime(1899, 12, 30, 6, 0, 0) - before).GetTotalHours(), 12.0, 1e-9);
    EXPECT_TRUE(before < COleDateTime(1899, 12, 30, 0, 0, 0));
    EXPECT_EQ((before + COleDateTimeSpan(0, 12, 0, 0)).GetHour(), 6);
}

TEST(OleDateTime, ArchiveIsStatusThenDouble)
{
    const COleDateTime dt(2000, 1, 1, 12, 0, 0);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << dt;
    }
    // Four bytes of status and eight of value.
    ASSERT_EQ(file.GetLength(), 12u);
    const double expected = 36526.5;
    // The valid status is stored as zero. The double is compared as it lies in memory, so the
    // expected bytes follow the machine's own byte order.
    std::vector<BYTE> want = {0, 0, 0, 0};
    const BYTE* d = reinterpret_cast<const BYTE*>(&expected);
    want.insert(want.end(), d, d + 8);
    EXPECT_EQ(std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + 12), want);

    // Storing left the file position at the end; without the rewind the load would find nothing to
    // read.
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    COleDateTime back;
    in >> back;
    EXPECT_EQ(back, dt);
}

TEST(OleDateTime, ArchiveRejectsUnknownStatusAndNonNumbers)
{
    struct Case {
        LONG status;
        double value;
        COleDateTime::DateTimeStatus expected;
    };
    // The known statuses 1 and 2 come back as invalid and null. The unknown status 7 becomes
    // invalid, and so does a NaN stored with the valid status 0.
    const Case cases[] = {
        {2, 0.0, COleDateTime::null},
        {1, 5.0, COleDateTime::invalid},
        {7, 5.0, COleDateTime::invalid},
        {0, std::numeric_limits<double>::quiet_NaN(), COleDateTime::invalid},
    };
    for (const auto& c : cases) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // Writing the status and value separately yields the layout a date archives to, with
            // combinations a date object would not normally store.
            ar << c.status << c.value;
        }
        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        COleDateTime back;
        in >> back;
        EXPECT_EQ(back.GetStatus(), c.expected) << c.status;
    }
}
