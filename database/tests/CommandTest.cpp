// vantrel db: exit codes and texts, run as a separate program.
#include "DbFixture.h"
#include "StrayLog.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {
// Starts the vantrel program through a shell and compares its exit code and text with the expected
// ones. RunVantrel merges both output streams, so a test can look for a message whichever stream
// carried it; the listing test calls std::system instead to keep them apart. The fixture keeps its
// own database at m_path open through m_db, so tests that need a usable project make another file
// in m_dir. Where a test writes records itself, it disconnects before the program runs, because a
// project open elsewhere is refused.
struct CommandRun {
    int exitCode;
    std::string output;
};

std::string Vantrel()
{
    // The environment is asked at run time and takes precedence over the directory compiled in, so
    // one test binary can be pointed at another build tree.
    const char* build = std::getenv("KS_BUILD_DIR");
    return std::string(build ? build : KS_TEST_BINARY_DIR) + "/bin/vantrel";
}

CommandRun RunVantrel(const std::string& args)
{
    // The arguments reach the shell as they are, so callers put quotes around paths and names
    // themselves.
    std::string command = Vantrel() + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    // Lines longer than the buffer arrive in pieces of up to 511 characters and are joined again
    // here. Reading to the end before pclose keeps the program from blocking on a full pipe.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    // A pipe that could not be opened, or a shell that did not exit normally, ends as exit code
    // -1, which no case expects.
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
}  // namespace

class CommandTest : public DbTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so without the program neither the fixture's own setup
        // nor the test body runs.
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        DbTest::SetUp();
    }
};

TEST_F(CommandTest, DbCommands)
{
    const std::string other = m_dir + "/other.mdb";
    const std::string readOnly = m_dir + "/read-only.mdb";
    ASSERT_EQ(KSDBCreateDatabase(readOnly.c_str()), KSDB_OK);
    // Write permission goes only after the database exists, since creating it has to write the
    // file.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // The rows run in order and build on each other: the first creates other.mdb and the second
    // finds it there. The info row after the refused "DELETE ...; DROP ..." still counts 1 record
    // in CKSSystemRec, which shows that neither of the two statements took effect.
    struct Case {
        std::string args;
        int exitCode;
        const char* text;
    } cases[] = {
        {"db create '" + other + "'", 0, "created"},
        {"db create '" + other + "'", 1, "Database already exists. (code 3204)"},
        {"db sql '" + other + "' \"UPDATE CKSSystemRec SET Version='1'\"", 0, "1 records affected"},
        {"db sql '" + other + "' \"DELETE FROM CKSSystemRec; DROP TABLE CKSSystemRec\"", 1,
         "Characters found after end of SQL statement. (code 3142)"},
        {"db info '" + other + "'", 0, "CKSSystemRec             1 records"},
        {"db compact '" + other + "'", 0, "compacted"},
        {"db repair '" + other + "'", 0, "repaired"},
        {"db info '" + m_dir + "/none.mdb'", 1, "Could not find file"},
        {"db compact '" + m_dir + "/none.mdb'", 1, "no such file; nothing was compacted"},
        {"db compact '" + m_dir + "'", 1, "not a file; nothing was compacted"},
        {"db compact '" + readOnly + "'", 1, "read-only; nothing was compacted"},
        {"db info '" + m_path + "'", 1, "already opened exclusively by another user"},  // the fixture holds it
        {"db frobnicate x", 2, "usage: vantrel db create"},
    };
    for (const auto& c : cases) {
        CommandRun run = RunVantrel(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << "\n" << run.output;
    }
}

// A name cannot forge columns or rows, and a damaged point is named while the
// others are still listed.
TEST_F(CommandTest, PointsListingIsOneRowPerPointWhateverTheNames)
{
    const std::string project = m_dir + "/forged.mdb";
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBCreateDatabase(db, project.c_str()), KSDB_OK);
    // The first two tags carry a raw tab and a raw line feed, the characters that separate columns
    // and rows in the listing. Printed unchanged, the first would push "forged" into the Device
    // column.
    for (const char* tag : {"A\tforged", "B\nLine2\tX\tY\tZ\tW", "Broken", "C"}) {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = "P";
        point.m_DeviceName = "D";
        point.m_Address = "F1";
        point.m_DataType = CKSPointRec::eFloat;
        ASSERT_EQ(KSDBWriteRecord(db, &point), KSDB_OK) << tag;
    }
    // Only the blob is overwritten; the row and its TagName column stay, so the program can still
    // say which point it could not read.
    ASSERT_EQ(KSDBExecuteSQL(db, "UPDATE CKSPointRec SET Blob = X'0100' WHERE TagName = 'Broken'", 0), KSDB_OK);
    KSDBDisconnectFromDatabase(db);

    const std::string out = m_dir + "/points.txt";
    const std::string err = m_dir + "/points.err";
    // Each stream gets its own file, so the rows can be compared exactly without the error message
    // mixed in.
    const std::string command = Vantrel() + " points '" + project + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // One unreadable point makes the exit code 1 even though the other three rows are printed.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    // Each row keeps exactly four real tabs for its five columns. A tab or line feed inside a name
    // is written as a backslash and a letter, so the second point stays on one line although its
    // name holds one line feed and four tabs.
    EXPECT_EQ(read(out), "Panel\tTag Name\tDevice\tAddress\tData Type\n"
                         "P\tA\\tforged\tD\tF1\tFloating Point\n"
                         "P\tB\\nLine2\\tX\\tY\\tZ\\tW\tD\tF1\tFloating Point\n"
                         "P\tC\tD\tF1\tFloating Point\n");
    EXPECT_EQ(read(err), "vantrel points: " + project +
                             ": the point 'Broken' of the panel 'P' is damaged and cannot be read\n");
}

TEST_F(CommandTest, PointsAndRecordTables)
{
    const std::string project = m_dir + "/points.mdb";
    ASSERT_EQ(RunVantrel("db create '" + project + "'").exitCode, 0);
    const CommandRun info = RunVantrel("db info '" + project + "'");
    EXPECT_EQ(info.exitCode, 0) << info.output;
    for (const char* table : {"CKSPanelRec              0 records", "CKSPointRec              0 records",
                              "CKSBlockRec              0 records"})
        EXPECT_NE(info.output.find(table), std::string::npos) << table << "\n" << info.output;

    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, project.c_str()), KSDB_OK);
    CKSPanelRec panel;
    panel.m_TagName = "Bob's Line";
    panel.m_PanelType = 7;
    EXPECT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
    for (const char* tag : {"Speed", "Counter"}) {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = "Bob's Line";
        point.m_PanelType = 7;
        // Both points are given the address F42 below, yet the listing is expected to leave the
        // address column empty for the one on the internal device. The std::string makes this a
        // comparison of text, not of pointers.
        point.m_DeviceName = tag == std::string("Speed") ? "Drive" : KS_INTERNAL_DEVICE;
        point.m_Address = "F42";
        point.m_DataType = CKSPointRec::eFloat;
        EXPECT_EQ(KSDBWriteRecord(db, &point), KSDB_OK);
    }
    KSDBDisconnectFromDatabase(db);

    // The panel is asked for in lower case and must still match "Bob's Line". Counter is expected
    // before Speed although Speed was written first. An unknown panel or project gives 1, a
    // missing argument gives 2, and the same usage text asked for with --help gives 0.
    struct Case {
        std::string args;
        int exitCode;
        const char* text;
    } const cases[] = {
        {"points '" + project + "'", 0, "Panel\tTag Name\tDevice\tAddress\tData Type\n"},
        {"points '" + project + "' \"bob's line\"", 0,
         "Bob's Line\tCounter\t__Internal__\t\tFloating Point\nBob's Line\tSpeed\tDrive\tF42\tFloating Point\n"},
        {"points '" + project + "' Nobody", 1, "vantrel points: no panel 'Nobody'"},
        {"points '" + m_dir + "/none.mdb'", 1, "vantrel points: "},
        {"points", 2, "usage: vantrel points <project> [<panel>]"},
        {"points --help", 0, "usage: vantrel points <project> [<panel>]"},
    };
    for (const auto& c : cases) {
        CommandRun run = RunVantrel(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << "\n" << run.output;
    }
}

// The program's help lists every command with one indentation (command lines at two
// spaces, their continuations at four, descriptions at six), and each command answers
// `--help` with its usage and exit code 0.
TEST_F(CommandTest, EveryCommandAnswersHelpAlike)
{
    const CommandRun help = RunVantrel("--help");
    ASSERT_EQ(help.exitCode, 0) << help.output;
    // The 10 is the length of "Commands:" with its line feed. Everything after that heading is
    // taken as the command list, so further text or an empty line at the end of the help would
    // fail the checks below.
    std::istringstream lines(help.output.substr(help.output.find("Commands:\n") + 10));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t text = line.find_first_not_of(' ');
        ASSERT_NE(text, std::string::npos) << "an empty line in the command list";
        EXPECT_TRUE(text == 2 || (text == 4 && line[4] == '[') || text == 6) << "indented by " << text << ": " << line;
        // The name runs from column 2 to the next space: a line "  db create ..." gives "db", and
        // the set folds the several db lines into one entry. Lines that start with '-' or '[' name
        // no command and are passed over.
        if (text == 2 && line[2] != '-' && line[2] != '[')
            names.insert(line.substr(2, line.find(' ', 2) - 2));
    }
    // Without a lower bound, a list that yielded no names would let the loop below pass without
    // running a command.
    EXPECT_GE(names.size(), 10u) << help.output;
    for (const std::string& name : names) {
        const CommandRun run = RunVantrel(name + " --help");
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.output;
        // Searching backwards from position 0 can match only at the start, so the usage must be
        // the very first output.
        EXPECT_EQ(run.output.rfind("usage: vantrel " + name, 0), 0u) << name << "\n" << run.output;
    }
}

// Project files the commands cannot use are refused in one line that says why, and
// are left as they were: another program's database, a path too long for the
// engine, a path that cannot be looked at, a project damaged by a stray log.
TEST_F(CommandTest, UnusableProjectFilesAreRefusedInOneLineThatSaysWhy)
{
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string other = m_dir + "/other.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        // The file is a sound database with a table of its own, so the refusal has to come from
        // what it contains, not from a failure to open it.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Invoices (Number INTEGER); INSERT INTO Invoices VALUES (1)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::string deep = m_dir;
    // Each step adds 61 characters, and each folder name stays short enough for the file system;
    // only the whole path is too long. A start of 20 characters grows to 508, and the file name's
    // 35 more make 543.
    while (deep.size() < 480)
        deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    const std::string tooLong = deep + "/" + std::string(30, 'p') + ".mdb";
    // The link's target is its own name, relative to m_dir, so resolving any path through it never
    // ends and the system reports too many levels.
    std::filesystem::create_directory_symlink("loop", m_dir + "/loop");
    const std::string damaged = m_dir + "/damaged.mdb";
    {
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, damaged.c_str()), KSDB_OK);
        for (int i = 0; i < 200; ++i) {
            CKSTestRec rec(("P" + std::to_string(i)).c_str(), "Panel1", "Dev1");
            ASSERT_EQ(KSDBWriteRecord(db, &rec), KSDB_OK);
        }
        KSDBDisconnectFromDatabase(db);
    }
    // A failed ASSERT in a helper leaves only the helper; this wrapper ends the test too, so no
    // case runs on a file that was not damaged as intended.
    ASSERT_NO_FATAL_FAILURE(PutStrayLogBeside(damaged, m_dir + "/another.mdb"));
    struct Case {
        std::string args;
        std::string text;
        std::string file;  // left byte for byte as it was
    } cases[] = {
        {"db info '" + other + "'", "is not a project database of this suite", other},
        {"db create '" + tooLong + "'", "is too long: ", ""},
        {"db info '" + m_dir + "/loop/p.mdb'", "cannot look at '" + m_dir + "/loop/p.mdb': Too many levels of symbolic links", ""},
        {"db info '" + damaged + "'", "salvages what can still be read", damaged},
    };
    for (const auto& c : cases) {
        // The contents are taken before the run. Cases with an empty file name have no file to
        // compare and check only the exit code and the message.
        const std::string before = c.file.empty() ? "" : bytes(c.file);
        CommandRun run = RunVantrel(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << "\n" << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        if (!c.file.empty())
            EXPECT_TRUE(bytes(c.file) == before) << c.file << " was changed";
    }
    EXPECT_FALSE(std::filesystem::exists(tooLong));
}

// `sample --force` replaces a project only as another writer would: one that is
// open elsewhere (here, by the fixture, as the window holds it) is refused and kept.
TEST_F(CommandTest, SampleForceRefusesAProjectOpenElsewhere)
{
    ASSERT_EQ(Write("Kept", "Panel1", 5), KSDB_OK);
    CommandRun run = RunVantrel("sample '" + m_path + "' --force");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("already opened exclusively by another user"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    ASSERT_TRUE(std::filesystem::exists(m_path));
    // The record written above is still counted through the fixture's handle, so the refused run
    // replaced nothing.
    EXPECT_EQ(Count(), 1u);
    // Once the project is closed, --force replaces it.
    ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
    run = RunVantrel("sample '" + m_path + "' --force");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}
