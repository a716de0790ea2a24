// The string table of the project database library: error texts, column captions
// and the name-rule messages. Record classes in other files add their own texts
// with StorvikAddStrings from a static initialiser.
#pragma once

#include "afx/afx.h"

#include <initializer_list>
#include <utility>

// The library's module handle (its string table), for CAfxResourceScope.
HINSTANCE StorvikModule();
// A text of the library's table; false leaves `text` as it was.
bool StorvikLoadString(UINT nID, CString& text);
bool StorvikAddStrings(std::initializer_list<std::pair<UINT, const char*>> texts);

// String ids of the captions and messages (error codes use their own number).
enum : UINT {
    IDS_TAG_NAME = 10000,
    IDS_PANEL_NAME = 10001,
    IDS_DEVICE_NAME = 10002,
    IDS_ORDER = 10009,
    IDS_DATABASE_VERSION = 10012,
    IDS_INTERNAL = 10014,
    IDS_PARAMETERS = 61272,
    IDS_NAME_INVALID_CHARACTER = 61267,
    IDS_NAME_EMPTY = 61276,
};
