// The string table of the drive driver: address messages, model names, table names
// and descriptions.
#pragma once

#include "afx/afx.h"

HINSTANCE OssaretStrings();

enum : UINT {
    IDS_OSSARET_TABLE_NOT_VALID = 1,
    IDS_OSSARET_TOO_SHORT = 2,
    IDS_OSSARET_MODEL_FIRST = 100,        // 100..104: model names in model order
    IDS_OSSARET_TABLE_NAME_FIRST = 200,   // 200..218: "F Table" ... "U Table"
    IDS_OSSARET_TABLE_DESC_FIRST = 300,   // 300..318: their descriptions
};
