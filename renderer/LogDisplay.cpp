// Log displays: DrawAlarm with its page buttons and placeholder rows, the row
// wrapping they share with CLogPager, and the pager's page of real entries.
#include "LogDisplay.h"

#include "DrawScreen.h"
#include "qtui/QtText.h"
#include "screenobjects/WinObjData.h"

#include <algorithm>
#include <cmath>

namespace {

// The strip at the bottom of a log display that holds the page buttons.
constexpr int kButtonStrip = 43;
// The separator line lies 3 pixels above the button strip (46 - 43). The buttons are 40 high and
// start at the strip's top, so 3 pixels also stay free below them.
constexpr int kSeparatorAbove = 46;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 40;
constexpr int kButtonBevel = 4;
constexpr int kButtonInset = 4;
// This leaves 8 pixels to the right of the 60 wide button. The page count uses the same distance
// as its margin on both sides, which clears the left button, whose right edge is at 4 + 60 = 64.
constexpr int kRightButtonFromEdge = 68;
constexpr COLORREF kLogText = 0xFFFFFF;

// The height last drawn by any pager: the next page erases that much first.
int g_LastPageHeight = 0;

// The log's height as a fraction of the display. A stored size is a float that
// may hold anything: one that is not a number takes the default half screen,
// one outside 0 to 1 the nearer of the two.
constexpr double kDefaultLogSize = 0.5;  // what a new log display holds

double LogSizeFraction(float size)
{
    // This test has to come before the clamp: comparisons with a NaN are false, so std::clamp
    // would hand it on and DrawAlarm would convert it to an int height.
    if (std::isnan(size))
        return kDefaultLogSize;
    return std::clamp(static_cast<double>(size), 0.0, 1.0);
}

struct SColumn {
    bool shown;
    const char* format;
    int entryColumn;
};

// With an entry, the shown columns are formatted from its texts. With a null entry the formats and
// column numbers go unused and the placeholders, matched by position, are taken as they are.
CString JoinColumns(std::initializer_list<SColumn> columns, const CLogEntry* entry,
                    std::initializer_list<const char*> placeholders = {})
{
    CString row;
    auto placeholder = placeholders.begin();
    for (const SColumn& c : columns) {
        // The placeholder is taken before the shown test, so a hidden column uses up its own and
        // the later ones stay aligned. A list that is too short yields empty texts.
        const char* dummy = placeholder != placeholders.end() ? *placeholder++ : "";
        if (!c.shown)
            continue;
        CString text;
        if (entry)
            text.Format(c.format, entry->Column(c.entryColumn).GetString());
        else
            text = dummy;
        if (!row.IsEmpty())
            row += ' ';
        row += text;
    }
    return row;
}

}  // namespace

CLogEntry::CLogEntry(std::initializer_list<const char*> columns)
{
    for (const char* column : columns)
        m_Columns.Add(column);
}

CString CLogEntry::Column(int index) const
{
    return index >= 0 && index < m_Columns.GetSize() ? m_Columns[index] : CString();
}

CString GetDummyAlarmEntry(bool tag, bool status, bool alarmText, bool value, bool timeDate)
{
    // The order of the columns here must match the order of the placeholders below. With just
    // status and value shown the row is "S 9999999999".
    return JoinColumns({{tag, "", 0}, {status, "", 1}, {alarmText, "", 2}, {value, "", 3}, {timeDate, "", 4}},
                       nullptr,
                       {"TTTTTTTTTTTTTTTTTTTT", "S", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "9999999999",
                        "hh:mm:ss dd\\MM\\yyyy"});
}

CString FormatLogRow(const CLogEntry& entry, const CWinObjAlarm& display)
{
    const CWinPropAlarm& p = display.m_PropAlarm;
    // The event layout puts the text (column 2) before the time (column 0) and ignores the tag,
    // status and value switches. The widths in the formats are minimums: a longer text is not cut
    // but pushes the following columns to the right.
    if (p.m_bShowEvents)
        return JoinColumns({{p.m_bShowAlarmText, "% -66s", 2}, {p.m_bShowTimeDate, "% -17s", 0}}, &entry);
    return JoinColumns({{p.m_bShowTag, "% -20s", 0},
                        {p.m_bShowStatus, "%1s", 1},
                        {p.m_bShowAlarmText, "% -32s", 2},
                        {p.m_bShowValue, "% 10s", 3},
                        {p.m_bShowTimeDate, "% -17s", 4}},
                       &entry);
}

bool SplitAtWidth(const QFont& font, CString* text, CString* rest, SIZE* size, int maxWidth, bool* more)
{
    if (!text || !CDrawScreen::TextAvailable())
        return false;
    // A copy is needed because *text is overwritten with the fitting part before the rest is cut
    // from the whole.
    const CString whole = *text;
    int fit = 0;
    QSize fitSize(0, 0);
    // The prefix grows by one character and is measured as a whole each time. A prefix exactly
    // maxWidth wide still fits; if the first character is too wide, text comes back empty, the
    // size is 0 by 0 and the result is still true.
    while (fit < whole.GetLength()) {
        const QSize next = CPixelCanvas::MeasureText(font, ToQString(whole.Left(fit + 1)));
        if (next.width() > maxWidth)
            break;
        fitSize = next;
        ++fit;
    }
    *text = whole.Left(fit);
    if (rest)
        *rest = whole.Mid(fit);
    if (size)
        *size = SIZE{fitSize.width(), fitSize.height()};
    if (more)
        *more = fit < whole.GetLength();
    return true;
}

// Wraps the row into lines and returns their total height, or 0 if nothing fits. The height is
// worked out in every pass but painted in ePassDrawAll alone, so callers can count rows without
// drawing.
int CDrawScreen::DrawAlarmEntry(CString text, int x, int y, int width, const QFont& font)
{
    const int available = width - 4;
    const bool italic = GetLogFont().lfItalic != 0;
    int used = 0;
    CString remaining = text;
    while (!remaining.IsEmpty()) {
        CString fitted = remaining, rest;
        bool more = false;
        if (!SplitAtWidth(font, &fitted, &rest, nullptr, available, &more))
            break;
        // Not one character fits: the row ends here rather than wrap for ever.
        if (fitted.IsEmpty())
            break;
        const QString shown = ToQString(fitted);
        QSize extent = CPixelCanvas::MeasureText(font, shown);
        // An italic line gets a rectangle wider by 3/4 of its height, 12 pixels for a height of
        // 16. This happens after the split, so it does not change where the row wraps.
        if (italic)
            extent.setWidth(extent.width() + extent.height() * 3 / 4);
        if (m_Pass == ePassDrawAll && m_pCanvas)
            m_pCanvas->DrawText(RECT{x + 2, y + used, x + 2 + extent.width(), y + used + extent.height()}, shown,
                                font, kLogText, eTextInternal);
        used += extent.height();
        remaining = more ? rest : CString();
    }
    return used;
}

void CDrawScreen::DrawAlarmTextEntries(CString row, CWinObjAlarm* object, int x, int y, int width, int height,
                                       const QFont& font)
{
    int used = 0;
    int rows = 0;
    // At most one row per pixel of the list, whatever the rows measure.
    for (int i = 0; i < height; ++i) {
        const int rowHeight = DrawAlarmEntry(row, x, y + used, width, font);
        if (rowHeight <= 0)
            break;  // a row that takes no room would never fill the list
        used += rowHeight;
        ++rows;
        // Stops when another row of this height would reach the bottom edge. With a height of 100
        // and rows of 16, six rows (96) are placed; with a height of 96, five, as a sixth would
        // end on the edge itself.
        if (used + rowHeight >= height)
            break;
    }
    // DrawCurrentPage relies on both values: the first gives the index of a page's first entry,
    // the second limits the rows it draws.
    object->m_Counters[CWinObjLogCtrl::eRowsOnPage] = rows;
    object->m_PropAlarm.m_dwNumAlarmsOnPage = static_cast<DWORD>(rows);
}

void CDrawScreen::DrawAlarmButtons(CWinObjLogCtrl* object, int x, int y, int height, int width)
{
    // The buttons' positions are relative to the display, as every object's.
    const int relX = x - OriginX();
    const int relY = y - OriginY();
    // The entries pair with m_PageButtons by index, so that array must not hold more than these
    // two. For a 640 wide display at relative x 0 the right button starts at 572 and ends at 632.
    const struct {
        const char* text;
        int x;
    } places[] = {{"<<<", kButtonInset}, {">>>", relX + width - kRightButtonFromEdge}};
    for (size_t i = 0; i < object->m_PageButtons.size(); ++i) {
        CWinObjButton& button = object->m_PageButtons[i];
        button.m_wX = static_cast<WORD>(places[i].x);
        button.m_wY = static_cast<WORD>(relY + height - kButtonStrip);
        CWinPropButton& prop = button.m_PropButton;
        prop.m_strText = places[i].text;
        prop.m_wWidth = kButtonWidth;
        prop.m_wHeight = kButtonHeight;
        prop.m_wBevelSize = kButtonBevel;
        prop.m_bBorder = true;
        prop.m_bTextColour = prop.m_bButtonColour = prop.m_bBusyColour = false;
        prop.m_bEnabled = true;
        DrawButton(&button);
    }
}

void CDrawScreen::DrawAlarmPageCount(CWinObjAlarm* object, int x, int y, int height, int width)
{
    if (m_Pass != ePassDrawAll || !m_pCanvas || !TextAvailable())
        return;
    CString text;
    text.Format("Page %03d of %03d", static_cast<int>(object->m_Counters[CWinObjLogCtrl::eCurrentPage]),
                static_cast<int>(object->m_Counters[CWinObjLogCtrl::ePageCount]));
    SelectFont(object);
    // The text is centred between the two buttons, from 68 to 572 on a 640 wide display, and its
    // box is as high as they are.
    m_pCanvas->DrawText(RECT{x + kRightButtonFromEdge, y + height - kButtonStrip, x + width - kRightButtonFromEdge,
                             y + height - 3},
                        ToQString(text), CreateObjectFont(), kLogText, eTextCenter | eTextVCenter);
}

void CDrawScreen::DrawAlarm(CWinObjAlarm* object)
{
    if (!object || !m_pCanvas)
        return;
    // Always the display's full width, at the object's Y only.
    const int x = m_DisplayRect.left;
    const int y = object->m_wY + m_DisplayRect.top;
    const int width = m_DisplayRect.Width();
    // The fraction applies to the whole display height, not to what is left below the object's Y:
    // 0.5 of 480 gives 240.
    const int height = static_cast<int>(m_DisplayRect.Height() * LogSizeFraction(object->m_PropAlarm.m_flSize));
    object->m_ListRect.SetRect(x, y, x + width, y + height);
    SetBandingBox(object, x, y, width, height);
    // The background and separator are painted first because the buttons and rows go on top of
    // them.
    if (m_Pass == ePassDrawAll) {
        SCanvasBrush brush;
        SCanvasPen pen;
        SetUpBrush(brush, object);
        SetUpPen(pen, object);
        DrawGdiRect(RECT{x, y, x + width, y + height}, brush.Fill(), pen);
        m_pCanvas->Line(x, y + height - kSeparatorAbove, x + width, y + height - kSeparatorAbove, pen);
    }
    DrawAlarmButtons(object, x, y, height, width);
    if (!TextAvailable())
        return;
    // SelectFont must precede the rows as well as CreateObjectFont, since DrawAlarmEntry reads the
    // italic flag from the selected log font.
    SelectFont(object);
    const QFont font = CreateObjectFont();
    const CWinPropAlarm& p = object->m_PropAlarm;
    const CString row = GetDummyAlarmEntry(p.m_bShowTag, p.m_bShowStatus, p.m_bShowAlarmText, p.m_bShowValue,
                                           p.m_bShowTimeDate);
    // The rows get the height above the button strip: 240 - 43 = 197, which takes 12 rows of 16
    // pixels. A display lower than the strip gives a negative height, and both row counts become
    // 0.
    DrawAlarmTextEntries(row, object, x, y, width, height - kButtonStrip, font);
}

// ---------------------------------------------------------------- CLogPager

CLogPager::CLogPager(CDrawScreen* owner) : m_pOwner(owner) {}

void CLogPager::ClearDisplays()
{
    CSingleLock lock(&m_Lock, TRUE);
    m_Displays.clear();
}

void CLogPager::CreateFont(CWinObjLogCtrl* display)
{
    m_pOwner->SelectFont(display);
    m_Font = m_pOwner->CreateObjectFont();
}

void CLogPager::DeleteFont() { m_Font = QFont(); }

void CLogPager::DrawCurrentPage(CWinObjLogCtrl* display, CRect rect)
{
    auto* log = dynamic_cast<CWinObjAlarm*>(display);
    // Nothing to draw into before the renderer has its picture.
    if (!log || log->m_eOpCode != COperationObj::eWinAlarm || !CDrawScreen::TextAvailable() ||
        m_pOwner->Image().isNull())
        return;
    CreateFont(display);
    // The erased area starts one pixel inside the left and top edges. The height is shared by all
    // pagers and displays, so it may come from another log's page.
    if (g_LastPageHeight != 0)
        m_pOwner->Canvas().FillRect(RECT{rect.left + 1, rect.top + 1, rect.right, rect.top + g_LastPageHeight}, 0);
    CLogEntryList& list = log->m_LogLists[log->m_PropAlarm.m_bShowEvents ? 1 : 0];
    const DWORD limit = log->m_PropAlarm.m_dwNumAlarmsOnPage;
    // Pages count from 1: page 3 with 12 rows a page starts at index 24. Page 0 gives a negative
    // index, and then no entry is drawn.
    const LONG first = (log->m_Counters[CWinObjLogCtrl::eCurrentPage] - 1) * log->m_Counters[CWinObjLogCtrl::eRowsOnPage];
    POSITION pos = first >= 0 ? list.m_Entries.FindIndex(first) : nullptr;
    int used = 0, previous = 0;
    DWORD rows = 0;
    while (pos) {
        // GetNext moves pos on before the tests below, so skipping an object that is not a
        // CLogEntry cannot stall the loop.
        const auto* entry = dynamic_cast<const CLogEntry*>(list.m_Entries.GetNext(pos));
        // The next row is assumed to be as tall as the previous one, since its real height is
        // known only after drawing. The first row has no such estimate and needs just a positive
        // rectangle height.
        if (used + previous >= rect.Height() || rows >= limit)
            break;
        if (!entry)
            continue;
        previous = m_pOwner->DrawAlarmEntry(FormatLogRow(*entry, *log), rect.left, rect.top + used, rect.Width(), m_Font);
        used += previous;
        ++rows;
        g_LastPageHeight = used;
    }
    log->m_Counters[CWinObjLogCtrl::eRowsOnPage] = static_cast<LONG>(rows);
    DeleteFont();
}
