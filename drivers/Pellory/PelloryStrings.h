// The string table of the Pellory driver: address messages, model names, table
// names and descriptions.
#pragma once

#include "afx/afx.h"

__attribute__((visibility("hidden"))) HINSTANCE PelloryStrings();

enum : UINT {
    IDS_PELLORY_TABLE_NOT_VALID = 1,
    IDS_PELLORY_TOO_SHORT = 2,
    IDS_PELLORY_MODEL_FIRST = 100,       // 100..101: model names in model order
    IDS_PELLORY_TABLE_NAME_FIRST = 200,  // 200..211: "%MX Table" ... "%ID Table"
    IDS_PELLORY_TABLE_DESC_FIRST = 300,  // 300..311: their descriptions
};
