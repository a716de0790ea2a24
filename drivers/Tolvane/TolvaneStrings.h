// The string table of the Tolvane driver: address messages, model names, table
// names and descriptions.
#pragma once

#include "afx/afx.h"

__attribute__((visibility("hidden"))) HINSTANCE TolvaneStrings();

enum : UINT {
    IDS_TOLVANE_TABLE_NOT_VALID = 1,
    IDS_TOLVANE_TOO_SHORT = 2,
    IDS_TOLVANE_MODEL_FIRST = 100,       // 100..103: model names in model order
    IDS_TOLVANE_TABLE_NAME_FIRST = 200,  // 200..211: "%MX Table" ... "%ID Table"
    IDS_TOLVANE_TABLE_DESC_FIRST = 300,  // 300..311: their descriptions
};
