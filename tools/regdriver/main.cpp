// regdriver: registers protocol drivers, as regsvr32 did: loads each named driver
// library and calls its DllRegisterServer, which writes the driver's protocol
// entries into the registry ($KS_REGISTRY_DIR).
#include "protocolinfo/DriverLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "Usage: regdriver <driver>...\n"
                 "  <driver> is a registered driver name (\"Ossaret.dll\" loads libOssaret.so from the\n"
                 "  driver folder: $KS_DRIVER_DIR, else <program folder>/../drivers) or the path of a\n"
                 "  driver library. Entries are written to the registry in $KS_REGISTRY_DIR.\n");
}

// A path (it holds a "/") is opened as given, made absolute so the library search
// path never plays a part; anything else must be a bare driver name.
void* OpenDriver(const char* argument, std::string& error)
{
    if (!std::strchr(argument, '/')) {
        CString reason;
        void* handle = LoadDriverLibrary(argument, &reason);
        error = reason.GetString();
        return handle;
    }
    char* absolute = realpath(argument, nullptr);
    if (!absolute) {
        error = std::string(argument) + ": " + std::strerror(errno);
        return nullptr;
    }
    void* handle = dlopen(absolute, RTLD_NOW | RTLD_LOCAL);
    std::free(absolute);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot open the library";
    }
    return handle;
}

bool Register(const char* argument)
{
    std::string error;
    void* handle = OpenDriver(argument, error);
    if (!handle) {
        std::fprintf(stderr, "regdriver: %s: %s\n", argument, error.c_str());
        return false;
    }
    using RegisterFunction = int (*)();
    auto registerServer = reinterpret_cast<RegisterFunction>(dlsym(handle, "DllRegisterServer"));
    if (!registerServer) {
        std::fprintf(stderr, "regdriver: %s: not a driver (no DllRegisterServer)\n", argument);
        dlclose(handle);
        return false;
    }
    int result = registerServer();
    dlclose(handle);
    if (result != 0) {
        std::fprintf(stderr, "regdriver: %s: DllRegisterServer returned %d\n", argument, result);
        return false;
    }
    std::printf("regdriver: registered %s\n", argument);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage();
        return argc < 2 ? 2 : 0;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = Register(argv[i]) && ok;
    return ok ? 0 : 1;
}
