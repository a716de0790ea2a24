// The "KSGridData" block on the system clipboard, shared by every sheet window of
// every host instance on the display.
#pragma once

#include "afx/afx.h"

#include <vector>

// The clipboard's MIME type for the block.
inline constexpr const char kGridClipboardMime[] = "application/x-ksgriddata";

// Replaces the clipboard's content with the block.
void PutGridDataOnClipboard(const std::vector<BYTE>& block);
// Whether the clipboard holds a block (Paste may be offered).
bool ClipboardHasGridData();
// A copy of the clipboard's block; empty when there is none.
std::vector<BYTE> GetGridDataFromClipboard();
