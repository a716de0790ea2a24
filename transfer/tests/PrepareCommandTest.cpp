// vantrel prepare: the reports as the host sees them, the panel's folder, and a
// clear error with exit code 1 for a panel the project lacks or a failed preparation.
#include "PanelSimSupport.h"
#include "PrepareProject.h"
#include "SampleFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace prepare_project;

// Drives the built command-line program through a shell and checks what a user sees: the exit
// code, the text on either output stream and the folder left behind. The fixture writes a small
// project with a registered driver into a temporary folder and closes the database, so the program
// under test is what opens it next. The runner returns exit code and captured text together, and a
// caller picks the captured stream with a shell redirection. The two memory tests build a much
// larger project of their own.
struct SRun {
    int exitCode;
    std::string out;
};

// The environment variable wins over the compiled-in folder, so the tests can be pointed at
// another build without being rebuilt.
std::string Vantrel()
{
    const char* build = std::getenv("KS_BUILD_DIR");
    return std::string(build ? build : KS_TEST_BINARY_DIR) + "/bin/vantrel";
}

// popen captures standard output only, so streams decides what lands in the result: by default the
// errors are dropped. A path or panel name with a space needs its own quotes in args, because a
// shell splits the line.
SRun RunVantrel(const std::string& args, const char* streams = "2>/dev/null")
{
    const std::string command = Vantrel() + " " + args + " " + streams;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int status = pipe ? pclose(pipe) : -1;
    // A shell that did not exit normally, or could not be started, gives -1, which matches no exit
    // code expected here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class PrepareCommandTest : public testing::Test {
protected:
    // A missing program skips the test instead of failing it; the check comes first, so no
    // database is created for a skipped test.
    void SetUp() override
    {
        if (!fs::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, m_project.c_str()), KSDB_OK);
        RegisterDriver();
        CKSPanelRec panel;
        const UINT status = WriteSmallProject(db, panel, 6);
        // Closed before the status is checked, since a failed assertion leaves SetUp at once and
        // would keep the connection open.
        KSDBDisconnectFromDatabase(db);
        ASSERT_EQ(status, KSDB_OK);
    }

    ScopedRegistry m_registry;
    TempFolder m_work;
    // Built from m_work, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const std::string m_project = m_work / "plant.mdb";
};

TEST_F(PrepareCommandTest, PrintsTheReportsAndWritesTheFolder)
{
    const SRun run = RunVantrel("prepare '" + m_project + "' 'Line 1' '" + (m_work / "out") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string folder = m_work / "out/Line 1";
    EXPECT_EQ(run.out.rfind("information: Preparing panel settings for 'Line 1'\n"
                            "information: Settings for 'Line 1', prepared in file '" + folder + "/DB0002.zdb'\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("information: Prepared database is using "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no progress bar when the output is not a terminal";
    EXPECT_TRUE(fs::exists(folder + "/SUCCESS.OK"));

    const SRun beside = RunVantrel("prepare '" + m_project + "' 'Line 1'");
    EXPECT_EQ(beside.exitCode, 0) << beside.out;
    EXPECT_TRUE(fs::exists(m_work / "Line 1/SUCCESS.OK")) << "by default beside the project";
}

TEST_F(PrepareCommandTest, ErrorsGoToStandardErrorWithExitCodeOne)
{
    struct SCase {
        std::string args;
        int exitCode;
        std::string error;
    };
    const std::vector<SCase> cases = {
        {"'" + m_project + "' Nowhere", 1, "vantrel prepare: no panel 'Nowhere' in " + m_project + "\n"},
        {"'" + m_project + "'", 2, "usage: vantrel prepare <project> <panel> [<folder>]\n"},
        {"'" + (m_work / "missing.mdb") + "' 'Line 1'", 1, "vantrel prepare: " + (m_work / "missing.mdb") + ": "},
    };
    for (const SCase& c : cases) {
        // The order of the redirections matters: standard error is first sent to the pipe, then
        // standard output to nowhere, so only errors are captured.
        const SRun run = RunVantrel("prepare " + c.args, "2>&1 >/dev/null");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(run.out.rfind(c.error, 0), 0u) << run.out;
    }
    // An address the driver refuses: the report on standard output, the verdict on
    // standard error.
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
    const UINT status = WritePoint(db, {"Broken", "F99"}, 6);
    KSDBDisconnectFromDatabase(db);
    ASSERT_EQ(status, KSDB_OK);
    // Both streams share one pipe here. The check for the abort line followed directly by the
    // verdict holds only if the report is flushed before the verdict is written.
    const SRun run = RunVantrel("prepare '" + m_project + "' 'Line 1'", "2>&1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("severe error: Point 'Broken' failed to pack, address 'F99'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("information: Aborted whilst processing panel 'Line 1'\n"
                           "vantrel prepare: the panel 'Line 1' was not prepared\n"),
              std::string::npos)
        << run.out;
}

// A panel whose model holds a megabyte is prepared whole from the command line, not
// cut short at the 64,000 bytes an exchange object starts with.
TEST_F(PrepareCommandTest, LargePanelIsPreparedToItsModelsMemory)
{
    SampleFixture::RegisterSampleProtocols(m_work.Path());
    const std::string large = m_work / "large.mdb";
    ASSERT_EQ(CreateLargeProject(large.c_str(), 3000, 2, 0, nullptr), KSDB_OK);
    const SRun run = RunVantrel("prepare '" + large + "' " + kLargePanel + " '" + (m_work / "out") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("exceeded the panel's memory"), std::string::npos) << run.out;
    const auto points = fs::file_size(fs::path(m_work / "out") / kLargePanel / "DB0000.zdb");
    EXPECT_GT(points, 64000u) << "the project is large enough to show the limit";
}

// A panel too small for its project is still prepared, but the command says so:
// a closing warning that counts what was left out and names the limit, and an exit
// code of its own.
TEST_F(PrepareCommandTest, APanelThatRanOutOfMemoryEndsWithItsOwnExitCode)
{
    SampleFixture::RegisterSampleProtocols(m_work.Path());
    const std::string large = m_work / "large.mdb";
    ASSERT_EQ(CreateLargeProject(large.c_str(), 5000, 2, 0, nullptr), KSDB_OK);
    const SRun run = RunVantrel("prepare '" + large + "' " + kLargePanel + " '" + (m_work / "out") + "'");
    EXPECT_EQ(run.exitCode, 3) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    int discarded = 0;
    for (size_t at = run.out.find("has been discarded\n"); at != std::string::npos;
         at = run.out.find("has been discarded\n", at + 1))
        ++discarded;
    ASSERT_GT(discarded, 0);
    ASSERT_FALSE(run.out.empty());
    // Starts two from the end to step over the closing newline. In "a\nb\n", of 4 characters, the
    // search from 2 finds the newline at 1, and the last line is "b\n".
    const size_t lastLine = run.out.rfind('\n', run.out.size() - 2);
    const std::string last = run.out.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    // The count is expected twice, as the total and as Points, so in this project points are the
    // only records discarded.
    EXPECT_EQ(last, "warning: " + std::to_string(discarded) + " items of panel '" + kLargePanel +
                        "' were discarded, the panel's memory is full (Point " + std::to_string(discarded) +
                        "); over its limit: the record index\n");
    EXPECT_TRUE(fs::exists(fs::path(m_work / "out") / kLargePanel / "SUCCESS.OK"));

    const SRun help = RunVantrel("prepare --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("3 when it completed but the panel's memory was full"), std::string::npos) << help.out;
}

}  // namespace
