// The project database's three layers include one way only: the storage core
// (database/) nothing of the screen objects or of the records that hold them, the
// screen objects (screenobjects/) nothing of those records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The include lines of the folder's own sources (not its sub-folders) that name one
// of the layers above it.
std::vector<std::string> IncludesOfLayersAbove(const fs::path& folder, const std::vector<std::string>& above,
                                               size_t& files)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.rfind("#include", 0) != 0)
                continue;
            for (const std::string& layer : above)
                if (line.find("\"" + layer) != std::string::npos)
                    found.push_back(entry.path().filename().string() + ":" + std::to_string(number) + ": " + line);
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
        const std::vector<std::string> found = IncludesOfLayersAbove(root / layer.folder, layer.above, files);
        EXPECT_GT(files, 10u);
        EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    }
}

}  // namespace
