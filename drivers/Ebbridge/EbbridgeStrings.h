// The string table of the tag reader driver.
#pragma once

#include "afx/afx.h"

HINSTANCE EbbridgeStrings();

enum : UINT {
    IDS_EBBRIDGE_TABLE_NOT_VALID = 1,
    IDS_EBBRIDGE_TOO_SHORT = 2,
    IDS_EBBRIDGE_T_TABLE = 200,
    IDS_EBBRIDGE_C_TABLE,
    IDS_EBBRIDGE_S_TABLE,
    IDS_EBBRIDGE_N_TABLE,
    IDS_EBBRIDGE_T_DESC = 300,
    IDS_EBBRIDGE_C_DESC,
    IDS_EBBRIDGE_S_DESC,
    IDS_EBBRIDGE_N_DESC,
};
