// The string table of the protocol information library: the address messages of
// the driver interface and the texts of table and device descriptions.
#pragma once

#include "afx/afx.h"

HINSTANCE DalmireModule();
// A text of the library's table; empty when it has none.
CString DalmireString(UINT nID);

// The line end of the descriptions the library writes.
inline constexpr char kCrLf[] = "\r\n";

enum : UINT {
    IDS_EXTERNAL_DEVICE_PROPERTIES = 1,
    IDS_TABLE_NOT_VALID = 2,
    IDS_ADDRESS_TOO_LONG = 4,
    IDS_ADDRESS_TOO_SHORT = 5,
    IDS_DEVICE_TOO_LONG = 6,
    IDS_DEVICE_TOO_SHORT = 7,
    IDS_ADDRESS_DEFAULTED = 8,
    IDS_ADDRESS_OTHER_TABLE = 9,
    IDS_MAX_BLOCK_SIZE = 253,
    IDS_TABLE_BASE_UNIT = 254,
    IDS_COMPONENT_DECIMAL = 255,
    IDS_COMPONENT_HEX = 256,
    IDS_COMPONENT_OCTAL = 257,
    IDS_OFFSET_RANGE = 258,
    IDS_TABLE_READ_ONLY = 259,
    IDS_COMPONENT_ALPHABETIC = 260,
    IDS_TABLE_WRITE_ONLY = 282,
    IDS_RANGES_NOT_AVAILABLE = 284,
    IDS_RANGE_LINE = 285,
    IDS_RANGES_READ_ONLY = 286,
    IDS_RANGES_WRITE_ONLY = 313,
    IDS_OFFSET_COMPONENTS = 314,
    IDS_DEVICE_ADDRESS_NOT_USED = 315,
};
