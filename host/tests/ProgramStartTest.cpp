// How vantrel starts: its help and its commands over projects never load Qt or the
// GUI module; the module is taken from the program's own folder and nowhere else, and
// a missing or foreign one is one clear line, not a crash.
#include "PanelSimProcess.h"
#include "PanelSimSupport.h"
#include "ModuleLoader.h"
#include "propertyeditors/PointWizard.h"
#include "qtui/QtText.h"
#include "toolmere/StringResources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace programstarttest {

namespace fs = std::filesystem;

const std::string kBin = std::string(KS_TEST_BINARY_DIR) + "/bin";

struct SRun {
    int code = -1;
    std::string out, err;
};

// Runs `program` with `args` in the folder `cwd`, with `extraEnv` ("NAME=value")
// added to this process's environment; waits for its end.
SRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
         const std::vector<std::string>& extraEnv = {})
{
    TempFolder logs;
    const std::string out = logs / "out.txt", err = logs / "err.txt";
    // Everything the child needs is made before the fork: it must not allocate.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnv);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    for (char** entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    envp.push_back(nullptr);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = ForkTiedChild([&] {
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (::chdir(cwd.c_str()) == 0)
            ::execve(argv[0], argv.data(), envp.data());
    });
    ::close(o);
    ::close(e);
    SRun run;
    run.code = WaitProgram(pid);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both are built whenever these tests are (the window's libraries are).
        ASSERT_TRUE(fs::exists(kBin + "/vantrel"));
        ASSERT_TRUE(fs::exists(kBin + "/libVantrelGui.so"));
        ASSERT_FALSE(m_work.Path().empty());
    }

    TempFolder m_work;
};

// The loader names every library it maps (LD_DEBUG=files); neither Qt nor the module
// is among them for the help and the commands without a window, and the module is
// there for a command that draws.
TEST_F(ProgramStartTest, OnlyTheCommandsThatDrawLoadTheGuiModule)
{
    const std::string project = m_work / "road.mdb";
    const struct {
        std::vector<std::string> args;
        bool loadsGui;
    } rows[] = {
        {{"--help"}, false},
        {{"--version"}, false},
        {{"lcd", "--help"}, false},
        {{"render", "--help"}, false},
        {{"screen", "--help"}, false},
        {{"db", "create", project}, false},
        {{"panel", "list", project}, false},
        {{"lcd", "0", "-o", m_work / "face.png"}, true},
    };
    for (const auto& row : rows) {
        const SRun run = RunProgram(kBin + "/vantrel", row.args, m_work.Path(), {"LD_DEBUG=files", "QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(run.code, 0) << row.args[0] << ": " << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        EXPECT_EQ(run.err.find("file=libQt6") != std::string::npos, row.loadsGui) << row.args[0];
        EXPECT_EQ(run.err.find("libVantrelGui.so") != std::string::npos, row.loadsGui) << row.args[0];
    }
}

// The main window starts without the drawing module and the libraries that only the
// commands that draw or print need (printing, the LCD face, the spreadsheet's printed
// list), and without the property editors' pages; the first command that draws loads
// the drawing module.
TEST_F(ProgramStartTest, TheWindowStartsWithoutTheDrawingModule)
{
    const std::string project = m_work / "road.mdb";
    const std::string registry = m_work / "registry";
    fs::create_directories(registry);
    const SRun made = RunProgram(kBin + "/vantrel", {"db", "create", project}, m_work.Path());
    ASSERT_EQ(made.code, 0) << made.err;
    const struct {
        std::vector<std::string> args;
        const char* says;
        bool draws;
    } rows[] = {
        {{project}, "shown\n", false},
        {{"lcd", "0", "-o", m_work / "face.png"}, nullptr, true},
    };
    for (const auto& row : rows) {
        const SRun run = RunProgram(kBin + "/vantrel", row.args, m_work.Path(),
                                    {"LD_DEBUG=files", "QT_QPA_PLATFORM=offscreen", "KS_QUIT_WHEN_SHOWN=1",
                                     "KS_REGISTRY_DIR=" + registry});
        const std::string tail = run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        EXPECT_EQ(run.code, 0) << row.args[0] << ": " << tail;
        if (row.says)
            EXPECT_EQ(run.out, row.says) << tail;
        EXPECT_NE(run.err.find("libVantrelGui.so"), std::string::npos) << row.args[0];
        for (const char* library : {"libVantrelDraw.so", "liblcd.so"})
            EXPECT_EQ(run.err.find(library) != std::string::npos, row.draws) << row.args[0] << " " << library;
        // Nor the property editors' pages, which come when the wizard or an editor first opens.
        for (const char* library : {"libQt6PrintSupport", "libGridellaPrint.so", "libVantrelPages.so", "libAttrimonGui.so",
                                    "libPictorum.so"})
            if (!row.draws)
                EXPECT_EQ(run.err.find(library), std::string::npos) << row.args[0] << " " << library;
    }
    EXPECT_TRUE(fs::exists(m_work / "face.png"));
}

// The commands that print, run through the drawing module as they are first used in a
// process: each writes its PDF file.
TEST_F(ProgramStartTest, ThePrintingCommandsRunInTheDrawingModule)
{
    const std::string project = m_work / "sample.mdb";
    for (const std::vector<std::string>& made :
         {std::vector<std::string>{"sample", project}, {"screen", "add", project, "TextPanel", "Extra"}}) {
        const SRun run = RunProgram(kBin + "/vantrel", made, m_work.Path());
        ASSERT_EQ(run.code, 0) << made[0] << ": " << run.err;
    }
    const struct {
        std::vector<std::string> args;
        std::string written;
    } rows[] = {
        {{"points", "print", project, m_work / "points.pdf", "--panel", "TextPanel"}, m_work / "points.pdf"},
        {{"screen", "print", project, "TextPanel", "Extra", m_work / "screen.pdf"}, m_work / "screen.pdf"},
    };
    for (const auto& row : rows) {
        const SRun run = RunProgram(kBin + "/vantrel", row.args, m_work.Path(), {"LD_DEBUG=files", "QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(run.code, 0) << row.args[0] << ": " << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        EXPECT_NE(run.err.find("libVantrelDraw.so"), std::string::npos) << row.args[0];
        EXPECT_EQ(ReadWhole(row.written).rfind("%PDF-", 0), 0u) << row.written;
    }
}

// The pages module as the window's session loads it when the wizard or an editor first
// opens: from the program's folder (this test program's), this build's table, its
// pages registered (the point wizard with them).
TEST_F(ProgramStartTest, ThePagesModuleLoadsFromTheProgramsFolder)
{
    std::string error;
    const auto entry = reinterpret_cast<PagesModuleEntryFn>(
        LoadModuleEntryBesideProgram(kPagesModuleFile, kPagesModuleEntry, error));
    ASSERT_NE(entry, nullptr) << error;
    const SVantrelPages* pages = entry();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->size, sizeof(SVantrelPages));
    ASSERT_NE(pages->registerPages, nullptr);
    pages->registerPages();
    SetPointWizardFunction(nullptr);
    EXPECT_EQ(LoadModuleEntryBesideProgram("libVantrelNoSuchModule.so", kPagesModuleEntry, error), nullptr);
    EXPECT_NE(error.find("libVantrelNoSuchModule.so, which is not installed beside the program"), std::string::npos)
        << error;
}

// Beside a program and its GUI module without the drawing module, a command that
// draws or prints says which module is missing where, in one line, and writes nothing.
TEST_F(ProgramStartTest, AMissingDrawingModuleIsOneLine)
{
    const std::string bin = m_work / "bin";
    fs::create_directories(bin);
    fs::copy_file(kBin + "/vantrel", bin + "/vantrel");
    fs::copy_file(kBin + "/libVantrelGui.so", bin + "/libVantrelGui.so");
    const std::string project = m_work / "road.mdb";
    const SRun made = RunProgram(bin + "/vantrel", {"db", "create", project}, m_work.Path());
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string missing = "this needs vantrel's GUI module libVantrelDraw.so, which is not installed beside the "
                                "program (" + bin + "/libVantrelDraw.so)\n";
    const struct {
        std::vector<std::string> args;
        std::string written;
    } rows[] = {
        {{"lcd", "0", "-o", m_work / "face.png"}, m_work / "face.png"},
        {{"points", "print", project, m_work / "points.pdf"}, m_work / "points.pdf"},
    };
    for (const auto& row : rows) {
        const SRun run = RunProgram(bin + "/vantrel", row.args, m_work.Path(), {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(run.code, 1) << row.args[0];
        EXPECT_EQ(run.err.rfind("vantrel " + row.args[0]), 0u) << run.err;
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_FALSE(fs::exists(row.written)) << row.written;
    }
}

// A copy of the program in a folder of its own: the help is whole without the module,
// and a command that needs it says which module is missing where, whether or not a
// module lies in the current folder or on the library path.
TEST_F(ProgramStartTest, TheModuleComesFromTheProgramsFolderOnly)
{
    const std::string bin = m_work / "bin", elsewhere = m_work / "elsewhere";
    fs::create_directories(bin);
    fs::create_directories(elsewhere);
    fs::copy_file(kBin + "/vantrel", bin + "/vantrel");
    fs::copy_file(kBin + "/libVantrelGui.so", elsewhere + "/libVantrelGui.so");

    const SRun help = RunProgram(bin + "/vantrel", {"--help"}, elsewhere);
    const SRun builtHelp = RunProgram(kBin + "/vantrel", {"--help"}, elsewhere);
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.out, builtHelp.out);
    EXPECT_NE(help.out.find("  lcd <panel type>"), std::string::npos) << help.out;

    const std::string missing = "vantrel lcd: this needs vantrel's GUI module libVantrelGui.so, which is not installed "
                                "beside the program (" + bin + "/libVantrelGui.so)\n";
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, {"LD_LIBRARY_PATH=" + elsewhere}, {"KS_PLUGIN_DIR=" + elsewhere}}) {
        const SRun run = RunProgram(bin + "/vantrel", {"lcd", "0", "-o", "face.png"}, elsewhere, env);
        EXPECT_EQ(run.code, 1) << (env.empty() ? "" : env[0]);
        EXPECT_EQ(run.err, missing);
        EXPECT_FALSE(fs::exists(elsewhere + "/face.png"));
    }
}

// What lies beside the program under the module's name but is not this program's
// module is refused with the reason, in one line.
TEST_F(ProgramStartTest, AModuleThatIsNotThisProgramsIsRefused)
{
    const std::string bin = m_work / "bin";
    fs::create_directories(bin);
    fs::copy_file(kBin + "/vantrel", bin + "/vantrel");
    const std::string module = bin + "/libVantrelGui.so";
    const struct {
        const char* what;
        std::string from;  // copied in as the module; empty: the bytes below
        const char* bytes;
        const char* reason;
    } rows[] = {
        {"not a library", "", "MZ this is no ELF file\n", "cannot be loaded: "},
        {"a library without the entry", std::string(KS_HOST_TEST_PLUGINS) + "/libHostForeignModule.so", "",
         "belongs to another build of vantrel"},
    };
    for (const auto& row : rows) {
        fs::remove(module);
        if (row.from.empty())
            WriteWhole(module, row.bytes);
        else
            fs::copy_file(row.from, module);
        const SRun run = RunProgram(bin + "/vantrel", {"lcd", "0", "-o", "face.png"}, m_work.Path());
        EXPECT_EQ(run.code, 1) << row.what;
        EXPECT_EQ(run.err.rfind("vantrel lcd: vantrel's GUI module " + module + " ", 0), 0u) << row.what << ": " << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << row.what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << row.what << ": " << run.err;
    }
}

// The command line prints stored texts without Qt; every byte shows as the window's
// own conversion shows it, control characters as visible escapes.
TEST(TerminalTextTest, EveryByteShowsAsTheWindowShowsIt)
{
    for (int byte = 1; byte < 256; ++byte) {
        const char text[] = {'<', static_cast<char>(byte), '>', '\0'};
        EXPECT_EQ(GetAsTerminalText(text), VisibleText(ToQString(text)).toStdString()) << "byte " << byte;
    }
    EXPECT_EQ(GetAsTerminalText("\x1B]0;x\x07\x80\x81\xE9"), "\\x1B]0;x\\x07\xE2\x82\xAC\\x81\xC3\xA9");
}

// What a terminal types comes back as the bytes the window stores for the same
// characters: each byte as the window shows it, typed back, is that byte; a
// character the code page lacks, or text that is no UTF-8, is refused.
TEST(TerminalTextTest, WhatATerminalTypesIsWhatTheWindowStores)
{
    for (int byte = 1; byte < 256; ++byte) {
        const char text[] = {static_cast<char>(byte), '\0'};
        CString back;
        std::string problem;
        ASSERT_TRUE(GetFromTerminalText(ToQString(text).toUtf8().constData(), back, problem)) << byte << problem;
        EXPECT_EQ(back, FromQString(ToQString(text))) << "byte " << byte;
    }
    const struct {
        const char* typed;
        const char* problem;
    } refused[] = {
        {"Kessel_\u4e2d", "the character U+4E2D is not in the project's code page (Windows-1252)"},
        {"\xF0\x9F\x94\xA5", "the character U+1F525 is not in the project's code page (Windows-1252)"},
        {"Bad\xFF", "it is no UTF-8 text"},
        {"\xC3", "it is no UTF-8 text"},
        {"\xC0\xAF", "it is no UTF-8 text"},  // an overlong '/'
        {"\xED\xA0\x80", "it is no UTF-8 text"},  // half of a surrogate pair
    };
    for (const auto& row : refused) {
        CString out("unchanged");
        std::string problem;
        EXPECT_FALSE(GetFromTerminalText(row.typed, out, problem)) << row.typed;
        EXPECT_EQ(problem, row.problem);
        EXPECT_EQ(out, CString("unchanged"));
    }
}

}  // namespace programstarttest
