// The string table of the temperature controller driver.
#pragma once

#include "afx/afx.h"

__attribute__((visibility("hidden"))) HINSTANCE CalvettoStrings();

enum : UINT {
    IDS_CALVETTO_TABLE_NOT_VALID = 1,
    IDS_CALVETTO_TOO_SHORT = 2,
    IDS_CALVETTO_TABLE_NAME = 200,
    IDS_CALVETTO_TABLE_DESC = 300,
};
