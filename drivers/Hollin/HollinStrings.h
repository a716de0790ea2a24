// The string table of the PPI driver.
#pragma once

#include "afx/afx.h"

HINSTANCE HollinStrings();

enum : UINT {
    IDS_HOLLIN_TABLE_NOT_VALID = 1,
    IDS_HOLLIN_TOO_SHORT = 2,
    IDS_HOLLIN_MODEL_FIRST = 100,  // 100..107: "212" .. "Other"
    IDS_HOLLIN_TABLE_FIRST = 200,  // 200..208: the table names in list order
    IDS_HOLLIN_DESC_FIRST = 300,   // 300..308: their descriptions
};
