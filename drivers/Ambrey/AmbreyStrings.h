// The string table of the compact controller driver.
#pragma once

#include "afx/afx.h"

HINSTANCE AmbreyStrings();

enum : UINT {
    IDS_AMBREY_TABLE_NOT_VALID = 1,
    IDS_AMBREY_TOO_SHORT = 2,
    IDS_AMBREY_TABLE_FIRST = 200,  // 200..211: the table names in list order
    IDS_AMBREY_DESC_FIRST = 300,   // 300..311: their descriptions
};
