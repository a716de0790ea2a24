// The string table of the property editors: the texts their pages show.
#pragma once

#include "afx/afx.h"

HINSTANCE AttrimonModule();
// A text of the library's table; empty when it has none.
CString AttrimonString(UINT nID);

enum : UINT {
    IDS_POINT_BROWSER = 18117,
    IDS_NO_POINT_CHOSEN = 18122,
    IDS_WIDTH_TOO_SMALL = 18126,
    IDS_WIDTH_TOO_LARGE = 18127,
    IDS_ATTRIBUTE_VALUE = 32787,
    IDS_ATTRIBUTE_MESSAGE = 32788,
    IDS_ATTRIBUTE_TAG = 32789,
    IDS_SELECT_BITMAP = 61304,
    IDS_COLUMN_VALUE = 61305,
    IDS_COLUMN_BITMAP = 61306,
};
