// The string table of the node-box driver.
#pragma once

#include "afx/afx.h"

HINSTANCE MarlockStrings();

enum : UINT {
    IDS_MARLOCK_TABLE_NOT_VALID = 1,
    IDS_MARLOCK_TOO_SHORT = 2,
    IDS_MARLOCK_DATA_TABLE = 200,
    IDS_MARLOCK_DATA_DESC = 300,
};
