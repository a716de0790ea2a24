// Names that come from a panel or a project must name one file in a folder and
// nothing else.
#pragma once

#include "afx/CString.h"

// Not empty, no separator ("/", "\" or ":"), not "." and no "..".
bool IsBareName(const CString& name);
