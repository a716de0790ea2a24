// The string table of the drive driver.
#pragma once

#include "afx/afx.h"

HINSTANCE HarnlowStrings();

enum : UINT {
    IDS_HARNLOW_TABLE_NOT_VALID = 1,
    IDS_HARNLOW_TOO_SHORT = 2,
    IDS_HARNLOW_MODEL_FIRST = 100,  // 100, 101: "Open Loop", "Closed Loop"
    IDS_HARNLOW_MENU_FIRST = 200,   // 200..219: "Menu 1".."Menu 20"
    IDS_HARNLOW_DESC_FIRST = 300,   // 300..319: their descriptions
};
