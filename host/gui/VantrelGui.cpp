// The entry of vantrel's GUI module: the table the program looks up by name. The
// commands that only draw or print are in the drawing module, loaded from here the
// first time one of them runs.
#include "GuiCommands.h"
#include "ModuleLoader.h"

#include "afx/afx.h"

#include <cstdio>

namespace {
#ifndef KS_HAVE_PLAINVALE
int ScreenPrintNotBuilt(const std::vector<std::string>&)
{
    std::fprintf(stderr, "vantrel screen print: the screen's page needs the simple screen editor, which is not built\n");
    return 1;
}
#endif

struct SLoadedDraw {
    const SVantrelGui* draw = nullptr;
    std::string error;
};

const SLoadedDraw& LoadedDraw()
{
    static const SLoadedDraw loaded = [] {
        SLoadedDraw made;
        made.draw = LoadModuleBesideProgram(kDrawModuleFile, kDrawModuleEntry, made.error);
        return made;
    }();
    return loaded;
}

// The drawing module's table, or null with the reason on standard error after `who`.
const SVantrelGui* DrawModule(const char* who)
{
    const SLoadedDraw& loaded = LoadedDraw();
    if (!loaded.draw)
        std::fprintf(stderr, "%s: %s\n", who, loaded.error.c_str());
    return loaded.draw;
}

// A command of the drawing module, run through its table's entry of the same name.
template <GuiCommandFn SVantrelGui::*entry>
int RunDrawCommand(const char* who, const std::vector<std::string>& args)
{
    const SVantrelGui* draw = DrawModule(who);
    if (!draw)
        return 1;
    if (!(draw->*entry)) {
        std::fprintf(stderr, "%s: this vantrel's drawing module was built without it\n", who);
        return 1;
    }
    return (draw->*entry)(args);
}

#ifdef KS_HAVE_GRIDELLA_PRINT
// Without the drawing module the printed list cannot be made: the printer says why
// when asked to print, after the program has read the sheet into a store of its own.
class CUnavailablePointsPrinter : public CPointsPrinter {
public:
    CPointStore* MakeStore(CSheetOwner*) override { return nullptr; }
    bool Print(const char*, CString& message, long& pages) override
    {
        message = LoadedDraw().error.c_str();
        pages = 0;
        return false;
    }
};

CPointsPrinter* MakePointsPrinter()
{
    const SVantrelGui* draw = LoadedDraw().draw;
    if (draw && draw->makePointsPrinter)
        return draw->makePointsPrinter();
    return new CUnavailablePointsPrinter;
}
#endif

#ifdef KS_HAVE_PLAINVALE
int DrawScreenPrint(const std::vector<std::string>& args)
{
    return RunDrawCommand<&SVantrelGui::screenPrint>("vantrel screen print", args);
}
#endif
#ifdef KS_HAVE_LCD
int DrawLcd(const std::vector<std::string>& args) { return RunDrawCommand<&SVantrelGui::lcd>("vantrel lcd", args); }
#endif
#ifdef KS_HAVE_RENDER
int DrawRender(const std::vector<std::string>& args) { return RunDrawCommand<&SVantrelGui::render>("vantrel render", args); }
#endif
#ifdef KS_HAVE_IMAGE
int DrawImage(const std::vector<std::string>& args) { return RunDrawCommand<&SVantrelGui::image>("vantrel image", args); }
#endif
}  // namespace

extern "C" __attribute__((visibility("default"))) const SVantrelGui* VantrelGuiModule()
{
    static const SVantrelGui gui = {
        sizeof(SVantrelGui),
        &ShowHostWindow,
        &ShowDriverSheet,
#ifdef KS_HAVE_GRIDELLA_PRINT
        &MakePointsPrinter,
#else
        nullptr,
#endif
        &RunBrowse,
        &RunWizard,
#ifdef KS_HAVE_PLAINVALE
        &DrawScreenPrint,
#else
        &ScreenPrintNotBuilt,
#endif
#ifdef KS_HAVE_LCD
        &DrawLcd,
#else
        nullptr,
#endif
#ifdef KS_HAVE_RENDER
        &DrawRender,
#else
        nullptr,
#endif
#ifdef KS_HAVE_IMAGE
        &DrawImage,
#else
        nullptr,
#endif
    };
    return &gui;
}
