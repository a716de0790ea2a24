// The rules behind the archives: DOS time stamps, which entry names are safe,
// and the private scratch folder of the memory forms.
#include "zip/ZipSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace kszip;

namespace {

// Builds the moment in the machine's own time zone, so the expected DOS values hold in whichever
// zone the tests run. tm_isdst = -1 leaves it to mktime to work out whether summer time applies.
time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm {};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
    tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = -1;
    return mktime(&tm);
}

}  // namespace

TEST(ZipSupport, DosDateTimeOfLocalTimes)
{
    // A DOS stamp packs years since 1980 from bit 25, month from 21, day from 16, hour from 11,
    // minute from 5 and half the seconds below. 2021 gives 41 and second 31 gives 15; 1 January
    // 1980 is (1 << 21) | (1 << 16) = 0x00210000.
    const struct {
        time_t moment;
        DWORD dos;
    } cases[] = {
        {Local(1980, 1, 1, 0, 0, 0), 0x00210000},
        {Local(2021, 6, 15, 10, 20, 31), (41u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u},
        {Local(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D},
        {Local(1975, 3, 3, 3, 3, 3), 0x00210000},  // before DOS time: its first day
        {0, 0x00210000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        EXPECT_EQ(ToDosDateTime(c.moment), c.dos);
    }
    // Seconds are stored halved, so the odd one is lost on the way back: 31 becomes 15, which
    // reads as 30.
    EXPECT_EQ(FromDosDateTime(cases[1].dos), Local(2021, 6, 15, 10, 20, 30));
    EXPECT_EQ(FromDosDateTime(cases[0].dos), Local(1980, 1, 1, 0, 0, 0));
}

TEST(ZipSupport, EntryNameRules)
{
    // Both slashes separate components. ".." is unsafe only as a whole component, so "a..b" and
    // "..a/b" pass; "." is accepted in front ("./c") but not last ("a/."). The base name is
    // whatever follows the last separator, hence empty for "dir/".
    const struct {
        const char* name;
        bool unsafe;
        const char* base;
    } cases[] = {
        {"a.txt", false, "a.txt"},
        {"C:\\data\\a.pro", false, "a.pro"},
        {"dir/sub/b", false, "b"},
        {"dir/", false, ""},
        {"./c", false, "c"},
        {"a..b", false, "a..b"},
        {"..a/b", false, "b"},
        {"", true, ""},
        {".", true, "."},
        {"..", true, ".."},
        {"../evil", true, "evil"},
        {"a/../../x", true, "x"},
        {"a\\..\\x", true, "x"},
        {"a/..", true, ".."},
        {"a/.", true, "."},
        {"/abs", true, "abs"},
        {"\\abs", true, "abs"},
        {"../", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUnsafeEntryName(c.name), c.unsafe);
        EXPECT_EQ(EntryBaseName(c.name).str(), c.base);
    }
}

TEST(ZipSupport, ScratchFolderIsPrivateAndGoesWithEverythingInIt)
{
    std::string path;
    {
        CScratchFolder a;
        CScratchFolder b;
        ASSERT_TRUE(a.IsValid() && b.IsValid());
        EXPECT_NE(a.PathOf("x").str(), b.PathOf("x").str());
        // The parent of any direct child is the scratch folder itself. The string is declared
        // outside the block so that it outlives both objects.
        path = std::filesystem::path(a.PathOf("x").str()).parent_path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::filesystem::create_directory(a.PathOf("sub").str());
        // The folder now holds a non-empty subfolder, so removing it has to be recursive. The
        // temporary stream closes at the end of this statement, before the folder objects are
        // destroyed.
        std::ofstream(a.PathOf("sub/f").str()) << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
