// CKSCompress: archives that other ZIP tools accept, round trips of files and
// memory blocks, entry names that try to leave the target folder, failures that
// must be reported as failures, and memory forms that run side by side.
#include "ZipTestSupport.h"

#include "zip/KSCompress.h"
#include "zip/ZipSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace zipt;
using namespace kszip;

namespace {

// Exercises CKSCompress through its public methods, checking the return value together with the
// texts shown, the files left on disk and the bytes that come back. File tests work below m_dir,
// while most tests of the memory forms point TMPDIR at a folder there and expect it to end up
// empty. Table-driven tests that expect messages clear m_ui before each case, because one fixture
// serves the whole loop. Archives come from the class itself, from MakeArchive or from the zip
// program, and some are damaged on purpose.
std::vector<std::string> Names(const CStringList& list)
{
    std::vector<std::string> names;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        names.push_back(list.GetNext(pos).str());
    return names;
}

// Sets access and modification time to a whole second. A failing ASSERT here ends only this
// helper, not the test that called it.
void SetMTime(const fs::path& path, time_t t)
{
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives 0 when the file is missing, because st starts zeroed and the result of stat is not
// examined.
time_t MTime(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

// "~KSCOMP" + ten digits of the tick count + ".tmp".
bool IsScratchSourceName(const std::string& name)
{
    const std::string prefix = "~KSCOMP", suffix = ".tmp";
    // The length must be 7 + 10 + 4 = 21 characters. Checking it first keeps the suffix and digit
    // ranges below inside the string.
    if (name.size() != prefix.size() + 10 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    return std::all_of(name.begin() + 7, name.begin() + 17, [](char c) { return c >= '0' && c <= '9'; });
}

// Points the memory forms' temporary folder at the test's own folder.
class TempDirScope {
public:
    // Saves the old value and creates the folder before switching TMPDIR. The variable belongs to
    // the whole process, so one scope should cover all work that depends on it.
    explicit TempDirScope(const fs::path& dir) : m_dir(dir)
    {
        // The text is copied into m_old because the pointer from getenv may become invalid once
        // setenv changes the variable.
        const char* old = std::getenv("TMPDIR");
        if (old)
            m_old = old;
        fs::create_directories(dir);
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    // A variable that was set but empty is removed rather than restored as empty;
    // CScratchFolder::Root treats the two alike.
    ~TempDirScope()
    {
        if (m_old.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_old.c_str(), 1);
    }

private:
    fs::path m_dir;
    std::string m_old;
};

}  // namespace

// ---- PackFile ---------------------------------------------------------------

TEST_F(ZipTest, PackFileWritesEveryFileDeflatedAtMaximumInListOrder)
{
    WriteFile(m_dir / "b.txt", ScriptText(40000));
    WriteFile(m_dir / "a.bin", RandomBytes(20000));
    WriteFile(m_dir / "c.empty", "");
    CStringList files;
    // The order b, a, c is not alphabetical, so the name comparison below would notice an archive
    // that sorts its entries.
    for (const char* name : {"b.txt", "a.bin", "c.empty"})
        files.AddTail((m_dir / name).c_str());
    fs::path archive = m_dir / "out.zip";

    CKSCompress zip;
    ASSERT_EQ(zip.PackFile(&files, archive.c_str()), 1);
    EXPECT_TRUE(Shown().empty());

    // Names are the paths as given; an absolute path loses only its leading "/".
    std::string base = m_dir.string().substr(1);
    EXPECT_EQ(EntryNames(archive),
              (std::vector<std::string>{base + "/b.txt", base + "/a.bin", base + "/c.empty"}));
    // The names are compared before this point, so that check still runs on machines without the
    // tools; only the rest is skipped.
    if (!HaveProgram("unzip") || !HaveProgram("zipinfo"))
        GTEST_SKIP() << "unzip/zipinfo not installed";
    auto [testStatus, testOut] = RunShell("unzip -t " + archive.string());
    EXPECT_EQ(testStatus, 0) << testOut;
    auto [infoStatus, infoOut] = RunShell("zipinfo " + archive.string());
    ASSERT_EQ(infoStatus, 0) << infoOut;
    std::istringstream lines(infoOut);
    int entries = 0;
    for (std::string line; std::getline(lines, line);) {
        // In zipinfo's listing the line of a regular file starts with "-" from its permissions,
        // which separates entries from the header and total lines.
        if (line.rfind("-", 0) != 0)
            continue;
        ++entries;
        // "defX" is zipinfo's mark for deflate at maximum compression. The empty file must carry
        // it too, so it may not be stored uncompressed.
        EXPECT_NE(line.find(" defX "), std::string::npos) << line;
    }
    // Without this count the loop would pass even if no line had matched.
    EXPECT_EQ(entries, 3) << infoOut;
}

TEST_F(ZipTest, PackFileStoresRelativePathsExactlyAsGiven)
{
    fs::create_directories(m_dir / "sub");
    WriteFile(m_dir / "sub" / "a.pro", "abc");
    fs::path cwd = fs::current_path();
    // Relative paths resolve against the current folder, which is shared by the whole process. It
    // is put back before the first ASSERT, since a failing ASSERT would return and leave later
    // tests in the wrong folder.
    fs::current_path(m_dir);
    CKSCompress zip;
    int result = zip.PackFile("sub/a.pro", "rel.zip");
    fs::current_path(cwd);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(EntryNames(m_dir / "rel.zip"), std::vector<std::string>{"sub/a.pro"});
}

TEST_F(ZipTest, PackFileOfAnEmptyListWritesAnArchiveWithoutEntries)
{
    CStringList files;
    fs::path archive = m_dir / "empty.zip";
    CKSCompress zip;
    // No files is a success, not a failure: packing, listing and unpacking all return 1 without a
    // message, and the list stays empty.
    ASSERT_EQ(zip.PackFile(&files, archive.c_str()), 1);
    CStringList names;
    EXPECT_EQ(zip.GetFilesFromZip(archive.c_str(), &names), 1);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(zip.UnPackFile(archive.c_str(), (m_dir / "out").c_str()), 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ZipTest, FilesRoundTripWithContentsAndLastWriteTime)
{
    // The three chunk cases sit one byte below, at and above kChunkSize (16384), where a loop that
    // fills and drains buffers is most likely to lose or repeat data.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"one", "x"},
        {"chunk-1", ScriptText(16383)},
        {"chunk", ScriptText(16384)},
        {"chunk+1", ScriptText(16385)},
        {"random", RandomBytes(100000)},
        {"script", ScriptText(300000, 7)},
    };
    struct tm local {};
    // This is 15 June 2021, 10:20:31 local time: years count from 1900 and months from 0. The odd
    // second makes the two-second rounding visible, and tm_isdst = -1 lets the zone decide about
    // summer time.
    local.tm_year = 121, local.tm_mon = 5, local.tm_mday = 15;
    local.tm_hour = 10, local.tm_min = 20, local.tm_sec = 31, local.tm_isdst = -1;
    const time_t stamp = mktime(&local);

    CStringList files;
    for (const auto& c : cases) {
        WriteFile(m_dir / c.name, c.data);
        // The time is set after the contents, because writing the file would change it again.
        SetMTime(m_dir / c.name, stamp);
        files.AddTail((m_dir / c.name).c_str());
    }
    fs::path archive = m_dir / "all.zip";
    fs::path out = m_dir / "out";
    CKSCompress zip;
    ASSERT_EQ(zip.PackFile(&files, archive.c_str()), 1);
    ASSERT_EQ(zip.UnPackFile(archive.c_str(), out.c_str()), 1);
    EXPECT_TRUE(Shown().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFile(out / c.name), c.data);
        // DOS times keep even seconds: 10:20:31 comes back as 10:20:30.
        EXPECT_EQ(MTime(out / c.name), stamp - 1);
    }
}

TEST_F(ZipTest, PackFileFailsWhenAnyFileFails)
{
    WriteFile(m_dir / "good", "good");
    // A folder can be opened for reading but not read, so it gives a read error whatever rights
    // the user running the test has.
    fs::create_directories(m_dir / "folder");
    const std::string good = (m_dir / "good").string();
    const std::string folder = (m_dir / "folder").string();
    const std::string missing = (m_dir / "missing").string();
    const std::string archive = (m_dir / "out.zip").string();
    // The parent folder does not exist, so the archive cannot be created even though its source is
    // good.
    const std::string unwritable = (m_dir / "no-such-dir" / "out.zip").string();
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string archive;
        std::string text;
    } cases[] = {
        // A source that cannot be opened ends the whole archive.
        {"missing source", {good, missing, good}, archive, kTextOpenFailed},
        // A read error in an early file used to leave the result at 1.
        {"unreadable first source", {folder, good}, archive, FormatText(kTextReadError, folder.c_str()).str()},
        {"unreadable last source", {good, folder}, archive, FormatText(kTextReadError, folder.c_str()).str()},
        {"archive cannot be created", {good}, unwritable, FormatText(kTextWriteError, unwritable.c_str()).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        CStringList files;
        for (const auto& f : c.files)
            files.AddTail(f.c_str());
        CKSCompress zip;
        EXPECT_EQ(zip.PackFile(&files, c.archive.c_str()), 0);
        // Exactly one text is expected per failure, so a failing source must not be followed by a
        // second, more general message.
        EXPECT_EQ(Shown(), std::vector<std::string>{c.text});
        // The wait cursor must be released on the failure paths too, not just after success.
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    }
}

// The archive is built aside and takes its name only when whole: a failure
// leaves the archive of that name as it was, and no half-built file behind.
TEST_F(ZipTest, AFailedPackFileKeepsTheArchiveItWouldReplace)
{
    WriteFile(m_dir / "good", "good");
    WriteFile(m_dir / "newer", "newer");
    fs::create_directories(m_dir / "folder");
    const std::string archive = (m_dir / "out.zip").string();
    CKSCompress zip;
    ASSERT_EQ(zip.PackFile((m_dir / "good").c_str(), archive.c_str()), 1);
    const std::string before = ReadFile(archive);
    // Taken after the first archive exists, so the tree includes out.zip. Comparing against it
    // later reveals any temporary file left next to the archive.
    const std::vector<std::string> tree = ListTree(m_dir);
    const struct {
        const char* name;
        std::string failing;
    } cases[] = {
        {"missing source", (m_dir / "missing").string()},
        {"unreadable source", (m_dir / "folder").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStringList files;
        // The readable file comes first, so the failure strikes after a good source has already
        // been listed ahead of it.
        files.AddTail((m_dir / "newer").c_str());
        files.AddTail(c.failing.c_str());
        EXPECT_EQ(zip.PackFile(&files, archive.c_str()), 0);
        EXPECT_EQ(ReadFile(archive), before);
        EXPECT_EQ(ListTree(m_dir), tree);
    }
    // After the failures a good run must still replace the archive. The tree stays equal because
    // out.zip changes its contents, not its name.
    ASSERT_EQ(zip.PackFile((m_dir / "newer").c_str(), archive.c_str()), 1);
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{StoredEntryName((m_dir / "newer").c_str()).str()});
    EXPECT_EQ(ListTree(m_dir), tree);
}

// ---- UnPackFile and GetFilesFromZip ---------------------------------------

TEST_F(ZipTest, ArchivesOfTheZipProgramUnpackUnderTheirBaseNames)
{
    if (!HaveProgram("zip"))
        GTEST_SKIP() << "zip not installed";
    fs::create_directories(m_dir / "d" / "sub");
    WriteFile(m_dir / "d" / "a.txt", ScriptText(5000));
    WriteFile(m_dir / "d" / "sub" / "b.txt", RandomBytes(3000));
    // With -r the program also stores entries for the folders d/ and d/sub/, which gives the test
    // folder entries to drop.
    auto [status, output] = RunShell("cd " + m_dir.string() + " && zip -q -9 -r made.zip d");
    ASSERT_EQ(status, 0) << output;

    CKSCompress zip;
    fs::path out = m_dir / "out";
    ASSERT_EQ(zip.UnPackFile((m_dir / "made.zip").c_str(), out.c_str()), 1);
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadFile(out / "a.txt"), ReadFile(m_dir / "d" / "a.txt"));
    EXPECT_EQ(ReadFile(out / "b.txt"), ReadFile(m_dir / "d" / "sub" / "b.txt"));
    // Folder entries carry no file, so they are not listed either.
    CStringList names;
    ASSERT_EQ(zip.GetFilesFromZip((m_dir / "made.zip").c_str(), &names), 1);
    auto listed = Names(names);
    // Sorted because the order in which zip walks a folder is not part of what is tested.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ZipTest, EntriesUnpackToTheFolderUnderTheirBaseName)
{
    // Either separator ends a folder part, so "C:\data\a.pro" becomes "a.pro". "./c.txt" is
    // accepted because "." is refused only as the last part.
    const struct {
        std::string entry;
        std::string file;
    } cases[] = {
        {"C:\\data\\a.pro", "a.pro"},
        {"sub/dir/b.txt", "b.txt"},
        {"plain.txt", "plain.txt"},
        {"./c.txt", "c.txt"},
        {"tmp\\~KSCOMP0000001234.tmp", "~KSCOMP0000001234.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        fs::path archive = m_dir / "one.zip";
        MakeArchive(archive, {{c.entry, "payload"}});
        fs::path out = m_dir / "out";
        // Removes the previous case's output; otherwise its file would show up in the listing and
        // the folder would no longer be missing.
        fs::remove_all(out);
        CKSCompress zip;
        CStringList names;
        ASSERT_EQ(zip.GetFilesFromZip(archive.c_str(), &names), 1);
        EXPECT_EQ(Names(names), std::vector<std::string>{c.file});
        // The folder does not exist yet: one level is created.
        ASSERT_EQ(zip.UnPackFile(archive.c_str(), out.c_str()), 1);
        EXPECT_EQ(ListTree(out), std::vector<std::string>{c.file});
        EXPECT_EQ(ReadFile(out / c.file), "payload");
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ZipTest, OnlyOneMissingFolderLevelIsCreated)
{
    fs::path archive = m_dir / "one.zip";
    MakeArchive(archive, {{"a.txt", "a"}, {"b.txt", "b"}});
    CKSCompress zip;
    EXPECT_EQ(zip.UnPackFile(archive.c_str(), (m_dir / "x" / "y").c_str()), 0);
    // Since x is missing, x/y cannot be made and each entry fails to open its file. Two texts for
    // two entries show that unpacking carries on after a failed entry.
    EXPECT_EQ(Shown(), (std::vector<std::string>{kTextOpenWriteFile, kTextOpenWriteFile}));
    EXPECT_FALSE(fs::exists(m_dir / "x"));
}

TEST_F(ZipTest, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    // Most of these contain a ".." part or start with a separator. "." and "a/." fail for lack of
    // a file name, and "dir/../" is refused although it is a folder entry, because the parts are
    // checked regardless of a trailing separator.
    const char* const names[] = {
        "../evil", "/abs", "a/../../x", "..", ".", "a/..", "a/.", "..\\evil", "a\\..\\..\\x", "\\abs", "", "dir/../",
    };
    fs::path box = m_dir / "box";
    fs::create_directories(box);
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        m_ui.Clear();
        fs::path archive = m_dir / "bad.zip";
        // The good entry stands before the bad one, so a check made entry by entry during
        // extraction would already have written good.txt.
        MakeArchive(archive, {{"good.txt", "good"}, {bad, "evil"}});
        CKSCompress zip;
        EXPECT_EQ(zip.UnPackFile(archive.c_str(), (box / "target").c_str()), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{FormatText(kTextUnsafeName, bad).str()});
        // An empty box means that not even the target folder was created. It also covers names
        // that climb one level, such as "../evil", which would land in box itself.
        EXPECT_TRUE(ListTree(box).empty());
        EXPECT_FALSE(fs::exists(m_dir / "evil"));
        EXPECT_FALSE(fs::exists(m_dir / "x"));
    }
}

TEST_F(ZipTest, UnPackFileOfSomethingThatIsNoArchive)
{
    WriteFile(m_dir / "garbage", RandomBytes(5000));
    WriteFile(m_dir / "zero", "");
    // A missing file, random bytes and an empty file are treated alike: one text, result 0, and
    // the output folder is not created.
    for (const char* name : {"missing", "garbage", "zero"}) {
        SCOPED_TRACE(name);
        m_ui.Clear();
        CKSCompress zip;
        EXPECT_EQ(zip.UnPackFile((m_dir / name).c_str(), (m_dir / "out").c_str()), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{kTextArchiveNotFound});
        CStringList names;
        EXPECT_EQ(zip.GetFilesFromZip((m_dir / name).c_str(), &names), 0);
        EXPECT_FALSE(fs::exists(m_dir / "out"));
    }
}

TEST_F(ZipTest, ADamagedEntryFailsAndLeavesNoFileBehind)
{
    fs::path archive = m_dir / "damaged.zip";
    std::string bad = ScriptText(20000, 3);
    MakeArchive(archive, {{"bad.txt", bad}, {"good.txt", "still here"}});
    // Flip bytes in the middle of the first entry's deflated data (local header
    // of 30 bytes plus the 7-byte name comes first).
    std::string bytes = ReadFile(archive);
    // Changes bytes 77 to 96 of the archive, which lie 40 to 59 bytes into the deflated data. XOR
    // with a nonzero value guarantees that each of them differs.
    for (size_t i = 37 + 40; i < 37 + 60; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteFile(archive, bytes);

    CKSCompress zip;
    fs::path out = m_dir / "out";
    EXPECT_EQ(zip.UnPackFile(archive.c_str(), out.c_str()), 0);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Damage can surface while inflating or only when closing the entry, where minizip compares
    // the checksum, so either text is correct.
    EXPECT_TRUE(shown[0] == kTextReadEntry || shown[0] == kTextCloseEntry) << shown[0];
    // The partly written bad.txt must be gone, while the entry after it is still unpacked even
    // though the call returns 0.
    EXPECT_EQ(ListTree(out), std::vector<std::string>{"good.txt"});
}

// A link planted in the target folder is not followed: its target stays as it was.
TEST_F(ZipTest, UnPackFileDoesNotFollowALinkInTheFolder)
{
    fs::path out = m_dir / "out";
    fs::create_directories(out);
    WriteFile(m_dir / "victim", "keep");
    fs::create_symlink(m_dir / "victim", out / "x.txt");
    fs::path archive = m_dir / "a.zip";
    MakeArchive(archive, {{"x.txt", "evil"}, {"y.txt", "fine"}});
    CKSCompress zip;
    // The refused link makes the whole call fail, yet y.txt is written as usual.
    EXPECT_EQ(zip.UnPackFile(archive.c_str(), out.c_str()), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{kTextOpenWriteFile});
    EXPECT_EQ(ReadFile(m_dir / "victim"), "keep");
    EXPECT_TRUE(fs::is_symlink(out / "x.txt"));
    EXPECT_EQ(ReadFile(out / "y.txt"), "fine");
    // umask can be read only by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((out / "y.txt").c_str(), &st), 0);
    // Unpacked files must get ordinary permissions: with a mask of 022 this is 0644, not the
    // tighter mode a private temporary file would have.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(ZipTest, NullArgumentsFailWithoutTouchingAnything)
{
    CKSCompress zip;
    CMemFile out;
    char byte = 0;
    // The casts choose the overload; a bare nullptr would fit the list and the path form equally
    // well and not compile.
    EXPECT_EQ(zip.PackFile(static_cast<CStringList*>(nullptr), (m_dir / "a.zip").c_str()), 0);
    EXPECT_EQ(zip.PackFile(static_cast<const char*>(nullptr), (m_dir / "a.zip").c_str()), 0);
    EXPECT_EQ(zip.GetFilesFromZip((m_dir / "a.zip").c_str(), nullptr), 0);
    EXPECT_EQ(zip.UnPackFile(nullptr, m_dir.c_str()), 0);
    EXPECT_EQ(zip.PackData(&byte, 1, nullptr), 0);
    EXPECT_EQ(zip.UnPackData(nullptr, 5, &out), 0);
    // A refused call must not leave a.zip behind, not even an empty one.
    EXPECT_TRUE(ListTree(m_dir).empty());
}

// ---- PackData and UnPackData ----------------------------------------------

TEST_F(ZipTest, MemoryBlocksRoundTripAndLeaveNothingBehind)
{
    TempDirScope tmp(m_dir / "tmp");
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"one byte", "A"},
        {"one chunk", ScriptText(16384)},
        {"script", ScriptText(1 << 20)},
        {"random", RandomBytes(70000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PackData takes a non-const pointer, so the case's own data stays untouched for the
        // comparison below.
        std::string input = c.data;
        CKSCompress zip;
        CMemFile packed;
        ASSERT_EQ(zip.PackData(input.data(), static_cast<DWORD>(input.size()), &packed), 1);
        std::string archive = TakeBytes(packed);

        // A plain archive with one entry named after the scratch file.
        WriteFile(m_dir / "packed.zip", archive);
        auto names = EntryNames(m_dir / "packed.zip");
        ASSERT_EQ(names.size(), 1u);
        // Only the base name is compared, because the stored name also carries the path of the
        // temporary folder.
        EXPECT_TRUE(IsScratchSourceName(EntryBaseName(names[0].c_str()).str())) << names[0];

        CMemFile unpacked;
        ASSERT_EQ(zip.UnPackData(archive.data(), static_cast<DWORD>(archive.size()), &unpacked), 1);
        // For the empty block this also checks that an attached result of length 0 counts as
        // success.
        EXPECT_EQ(TakeBytes(unpacked), c.data);
        EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
    }
    EXPECT_TRUE(Shown().empty());
}

// A block's archive is the one packing a file of the same bytes gives, when the
// file lies where the entry's name says and carries the entry's time stamp.
TEST_F(ZipTest, PackDataWritesWhatPackingTheBlockAsAFileWrites)
{
    TempDirScope tmp(m_dir / "tmp");
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"short", "PRINT \"HELLO\"\r\n"},
        {"two chunks and a bit", ScriptText(2 * 16384 + 100)},
        {"random", RandomBytes(70000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string input = c.data;
        CMemFile packed;
        ASSERT_EQ(CKSCompress().PackData(input.data(), static_cast<DWORD>(input.size()), &packed), 1);
        const std::string archive = TakeBytes(packed);
        // The fixed part of a local file header is 30 bytes, and the offsets read below lie inside
        // it.
        ASSERT_GT(archive.size(), 30u);
        ASSERT_EQ(archive.compare(0, 4, "PK\x03\x04"), 0);
        // Reads a little-endian 16-bit field. The cast to unsigned char keeps bytes of 0x80 and
        // above from being sign-extended into the upper bits.
        const auto word = [&archive](size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(archive[at])) |
                   static_cast<unsigned>(static_cast<unsigned char>(archive[at + 1])) << 8;
        };
        // The header holds the time at offset 10 and the date at 12. With the date in the high
        // half the value has the layout that FromDosDateTime expects.
        const DWORD dosDate = word(10) | word(12) << 16;
        // The name length is at offset 26 and the name follows the fixed header. The "/" is put
        // back because stored names lose it.
        const fs::path source = "/" + archive.substr(30, word(26));
        // The name must describe a file two levels below tmp: a scratch folder, then the file.
        // This also guards the create and remove calls further down, which act on that path.
        ASSERT_EQ(source.parent_path().parent_path(), m_dir / "tmp") << source;

        fs::create_directories(source.parent_path());
        WriteFile(source, c.data);
        struct timespec times[2] {};
        // The access time is left alone; only the modification time matters, because the stamp in
        // the archive is derived from it.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = kszip::FromDosDateTime(dosDate);
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        ASSERT_EQ(CKSCompress().PackFile(source.c_str(), (m_dir / "file.zip").c_str()), 1);
        // The archives must match byte for byte, so the same name, time stamp, compression and
        // headers are all required.
        EXPECT_TRUE(ReadFile(m_dir / "file.zip") == archive);
        // Clears the folder made here, so that the next case starts with an empty tmp.
        fs::remove_all(source.parent_path());
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ZipTest, UnPackDataRefusesWhatPackDataNeverMakes)
{
    TempDirScope tmp(m_dir / "tmp");
    fs::path archive = m_dir / "a.zip";
    const struct {
        const char* name;
        std::vector<Entry> entries;  // none: the bytes are not an archive at all
        std::vector<std::string> texts;
    } cases[] = {
        {"not an archive", {}, {}},
        {"no entries", {}, {kTextNoEntries}},
        {"only a folder", {{"dir/", ""}}, {kTextNoEntries}},
        {"climbing name", {{"../evil", "evil"}}, {FormatText(kTextUnsafeName, "../evil").str()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        std::string bytes = RandomBytes(300);
        // An empty entry list has two meanings in the table, so the case is told apart by name:
        // random bytes for "not an archive", a real archive without entries for "no entries".
        if (std::string(c.name) != "not an archive") {
            MakeArchive(archive, c.entries);
            bytes = ReadFile(archive);
        }
        CKSCompress zip;
        CMemFile out;
        EXPECT_EQ(zip.UnPackData(bytes.data(), static_cast<DWORD>(bytes.size()), &out), 0);
        // On failure nothing may be attached to out, so the caller has no buffer to detach or
        // free.
        EXPECT_EQ(out.GetLength(), 0u);
        EXPECT_EQ(Shown(), c.texts);
        EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
        EXPECT_FALSE(fs::exists(m_dir / "evil"));
    }
}

// Flips bytes inside the deflated data of the entry whose local header is the
// `index`th (from 0) of the archive.
void DamageEntry(const fs::path& archive, int index)
{
    std::string bytes = ReadFile(archive);
    size_t at = 0;
    // Searches on from 4 bytes past the previous signature, so index 1 ends at the second header.
    // The explicit length 4 states the size of the signature.
    for (int i = 0; i <= index; ++i)
        at = bytes.find(std::string("PK\x03\x04", 4), i == 0 ? 0 : at + 4);
    ASSERT_NE(at, std::string::npos);
    // The deflated data starts after the 30-byte header and the name, which counts on a header
    // without an extra field. The entry needs at least 60 deflated bytes, or the damage would land
    // outside it; this is why the damaged cases use 20000 bytes of text.
    const size_t nameLength = static_cast<unsigned char>(bytes[at + 26]) | static_cast<unsigned char>(bytes[at + 27]) << 8;
    const size_t data = at + 30 + nameLength;
    for (size_t i = data + 40; i < data + 60; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteFile(archive, bytes);
}

// The bytes of an archive of these entries, the entry of index `damaged` damaged
// (-1: none).
std::string ArchiveBytes(const fs::path& path, const std::vector<Entry>& entries, int damaged)
{
    // Writes the archive afresh on each call, so damage from an earlier case does not carry over.
    MakeArchive(path, entries);
    if (damaged >= 0)
        DamageEntry(path, damaged);
    return ReadFile(path);
}

// The first file entry comes back from memory; what follows it is never read.
TEST_F(ZipTest, UnPackDataReadsTheFirstFileEntryOnly)
{
    TempDirScope tmp(m_dir / "tmp");
    // Entries with the same base name must not overwrite one another, a leading folder entry is
    // passed over, and an empty first file is a valid result rather than a reason to take the next
    // entry.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        int damaged;  // index of an entry to damage, -1 for none
        std::string expected;
    } cases[] = {
        {"same base name", {{"a/x.txt", "first"}, {"b/x.txt", "second"}}, -1, "first"},
        {"folder first", {{"dir/", ""}, {"dir/f", "data"}, {"g", "other"}}, -1, "data"},
        {"later entry damaged", {{"x.txt", "first"}, {"bad.txt", ScriptText(20000, 3)}}, 1, "first"},
        {"empty first", {{"e", ""}, {"f", "full"}}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ArchiveBytes(m_dir / "a.zip", c.entries, c.damaged);
        CKSCompress zip;
        CMemFile out;
        // The archive whose second entry is damaged succeeds as well, which shows that the call
        // stops after the first file entry.
        ASSERT_EQ(zip.UnPackData(bytes.data(), static_cast<DWORD>(bytes.size()), &out), 1);
        EXPECT_EQ(TakeBytes(out), c.expected);
        EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
    }
    EXPECT_TRUE(Shown().empty());
}

// A small block that inflates beyond the ceiling is refused, as is a first entry
// whose data does not inflate cleanly.
TEST_F(ZipTest, UnPackDataRefusesAnEntryBeyondItsCeilingOrDamaged)
{
    TempDirScope tmp(m_dir / "tmp");
    // The first case is a single byte over the 64 MiB limit, the smallest size that must be
    // refused. The second damages the entry that would be returned, so the good one behind it must
    // not be used instead.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        int damaged;
        std::vector<std::string> texts;
    } cases[] = {
        {"beyond the ceiling", {{"big", std::string(CKSCompress::kMaxUnpackedData + 1, '\0')}}, -1, {kTextTooLarge}},
        {"damaged first", {{"bad.txt", ScriptText(20000, 3)}, {"good", "good"}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        std::string bytes = ArchiveBytes(m_dir / "a.zip", c.entries, c.damaged);
        CKSCompress zip;
        CMemFile out;
        EXPECT_EQ(zip.UnPackData(bytes.data(), static_cast<DWORD>(bytes.size()), &out), 0);
        EXPECT_EQ(out.GetLength(), 0u);
        auto shown = Shown();
        // The damaged case leaves texts empty in the table because two different messages are
        // acceptable there.
        if (c.damaged < 0) {
            EXPECT_EQ(shown, c.texts);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0] == kTextReadEntry || shown[0] == kTextCloseEntry) << shown[0];
        }
        EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
    }
}

// Both memory forms work in memory: no temporary folder is needed, and none
// is made or written to.
TEST_F(ZipTest, MemoryFormsWithoutATemporaryFolder)
{
    TempDirScope tmp(m_dir / "tmp");
    const std::string missing = (m_dir / "missing").string();
    // The first pass points TMPDIR at a folder that does not exist, the second at one that does.
    // The scope object above restores the original value at the end.
    for (const std::string& folder : {missing, (m_dir / "tmp").string()}) {
        SCOPED_TRACE(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
        std::string data = "text";
        CKSCompress zip;
        CMemFile packed;
        ASSERT_EQ(zip.PackData(data.data(), static_cast<DWORD>(data.size()), &packed), 1);
        std::string archive = TakeBytes(packed);
        CMemFile unpacked;
        EXPECT_EQ(zip.UnPackData(archive.data(), static_cast<DWORD>(archive.size()), &unpacked), 1);
        EXPECT_EQ(TakeBytes(unpacked), data);
        EXPECT_TRUE(Shown().empty());
    }
    // Creating the missing folder on demand would be wrong as well, even if the results were
    // correct.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
}

// Round trips of distinct blocks; true when every one came back whole.
static bool RoundTrips(unsigned seed, int count)
{
    for (int i = 0; i < count; ++i) {
        // Every block differs in length and text: seed 1 covers lengths 4037 to 4051 and seed 2
        // starts at 4074. Data that strayed from one worker to another would therefore fail the
        // comparison.
        std::string data = ScriptText(4000 + seed * 37 + static_cast<unsigned>(i), seed * 100 + static_cast<unsigned>(i));
        CKSCompress zip;
        CMemFile packed;
        if (!zip.PackData(data.data(), static_cast<DWORD>(data.size()), &packed))
            return false;
        std::string archive = TakeBytes(packed);
        CMemFile unpacked;
        if (!zip.UnPackData(archive.data(), static_cast<DWORD>(archive.size()), &unpacked))
            return false;
        if (TakeBytes(unpacked) != data)
            return false;
    }
    return true;
}

TEST_F(ZipTest, MemoryFormsInSeveralProcessesAtOnceNeverCollide)
{
    TempDirScope tmp(m_dir / "tmp");
    std::vector<pid_t> children;
    for (unsigned p = 0; p < 4; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it runs neither the destructors of this test nor the
        // rest of the test program. Its result travels in the exit status because a failed check
        // in the child would not reach the parent.
        if (pid == 0)
            ::_exit(RoundTrips(p + 1, 15) ? 0 : 1);
        children.push_back(pid);
    }
    // Every child is waited for before the folder is inspected, so none can still be working in
    // it.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
}

TEST_F(ZipTest, MemoryFormsInSeveralThreadsAtOnceNeverCollide)
{
    // TMPDIR is set before the first thread starts and restored after the last is joined, since
    // changing the environment while other threads read it is not safe.
    TempDirScope tmp(m_dir / "tmp");
    std::vector<std::thread> threads;
    // Plain ints give each thread an element of its own to write without a lock; vector<bool>
    // packs its values into shared words, which would be a data race.
    std::vector<int> ok(8, 0);
    for (unsigned t = 0; t < ok.size(); ++t)
        threads.emplace_back([t, &ok] { ok[t] = RoundTrips(t + 10, 15); });
    // Joining makes the results visible to this thread, so ok may be read only afterwards.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(ok, std::vector<int>(ok.size(), 1));
    EXPECT_TRUE(ListTree(m_dir / "tmp").empty());
    EXPECT_TRUE(Shown().empty());
}
