// Loading vantrel's GUI module, and the program's side of what runs in it.
#include "GuiHost.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace {

struct SLoadedModule {
    const SVantrelGui* gui = nullptr;
    std::string error;
};

// The module's path: the program's own folder only, never the current folder or a
// search path, so that nobody can slip a library of theirs into the process.
bool ModulePath(std::string& path, std::string& error)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        error = "the program's own folder cannot be found (/proc/self/exe), so its GUI module is not loaded";
        return false;
    }
    std::string program(buffer, static_cast<size_t>(n));
    program.erase(program.rfind('/') + 1);
    path = program + kGuiModuleFile;
    return true;
}

SLoadedModule Open()
{
    SLoadedModule loaded;
    std::string path;
    if (!ModulePath(path, loaded.error))
        return loaded;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        loaded.error = "this needs vantrel's GUI module " + std::string(kGuiModuleFile) +
                       ", which is not installed beside the program (" + path + ")";
        return loaded;
    }
    // Never closed: what it made (a printer's document, Qt's application) may live
    // until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        loaded.error = "vantrel's GUI module " + path + " cannot be loaded: " + (reason ? reason : "unknown reason");
        return loaded;
    }
    const auto entry = reinterpret_cast<GuiModuleEntryFn>(::dlsym(handle, kGuiModuleEntry));
    const SVantrelGui* gui = entry ? entry() : nullptr;
    if (!gui || gui->size != sizeof(SVantrelGui)) {
        loaded.error = "vantrel's GUI module " + path + " belongs to another build of vantrel";
        return loaded;
    }
    loaded.gui = gui;
    return loaded;
}

}  // namespace

const SVantrelGui* LoadGuiModule(const char* who)
{
    static const SLoadedModule loaded = Open();
    if (!loaded.gui)
        std::fprintf(stderr, "%s: %s\n", who, loaded.error.c_str());
    return loaded.gui;
}

int RunGuiCommand(const char* name, GuiCommandFn SVantrelGui::*entry, const std::vector<std::string>& args)
{
    const std::string who = std::string("vantrel ") + name;
    const SVantrelGui* gui = LoadGuiModule(who.c_str());
    if (!gui)
        return 1;
    if (!(gui->*entry)) {
        std::fprintf(stderr, "%s: this vantrel's GUI module was built without it\n", who.c_str());
        return 1;
    }
    return (gui->*entry)(args);
}

int RunDriverSheet(CProtocolInfo& driver)
{
    const SVantrelGui* gui = LoadGuiModule("vantrel driver sheet");
    return gui ? gui->runDriverSheet(driver) : 1;
}

int RunHostWindow(const std::string& project)
{
    const SVantrelGui* gui = LoadGuiModule("vantrel");
    return gui ? gui->runHostWindow(project) : 1;
}

int RunScreenPrint(const std::vector<std::string>& args) { return RunGuiCommand("screen print", &SVantrelGui::screenPrint, args); }
