// CLcdCtrl: the face, the character grid and fonts, and the painting of the
// display contents, legends, key states and tracker.
#include "LcdCtrl.h"
#include "LcdFace.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

constexpr COLORREF kRegionColor = RGB(128, 246, 197);
constexpr COLORREF kShapeColor = RGB(255, 255, 30);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLegendColor = RGB(0, 145, 202);

// Top-left corners of the legend patches in face pixels, two rows of four. DrawLegends indexes
// this table with a value held to 7, so it must keep eight entries.
constexpr POINT kLegendsType4[8] = {{4, 232}, {63, 232}, {121, 232}, {180, 232},
                                    {4, 258}, {64, 258}, {121, 258}, {180, 258}};
constexpr POINT kLegendsType23[8] = {{7, 188}, {61, 188}, {114, 188}, {168, 188},
                                     {7, 214}, {61, 214}, {114, 214}, {168, 214}};

// Works on its own copy, so a stored shape keeps its corners in the order they were given.
CRect Normalized(CRect rect)
{
    rect.NormalizeRect();
    return rect;
}

}  // namespace

// One dot covers 2 x 2 screen pixels: with the display's left edge at 50, dot 10 starts at pixel
// 70. A result outside the LONG range is held to its limit instead of wrapping.
CPoint CLcdCtrl::DotToScreen(CPoint dot) const
{
    // Worked out wide: a dot from outside may lie anywhere a LONG reaches.
    const auto screen = [](long long origin, long long v) {
        return static_cast<LONG>(std::clamp<long long>(origin + 2 * v, std::numeric_limits<LONG>::min(),
                                                       std::numeric_limits<LONG>::max()));
    };
    return CPoint(screen(m_info.m_rcDisplay.left, dot.x), screen(m_info.m_rcDisplay.top, dot.y));
}

// The inverse of DotToScreen for points on the display. A point outside is first moved to the
// nearest edge, so on a display 200 pixels wide anything to the left gives dot 0 and anything to
// the right gives 199 / 2 = 99. The inner max keeps the clamp's upper bound from falling below its
// lower one when the display is empty.
CPoint CLcdCtrl::ScreenToDot(CPoint point) const
{
    const CRect display(m_info.m_rcDisplay);
    const int x = std::clamp<int>(point.x - display.left, 0, std::max(display.Width() - 1, 0));
    const int y = std::clamp<int>(point.y - display.top, 0, std::max(display.Height() - 1, 0));
    return CPoint(x / 2, y / 2);
}

int CLcdCtrl::DisplayDotsWidth() const { return CRect(m_info.m_rcDisplay).Width() / 2; }

int CLcdCtrl::DisplayDotsHeight() const { return CRect(m_info.m_rcDisplay).Height() / 2; }

// Other graphic types have no step of their own; they take type 5's.
int CLcdCtrl::SnapX(int v) const { return LcdSnap(v, m_nPanelType == 4 ? 6 : 8); }

int CLcdCtrl::SnapY(int v) const { return LcdSnap(v, 8); }

// m_info must be set first, because both the face and the grid are taken from it. Type -1 skips
// the model's face and goes straight to the built-in one.
void CLcdCtrl::Rebuild()
{
    m_info.SetPanelType(static_cast<EScreenType>(m_nPanelType));
    QImage face;
    if (m_nPanelType != -1)
        face = LoadLcdFace(m_info);
    if (face.isNull())
        face = BuiltInLcdFace();
    // If no face could be had at all, the previous image and widget size stay. The fixed size
    // keeps widget coordinates equal to face pixels, since paintEvent draws the image unscaled at
    // the origin.
    if (!face.isNull()) {
        m_imgFace = face;
        setFixedSize(face.size());
    }
    BuildGridAndFonts();
    update();
    SetModified();
}

// Col and Row are overwritten with the model's own counts, so values set earlier do not outlive a
// rebuild. Cells, fonts and key states are thrown away and made anew.
void CLcdCtrl::BuildGridAndFonts()
{
    m_bReady = false;
    m_nCol = static_cast<short>(m_info.m_nColumns);
    m_nRow = static_cast<short>(m_info.m_nRows);
    m_cells.clear();
    m_fonts.clear();
    int columns = m_info.m_nColumns, rows = m_info.m_nRows;
    m_bGraphic = m_nPanelType >= 4;
    // The grid for mouse lookups differs from the text grid on graphic types: 40 x 8 for type 4
    // and 6 x 6 above it. m_nCol and m_nRow still hold the model's text counts.
    if (m_nPanelType > 4)
        columns = rows = 6;
    else if (m_nPanelType == 4)
        columns = 40, rows = 8;
    m_cellGrid = SLcdGrid::Make(m_info.m_rcDisplay, columns, rows);
    // A model without a text grid (as for -1) has no cells and no fonts.
    if (columns > 0 && rows > 0 && m_info.m_nColumns > 0 && m_info.m_nRows > 0) {
        // Cells are stored row by row, so cell (c, r) is at index r * columns + c.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                m_cells.push_back(m_cellGrid.Cell(c, r));
        // Types 5 and 9 size their fonts by the model's text columns and rows, because the 6 x 6
        // lookup grid would make the characters far too large for them.
        SLcdGrid fontGrid = m_cellGrid;
        if (m_nPanelType == 5 || m_nPanelType == 9)
            fontGrid = SLcdGrid::Make(m_info.m_rcDisplay, m_info.m_nColumns, m_info.m_nRows);
        const bool adore = m_nPanelType == 5 || m_nPanelType == 9;
        // The font at index k - 1 is k times the base size. A cell of 12 x 18 gives 11 x 17, then
        // 22 x 34, up to one font for each row.
        for (int k = 1; k <= m_nRow; ++k)
            m_fonts.emplace_back(k * (fontGrid.cellWidth - 1), k * (fontGrid.cellHeight - 1), adore);
    }
    m_nCol = static_cast<short>(m_info.m_nColumns);
    m_nRow = static_cast<short>(m_info.m_nRows);
    m_bReady = true;
    m_keyStates.assign(static_cast<size_t>(std::max(m_info.m_nFunctionKeys + m_info.m_nOtherKeys, 0)), 0);
}

// Built from the current Col and Row, so painting follows those properties while m_cellGrid stays
// as the last rebuild left it.
SLcdGrid CLcdCtrl::PaintGrid() const { return SLcdGrid::Make(m_info.m_rcDisplay, m_nCol, m_nRow); }

// Later steps cover earlier ones: background, then cells or bitmaps, snap marks, texts, shapes and
// the rubber band. The clip is lifted before the legends, whose places come from fixed face
// coordinates and not from the display rectangle.
void CLcdCtrl::DrawContents(CPixelCanvas& canvas)
{
    const CRect display(m_info.m_rcDisplay);
    canvas.SetClip(display);
    canvas.FillRect(display, m_clrBack);
    const SLcdGrid grid = PaintGrid();
    if (!m_bGraphic) {
        for (int r = 0; r < m_nRow; ++r)
            for (int c = 0; c < m_nCol; ++c) {
                const CRect cell = grid.Cell(c, r);
                canvas.FillRect(cell, m_clrFore);
            }
    } else {
        const int dotsWidth = DisplayDotsWidth(), dotsHeight = DisplayDotsHeight();
        for (const auto& bitmap : m_bitmaps) {
            if (bitmap->bitmap.isNull())
                continue;
            // The full height is kept apart from h because the flipped source rectangle starts at
            // the bottom row. With height 32 and h cut to 20, rows 32 up to 12 are taken, so what
            // is lost is the part that would fall below the display.
            const int height = bitmap->bitmap.height();
            int w = bitmap->bitmap.width(), h = height;
            w = std::min(w, dotsWidth - bitmap->left);
            h = std::min(h, dotsHeight - bitmap->top);
            const CPoint at = DotToScreen(CPoint(bitmap->left, bitmap->top));
            // Rows are taken from the bottom up: the picture is kept upside down.
            canvas.StretchOr(bitmap->bitmap, RECT{0, height, w, height - h}, RECT{at.x, at.y, at.x + 2 * w, at.y + 2 * h});
        }
        // Marks stand on the grid crossings, both outer edges included. Each is computed from the
        // full width, so rounding does not add up: 100 pixels in 3 columns give offsets 0, 33, 66
        // and 100. Zero columns or rows would divide by zero.
        if (m_bSnap && m_nCol > 0 && m_nRow > 0)
            for (int c = 0; c <= m_nCol; ++c)
                for (int r = 0; r <= m_nRow; ++r)
                    canvas.SetPixel(display.left + static_cast<int>(static_cast<double>(c) * display.Width() / m_nCol),
                                    display.top + static_cast<int>(static_cast<double>(r) * display.Height() / m_nRow),
                                    kBlack);
    }
    SLcdDrawContext dc{canvas, grid, m_fonts, m_bGraphic, m_info.m_nColumns, m_clrFore, kBlack};
    for (size_t i = 0; i < m_textItems.size(); ++i) {
        CLcdTextItem& item = *m_textItems[i];
        if (item.m_strText.IsEmpty())
            continue;
        // A text's item number is its index in m_textItems, so an empty text is skipped but still
        // keeps its number.
        dc.textColor = m_group.Contains(static_cast<int>(i)) ? kWhite : kBlack;
        // On graphic displays the anchor is held in dots but drawn in screen pixels. It is swapped
        // only for the Draw call and put back after it; otherwise every repaint would shift the
        // text further.
        const CPoint anchor = item.m_ptAnchor;
        if (m_bGraphic)
            item.m_ptAnchor = DotToScreen(anchor);
        item.Draw(dc);
        item.m_ptAnchor = anchor;
        canvas.SetClip(display);
    }
    DrawShapes(canvas);
    DrawRubberBand(canvas);
    canvas.RemoveClip();
    DrawLegends(canvas);
}

namespace {
// Corners are put in order before conversion. With the display at (50, 40), dots (30, 5) to (10,
// 20) become the screen rectangle (70, 50) to (110, 80).
CRect ScreenRect(const CLcdCtrl& ctrl, const CRect& dots)
{
    const CRect rect = Normalized(dots);
    return CRect(ctrl.DotToScreen(rect.TopLeft()), ctrl.DotToScreen(rect.BottomRight()));
}
}  // namespace

// An item's number is its kind's first number plus its index in the list, so reordering a list
// would move the selection to other shapes. Boxes are drawn last and lie over graphs and regions.
void CLcdCtrl::DrawShapes(CPixelCanvas& canvas)
{
    for (size_t i = 0; i < m_regions.size(); ++i) {
        const int number = lcd_item::kFirstRegion + static_cast<int>(i);
        const CRect rect = ScreenRect(*this, m_regions[i].rect);
        const bool selected = m_group.Contains(number);
        canvas.FrameRect(rect, selected ? kWhite : kRegionColor);
    }
    for (size_t i = 0; i < m_graphs.size(); ++i) {
        const int number = lcd_item::kFirstGraph + static_cast<int>(i);
        const bool selected = m_group.Contains(number);
        DrawBargraph(canvas, ScreenRect(*this, m_graphs[i].rect), m_graphs[i].Low() != 0, m_graphs[i].High() != 0,
                     selected ? kWhite : kShapeColor, false);
    }
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const int number = lcd_item::kFirstBox + static_cast<int>(i);
        const bool selected = m_group.Contains(number);
        // A style outside 1 to 4 is drawn solid, which keeps arbitrary stored values out of the
        // enum cast.
        const int style = m_boxes[i].High();
        const EPenStyle pen = style >= 1 && style <= 4 ? static_cast<EPenStyle>(style) : EPenStyle::Solid;
        // The pen is held to the bound every pixel-exact pen keeps.
        canvas.Rectangle(ScreenRect(*this, m_boxes[i].rect),
                         {selected ? kWhite : kShapeColor, pen, PenWidthWithinBound(m_boxes[i].Low())});
    }
}

// A graph without a border still gets a dotted outline, so it stays visible. While one is being
// drawn, the outline is solid and in the shape colour whatever the border setting.
void CLcdCtrl::DrawBargraph(CPixelCanvas& canvas, const CRect& rect, bool border, bool right, COLORREF color, bool drawing)
{
    const SCanvasPen outline{drawing ? kShapeColor : color, drawing || border ? EPenStyle::Solid : EPenStyle::Dot, 1};
    canvas.Rectangle(rect, outline);
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom, w = r - l, h = b - t;
    auto pt = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    // The arrow's corners are fractions of the rectangle, with the first point repeated to close
    // it. In a 100 x 50 rectangle at the origin, the right arrow has its shaft from y 15 to 35 and
    // its tip at (80, 25); the upward one has its shaft from x 30 to 70 and its tip at (50, 10).
    std::vector<POINT> arrow;
    if (right)
        arrow = {pt(l, t + 0.3 * h),     pt(l + 0.6 * w, t + 0.3 * h), pt(l + 0.6 * w, t), pt(l + 0.8 * w, t + 0.5 * h),
                 pt(l + 0.6 * w, b),     pt(l + 0.6 * w, t + 0.7 * h), pt(l, t + 0.7 * h), pt(l, t + 0.3 * h)};
    else
        arrow = {pt(l + 0.3 * w, b),     pt(l + 0.3 * w, b - 0.6 * h), pt(l, b - 0.6 * h), pt(l + 0.5 * w, b - 0.8 * h),
                 pt(r, b - 0.6 * h),     pt(l + 0.7 * w, b - 0.6 * h), pt(l + 0.7 * w, b), pt(l + 0.3 * w, b)};
    canvas.Polygon(arrow, RGB(255, 0, 0), {outline.color, EPenStyle::Solid, 1});
}

// A start of (-1, -1) means no band is being drawn. The band is kept in dots, and graph mode is
// tested before box and block mode.
void CLcdCtrl::DrawRubberBand(CPixelCanvas& canvas)
{
    if (m_ptBandStart.x == -1 && m_ptBandStart.y == -1)
        return;
    const CRect rect = ScreenRect(*this, CRect(m_ptBandStart, m_ptBandEnd));
    if (m_bGraphMode)
        DrawBargraph(canvas, rect, m_nGraphBorder != 0, m_nGraphType != 0, kShapeColor, true);
    else if (m_bBoxMode)
        canvas.Rectangle(rect, {kShapeColor, EPenStyle::Solid, 1});
    else if (m_bBlockMode)
        canvas.Rectangle(rect, {kRegionColor, EPenStyle::Solid, 1});
}

void CLcdCtrl::DrawLegends(CPixelCanvas& canvas)
{
    const POINT* places = nullptr;
    if (m_nPanelType == 4)
        places = kLegendsType4;
    else if (m_nPanelType == 2 || m_nPanelType == 3)
        places = kLegendsType23;
    // Only types 2, 3 and 4 have legend places; on other types stored legends are not painted.
    if (!places || m_legends.empty())
        return;
    const CLcdFont& font = m_legendFont;
    for (size_t k = 0; k < m_legends.size(); ++k) {
        // Legends past the eighth all land on the last place, each covering the one before.
        const POINT at = places[std::min<size_t>(k, 7)];
        canvas.FillRect(RECT{at.x, at.y, at.x + 40, at.y + 10}, kLegendColor);
        const QString text = LcdCharacters(m_legends[k]);
        for (int i = 0; i < text.size(); ++i) {
            // The black copy, one pixel right and down, goes first so that the white glyph lies
            // over it and leaves a shadow.
            const auto& glyph = font.Glyph(text.at(i).unicode());
            canvas.DrawMask(at.x + 1 + i * font.Width(), at.y + 1, font.Width(), font.Height(), glyph, kBlack);
            canvas.DrawMask(at.x + i * font.Width(), at.y, font.Width(), font.Height(), glyph, kWhite);
        }
    }
}

void CLcdCtrl::DrawOverlays(CPixelCanvas& canvas)
{
    // Both the states and the key rectangles bound the loop, as their counts come from different
    // members. States other than 1 and 2 draw nothing.
    for (size_t k = 0; k < m_keyStates.size() && k < static_cast<size_t>(m_info.m_arrKeyRects.GetSize()); ++k) {
        const DWORD state = m_keyStates[k];
        if (state != 1 && state != 2)
            continue;
        CRect rect = m_info.m_arrKeyRects[static_cast<INT_PTR>(k)];
        // The state frame sits one pixel outside the key, so the hover frame drawn on the key's
        // own rectangle does not hide it.
        rect.InflateRect(1, 1);
        canvas.FrameRect(rect, state == 1 ? RGB(192, 192, 0) : RGB(192, 0, 0));
    }
    if (m_bTrackerActive)
        for (const CRect& handle : m_tracker.Handles())
            canvas.FillRect(handle, kBlack);
    // What the mouse points at: the hovered key and the cell highlight.
    if (m_nHoverKey >= 0 && m_nHoverKey < m_info.m_arrKeyRects.GetSize())
        canvas.FrameRect(m_info.m_arrKeyRects[m_nHoverKey], RGB(255, 255, 0));
    if (!m_rcHighlight.IsRectEmpty())
        canvas.FrameRect(m_rcHighlight, kWhite);
}

// The deep copy keeps m_imgFace clean for the next paint. A 1 x 1 grid stands for a face without a
// text display, so neither contents nor legends are drawn. Overlays are left to Picture.
void CLcdCtrl::CopyToMemDC(QImage* dest)
{
    if (!dest)
        return;
    *dest = m_imgFace.copy();
    if (dest->isNull())
        return;
    CPixelCanvas canvas(*dest);
    if (!(m_nCol == 1 && m_nRow == 1))
        DrawContents(canvas);
}

// The order matters: ApplyTracker runs before the contents are drawn and FollowSelectedItem before
// the overlays, so the item and its handles agree within one picture.
QImage CLcdCtrl::Picture()
{
    ApplyTracker();
    QImage image;
    CopyToMemDC(&image);
    FollowSelectedItem();
    if (image.isNull())
        return image;
    CPixelCanvas canvas(image);
    DrawOverlays(canvas);
    return image;
}

void CLcdCtrl::paintEvent(QPaintEvent*)
{
    const QImage image = Picture();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
