// The string table of the property editors: the texts their pages show.
#pragma once

#include "afx/afx.h"

HINSTANCE AttrimonModule();
// A text of the library's table; empty when it has none.
CString AttrimonString(UINT nID);

enum : UINT {
    IDS_POINT_BROWSER = 18117,
    IDS_NO_POINT_CHOSEN = 18122,
};
