// Rectangles with Windows' edge rules, points and sizes, colour bytes.
#include "afx/afx.h"

#include <gtest/gtest.h>

namespace {
::testing::AssertionResult SameRect(const CRect& actual, const CRect& expected)
{
    // A mismatch prints the four edges of the actual rectangle; otherwise EXPECT_TRUE would say
    // only that the check was false.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << ")";
}
}  // namespace

TEST(Geometry, RightAndBottomEdgesAreOutside)
{
    const CRect r(10, 20, 30, 40);
    struct Case {
        CPoint point;
        BOOL inside;
    };
    // The points straddle each edge of (10,20)-(30,40): 29 and 39 are the last column and row
    // inside, while 30 and 40 already lie outside.
    const Case cases[] = {
        {{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 39}, FALSE}, {{29, 40}, FALSE}, {{9, 25}, FALSE}, {{20, 19}, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(c.point), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    EXPECT_EQ(r.Size(), CSize(20, 20));
}

TEST(Geometry, EmptyAndNull)
{
    struct Case {
        CRect rect;
        BOOL empty;
        BOOL null;
    };
    // Empty means a width or height of zero or less; null means that all four coordinates are
    // zero. So (9,9,5,5), with width -4, is empty but not null.
    const Case cases[] = {
        {CRect(0, 0, 0, 0), TRUE, TRUE},  {CRect(5, 5, 5, 9), TRUE, FALSE},  {CRect(5, 5, 9, 5), TRUE, FALSE},
        {CRect(9, 9, 5, 5), TRUE, FALSE}, {CRect(0, 0, 1, 1), FALSE, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.IsRectEmpty(), c.empty);
        EXPECT_EQ(c.rect.IsRectNull(), c.null);
    }
}

TEST(Geometry, IntersectAndUnion)
{
    struct Case {
        CRect a, b;
        BOOL intersects;
        CRect intersection;
        CRect united;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        // Touching edges share no pixel.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}, {0, 0, 30, 30}},
        // An empty rectangle takes no part in a union.
        {{0, 0, 10, 10}, {50, 50, 50, 60}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
        {{3, 3, 3, 3}, {4, 4, 8, 8}, FALSE, {0, 0, 0, 0}, {4, 4, 8, 8}},
    };
    for (const Case& c : cases) {
        // The result starts with non-zero edges, so the cases without an intersection prove that a
        // failed call still writes zeros into it.
        CRect i(1, 2, 3, 4);
        EXPECT_EQ(i.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_TRUE(SameRect(i, c.intersection));
        CRect u;
        EXPECT_TRUE(u.UnionRect(&c.a, &c.b));
        EXPECT_TRUE(SameRect(u, c.united));
    }
    // With two empty arguments the union fails and clears what the result held before, here
    // (7,7,8,8). The second argument is empty through negative extents, 0 - 2.
    CRect both(7, 7, 8, 8);
    const CRect e1(1, 1, 1, 1), e2(2, 2, 0, 0);
    EXPECT_FALSE(both.UnionRect(&e1, &e2));
    EXPECT_TRUE(both.IsRectNull());

    // The result may be one of the arguments.
    CRect self(0, 0, 10, 10);
    const CRect other(5, 5, 20, 20);
    // The arguments must be read before the result is written, because the left operand and the
    // result are the same object here.
    self.UnionRect(&self, &other);
    EXPECT_TRUE(SameRect(self, CRect(0, 0, 20, 20)));
    // This starts from the union (0,0,20,20) left by the step above, so the overlap is exactly the
    // other rectangle.
    self.IntersectRect(&self, &other);
    EXPECT_TRUE(SameRect(self, CRect(5, 5, 20, 20)));
}

TEST(Geometry, MovingAndResizing)
{
    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_TRUE(SameRect(r, CRect(8, 7, 22, 23)));
    // Deflating by the same amounts undoes the inflation and gives (10,10,20,20) again; the offset
    // then moves x by -10 and y by 5.
    r.DeflateRect(2, 3);
    r.OffsetRect(-10, 5);
    EXPECT_TRUE(SameRect(r, CRect(0, 15, 10, 25)));
    // Both pairs are reversed, 30 > 10 and 40 > 20, so normalizing has to swap left with right and
    // top with bottom.
    CRect flipped(30, 40, 10, 20);
    flipped.NormalizeRect();
    EXPECT_TRUE(SameRect(flipped, CRect(10, 20, 30, 40)));
    // The size is added to the corner: right is 1 + 3 = 4 and bottom is 2 + 4 = 6.
    EXPECT_TRUE(SameRect(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6)));
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    EXPECT_TRUE(CRect(1, 2, 3, 4).EqualRect(CRect(1, 2, 3, 4)));
    EXPECT_FALSE(CRect(1, 2, 3, 4).EqualRect(CRect(1, 2, 3, 5)));
}

TEST(Colors, RedIsTheLowByte)
{
    constexpr COLORREF c = RGB(0x12, 0x34, 0x56);
    // Red fills bits 0-7, green 8-15 and blue 16-23, so the hexadecimal number reads in the
    // reverse order of the arguments. The static_assert also requires RGB to be usable in constant
    // expressions.
    static_assert(c == 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    // 300 is 0x12C and keeps 0x2C; -1 becomes 0xFF in the green byte and must not spill into blue.
    EXPECT_EQ(RGB(300, -1, 0), 0x0000FF2Cu);  // each part is taken as a byte
}
