// vantrel browse <project> <table>: the record browser on a table of a project.
// It runs in the GUI module; its usage stays here, so that --help never loads it.
#include "GuiHost.h"
#include "HostCommand.h"

KS_GUI_COMMAND(browse, kBrowseUsage);
