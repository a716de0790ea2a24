// The string table of the V-series driver: address messages, model names, table
// names and descriptions.
#pragma once

#include "afx/afx.h"

// Only this library reads its texts; the Tolvane driver, which links it, keeps its own.
__attribute__((visibility("hidden"))) HINSTANCE CorranStrings();

enum : UINT {
    IDS_CORRAN_TABLE_NOT_VALID = 1,
    IDS_CORRAN_TOO_SHORT = 2,
    IDS_CORRAN_TWO_P_TABLES = 3,
    IDS_CORRAN_CONTACT_CLOSING = 4,
    IDS_CORRAN_MODEL_FIRST = 100,       // 100..102: model names in model order
    IDS_CORRAN_TABLE_NAME_FIRST = 200,  // 200..211: "M Table" ... "C Table"
    IDS_CORRAN_TABLE_DESC_FIRST = 300,  // 300..311: their descriptions
};
