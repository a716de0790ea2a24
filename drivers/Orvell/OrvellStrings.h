// The string table of the KF3 driver.
#pragma once

#include "afx/afx.h"

HINSTANCE OrvellStrings();

enum : UINT {
    IDS_ORVELL_TABLE_NOT_VALID = 1,
    IDS_ORVELL_TOO_SHORT = 2,
    IDS_ORVELL_NO_COLON = 3,
    IDS_ORVELL_NAME_FIRST = 200,  // 200..206: the name formats of file types 0 to 6
    IDS_ORVELL_DESC_FIRST = 300,  // 300..306: their descriptions
};
