// CFile share modes and what a refused open leaves behind.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
// Gives each test a fresh 25-byte file. The process id in its name keeps test processes running at
// once off each other's file.
class FileShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = std::filesystem::temp_directory_path() / ("ksfile." + std::to_string(::getpid()) + ".bin");
        // The stream is a temporary, so the bytes are flushed and the file closed before a test
        // opens it.
        std::ofstream(m_path, std::ios::binary) << "twenty-five bytes of data";
    }
    void TearDown() override { std::filesystem::remove(m_path); }
    // Reads through a plain stream rather than CFile, so the result doesn't depend on the class
    // under test. An empty file gives an empty string.
    std::string Contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path m_path;
};
}  // namespace

// A refusal can come from either side: the holder may deny the access the second asks for, or the
// second may deny access the holder already has. A held W followed by R with shareDenyWrite fails
// for the latter reason.
TEST_F(FileShare, SecondOpenFollowsTheFirstOnesShareMode)
{
    struct Case {
        UINT held;
        UINT second;
        bool opens;
    };
    const UINT R = CFile::modeRead, W = CFile::modeWrite, RW = CFile::modeReadWrite;
    const Case cases[] = {
        // Readers that deny writers read side by side and keep writers out.
        {R | CFile::shareDenyWrite, R | CFile::shareDenyWrite, true},
        {R | CFile::shareDenyWrite, R, true},
        {R | CFile::shareDenyWrite, W | CFile::shareDenyWrite, false},
        {R | CFile::shareDenyWrite, W, false},
        {R | CFile::shareDenyWrite, RW | CFile::shareDenyNone, false},
        {R | CFile::shareDenyWrite, R | CFile::shareExclusive, false},
        // A writer keeps readers that deny writing out.
        {W, R | CFile::shareDenyWrite, false},
        {RW | CFile::shareDenyWrite, R | CFile::shareDenyWrite, false},
        {RW | CFile::shareDenyNone, R | CFile::shareDenyWrite, false},
        // Writers that share let each other and plain readers in.
        {RW | CFile::shareDenyNone, W | CFile::shareDenyNone, true},
        {W | CFile::shareDenyNone, R | CFile::shareDenyNone, true},
        {R | CFile::shareExclusive, R | CFile::shareDenyWrite, false},
        {RW | CFile::shareExclusive, W, false},
    };
    for (const Case& c : cases) {
        // Both files live for one pass only, so no hold carries over into the next case.
        CFile first;
        ASSERT_TRUE(first.Open(m_path.c_str(), c.held));
        CFile second;
        CFileException e;
        EXPECT_EQ(second.Open(m_path.c_str(), c.second, &e), c.opens) << std::hex << c.held << " then " << c.second;
        // The cause is looked at only after an expected refusal; a successful open has none to
        // report.
        if (!c.opens)
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    }
}

// The share check has to come before the truncation that modeCreate brings, or a refused open
// would still wipe the holder's data.
TEST_F(FileShare, RefusedCreateLeavesTheHeldFileWhole)
{
    CFile holder;
    ASSERT_TRUE(holder.Open(m_path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    CFile other;
    EXPECT_FALSE(other.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    // The length is asked through the holder while it is still open; the bytes are compared after
    // it closes.
    EXPECT_EQ(holder.GetLength(), 25u);
    holder.Close();
    EXPECT_EQ(Contents(), "twenty-five bytes of data");

    // Once free, a create empties it as before.
    ASSERT_TRUE(other.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    EXPECT_EQ(other.GetLength(), 0u);
    other.Close();
    CFile kept;
    // The create before this left the file empty, so the two bytes written from the start are its
    // whole contents.
    ASSERT_TRUE(kept.Open(m_path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    kept.Write("ab", 2);
    kept.Close();
    EXPECT_EQ(Contents(), "ab");
}

// A device has no contents to empty, yet modeCreate must still open it. No fixture is needed, as
// no temporary file is used.
TEST(File, CreateOnADeviceOpens)
{
    CFile sink;
    ASSERT_TRUE(sink.Open("/dev/null", CFile::modeCreate | CFile::modeWrite));
    sink.Write("x", 1);
}
