// vantrel render: one screen of a graphic panel drawn over the panel's face, as a picture.
// It runs in the GUI module; its usage stays here, so that --help never loads it.
#include "GuiHost.h"
#include "HostCommand.h"

#ifdef KS_HAVE_RENDER
KS_GUI_COMMAND(render, kRenderUsage);
#endif
