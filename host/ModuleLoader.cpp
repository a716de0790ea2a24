// Loading vantrel's modules from the program's own folder.
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// Finds a library in the running executable's folder, opens it and looks up one entry by name.
// ModulePath builds the full path, OpenEntry loads and resolves, and the two public functions
// return the bare address or the checked table behind it.
bool ModulePath(const char* file, std::string& path, std::string& error)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        error = std::string("the program's own folder cannot be found (/proc/self/exe), so its module ") + file +
                " is not loaded";
        return false;
    }
    // readlink writes no terminating zero, so the length comes from its result.
    std::string program(buffer, static_cast<size_t>(n));
    // Keeps the slash: "/opt/app/host" becomes "/opt/app/".
    program.erase(program.rfind('/') + 1);
    path = program + file;
    return true;
}

void* OpenEntry(const char* file, const char* entryName, std::string& path, std::string& error)
{
    if (!ModulePath(file, path, error))
        return nullptr;
    // Tested first so that a missing file gets its own message instead of the loader's.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "this needs vantrel's GUI module " + std::string(file) + ", which is not installed beside the program (" +
                path + ")";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = "vantrel's GUI module " + path + " cannot be loaded: " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    void* entry = ::dlsym(handle, entryName);
    if (!entry)
        error = "vantrel's GUI module " + path + " belongs to another build of vantrel";
    return entry;
}

}  // namespace

void* LoadModuleEntryBesideProgram(const char* file, const char* entryName, std::string& error)
{
    std::string path;
    return OpenEntry(file, entryName, path, error);
}

const SVantrelGui* LoadModuleBesideProgram(const char* file, const char* entryName, std::string& error)
{
    std::string path;
    const auto entry = reinterpret_cast<GuiModuleEntryFn>(OpenEntry(file, entryName, path, error));
    if (!entry)
        return nullptr;
    const SVantrelGui* gui = entry();
    // The size is compared before any other member is used, because a different size means a
    // different layout.
    if (!gui || gui->size != sizeof(SVantrelGui)) {
        error = "vantrel's GUI module " + path + " belongs to another build of vantrel";
        return nullptr;
    }
    return gui;
}
