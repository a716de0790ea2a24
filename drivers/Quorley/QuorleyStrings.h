// The string table of the message-text slave driver.
#pragma once

#include "afx/afx.h"

HINSTANCE QuorleyStrings();

enum : UINT {
    IDS_QUORLEY_TABLE_NOT_VALID = 1,
    IDS_QUORLEY_TOO_SHORT = 2,
    IDS_QUORLEY_M_TABLE = 200,
    IDS_QUORLEY_M_DESC = 300,
};
