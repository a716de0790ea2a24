// Visibility, blinking, movement and rotation in test mode, and the design-time
// marks of movement ranges and touch areas, on rendered pictures.
#include "RenderFixture.h"

namespace {

using namespace rendertest;

// The one fill colour Block uses, so finding it at a pixel means the rectangle covers that place.
constexpr COLORREF kFill = RGB(0, 200, 0);

class DrawDynamics : public RenderFixture {
protected:
    // Gives the rectangle a size and a used fill; position and dynamics are left to the test.
    static void Block(CWinObjRect& rect, WORD w = 40, WORD h = 20)
    {
        rect.m_PropRect.m_wWidth = w;
        rect.m_PropRect.m_wHeight = h;
        Use(rect.m_PropFill);
        rect.m_PropFill.m_ColourA = kFill;
    }
    // The frame counter moved on by redraws of an empty screen.
    void AdvanceFrames(int frames)
    {
        // With no objects on the screen nothing new is painted, but the redraws still count as
        // frames, and in test mode they also step the simulated points.
        CKSScreenRec empty;
        for (int i = 0; i < frames; ++i)
            draw.Redraw(&empty);
    }
};

TEST_F(DrawDynamics, OutsideTestModeEveryDrawableObjectIsDrawn)
{
    AddPoint("B", CKSPointRec::eBit);
    CWinObjRect rect(0, 0);
    Use(rect.m_PropVisible);
    rect.m_PropVisible.m_strPointTag = "B";
    rect.m_PropVisible.m_nType = 1;  // visible when the bit is 1; it is 0
    draw.RedrawDrawAll(nullptr);
    // The condition fails, yet outside test mode it is not consulted and the object is drawn; the
    // same call with m_bSimulate set answers false.
    EXPECT_TRUE(draw.IsOkToDraw(&rect));
    draw.m_bSimulate = 1;
    EXPECT_FALSE(draw.IsOkToDraw(&rect));
    // This object has no visibility condition in use, so the refusal comes from its kind and not
    // from a point's value.
    CWinObjData key(static_cast<COperationObj::EOpCode>(5), 0, 0);
    EXPECT_FALSE(draw.IsOkToDraw(&key));
}

TEST_F(DrawDynamics, VisibleAndBlinkConditions)
{
    AddPoint("N", CKSPointRec::e16Signed);
    AddPoint("B", CKSPointRec::eBit);
    draw.m_bSimulate = 1;
    // The same limits give different answers at the edge: visibility needs a value strictly beyond
    // the limit, blinking starts on the limit itself. Type 2 at exactly 50 therefore blinks but is
    // not visible, and type 4 at 10 likewise. Type 3 asks for equality with the set point, and
    // types 0 and 1 for a bit of that value. A type that does not suit the point, such as 0 on a
    // number or 2 on a bit, an unknown type 5, and a tag without a point satisfy neither.
    struct Case {
        const char* tag;
        long type;
        float value;
        bool visible, blinks;
    };
    // Limits: high 50, set point 20, low 10.
    const std::vector<Case> cases = {
        {"N", 2, 51, true, true},    {"N", 2, 50, false, true},  {"N", 2, 49, false, false},
        {"N", 3, 20, true, true},    {"N", 3, 21, false, false}, {"N", 4, 10, false, true},
        {"N", 4, 9, true, true},     {"B", 0, 0, true, true},    {"B", 1, 0, false, false},
        {"B", 1, 1, true, true},     {"N", 0, 0, false, false},  {"B", 2, 1, false, false},
        {"N", 5, 60, false, false},  {"Gone", 2, 60, false, false},
    };
    for (const Case& c : cases) {
        CWinObjRect rect(0, 0);
        // Both conditions get identical settings, so any difference in the results comes from how
        // the two are evaluated.
        for (CWinPropCondition* prop :
             std::initializer_list<CWinPropCondition*>{&rect.m_PropVisible, &rect.m_PropBlink}) {
            Use(*prop);
            prop->m_strPointTag = c.tag;
            prop->m_nType = c.type;
            prop->m_HighLimit = 50;
            prop->m_SetPoint = 20;
            prop->m_LowLimit = 10;
        }
        // "Gone" was never added, so Find returns null for it and there is no value to set.
        if (CRuntimePoint* point = draw.GetActivePoints()->Find(c.tag))
            point->m_Value.Set<float>(c.value);
        bool blinking = false;
        // What matters here is the second argument, which tells whether the blink condition holds;
        // the return value says whether the object is shown at this moment and depends on the
        // frame.
        draw.ElementBlinkState(&rect, blinking);
        EXPECT_EQ(draw.ElementVisible(&rect), c.visible) << c.tag << " type " << c.type << " at " << c.value;
        EXPECT_EQ(blinking, c.blinks) << c.tag << " type " << c.type << " at " << c.value;
    }
}

TEST_F(DrawDynamics, BlinkingFollowsTheFrameCounter)
{
    AddPoint("B", CKSPointRec::eBit);
    SetValue("B", 1.0f);
    auto* rect = new CWinObjRect(0, 0);
    Block(*rect);
    Use(rect->m_PropBlink);
    rect->m_PropBlink.m_strPointTag = "B";
    // Type 1 with the bit at 1 keeps the condition true, so what changes from frame to frame is
    // the phase alone.
    rect->m_PropBlink.m_nType = 1;
    screen.m_Objects.AddTail(rect);
    draw.m_bSimulate = 1;
    // Twelve frames cover one and a half periods of eight: hidden in frames 0 to 3, shown in 4 to
    // 7 and hidden again in 8 to 11.
    for (int frame = 0; frame < 12; ++frame) {
        SetValue("B", 1.0f);  // each redraw moves the simulated value on
        bool blinking = false;
        const bool shown = draw.ElementBlinkState(rect, blinking);
        EXPECT_TRUE(blinking);
        EXPECT_EQ(shown, frame % 8 >= 4) << "frame " << frame;
        // The counter moves after the checks, so frame 0 is examined before the first redraw.
        AdvanceFrames(1);
    }
    SetValue("B", 1.0f);
    draw.RedrawDrawAll(&screen);
    // Restored once more after the redraw, since the blink event below has to find the condition
    // true.
    SetValue("B", 1.0f);
    const BYTE phase = draw.m_bBlinkPhase;
    // Clears the pending redraw first, so that the need for one afterwards can only come from the
    // blink event.
    rect->DrawDone();
    // The event has three effects checked here: it reports that something blinks, switches the
    // phase, and marks the blinking object for redrawing.
    EXPECT_TRUE(draw.HandleBlinkEvent());
    EXPECT_NE(draw.m_bBlinkPhase, phase);
    EXPECT_TRUE(rect->NeedsRedraw());
}

TEST_F(DrawDynamics, MovementInTestModeOnly)
{
    // With the range 0..200, the value 100 stands for half of the movement.
    AddPoint("P", CKSPointRec::e32Signed, true, 0, 200);
    struct Case {
        long movement;
        bool simulate;
        int left;
    };
    // Half of 40 moves the left edge from 100 to 120 and half of -40 moves it to 80. With test
    // mode off the object stays at 100, whatever the value.
    for (const Case& c : std::vector<Case>{{40, true, 120}, {40, false, 100}, {-40, true, 80}}) {
        CWinObjRect rect(100, 50);
        Block(rect);
        // The ability and the movement property are separate settings, and the test gives the
        // object both.
        rect.SetDynamicAbility(CWinObjData::eCanMove);
        Use(rect.m_PropMove_X);
        rect.m_PropMove_X.m_strPointTag = "P";
        rect.m_PropMove_X.m_Movement = c.movement;
        SetValue("P", 100.0f);
        draw.m_bSimulate = c.simulate;
        rect.m_RedrawFlags[0] = true;
        DrawAll(rect);
        EXPECT_EQ(rect.m_WorkRect.left, kLeft + c.left) << c.movement << " " << c.simulate;
        // No vertical movement is set, so the top must not change.
        EXPECT_EQ(rect.m_WorkRect.top, kTop + 50);
    }
}

TEST_F(DrawDynamics, RotatePointTurnsClockwiseOnTheScreen)
{
    struct Case {
        int x, y;
        double degrees;
        LONG ex, ey;
    };
    // y grows downwards, so a positive angle turns clockwise as seen: (100, 0) by 45 degrees goes
    // down to (70.7, 70.7). Fractions are cut towards zero, giving 70, and -70 rather than -71 for
    // the opposite turn.
    for (const Case& c : std::vector<Case>{{100, 0, 45, 70, 70}, {100, 0, -45, 70, -70}, {0, 50, 90, -50, 0}}) {
        // RotatePoint overwrites the coordinates it is given, so the constant case is copied
        // first.
        LONG x = c.x, y = c.y;
        CDrawScreen::RotatePoint(0, 0, &x, &y, c.degrees);
        EXPECT_EQ(x, c.ex) << c.degrees;
        EXPECT_EQ(y, c.ey) << c.degrees;
    }
}

TEST_F(DrawDynamics, RotatedRectangle)
{
    AddPoint("A", CKSPointRec::e16Unsigned, true, 0, 100);
    CWinObjRect rect(100, 100);
    Block(rect, 40, 40);
    rect.SetDynamicAbility(CWinObjData::eCanRotate);
    Use(rect.m_PropRotate);
    rect.m_PropRotate.m_strPointTag = "A";
    rect.m_PropRotate.m_Angle = 90;
    rect.m_PropRotate.m_bClockwise = true;
    // The centre of rotation is given relative to the object's corner: (100 + 20, 100 + 20) is the
    // middle of the 40 x 40 square.
    rect.m_PropRotate.m_CentOffsetX = 20;
    rect.m_PropRotate.m_CentOffsetY = 20;
    draw.m_bSimulate = 1;
    // 50 of 0..100 turns it by 45 degrees about its centre: a diamond.
    SetValue("A", 50.0f);
    rect.m_RedrawFlags[0] = true;
    DrawAll(rect);
    const int cx = kLeft + 120, cy = kTop + 120;
    // Half the diagonal is 28.28. Points 25 above and to the right of the centre are now inside,
    // though the unturned square reaches only 20. The point 19 left and 19 up has left the shape,
    // as 19 + 19 = 38 exceeds 28.28.
    Expect({{cx, cy, kFill}, {cx, cy - 25, kFill}, {cx + 25, cy, kFill}, {cx - 19, cy - 19, kBack}},
           "turned by 45 degrees");
    // The frame holds the turned corners with a pixel to spare on each side.
    LONG minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    // The corners go through RotatePoint itself, so the expected frame carries the same cut-off
    // fractions as the drawn one.
    for (POINT p : std::vector<POINT>{{cx - 20, cy - 20}, {cx + 20, cy - 20}, {cx + 20, cy + 20}, {cx - 20, cy + 20}}) {
        CDrawScreen::RotatePoint(cx, cy, &p.x, &p.y, 45.0);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The right and bottom edges of a CRect are exclusive, so one pixel is needed to include the
    // corner and a second to spare, hence + 2 against - 1 on the other sides.
    EXPECT_EQ(rect.m_WorkRect, CRect(minX - 1, minY - 1, maxX + 2, maxY + 2));
    EXPECT_EQ(rect.m_WorkRect.top, cy - 30);  // the top corner at 140 - 28.28, truncated, less one
    // 0 leaves it unturned, drawn as usual.
    Clear();
    SetValue("A", 0.0f);
    rect.m_RedrawFlags[0] = true;
    DrawAll(rect);
    Expect({{cx - 19, cy - 19, kFill}, {cx, cy - 25, kBack}}, "unturned");
    // At angle 0 the frame is exactly the object's own rectangle, without the spare pixel of the
    // turned case.
    EXPECT_EQ(rect.m_WorkRect, CRect(kLeft + 100, kTop + 100, kLeft + 140, kTop + 140));
}

TEST_F(DrawDynamics, MovementRangeAndTouchAreaMarks)
{
    CWinObjRect rect(20, 30);
    Block(rect);
    rect.SetDynamicAbility(CWinObjData::eCanMove);
    Use(rect.m_PropMove_X);
    Use(rect.m_PropMove_Y);
    // A positive X movement extends the range to the right, 140 to 170, and a negative Y movement
    // extends it upwards, 50 to 30.
    rect.m_PropMove_X.m_Movement = 30;
    rect.m_PropMove_Y.m_Movement = -20;
    DrawAll(rect);
    // Test mode is off, so the object itself stays at its place; the assertion fixes the rectangle
    // on which the expected marks are based.
    ASSERT_EQ(rect.m_WorkRect, CRect(100, 50, 140, 70));
    draw.DrawDynamicRange(&rect);
    const COLORREF range = RGB(192, 192, 0);
    // The marks lie on the last rows and columns inside the range, 169 and 69, while x = 170 and y
    // = 29 are already outside.
    Expect({{100, 30, range}, {169, 30, range}, {169, 69, range}, {100, 69, range}, {170, 50, kBack},
            {100, 29, kBack}},
           "range (100, 30, 170, 70)");

    Clear();
    Use(rect.m_PropTouch);
    // Called without drawing the rectangle again, so the marks stand on plain background. The back
    // is a pattern with gaps, set at (108, 60) and open at (109, 61), and the border is the
    // brighter yellow.
    draw.DrawTouchBack(&rect);
    draw.DrawTouchBorder(&rect);
    Expect({{100, 50, RGB(192, 192, 0)}, {120, 69, RGB(255, 255, 0)}, {108, 60, RGB(192, 192, 0)},
            {109, 61, kBack}},
           "touch area");

    // The editor's switches put both marks on every redraw outside test mode.
    auto* touchable = new CWinObjRect(20, 30);
    Block(*touchable);
    Use(touchable->m_PropTouch);
    touchable->SetDynamicAbility(CWinObjData::eCanMove);
    Use(touchable->m_PropMove_Y);
    // The movement of 40 extends the range down from 70 to 110, so its last marked row is 109.
    touchable->m_PropMove_Y.m_Movement = 40;
    screen.m_Objects.AddTail(touchable);
    draw.m_bShowTouchAreas = 1;
    draw.m_bShowMovement = 1;
    Clear();
    // A whole redraw paints object and marks together: the gap at (109, 61) now shows the
    // rectangle's fill, where the direct calls above left background.
    draw.Redraw(&screen);
    Expect({{100, 50, RGB(192, 192, 0)}, {120, 69, RGB(255, 255, 0)}, {109, 61, kFill}, {120, 109, range},
            {120, 110, kBack}},
           "marks on a redraw");
}

}  // namespace

namespace {

using namespace rendertest;

// Adds nothing to the fixture; it gives the gallery a suite name of its own.
class DrawGallery : public RenderFixture {};

// A screen of every kind this renderer draws, in both modes: nothing crashes,
// a moving object leaves no trail, and the pictures are kept to look at.
TEST_F(DrawGallery, EveryKindInBothModes)
{
    AddPoint("Level", CKSPointRec::e16Unsigned, true, 0, 100);
    AddPoint("Bit", CKSPointRec::eBit);
    // Gives the object a fill and appends it. The base pointer comes back so that a caller can
    // still change the fill, as the mover does; the button, trend and meter are appended directly
    // and get no fill here.
    auto add = [&](CWinObjData* object) {
        Use(object->m_PropFill);
        object->m_PropFill.m_ColourA = RGB(200, 200, 40);
        screen.m_Objects.AddTail(object);
        return object;
    };
    auto* text = new CWinObjStaticText(5, 5);
    text->m_PropStaticText.m_strText = "Tank 1";
    add(text);
    auto* info = new CWinObjPointInfo(5, 30);
    info->m_PropPointInfo.m_strPointTag = "Level";
    info->m_PropPointInfo.m_wWidth = 5;
    add(info);
    auto* rect = new CWinObjRect(100, 10);
    rect->m_PropRect.m_wWidth = 60;
    rect->m_PropRect.m_wHeight = 30;
    rect->m_PropRect.m_wRadius = 8;
    Use(rect->m_PropPen);
    rect->m_PropPen.m_Colour = RGB(255, 255, 255);
    rect->m_PropPen.m_nThickness = 1;
    add(rect);
    auto* button = new CWinObjButton(180, 10);
    button->m_PropButton.m_strText = "Start";
    button->m_PropButton.m_wWidth = 80;
    button->m_PropButton.m_wHeight = 30;
    button->m_PropButton.m_wBevelSize = 3;
    button->m_PropButton.m_bBorder = true;
    screen.m_Objects.AddTail(button);
    auto* bar = new CWinObjBarGraph(10, 60);
    bar->m_PropBarGraph.m_strPointTag = "Level";
    bar->m_PropBarGraph.m_wWidth = 30;
    bar->m_PropBarGraph.m_wHeight = 100;
    bar->m_PropBarGraph.m_w3DDepth = 6;
    add(bar);
    auto* trend = new CWinObjTrend(60, 60);
    trend->m_PropTrend.m_wWidth = 100;
    trend->m_PropTrend.m_wHeight = 60;
    Use(trend->m_PropPen);
    trend->m_PropPen.m_Colour = RGB(0, 255, 0);
    trend->m_PropPen.m_nThickness = 1;
    screen.m_Objects.AddTail(trend);
    screen.m_Objects.AddTail(new CWinObjMeter(180, 60));
    auto* mover = new CWinObjRect(60, 150);
    mover->m_PropRect.m_wWidth = 20;
    mover->m_PropRect.m_wHeight = 20;
    mover->SetDynamicAbility(CWinObjData::eCanMove);
    Use(mover->m_PropMove_X);
    mover->m_PropMove_X.m_strPointTag = "Level";
    // Level runs from 0 to 100, so one unit is one pixel: at 40 the block stands 40 to the right.
    // Its path, x = 60 to 180 at y = 150 to 170, lies below the trend and right of the bar graph.
    mover->m_PropMove_X.m_Movement = 100;
    // No other object is given this magenta, which lets InkBox find the mover by colour alone.
    add(mover)->m_PropFill.m_ColourA = RGB(240, 0, 240);
    auto* blinker = new CWinObjEllipse(20, 180);
    blinker->m_PropEllipse.m_wWidth = 30;
    blinker->m_PropEllipse.m_wHeight = 30;
    Use(blinker->m_PropBlink);
    blinker->m_PropBlink.m_strPointTag = "Bit";
    // The blink condition is a bit equal to 0.
    blinker->m_PropBlink.m_nType = 0;
    add(blinker);

    draw.SetupGrid(1, 20, RGB(60, 60, 90), false);
    // Has to follow the adding of the objects, because the list is collected from the tags they
    // carry.
    draw.GetPointList(&screen);
    draw.Redraw(&screen);
    const QString folder = QString::fromUtf8(KS_TEST_BINARY_DIR) + "/screenshots";
    // The folder must exist before the pictures are saved, as saving an image does not create it.
    QDir().mkpath(folder);
    draw.PaintWindow().save(folder + "/renderer-gallery.png");
    // The middle of the mover at its design position, (60 + 10, 150 + 10): outside test mode it
    // has not moved.
    EXPECT_EQ(Pixel(kLeft + 70, kTop + 160), RGB(240, 0, 240));

    draw.m_bSimulate = 1;
    draw.EraseBackground();  // the editor's test mode shows no grid
    for (int i = 0; i < 5; ++i) {
        draw.Redraw(&screen);
        // Only the mover's magenta shows, in one 20-pixel block wherever it went.
        const CRect magenta = InkBox(RGB(240, 0, 240));
        // Each redraw moves Level by about 100 / 27 = 3.7 and the block along with it. Remains of
        // an earlier position would widen the box beyond 20, and a hidden or half-erased block
        // would make it smaller.
        EXPECT_EQ(magenta.Width(), 20) << "redraw " << i;
        EXPECT_EQ(magenta.Height(), 20) << "redraw " << i;
    }
    draw.PaintWindow().save(folder + "/renderer-gallery-test-mode.png");
}

}  // namespace
