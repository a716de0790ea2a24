// Shapes on rendered pictures: the dispatch by operation code, rectangles with
// and without outline, the raised edge, polylines, closed shapes and node handles.
#include "DrawScreen.h"

#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace drawshapestest {

// Shared by the shape tests as the colour of untouched pixels. Each test draws an object through
// DrawSingleElement and then looks at chosen pixels and at m_WorkRect, the extent that drawing
// writes back to the object. Many expected pixels come in pairs, the last painted one and its
// neighbour outside, so a shift by one pixel shows.
constexpr COLORREF kBack = RGB(0, 0, 128);
constexpr COLORREF kFill = RGB(0, 200, 0);
constexpr COLORREF kPen = RGB(252, 12, 12);  // kept whole as a fill colour too
constexpr COLORREF k3D = RGB(20, 20, 20);

struct SPixel {
    int x, y;
    COLORREF colour;
};

// A 320-pixel panel: the display starts at (80, 20) in the picture.
class DrawShapes : public ::testing::Test {
protected:
    // The colour is set first because Init paints the display with it. Google Test builds a new
    // fixture for each test, so nothing painted carries over between tests, only between the cases
    // inside one.
    DrawShapes()
    {
        draw.SetBackgroundColour(kBack);
        draw.Init(EScreenType::eGraphic320, nullptr);
    }
    COLORREF Pixel(int x, int y) const { return FromQRgb(draw.Image().pixel(x, y)); }
    // Names the case and the position in each failure, since one call checks many pixels.
    void Expect(const std::vector<SPixel>& pixels, const char* what) const
    {
        for (const SPixel& p : pixels)
            EXPECT_EQ(Pixel(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    }
    // Both flags are set together; without m_bUsed the fill colour reads as 0.
    static void UseFill(CWinObjData& o, COLORREF colour)
    {
        o.m_PropFill.m_bEnabled = o.m_PropFill.m_bUsed = true;
        o.m_PropFill.m_ColourA = colour;
    }
    // The thickness keeps its default; style 0 is a solid line.
    static void UsePen(CWinObjData& o, long style)
    {
        o.m_PropPen.m_bEnabled = o.m_PropPen.m_bUsed = true;
        o.m_PropPen.m_Colour = kPen;
        o.m_PropPen.m_Colour3D = k3D;
        o.m_PropPen.m_nStyle = style;
    }
    // The list must fit into m_Nodes, as its length is not checked here.
    static void SetNodes(CWinPropNodes& nodes, const std::vector<CWinPropNodes::SNode>& list)
    {
        nodes.m_wNumNodes = WORD(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            nodes.m_Nodes[i] = list[i];
    }
    CDrawScreen draw;
};

TEST_F(DrawShapes, DispatchSkipsKeysAndUnchangedObjectsInTestMode)
{
    CWinObjData key(static_cast<COperationObj::EOpCode>(5), 10, 10);
    // Both flags start set, so a dispatch that handled this operation code would show by clearing
    // them.
    key.m_RedrawFlags = {true, true};
    draw.DrawSingleElement(&key);
    EXPECT_TRUE(key.m_RedrawFlags[0] && key.m_RedrawFlags[1]);
    EXPECT_TRUE(key.m_WorkRect.IsRectNull());
    // A null object is accepted and ignored.
    draw.DrawSingleElement(nullptr);

    CWinObjRect rect(10, 10);
    rect.m_PropRect.m_wWidth = 20;
    rect.m_PropRect.m_wHeight = 10;
    UseFill(rect, kFill);
    draw.m_bSimulate = 1;
    draw.DrawSingleElement(&rect);  // in test mode only changed objects are drawn
    EXPECT_EQ(Pixel(90, 30), kBack);
    // One of the two flags is enough to get the object drawn, and drawing clears them both.
    rect.m_RedrawFlags[1] = true;
    draw.DrawSingleElement(&rect);
    EXPECT_EQ(Pixel(90, 30), kFill);
    EXPECT_FALSE(rect.NeedsRedraw());

    draw.m_bSimulate = 0;
    // The new colour is set without a flag, so its appearance proves that the flags do not matter
    // outside test mode.
    UseFill(rect, kPen);
    draw.DrawSingleElement(&rect);  // outside test mode every object is drawn
    EXPECT_EQ(Pixel(90, 30), kPen);
}

TEST_F(DrawShapes, Rectangles)
{
    struct Case {
        const char* what;
        bool fill, pen;
        long style;
        WORD radius;
        std::vector<SPixel> pixels;
    };
    // Rectangle (10, 10) 20 x 10: picture (90, 30) to (110, 40), right and bottom outside.
    const std::vector<Case> cases = {
        {"invisible", false, false, 0, 0, {{90, 30, kBack}, {95, 35, kBack}}},
        {"fill only", true, false, 0, 0, {{90, 30, kFill}, {109, 39, kFill}, {110, 39, kBack}, {109, 40, kBack}}},
        {"outlined",
         true,
         true,
         0,
         0,
         {{90, 30, kPen}, {109, 39, kPen}, {91, 31, kFill}, {108, 38, kFill}, {110, 40, kBack}}},
        {"hollow", false, true, 0, 0, {{90, 35, kPen}, {109, 35, kPen}, {95, 35, kBack}}},
        {"raised",
         true,
         true,
         CDrawScreen::kPenStyle3D,
         10,
         {{90, 30, kPen}, {108, 30, kPen}, {90, 38, kPen}, {109, 30, k3D}, {90, 39, k3D}, {109, 39, k3D},
          {95, 35, kFill}}},
        {"rounded", true, true, 0, 8, {{90, 30, kBack}, {100, 30, kPen}, {90, 35, kPen}, {95, 35, kFill}}},
        {"null pen", true, true, 7, 0, {{90, 30, kFill}, {108, 38, kFill}, {109, 35, kBack}, {95, 39, kBack}}},
        {"dotted", false, true, 2, 0, {{90, 30, kPen}, {92, 30, kPen}, {93, 30, kBack}, {96, 30, kPen}}},
    };
    for (const Case& c : cases) {
        // The cases share one picture, so the previous rectangle has to go first.
        draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
        CWinObjRect rect(10, 10);
        rect.m_PropRect.m_wWidth = 20;
        rect.m_PropRect.m_wHeight = 10;
        // The raised case starts with radius 10 and must read 0 afterwards: drawing changes the
        // stored property, not just a local copy.
        rect.m_PropRect.m_wRadius = c.radius;
        if (c.fill)
            UseFill(rect, kFill);
        if (c.pen)
            UsePen(rect, c.style);
        draw.DrawSingleElement(&rect);
        Expect(c.pixels, c.what);
        // The extent is the same in each case, even when nothing is painted.
        EXPECT_EQ(rect.m_WorkRect, CRect(90, 30, 110, 40)) << c.what;
        // Only the raised look loses its rounded corners.
        EXPECT_EQ(rect.m_PropRect.m_wRadius, c.style == CDrawScreen::kPenStyle3D ? 0 : c.radius) << c.what;
    }
}

TEST_F(DrawShapes, LinesAreOpenAndShapesClosed)
{
    // Placed at (10, 10), the nodes become (90, 30), (100, 30) and (90, 40). Pixel (100, 30) is
    // painted because the second segment starts there, while (90, 40) ends the last segment and
    // stays free.
    const std::vector<CWinPropNodes::SNode> triangle = {{0, 0}, {10, 0}, {0, 10}};
    CWinObjLine line(10, 10);
    SetNodes(line.m_PropLine, triangle);
    UsePen(line, 0);
    draw.DrawSingleElement(&line);
    // Two segments; the closing edge is not drawn, nor the last pixel.
    Expect({{90, 30, kPen}, {99, 30, kPen}, {100, 30, kPen}, {95, 35, kPen}, {90, 40, kBack}, {90, 35, kBack}},
           "line");
    EXPECT_EQ(line.m_WorkRect, CRect(90, 30, 100, 40));

    draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
    CWinObjShape shape(10, 10);
    SetNodes(shape.m_PropShape, triangle);
    UsePen(shape, 0);
    UseFill(shape, kFill);
    draw.DrawSingleElement(&shape);
    // Now the closing edge at (90, 35) is there and the inside is filled. Pixel (97, 37) lies
    // beyond the slanted edge: 7 + 7 is more than 10.
    Expect({{90, 30, kPen}, {90, 35, kPen}, {92, 33, kFill}, {97, 37, kBack}}, "shape");
}

TEST_F(DrawShapes, NodesFromDamagedDataAreHeldToThePicture)
{
    // Stored floats may hold anything: a huge or undefined node is drawn at the
    // picture's limits instead of being an undefined conversion or an endless line.
    CWinObjLine line(20, 10);
    // The limit of 32767 applies to the node before the object's position is added, hence 100 +
    // 32767 in the extent. The line still has to reach 399, the last display column.
    SetNodes(line.m_PropLine, {{0, 0}, {1e30f, 0}, {std::nanf(""), 5}});
    UsePen(line, 0);
    draw.DrawSingleElement(&line);
    EXPECT_EQ(line.m_WorkRect, CRect(100, 30, 100 + 32767, 35));
    Expect({{100, 30, kPen}, {399, 30, kPen}}, "clipped line");
}

// Fractions are cut off: 5.9 counts as 5, so the line ends at 105 and its last painted pixel is
// 104. The node at -5.7 puts ink left of the object's position 100, yet the extent still starts at
// 100. A level line has an extent of height 0.
TEST_F(DrawShapes, NegativeNodesDrawLeftOfTheFrame)
{
    CWinObjLine line(20, 10);
    SetNodes(line.m_PropLine, {{-5.7f, 0}, {5.9f, 0}});
    UsePen(line, 0);
    draw.DrawSingleElement(&line);
    Expect({{95, 30, kPen}, {104, 30, kPen}, {105, 30, kBack}}, "negative");
    EXPECT_EQ(line.m_WorkRect, CRect(100, 30, 105, 30));
}

TEST_F(DrawShapes, SelectedShapeShowsNodeHandles)
{
    CWinObjLine line(10, 10);
    SetNodes(line.m_PropLine, {{0, 0}, {10, 0}});
    UsePen(line, 0);
    // Must come before drawing, since the handles are painted together with the object.
    draw.SetSelected(&line);
    draw.DrawSingleElement(&line);
    // A handle reaches from one pixel above and left of its node to the node itself: 99 to 100 for
    // the second one, with 101 free. Between the handles the line keeps the pen colour.
    Expect({{89, 29, CDrawScreen::kHandleColour}, {90, 30, CDrawScreen::kHandleColour},
            {99, 29, CDrawScreen::kHandleColour}, {100, 30, CDrawScreen::kHandleColour}, {101, 30, kBack},
            {95, 30, kPen}},
           "handles");
}

TEST_F(DrawShapes, FillColours)
{
    CWinObjRect rect(0, 0);
    EXPECT_EQ(draw.GetFillColour(&rect), 0u);  // no fill
    UseFill(rect, RGB(255, 255, 255));
    // Fill colours come back slightly reduced, 255 as 252, so tests that compare pixels use values
    // that stay unchanged.
    EXPECT_EQ(draw.GetFillColour(&rect), RGB(252, 252, 252));
    rect.m_PropFill.m_bUsed = false;
    EXPECT_EQ(draw.GetFillColour(&rect), 0u);

    // A dynamic fill whose point the screen does not have is black, and no mode stays set.
    UseFill(rect, RGB(255, 255, 255));
    rect.m_PropFill.m_bDynamic = true;
    rect.m_PropFill.m_strPointTag = "NOSUCH";
    // Both modes are set on purpose, to show that the failed lookup clears them.
    rect.m_PropFill.m_bAnalogue = rect.m_PropFill.m_bDigital2 = true;
    EXPECT_EQ(draw.GetFillColour(&rect), 0u);
    EXPECT_FALSE(rect.m_PropFill.m_bAnalogue || rect.m_PropFill.m_bDigital2);

    CWinPropFill ranges;
    // Number of entries in use. Each pairs a value with a colour, and colours between two values
    // are mixed in proportion.
    ranges.m_nRef = 2;
    ranges.m_Values[0] = 0;
    ranges.m_ColourRefs[0] = RGB(255, 0, 0);
    ranges.m_Values[1] = 100;
    ranges.m_ColourRefs[1] = RGB(0, 0, 255);
    const COLORREF back = RGB(1, 2, 3);
    // At 50 each channel is 255 x 0.5 = 127.5, cut to 127; at 20 red is 255 x 0.8 = 204 and blue
    // 255 x 0.2 = 51. Both end values belong to the range, and anything outside gives the back
    // colour.
    const std::vector<std::pair<double, COLORREF>> cases = {
        {50, RGB(127, 0, 127)}, {0, RGB(255, 0, 0)}, {100, RGB(0, 0, 255)}, {20, RGB(204, 0, 51)},
        {-1, back},             {101, back},
    };
    for (const auto& [value, colour] : cases)
        EXPECT_EQ(CDrawScreen::RangeColour(ranges, value, back), colour) << value;
    // The stored entries remain but no longer count, so even the value 0 gives the back colour.
    ranges.m_nRef = 0;
    EXPECT_EQ(CDrawScreen::RangeColour(ranges, 0, back), back);
}

TEST_F(DrawShapes, Ellipses)
{
    CWinObjEllipse ellipse(10, 10);
    ellipse.m_PropEllipse.m_wWidth = 20;
    ellipse.m_PropEllipse.m_wHeight = 10;
    // With neither pen nor fill nothing is painted, but the extent is still set. The picture
    // therefore needs no wiping before the second drawing.
    draw.DrawSingleElement(&ellipse);
    Expect({{99, 30, kBack}, {99, 35, kBack}}, "invisible");
    EXPECT_EQ(ellipse.m_WorkRect, CRect(90, 30, 110, 40));

    UsePen(ellipse, 0);
    UseFill(ellipse, kFill);
    draw.DrawSingleElement(&ellipse);
    // It touches the four sides of (90, 30, 110, 40) and leaves the corners.
    Expect({{99, 30, kPen}, {90, 34, kPen}, {109, 35, kPen}, {100, 39, kPen}, {99, 35, kFill}, {90, 30, kBack},
            {109, 39, kBack}, {110, 35, kBack}, {99, 40, kBack}},
           "ellipse");
}

TEST_F(DrawShapes, ArcsAreHalvesFillingTheirRectangle)
{
    struct Case {
        long type;
        std::vector<SPixel> pixels;
    };
    // Object (10, 10) 20 x 10: picture (90, 30, 110, 40).
    const std::vector<Case> cases = {
        {0, {{90, 30, kPen}, {109, 30, kPen}, {99, 39, kPen}, {90, 29, kBack}, {99, 35, kBack}}},
        {1, {{99, 30, kPen}, {90, 39, kPen}, {109, 39, kPen}, {90, 40, kBack}, {99, 35, kBack}}},
        {2, {{109, 35, kPen}, {90, 30, kPen}, {90, 39, kPen}, {89, 35, kBack}, {95, 35, kBack}}},
        {3, {{90, 35, kPen}, {109, 30, kPen}, {109, 39, kPen}, {110, 35, kBack}, {105, 35, kBack}}},
        {7, {{90, 35, kBack}, {99, 30, kBack}, {99, 39, kBack}, {109, 35, kBack}}},
    };
    for (const Case& c : cases) {
        draw.Canvas().FillRect(RECT{0, 0, 480, 280}, kBack);
        CWinObjArc arc(10, 10);
        arc.m_PropArc.m_wWidth = 20;
        arc.m_PropArc.m_wHeight = 10;
        arc.m_PropArc.m_nArcType = c.type;
        UsePen(arc, 0);
        // Set although arcs have no inside to fill; the points checked within the curve must stay
        // background.
        UseFill(arc, kFill);
        draw.DrawSingleElement(&arc);
        EXPECT_EQ(arc.m_WorkRect, CRect(90, 30, 110, 40)) << c.type;
        // Kept in a named string because Expect takes a pointer into it.
        const std::string what = "arc type " + std::to_string(c.type);
        Expect(c.pixels, what.c_str());
    }
}

}  // namespace drawshapestest
