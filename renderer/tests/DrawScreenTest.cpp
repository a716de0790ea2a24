// The renderer frame on rendered pictures: set-up per panel type, the redraw
// passes, frames, selection handles and the grid.
#include "DrawScreen.h"

#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace drawscreentest {

// Set before Init in these tests, because set-up paints the display with it. It differs from
// black, white and the object colours, so a pixel of this colour proves that a spot was erased or
// never painted. Checks read single pixels in picture coordinates: on a 320 panel the display
// starts at (80, 20), so object position (10, 10) lies at (90, 30).
constexpr COLORREF kBack = RGB(0, 0, 128);
constexpr COLORREF kGrid = RGB(200, 200, 0);

// Draws each object as a plain block of its own colour, so the passes can be
// seen at work; counts the draws per object.
class CBlockScreen : public CDrawScreen {
public:
    // The base call comes first because it moves m_WorkRect to picture coordinates, which the
    // block then fills. Calls are counted in every pass, but the block is painted only in
    // ePassDrawAll, so a count can exceed the number of times the block was painted.
    void DrawSingleElement(CWinObjData* object) override
    {
        CDrawScreen::DrawSingleElement(object);
        ++draws[object];
        if (GetPass() == ePassDrawAll)
            Canvas().FillRect(object->m_WorkRect, colours[object]);
    }
    std::map<CWinObjData*, int> draws;
    std::map<CWinObjData*, COLORREF> colours;
};

// QImage returns a QRgb, whose channel order differs from COLORREF, so the value is converted
// before any comparison.
COLORREF Pixel(const CDrawScreen& screen, int x, int y) { return FromQRgb(screen.Image().pixel(x, y)); }

// List order is paint order: an object added later covers the earlier ones. The tests keep the
// returned pointer to inspect or move the object and do not delete it.
CWinObjData* AddBlock(CKSScreenRec& screen, CBlockScreen& draw, WORD x, WORD y, int w, int h, COLORREF colour)
{
    // A rectangle with neither fill nor pen paints nothing itself, so the visible block comes from
    // CBlockScreen alone.
    auto* object = new CWinObjRect(x, y);
    // Only the size matters here; the first redraw replaces the rectangle with the placed one, for
    // example (90, 30, 110, 50) for a 20 x 20 block at (10, 10).
    object->m_WorkRect.SetRect(0, 0, w, h);
    object->m_PropRect.m_wWidth = WORD(w);
    object->m_PropRect.m_wHeight = WORD(h);
    screen.m_Objects.AddTail(object);
    draw.colours[object] = colour;
    return object;
}

// The panels with a face have a border of 80 pixels left and right and 20 above and below: 320 +
// 160 = 480 and 240 + 40 = 280. A custom panel has no border and takes its size from the host, or
// 640 x 480 when there is none.
TEST(DrawScreen, SetUpPerPanelType)
{
    struct Case {
        EScreenType type;
        SDrawScreenHost host;
        bool withHost;
        CRect display;
        int width, height;
    };
    const std::vector<Case> cases = {
        {EScreenType::eGraphic320, {}, false, {80, 20, 400, 260}, 480, 280},
        {EScreenType::eGraphic320B, {}, false, {80, 20, 400, 260}, 480, 280},
        {EScreenType::eGraphic640, {}, false, {80, 20, 720, 500}, 800, 520},
        {EScreenType::eGraphicCustom, {nullptr, nullptr, 800, 600}, true, {0, 0, 800, 600}, 800, 600},
        {EScreenType::eGraphicCustom, {}, false, {0, 0, 640, 480}, 640, 480},
    };
    // The reference matters: Init gets the address of the host inside the vector, which outlives
    // each draw object.
    for (const Case& c : cases) {
        CDrawScreen draw;
        draw.SetBackgroundColour(kBack);
        draw.Init(c.type, c.withHost ? &c.host : nullptr);
        EXPECT_EQ(draw.GetDisplayRect(), c.display) << int(c.type);
        EXPECT_EQ(draw.Image().width(), c.width);
        EXPECT_EQ(draw.Image().height(), c.height);
        EXPECT_EQ(Pixel(draw, c.display.left, c.display.top), kBack);
        // Right and bottom lie outside the rectangle, so the last display pixel is one less in
        // each direction.
        EXPECT_EQ(Pixel(draw, c.display.right - 1, c.display.bottom - 1), kBack);
        // Only types with a border have a face to compare.
        if (c.display.left > 0) {
            // The face is loaded separately as the reference, so the pixels just outside the
            // display show whether the background fill spilled over the edge.
            const QImage face = LoadScreenFace(c.type, draw.GetPanelInfo().m_strFaceBitmap, c.display, c.width,
                                               c.height);
            EXPECT_EQ(draw.Image().pixel(c.display.left - 1, c.display.top), face.pixel(c.display.left - 1, c.display.top));
            EXPECT_EQ(draw.Image().pixel(c.display.right, c.display.bottom), face.pixel(c.display.right, c.display.bottom));
            EXPECT_NE(Pixel(draw, c.display.right, c.display.bottom), kBack);
            EXPECT_EQ(draw.PaintWindow().size(), face.size());
        }
    }
}

TEST(DrawScreen, SameTypeAgainChangesNothing)
{
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic320B, nullptr);
    EXPECT_EQ(draw.GetPanelInfo().m_strFaceBitmap, "min_ks_face_6.bmp");
    // The marker lies inside the display, where a renewed set-up or erase would wipe it out.
    draw.Canvas().SetPixel(100, 100, RGB(1, 2, 3));
    draw.SetUpInfo(EScreenType::eGraphic320B);
    EXPECT_EQ(Pixel(draw, 100, 100), RGB(1, 2, 3));
}

TEST(DrawScreen, FrameCounterRunsZeroToTwentyOne)
{
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic320, nullptr);
    // Without a screen the counter stays at 0, which gives the loop below a known start.
    draw.Redraw(nullptr);
    EXPECT_EQ(draw.GetFrameCounter(), 0);
    CKSScreenRec screen;
    for (int i = 1; i <= 21; ++i)
        draw.Redraw(&screen);
    EXPECT_EQ(draw.GetFrameCounter(), 21);
    // The counter has 22 values: the redraw after 21 wraps to 0.
    draw.Redraw(&screen);
    EXPECT_EQ(draw.GetFrameCounter(), 0);
}

// The frame lies outside the drawing by 6 pixels plus the pen thickness. With thickness 3 that is
// 9: 100 - 9 = 91 and 100 + 40 + 9 = 149. GetElementArea takes the same amount off again, so both
// must use the same margin.
TEST(DrawScreen, FrameHoldsTheMarginAndThePen)
{
    CDrawScreen draw;
    CWinObjRect object(0, 0);
    object.m_PropPen.Enable();
    object.m_PropPen.m_bUsed = true;
    object.m_PropPen.m_nThickness = 3;
    draw.SetBandingBox(&object, 100, 50, 40, 20);
    EXPECT_EQ(object.m_Rect, CRect(91, 41, 149, 79));
    CRect area;
    draw.GetElementArea(&object, area);
    EXPECT_EQ(area, CRect(100, 50, 140, 70));
    // The thickness is still 3 but no longer counts, which leaves the plain margin: 100 - 6 = 94.
    object.m_PropPen.m_bUsed = false;
    draw.SetBandingBox(&object, 100, 50, 40, 20);
    EXPECT_EQ(object.m_Rect, CRect(94, 44, 146, 76));
}

TEST(DrawScreen, GridLinesDotsAndTestMode)
{
    CDrawScreen draw;
    draw.SetBackgroundColour(kBack);
    draw.Init(EScreenType::eGraphic320, nullptr);
    draw.SetupGrid(1, 10, kGrid, false);
    draw.RedrawBackground(CRect(0, 0, 0, 0));
    // Wiped so that only what the next DrawGrid paints is tested.
    draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
    // Lines stand at multiples of 10 from the display origin, not from the area given. Its left
    // edge 95 goes back to the line at 90, and its right edge 130 is still included. Row 35 lies
    // between the horizontal lines at 30 and 40, so it shows the vertical ones alone.
    draw.DrawGrid(CRect(95, 33, 130, 60));
    for (int x : {90, 100, 110, 120, 130})
        EXPECT_EQ(Pixel(draw, x, 35), kGrid) << x;
    for (int x : {95, 105, 131, 140})
        EXPECT_EQ(Pixel(draw, x, 35), kBack) << x;
    EXPECT_EQ(Pixel(draw, 95, 40), kGrid);
    EXPECT_EQ(Pixel(draw, 131, 40), kBack);  // a line leaves out its last pixel

    // Dots keep the grid on and erase nothing.
    draw.SetupGrid(2, 10, kGrid, false);
    EXPECT_TRUE(draw.IsGridVisible());
    EXPECT_EQ(Pixel(draw, 95, 40), kGrid);
    draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
    // An empty rectangle stands for the whole display, so the dot at its origin (80, 20) appears
    // too.
    draw.DrawGrid(CRect(0, 0, 0, 0));
    EXPECT_EQ(Pixel(draw, 90, 40), kGrid);
    EXPECT_EQ(Pixel(draw, 91, 40), kBack);
    EXPECT_EQ(Pixel(draw, 80, 20), kGrid);

    // Switching it off erases the whole display, grid included.
    draw.SetupGrid(0, 10, kGrid, false);
    EXPECT_EQ(Pixel(draw, 90, 40), kBack);
    EXPECT_EQ(Pixel(draw, 80, 20), kBack);

    // Never in test mode.
    draw.SetupGrid(1, 10, kGrid, false);
    draw.m_bSimulate = 1;
    // Wiped after the grid was set up, so any grid pixel found later could only come from DrawGrid
    // in test mode.
    draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
    draw.DrawGrid(CRect(0, 0, 0, 0));
    EXPECT_EQ(Pixel(draw, 90, 40), kBack);
}

TEST(DrawScreen, SelectionHandlesAndStretchFrame)
{
    CDrawScreen draw;
    draw.SetBackgroundColour(kBack);
    draw.Init(EScreenType::eGraphic320, nullptr);
    CWinObjRect object(0, 0);
    draw.SetBandingBox(&object, 106, 56, 28, 18);  // outer (100, 50, 140, 80)
    draw.DrawBandingBox(&object, nullptr, false);
    // L, T, R, B = 104, 54, 136, 76; handles are 6 x 6 round them.
    const COLORREF white = RGB(255, 255, 255);
    // Each handle starts 3 pixels before its centre: the corner one covers 101 to 106, so 107 is
    // background. The middle one is centred on (104 + 136) / 2 = 120. The white line is one pixel
    // wide and runs over the handles, which is why (104, 54) and (136, 65) are white.
    const std::vector<std::pair<POINT, COLORREF>> expected = {
        {{101, 51}, CDrawScreen::kHandleColour}, {{106, 56}, CDrawScreen::kHandleColour},
        {{107, 57}, kBack},                      {{104, 54}, white},
        {{112, 54}, white},                      {{112, 55}, kBack},
        {{118, 52}, CDrawScreen::kHandleColour}, {{133, 73}, CDrawScreen::kHandleColour},
        {{136, 65}, white},                      {{101, 65}, CDrawScreen::kHandleColour},
        {{139, 79}, kBack},
    };
    for (const auto& [p, colour] : expected)
        EXPECT_EQ(Pixel(draw, p.x, p.y), colour) << p.x << "," << p.y;

    draw.Canvas().FillRect(RECT{80, 20, 400, 260}, kBack);
    // With the last argument true, a black frame one pixel inside the drawing rectangle appears
    // and no handles do.
    draw.DrawBandingBox(&object, nullptr, true);
    // Around the drawing rectangle (106, 56, 134, 74): L, T = 107, 57.
    EXPECT_EQ(Pixel(draw, 107, 57), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(draw, 106, 56), kBack);
    EXPECT_EQ(Pixel(draw, 101, 51), kBack);
}

TEST(DrawScreen, MovedObjectLeavesNoTrail)
{
    CBlockScreen draw;
    draw.SetBackgroundColour(kBack);
    draw.Init(EScreenType::eGraphic320, nullptr);
    CKSScreenRec screen;
    CWinObjData* a = AddBlock(screen, draw, 10, 10, 20, 20, RGB(255, 0, 0));
    AddBlock(screen, draw, 50, 10, 20, 20, RGB(0, 0, 255));
    draw.Redraw(&screen);
    EXPECT_EQ(Pixel(draw, 80 + 15, 20 + 15), RGB(255, 0, 0));
    EXPECT_EQ(a->m_WorkRect, CRect(90, 30, 110, 50));
    EXPECT_FALSE(a->NeedsRedraw());

    // Only the position changes and no redraw flag is set, so Redraw itself has to clear the old
    // place at (90, 30). The new block covers (120, 35) to (140, 55) and meets the blue one from x
    // = 130.
    a->m_wX = 40;
    a->m_wY = 15;
    draw.Redraw(&screen);
    EXPECT_EQ(Pixel(draw, 80 + 15, 20 + 15), kBack);          // where it was
    EXPECT_EQ(Pixel(draw, 80 + 45, 20 + 20), RGB(255, 0, 0));  // where it is
    EXPECT_EQ(Pixel(draw, 80 + 55, 20 + 20), RGB(0, 0, 255));  // the later object stays on top
    EXPECT_EQ(Pixel(draw, 80 + 40, 20 + 12), kBack);
}

// Overlap is judged by frames, which are 6 pixels larger on each side, and passed on from object
// to object. In picture x, a reaches 74 to 106, b 99 to 131 and c 124 to 156, so c joins through b
// although it does not touch a.
TEST(DrawScreen, DrawSelectedRedrawsTheOverlappingSet)
{
    CBlockScreen draw;
    draw.SetBackgroundColour(kBack);
    draw.Init(EScreenType::eGraphic320, nullptr);
    CKSScreenRec screen;
    CWinObjData* a = AddBlock(screen, draw, 0, 0, 20, 20, RGB(255, 0, 0));
    CWinObjData* b = AddBlock(screen, draw, 25, 0, 20, 20, RGB(0, 255, 0));   // frames touch a's
    CWinObjData* c = AddBlock(screen, draw, 50, 0, 20, 20, RGB(0, 0, 255));   // only through b
    CWinObjData* far = AddBlock(screen, draw, 200, 200, 10, 10, RGB(9, 9, 9));
    draw.Redraw(&screen);
    // Drops the counts of the full redraw, leaving those of DrawSelected.
    draw.draws.clear();

    draw.DrawSelected(&screen, a, false);
    EXPECT_EQ(draw.draws[a], 2);
    EXPECT_EQ(draw.draws[b], 1);
    EXPECT_EQ(draw.draws[c], 1);
    EXPECT_EQ(draw.draws[far], 0);
    EXPECT_EQ(a->m_WorkBytes[0], 0);
    EXPECT_EQ(draw.GetFrameCounter(), 11);

    // Without an object the counter still moves on, here to 21, the last value before it wraps.
    draw.DrawSelected(&screen, nullptr, false);
    EXPECT_EQ(draw.GetFrameCounter(), 21);
}

}  // namespace drawscreentest

namespace drawscreentest {

// The expected numbers are those that rand gives in the Windows C runtime after srand(1), so
// pictures using random values do not depend on the platform's own generator.
TEST(DrawScreenRandom, SeriesIsTheSameEverywhere)
{
    CRendererRandom random(1);
    std::vector<int> series;
    for (int i = 0; i < 5; ++i)
        series.push_back(random.Next());
    EXPECT_EQ(series, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    random.Seed(1);
    EXPECT_EQ(random.Next(), 41);
    // A seed with all bits set would bring out negative results from signed arithmetic. ASSERT
    // ends the test at the first bad value instead of reporting up to 1000.
    CRendererRandom wide(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int n = wide.Next();
        ASSERT_TRUE(n >= 0 && n <= CRendererRandom::kMax);
    }
}

}  // namespace drawscreentest

namespace drawscreentest {

TEST(DrawScreen, EraseCoversADisplayLargerThanTheDevice)
{
    const SDrawScreenHost host{nullptr, nullptr, 800, 600};
    CDrawScreen draw;
    draw.SetDeviceSize(320, 240, 32, 1);
    draw.Init(EScreenType::eGraphicCustom, &host);
    draw.Canvas().FillRect(RECT{0, 0, 800, 600}, RGB(7, 7, 7));
    // Takes the area left by the set-up and the fill, so the next call reports the erase alone.
    draw.TakeInvalidRect();
    draw.SetBackgroundColour(kBack);
    draw.EraseBackground();
    // The two middle points lie on either side of the 320 x 240 device corner, where an erase
    // limited to the device size would stop.
    for (const POINT& p : {POINT{0, 0}, POINT{319, 239}, POINT{320, 240}, POINT{799, 599}})
        EXPECT_EQ(Pixel(draw, p.x, p.y), kBack) << p.x << "," << p.y;
    EXPECT_EQ(draw.TakeInvalidRect(), CRect(0, 0, 800, 600));
    // Taking the area also resets it.
    EXPECT_TRUE(draw.TakeInvalidRect().IsRectEmpty());
}

}  // namespace drawscreentest

namespace drawscreentest {

TEST(DrawScreen, TextPanelTypesGetNoPicture)
{
    CBlockScreen draw;
    draw.Init(EScreenType::eText20x4, nullptr);
    EXPECT_TRUE(draw.Image().isNull());
    EXPECT_TRUE(draw.GetDisplayRect().IsRectEmpty());
    CKSScreenRec screen;
    AddBlock(screen, draw, 5, 5, 10, 10, RGB(1, 1, 1));
    // Grid and redraw are both asked for without a picture, and must return without painting or
    // failing.
    draw.SetupGrid(1, 10, kGrid, true);
    draw.Redraw(&screen);
    EXPECT_TRUE(draw.PaintWindow().isNull());
    // A later set-up for a graphic type still works.
    draw.SetUpInfo(EScreenType::eGraphic320);
    EXPECT_EQ(draw.Image().size(), QSize(480, 280));
}

}  // namespace drawscreentest
