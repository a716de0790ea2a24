// The string table of the PLC series driver.
#pragma once

#include "afx/afx.h"

HINSTANCE CadwellStrings();

enum : UINT {
    IDS_CADWELL_TABLE_NOT_VALID = 1,
    IDS_CADWELL_TOO_SHORT = 2,
    IDS_CADWELL_TABLE_FIRST = 200,  // 200..211: the table names in list order
    IDS_CADWELL_DESC_FIRST = 300,   // 300..311: their descriptions
};
