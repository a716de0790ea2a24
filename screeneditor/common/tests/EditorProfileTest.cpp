// The editor profile: values under the module's key, defaults for missing ones,
// and no writes from a read-only window.
#include "EditorProfile.h"

#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

class EditorProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/screenedit-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

TEST_F(EditorProfileTest, ReadsWritesAndKeepsReadOnlyWindowsFromWriting)
{
    CEditorProfile profile("Vistrel");
    EXPECT_EQ(profile.Key("Grid"), "Software\\KESTRINE SOLUTIONS\\Vistrel\\Grid");
    EXPECT_EQ(profile.GetInt("Grid", "GridSpace", 10), 10u);
    EXPECT_TRUE(profile.WriteInt("Grid", "GridSpace", 25));
    EXPECT_EQ(profile.GetInt("Grid", "GridSpace", 10), 25u);

    CEditorProfile readOnly("Vistrel");
    readOnly.SetReadOnly(true);
    EXPECT_EQ(readOnly.GetInt("Grid", "GridSpace", 10), 25u);
    EXPECT_FALSE(readOnly.WriteInt("Grid", "GridSpace", 40));
    EXPECT_FALSE(readOnly.WriteInt("Grid", "GridMode", 2));
    DWORD mode = 99;
    EXPECT_FALSE(CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, profile.Key("Grid"), "GridMode", &mode));
    EXPECT_EQ(profile.GetInt("Grid", "GridSpace", 10), 25u);
}

// Writing the value the profile already holds leaves the file as it is (the
// same file, not a rewritten copy); another value is written.
TEST_F(EditorProfileTest, AValueThatStandsIsNotWrittenAgain)
{
    CEditorProfile profile("Vistrel");
    ASSERT_TRUE(profile.WriteInt("Grid", "GridSpace", 25));
    const std::string file = m_dir + "/HKEY_CURRENT_USER.reg";
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t written = inode();
    ASSERT_NE(written, 0u);
    EXPECT_TRUE(profile.WriteInt("Grid", "GridSpace", 25));
    EXPECT_EQ(inode(), written);
    EXPECT_TRUE(profile.WriteInt("Grid", "GridSpace", 26));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(profile.GetInt("Grid", "GridSpace", 10), 26u);
}

}  // namespace
