// The dynamic side of the objects in test mode: whether an object shows now
// (visible and blink properties), where (move X and Y) and how turned
// (rotate); and the design-time marks of touch areas and movement ranges.
#include "DrawScreen.h"

#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out from point values whether an object shows, where it lies and how far it is turned, and
// draws the design marks. IsOkToDraw joins ElementVisible and ElementBlinkState, which both judge
// by ConditionHolds; HandleBlinkEvent uses the same blink test to flag objects for redrawing.
// HandleDynamicLocation writes moved coordinates and reports an active rotation. The methods for
// rectangles, shapes and lines build their points in display coordinates and hand them to
// DrawRotatedPolygon, whose result tells whether the angle reached a degree. Successful value
// reads also refresh the quality kept in the property.
constexpr double kRadiansPerDegree = 0.0174532925;
constexpr COLORREF kRangeColour = RGB(192, 192, 0);
constexpr COLORREF kTouchBorder = RGB(255, 255, 0);
constexpr int kTouchHatch = 8;

// Depends on the order of the operation codes: a new code placed between the ends of either range
// becomes drawable without a change here.
bool IsDrawable(long code)
{
    return (code >= COperationObj::eWinStaticText && code <= COperationObj::eWinEllipse) ||
           (code >= COperationObj::eWinDyn2Bitmap && code <= COperationObj::eWinArc);
}


// Whether a visible or blink condition holds for a value; `inclusive` makes
// the limits of types 2 and 4 count (blinking), else they do not (visibility).
bool ConditionHolds(const CWinPropCondition& prop, const UValue& value, unsigned short type, bool inclusive)
{
    const long kind = prop.m_nType;
    // Types 0 and 1 wait for a bit to be 0 or 1; a point of another data type never meets them.
    if (kind == 0 || kind == 1)
        return type == CKSPointRec::eBit && value.As<BYTE>() == (kind == 1 ? 1 : 0);
    if (!CKSPointRec::IsNumberType(type))
        return false;
    const float v = CDrawScreen::UValGetFloat(value, type);
    switch (kind) {
    case 2:
        // With a high limit of 80, a value of exactly 80 makes an object blink but does not make
        // it visible.
        return inclusive ? v >= prop.m_HighLimit : v > prop.m_HighLimit;
    case 3:
        // An exact comparison after conversion to float, so an integer of 16777217 arrives here as
        // 16777216.
        return v == prop.m_SetPoint;
    case 4:
        return inclusive ? v <= prop.m_LowLimit : v < prop.m_LowLimit;
    default:
        return false;
    }
}

}  // namespace

bool CDrawScreen::IsOkToDraw(CWinObjData* object)
{
    if (!object || !IsDrawable(object->m_eOpCode))
        return false;
    // The other passes accept every drawable object without reading a point, so hidden objects
    // take part in them too.
    if (m_Pass != ePassDrawAll)
        return true;
    // Both are read even outside test mode: every read counts for the points.
    const bool visible = ElementVisible(object);
    bool blinking = false;
    const bool shown = ElementBlinkState(object, blinking);
    // Outside test mode both answers are ignored and the object shows.
    return !m_bSimulate || (visible && shown);
}

bool CDrawScreen::ElementVisible(CWinObjData* object)
{
    if (!object->IsUsedVisible())
        return true;
    CWinPropVisible& prop = object->m_PropVisible;
    UValue value;
    unsigned short type = 0xFFFF;
    RuntimeQuality quality = RuntimeQuality::Bad;
    // A point that cannot be read hides the object and leaves the stored quality as it was.
    // Blinking takes the opposite course: there a failed read leaves the object shown.
    if (!m_pActivePoints || !m_pActivePoints->GetPointValue(&prop.m_strPointTag, &value, &type, &quality, nullptr,
                                                            nullptr, m_bSimulate != 0, nullptr, nullptr))
        return false;
    prop.m_Quality = quality;
    return ConditionHolds(prop, value, type, false);
}

// Returns whether the object shows in this frame, while blinking tells whether the condition holds
// at all. The two differ: a blinking object is shown in half of the frames.
bool CDrawScreen::ElementBlinkState(CWinObjData* object, bool& blinking)
{
    blinking = false;
    if (!object->IsUsedBlink() || !m_pActivePoints)
        return true;
    CWinPropBlink& prop = object->m_PropBlink;
    UValue value;
    unsigned short type = 0xFFFF;
    RuntimeQuality quality = RuntimeQuality::Bad;
    if (!m_pActivePoints->GetPointValue(&prop.m_strPointTag, &value, &type, &quality, nullptr, nullptr,
                                        m_bSimulate != 0, nullptr, nullptr))
        return true;
    prop.m_Quality = quality;
    if (!ConditionHolds(prop, value, type, true))
        return true;
    // Set whatever the frame, since HandleBlinkEvent needs to know of blinking objects in their
    // shown frames too. Frame 10 leaves 2 and is hidden; frame 13 leaves 5 and is shown.
    blinking = true;
    // Hidden for four frames, shown for four.
    return m_FrameCounter % 8 >= 4;
}

bool CDrawScreen::HandleBlinkEvent()
{
    // The phase flips on every call, even when there is no current screen.
    m_bBlinkPhase = !m_bBlinkPhase;
    bool any = false;
    if (!m_pCurrentScreen)
        return false;
    POSITION pos = m_pCurrentScreen->m_Objects.GetHeadPosition();
    while (pos) {
        auto* o = dynamic_cast<CWinObjData*>(m_pCurrentScreen->m_Objects.GetNext(pos));
        bool blinking = false;
        // ElementBlinkState is called for its blinking output alone; whether the object shows now
        // does not matter for the redraw flag.
        if (!o || !o->IsUsedBlink() || (ElementBlinkState(o, blinking), !blinking))
            continue;
        o->m_RedrawFlags[0] = true;
        any = true;
    }
    return any;
}

bool CDrawScreen::IsBadQuality(CWinObjData* object) { return object->GetQuality() != RuntimeQuality::Good; }

// The result speaks of rotation and not of movement. Moved positions come back through x and y,
// which keep the caller's values on an axis that has no move property.
bool CDrawScreen::HandleDynamicLocation(CWinObjData* object, int* x, int* y)
{
    if (!m_bSimulate || !object || !m_pActivePoints)
        return false;
    const bool rotated = object->CanBeRotated() && object->IsUsedRotate();
    // An object that cannot be moved may still be rotated, so this exit passes the rotation on.
    if (!object->CanBeMoved())
        return rotated;
    // The offset is added to the object's stored position and not to the current one, so repeated
    // drawing does not let it drift: a base of 30 and an offset of 50 give 80 each time.
    auto move = [&](CWinPropMove& prop, int* position, WORD base) {
        float offset = 0.0f;
        m_pActivePoints->RangedValue(&prop.m_strPointTag, 0.0f, static_cast<float>(prop.m_Movement), &offset,
                                     m_bSimulate != 0);
        *position = PictureCoordinate(base + static_cast<double>(offset));
    };
    if (object->IsUsedMove_X())
        move(object->m_PropMove_X, x, object->m_wX);
    if (object->IsUsedMove_Y())
        move(object->m_PropMove_Y, y, object->m_wY);
    return rotated;
}

void CDrawScreen::DrawDynamicRange(COperationObj* item)
{
    auto* object = dynamic_cast<CWinObjData*>(item);
    if (m_bSimulate || !m_pCanvas || !object)
        return;
    const bool moveX = object->IsUsedMove_X();
    const bool moveY = object->IsUsedMove_Y();
    if (!moveX && !moveY)
        return;
    CRect r(object->m_WorkRect);
    if (moveX) {
        // The sign picks the side that grows: a movement of -40 takes a left edge of 100 to 60 and
        // leaves the right edge alone.
        const long m = object->m_PropMove_X.m_Movement;
        (m >= 0 ? r.right : r.left) += m;
    }
    if (moveY) {
        const long m = object->m_PropMove_Y.m_Movement;
        (m >= 0 ? r.bottom : r.top) += m;
    }
    m_pCanvas->Rectangle(r, SCanvasPen{kRangeColour, EPenStyle::Solid, 1});
}

void CDrawScreen::DrawTouchBack(COperationObj* item)
{
    auto* object = dynamic_cast<CWinObjData*>(item);
    if (!m_pCanvas || !object || !object->IsUsedTouch())
        return;
    CRect r;
    GetElementArea(object, r);
    m_pCanvas->FillRect(r, m_Background);
}

void CDrawScreen::DrawTouchBorder(COperationObj* item)
{
    auto* object = dynamic_cast<CWinObjData*>(item);
    if (!m_pCanvas || !object || !object->IsUsedTouch())
        return;
    CRect r;
    GetElementArea(object, r);
    m_pCanvas->Rectangle(r, SCanvasPen{kTouchBorder, EPenStyle::Solid, 2});
    const SCanvasPen hatch{kRangeColour, EPenStyle::Solid, 1};
    // Hatch lines beyond the display cannot show: a huge area costs no more
    // than the display.
    CRect seen;
    seen.IntersectRect(&r, &m_DisplayRect);
    // The start skips whole hatch steps, so the lines keep their places relative to the area. An
    // area from -100 on a display from 0 skips 12 steps and starts at -4.
    const int firstX = r.left + std::max<LONG>(0, (seen.left - r.left) / kTouchHatch) * kTouchHatch;
    const int firstY = r.top + std::max<LONG>(0, (seen.top - r.top) / kTouchHatch) * kTouchHatch;
    for (int x = firstX; x < std::min(r.right, seen.right); x += kTouchHatch)
        m_pCanvas->Line(x, r.top, x, r.bottom, hatch);
    for (int y = firstY; y < std::min(r.bottom, seen.bottom); y += kTouchHatch)
        m_pCanvas->Line(r.left, y, r.right, y, hatch);
}

bool CDrawScreen::DrawRotatedRect(CWinObjRect* object, int x, int y)
{
    // Reports true so that the caller takes the figure as dealt with when there is nothing to draw
    // on.
    if (!m_pCanvas)
        return true;
    // The origin is added here because the polygon's points and its centre of rotation must share
    // one coordinate system.
    const int left = x + OriginX(), top = y + OriginY();
    const int w = object->m_PropRect.m_wWidth, h = object->m_PropRect.m_wHeight;
    std::vector<POINT> points{{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
    return DrawRotatedPolygon(object, points, left, top, false);
}

namespace {

std::vector<POINT> TurnablePoints(const CWinPropNodes& nodes, int left, int top)
{
    // A stored count above kMaxNodes is cut to it, which keeps the loop within that limit.
    const int count = std::min<int>(nodes.m_wNumNodes, CWinPropNodes::kMaxNodes);
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i)
        points.push_back(
            POINT{left + PictureCoordinate(nodes.m_Nodes[i].x), top + PictureCoordinate(nodes.m_Nodes[i].y)});
    return points;
}

}  // namespace

bool CDrawScreen::DrawRotatedShape(CWinObjShape* object, int x, int y)
{
    if (!m_pCanvas)
        return true;
    auto points = TurnablePoints(object->m_PropShape, x + OriginX(), y + OriginY());
    return DrawRotatedPolygon(object, points, x + OriginX(), y + OriginY(), false);
}

bool CDrawScreen::DrawRotatedLine(CWinObjLine* object, int x, int y)
{
    if (!m_pCanvas)
        return true;
    auto points = TurnablePoints(object->m_PropLine, x + OriginX(), y + OriginY());
    return DrawRotatedPolygon(object, points, x + OriginX(), y + OriginY(), true);
}

bool CDrawScreen::DrawRotatedPolygon(CWinObjData* object, std::vector<POINT>& points, int x, int y, bool polyline)
{
    CWinPropRotate& prop = object->m_PropRotate;
    // The centre is an offset from the same position the points were built from, so x and y must
    // match the caller's base for the points.
    const int cx = x + PictureCoordinate(prop.m_CentOffsetX);
    const int cy = y + PictureCoordinate(prop.m_CentOffsetY);
    float angle = 0.0f;
    if (m_pActivePoints) {
        UValue value;
        unsigned short type = 0xFFFF;
        RuntimeQuality quality = RuntimeQuality::Bad;
        // This read serves the quality only; the angle comes from RangedValue, which spreads the
        // point over 0 to m_Angle. Without a point list the angle stays 0.
        if (m_pActivePoints->GetPointValue(&prop.m_strPointTag, &value, &type, &quality, nullptr, nullptr,
                                           m_bSimulate != 0, nullptr, nullptr))
            prop.m_Quality = quality;
        m_pActivePoints->RangedValue(&prop.m_strPointTag, 0.0f, prop.m_Angle, &angle, m_bSimulate != 0);
    }
    // Because y grows downwards on the display, a positive angle turns clockwise, and the other
    // direction needs the sign changed.
    if (!prop.m_bClockwise)
        angle = -angle;
    // Less than a degree either way is drawn unturned, by the caller.
    const bool turned = !(angle > -1.0f && angle < 1.0f);
    if (turned)
        for (POINT& p : points)
            RotatePoint(cx, cy, &p.x, &p.y, angle);
    // The extremes below are dereferenced, which an empty list does not allow.
    if (points.empty())
        return turned;
    const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                                  [](const POINT& a, const POINT& b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                                  [](const POINT& a, const POINT& b) { return a.y < b.y; });
    // One pixel of margin on each side: points from 10 to 50 give a box that starts at 9 and is 43
    // wide, covering 9 to 51. It is set before the pass check, so passes that draw nothing get it
    // too.
    SetBandingBox(object, minX->x - 1, minY->y - 1, maxX->x - minX->x + 3, maxY->y - minY->y + 3);
    if (m_Pass != ePassDrawAll)
        return turned;
    SCanvasPen pen;
    SetUpPen(pen, object);
    // A line stays open and takes no fill.
    if (polyline) {
        m_pCanvas->Polyline(points, pen);
        return turned;
    }
    // A turned figure is always filled, black without a fill.
    auto closed = points;
    closed.push_back(points.front());
    m_pCanvas->Polygon(closed, GetFillColour(object), pen);
    return turned;
}

// Turns a point in place by way of its distance and angle from the centre. With the centre at (10,
// 10), the point (20, 10) turned by 90 degrees lands at (10, 20), straight below. The results are
// whole numbers, so turning the same point again and again would add up rounding; callers build
// fresh points for each drawing.
void CDrawScreen::RotatePoint(int cx, int cy, LONG* x, LONG* y, double degrees)
{
    const double dx = static_cast<double>(*x - cx);
    const double dy = static_cast<double>(*y - cy);
    const double r = std::sqrt(dx * dx + dy * dy);
    const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + degrees * kRadiansPerDegree;
    *x = PictureCoordinate(cx + r * std::cos(theta));
    *y = PictureCoordinate(cy + r * std::sin(theta));
}
