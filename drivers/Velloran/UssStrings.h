// The string table of the USS drive drivers (slave and master role alike).
#pragma once

#include "afx/afx.h"

HINSTANCE UssStrings();

enum : UINT {
    IDS_USS_TABLE_NOT_VALID = 1,
    IDS_USS_TOO_SHORT = 2,
    IDS_USS_P_TABLE = 200,
    IDS_USS_STW_TABLE,
    IDS_USS_ZSW_TABLE,
    IDS_USS_HSW_TABLE,
    IDS_USS_HIW_TABLE,
    IDS_USS_P_DESC = 300,
    IDS_USS_STW_DESC,
    IDS_USS_ZSW_DESC,
    IDS_USS_HSW_DESC,
    IDS_USS_HIW_DESC,
};
