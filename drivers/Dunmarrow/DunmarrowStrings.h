// The string table of the serial module driver.
#pragma once

#include "afx/afx.h"

HINSTANCE DunmarrowStrings();

enum : UINT {
    IDS_DUNMARROW_TABLE_NOT_VALID = 1,
    IDS_DUNMARROW_TOO_SHORT = 2,
    IDS_DUNMARROW_MODEL_FIRST = 100,  // 100, 101: the two module kinds
    IDS_DUNMARROW_DATA = 200,
    IDS_DUNMARROW_DEVICE,
    IDS_DUNMARROW_DATA_DESC = 300,
    IDS_DUNMARROW_DEVICE_DESC,
};
