// vantrel wizard <project> <panel> [<tag>]: the point wizard on a project's panel.
// It runs in the GUI module; its usage stays here, so that --help never loads it.
#include "GuiHost.h"
#include "HostCommand.h"

KS_GUI_COMMAND(wizard, kWizardUsage);
