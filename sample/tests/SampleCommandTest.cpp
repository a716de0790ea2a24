// vantrel sample, run as a separate program: what it prints, how it refuses, and
// that two runs write the same records.
#include "sample/SampleProject.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The exit code is -1 if the program did not start or did not end by itself; the output holds
// standard output and error together.
struct SRun {
    int exitCode;
    std::string output;
};

// KS_BUILD_DIR in the environment takes precedence over the folder compiled into the test.
std::string Vantrel()
{
    const char* build = std::getenv("KS_BUILD_DIR");
    return std::string(build ? build : KS_TEST_BINARY_DIR) + "/bin/vantrel";
}

// The command goes through the shell, so paths in args must already be quoted.
SRun RunVantrel(const std::string& args)
{
    const std::string command = Vantrel() + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    // A line longer than the buffer arrives in pieces of up to 511 characters and is joined again
    // here.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int status = pipe ? pclose(pipe) : -1;
    // The status is a wait status, not the exit code itself. The -1 of a failed popen does not
    // count as a normal exit, so it comes out as -1 too.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Every row of every table, keys and blob, as text: table -> rows in key order.
std::map<std::string, std::vector<std::string>> Contents(const fs::path& file)
{
    std::map<std::string, std::vector<std::string>> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed as well.
        // The caller then gets an empty map.
        sqlite3_close(db);
        return tables;
    }
    std::vector<std::string> names;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const std::string& name : names) {
        sqlite3_stmt* rows = nullptr;
        // Sorting by the first two columns makes the result independent of the order in which the
        // rows were written.
        const std::string select = "SELECT * FROM \"" + name + "\" ORDER BY 1, 2";
        sqlite3_prepare_v2(db, select.c_str(), -1, &rows, nullptr);
        // Creates the entry before any row is read, so an empty table still counts as a table.
        auto& table = tables[name];
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows, c));
                // The byte count keeps zero bytes inside a blob. A NULL column gives a null
                // pointer and no bytes, so it adds nothing.
                row.append(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(rows, c)));
                // The separator keeps column borders visible: "ab" and "c" must not look the same
                // as "a" and "bc".
                row += '\x1f';
            }
            table.push_back(row);
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return tables;
}

// Gives each test an empty folder of its own and removes it afterwards. The process id in its name
// keeps parallel test processes apart, and clearing it first drops what an aborted run with the
// same id left.
class SampleCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        folder = fs::temp_directory_path() / ("sample_command_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Single quotes keep the shell from splitting a path at spaces; a path containing a single
    // quote would not survive this.
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    fs::path folder;
};

// Compares the records of two separate runs, so anything that varies from run to run, such as a
// time or a random value in a record, would show up here.
TEST_F(SampleCommand, TwoRunsWriteEqualRecords)
{
    const fs::path first = folder / "first.mdb";
    const fs::path second = folder / "second.mdb";
    const SRun run = RunVantrel("sample " + Quoted(first));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"wrote ", "CKSPanelRec", "CKSPointRec", "CKSScreenRec", "CKSScreenGroupRec",
                             "CKSScriptRec", "CKSRecipeTemplate", "CKSRecipeRec", "CKSImageRec", "records",
                             "language files: "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
    ASSERT_EQ(RunVantrel("sample " + Quoted(second)).exitCode, 0);

    const auto one = Contents(first);
    const auto two = Contents(second);
    // One table for each of the eight record classes; more tables are allowed.
    EXPECT_GE(one.size(), 8u);
    EXPECT_EQ(one.at("CKSPanelRec").size(), 3u);
    // Compared through a plain bool, so a failure prints the short message instead of both
    // projects' blobs.
    EXPECT_TRUE(one == two) << "the two projects differ";
    EXPECT_TRUE(fs::exists(SampleLanguageFolder(first.string().c_str()) + "/English.lng"));
}

TEST_F(SampleCommand, RefusesAnExistingFileUnlessForced)
{
    const fs::path file = folder / "plant.mdb";
    { std::ofstream(file) << "keep me"; }
    // A log left beside a file that --force replaces must not reach the new project.
    { std::ofstream(folder / "plant.mdb-wal") << "stale"; }
    fs::create_directories(folder / "new.mdb.languages");
    { std::ofstream(folder / "blocked.mdb.languages") << "a file where the language folder goes"; }
    // The cases share one folder and run in order. None of them may change plant.mdb, which is
    // checked after the loop.
    struct Case {
        std::string args;
        int exitCode;
        const char* text;
    } const cases[] = {
        {"sample " + Quoted(file), 1, "exists (use --force to replace it)"},
        {"sample --help", 0, "--force"},
        {"sample", 2, "usage: vantrel sample <project>"},
        {"sample " + Quoted(file) + " --large 10 x 1", 2, "usage:"},
        {"sample " + Quoted(folder) + " --force", 1, "is a folder"},
        {"sample " + Quoted(folder / "new.mdb"), 1, "new.mdb.languages exists (use --force"},
        {"sample " + Quoted(folder / "blocked.mdb") + " --force", 1,
         "blocked.mdb.languages is not a folder: the language files cannot be written there\n"},
    };
    for (const Case& c : cases) {
        const SRun run = RunVantrel(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << "\n" << run.output;
    }
    std::ifstream kept(file);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
    kept.close();

    // A refusal because of the language folder must come before the project file is created.
    EXPECT_FALSE(fs::exists(folder / "new.mdb"));
    EXPECT_FALSE(fs::exists(folder / "blocked.mdb"));
    // Comes last because it replaces the file whose survival was checked above.
    const SRun forced = RunVantrel("sample " + Quoted(file) + " --force");
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_FALSE(fs::exists(folder / "plant.mdb-wal"));
    EXPECT_EQ(Contents(file).at("CKSPanelRec").size(), 3u);
}

// The three numbers after --large are the points, screens and scripts, as the row counts show.
// Unlike the ordinary sample, this run must not report language files.
TEST_F(SampleCommand, WritesALargeProject)
{
    const fs::path file = folder / "large.mdb";
    const SRun run = RunVantrel("sample " + Quoted(file) + " --large 100 5 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto tables = Contents(file);
    EXPECT_EQ(tables.at("CKSPointRec").size(), 100u);
    EXPECT_EQ(tables.at("CKSScreenRec").size(), 5u);
    EXPECT_EQ(tables.at("CKSScriptRec").size(), 3u);
    EXPECT_EQ(run.output.find("language files"), std::string::npos);
}

}  // namespace
