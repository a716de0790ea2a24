// The printed page of the point sheet line by line, on a device context that keeps
// what is drawn, and the number of pages of a print job.
#include "FWGridDoc.h"
#include "PointSheet.h"
#include "PrintDC.h"
#include "SheetFixture.h"
#include "database/KSRecord.h"
#include "plugin/GridPrint.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps every line by its top.
struct RecordingDC : CDC {
    // Ordered by y, so begin() is the topmost line. A second text at the same y would replace the
    // first.
    std::map<int, CString> lines;
    // The default band takes in every y; a test narrows it to see what is skipped.
    int top = INT_MIN, bottom = INT_MAX;
    void TabbedTextOut(int x, int y, const CString& text) override
    {
        // Each line is drawn whole from the left edge, its columns made by padding and tabs.
        EXPECT_EQ(0, x);
        lines[y] = text;
    }
    void GetClipBand(int& t, int& b) const override
    {
        t = top;
        b = bottom;
    }
};

// Points go into the document's store, and PrintPage draws a range of its rows into a RecordingDC.
// With a line height of 10 the panel is at y 0, the device at 10, the column titles at 30 and the
// points from 50 on, one every 10.
class PointPrintTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        m_owner.record.pointFilter = "PanelName='Line1'";
        m_doc = std::make_unique<CFWGridDoc>(&m_owner);
        m_store = m_doc->CreatePointStore();
        m_sheet = std::make_unique<CPointSheet>(&m_grid, m_doc.get());
        // The tag column is as wide as record field 0, and the expected texts are padded with the
        // same width.
        m_width = static_cast<int>(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0));
    }
    CKSPointRec* Add(const CString& tag, CKSPointRec::eData type, const char* device = "Plc1")
    {
        CKSPointRec* point = NewPoint(tag, "Line1", device);
        point->m_DataType = type;
        EXPECT_TRUE(m_store->AddPoint(tag, "Line1", &m_owner, point, -1, 6));
        // The caller may still change the point through this pointer, since its fields are read
        // when the page is printed.
        return point;
    }
    RecordingDC Print(long first, long count)
    {
        // PrintPage takes its range from the document, so both values are set before the call: an
        // index from 0 and a number of rows.
        m_doc->m_nPrintFirst = first;
        m_doc->m_nPrintCount = count;
        RecordingDC dc;
        m_sheet->PrintPage(10, &dc);
        return dc;
    }

    FakeGrid m_grid;
    std::unique_ptr<CFWGridDoc> m_doc;
    CPointStore* m_store = nullptr;
    std::unique_ptr<CPointSheet> m_sheet;
    int m_width = 0;
};

TEST_F(PointPrintTest, HeaderAndColumnsOfThePage)
{
    Add("Pump1", CKSPointRec::e16Unsigned);
    RecordingDC dc = Print(0, 1);
    // The count is checked first, because operator[] on the map adds an empty line for a y that is
    // absent.
    ASSERT_EQ(4u, dc.lines.size());
    EXPECT_EQ(PadOrTruncate("Panel", m_width) + "\t" + PadOrTruncate("Line1", 50), dc.lines[0]);
    EXPECT_EQ(PadOrTruncate("Device", 20) + "\t" + PadOrTruncate("Plc1", 50), dc.lines[10]);
    EXPECT_EQ(CString("Point                 Type  Address               B/L  R/W  Scale Order MsgTxt  Action  "),
              dc.lines[30]);
    EXPECT_EQ(PadOrTruncate("Pump1", m_width) + "  U16   " + PadOrTruncate("", 20) + "  -    R/W   -     -     -       -      ",
              dc.lines[50]);
}

TEST_F(PointPrintTest, EachFieldAsTheLineShowsIt)
{
    CKSPointRec* bit0 = Add("Bit0", CKSPointRec::eBit);
    bit0->m_BitOffset = 1;  // bit 0
    bit0->m_ReadWriteStatus = 1;
    // Without a stored offset the B/L column is blank, where Bit0 prints 0.
    Add("NoBit", CKSPointRec::eBit);
    CKSPointRec* real = Add("Real", CKSPointRec::eFloat);
    real->m_Scaling.m_bUsed = 1;
    real->m_Ordering = 2;
    real->m_Messages.Add("High");
    CKSPointRec* text = Add("Text", CKSPointRec::eText);
    text->m_StringLength = 12;
    CKSPointRec* longer = Add(CString('T', m_width + 5), CKSPointRec::e8Unsigned);
    longer->m_Address = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Add("Odd", static_cast<CKSPointRec::eData>(42));

    RecordingDC dc = Print(0, 6);
    // Three header lines and six points.
    ASSERT_EQ(9u, dc.lines.size());
    // field: the line's part after the tag field and its two spaces
    const auto rest = [&](int y) { return dc.lines[y].Mid(m_width + 2); };
    EXPECT_EQ(CString("BIT   " + PadOrTruncate("", 20) + "  0     R    -     -     -       -      "), rest(50));
    EXPECT_EQ(CString("BIT   " + PadOrTruncate("", 20) + "       R/W   -     -     -       -      "), rest(60));
    // Scaling, ordering and a message each turn their dash into Yes; Action keeps its dash because
    // the point has no event.
    EXPECT_EQ(CString("FLT   " + PadOrTruncate("", 20) + "  -    R/W  Yes   Yes   Yes      -      "), rest(70));
    EXPECT_EQ(CString("TXT   " + PadOrTruncate("", 20) + "  12   R/W   -     -     -       -      "), rest(80));
    // A tag beyond the field's width and an address beyond 20 characters are cut.
    EXPECT_EQ(CString('T', m_width), dc.lines[90].Left(m_width));
    // The 33 characters are 6 for the type, 20 for the address cut after T, and 7 for B/L with its
    // spacing.
    EXPECT_EQ(CString("U8    ABCDEFGHIJKLMNOPQRST  -    "), rest(90).Left(33));
    EXPECT_EQ(CString("???   "), rest(100).Left(6));
}

TEST_F(PointPrintTest, ThePanelOfThePagesFirstPointAndARowWithout)
{
    Add("Heat", CKSPointRec::e16Unsigned, KS_INTERNAL_DEVICE);
    CKSPointRec* other = NewPoint("Cool", "Line2");
    // Stored directly, since Add puts its points on Line1. The header still names only the panel
    // of the first row.
    ASSERT_TRUE(m_store->AddPoint("Cool", "Line2", &m_owner, other, -1, 6));
    RecordingDC dc = Print(0, 2);
    EXPECT_EQ(PadOrTruncate("Panel", m_width) + "\t" + PadOrTruncate("Line1", 50), dc.lines[0]);
    EXPECT_EQ(PadOrTruncate("Device", 20) + "\t" + PadOrTruncate("Internal", 50), dc.lines[10]);
    EXPECT_EQ(CString("Cool"), dc.lines[60].Left(4));

    // A first row without a point: "???", then the points that exist, no gap.
    m_store->GetRows().InsertAt(0, new CItemContainer(&m_owner));
    // Three rows are asked for but only two hold points, so they move up to y 50 and 60. The
    // header is taken from the empty row and not from Heat.
    dc = Print(0, 3);
    EXPECT_EQ(PadOrTruncate("Panel", m_width) + "\t" + PadOrTruncate("???", 50), dc.lines[0]);
    EXPECT_EQ(PadOrTruncate("Device", 20) + "\t" + PadOrTruncate("???", 50), dc.lines[10]);
    EXPECT_EQ(CString("Heat"), dc.lines[50].Left(4));
    EXPECT_EQ(CString("Cool"), dc.lines[60].Left(4));
    // A selection's rows: from its first index, as many as it holds.
    dc = Print(2, 1);
    // Skips the padded label and the tab after it.
    EXPECT_EQ(PadOrTruncate("Line2", 50), dc.lines[0].Mid(m_width + 1));
    EXPECT_EQ(4u, dc.lines.size());
}

TEST_F(PointPrintTest, OnlyThePagesBandIsDrawn)
{
    for (int i = 0; i < 30; ++i) {
        CString tag;
        tag.Format("P%02d", i);
        Add(tag, CKSPointRec::e16Unsigned);
    }
    m_doc->m_nPrintFirst = 0;
    m_doc->m_nPrintCount = 30;
    RecordingDC dc;
    // Point i stands at 50 + 10 * i, so the band from 200 up to but not including 300 holds P15 at
    // 200 to P24 at 290. The header lines lie above it and are left out.
    dc.top = 200;
    dc.bottom = 300;
    m_sheet->PrintPage(10, &dc);
    ASSERT_EQ(10u, dc.lines.size());
    EXPECT_EQ(CString("P15"), dc.lines.begin()->second.Left(3));
    EXPECT_EQ(200, dc.lines.begin()->first);
    EXPECT_EQ(CString("P24"), dc.lines.rbegin()->second.Left(3));
}

TEST(GridPrintPages, RowsAndTheFiveHeaderLinesFillThePages)
{
    struct Case {
        long rows;
        int lines;
        long pages;
    };
    // Rows plus five, divided by the lines of a page and rounded up: 55 + 5 just fills one page of
    // 60, 56 + 5 needs a second, and 10005 / 66 gives 152. No rows still make one page for the
    // header.
    for (const Case& c : {Case{0, 60, 1}, Case{55, 60, 1}, Case{56, 60, 2}, Case{150, 60, 3}, Case{10000, 66, 152},
                          Case{3, 1, 8}})
        EXPECT_EQ(c.pages, GridPrintPageCount(c.rows, c.lines)) << c.rows << " " << c.lines;
}

}  // namespace
