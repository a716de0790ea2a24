// The transfer library's string table: status texts under their own code, the
// progress lines of file transfers and the names of the link's registry values.
#pragma once

#include "afx/afx.h"

// The library's module handle, made current while its texts are loaded.
HINSTANCE FerrydockModule();

// A text of the library's table; false leaves `text` as the caller preset it.
bool FerrydockLoadString(UINT id, CString& text);
// The text itself, empty when the table has none.
CString FerrydockString(UINT id);

enum : UINT {
    IDS_UNKNOWN_DB_ERROR = 2,
    IDS_VERSION_INFO = 61,
    IDS_DOWNLOADING_FILE = 2019,
    IDS_PROTOCOL_MISSING = 2050,
    IDS_SCRIPT_POINT_LIMIT = 2079,
    IDS_PANEL_TOO_SMALL = 2053,
    IDS_PRIORITY_BLOCKS_START = 2048,
    IDS_PRIORITY_BLOCKS_DONE = 2049,
    IDS_SCRIPT_BLOCKS_START = 2077,
    IDS_SCRIPT_BLOCKS_DONE = 2078,
    IDS_ONCE_BLOCKS_START = 2102,
    IDS_ONCE_BLOCKS_DONE = 2103,
    IDS_KIND_POINT = 2059,
    IDS_KIND_SCREEN = 2060,
    IDS_KIND_SCRIPT = 2061,
    IDS_KIND_PANEL = 2062,
    IDS_KIND_SCREEN_GROUP = 2063,
    IDS_UNKNOWN_REFERENCE = 2064,
    IDS_KIND_RECIPE_TEMPLATE = 2082,
    IDS_KIND_RECIPE = 2083,
    IDS_KIND_IMAGE = 2096,
    IDS_SCRIPT_NO_BLOCKING = 2104,
    IDS_DOWNLOADED_FILE = 2020,
    IDS_UPLOADING_FILE = 2021,
    IDS_UPLOADED_FILE = 2022,
};

// Names of the values under the "Host Transfer" key.
enum : UINT {
    IDS_REG_DEFAULT_PORT = 3000,
    IDS_REG_HIGH_SPEED_PORT,
    IDS_REG_BAUD_RATE,
    IDS_REG_HIGH_BAUD_RATE,
    IDS_REG_ENABLE_PARITY,
    IDS_REG_PARITY,
    IDS_REG_DATA_BITS,
    IDS_REG_STOP_BITS,
    IDS_REG_ENABLE_FLOW_CONTROL,
    IDS_REG_RTS_CONTROL,
    IDS_REG_DTR_CONTROL,
    IDS_REG_RTS_CTS_DELAY,
    IDS_REG_RETRY_COUNT,
    IDS_REG_TIMEOUT,
    IDS_REG_REQUEST_MESSAGE_DELAY,
    IDS_REG_SOFTWARE_EXT,
    IDS_REG_PROTOCOL_EXT,
    IDS_REG_DATABASE_EXT,
    IDS_REG_DATABASE_INDEX_EXT,
    IDS_REG_MAX_PORT,
    IDS_REG_MAX_PANEL_ID,
    IDS_REG_KEY,
};
