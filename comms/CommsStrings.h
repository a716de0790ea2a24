// The string table of the communications library: status texts (code + 10000),
// the location error texts and the captions the ports and protocols show.
#pragma once

#include "afx/afx.h"

// The library's module handle, for ModuleLoadString-style lookups and for
// making the library's texts current while it builds pages.
HINSTANCE WirekitModule();

// A text of the library's table; false leaves `text` as the caller preset it.
bool WirekitLoadString(UINT nID, CString& text);

// String ids that are not status codes.
enum : UINT {
    IDS_PROTOCOL_PROPERTIES = 13000,
    IDS_DATA = 13001,
    IDS_LOCATION_NO_ERROR = 13002,
    IDS_LOCATION_NOT_DECIMAL = 13003,
    IDS_LOCATION_NOT_HEXADECIMAL = 13004,
    IDS_LOCATION_NOT_OCTAL = 13005,
    IDS_LOCATION_OUT_OF_RANGE = 13006,
    IDS_LOCATION_LENGTH = 13007,
    IDS_LOCATION_DELIMITER = 13008,
    IDS_LOCATION_BOUNDARY = 13009,
    IDS_LOCATION_NOT_ALPHABETIC = 13010,
};

// Texts of the ports: the differences ConfirmPortSettings shows (9100 to 9159)
// and the settings a device cannot take (9200 on). They lie below the status
// texts (code + 10000), so no status code can show one of them.
enum : UINT {
    IDS_PORT_TIMEOUT_CHANGED = 9100,
    IDS_PORT_SETTING_REFUSED = 9200,
};
