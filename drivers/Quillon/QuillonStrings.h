// The string table of the smart relay driver: address messages, model names,
// table names and table descriptions.
#pragma once

#include "afx/afx.h"

HINSTANCE QuillonStrings();

enum : UINT {
    IDS_QUILLON_TABLE_NOT_VALID = 6,
    IDS_QUILLON_TOO_SHORT = 8,
    IDS_QUILLON_MODEL_FIRST = 100,       // 100..102: model names in model order
    IDS_QUILLON_TABLE_NAME_FIRST = 200,  // 200..233: "T Table" ... "AQ Table", in table-code order
    IDS_QUILLON_TABLE_DESC_FIRST = 300,  // 300..333: their descriptions
};
