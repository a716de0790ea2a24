// Item records, text item drawing and hit tests, and the selected group.
#include "LcdItems.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Names item kinds, lays out the character grid, draws and hit-tests text items, and moves or
// aligns the selected group. Draw leaves the rectangle it covered in m_rcPixels, and DragImage,
// AnchorOffset and the expanded item's HitTestPoint read it, so they describe the last drawing and
// need one to have happened. The group works on its own copies of the rectangles: moving or
// aligning entries changes no item until a caller carries the result over.
const char* lcd_item::KindName(int n)
{
    if (IsText(n))
        return "Text";
    if (IsRegion(n))
        return "Region";
    if (n < kFirstDynamicBitmap)
        return "SBMP";
    if (n < kFirstBox)
        return "DBMP";
    if (IsBox(n))
        return "Box";
    return "Graph";
}

int LcdSnap(int v, int step)
{
    // A step of 0 or less means no snapping and would otherwise divide by zero. With step 5, 12
    // gives 14.5 / 5, cut to 2, so 10; 13 gives 15.5 / 5, cut to 3, so 15.
    if (v == 0 || step <= 0)
        return v;
    return static_cast<int>((v + step / 2.0) / step) * step;
}

SLcdGrid SLcdGrid::Make(const RECT& display, int columns, int rows)
{
    SLcdGrid grid;
    grid.display = display;
    grid.columns = columns;
    grid.rows = rows;
    // Without columns or rows the cell sizes stay 0, and the plain text item finds every cell
    // outside the grid.
    if (columns <= 0 || rows <= 0)
        return grid;
    // Whole pixels only; the remainder becomes margin. A display 245 wide with 20 columns gets
    // cells of 12, leaving 5, and the + 1 rounds the left margin up to 3.
    grid.cellWidth = grid.display.Width() / columns;
    grid.cellHeight = grid.display.Height() / rows;
    // The grid is centred in the display.
    grid.offsetX = (grid.display.Width() - columns * grid.cellWidth + 1) / 2;
    grid.offsetY = (grid.display.Height() - rows * grid.cellHeight + 1) / 2;
    return grid;
}

CRect SLcdGrid::Cell(int column, int row) const
{
    const int left = display.left + column * cellWidth + offsetX;
    const int top = display.top + row * cellHeight + offsetY;
    // With cells 12 wide and the first at 3, right is 14 and the next cell starts at 15. Filling
    // covers 3 to 13, so column 14 stays as the gap.
    return CRect(left, top, left + cellWidth - 1, top + cellHeight - 1);
}

const CLcdFont* SLcdDrawContext::Font(int size) const
{
    // Sizes count from 1 while the vector counts from 0; callers must cope with a null font.
    if (size < 1 || size > static_cast<int>(fonts.size()))
        return nullptr;
    return &fonts[static_cast<size_t>(size - 1)];
}

void SLcdDrawContext::DrawText(int x, int y, char16_t ch, const CLcdFont& font) const
{
    canvas.DrawMask(x, y, font.Width(), font.Height(), font.Glyph(ch), textColor);
}

namespace {

// A coordinate worked out wide, held to what a LONG holds.
LONG LcdCoordinate(double value)
{
    // Clamped before the cast, because converting a double outside the target's range is
    // undefined.
    return static_cast<LONG>(std::clamp(value, static_cast<double>(std::numeric_limits<LONG>::min()),
                                        static_cast<double>(std::numeric_limits<LONG>::max())));
}

// A cell's rectangle ends one pixel short of the next cell, and filling leaves
// out the right and bottom edges: the one-pixel gaps between the cells.
void FillCell(CPixelCanvas& canvas, const CRect& rect, COLORREF color) { canvas.FillRect(rect, color); }

}  // namespace

// The caller's characters are taken only when there is exactly one for each byte; otherwise they
// are worked out from the text. Shown(i) relies on this for every i below the text length, so code
// that changes m_strText must change m_strShown with it.
CLcdTextItem::CLcdTextItem(int x, int y, const CString& text, int align, const QString& shown)
    : m_ptAnchor(x, y), m_nAlign(align), m_strText(text),
      m_strShown(shown.size() == text.GetLength() ? shown : LcdCharacters(text))
{
}

int CLcdTextItem::AlignedStart() const
{
    // Anchored at column 10, five characters start at 8 when centred and at 5 when right-aligned.
    // Right-aligned text therefore ends at column 9, one before the anchor.
    const int length = m_strText.GetLength();
    if (m_nAlign == 1)
        return m_ptAnchor.x - length / 2;
    if (m_nAlign == 2)
        return m_ptAnchor.x - length;
    return m_ptAnchor.x;
}

void CLcdTextItem::Draw(SLcdDrawContext& dc)
{
    const CLcdFont* font = dc.Font(1);
    const int start = AlignedStart();
    bool first = true;
    for (int i = 0; i < m_strText.GetLength(); ++i) {
        const int column = start + i;
        const int row = m_ptAnchor.y;
        // Unsigned, so that cells left of the grid are skipped as well.
        if (static_cast<unsigned>(column) >= static_cast<unsigned>(dc.grid.columns) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(dc.grid.rows))
            continue;
        const CRect cell = dc.grid.Cell(column, row);
        FillCell(dc.canvas, cell, dc.cellColor);
        if (font)
            dc.DrawText(cell.left, cell.top, Shown(i), *font);
        // The first visible cell fixes the left and top edges and later ones only stretch right
        // and bottom, so cells skipped outside the grid do not count.
        if (first)
            m_rcPixels.SetRect(cell.left, cell.top, cell.right, cell.bottom);
        m_rcPixels.right = cell.right;
        m_rcPixels.bottom = cell.bottom;
        first = false;
    }
}

QImage CLcdTextItem::DragImage(const SLcdDrawContext& dc) const
{
    // At least one pixel each way, as a QImage of zero size is null and cannot be painted on.
    const int width = std::max(m_rcPixels.Width(), 1);
    const int height = std::max(m_rcPixels.Height(), 1);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    CPixelCanvas canvas(image);
    const CLcdFont* font = dc.Font(Size());
    const int step = dc.textColumns > 0 ? dc.grid.display.Width() / dc.textColumns : 0;
    for (int i = 0; font && i < m_strText.GetLength(); ++i) {
        canvas.DrawMask(i * step, 0, font->Width(), font->Height(), font->Glyph(Shown(i)),
                        RGB(0, 0, 0));
        // Coloured after the first glyph is drawn, so these four corner pixels lie on top of its
        // ink.
        if (i == 0)
            for (const POINT p : {POINT{0, 0}, POINT{0, 1}, POINT{1, 0}, POINT{1, 1}})
                canvas.SetPixel(p.x, p.y, RGB(255, 255, 200));
    }
    return image;
}

bool CLcdTextItem::HitTestCell(CPoint cell) const
{
    // Works from the text and anchor alone, so it holds before the item has been drawn.
    const int start = AlignedStart();
    return cell.y == m_ptAnchor.y && cell.x >= start && cell.x < start + m_strText.GetLength();
}

bool CLcdTextItem::HitTestPoint(CPoint, CPoint&, CRect&) const { return false; }

bool CLcdTextItem::MoveToCell(CPoint& point, int, int)
{
    const bool changed = point != m_ptAnchor;
    m_ptAnchor = point;
    return changed;
}

bool CLcdTextItem::MoveToDot(CPoint) { return false; }

int CLcdTextItem::AnchorOffset() const
{
    // For a drawing 60 wide the anchor lies at 29 when centred and at 59, its last pixel column,
    // when right-aligned.
    const int width = m_rcPixels.Width();
    if (m_nAlign == 1)
        return (width - 1) / 2;
    if (m_nAlign == 2)
        return width - 1;
    return 0;
}

void CLcdExTextItem::Draw(SLcdDrawContext& dc)
{
    const CLcdFont* font = dc.Font(m_nExpand);
    const int length = m_strText.GetLength();
    if (length == 0)
        return;
    const CRect& display = dc.grid.display;
    // Both ways out below must remove this clip, or it would stay on the shared canvas for
    // whatever is drawn next. The return for empty text comes before it is set.
    dc.canvas.SetClip(RECT{display.left, display.top, display.right, display.bottom});
    const int fontWidth = font ? font->Width() : 0;
    const int fontHeight = font ? font->Height() : 0;
    // Positions are worked out wide and only the characters that reach into the
    // display are drawn: a long text at a large size costs what the display shows.
    if (dc.graphic) {
        // The advance may be fractional: 240 pixels over 32 columns at size 1 is 7.5.
        const double advance =
            dc.textColumns > 0 ? static_cast<double>(display.Width()) / dc.textColumns * m_nExpand : 0.0;
        double offset = 0.0;
        if (m_nAlign == 1)
            offset = std::trunc(length * advance / 2);
        else if (m_nAlign == 2)
            offset = std::trunc(length * advance);
        // Each position is cut from the full product, so rounding errors do not add up: an advance
        // of 7.5 places characters at 0, 7, 15 and 22.
        const auto at = [&](int i) { return m_ptAnchor.x + std::trunc(i * advance) - offset; };
        for (int i = 0; i < length; ++i) {
            const double x = at(i);
            if (x >= display.right)
                break;  // every later character lies further right
            // Together with the break above, this keeps x near the display, so the cast to int
            // stays in range even for a far-off anchor.
            if (font && x + fontWidth > display.left)
                dc.DrawText(static_cast<int>(x), m_ptAnchor.y, Shown(i), *font);
        }
        // Covers the whole text, including characters that were not drawn.
        m_rcPixels.SetRect(LcdCoordinate(m_ptAnchor.x - offset), m_ptAnchor.y, LcdCoordinate(at(length - 1) + fontWidth),
                           LcdCoordinate(static_cast<double>(m_ptAnchor.y) + fontHeight));
        dc.canvas.RemoveClip();
        return;
    }
    const SLcdGrid& g = dc.grid;
    const long long step = static_cast<long long>(m_nExpand) * g.cellWidth;
    const LONG top = LcdCoordinate(static_cast<double>(display.top) + static_cast<double>(m_ptAnchor.y) * g.cellHeight +
                                   g.offsetY);
    const LONG bottom = LcdCoordinate(static_cast<double>(top) + static_cast<double>(m_nExpand) * g.cellHeight - 1);
    for (int i = 0; i < length; ++i) {
        // Each character takes m_nExpand columns: at size 2 and anchor column 3, the second one
        // starts at column 5. The sum is 64-bit, since a long text at a large size can pass 32
        // bits.
        const long long left = display.left + (static_cast<long long>(m_ptAnchor.x) + static_cast<long long>(i) * m_nExpand) *
                                                  g.cellWidth + g.offsetX;
        // The first character is let through even beyond the right edge, because it has to set
        // m_rcPixels; the limits below then shrink it to nothing.
        if (i > 0 && left >= display.right) {
            m_rcPixels.right = display.right;  // where every later cell is cut off
            break;
        }
        CRect cell(LcdCoordinate(static_cast<double>(left)), top, LcdCoordinate(static_cast<double>(left + step - 1)),
                   bottom);
        cell.left = std::min<LONG>(cell.left, display.right);
        cell.right = std::min<LONG>(cell.right, display.right);
        if (i == 0)
            m_rcPixels.SetRect(cell.left, cell.top, cell.right, cell.bottom);
        m_rcPixels.right = cell.right;
        m_rcPixels.bottom = cell.bottom;
        if (cell.right < display.left)
            continue;  // wholly left of the display
        FillCell(dc.canvas, cell, dc.cellColor);
        if (font)
            dc.DrawText(cell.left, cell.top, Shown(i), *font);
    }
    dc.canvas.RemoveClip();
}

bool CLcdExTextItem::HitTestCell(CPoint cell) const
{
    // The text covers m_nExpand rows and that many columns for each character: three characters of
    // size 2 at (4, 1) take columns 4 to 9 and rows 1 to 2.
    return cell.y >= m_ptAnchor.y && cell.y <= m_ptAnchor.y + m_nExpand - 1 && cell.x >= m_ptAnchor.x &&
           cell.x < m_ptAnchor.x + m_nExpand * m_strText.GetLength();
}

bool CLcdExTextItem::HitTestPoint(CPoint point, CPoint& offset, CRect& rect) const
{
    // PtInRect leaves out the right and bottom edges. On a miss, offset and rect stay untouched.
    if (!m_rcPixels.PtInRect(point))
        return false;
    offset = CPoint(point.x - m_rcPixels.left, point.y - m_rcPixels.top);
    rect = m_rcPixels;
    return true;
}

bool CLcdExTextItem::MoveToCell(CPoint& point, int rows, int columns)
{
    // Keeps the first character inside the right and bottom edges: on 20 columns, size 2 stops at
    // column 18. The rest of the text may still run off. The limited position goes back to the
    // caller through point.
    point.x = std::min<LONG>(point.x, columns - m_nExpand);
    point.y = std::min<LONG>(point.y, rows - m_nExpand);
    const bool changed = point != m_ptAnchor;
    m_ptAnchor = point;
    return changed;
}

bool CLcdExTextItem::MoveToDot(CPoint point)
{
    m_ptAnchor = point;
    return true;
}

void CLcdItemList::RemoveAll()
{
    // Both containers must be emptied together, since Add consults the set and would refuse a
    // number left in it. The area is kept.
    m_entries.clear();
    m_numbers.clear();
    m_nCurrent = -1;
}

void CLcdItemList::Add(int item, const CRect& rect)
{
    // Set before the duplicate test, so adding a number again makes it current while its entry
    // keeps the old rectangle.
    m_nCurrent = item;
    if (!m_numbers.insert(item).second)
        return;
    m_entries.push_back({item, rect});
}

SLcdGroupEntry* CLcdItemList::Find(int item)
{
    // The pointer leads into the vector: adding or clearing entries can invalidate it, and
    // Distribute may put another entry in its place.
    for (auto& entry : m_entries)
        if (entry.item == item)
            return &entry;
    return nullptr;
}

bool CLcdItemList::MoveGroup(int anchor, CPoint position, const CRect& bounds, bool strict)
{
    const SLcdGroupEntry* anchorEntry = Find(anchor);
    if (!anchorEntry)
        return false;
    const int dx = position.x - anchorEntry->rect.left;
    const int dy = position.y - anchorEntry->rect.top;
    const int width = bounds.Width(), height = bounds.Height();
    auto within = [](int v, int limit) { return v >= 0 && v <= limit; };
    // Checks everything before moving anything, so a refusal leaves the group whole. Only the size
    // of bounds counts, not its origin. The loose test reads just left and top, which suits cell
    // entries whose right and bottom hold no extent.
    for (const auto& entry : m_entries) {
        CRect moved = entry.rect;
        moved.OffsetRect(dx, dy);
        const bool ok = strict ? within(moved.left, width + 1) && within(moved.right, width + 1) &&
                                     within(moved.top, height + 1) && within(moved.bottom, height + 1)
                               : within(moved.left, width) && within(moved.top, height);
        if (!ok)
            return false;
    }
    for (auto& entry : m_entries)
        entry.rect.OffsetRect(dx, dy);
    return true;
}

void CLcdItemList::Distribute(bool vertical)
{
    if (m_entries.size() < 3)
        return;
    auto key = [vertical](const SLcdGroupEntry& e) { return vertical ? e.rect.top : e.rect.left; };
    // Shell sort; an entry moves back only past larger keys, so equal keys keep their order.
    const size_t count = m_entries.size();
    for (size_t gap = count / 2; gap > 0; gap /= 2) {
        for (size_t i = gap; i < count; ++i) {
            for (size_t j = i; j >= gap && key(m_entries[j - gap]) > key(m_entries[j]); j -= gap)
                std::swap(m_entries[j - gap], m_entries[j]);
        }
    }
    const CRect& first = m_entries.front().rect;
    const CRect& last = m_entries.back().rect;
    // The space between the two outer entries, which stay where they are. If there is none,
    // nothing moves, but the entries remain in sorted order.
    const int free = vertical ? last.top - first.bottom : last.left - first.right;
    if (free <= 0)
        return;
    int inner = 0;
    for (size_t i = 1; i + 1 < count; ++i)
        inner += vertical ? m_entries[i].rect.Height() : m_entries[i].rect.Width();
    // Three entries 10 wide at 0, 15 and 50 give free 40, inner 10 and a gap of 15, so the middle
    // one moves to 25. The gap turns negative when the inner entries need more than the free
    // space; the cast keeps the division signed for that.
    const int gap = (free - inner) / static_cast<int>(count - 1);
    int position = (vertical ? first.bottom : first.right) + gap;
    for (size_t i = 1; i + 1 < count; ++i) {
        CRect& rect = m_entries[i].rect;
        if (vertical) {
            rect.OffsetRect(0, position - rect.top);
            position = rect.bottom + gap;
        } else {
            rect.OffsetRect(position - rect.left, 0);
            position = rect.right + gap;
        }
    }
}

void CLcdItemList::Align(int type)
{
    if (type < 0 || type > 8 || m_entries.empty())
        return;
    if (type == 4 || type == 5) {
        Distribute(type == 4);
        return;
    }
    const SLcdGroupEntry* current = Find(m_nCurrent);
    // Without a current entry in the group, the last one serves as the reference.
    const CRect reference = current ? current->rect : m_entries.back().rect;
    // A lone entry has no neighbour to follow, so types 0 to 3 align it with the edges of the area
    // instead. SetArea must have been called for that, and for types 7 and 8.
    const bool single = m_entries.size() == 1;
    for (auto& entry : m_entries) {
        CRect& rect = entry.rect;
        switch (type) {
        case 0: rect.OffsetRect(0, (single ? m_nAreaHeight : reference.bottom) - rect.bottom); break;
        case 1: rect.OffsetRect((single ? 0 : reference.left) - rect.left, 0); break;
        case 2: rect.OffsetRect((single ? m_nAreaWidth : reference.right) - rect.right, 0); break;
        case 3: rect.OffsetRect(0, (single ? 0 : reference.top) - rect.top); break;
        case 6:
            rect.right = rect.left + reference.Width();
            rect.bottom = rect.top + reference.Height();
            break;
        // Types 7 and 8 centre each entry in the area by itself: in an area 240 wide, an entry of
        // 50 gets left 95.
        case 7: rect.OffsetRect((m_nAreaWidth - rect.Width()) / 2 - rect.left, 0); break;
        case 8: rect.OffsetRect(0, (m_nAreaHeight - rect.Height()) / 2 - rect.top); break;
        default: break;
        }
    }
}

CString CLcdItemList::Dump(int current) const
{
    CString text;
    // The rectangle fields are cast because LONG need not have the size %d expects in a variable
    // argument list.
    for (const auto& e : m_entries)
        text.AppendFormat("%s: id=%d (%d,%d)(%d,%d)\r\n", lcd_item::KindName(e.item), e.item, static_cast<int>(e.rect.left),
                          static_cast<int>(e.rect.top), static_cast<int>(e.rect.right), static_cast<int>(e.rect.bottom));
    text.AppendFormat("current = %d\r\n", current);
    return text;
}
