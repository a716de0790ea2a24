// The string table of the property editors: the texts their pages show.
#pragma once

#include "afx/afx.h"

HINSTANCE AttrimonModule();
// A text of the library's table; empty when it has none.
CString AttrimonString(UINT nID);

enum : UINT {
    IDS_POINT_BROWSER = 18117,
    IDS_NO_POINT_CHOSEN = 18122,
    // The screen and text-screen item pages.
    IDS_WIDTH_ZERO = 18126,
    IDS_WIDTH_TOO_BIG = 18127,
    IDS_ATTRIB_VALUE = 32787,
    IDS_ATTRIB_MESSAGE = 32788,
    IDS_ATTRIB_TAG = 32789,
    IDS_SCRIPT_BROWSER = 61288,
    IDS_IMAGE_BROWSER = 61303,
    IDS_ENTER_SOME_TEXT = 61307,
    IDS_SELECT_BITMAP = 61304,
    IDS_COLUMN_VALUE = 61305,
    IDS_COLUMN_BITMAP = 61306,
};
