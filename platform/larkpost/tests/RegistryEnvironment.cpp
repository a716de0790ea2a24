// Every test of this program starts with a private, empty registry folder, so that
// nothing reads or writes the registry of the person running the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateRegistry : public testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/ks_registry_XXXXXX";
        m_path = mkdtemp(pattern);
        setenv("KS_REGISTRY_DIR", m_path.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_path); }

private:
    std::string m_path;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new PrivateRegistry);

}  // namespace
