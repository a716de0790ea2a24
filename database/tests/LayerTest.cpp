// The layers include one way only: the platform nothing of the database or of what is
// built on it; the project database's storage core (database/) nothing of the screen
// objects or of the records that hold them, the screen objects (screenobjects/)
// nothing of those records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The include lines of the folder's sources (with its sub-folders when `deep`) that
// name one of the layers above it.
std::vector<std::string> IncludesOfLayersAbove(const fs::path& folder, const std::vector<std::string>& above,
                                               bool deep, size_t& files)
{
    std::vector<fs::path> sources;
    if (deep) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            sources.push_back(entry.path());
    } else {
        for (const auto& entry : fs::directory_iterator(folder))
            sources.push_back(entry.path());
    }
    std::vector<std::string> found;
    for (const fs::path& source : sources) {
        const std::string ext = source.extension().string();
        if (!fs::is_regular_file(source) || (ext != ".h" && ext != ".cpp"))
            continue;
        ++files;
        std::ifstream in(source);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.rfind("#include", 0) != 0)
                continue;
            for (const std::string& layer : above)
                if (line.find("\"" + layer) != std::string::npos)
                    found.push_back(fs::relative(source, folder).string() + ":" + std::to_string(number) + ": " + line);
        }
    }
    return found;
}

TEST(StorvikLayers, IncludesRunFromTheRecordsDownToTheStorageCore)
{
    const fs::path root = fs::path(KS_TEST_SOURCE_DIR) / "..";
    const struct {
        const char* folder;
        std::vector<std::string> above;
    } layers[] = {
        {"database", {"screenobjects/", "records/"}},
        {"screenobjects", {"records/"}},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.folder);
        ASSERT_TRUE(fs::is_directory(root / layer.folder));
        size_t files = 0;
        const std::vector<std::string> found = IncludesOfLayersAbove(root / layer.folder, layer.above, false, files);
        EXPECT_GT(files, 10u);
        EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    }
}

// The picture conversion that needs the image record lives with the record
// (database/imageview), so that the platform stays below the database.
TEST(ImageLayer, ThePlatformIncludesNothingOfTheDatabase)
{
    const fs::path platform = fs::path(KS_TEST_SOURCE_DIR) / ".." / "platform";
    ASSERT_TRUE(fs::is_directory(platform)) << platform;
    size_t files = 0;
    const std::vector<std::string> found = IncludesOfLayersAbove(
        platform, {"database/", "screenobjects/", "records/", "transfer/", "renderer/"}, true, files);
    EXPECT_GT(files, 50u);
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
}

}  // namespace
