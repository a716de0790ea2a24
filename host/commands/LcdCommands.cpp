// vantrel lcd: the face of a text panel with the items of an items file, as a picture.
// It runs in the GUI module; its usage stays here, so that --help never loads it.
#include "GuiHost.h"
#include "HostCommand.h"

#ifdef KS_HAVE_LCD
KS_GUI_COMMAND(lcd, kLcdUsage);
#endif
