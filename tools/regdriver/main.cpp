// regdriver: registers protocol drivers, as regsvr32 did: loads each named driver
// library and calls its DllRegisterServer, which writes the driver's protocol
// entries into the registry ($KS_REGISTRY_DIR).
#include "protocolinfo/DriverLibrary.h"
#include "registry/Registry.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// A value the driver meant to write, and whether the registry took it.
struct Written {
    HKEY root;
    CString key;
    CString value;
    Registry::ValueInfo info;
    bool written;
};

bool ReadsBack(const Written& w)
{
    if (!w.written)
        return false;
    if (w.info.kind == Registry::ValueKind::Dword) {
        DWORD number = 0;
        return Registry::GetDword(w.root, w.key, w.value, number) && number == w.info.number;
    }
    CString text;
    return Registry::GetString(w.root, w.key, w.value, text) && text == w.info.text;
}

// DllRegisterServer answers 0 whatever its writes did, so every value it wrote is
// read back; the first one missing names the failure. A driver that wrote nothing
// has not been registered either.
bool CheckWrites(const char* argument, const std::vector<Written>& writes)
{
    if (writes.empty()) {
        std::fprintf(stderr, "regdriver: %s: the driver wrote no registry entry\n", argument);
        return false;
    }
    for (const Written& w : writes) {
        if (ReadsBack(w))
            continue;
        std::fprintf(stderr, "regdriver: %s: cannot write %s\\%s value \"%s\" in %s\n", argument,
                     Registry::RootName(w.root), w.key.GetString(), w.value.GetString(), Registry::Folder().GetString());
        return false;
    }
    return true;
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
    std::vector<Written> writes;
    Registry::ObserveWrites([&](HKEY root, const CString& key, const CString& value, const Registry::ValueInfo& info,
                                bool written) { writes.push_back({root, key, value, info, written}); });
    int result = registerServer();
    Registry::ObserveWrites(nullptr);
    dlclose(handle);
    if (result != 0) {
        std::fprintf(stderr, "regdriver: %s: DllRegisterServer returned %d\n", argument, result);
        return false;
    }
    if (!CheckWrites(argument, writes))
        return false;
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
