// String ids of the grid view's messages, the Find and Sort dialogs, the printed
// page and the commands' status texts (the texts are in GridellaViewStrings.cpp).
#pragma once

#include "afx/afx.h"

constexpr UINT IDS_CLEAR_ALL = 16042;
constexpr UINT IDS_TAGS_NOT_ERASED = 16028;
constexpr UINT IDS_FILL_LIMIT = 16072;
constexpr UINT IDS_TEXT_NOT_FOUND = 16062;
constexpr UINT IDS_VIEW_STATUS = 59442;
// The printed page's header words.
constexpr UINT IDS_PRINT_PANEL = 16063, IDS_PRINT_DEVICE = 16064, IDS_PRINT_POINT = 16065, IDS_PRINT_TYPE = 16067,
               IDS_PRINT_ADDRESS = 16073, IDS_PRINT_BITLEN = 16078, IDS_PRINT_RW = 16074, IDS_PRINT_SCALE = 16075,
               IDS_PRINT_ORDER = 16079, IDS_PRINT_MSGTXT = 16076, IDS_PRINT_ACTION = 16077;

// The texts of the view's table; false when it has none under id.
bool LookupGridellaViewString(UINT id, CString& text);
