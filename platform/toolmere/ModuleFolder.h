// Where the suite's run-time modules (drivers, editor plug-ins) are found, and the
// rule that a module is named by a bare name only.
#pragma once

#include "afx/CString.h"

// The folder of the running program.
CString GetProgramFolder();
// The folder named by the environment variable when set, else <program>/../<sibling>;
// no trailing slash.
CString GetModuleFolder(const char* environmentVariable, const char* sibling);
// The module path <folder>/lib<name>.so of a bare name ("Name", also "Name.dll").
// False with the reason when the name is empty or not bare (a separator, "..", a
// leading dot); `kind` names the module in the reason ("driver").
bool GetBareModulePath(const char* name, const CString& folder, const char* kind, CString& path, CString& error);
