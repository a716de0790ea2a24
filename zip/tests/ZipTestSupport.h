// Shared fixture of the compression tests: a private folder per test, archives
// built entry by entry, and the message boxes shown while a test runs.
#pragma once

#include "larkpost/UiServices.h"
#include "zip/bench/ZipSample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zipt {

namespace fs = std::filesystem;

struct Entry {
    std::string name;
    std::string data;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& data);
// An archive written with minizip directly, names exactly as given.
void MakeArchive(const fs::path& path, const std::vector<Entry>& entries);
// The full names of an archive's entries, in order.
std::vector<std::string> EntryNames(const fs::path& path);
// Every file and folder below `root`, relative, sorted.
std::vector<std::string> ListTree(const fs::path& root);
// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> RunShell(const std::string& command);
bool HaveProgram(const char* name);
using zipsample::ScriptText;
using zipsample::TakeBytes;
std::string RandomBytes(size_t bytes, unsigned seed = 1);

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> Shown() const;

    fs::path m_dir;
    ScriptedUiServices m_ui;

private:
    std::unique_ptr<UiServicesScope> m_scope;
};

}  // namespace zipt
