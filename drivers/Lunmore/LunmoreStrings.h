// The string table of the register device driver.
#pragma once

#include "afx/afx.h"

HINSTANCE LunmoreStrings();

enum : UINT {
    IDS_LUNMORE_TABLE_NOT_VALID = 1,
    IDS_LUNMORE_TOO_SHORT = 2,
    IDS_LUNMORE_HOLDING = 200,
    IDS_LUNMORE_FLOATING,
    IDS_LUNMORE_HOLDING_DESC = 300,
    IDS_LUNMORE_FLOATING_DESC,
};
