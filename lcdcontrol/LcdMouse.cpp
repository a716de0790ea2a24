// CLcdCtrl: the mouse. Keys, position selection, selecting and dragging items,
// the tracker, rubber-band drawing of regions, boxes and bar graphs, and drops.
#include "LcdCtrl.h"
#include "LcdKeys.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

namespace {

// Turns mouse, key and drop events into changes of the items and signals to the container.
// LeftDown offers a press in turn to the function keys, position selection, the drawing modes, the
// tracker and item selection. What the press leaves in m_trackHit, m_ptBandStart or m_nPendingDrag
// decides what later moves and the release do. HitTest also records the hot spot and anchor
// offset, which dropEvent needs to place the dragged item. Tracker changes reach the items through
// ApplyTracker, drops through MoveGroup and ApplyGroup.
CPoint ToCPoint(const QPointF& p) { return CPoint(static_cast<int>(p.x()), static_cast<int>(p.y())); }

// Inclusive containment, right and bottom edges counted in.
bool ContainsInclusive(const CRect& r, CPoint p)
{
    // PtInRect leaves the right and bottom edges out; here a shape of no width or height can still
    // be hit. The rectangle must be normalized, or no point lies in it.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The winner of one list of rectangles: the first that holds the point, or a
// later one nested inside the winner that holds it too.
int HitShapes(const std::vector<SLcdShape>& shapes, CPoint p)
{
    int winner = -1;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const CRect& r = shapes[i].rect;
        if (!ContainsInclusive(r, p))
            continue;
        if (winner < 0) {
            winner = static_cast<int>(i);
            continue;
        }
        const CRect& w = shapes[static_cast<size_t>(winner)].rect;
        // Both corners must lie in the winner. With 0,0-100,100 first and 10,10-20,20 second, the
        // point 15,15 picks the second; a mere overlap keeps the earlier shape. Equal rectangles
        // count as nested, so the later of two duplicates wins.
        if (ContainsInclusive(w, r.TopLeft()) && ContainsInclusive(w, r.BottomRight()))
            winner = static_cast<int>(i);
    }
    return winner;
}

}  // namespace

// ---- tracker ----

std::vector<CRect> CLcdTracker::Handles() const
{
    // Handle places assume left <= right and top <= bottom, so a normalized copy is used and
    // m_rect stays as it is.
    CRect r = m_rect;
    r.NormalizeRect();
    const int s = kHandleSize;
    // Subtracting the size before halving centres the handle: for left 10, right 50 and a size of
    // 6 it starts at 27 and ends at 33.
    const int midX = (r.left + r.right - s) / 2, midY = (r.top + r.bottom - s) / 2;
    // Outside the rectangle, so that a small rectangle can still be grabbed inside.
    return {CRect(r.left - s, r.top - s, r.left, r.top),         CRect(r.right, r.top - s, r.right + s, r.top),
            CRect(r.right, r.bottom, r.right + s, r.bottom + s), CRect(r.left - s, r.bottom, r.left, r.bottom + s),
            CRect(midX, r.top - s, midX + s, r.top),             CRect(r.right, midY, r.right + s, midY + s),
            CRect(midX, r.bottom, midX + s, r.bottom + s),       CRect(r.left - s, midY, r.left, midY + s)};
}

CLcdTracker::EHit CLcdTracker::HitTest(CPoint point) const
{
    // Must stay in the order of Handles(): the corners clockwise from the top left, then the edges
    // clockwise from the top.
    static const EHit kinds[8] = {EHit::TopLeft, EHit::TopRight, EHit::BottomRight, EHit::BottomLeft,
                                  EHit::Top,     EHit::Right,    EHit::Bottom,      EHit::Left};
    const auto handles = Handles();
    for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i].PtInRect(point))
            return kinds[i];
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? EHit::Move : EHit::None;
}

// Applies the whole distance since the press to the rectangle as it was then, so successive moves
// do not add up errors. Dragging an edge past its opposite flips the rectangle: left 10 and right
// 30 with Left moved by 25 become 35 and 30, normalized to 30 and 35.
CRect CLcdTracker::Tracked(EHit hit, CPoint start, CPoint point, const CRect& from) const
{
    const int dx = point.x - start.x, dy = point.y - start.y;
    CRect r = from;
    switch (hit) {
    case EHit::Move: r.OffsetRect(dx, dy); break;
    case EHit::Left: r.left += dx; break;
    case EHit::Top: r.top += dy; break;
    case EHit::Right: r.right += dx; break;
    case EHit::Bottom: r.bottom += dy; break;
    case EHit::TopLeft: r.left += dx, r.top += dy; break;
    case EHit::TopRight: r.right += dx, r.top += dy; break;
    case EHit::BottomLeft: r.left += dx, r.bottom += dy; break;
    case EHit::BottomRight: r.right += dx, r.bottom += dy; break;
    case EHit::None: break;
    }
    r.NormalizeRect();
    return r;
}

// ---- lookups ----

int CLcdCtrl::KeyAt(CPoint point) const
{
    // The index of the first key that holds the point is the key number the signals carry.
    for (INT_PTR k = 0; k < m_info.m_arrKeyRects.GetSize(); ++k)
        if (m_info.m_arrKeyRects[k].PtInRect(point))
            return static_cast<int>(k);
    return -1;
}

// Finds the cell under a screen point; false when the point is in none. farEdges counts in the
// right and bottom edge pixels that PtInRect leaves out. With highlight set it also moves
// m_rcHighlight to the cells a character of the current size would cover there.
bool CLcdCtrl::CellAt(CPoint point, bool highlight, bool farEdges, CPoint& cell)
{
    // Set before the search, so a caller finds -1, -1 after a miss.
    cell = CPoint(-1, -1);
    // The column count divides below, so an empty grid must not bring in a zero.
    const int columns = std::max(m_cellGrid.columns, 1);
    for (size_t count = 0; count < m_cells.size(); ++count) {
        CRect rect = m_cells[count];
        if (farEdges)
            rect.right += 1, rect.bottom += 1;
        if (!rect.PtInRect(point))
            continue;
        int index = static_cast<int>(count);
        CRect area = m_cells[count];
        area.InflateRect(1, 1);
        // The area holds one cell already; a larger character adds the rest. With cells 11 wide
        // and size 3 that is 2 * 10 = 20 pixels more.
        area.right += (m_nCharacterSize - 1) * (m_cellGrid.cellWidth - 1);
        area.bottom += (m_nCharacterSize - 1) * (m_cellGrid.cellHeight - 1);
        if (highlight) {
            const CRect display(m_info.m_rcDisplay);
            const int overflow = area.bottom - display.bottom;
            if (overflow > 0 || area.right > display.right) {
                if (overflow > 0) {
                    // A character that would stick out below is moved up, and the reported cell
                    // with it, by whole rows. An overflow of 25 pixels with cells 21 high gives 25
                    // / 21 + 1 = 2 rows.
                    area.OffsetRect(0, -(overflow + 1));
                    index -= (overflow / std::max(m_cellGrid.cellHeight, 1) + 1) * columns;
                    // A character taller than the display stays on the top row, never above it.
                    if (index < 0)
                        index = static_cast<int>(count) % columns;
                }
            }
            // A character too wide for the place gets no new highlight, though its cell is still
            // reported. Comparing with the old area saves a repaint while the mouse stays in one
            // cell.
            if (area.right <= display.right && area != m_rcHighlight) {
                m_rcHighlight = area;
                update();
            }
        }
        // Cells are stored row by row: index 25 with 20 columns is column 5, row 1.
        cell = CPoint(index % columns, index / columns);
        return true;
    }
    return false;
}

// Returns the number of the item at the point, or -1. The point is in screen pixels on a graphic
// display and a cell otherwise. Where items overlap, text wins over boxes, then graphs, regions
// and last bitmaps. A hit also sets the drag and tracker fields for the item; a miss leaves them
// alone, which is why SelectAt clears m_bTrackerActive itself.
int CLcdCtrl::HitTest(CPoint point, CRect* rect)
{
    // Text items first: on a graphic display by the screen point, else by cell.
    for (size_t i = 0; i < m_textItems.size(); ++i) {
        CLcdTextItem& item = *m_textItems[i];
        // An emptied text still takes up its number, so it is skipped here and not left out of the
        // count.
        if (item.m_strText.IsEmpty())
            continue;
        CPoint offset;
        CRect pixels;
        const bool hit = m_bGraphic ? item.HitTestPoint(point, offset, pixels) : item.HitTestCell(point);
        if (!hit)
            continue;
        // On a character display StartDrag works out the hot spot instead, from the pixels the
        // text takes up.
        if (m_bGraphic)
            m_ptHotSpot = offset;
        m_pDragText = &item;
        m_pDragBitmap = nullptr;
        m_bTrackerActive = false;
        m_nAnchorOffset = item.AnchorOffset();
        if (rect)
            *rect = EntryRect(static_cast<int>(i), CRect());
        return static_cast<int>(i);
    }
    const CPoint p = m_bGraphic ? ScreenToDot(point) : point;
    const std::pair<const std::vector<SLcdShape>*, int> lists[3] = {
        {&m_boxes, lcd_item::kFirstBox}, {&m_graphs, lcd_item::kFirstGraph}, {&m_regions, lcd_item::kFirstRegion}};
    for (const auto& [list, first] : lists) {
        const int winner = HitShapes(*list, p);
        if (winner < 0)
            continue;
        m_bTrackerActive = true;
        // Lets FollowSelectedItem put the tracker around this shape at the next Repaint.
        m_bTrackerFollowsItem = true;
        m_pDragText = nullptr;
        m_pDragBitmap = nullptr;
        m_nAnchorOffset = 0;
        if (rect)
            *rect = (*list)[static_cast<size_t>(winner)].rect;
        return first + winner;
    }
    if (!m_bGraphic)
        return -1;
    // Both kinds of bitmap share one list but have number ranges of their own, so they are counted
    // apart. In a list of static, dynamic, static the third is kFirstStaticBitmap + 1. The count
    // must advance before the hit test, as bitmaps that are missed use up numbers too.
    int counters[2] = {0, 0};
    for (const auto& bitmap : m_bitmaps) {
        const int kind = bitmap->kind != 0 ? 1 : 0;
        const int number = (kind ? lcd_item::kFirstDynamicBitmap : lcd_item::kFirstStaticBitmap) + counters[kind]++;
        const CRect r(bitmap->left, bitmap->top, bitmap->right, bitmap->bottom);
        if (!r.PtInRect(p))
            continue;
        // StartDrag draws the bitmap at twice its size, so a grip 3 dots from the left edge is 6
        // pixels into the image.
        m_ptHotSpot = CPoint(2 * (p.x - r.left), 2 * (p.y - r.top));
        m_nAnchorOffset = 0;
        m_bTrackerActive = false;
        m_pDragText = nullptr;
        m_pDragBitmap = bitmap.get();
        if (rect)
            *rect = r;
        return number;
    }
    return -1;
}

void CLcdCtrl::FollowSelectedItem()
{
    // Does nothing unless the current item is selected and the tracker belongs to a shape.
    if (!m_bTrackerFollowsItem || !m_group.Contains(m_nCurrentItem))
        return;
    const SLcdShape* shape = Shape(m_nCurrentItem);
    if (!shape)
        return;
    CRect r = shape->rect;
    r.NormalizeRect();
    m_tracker.m_rect = CRect(DotToScreen(r.TopLeft()), DotToScreen(r.BottomRight()));
    // Keeping both rectangles equal tells ApplyTracker that there is no change by the user to
    // apply.
    m_rcTrackerPainted = m_tracker.m_rect;
}

void CLcdCtrl::Repaint()
{
    // The tracker is placed first, so that the paint which update() asks for shows it at the
    // item's present place.
    FollowSelectedItem();
    update();
}

// ---- modes ----

void CLcdCtrl::SelectPosition()
{
    // Stays set until LeftDown has reported a position.
    m_bSelectPosition = true;
    setCursor(Qt::WaitCursor);
}

void CLcdCtrl::BlockMode()
{
    m_bBlockMode = true;
    // -1, -1 means that the band has no start yet; mouseMoveEvent and FinishDrawing both test for
    // it.
    m_ptBandStart = CPoint(-1, -1);
}

// Despite their names the arguments are no coordinates: x1 is the pen and y1 the line style of the
// box to be drawn, kept until FinishDrawing stores and reports them.
void CLcdCtrl::BoxDrawMode(short x1, short y1)
{
    m_nBoxPen = x1;
    m_nBoxStyle = y1;
    m_bBoxMode = true;
    setCursor(Qt::WaitCursor);
}

void CLcdCtrl::GraphDrawMode(short sType, short sBorder)
{
    m_nGraphType = sType;
    m_nGraphBorder = sBorder;
    m_bGraphMode = true;
    setCursor(Qt::WaitCursor);
}

// ---- buttons ----

void CLcdCtrl::mousePressEvent(QMouseEvent* event)
{
    const CPoint point = ToCPoint(event->position());
    const int key = KeyAt(point);
    if (event->button() == Qt::LeftButton) {
        LeftDown(point, event->modifiers() & Qt::ControlModifier);
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        if (key >= 0) {
            // The second value tells the button: 0 left, 1 middle, 2 right. ItemSelected uses the
            // same numbers, and 3 for a double click.
            emit ButtonPressed(static_cast<short>(key), 1, point.x, point.y);
            return;
        }
        CPoint cell;
        if (!m_bReady || !CRect(m_info.m_rcDisplay).PtInRect(point) || !CellAt(point, false, false, cell))
            return;
        const int item = HitTest(m_bGraphic ? point : cell);
        if (item >= 0)
            emit ItemSelected(static_cast<short>(item), 1);
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    if (key >= 0) {
        emit ButtonPressed(static_cast<short>(key), 2, point.x, point.y);
        return;
    }
    CPoint where = point;
    if (!m_bReady || !CRect(m_info.m_rcDisplay).PtInRect(point))
        return;
    // Replaces the point by its cell on a character display, so ContextEvent carries cells there
    // and screen pixels on a graphic display.
    if (!m_bGraphic && !CellAt(point, false, true, where))
        return;
    const int item = HitTest(where);
    if (item < 0)
        emit ContextEvent(static_cast<short>(where.x), static_cast<short>(where.y));
    else
        emit ItemSelected(static_cast<short>(item), 2);
}

void CLcdCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click takes the place of the second press.
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint point = ToCPoint(event->position());
    if (KeyAt(point) >= 0 || !m_bReady || !CRect(m_info.m_rcDisplay).PtInRect(point))
        return;
    CPoint where = point;
    if (!m_bGraphic && !CellAt(point, false, true, where))
        return;
    const int item = HitTest(where);
    if (item < 0)
        emit ContextEvent(static_cast<short>(where.x), static_cast<short>(where.y));
    else
        emit ItemSelected(static_cast<short>(item), 3);
}

// The first stage that takes the press ends the method, so the order is the priority. A function
// key works even while a mode is armed, and leaves it armed.
void CLcdCtrl::LeftDown(CPoint point, bool ctrl)
{
    const int key = KeyAt(point);
    if (key >= 0) {
        emit ButtonPressed(static_cast<short>(key), 0, point.x, point.y);
        return;
    }
    if (m_bSelectPosition) {
        // Without a position under the mouse there is nothing to report; the mode waits for the
        // next press.
        if (m_ptHover.x == -1 && m_ptHover.y == -1)
            return;
        m_bSelectPosition = false;
        unsetCursor();
        if (m_bGraphic) {
            // mouseMoveEvent keeps a screen point in m_ptHover on a graphic display but a cell on
            // a character display, so a conversion is needed here and not in the other branch.
            const CPoint dot = ScreenToDot(m_ptHover);
            emit EnteredCell(static_cast<short>(LcdSnap(dot.x, 8)), static_cast<short>(dot.y));
        } else {
            emit EnteredCell(static_cast<short>(m_ptHover.x), static_cast<short>(m_ptHover.y));
            m_rcHighlight.SetRectEmpty();
            update();
        }
        // The next SelectPosition then needs a fresh mouse move before it accepts a press.
        m_ptHover = CPoint(-1, -1);
        return;
    }
    if (m_bBlockMode || m_bBoxMode || m_bGraphMode) {
        // Starting with both ends equal makes a click without a move an empty band, which
        // FinishDrawing enlarges.
        m_ptBandStart = m_ptBandEnd = ScreenToDot(point);
        return;
    }
    if (m_bTrackerActive) {
        const CLcdTracker::EHit hit = m_tracker.HitTest(point);
        if (hit != CLcdTracker::EHit::None) {
            // The tracking runs until the button comes up; a click that changes
            // nothing selects as any other click does.
            m_trackHit = hit;
            m_ptTrackStart = point;
            // Later moves compute from this rectangle, and the release compares with it to tell a
            // drag from a click.
            m_rcTrackFrom = m_tracker.m_rect;
            m_bTrackCtrl = ctrl;
            return;
        }
    }
    SelectAt(point, ctrl);
}

// Selects the item under the point, or clears the selection when there is none. Nothing happens
// while editing is off, outside the display or, on a character display, between the cells.
void CLcdCtrl::SelectAt(CPoint point, bool ctrl)
{
    CPoint cell = point;
    if (!m_bReady || m_nAllowEdit <= 0 || !CRect(m_info.m_rcDisplay).PtInRect(point))
        return;
    if (!m_bGraphic && !CellAt(point, false, true, cell))
        return;
    CRect rect;
    const int item = HitTest(m_bGraphic ? point : cell, &rect);
    if (item < 0) {
        m_bTrackerActive = false;
        m_group.RemoveAll();
        emit GroupCount(0);
        SelectionChanged();
        Repaint();
        return;
    }
    // With Ctrl the item joins the group; without it the item replaces the group. Either way it
    // becomes the current item, which leads when the group moves.
    if (!ctrl)
        m_group.RemoveAll();
    m_group.Add(item, rect);
    m_nCurrentItem = item;
    SelectionChanged();
    emit GroupCount(static_cast<short>(m_group.Count()));
    Repaint();
    emit ItemSelected(static_cast<short>(item), 0);
    if (lcd_item::IsText(item) || lcd_item::IsBitmap(item)) {
        // This arms a drag but does not start it: mouseMoveEvent does so once the mouse has gone
        // far enough. Boxes, graphs and regions are moved by the tracker instead.
        m_nPendingDrag = item;
        m_ptPressed = point;
    }
}

void CLcdCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint point = ToCPoint(event->position());
    // A release ends the chance of a drag, or the next press could start one with the old item.
    m_nPendingDrag = -1;
    if (m_trackHit != CLcdTracker::EHit::None) {
        const CRect tracked = m_tracker.Tracked(m_trackHit, m_ptTrackStart, point, m_rcTrackFrom);
        // Must be cleared before ApplyTracker, which returns at once while tracking runs.
        m_trackHit = CLcdTracker::EHit::None;
        if (tracked != m_rcTrackFrom) {
            m_tracker.m_rect = tracked;
            ApplyTracker();
            update();
        } else {
            SelectAt(m_ptTrackStart, m_bTrackCtrl);
        }
        return;
    }
    FinishDrawing();
}

void CLcdCtrl::FinishDrawing()
{
    if (!(m_bBlockMode || m_bBoxMode || m_bGraphMode))
        return;
    // A release with no press in the control has drawn nothing; the modes stay armed.
    if (m_ptBandStart.x == -1 && m_ptBandStart.y == -1)
        return;
    CRect rect(m_ptBandStart, m_ptBandEnd);
    rect.NormalizeRect();
    // A band under 3 dots in either direction grows by 4 on all sides, so a click at 50, 50 gives
    // 46, 46 to 54, 54.
    if (rect.Width() < 3 || rect.Height() < 3)
        rect.InflateRect(4, 4);
    const auto l = static_cast<short>(rect.left), t = static_cast<short>(rect.top);
    const auto r = static_cast<short>(rect.right), b = static_cast<short>(rect.bottom);
    // The modes are copied and cleared before the signals go out, so a slot may arm the next mode
    // without having it undone here.
    const bool block = m_bBlockMode, box = m_bBoxMode, graph = m_bGraphMode;
    m_bBlockMode = m_bBoxMode = m_bGraphMode = false;
    m_ptBandStart = m_ptBandEnd = CPoint(-1, -1);
    unsetCursor();
    if (block) {
        // Stored before the signal, so that a slot already finds the new region in the control.
        m_regions.push_back({rect, 0});
        emit AreaSelected(l, t, r, b);
    }
    if (box) {
        m_boxes.push_back({rect, SLcdShape::Pack(m_nBoxPen, m_nBoxStyle)});
        emit BoxSelected(l, t, r, b, static_cast<short>(m_nBoxPen), static_cast<short>(m_nBoxStyle));
    }
    if (graph) {
        m_graphs.push_back({rect, SLcdShape::Pack(m_nGraphBorder, m_nGraphType)});
        emit GraphSelected(l, t, r, b, static_cast<short>(m_nGraphBorder), static_cast<short>(m_nGraphType));
    }
    update();
}

void CLcdCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint point = ToCPoint(event->position());
    const CRect display(m_info.m_rcDisplay);
    if (m_trackHit != CLcdTracker::EHit::None) {
        m_tracker.m_rect = m_tracker.Tracked(m_trackHit, m_ptTrackStart, point, m_rcTrackFrom);
        update();
        return;
    }
    // The distance is the sum of both directions: 6 right and 5 down make 11, enough for a start
    // distance of 10.
    if (m_nPendingDrag >= 0 && (event->buttons() & Qt::LeftButton) &&
        (QPoint(point.x, point.y) - QPoint(m_ptPressed.x, m_ptPressed.y)).manhattanLength() >=
            QApplication::startDragDistance()) {
        const int item = m_nPendingDrag;
        // Cleared first because QDrag::exec runs an event loop of its own, in which a further move
        // could start the same drag again.
        m_nPendingDrag = -1;
        StartDrag(item, m_ptPressed);
        return;
    }
    // The position is followed while one is being picked, and in block mode until the band has its
    // start.
    if ((m_bSelectPosition && m_bReady) || (m_bBlockMode && m_ptBandStart.x == -1 && m_ptBandStart.y == -1)) {
        if (display.PtInRect(point)) {
            CPoint cell;
            if (m_bGraphic)
                m_ptHover = point;
            else if (CellAt(point, true, false, cell) && cell != m_ptHover)
                m_ptHover = cell;
        } else if (!m_bGraphic && !(m_ptHover.x == -1 && m_ptHover.y == -1)) {
            m_ptHover = CPoint(-1, -1);
            m_rcHighlight.SetRectEmpty();
            update();
        }
    }
    const int key = KeyAt(point);
    if (key >= 0) {
        // The repaint is needed just when the key changes, while OverFunctionKey goes out on each
        // move over a key.
        if (key != m_nHoverKey) {
            m_nHoverKey = key;
            update();
        }
        emit OverFunctionKey(static_cast<short>(key));
    } else if (m_nHoverKey >= 0) {
        m_nHoverKey = -1;
        update();
    }
    if ((m_bBlockMode || m_bBoxMode || m_bGraphMode) && !(m_ptBandStart.x == -1 && m_ptBandStart.y == -1)) {
        m_ptBandEnd = ScreenToDot(point);
        update();
    }
    // The tracker's cursor comes first. Otherwise the cursor is reset, unless a mode that has set
    // the wait cursor is armed; block mode sets none and so is not tested.
    if (m_bTrackerActive && m_tracker.HitTest(point) != CLcdTracker::EHit::None)
        setCursor(m_tracker.HitTest(point) == CLcdTracker::EHit::Move ? Qt::SizeAllCursor : Qt::CrossCursor);
    else if (!m_bSelectPosition && !m_bBoxMode && !m_bGraphMode)
        unsetCursor();
}

void CLcdCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // The container's key handling expects Windows virtual-key codes on every
    // platform; a key without one is not reported.
    const short code = LcdVirtualKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (code == 0)
        return;
    // A bit mask: 1 Shift, 2 Ctrl, 4 Alt, so Ctrl with Shift gives 3.
    short shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    emit KeyUp(code, shift);
}

// ---- the tracker's change ----

void CLcdCtrl::ApplyTracker()
{
    // Also returns while the button is down; the items change once, at the release.
    if (!m_bTrackerActive || m_tracker.m_rect == m_rcTrackerPainted || m_trackHit != CLcdTracker::EHit::None)
        return;
    const CRect rect = m_tracker.m_rect;
    const CRect painted = m_rcTrackerPainted;
    m_rcTrackerPainted = rect;
    // An unchanged size means a move, which takes the whole group along. A changed size applies to
    // the current item alone.
    if (rect.Width() == painted.Width() && rect.Height() == painted.Height()) {
        const CPoint topLeft = ScreenToDot(rect.TopLeft());
        const CRect display(m_info.m_rcDisplay);
        const CRect bounds(ScreenToDot(display.TopLeft()), ScreenToDot(display.BottomRight()));
        m_group.MoveGroup(m_nCurrentItem, topLeft, bounds, m_bGraphic);
        ApplyGroup();
        SelectionChanged();
        return;
    }
    if (m_bGraphic) {
        const CRect dots(ScreenToDot(rect.TopLeft()), ScreenToDot(rect.BottomRight()));
        // The group holds its own copy of the rectangle, which has to follow the item.
        if (SLcdGroupEntry* entry = m_group.Find(m_nCurrentItem))
            entry->rect = dots;
        ApplyPosition(m_nCurrentItem, dots);
        SelectionChanged();
        return;
    }
    CPoint first, last;
    // On a character display both corners must fall on cells, as the shape is resized in whole
    // cells; otherwise the item keeps its size.
    const bool hasFirst = CellAt(rect.TopLeft(), false, true, first);
    const bool hasLast = CellAt(rect.BottomRight(), false, true, last);
    if (!hasFirst || !hasLast)
        return;
    // The reverse of the split in CellAt: column 5, row 1 with 20 columns is cell 25.
    CRect snapped(m_cells[static_cast<size_t>(first.y * m_cellGrid.columns + first.x)].TopLeft(),
                  m_cells[static_cast<size_t>(last.y * m_cellGrid.columns + last.x)].BottomRight());
    snapped.DeflateRect(1, 1);
    m_tracker.m_rect = snapped;
    m_rcTrackerPainted = snapped;
    // In cells the right and bottom values name the last cell itself, not the one after it.
    const CRect cells(first.x, first.y, last.x, last.y);
    if (SLcdGroupEntry* entry = m_group.Find(m_nCurrentItem))
        entry->rect = cells;
    ApplyPosition(m_nCurrentItem, cells);
    SelectionChanged();
}

// ---- drag and drop ----

void CLcdCtrl::StartDrag(int item, CPoint point)
{
    std::unique_ptr<QMimeData> data = MakeDragData(item);
    QImage image;
    // HitTest has set this for graphic texts and for bitmaps.
    CPoint hotSpot = m_ptHotSpot;
    const SLcdGrid grid = PaintGrid();
    // The draw context needs a canvas, but the picture comes back from DragImage, so one pixel
    // will do.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CPixelCanvas scratchCanvas(scratch);
    SLcdDrawContext dc{scratchCanvas, grid, m_fonts, m_bGraphic, m_info.m_nColumns, 0, 0};
    if (lcd_item::IsText(item) && item < static_cast<int>(m_textItems.size())) {
        const CLcdTextItem& text = *m_textItems[static_cast<size_t>(item)];
        image = text.DragImage(dc);
        if (m_nPanelType > 3) {
            // The anchor is marked so that the drop point can be aimed.
            CPixelCanvas canvas(image);
            // A line down the anchor and one along the top edge, reaching one text height to
            // either side. The colour is just short of white, because pure white is made
            // transparent below.
            const int offset = text.AnchorOffset(), height = image.height();
            canvas.Line(offset, 0, offset, height, {RGB(255, 255, 250), EPenStyle::Solid, 1});
            canvas.Line(offset - height, 0, offset + height, 0, {RGB(255, 255, 250), EPenStyle::Solid, 1});
        }
        if (!m_bGraphic)
            hotSpot = CPoint(point.x - text.m_rcPixels.left, point.y - text.m_rcPixels.top);
        // Kept for dropEvent, which subtracts it from the drop point.
        m_ptHotSpot = hotSpot;
    } else if (const SLcdBitmapItem* bitmap = Bitmap(item); bitmap && !bitmap->bitmap.isNull()) {
        const int w = bitmap->bitmap.width(), h = bitmap->bitmap.height();
        // Twice the bitmap's size, as HitTest's doubled hot spot expects.
        image = QImage(2 * w, 2 * h, QImage::Format_RGB32);
        image.fill(Qt::black);
        CPixelCanvas canvas(image);
        canvas.StretchOr(bitmap->bitmap, RECT{0, h, w, 0}, RECT{0, 0, 2 * w, 2 * h});
    }
    // A runner, when set, receives the data and image in place of QDrag.
    if (m_dragRunner) {
        m_dragRunner(std::move(data), image, QPoint(hotSpot.x, hotSpot.y));
    } else {
        auto* drag = new QDrag(this);  // owned by Qt, deleted after exec
        // QDrag takes ownership of the data, hence release().
        drag->setMimeData(data.release());
        if (!image.isNull()) {
            QImage masked = image.convertToFormat(QImage::Format_ARGB32);
            // White becomes fully transparent; the mask leaves the alpha byte out of the
            // comparison.
            for (int y = 0; y < masked.height(); ++y)
                for (int x = 0; x < masked.width(); ++x)
                    if ((masked.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                        masked.setPixel(x, y, 0);
            drag->setPixmap(QPixmap::fromImage(masked));
            drag->setHotSpot(QPoint(hotSpot.x, hotSpot.y));
        }
        // The result is not needed, since dropEvent itself moves the item.
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }
    update();
}

void CLcdCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptsDrop(event->mimeData()))
        return event->ignore();
    // Fixes the action as a move whatever the modifier keys propose; accept() keeps it, where
    // acceptProposedAction() would put the proposed one back.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CLcdCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptsDrop(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CLcdCtrl::dropEvent(QDropEvent* event)
{
    if (!AcceptsDrop(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QByteArray text = event->mimeData()->data(kItemMimeType);
    // The data is an item number, with a leading B for a bitmap: "B12" is read as bitmap and 12.
    const bool bitmap = text.startsWith('B');
    if (bitmap)
        text.remove(0, 1);
    bool ok = false;
    const int item = text.toInt(&ok);
    const CPoint drop = ToCPoint(event->position());
    if (!ok || !m_bReady || !CRect(m_info.m_rcDisplay).PtInRect(drop))
        return;
    // Goes from the mouse back to the item's corner and on to its anchor: drop x 100, hot spot 12
    // and anchor offset 30 give 118.
    const CPoint at(drop.x - m_ptHotSpot.x + m_nAnchorOffset, drop.y - m_ptHotSpot.y);
    bool moved = false;
    if (m_bGraphic) {
        // Snapping applies to texts; a bitmap lands on the exact dot.
        CPoint dot = ScreenToDot(at);
        if (!bitmap && m_bSnap)
            dot = CPoint(SnapX(dot.x), SnapY(dot.y));
        const CRect display(m_info.m_rcDisplay);
        moved = m_group.MoveGroup(item, dot, CRect(ScreenToDot(display.TopLeft()), ScreenToDot(display.BottomRight())), true);
    } else {
        CPoint cell;
        // The bounds are the last column and row themselves, hence the minus one.
        if (CellAt(at, false, true, cell))
            moved = m_group.MoveGroup(item, cell, CRect(0, 0, m_nCol - 1, m_nRow - 1), false);
    }
    if (!moved)
        return;
    ApplyGroup();
    SelectionChanged();
    update();
}
