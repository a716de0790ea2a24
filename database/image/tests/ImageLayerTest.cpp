// The platform layer stays below the database: no source of platform/ includes a
// header of the database or of anything built on it. The image conversion that
// needs the image record lives with the record (database/imageview).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ImageLayer, ThePlatformIncludesNothingOfTheDatabase)
{
    const fs::path platform = fs::path(KS_TEST_SOURCE_DIR) / ".." / ".." / "platform";
    ASSERT_TRUE(fs::is_directory(platform)) << platform;
    const std::vector<std::string> above = {"database/", "screenobjects/", "transfer/", "renderer/"};
    std::vector<std::string> found;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(platform)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.rfind("#include", 0) != 0)
                continue;
            for (const std::string& folder : above)
                if (line.find("\"" + folder) != std::string::npos)
                    found.push_back(fs::relative(entry.path(), platform).string() + ":" + std::to_string(number) +
                                    ": " + line);
        }
    }
    EXPECT_GT(files, 50u);
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
}

}  // namespace
