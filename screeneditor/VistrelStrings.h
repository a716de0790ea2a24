// The string table of the graphic screen editor plug-in: captions, prompts and
// tooltips of its commands, summary headers and texts, status pane texts.
#pragma once

#include "afx/AfxStringTable.h"

// The plug-in's own texts; its handle is the plug-in's resource module.
const CModuleStrings& VistrelStrings();
HINSTANCE VistrelResources();
// A text of the table; empty when it has none.
CString VistrelString(UINT id);
// The tooltip of a command: the text after the line break of its string.
CString VistrelTooltip(UINT command);
// The fly-by prompt of a command: the text before the line break.
CString VistrelPrompt(UINT command);
