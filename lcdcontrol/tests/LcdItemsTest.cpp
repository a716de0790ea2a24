// Item numbers, hit tests, moving single items and the dump of the selection.
#include "LcdTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Kind 0 is numbered from 21000 and kind 1 from 22000 once added. Right and bottom lie one past
// the last pixel: left 20 and width 8 give right 28.
std::unique_ptr<SLcdBitmapItem> MakeBitmap(int kind, int left, int top, int width, int height)
{
    auto item = std::make_unique<SLcdBitmapItem>();
    item->kind = kind;
    item->left = left;
    item->top = top;
    item->right = left + width;
    item->bottom = top + height;
    item->bitmap = QImage(width, height, QImage::Format_RGB32);
    item->bitmap.fill(Qt::white);
    return item;
}

// Positions are counted within a kind, not over all items: the third bitmap is the second of kind
// 0 and so gets 21001, although a bitmap of kind 1 was added between them.
TEST(LcdItems, NumbersTellKindAndPosition)
{
    auto ctrl = MakeLcd(5);
    ctrl->AddTouchRegion(0, 0, 9, 9);
    ctrl->AddTouchRegion(100, 0, 109, 9);
    ctrl->AddBoxShape(0, 20, 9, 29, 1, 0);
    ctrl->AddBargraph(20, 20, 29, 29, 1, 0);
    ctrl->AddBitmap(MakeBitmap(0, 0, 40, 8, 8));
    ctrl->AddBitmap(MakeBitmap(1, 20, 40, 8, 8));
    ctrl->AddBitmap(MakeBitmap(0, 40, 40, 8, 8));
    struct SCase {
        CPoint dot;
        int item;
        CRect rect;
    };
    const SCase cases[] = {
        {{5, 5}, 20000, {0, 0, 9, 9}},      {{9, 9}, 20000, {0, 0, 9, 9}},  // far edges count in
        {{105, 5}, 20001, {100, 0, 109, 9}}, {{5, 25}, 23000, {0, 20, 9, 29}},
        {{25, 25}, 24000, {20, 20, 29, 29}}, {{2, 42}, 21000, {0, 40, 8, 48}},
        {{22, 42}, 22000, {20, 40, 28, 48}}, {{42, 42}, 21001, {40, 40, 48, 48}},
        {{60, 60}, -1, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.item);
        CRect rect;
        EXPECT_EQ(ctrl->HitTest(ctrl->DotToScreen(c.dot), &rect), c.item);
        // The rectangle is compared only on a hit, so nothing is promised here about its value
        // after a miss.
        if (c.item >= 0)
            EXPECT_EQ(rect, c.rect);
    }
    // These numbers sit at the edges of the ranges: 19999 is still a text and 20999 still a
    // region, while 22000 already starts the next kind of bitmap.
    EXPECT_EQ(lcd_item::KindName(19999), std::string("Text"));
    EXPECT_EQ(lcd_item::KindName(20999), std::string("Region"));
    EXPECT_EQ(lcd_item::KindName(21999), std::string("SBMP"));
    EXPECT_EQ(lcd_item::KindName(22000), std::string("DBMP"));
    EXPECT_EQ(lcd_item::KindName(23999), std::string("Box"));
    EXPECT_EQ(lcd_item::KindName(24000), std::string("Graph"));
}

TEST(LcdItems, NestedRegionsAreReachableAndTheTrackerFollowsThem)
{
    auto ctrl = MakeLcd(5);
    ctrl->AddTouchRegion(0, 0, 50, 50);
    ctrl->AddTouchRegion(10, 10, 20, 20);
    ctrl->AddTouchRegion(30, 30, 70, 70);  // overlaps the first, not inside it
    // The dot (15,15) lies in the first two regions. The inner one wins although it was added
    // later; otherwise the outer one would cover it and it could not be picked.
    EXPECT_EQ(ctrl->HitTest(ctrl->DotToScreen({15, 15})), 20001);
    // The far corner of the inner region still belongs to it.
    EXPECT_EQ(ctrl->HitTest(ctrl->DotToScreen({20, 20})), 20001);
    // The first and third regions both hold (40,40). Neither lies inside the other, so the one
    // added first wins.
    EXPECT_EQ(ctrl->HitTest(ctrl->DotToScreen({40, 40})), 20000);
    EXPECT_TRUE(ctrl->IsTrackerActive());
    // Clear must end the tracker along with the regions, or it would go on marking an item that is
    // gone.
    ctrl->Clear();
    EXPECT_FALSE(ctrl->IsTrackerActive());
    EXPECT_EQ(ctrl->HitTest(ctrl->DotToScreen({40, 40})), -1);
}

// On this type HitTest is given column and row directly, so the cells are not passed through
// DotToScreen as dots are in the graphic tests.
TEST(LcdItems, TextHitsOnCharacterDisplays)
{
    auto ctrl = MakeLcd(1);
    // Four characters centred on column 5 start at 5 - 4 / 2 = 3.
    ctrl->AddText(5, 1, "ABCD", 1);        // centred: columns 3 to 6
    // The empty text still takes number 1, which is why the expanded text after it is hit as 2.
    ctrl->AddText(0, 2, "", 0);            // empty: never hit
    ctrl->AddExText(10, 2, 2, "XY", 2);    // 2 x 2 cells each, no alignment: columns 10 to 13, rows 2 and 3
    struct SCase {
        CPoint cell;
        int item;
    };
    for (const SCase& c : {SCase{{3, 1}, 0}, SCase{{6, 1}, 0}, SCase{{7, 1}, -1}, SCase{{2, 1}, -1},
                           SCase{{0, 2}, -1}, SCase{{10, 2}, 2}, SCase{{13, 3}, 2}, SCase{{14, 3}, -1}}) {
        // Column and row form one number in the trace, so the cell (13,3) shows as 133.
        SCOPED_TRACE(c.cell.x * 10 + c.cell.y);
        EXPECT_EQ(ctrl->HitTest(c.cell), c.item);
    }
}

TEST(LcdItems, ExpandedTextAtTheEdgeIsPulledBackAndReported)
{
    auto ctrl = MakeLcd(1);
    // The spy has to be in place before the texts are added, because the signal comes during
    // AddExText.
    QSignalSpy moved(ctrl.get(), &CLcdCtrl::PositionMoved);
    ctrl->AddText(0, 0, "A", 0);
    ctrl->AddExText(19, 1, 2, "B", 0);
    ASSERT_EQ(moved.count(), 1);
    // The arguments are item number, column and row. A character of size 2 at column 19 would need
    // column 20 as well, so it moves back to 18.
    EXPECT_EQ(moved[0], (QList<QVariant>{short(1), short(18), short(1)}));
    ctrl->AddExText(4, 3, 2, "C", 0);  // bottom row: pulled up
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[1], (QList<QVariant>{short(2), short(4), short(2)}));
    ctrl->AddExText(0, 0, 2, "D", 0);  // fits: nothing reported
    EXPECT_EQ(moved.count(), 2);
    // On a graphic display the anchor is a dot and stays as given.
    auto graphic = MakeLcd(5);
    QSignalSpy graphicMoved(graphic.get(), &CLcdCtrl::PositionMoved);
    graphic->AddExText(239, 127, 2, "E", 0);
    EXPECT_EQ(graphicMoved.count(), 0);
}

// Regions answer through PositionMovedEx with a whole rectangle, bitmaps and expanded texts
// through PositionMoved with a point. Both write to one log, so the order between the two signals
// is checked as well.
TEST(LcdItems, MovingSingleItemsReportsOnlyChanges)
{
    auto ctrl = MakeLcd(5);
    ctrl->AddTouchRegion(10, 10, 30, 20);
    ctrl->AddBitmap(MakeBitmap(0, 5, 5, 4, 4));
    ctrl->AddText(1, 1, "plain", 0);
    ctrl->AddExText(8, 8, 1, "ex", 0);
    QStringList log;
    QObject::connect(ctrl.get(), &CLcdCtrl::PositionMovedEx, [&](short n, short l, short t, short r, short b) {
        log << QString("Ex(%1,%2,%3,%4,%5)").arg(n).arg(l).arg(t).arg(r).arg(b);
    });
    QObject::connect(ctrl.get(), &CLcdCtrl::PositionMoved,
                     [&](short n, short x, short y) { log << QString("Moved(%1,%2,%3)").arg(n).arg(x).arg(y); });
    // The region is 20 wide and 10 high, so its new far corner is (60,60); the -1 values are not
    // taken as a corner.
    ctrl->ApplyPosition(20000, CRect(40, 50, -1, -1));  // keeps its size
    ctrl->ApplyPosition(20000, CRect(40, 50, 60, 60));  // unchanged: silent
    // The left edge stops at 0 while the top still moves to 7. The width of 4 is kept, so right
    // becomes 4.
    ctrl->ApplyPosition(21000, CRect(-3, 7, 0, 0));     // a bitmap never goes left of 0
    ctrl->ApplyPosition(0, CRect(3, 3, 0, 0));          // a plain text cannot take a dot
    ctrl->ApplyPosition(1, CRect(3, 3, 0, 0));
    ctrl->ApplyPosition(20005, CRect(0, 0, 1, 1));      // no such item
    EXPECT_EQ(log, QStringList({"Ex(20000,40,50,60,60)", "Moved(21000,0,7)", "Moved(1,3,3)"}));
    EXPECT_EQ(ctrl->Bitmap(21000)->right, 4);
    EXPECT_EQ(ctrl->Shape(20000)->rect, CRect(40, 50, 60, 60));
}

TEST(LcdItems, DumpListsTheSelectedGroup)
{
    auto ctrl = MakeLcd(5);
    // There is no region 20003 here. The selection takes the number all the same and lists it with
    // an empty rectangle.
    ctrl->Highlight(20003);
    EXPECT_EQ(ctrl->DumpText(), CString("Region: id=20003 (0,0)(0,0)\r\ncurrent = 20003\r\n"));
    CLcdItemList group;
    group.Add(2, CRect(3, 1, 0, 0));
    group.Add(21001, CRect(1, 2, 3, 4));
    group.Add(22000, CRect(0, 0, 8, 8));
    group.Add(23000, CRect(5, 5, 6, 6));
    group.Add(24001, CRect(7, 7, 9, 9));
    // The rectangle given the second time is dropped: the dump still shows (3,1)(0,0), in the
    // first place.
    group.Add(2, CRect(9, 9, 9, 9));  // already in: only current
    EXPECT_EQ(group.Count(), 5);
    EXPECT_EQ(group.Current(), 2);
    EXPECT_EQ(group.Dump(2), CString("Text: id=2 (3,1)(0,0)\r\n"
                                     "SBMP: id=21001 (1,2)(3,4)\r\n"
                                     "DBMP: id=22000 (0,0)(8,8)\r\n"
                                     "Box: id=23000 (5,5)(6,6)\r\n"
                                     "Graph: id=24001 (7,7)(9,9)\r\n"
                                     "current = 2\r\n"));
}

// The named entry goes to the given point and the others move by the same distance. If one of them
// would break the limit, none moves.
TEST(LcdItems, GroupMovesOnlyWhenEveryEntryStaysInside)
{
    struct SCase {
        CPoint to;
        bool strict;
        bool moved;
    };
    // In strict mode the right edges count: moving to 30 puts the first entry's right at 40, one
    // past the area's 39, and 31 is refused. Otherwise the lefts count: the second entry starts 5
    // further right, so 34 puts it at 39 and 35 is refused.
    const SCase cases[] = {
        {{0, 0}, true, true},   {{-1, 0}, true, false}, {{30, 0}, true, true},  // right edge may reach width + 1
        {{31, 0}, true, false}, {{34, 0}, false, true}, {{35, 0}, false, false},  // lefts up to the width
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.to.x);
        CLcdItemList group;
        group.Add(20000, CRect(10, 10, 20, 20));
        group.Add(20001, CRect(15, 12, 18, 14));
        const bool moved = group.MoveGroup(20000, c.to, CRect(0, 0, 39, 29), c.strict);
        EXPECT_EQ(moved, c.moved);
        // The second entry keeps its distance of 15 - 10 = 5 from the first, or its old left of 15
        // when the move is refused.
        EXPECT_EQ(group.Entries()[1].rect.left, moved ? c.to.x + 5 : 15);
    }
}

// Types 0 to 3 line up bottom, left, right and top edges, with the last entry as reference or, for
// a single entry, the area. Type 4 spreads down and 5 across, 6 copies the reference's size, and 7
// and 8 centre in the area: (200 - 4) / 2 = 98. Type 9 changes nothing.
TEST(LcdItems, AlignmentTypes)
{
    struct SCase {
        int type;
        std::vector<CRect> before, after;  // the last entry added is the reference
    };
    // In the first case of type 4 the entries span 60 and fill 10 + 4 + 10, which leaves 36, or 18
    // for each gap, so the middle one starts at 10 + 18 = 28. The entries also stay in sorted
    // order afterwards, so the expected list differs in order from the one added.
    const std::vector<SCase> cases = {
        {0, {{2, 3, 6, 5}}, {{2, 98, 6, 100}}},
        {1, {{2, 3, 6, 5}}, {{0, 3, 4, 5}}},
        {2, {{2, 3, 6, 5}}, {{196, 3, 200, 5}}},
        {3, {{2, 3, 6, 5}}, {{2, 0, 6, 2}}},
        {0, {{0, 0, 4, 4}, {10, 10, 12, 20}}, {{0, 16, 4, 20}, {10, 10, 12, 20}}},
        {1, {{0, 0, 4, 4}, {10, 10, 12, 20}}, {{10, 0, 14, 4}, {10, 10, 12, 20}}},
        {2, {{0, 0, 4, 4}, {10, 10, 12, 20}}, {{8, 0, 12, 4}, {10, 10, 12, 20}}},
        {3, {{0, 0, 4, 4}, {10, 10, 12, 20}}, {{0, 10, 4, 14}, {10, 10, 12, 20}}},
        // Distribution sorts by top, keeps the outer two and spreads the free space.
        {4, {{0, 50, 5, 60}, {0, 0, 5, 10}, {0, 12, 5, 16}}, {{0, 0, 5, 10}, {0, 28, 5, 32}, {0, 50, 5, 60}}},
        {5, {{0, 0, 10, 5}, {12, 0, 14, 5}, {40, 0, 50, 5}}, {{0, 0, 10, 5}, {24, 0, 26, 5}, {40, 0, 50, 5}}},
        {4, {{0, 0, 5, 10}, {0, 12, 5, 16}}, {{0, 0, 5, 10}, {0, 12, 5, 16}}},  // two entries: nothing
        {6, {{0, 0, 4, 4}, {10, 10, 12, 20}}, {{0, 0, 2, 10}, {10, 10, 12, 20}}},
        {7, {{0, 0, 4, 4}}, {{98, 0, 102, 4}}},
        {8, {{0, 0, 4, 4}}, {{0, 48, 4, 52}}},
        {9, {{0, 0, 4, 4}}, {{0, 0, 4, 4}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CLcdItemList group;
        group.SetArea(200, 100);
        // Each entry needs its own number, since adding a number twice would not make a second
        // entry.
        for (size_t i = 0; i < c.before.size(); ++i)
            group.Add(20000 + static_cast<int>(i), c.before[i]);
        group.Align(c.type);
        std::vector<CRect> after;
        for (const auto& entry : group.Entries())
            after.push_back(entry.rect);
        EXPECT_EQ(after, c.after);
    }
}

}  // namespace

namespace {

// Type 4 snaps to steps of 6 across and 8 down, types 5 and 9 to 8 both ways. Half a step goes up:
// on type 4, 3 becomes 6 across and 9 becomes 12, while 9 down becomes 8.
TEST(LcdItems, SnapStepsOfTheGraphicTypes)
{
    struct SCase {
        short type;
        int v, x, y;
    };
    for (const SCase& c : {SCase{4, 0, 0, 0}, SCase{4, 2, 0, 0}, SCase{4, 3, 6, 0}, SCase{4, 4, 6, 8}, SCase{4, 9, 12, 8},
                           SCase{5, 3, 0, 0}, SCase{5, 4, 8, 8}, SCase{9, 12, 16, 16}, SCase{9, 11, 8, 8}}) {
        SCOPED_TRACE(c.type * 100 + c.v);
        auto ctrl = MakeLcd(c.type);
        EXPECT_EQ(ctrl->SnapX(c.v), c.x);
        EXPECT_EQ(ctrl->SnapY(c.v), c.y);
    }
}

TEST(LcdItems, ExpandedTextOnAGraphicDisplayIsHitByItsDrawing)
{
    auto ctrl = MakeLcd(4);  // 12 pixels per character column, font 11 x 15
    ctrl->AddExText(20, 10, 1, "ABC", 1);
    // The text is drawn first, because the pixel rectangle read below comes from drawing.
    ctrl->Picture();
    const CLcdTextItem* item = ctrl->TextItem(0);
    const CPoint anchor = ctrl->DotToScreen({20, 10});
    // Centred: 3 characters of 12 pixels, half of them left of the anchor.
    EXPECT_EQ(item->m_rcPixels, CRect(anchor.x - 18, anchor.y, anchor.x - 18 + 24 + 11, anchor.y + 15));
    // The last character starts 24 pixels in and is 11 wide, without the gap after it, so the text
    // is 35 wide rather than 36.
    EXPECT_EQ(item->AnchorOffset(), (35 - 1) / 2);
    EXPECT_EQ(ctrl->HitTest(CPoint(anchor.x - 18, anchor.y)), 0);
    EXPECT_EQ(ctrl->HitTest(CPoint(anchor.x - 19, anchor.y)), -1);
    // Column +16 is the last one inside, so the miss comes from the row: +15 is one below the
    // 15-pixel font.
    EXPECT_EQ(ctrl->HitTest(CPoint(anchor.x + 16, anchor.y + 15)), -1);
}

}  // namespace
