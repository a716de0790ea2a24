// What the graphic screen editor shows of a screen without a window: the panel
// geometry by panel type, the status text of an object and the rows of the
// summary bar's two tabs.
#pragma once

#include "include/PanelInfo.h"
#include "screenobjects/OperationObj.h"

#include <vector>

class CGDIObjData;

// The editor's geometry of a graphic panel, after SetPanelType: the columns and
// rows become 16-pixel cells across and down, the display rectangle the place of
// the screen in the face. Types 6 and 7 show 320 x 240 at (80, 20), type 8
// 640 x 480 at (80, 20), type 10 the host's display size at (0, 0); other types
// keep what SetPanelType gave them.
void ApplyVistrelGeometry(SPanelInfo& info, EScreenType type, int displayWidth, int displayHeight);
// The custom panel's display when the host gives no size: the renderer's default.
inline constexpr int kDefaultCustomWidth = 640;
inline constexpr int kDefaultCustomHeight = 480;
inline constexpr int kCellSize = 16;

// Whether the editor can open a screen of the panel type with the host's display
// size: a custom panel's display larger than the renderer draws (2048 pixels a
// side) is refused with its size in `problem`, rather than opened on a picture of
// gigabytes. A size of 0 is no size (the default display). The host can ask this
// before it opens the editor.
bool CheckGraphicDisplay(EScreenType type, long long width, long long height, CString& problem);

// The type name of an object kind in the status panes; "????" for others.
const char* VistrelTypeName(LONG opcode);
// " " + type name + "(" + X + "," + Y + ") ", or seven spaces without an object.
CString DescribeObject(const CGDIObjData* object);

// One row of the summary bar: two column texts, the item value the list keeps
// (the summary index) and the object the row stands for (the key operation on
// the Function Keys tab, null for an unassigned key).
struct SSummaryRow {
    CString position;
    CString text;
    DWORD itemValue = 0;
    COperationObj* object = nullptr;
};

enum class ESummaryTab : int { Display = 0, FunctionKeys = 1 };

struct SSummaryColumn {
    UINT header;  // string id
    int width;    // pixels
};
// The two columns of a tab.
const SSummaryColumn* SummaryColumns(ESummaryTab tab);

// One row per positioned object in list order.
std::vector<SSummaryRow> DisplaySummaryRows(const COperationList& list);
// One row per key rectangle of the panel model, in key order; the last
// operation of a key gives its task; operations of keys the panel does not
// have are left out.
std::vector<SSummaryRow> FunctionKeySummaryRows(const COperationList& list, const SPanelInfo& info);
