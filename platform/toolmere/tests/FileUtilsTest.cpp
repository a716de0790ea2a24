// File patterns, paths, file times, module strings, name conversion, message pump.
#include "toolmere/FileUtils.h"
#include "toolmere/MessagePump.h"
#include "toolmere/StringResources.h"

#include "afx/AfxStringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Builds a small folder of mixed-case names and checks counting, listing order and file times
// against it.
TEST(FileUtils, PatternsIgnoreCaseAndListingsAreSorted)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("ksfiles." + std::to_string(::getpid()));
    fs::create_directories(dir / "sub.idx");
    for (const char* name : {"DB0002.IDX", "db0001.idx", "DB0001.zdb", "Db0003.Idx", "notes"})
        std::ofstream(dir / name) << "x";
    struct Case {
        std::string pattern;
        int count;
    };
    const Case cases[] = {
        {dir.string() + "/*.idx", 3},   // a folder named like a match does not count
        {dir.string() + "\\*.IDX", 3},  // Windows separators are accepted
        {dir.string() + "/*.zdb", 1},
        {dir.string() + "/*.*", 5},     // as on Windows, "*.*" takes names without a dot too
        {dir.string() + "/*", 5},
        {dir.string() + "/*.pro", 0},
        {(dir / "missing").string() + "/*.idx", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountFiles(c.pattern.c_str()), c.count) << c.pattern;
    CStringArray paths;
    ASSERT_EQ(FindFiles((dir.string() + "/*.idx").c_str(), paths), 3);
    // The order ignores case as well. Sorting by plain byte values would put "DB0002.IDX" first
    // and "db0001.idx" last, since capitals come before small letters.
    EXPECT_STREQ(paths[0], (dir / "db0001.idx").c_str());
    EXPECT_STREQ(paths[1], (dir / "DB0002.IDX").c_str());
    EXPECT_STREQ(paths[2], (dir / "Db0003.Idx").c_str());

    // Taken after the files were written, so it is an upper bound for their times. The lower bound
    // of 600 seconds only shows that the time is a recent one.
    FILETIME before = GetCurrentFileTime();
    FILETIME written{7, 7};
    ASSERT_TRUE(GetFileTime(written, (dir / "notes").c_str(), ETimeType::LastWrite));
    EXPECT_LE(AfxUnixFromFileTime(written), AfxUnixFromFileTime(before));
    EXPECT_GT(AfxUnixFromFileTime(written), AfxUnixFromFileTime(before) - 600);
    // The sevens are a marker: a failed call must leave the caller's time as it was.
    FILETIME untouched{7, 7};
    EXPECT_FALSE(GetFileTime(untouched, (dir / "SUCCESS.OK").c_str(), ETimeType::Creation));
    EXPECT_EQ(untouched.dwLowDateTime, 7u);
    fs::remove_all(dir);
}

TEST(FileUtils, FolderParts)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    // The folder part keeps its last separator, so a file name can be appended directly. A name
    // without a separator has an empty folder part, and both slash and backslash count.
    const Case cases[] = {
        {"/opt/ks/Shiploft", "/opt/ks/"}, {"C:\\Tools\\Shiploft.exe", "C:\\Tools\\"}, {"Shiploft", ""},
        {"/", "/"},                       {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetPathFromFullPath(c.path), c.folder) << c.path;
    EXPECT_STREQ(GetCurrentDirectoryAsCString(), fs::current_path().c_str());
}

TEST(StringResources, ModuleStringsAndPreset)
{
    static CModuleStrings module("toolmere_tests", {{59450, "Unable to locate a device for this point."}});
    // The preset shows that an unknown id returns 0 without touching the text, so callers can
    // supply a default beforehand.
    CString text = "preset";
    EXPECT_EQ(ModuleLoadString(&text, 1, module.Handle()), 0);
    EXPECT_STREQ(text, "preset");
    EXPECT_NE(ModuleLoadString(&text, 59450, module.Handle()), 0);
    EXPECT_STREQ(text, "Unable to locate a device for this point.");
    EXPECT_EQ(ModuleLoadString(nullptr, 59450, module.Handle()), 0);
}

TEST(StringResources, NamesAsUtf8)
{
    struct Case {
        const char* text;
        const char* utf8;
    };
    // Byte E9 becomes two UTF-8 bytes and byte 80 three, because its character is U+20AC. Byte 81
    // stays U+0081, which UTF-8 writes as C2 81.
    const Case cases[] = {
        {"CKSPointRec", "CKSPointRec"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},  // the euro sign
        {"\x81", "\xC2\x81"},      // unassigned bytes keep their value
        {"", ""},
    };
    for (const Case& c : cases) {
        // Starting from "stale" proves that the text is replaced, not appended to, even when the
        // input is empty.
        CString out = "stale";
        GetAsUNICODE(out, c.text);
        EXPECT_STREQ(out, c.utf8);
    }
}

TEST(MessagePump, HookRunsWhenInstalled)
{
    ProcessWindowMessages();  // nothing installed: nothing happens
    int pumped = 0;
    // The hook refers to the local counter, so it must be taken out again before this test
    // returns.
    auto previous = SetProcessWindowMessagesHook([&] { ++pumped; });
    ProcessWindowMessages();
    ProcessWindowMessages();
    EXPECT_EQ(pumped, 2);
    SetProcessWindowMessagesHook(previous);
    // With the earlier empty hook back in place, this call must leave the count at 2.
    ProcessWindowMessages();
    EXPECT_EQ(pumped, 2);
}
