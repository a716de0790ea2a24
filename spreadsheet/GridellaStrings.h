// The point spreadsheet's own string table.
#pragma once

#include "afx/afx.h"

// String ids of the texts the spreadsheet shows.
constexpr UINT IDS_INTERNAL_LIMIT = 16070;
constexpr UINT IDS_SAVE_PROBLEM = 59434;
constexpr UINT IDS_SAVE_CHANGES = 59435;
constexpr UINT IDS_TAG_RESERVED = 59443;
constexpr UINT IDS_INCOMPATIBLE_DATA = 59449;

// The sheet's columns, choices, messages and tool tips.
constexpr UINT IDS_COL_TAG = 59397, IDS_COL_PANEL = 16043, IDS_COL_DEVICE = 16044, IDS_COL_DESCRIPTION = 59396,
               IDS_COL_DATATYPE = 59416, IDS_COL_ADDRESS = 59415, IDS_COL_BITLEN = 59452, IDS_COL_READONLY = 59418,
               IDS_COL_SCALING = 59414, IDS_COL_ORDERING = 59451, IDS_COL_MESSAGE = 59419, IDS_COL_ACTION = 59420;
constexpr UINT IDS_TYPE_BIT = 59423;  // .. 59431, one per data type in value order
constexpr UINT IDS_NO = 59422, IDS_YES = 59421;
constexpr UINT IDS_INTERNAL = 16048;
constexpr UINT IDS_USED = 16026, IDS_NOT_USED = 16027;
constexpr UINT IDS_TAG_EVERY_PANEL = 16049, IDS_TAG_EXISTS = 16047, IDS_TAG_OTHER_SHEET = 59445;
constexpr UINT IDS_POINT_EXISTS = 16050;
constexpr UINT IDS_BIT_RANGE = 59458;
constexpr UINT IDS_FILL_DUPLICATES = 59433, IDS_FILL_OTHER_SHEET = 59448, IDS_FILL_IN_DATABASE = 59447;
constexpr UINT IDS_FILL_BELOW_ZERO = 59459;
constexpr UINT IDS_SYSTEM_POINT_KEY = 59460, IDS_NOTHING_SAVED = 59461;
constexpr UINT IDS_PASTE_VIEWS = 16051, IDS_PASTE_LIMIT = 59446, IDS_COPY_OF = 59440;
constexpr UINT IDS_INVALID_ADDRESS = 59439;
constexpr UINT IDS_TIP_TAG = 16017, IDS_TIP_PANEL = 16045, IDS_TIP_DEVICE = 16046, IDS_TIP_DESCRIPTION = 16018,
               IDS_TIP_DATATYPE = 16019, IDS_TIP_ADDRESS = 16020, IDS_TIP_BITLEN = 59454, IDS_TIP_READONLY = 16022,
               IDS_TIP_SCALING = 16023, IDS_TIP_ORDERING = 59453, IDS_TIP_MESSAGE = 16024, IDS_TIP_ACTION = 16025;
constexpr UINT IDS_TIP_NO_SCALING_TYPE = 16030, IDS_TIP_SCALE_LIMITS = 16031, IDS_TIP_SCALING_OFF = 16029,
               IDS_TIP_FIXED = 16041, IDS_TIP_ORDER_FLAGS = 59455, IDS_ON = 59456, IDS_OFF = 59457,
               IDS_TIP_NO_ORDERING = 16080, IDS_TIP_MAX_LENGTH = 16039, IDS_TIP_BITMASK = 16040;

// The text of `id` in the spreadsheet's table; empty when it has none.
CString GridellaString(UINT id);
// Adds a text to the table (the GUI library adds the texts of its windows).
void AddGridellaString(UINT id, const char* text);
// The table's module handle, for the platform's resource scope.
HINSTANCE GridellaStringModule();
// The caption of the spreadsheet's message boxes.
inline constexpr const char kGridellaCaption[] = "Gridella";
