// The string table of the I/O module driver.
#pragma once

#include "afx/afx.h"

HINSTANCE WendleStrings();

enum : UINT {
    IDS_WENDLE_TABLE_NOT_VALID = 1,
    IDS_WENDLE_TOO_SHORT = 2,
    IDS_WENDLE_MODEL_FIRST = 100,  // 100..116: the 17 module types
    IDS_WENDLE_DIGITAL_TABLE = 200,
    IDS_WENDLE_ANALOG_TABLE,
    IDS_WENDLE_FLOATING_TABLE,
    IDS_WENDLE_DIGITAL_DESC = 300,
    IDS_WENDLE_ANALOG_DESC,
    IDS_WENDLE_FLOATING_DESC,
};
