// Linked into every test program: the environment the tests expect, set before
// main so that a test program run by hand behaves as it does under CTest.
// Values already set by the caller win.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("KS_DRIVER_DIR", KS_TEST_DRIVER_DIR, 0);
        setenv("KS_PLUGIN_DIR", KS_TEST_BINARY_DIR "/plugins", 0);
        setenv("KS_BUILD_DIR", KS_TEST_BINARY_DIR, 0);
    }
};
const TestEnvironment environment;
}  // namespace

// The leak rules of cmake/lsan.supp, built in, so the test program itself needs
// no environment: leaks owned by system libraries that live for the whole process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libQt6Gui\n"
           "leak:libdbus\n"
           "leak:libglib\n";
}
