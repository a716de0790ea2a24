// The point spreadsheet's own string table.
#pragma once

#include "afx/afx.h"

// String ids of the texts the spreadsheet shows.
constexpr UINT IDS_INTERNAL_LIMIT = 16070;
constexpr UINT IDS_SAVE_PROBLEM = 59434;
constexpr UINT IDS_SAVE_CHANGES = 59435;
constexpr UINT IDS_TAG_RESERVED = 59443;
constexpr UINT IDS_INCOMPATIBLE_DATA = 59449;

// The text of `id` in the spreadsheet's table; empty when it has none.
CString GridellaString(UINT id);
// The table's module handle, for the platform's resource scope.
HINSTANCE GridellaStringModule();
// The caption of the spreadsheet's message boxes.
inline constexpr const char kGridellaCaption[] = "Gridella";
