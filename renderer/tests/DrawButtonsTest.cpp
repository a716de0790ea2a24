// Buttons, bar graphs, trends and the placeholders of meters, thumbnails and
// web browsers, on rendered pictures.
#include "RenderFixture.h"

namespace {

using namespace rendertest;

// Differs from the fill colours used below, so a pixel or an InkBox of this colour stands for a
// drawn line.
constexpr COLORREF kPen = RGB(252, 12, 12);

class DrawButtons : public RenderFixture {
protected:
    // Overwrites the text as well, so a test that wants a caption sets it after this call.
    static void Size(CWinObjButton& button, WORD w, WORD h, WORD bevel)
    {
        button.m_PropButton.m_wWidth = w;
        button.m_PropButton.m_wHeight = h;
        button.m_PropButton.m_wBevelSize = bevel;
        button.m_PropButton.m_strText = "";
    }
    static void UsePen(CWinObjData& o, long thickness = 1)
    {
        Use(o.m_PropPen);
        o.m_PropPen.m_Colour = kPen;
        o.m_PropPen.m_nStyle = 0;
        o.m_PropPen.m_nThickness = thickness;
    }
};

TEST_F(DrawButtons, ButtonFaceAndBevels)
{
    struct Case {
        const char* what;
        bool buttonColour, fill;
        COLORREF face, topLeft, bottomRight;
    };
    // The lit bevel lies halfway between the face and white and the shaded one is half the face,
    // fractions dropped: 128 gives 191 and 64, and 200 gives 227 and 100. With neither a button
    // colour nor a fill, the face is grey 192.
    const std::vector<Case> cases = {
        {"button colour", true, false, RGB(128, 128, 128), RGB(191, 191, 191), RGB(64, 64, 64)},
        {"plain", false, false, RGB(192, 192, 192), RGB(223, 223, 223), RGB(96, 96, 96)},
        {"fill colour", false, true, RGB(0, 100, 200), RGB(127, 177, 227), RGB(0, 50, 100)},
    };
    for (const Case& c : cases) {
        Clear();
        CWinObjButton button(10, 10);  // the picture's (90, 30) to (170, 60)
        Size(button, 80, 30, 4);
        button.m_PropButton.m_bButtonColour = c.buttonColour;
        button.m_PropButton.m_ColourButton = RGB(128, 128, 128);
        if (c.fill) {
            Use(button.m_PropFill);
            button.m_PropFill.m_ColourA = RGB(0, 100, 200);
        }
        DrawAll(button);
        // The first four samples lie inside the 4-pixel bevels. The last two sit on x = 170 and y
        // = 60, just past the button, whose right and bottom edges are not part of it.
        Expect({{91, 31, c.topLeft}, {91, 55, c.topLeft}, {168, 58, c.bottomRight}, {168, 40, c.bottomRight},
                {130, 45, c.face}, {170, 45, kBack}, {130, 60, kBack}},
               c.what);
    }
}

TEST_F(DrawButtons, BorderAndPressedButton)
{
    CWinObjButton button(10, 10);
    Size(button, 80, 30, 4);
    // The outline runs on x = 170 and y = 60 too, the column and row that stay background when
    // there is no border.
    button.m_PropButton.m_bBorder = true;
    DrawAll(button);
    const COLORREF black = RGB(0, 0, 0);
    Expect({{90, 30, black}, {170, 30, black}, {170, 60, black}, {90, 60, black}, {130, 30, black}, {90, 45, black}},
           "closed outline");

    Clear();
    // The border must be off here: it is black like the caption and would stretch the InkBox below
    // to the whole button.
    button.m_PropButton.m_bBorder = false;
    button.m_PropButton.m_strText = "I";
    button.m_PropButton.m_bBusyColour = true;
    button.m_PropButton.m_ColourBusy = RGB(0, 150, 0);
    // The busy colour replaces the face only because both the option m_bBusyColour and the busy
    // state are set.
    button.m_PropTouch.m_bBusy = true;
    DrawAll(button);
    const COLORREF shadow = RGB(0, 100, 0);  // two thirds of the busy colour
    EXPECT_EQ(Pixel(120, 45), RGB(0, 150, 0));
    const CRect text = InkBox(black);
    // An empty box would leave the search below without a pixel to look at, so the test stops here
    // with a clearer failure.
    ASSERT_FALSE(text.IsRectEmpty());
    // The darker copy of the text lies 2 pixels right of and below the black one.
    bool shifted = false;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x)
            shifted = shifted || (Pixel(x, y) == black && Pixel(x + 2, y + 2) == shadow);
    EXPECT_TRUE(shifted);
}

TEST_F(DrawButtons, BarGraphFillsItsShareOfTheBar)
{
    // The range 0..1000 makes the value 500 a share of exactly one half.
    AddPoint("Level", CKSPointRec::e16Unsigned, true, 0, 1000);
    CWinObjBarGraph bar(10, 10);  // x = 90, y = 30
    bar.m_PropBarGraph.m_strPointTag = "Level";
    bar.m_PropBarGraph.m_nBarStyle = 0;
    bar.m_PropBarGraph.m_wWidth = 50;
    bar.m_PropBarGraph.m_wHeight = 100;
    // The depth is taken out of the bar's size: the front is 100 - 10 = 90 high and 50 - 10 = 40
    // wide, and the top and side faces use the rest.
    bar.m_PropBarGraph.m_w3DDepth = 10;
    Use(bar.m_PropFill);
    bar.m_PropFill.m_ColourA = RGB(0, 0, 240);
    UsePen(bar);
    draw.m_bSimulate = 1;
    SetValue("Level", 500.0f);
    bar.m_RedrawFlags[0] = true;
    DrawAll(bar);
    // Half of h' = 90: the bar runs from y + 55 to y + 100, the top face above it.
    Expect({{90, 85, kPen}, {95, 86, RGB(0, 0, 240)}, {95, 129, kPen}, {95, 130, kBack}, {100, 80, RGB(85, 85, 245)},
            {95, 70, kBack}},
           "half full");
    // The side is two thirds of the fill, 240 to 160. The top face checked above goes a third of
    // the way to white: 0 to 85 and 240 to 245.
    EXPECT_EQ(Pixel(132, 100), RGB(0, 0, 160));  // the side face

    // Each style gets one pixel inside its filled half and one outside. The pairs show where the
    // bar grows from: style 1 from the top, 3 from the left, 4 from the right, while 2 and 5
    // spread from the middle, upright and sideways. For style 3 the front starts at x = 90 and
    // half of 40 ends at 110, so 108 is filled and 125 is not.
    struct Case {
        long style;
        int testX, testY;
        bool filled;
    };
    // f = 0.5 for every style: rows or columns beyond the share stay empty.
    for (const Case& c : std::vector<Case>{{1, 95, 83, true}, {1, 95, 90, false}, {3, 108, 100, true},
                                           {3, 125, 100, false}, {4, 125, 100, true}, {4, 100, 100, false},
                                           {2, 95, 80, true}, {2, 95, 45, false}, {5, 110, 100, true},
                                           {5, 93, 100, false}}) {
        Clear();
        bar.m_PropBarGraph.m_nBarStyle = c.style;
        bar.m_RedrawFlags[0] = true;
        // Set again for every style, so that each is drawn at the same half share.
        SetValue("Level", 500.0f);
        DrawAll(bar);
        EXPECT_EQ(Pixel(c.testX, c.testY) == RGB(0, 0, 240), c.filled)
            << "style " << c.style << " at " << c.testX << "," << c.testY;
    }

    // Outside test mode the bar is full; in it, a point without a record leaves it empty.
    Clear();
    bar.m_PropBarGraph.m_nBarStyle = 0;
    // The point still exists, but its value no longer counts: y = 45, near the top of the front,
    // is filled now, though a half-full bar would leave it empty.
    draw.m_bSimulate = 0;
    DrawAll(bar);
    EXPECT_EQ(Pixel(95, 45), RGB(0, 0, 240));
    Clear();
    draw.m_bSimulate = 1;
    // No point was added under this tag. The pixel checked at y = 100 would be filled at one half,
    // so finding background there shows an empty bar.
    bar.m_PropBarGraph.m_strPointTag = "Nowhere";
    bar.m_RedrawFlags[0] = true;
    DrawAll(bar);
    EXPECT_EQ(Pixel(95, 100), kBack);
}

TEST_F(DrawButtons, TrendPeakByInstanceAndRandomLine)
{
    CWinObjTrend first(0, 0), second(0, 0);
    // The instance number is handed out on construction, one higher for each new trend.
    EXPECT_EQ(second.m_nInstance, first.m_nInstance + 1);

    struct Case {
        LONG instance;
        int peakX;
    };
    // The last digit of the instance number chooses the tenth of the width where the peak stands,
    // and 0 counts as ten: with a width of 100, 23 gives 30, 40 gives 100 and 7 gives 70.
    for (const Case& c : std::vector<Case>{{23, 30}, {40, 100}, {7, 70}}) {
        Clear();
        CWinObjTrend trend(10, 10);  // x = 90, y = 30
        trend.m_nInstance = c.instance;
        trend.m_PropTrend.m_wWidth = 100;
        trend.m_PropTrend.m_wHeight = 50;
        UsePen(trend);
        DrawAll(trend);
        // The peak touches the top edge, y = 30; the InkBox check makes sure the line goes no
        // higher, and the last one that it starts in the lower left corner, 30 + 50 = 80.
        EXPECT_EQ(Pixel(90 + c.peakX, 30), kPen) << c.instance;
        EXPECT_EQ(InkBox(kPen).top, 30) << c.instance;
        EXPECT_EQ(Pixel(90, 80), kPen) << c.instance;
    }

    // In test mode each point of the line is a fresh random value.
    CWinObjTrend trend(10, 10);
    trend.m_PropTrend.m_wWidth = 100;
    trend.m_PropTrend.m_wHeight = 50;
    UsePen(trend);
    draw.m_bSimulate = 1;
    draw.Random().Seed(7);
    // A second generator with the same seed yields the same numbers, so the test can work out the
    // first random height by itself.
    CRendererRandom same(7);
    Clear();
    trend.m_RedrawFlags[0] = true;
    DrawAll(trend);
    const int r = same.Next();
    // The divisor is an integer, 32767 / 50 = 655. A random 6550 would thus lift the point by 10,
    // from the bottom at y = 80 to y = 70.
    EXPECT_EQ(Pixel(90, 30 + 50 - r / (32767 / 50)), kPen);

    // A trend without height draws along its bottom instead of dividing by zero.
    Clear();
    trend.m_PropTrend.m_wHeight = 0;
    trend.m_RedrawFlags[0] = true;
    DrawAll(trend);
    EXPECT_EQ(Pixel(90, 30), kPen);
    EXPECT_EQ(InkBox(kPen).Height(), 1);
}

TEST_F(DrawButtons, PlaceholdersAreOneGreySquare)
{
    CWinObjMeter meter(10, 10);
    CWinObjThumbnail thumbnail(10, 10);
    thumbnail.m_PropThumbnail.m_strPageName = "Overview";
    CWinObjWebBrowser browser(10, 10);
    // Three kinds share one expected picture: a light frame 8 pixels wide, x = 90 to 97 and 210 to
    // 217, round a darker square of 112 pixels.
    for (CWinObjData* object : std::initializer_list<CWinObjData*>{&meter, &thumbnail, &browser}) {
        Clear();
        DrawAll(*object);
        Expect({{90, 30, RGB(192, 192, 192)}, {97, 37, RGB(192, 192, 192)}, {98, 38, RGB(128, 128, 128)},
                {209, 149, RGB(128, 128, 128)}, {210, 150, RGB(192, 192, 192)}, {217, 157, RGB(192, 192, 192)},
                {218, 158, kBack}},
               "placeholder");
        // The square is 128 pixels a side; 218 and 158 are the open ends of the rectangle, so the
        // pixel sampled there is still background.
        EXPECT_EQ(object->m_WorkRect, CRect(90, 30, 218, 158));
    }
}

}  // namespace
