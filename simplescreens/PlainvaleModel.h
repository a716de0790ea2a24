// What the simple screen editor knows of a text screen without a window: the
// item numbers of the LCD control mapped to the screen's objects, the position
// limits of each panel type, the summary rows and the printout's text lines.
#pragma once

#include "include/PanelInfo.h"
#include "screenobjects/OperationObj.h"

#include <vector>

class CGDIObjData;
class CFunctionKey;

namespace plainvale {

// The control's item kinds, in the order of their number ranges.
enum EItemKind : int { KindNone = -1, KindTextTag = 0, KindRegion, KindStaticImage, KindDynamicImage, KindBox, KindGraph };
inline constexpr int kKindCount = 6;
inline constexpr int kFirstItem[kKindCount] = {0, 20000, 21000, 22000, 23000, 24000};

// The kind an item number names; KindNone for a negative number.
EItemKind KindOfItem(int item);
// The kind of a screen object; KindNone for everything the control does not show.
EItemKind KindOfObject(const COperationObj* object);
// Touch regions, boxes and bar graphs carry a far corner.
inline bool HasFarCorner(EItemKind kind) { return kind == KindRegion || kind == KindBox || kind == KindGraph; }

// The object an item number stands for (counting the list's positioned objects
// of its kind in order), or null.
CGDIObjData* ObjectOfItem(const COperationList& list, int item);
// The item number of an object of the list, or -1.
int ItemOfObject(const COperationList& list, const COperationObj* object);

// Whether a position is on the panel (cells on types 0 to 3, dots on 4, 5 and 9).
bool CheckPosition(const SPanelInfo& info, EItemKind kind, int x1, int y1, int x2, int y2);

// Stores a position the control reported; right and bottom both -1 move the far
// corner by the same offset. False when the number names no object.
bool MoveItem(const COperationList& list, int item, int x, int y, int right, int bottom);
// Moves the item by (dx, dy) when the panel allows the new place.
bool NudgeItem(const COperationList& list, const SPanelInfo& info, int item, int dx, int dy);
// Deletes the object of an item number; false when there is none.
bool DeleteItem(COperationList& list, int item);
// Deletes the index-th positioned object; true when it was `selected` or nothing went.
bool DeleteObjectAt(COperationList& list, int index, const COperationObj* selected);

// The name of a panel symbol character, "[Symbol] Unknown" for others.
CString SymbolName(EScreenType type, unsigned char character);

// The operation text of a key or touch operation (string of the table); the
// fallback for codes without one.
CString OperationText(LONG code, const CString& fallback);
// The details column of a function key; empty when none.
CString KeyDetails(const CFunctionKey& key, EScreenType type);

struct SSummaryRow {
    CString columns[3];
    int itemData = -1;  // display tab: the control item number; keys: the key
};
enum class ESummaryTab : int { Display = 0, FunctionKeys = 1 };
struct SSummaryColumn {
    UINT header;
    int width;
};
std::vector<SSummaryColumn> SummaryColumns(ESummaryTab tab);
std::vector<SSummaryRow> DisplayRows(const COperationList& list, EScreenType type);
// One row per key rectangle of the panel model; keys beyond them are left out.
std::vector<SSummaryRow> FunctionKeyRows(const COperationList& list, const SPanelInfo& info);

// Cut to n characters or padded with spaces to n.
CString FitText(const CString& text, int n);

// The printout's sections, each a header and its lines (no section without lines).
struct SPrintSection {
    CString header;
    std::vector<CString> lines;
};
std::vector<SPrintSection> PrintSections(const COperationList& list, EScreenType type);

}  // namespace plainvale

// The plug-in's string table.
CString PlainvaleString(UINT id);
