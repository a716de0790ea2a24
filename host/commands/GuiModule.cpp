// Loading vantrel's GUI module, and the program's side of what runs in it.
#include "GuiHost.h"
#include "ModuleLoader.h"

#include <cstdio>

namespace {

// Loads the GUI module at most once in the process and forwards commands through the table of
// functions it gives. The callers ask LoadGuiModule for that table first and return exit code 1
// without it; the error text is kept beside the pointer so that a later caller can print it too.
struct SLoadedModule {
    const SVantrelGui* gui = nullptr;
    std::string error;
};

SLoadedModule Open()
{
    SLoadedModule loaded;
    loaded.gui = LoadModuleBesideProgram(kGuiModuleFile, kGuiModuleEntry, loaded.error);
    return loaded;
}

}  // namespace

const SVantrelGui* LoadGuiModule(const char* who)
{
    // A local static is set on the first call, so a failed load is remembered as well and not
    // tried again.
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
    // The member pointer picks one function of the table, which may be null.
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
