// Log displays: their place on the display, page buttons and separator, the
// placeholder rows and how many fit, wrapping, and the pager's pages of entries.
#include "DrawScreen.h"
#include "LogDisplay.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include "qtui/testing/GuiTestSupport.h"

#include <QDir>

#include <memory>
#include <vector>

namespace pictorumlogdisplaytest {

constexpr COLORREF kPen = RGB(252, 252, 0);

class PictorumLogDisplay : public ::testing::Test {
protected:
    PictorumLogDisplay()
    {
        kstest::App();
        m_Draw.SetBackgroundColour(0);
        m_Draw.Init(EScreenType::eGraphic320, nullptr);
        m_Log.m_PropPen.m_bUsed = true;
        m_Log.m_PropPen.m_Colour = kPen;
    }
    void DrawAll()
    {
        m_Draw.RedrawDrawAll(&m_Screen);
        m_Draw.DrawSingleElement(&m_Log);
    }
    // The height of one line of the log display's font.
    int LineHeight()
    {
        m_Draw.SelectFont(&m_Log);
        return CPixelCanvas::MeasureText(m_Draw.CreateObjectFont(), "S").height();
    }
    COLORREF Pixel(int x, int y) const { return FromQRgb(m_Draw.Image().pixel(x, y)); }

    CKSScreenRec m_Screen;
    CDrawScreen m_Draw;
    CWinObjAlarm m_Log{50, 30};
};

TEST_F(PictorumLogDisplay, SpansTheDisplayAtItsYWithButtonsAndSeparator)
{
    m_Log.m_PropAlarm.m_flSize = 0.5f;
    DrawAll();
    // 320 x 120 at the object's Y, whatever its X; the display starts at (80, 20).
    EXPECT_EQ(m_Log.m_ListRect, CRect(80, 50, 400, 170));
    EXPECT_EQ(m_Log.m_WorkRect, CRect(80, 50, 400, 170));
    EXPECT_EQ(m_Log.m_PageButtons[0].m_WorkRect, CRect(84, 127, 144, 167));
    EXPECT_EQ(m_Log.m_PageButtons[1].m_WorkRect, CRect(332, 127, 392, 167));
    EXPECT_EQ(m_Log.m_PageButtons[0].m_PropButton.m_strText, CString("<<<"));
    EXPECT_EQ(m_Log.m_PageButtons[1].m_PropButton.m_strText, CString(">>>"));
    EXPECT_EQ(Pixel(200, 124), kPen);  // the separator, 46 above the bottom edge
    EXPECT_NE(Pixel(200, 125), kPen);
    EXPECT_EQ(Pixel(80, 100), kPen);   // the outline
    EXPECT_EQ(Pixel(399, 100), kPen);
}

TEST_F(PictorumLogDisplay, PlaceholderRowsShowTheColumnsSwitchedOn)
{
    EXPECT_EQ(GetDummyAlarmEntry(true, false, false, true, false),
              CString("TTTTTTTTTTTTTTTTTTTT 9999999999"));
    EXPECT_EQ(GetDummyAlarmEntry(false, true, false, false, true), CString("S hh:mm:ss dd\\MM\\yyyy"));
    EXPECT_EQ(GetDummyAlarmEntry(true, true, true, true, true).GetLength(), 20 + 1 + 32 + 10 + 19 + 4);
    EXPECT_TRUE(GetDummyAlarmEntry(false, false, false, false, false).IsEmpty());
}

TEST_F(PictorumLogDisplay, RowsPerPageAreTheRowsThatFit)
{
    m_Log.m_PropAlarm.m_bShowStatus = true;
    const int line = LineHeight();
    ASSERT_GT(line, 0);
    struct SCase {
        int list;  // the list area's height
        int rows;
    };
    // As 77 pixels hold four rows of 16: a fifth would reach 80.
    const std::vector<SCase> cases = {
        {5 * line - 3, 4}, {5 * line, 4}, {5 * line + 1, 5}, {line / 2, 1}, {0, 0}, {-20, 0},
    };
    for (const SCase& c : cases) {
        // The list area is the log's height less the 43 pixels of the button strip.
        m_Log.m_PropAlarm.m_flSize = (c.list + 43 + 0.5f) / 240.0f;
        DrawAll();
        EXPECT_EQ(m_Log.m_Counters[CWinObjLogCtrl::eRowsOnPage], c.rows) << "list " << c.list;
        EXPECT_EQ(m_Log.m_PropAlarm.m_dwNumAlarmsOnPage, static_cast<DWORD>(c.rows)) << "list " << c.list;
    }
}

TEST_F(PictorumLogDisplay, LongRowsWrapAndNarrowOnesEnd)
{
    m_Draw.RedrawDrawAll(&m_Screen);
    m_Draw.SelectFont(&m_Log);
    const QFont font = m_Draw.CreateObjectFont();
    const int line = CPixelCanvas::MeasureText(font, "T").height();
    const int wide = CPixelCanvas::MeasureText(font, "TTTTTTTTTT").width();
    // Ten characters to a line: thirty make three lines, each below the last.
    EXPECT_EQ(m_Draw.DrawAlarmEntry("TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", 80, 30, wide + 4, font), 3 * line);
    EXPECT_EQ(m_Draw.DrawAlarmEntry("TTTTT", 80, 30, wide + 4, font), line);
    // Not one character fits: the row ends at once instead of wrapping for ever.
    EXPECT_EQ(m_Draw.DrawAlarmEntry("TTTTT", 80, 30, 3, font), 0);
    EXPECT_EQ(m_Draw.DrawAlarmEntry("", 80, 30, 100, font), 0);

    CString text = "ABCDEF", rest;
    SIZE size{0, 0};
    bool more = false;
    ASSERT_TRUE(SplitAtWidth(font, &text, &rest, &size, CPixelCanvas::MeasureText(font, "ABC").width(), &more));
    EXPECT_EQ(text, CString("ABC"));
    EXPECT_EQ(rest, CString("DEF"));
    EXPECT_TRUE(more);
}

TEST_F(PictorumLogDisplay, TheLogOfADisplayTooNarrowForOneCharacterStillEnds)
{
    m_Log.m_PropAlarm.m_bShowTag = true;
    m_Log.m_PropAlarm.m_flSize = 1.0f;
    SDrawScreenHost host;
    host.m_nWidth = 3;
    host.m_nHeight = 300;
    CDrawScreen narrow;
    narrow.Init(EScreenType::eGraphicCustom, &host);
    narrow.RedrawDrawAll(&m_Screen);
    narrow.DrawSingleElement(&m_Log);
    EXPECT_EQ(m_Log.m_Counters[CWinObjLogCtrl::eRowsOnPage], 0);
}

TEST_F(PictorumLogDisplay, ThePagerDrawsOnePageOfEntries)
{
    CLogEntry event({"12:00:01 17/12/2026", "", "Pump started"});
    m_Log.m_PropAlarm.m_bShowEvents = true;
    m_Log.m_PropAlarm.m_bShowAlarmText = true;
    m_Log.m_PropAlarm.m_bShowTimeDate = true;
    const CString row = FormatLogRow(event, m_Log);
    EXPECT_EQ(row.GetLength(), 66 + 1 + 17 + 2);  // the date is longer than its column
    EXPECT_EQ(row.Left(13), CString("Pump started "));
    EXPECT_EQ(row.Mid(67), CString("12:00:01 17/12/2026"));

    m_Log.m_PropAlarm.m_bShowEvents = false;
    m_Log.m_PropAlarm.m_bShowTimeDate = false;
    m_Log.m_PropAlarm.m_bShowTag = m_Log.m_PropAlarm.m_bShowValue = true;
    CLogEntry alarm({"Tank1", "A", "High level", "42"});
    EXPECT_EQ(FormatLogRow(alarm, m_Log),
              CString("Tank1                High level                               42"));

    // Ten alarms, four to a page: page 3 holds the last two.
    m_Log.m_PropAlarm.m_bShowValue = m_Log.m_PropAlarm.m_bShowAlarmText = false;
    for (int i = 0; i < 10; ++i) {
        CString tag;
        tag.Format("Tag%d", i);
        m_Log.m_LogLists[0].m_Entries.AddTail(new CLogEntry({tag.GetString(), "A"}));
    }
    m_Draw.RedrawDrawAll(&m_Screen);
    const CRect list(80, 20, 400, 200);
    struct SCase {
        LONG page;
        LONG rows;
    };
    for (const SCase& c : std::vector<SCase>{{1, 4}, {2, 4}, {3, 2}, {4, 0}}) {
        m_Log.m_PropAlarm.m_dwNumAlarmsOnPage = 4;
        m_Log.m_Counters[CWinObjLogCtrl::eCurrentPage] = c.page;
        m_Log.m_Counters[CWinObjLogCtrl::eRowsOnPage] = 4;
        m_Draw.LogPager(0).DrawCurrentPage(&m_Log, list);
        EXPECT_EQ(m_Log.m_Counters[CWinObjLogCtrl::eRowsOnPage], c.rows) << "page " << c.page;
    }
}

}  // namespace pictorumlogdisplaytest

namespace pictorumlogdisplaytest {

// Every column on a half-screen log: the placeholder row wraps onto a second
// line, and the rows that fit are counted with their wrapped height. The picture
// is kept beside the build's other screenshots to look at.
TEST_F(PictorumLogDisplay, EveryColumnWrapsWithinTheList)
{
    CWinPropAlarm& p = m_Log.m_PropAlarm;
    p.m_bShowTag = p.m_bShowStatus = p.m_bShowAlarmText = p.m_bShowValue = p.m_bShowTimeDate = true;
    p.m_flSize = 0.75f;
    m_Log.m_PropFill.m_bEnabled = m_Log.m_PropFill.m_bUsed = true;
    m_Log.m_PropFill.m_ColourA = RGB(0, 0, 96);
    m_Log.m_wY = 0;
    DrawAll();
    const int line = LineHeight();
    const int rowHeight = m_Draw.DrawAlarmEntry(GetDummyAlarmEntry(true, true, true, true, true), 80, 20, 320,
                                                m_Draw.CreateObjectFont());
    ASSERT_GE(rowHeight, 2 * line);  // 86 characters do not fit 320 pixels
    const int list = 180 - 43;
    const int expected = std::max(1, list / rowHeight - (list % rowHeight == 0 ? 1 : 0));
    EXPECT_EQ(m_Log.m_Counters[CWinObjLogCtrl::eRowsOnPage], expected);
    const QString folder = QString::fromUtf8(KS_TEST_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    m_Draw.PaintWindow().save(folder + "/renderer-log-display.png");
}

}  // namespace pictorumlogdisplaytest
