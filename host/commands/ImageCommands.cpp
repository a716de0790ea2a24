// vantrel image: a picture into a project's image record, and an image record out as a picture.
// It runs in the GUI module; its usage stays here, so that --help never loads it.
#include "GuiHost.h"
#include "HostCommand.h"

#ifdef KS_HAVE_IMAGE
KS_GUI_COMMAND(image, kImageUsage);
#endif
