// The help rule as the screen editors follow it: the host shows the help when it
// takes the request, else the editor opens the system help file itself.
#pragma once

#include "afx/afx.h"

inline constexpr const char* kEditorHelpFile = "Vantrel.chm";

// True when the host took the request.
bool ShowEditorHelp(UINT context);
