// The items of the LCD control: text items (plain and expanded), the records of
// touch regions, boxes, bar graphs and bitmaps, the item numbers that name them
// by kind, and the selected group with its moving and alignment rules.
#pragma once

#include "LcdFont.h"
#include "qtui/PixelCanvas.h"
#include "afx/afx.h"

#include <QImage>

#include <memory>
#include <set>
#include <vector>

// The number ranges: the range tells the kind, the offset the position.
namespace lcd_item {
constexpr int kFirstRegion = 20000;
constexpr int kFirstStaticBitmap = 21000;
constexpr int kFirstDynamicBitmap = 22000;
constexpr int kFirstBox = 23000;
constexpr int kFirstGraph = 24000;

inline bool IsText(int n) { return n >= 0 && n < kFirstRegion; }
inline bool IsRegion(int n) { return n >= kFirstRegion && n < kFirstStaticBitmap; }
inline bool IsBitmap(int n) { return n >= kFirstStaticBitmap && n < kFirstBox; }
inline bool IsBox(int n) { return n >= kFirstBox && n < kFirstGraph; }
inline bool IsGraph(int n) { return n >= kFirstGraph; }
// Regions, boxes and bar graphs take a rectangle when they move.
inline bool IsRectangleItem(int n) { return IsRegion(n) || IsBox(n) || IsGraph(n); }
// "Text", "Region", "SBMP", "DBMP", "Box" or "Graph".
const char* KindName(int n);
}  // namespace lcd_item

// A dot coordinate pulled to the nearest multiple of step; 0 stays 0.
int LcdSnap(int v, int step);

// The geometry a text item draws with: the display, the painted grid and the
// fonts by size (index 0 is size 1).
struct SLcdGrid {
    CRect display;
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int offsetX = 0;
    int offsetY = 0;

    static SLcdGrid Make(const RECT& display, int columns, int rows);
    // Cell (c, r) in face pixels, right and bottom inclusive as the cell list keeps them.
    CRect Cell(int column, int row) const;
};

struct SLcdDrawContext {
    CPixelCanvas& canvas;
    const SLcdGrid& grid;
    const std::vector<CLcdFont>& fonts;
    bool graphic = false;
    int textColumns = 0;  // the panel model's columns (advance on graphic displays)
    COLORREF cellColor = 0;
    COLORREF textColor = 0;

    const CLcdFont* Font(int size) const;
    void DrawText(int x, int y, char16_t ch, const CLcdFont& font) const;
};

// A text item anchored at a cell (character displays) or dot (graphic displays).
// It draws one character for each byte of its text: what the container says the
// byte shows (a panel's own symbol where the text holds a placeholder), else the
// byte's character of code page 1252.
class CLcdTextItem {
public:
    CLcdTextItem(int x, int y, const CString& text, int align, const QString& shown = QString());
    virtual ~CLcdTextItem() = default;

    virtual void Draw(SLcdDrawContext& dc);
    // The drag picture: black characters on white, size of the last drawing.
    virtual QImage DragImage(const SLcdDrawContext& dc) const;
    virtual bool HitTestCell(CPoint cell) const;
    // On a hit, offset is the point's offset from the pixel rectangle's top-left.
    virtual bool HitTestPoint(CPoint point, CPoint& offset, CRect& rect) const;
    // Both report whether the anchor changed; point takes the stored anchor.
    virtual bool MoveToCell(CPoint& point, int rows, int columns);
    virtual bool MoveToDot(CPoint point);
    virtual int Size() const { return 1; }
    // Where the anchor lies inside the last drawing, by the alignment.
    int AnchorOffset() const;
    int AlignedStart() const;

    CPoint m_ptAnchor;
    int m_nAlign;  // 0 left, 1 centre, 2 right
    // The character byte i of the text shows.
    char16_t Shown(int i) const { return m_strShown.at(i).unicode(); }

    CString m_strText;
    QString m_strShown;  // one character for each byte of m_strText
    CRect m_rcPixels;  // the last drawing, in face pixels
};

class CLcdExTextItem : public CLcdTextItem {
public:
    CLcdExTextItem(int x, int y, int expand, const CString& text, int align, const QString& shown = QString())
        : CLcdTextItem(x, y, text, align, shown), m_nExpand(expand) {}

    void Draw(SLcdDrawContext& dc) override;
    bool HitTestCell(CPoint cell) const override;
    bool HitTestPoint(CPoint point, CPoint& offset, CRect& rect) const override;
    bool MoveToCell(CPoint& point, int rows, int columns) override;
    bool MoveToDot(CPoint point) override;
    int Size() const override { return m_nExpand; }

    int m_nExpand;
};

// A touch region, box or bar graph, in dots. For a box the last word holds the
// pen width (low) and line style (high); for a bar graph the border flag (low)
// and direction (high, 0 up).
struct SLcdShape {
    CRect rect;
    DWORD style = 0;
    int Low() const { return static_cast<short>(style & 0xFFFF); }
    int High() const { return static_cast<short>(style >> 16); }
    static DWORD Pack(int low, int high) { return (static_cast<DWORD>(high) << 16) | (static_cast<DWORD>(low) & 0xFFFF); }
};

// A bitmap item as the container hands it over; the control owns it from then
// on. The picture is kept upside down (rows bottom up), as the panel stores it.
struct SLcdBitmapItem {
    int kind = 0;  // 0 static, 1 dynamic
    int left = 0, top = 0, right = 0, bottom = 0;  // dots
    QImage bitmap;
};

// One entry of the selected group: item number and rectangle, in dots (cells
// for a text item on a character display, whose right and bottom are 0).
struct SLcdGroupEntry {
    int item;
    CRect rect;
};

// The selected group: ordered entries, the set of their numbers, the current
// (last added) entry and the area alignment works in.
class CLcdItemList {
public:
    void RemoveAll();
    // A number already in the group only becomes current.
    void Add(int item, const CRect& rect);
    bool Contains(int item) const { return m_numbers.count(item) != 0; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Current() const { return m_nCurrent; }
    std::vector<SLcdGroupEntry>& Entries() { return m_entries; }
    const std::vector<SLcdGroupEntry>& Entries() const { return m_entries; }
    SLcdGroupEntry* Find(int item);

    // Moves every entry so that anchor's top-left lands on position, when every
    // moved entry stays in bounds; otherwise nothing moves and false comes back.
    bool MoveGroup(int anchor, CPoint position, const CRect& bounds, bool strict);
    void SetArea(int width, int height) { m_nAreaWidth = width; m_nAreaHeight = height; }
    // Aligns or distributes the entries (types 0 to 8), relative to the current one.
    void Align(int type);
    // One line per entry and the current number, for debugging.
    CString Dump(int current) const;

private:
    void Distribute(bool vertical);

    std::vector<SLcdGroupEntry> m_entries;
    std::set<int> m_numbers;
    int m_nCurrent = -1;
    int m_nAreaWidth = 0;
    int m_nAreaHeight = 0;
};
