// The string table of the host-link PLC driver.
#pragma once

#include "afx/afx.h"

HINSTANCE TiberlyStrings();

enum : UINT {
    IDS_TIBERLY_TABLE_NOT_VALID = 1,
    IDS_TIBERLY_TOO_SHORT = 2,
    IDS_TIBERLY_MODEL_FIRST = 100,  // 100, 101: "Single Link Device", "Multi Link Device"
    IDS_TIBERLY_TABLE_FIRST = 200,  // 200..210: the table names in list order
    IDS_TIBERLY_DESC_FIRST = 300,   // 300..310: their descriptions
};
