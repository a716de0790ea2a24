// The entry of vantrel's drawing module: the commands that draw or print without a
// window, loaded by the GUI module the first time one of them runs.
#include "GuiCommands.h"

extern "C" __attribute__((visibility("default"))) const SVantrelGui* VantrelDrawModule()
{
    static const SVantrelGui draw = {
        sizeof(SVantrelGui),
        nullptr,
        nullptr,
#ifdef KS_HAVE_GRIDELLA_PRINT
        &MakeGridPointsPrinter,
#else
        nullptr,
#endif
        nullptr,
        nullptr,
#ifdef KS_HAVE_PLAINVALE
        &RunScreenPrintPage,
#else
        nullptr,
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
    return &draw;
}
