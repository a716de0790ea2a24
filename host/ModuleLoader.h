// Loading one of vantrel's modules: a library beside the program (libVantrelGui.so, and
// from it libVantrelDraw.so) with one entry of C linkage returning the module's table.
#pragma once

#include "GuiModule.h"

#include <string>

// The module `file` from the folder of the running program (/proc/self/exe), never the
// current folder or a search path, so that nobody can slip a library of theirs into the
// process; its entry `entry` called and its table checked for this build's size. Null
// with one line in `error` (the module named and where it was looked for) when it is
// missing, no library, or not this build's. A module loaded is kept until the process
// ends: what it made (a printer's document, Qt's application) may live until then.
const SVantrelGui* LoadModuleBesideProgram(const char* file, const char* entry, std::string& error);

// The same for a module whose entry gives another table: the entry's address, null
// with the reason in `error`; the caller calls it and checks its table's size.
void* LoadModuleEntryBesideProgram(const char* file, const char* entry, std::string& error);
