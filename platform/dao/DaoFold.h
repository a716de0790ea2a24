// The database's case folding of key text, for code that keys names in memory the
// way the project's tables compare them.
#pragma once

#include "afx/CString.h"

#include <string>

// The text with every Windows-1252 letter folded as the key columns fold it, so that
// two names equal without regard to case give equal texts.
CString DaoFoldNoCase(const char* text);
// The same folding in place, over the bytes of text from `from` on.
void DaoFoldNoCaseInPlace(std::string& text, size_t from = 0);
