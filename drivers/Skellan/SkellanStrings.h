// The string table of the Quarnet TCP driver: address messages, model names, table
// names and descriptions of both register layouts.
#pragma once

#include "afx/afx.h"

__attribute__((visibility("hidden"))) HINSTANCE SkellanStrings();

enum : UINT {
    IDS_SKELLAN_TABLE_NOT_VALID = 1,
    IDS_SKELLAN_TOO_SHORT = 2,
    IDS_SKELLAN_MODEL_FIRST = 100,       // 100..101: model names in model order
    IDS_SKELLAN_TABLE_NAME_FIRST = 200,  // 200..217: the four plain tables, then the fourteen Harlo ones
    IDS_SKELLAN_TABLE_DESC_FIRST = 300,  // 300..317: their descriptions
};
