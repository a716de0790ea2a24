// The string table of the panel-to-panel slave driver.
#pragma once

#include "afx/afx.h"

HINSTANCE TarrowinStrings();

enum : UINT {
    IDS_TARROWIN_TABLE_NOT_VALID = 1,
    IDS_TARROWIN_TOO_SHORT = 2,
    IDS_TARROWIN_REGISTERS = 200,
    IDS_TARROWIN_BITS,
    IDS_TARROWIN_REGISTERS_DESC = 300,
    IDS_TARROWIN_BITS_DESC,
};
