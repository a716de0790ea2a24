// Daily log files: the line form, the file of the writing day, the archive pass and
// lines kept when the file cannot be opened.
#include "TestSupport.h"

#include <cstring>
#include <deque>

using namespace testsupport;

namespace {

// A clock that gives the queued moments one call at a time, then keeps the last.
struct ScriptedClock {
    // Must hold at least one moment, since front() on an empty deque is undefined.
    std::deque<COleDateTime> moments;
    COleDateTime operator()()
    {
        const COleDateTime now = moments.front();
        // The last moment stays, so a test need not know how often the clock is read after it.
        if (moments.size() > 1)
            moments.pop_front();
        return now;
    }
};

CLazyWrite::Clock At(std::initializer_list<COleDateTime> moments)
{
    return ScriptedClock{std::deque<COleDateTime>(moments)};
}

// Lines written at this moment go to 08-07-2024.log.
const COleDateTime kMonday(2024, 7, 8, 10, 0, 0);

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

TEST(LazyWrite, LinesEndInCrLfAndAppendToTheDaysFile)
{
    TempFolder logs;
    CLazyWrite writer(logs.Path().c_str(), At({kMonday}));
    writer.QueueLine("08/07/2024 09:59:58 3 Storvik Database opened");
    writer.QueueLine("08/07/2024 09:59:59 1 Ferrydock Panel 3 did not answer");
    EXPECT_TRUE(writer.WriteLines());
    writer.QueueLine("08/07/2024 10:00:00 2 Wirekit Retry");
    EXPECT_TRUE(writer.WriteLines());
    // With nothing queued the result is false, so true reports that lines were written.
    EXPECT_FALSE(writer.WriteLines());
    EXPECT_EQ(ReadFile(logs / "08-07-2024.log"),
              "08/07/2024 09:59:58 3 Storvik Database opened\r\n"
              "08/07/2024 09:59:59 1 Ferrydock Panel 3 did not answer\r\n"
              "08/07/2024 10:00:00 2 Wirekit Retry\r\n");
}

TEST(LazyWrite, FileNameFollowsTheMomentOfWriting)
{
    TempFolder logs;
    CLazyWrite writer(logs.Path().c_str(),
                      At({COleDateTime(2024, 12, 31, 23, 59, 59), COleDateTime(2025, 1, 1, 0, 0, 0)}));
    // Both lines go out in one WriteLines call yet land in two files, so a single call must be
    // able to change files between lines.
    writer.QueueLine("before midnight");
    writer.QueueLine("after midnight");
    writer.WriteLines();
    EXPECT_EQ(ReadFile(logs / "31-12-2024.log"), "before midnight\r\n");
    EXPECT_EQ(ReadFile(logs / "01-01-2025.log"), "after midnight\r\n");
}

TEST(LazyWrite, DailyFileNames)
{
    // The shape alone is not enough: 31-02-2024 has the right form but is no date, while
    // 29-02-2024 is one because 2024 is a leap year. "+1" would pass a lenient number parser, and
    // year 99 lies below the first year COleDateTime can hold, 100. The extension matches in
    // either case.
    const struct {
        const char* name;
        bool daily;
    } cases[] = {
        {"01-07-2024.log", true},  {"29-02-2024.LOG", true}, {"31-02-2024.log", false},
        {"00-07-2024.log", false}, {"ab-cd-efgh.log", false}, {"01-07-2024.txt", false},
        {"1-07-2024.log", false},  {"01_07_2024.log", false}, {"+1-07-2024.log", false},
        {"01-07-0099.log", false}, {"notes.log", false},
    };
    for (const auto& c : cases) {
        COleDateTime date;
        EXPECT_EQ(CLazyWrite::ParseDailyFileName(c.name, date), c.daily) << c.name;
    }
}

TEST(LazyWrite, FirstLineArchivesFilesAWeekOldAndNothingElse)
{
    TempFolder logs;
    const struct {
        const char* name;
        bool moves;
    } files[] = {
        {"01-07-2024.log", true},   // 7 days before Monday
        {"15-03-2023.LOG", true},
        {"02-07-2024.log", false},  // 6 days
        {"08-07-2024.log", false},  // today
        {"31-02-2024.log", false},  // no such date
        {"ab-cd-efgh.log", false},
        {"old-notes.log", false},
    };
    // Each file holds its own name, so the archived copy can later be told from the older one.
    for (const auto& f : files)
        WriteFile(logs / f.name, std::string("new ") + f.name);
    // The archive already has a file of the same name, so the pass must replace it rather than
    // fail or skip the move.
    std::filesystem::create_directory(logs / "Archive");
    WriteFile(logs / "Archive/01-07-2024.log", "older copy");

    CLazyWrite writer(logs.Path().c_str(), At({kMonday}));
    writer.QueueLine("line");
    writer.WriteLines();
    // Each file must be in exactly one place: moved files gone from the folder, the others absent
    // from the archive.
    for (const auto& f : files) {
        EXPECT_EQ(Exists(logs / f.name), !f.moves) << f.name;
        EXPECT_EQ(Exists(logs / (std::string("Archive/") + f.name)), f.moves) << f.name;
    }
    EXPECT_EQ(ReadFile(logs / "Archive/01-07-2024.log"), "new 01-07-2024.log");
}

TEST(LazyWrite, ArchivePassRunsAtMostOnceAnHour)
{
    TempFolder logs;
    const COleDateTime later = kMonday + COleDateTimeSpan(0, 0, 59, 0);
    const COleDateTime hourOn = kMonday + COleDateTimeSpan(0, 1, 0, 0);
    // The moments are meant for one write each: 10:00, 10:59 and 11:00.
    CLazyWrite writer(logs.Path().c_str(), At({kMonday, later, hourOn}));
    writer.QueueLine("first");
    writer.WriteLines();  // the first pass
    // Created after the first pass, so only a later one can move it. At 37 days it is well past
    // the age limit, and only the hourly limit can keep it in place.
    WriteFile(logs / "01-06-2024.log", "old");
    writer.QueueLine("second");
    writer.WriteLines();  // 59 minutes on: no pass
    EXPECT_TRUE(Exists(logs / "01-06-2024.log"));
    writer.QueueLine("third");
    writer.WriteLines();  // an hour on
    // Exactly one hour is enough; the limit is not "more than an hour".
    EXPECT_FALSE(Exists(logs / "01-06-2024.log"));
    EXPECT_TRUE(Exists(logs / "Archive/01-06-2024.log"));
}

TEST(LazyWrite, LinesWaitWhileTheFileCannotBeOpened)
{
    TempFolder base;
    const std::string folder = base / "logs";
    // A plain file in the folder's place makes every open below it fail, whatever rights the test
    // runs with.
    WriteFile(folder, "a file where the folder should be");
    CLazyWrite writer(folder.c_str(), At({kMonday}));
    for (const char* line : {"one", "two", "three"})
        writer.QueueLine(line);
    // False here means the write failed, and the count below shows that no line was lost by it.
    EXPECT_FALSE(writer.WriteLines());
    EXPECT_EQ(writer.GetQueuedCount(), 3u);
    // Queued after the failure, so it must come out behind the three lines kept from before.
    writer.QueueLine("four");

    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(writer.WriteLines());
    EXPECT_EQ(writer.GetQueuedCount(), 0u);
    EXPECT_EQ(ReadFile(folder + "/08-07-2024.log"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST(LazyWrite, StopWritesEveryQueuedLine)
{
    TempFolder logs;
    CLazyWrite writer(logs.Path().c_str(), At({kMonday}));
    writer.Start(60000);  // the thread sleeps; Stop must write them
    for (int i = 0; i < 500; ++i) {
        CString line;
        line.Format("line %03d", i);
        writer.QueueLine(line);
    }
    // The file is read as soon as Stop returns, so Stop may not return before the last line is
    // written.
    writer.Stop();
    const std::string text = ReadFile(logs / "08-07-2024.log");
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        char line[32];
        snprintf(line, sizeof line, "line %03d\r\n", i);
        expected += line;
    }
    EXPECT_EQ(text, expected);
}

TEST(LazyWrite, OneRecordIsAlwaysOneLine)
{
    const struct {
        const char* message;
        // Needed because a plain C string would end at the NUL: "before\0after" is 6 + 1 + 5 = 12
        // bytes.
        int length;  // of the message, which may hold a NUL
        COleDateTime time;
        const char* line;
    } cases[] = {
        {"plain text", 10, COleDateTime(2024, 7, 8, 9, 41, 7), "08/07/2024 09:41:07 3 tester plain text"},
        {"one\r\n08/07/2024 09:41:07 1 Ferrydock forged", 43, COleDateTime(2024, 7, 8, 9, 41, 7),
         "08/07/2024 09:41:07 3 tester one\\r\\n08/07/2024 09:41:07 1 Ferrydock forged"},
        {"before\0after", 12, COleDateTime(2024, 7, 8, 9, 41, 7), "08/07/2024 09:41:07 3 tester before\\0after"},
        {"tab\there\x1b", 9, COleDateTime(2024, 7, 8, 9, 41, 7), "08/07/2024 09:41:07 3 tester tab\\there\\x1B"},
        {"no time", 7, COleDateTime(), "--/--/---- --:--:-- 3 tester no time"},
        {"far future", 10, COleDateTime(1e300), "--/--/---- --:--:-- 3 tester far future"},
        {"far past", 8, COleDateTime(-1e300), "--/--/---- --:--:-- 3 tester far past"},
    };
    // The second case carries a line break followed by what looks like a record. Its CR and LF
    // must come out as visible backslash escapes, so the text cannot start a line of its own.
    // Times that are invalid or far outside the calendar become dashes of the same width.
    for (const auto& c : cases) {
        // Built from its wire form, as the server gets it, so a NUL stays inside.
        COleDateTime time = c.time;
        // Set explicitly, so the case does not depend on what a default-made date holds.
        if (std::strcmp(c.message, "no time") == 0)
            time.SetStatus(COleDateTime::invalid);
        CMemFile file;
        {
            // The inner block ends the archive's life, which flushes its buffer into the memory
            // file before that is read below.
            CArchive ar(&file, CArchive::store);
            // The order must be the one Decode reads. The message comes before the application
            // here, although the written line shows them the other way round.
            ar << BYTE(0) << LONG(3) << time << CString(std::string(c.message, static_cast<size_t>(c.length)))
               << CString("tester");
        }
        CLogObject record;
        size_t used = 0;
        // ASSERT rather than EXPECT, since the line of a record that was not fully decoded would
        // mean nothing.
        ASSERT_EQ(CLogObject::Decode(file.GetBuffer(), static_cast<size_t>(file.GetLength()), record, used),
                  CLogObject::DecodeResult::Complete);
        // The comparison stops at a NUL, so one left raw in the line would cut it at "before" and
        // fail.
        EXPECT_STREQ(CLazyWrite::RecordLine(record), c.line) << c.line;
    }
}

TEST(LazyWrite, QueueIsBoundedByBytesAndTheGapIsWritten)
{
    TempFolder base;
    const std::string folder = base / "logs";
    WriteFile(folder, "a file where the folder should be");
    CLazyWrite writer(folder.c_str(), At({kMonday}));
    const CString big(std::string(1024 * 1024, 'x'));
    // 70 lines of 1 MiB each are more than the queue accepts while nothing can be written.
    for (int i = 0; i < 70; ++i)
        writer.QueueLine(big);
    EXPECT_FALSE(writer.WriteLines());
    EXPECT_LE(writer.GetQueuedCount(), 64u);  // 63 lines and the note of the rest

    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(writer.WriteLines());
    const std::string text = ReadFile(folder + "/08-07-2024.log");
    // The text ends in CR LF, so the search starts one byte before that pair and finds the break
    // ahead of the last line. In "a\r\nb\r\n", 6 bytes long, it starts at 3 and finds 1.
    const size_t lastLine = text.rfind("\r\n", text.size() - 3);
    ASSERT_NE(lastLine, std::string::npos);
    // Searching from that break proves the note stands in the last line, after the lines that were
    // kept.
    EXPECT_NE(text.find("records were not written", lastLine), std::string::npos);
}
