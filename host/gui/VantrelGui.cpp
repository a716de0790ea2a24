// The entry of vantrel's GUI module: the table the program looks up by name.
#include "GuiCommands.h"

#include <cstdio>

namespace {
#ifndef KS_HAVE_PLAINVALE
int ScreenPrintNotBuilt(const std::vector<std::string>&)
{
    std::fprintf(stderr, "vantrel screen print: the screen's page needs the simple screen editor, which is not built\n");
    return 1;
}
#endif
}  // namespace

extern "C" __attribute__((visibility("default"))) const SVantrelGui* VantrelGuiModule()
{
    static const SVantrelGui gui = {
        sizeof(SVantrelGui),
        &ShowHostWindow,
        &ShowDriverSheet,
#ifdef KS_HAVE_GRIDELLA_PRINT
        &MakeGridPointsPrinter,
#else
        nullptr,
#endif
        &RunBrowse,
        &RunWizard,
#ifdef KS_HAVE_PLAINVALE
        &RunScreenPrintPage,
#else
        &ScreenPrintNotBuilt,
#endif
#ifdef KS_HAVE_LCD
        &RunLcd,
#else
        nullptr,
#endif
#ifdef KS_HAVE_RENDER
        &RunRender,
#else
        nullptr,
#endif
#ifdef KS_HAVE_IMAGE
        &RunImage,
#else
        nullptr,
#endif
    };
    return &gui;
}
