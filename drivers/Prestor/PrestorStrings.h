// The string table of the numbered-table device driver.
#pragma once

#include "afx/afx.h"

HINSTANCE PrestorStrings();

enum : UINT {
    IDS_PRESTOR_TABLE_NOT_VALID = 1,
    IDS_PRESTOR_TOO_SHORT = 2,
    IDS_PRESTOR_TABLE_FIRST = 200,  // 200..211: the table names in list order
    IDS_PRESTOR_DESC_FIRST = 300,   // 300..311: their descriptions
};
