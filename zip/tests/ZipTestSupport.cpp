// Fixture and helpers of the compression tests.
#include "ZipTestSupport.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/wait.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace zipt {

// A file that can't be opened gives an empty string, the same result as an empty file.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The ASSERT macros need a void function and, on failure, leave only this helper; the calling test
// carries on unless it checks for the failure itself.
void MakeArchive(const fs::path& path, const std::vector<Entry>& entries)
{
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the central directory, without which readers can't find the entries added
    // above.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::vector<std::string> EntryNames(const fs::path& path)
{
    std::vector<std::string> names;
    unzFile uf = unzOpen(path.c_str());
    if (!uf)
        return names;
    // Any result other than UNZ_OK ends the walk, be it the end of the list or an error, and the
    // names gathered so far are returned.
    for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
        unz_file_info info{};
        char name[1024] = {};
        unzGetCurrentFileInfo(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(uf);
    return names;
}

std::vector<std::string> ListTree(const fs::path& root)
{
    std::vector<std::string> names;
    // The directory iterator would throw on a missing root; this way it counts as an empty tree.
    if (!fs::exists(root))
        return names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no specified order, so sorting is what lets callers compare against
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::pair<int, std::string> RunShell(const std::string& command)
{
    std::string output;
    // popen hands over standard output only; the redirection adds error output to the same text.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, output};
    char buffer[4096];
    size_t n;
    // Reading to the end before pclose keeps a talkative command from blocking on a full pipe
    // while it is being waited for.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        output.append(buffer, n);
    int status = ::pclose(p);
    // pclose returns a wait status, not the exit code: exit 3 arrives as 768 and is unpacked to 3.
    // A command ended by a signal gives -1, as does a failed popen.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

bool HaveProgram(const char* name)
{
    return RunShell(std::string("command -v ") + name).first == 0;
}

std::string RandomBytes(size_t bytes, unsigned seed)
{
    // The standard fixes this generator's sequence, so a given seed and length yield the same
    // bytes on each run.
    std::mt19937 rng(seed);
    std::string data(bytes, '\0');
    for (auto& c : data)
        c = static_cast<char>(rng());
    return data;
}

void ZipTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests carry slashes in their names, which would nest folders: "A/B.C/0"
    // becomes "A_B.C_0".
    for (auto& c : name)
        if (c == '/')
            c = '_';
    m_dir = fs::path(KS_TEST_BINARY_DIR) / "zip_tests" / name;
    // A failed test leaves its folder behind, so anything from an earlier run is cleared before
    // this one starts.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_scope = std::make_unique<UiServicesScope>(m_ui);
}

void ZipTest::TearDown()
{
    // The scope is built on m_ui and is released first, while m_ui still exists; m_ui is declared
    // ahead of it, so member destruction keeps the same order.
    m_scope.reset();
    if (!HasFailure())
        fs::remove_all(m_dir);
}

std::vector<std::string> ZipTest::Shown() const
{
    std::vector<std::string> texts;
    for (const auto& t : m_ui.Texts())
        texts.push_back(t.str());
    return texts;
}

}  // namespace zipt
