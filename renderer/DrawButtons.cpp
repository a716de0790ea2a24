// Buttons with their bevels, bar graphs filled by a point's value, trends (a
// random line in test mode, a fixed peak otherwise) and the grey placeholder of
// meters, thumbnails and web browsers.
#include "DrawScreen.h"

#include "qtui/QtText.h"
#include "screenobjects/WinObjData.h"

#include <cmath>

namespace {

// Draws buttons, bar graphs, trends and placeholders onto m_pCanvas, with the same course in each
// drawing method. PlaceObject supplies the position, SetBandingBox receives the extent in
// whichever pass is running, and pixels are written only when m_Pass is ePassDrawAll. Bevels and
// the side faces of a bar are shaded from one base colour by the channel helpers. m_bSimulate
// decides whether a bar follows its point and a trend takes random values, or both show a fixed
// look.
constexpr COLORREF kButtonGrey = RGB(192, 192, 192);
constexpr COLORREF kPlaceholderOuter = RGB(192, 192, 192);
constexpr COLORREF kPlaceholderInner = RGB(128, 128, 128);
constexpr int kPlaceholderSize = 128;
constexpr int kPlaceholderInset = 8;
constexpr int kPressedShift = 2;

// Each channel of a colour through f.
template <typename F>
COLORREF EachChannel(COLORREF c, F f)
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

// The mean of the channel and white, in whole numbers: 192 becomes 223.
COLORREF HalfLight(COLORREF c)
{
    return EachChannel(c, [](int v) { return (v + 255) / 2; });
}
COLORREF HalfDark(COLORREF c)
{
    return EachChannel(c, [](int v) { return v / 2; });
}
COLORREF TwoThirdsDark(COLORREF c)
{
    return EachChannel(c, [](int v) { return 2 * v / 3; });
}
// One third of the way to white: 192 becomes 213, where TwoThirdsDark gives 128.
COLORREF TwoThirdsLight(COLORREF c)
{
    return EachChannel(c, [](int v) { return (2 * v + 255) / 3; });
}

const SCanvasPen kNullPen{0, EPenStyle::Null, 0};

}  // namespace

void CDrawScreen::DrawButton(CWinObjButton* object)
{
    if (!m_pCanvas)
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    const CWinPropButton& prop = object->m_PropButton;
    const int w = prop.m_wWidth, h = prop.m_wHeight, b = prop.m_wBevelSize;
    const int R = x + w, B = y + h;
    SetBandingBox(object, x, y, w, h);
    if (m_Pass != ePassDrawAll)
        return;
    const bool pressed = object->m_PropTouch.m_bBusy;
    COLORREF face = kButtonGrey;
    // A pressed button without a busy colour takes m_ColourButton without asking m_bButtonColour.
    // The fill colour counts only for a released button that has no colour of its own.
    if (pressed)
        face = prop.m_bBusyColour ? prop.m_ColourBusy : prop.m_ColourButton;
    else if (prop.m_bButtonColour)
        face = prop.m_ColourButton;
    else if (object->IsUsedFill())
        face = GetFillColour(object);
    // A released button is lit from the top left; a pressed one swaps light and dark and so looks
    // sunk. A face of 192 gives edges of 223 and 96 released, 128 and 213 pressed.
    const COLORREF topLeft = pressed ? TwoThirdsDark(face) : HalfLight(face);
    const COLORREF bottomRight = pressed ? TwoThirdsLight(face) : HalfDark(face);
    // The face covers the whole button and the two bevels go over it, so the order matters. With a
    // bevel size of 0 both bevel polygons have no area and the face alone remains.
    m_pCanvas->Polygon({{x, y}, {R, y}, {R, B}, {x, B}}, face, kNullPen);
    m_pCanvas->Polygon({{x, y}, {R, y}, {R - b, y + b}, {x + b, y + b}, {x + b, B - b}, {x, B}}, topLeft, kNullPen);
    m_pCanvas->Polygon({{R, B}, {x, B}, {x + b, B - b}, {R - b, B - b}, {R - b, y + b}, {R, y}}, bottomRight,
                       kNullPen);
    if (prop.m_bBorder)
        m_pCanvas->Polyline({{x, y}, {R, y}, {R, B}, {x, B}, {x, y}}, SCanvasPen{RGB(0, 0, 0), EPenStyle::Solid, 1});
    // Tested only after the shapes are drawn, so without a GUI application the button still
    // appears, just without its text.
    if (!TextAvailable())
        return;
    SelectFont(object);
    const QFont font = CreateObjectFont();
    const QString text = ToQString(prop.m_strText);
    constexpr UINT format = eTextCenter | eTextVCenter | eTextSingleLine | eTextNoClip;
    const CRect& outer = object->m_Rect;
    // The shifted copy goes first so that the real text lies over it.
    if (pressed) {
        CRect shadow(outer);
        shadow.OffsetRect(kPressedShift, kPressedShift);
        m_pCanvas->DrawText(shadow, text, font, topLeft, format);
    }
    m_pCanvas->DrawText(outer, text, font, prop.m_bTextColour ? prop.m_ColourText : RGB(0, 0, 0), format);
}

void CDrawScreen::DrawBarGraph(CWinObjBarGraph* object)
{
    if (!m_pCanvas)
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    CWinPropBarGraph& prop = object->m_PropBarGraph;
    const int w = prop.m_wWidth, h = prop.m_wHeight, d = prop.m_w3DDepth;
    SetBandingBox(object, x, y, w, h);
    if (m_Pass != ePassDrawAll)
        return;
    // The depth is taken off the top and the right, which leaves the front face w - d by h - d. A
    // box of 100 by 60 with depth 10 has a front of 90 by 50, starting 10 below y.
    int L = x, T = y + d, Rt = x + w - d, Bt = y + h;
    const int wAvail = w - d, hAvail = h - d;
    // Outside test mode the bar is full; in test mode without a point list it is empty, because
    // mapped stays 0.
    double f = 1.0;
    if (m_bSimulate) {
        float mapped = 0.0f;
        if (m_pActivePoints)
            m_pActivePoints->RangedValue(&prop.m_strPointTag, 0.0f, 1000.0f, &mapped, true);
        f = mapped * 0.001;
    }
    // Styles 0 and 1 grow up from the bottom and down from the top, 3 and 4 right from the left
    // and left from the right; 2 and 5 spread from the middle. Any other style keeps the full
    // front face.
    switch (prop.m_nBarStyle) {
    case 0:
        T = Bt - int(std::trunc(hAvail * f));
        break;
    case 1:
        Bt = T + int(std::trunc(hAvail * f));
        break;
    case 2: {
        // The same amount comes off both ends, rounded down: 50 available at half value gives 12,
        // so 26 remain in the middle.
        const int t = int(std::trunc((1 - f) * 0.5 * hAvail));
        T += t;
        Bt -= t;
        break;
    }
    case 3:
        Rt = L + int(std::trunc(wAvail * f));
        break;
    case 4:
        L = Rt - int(std::trunc(wAvail * f));
        break;
    case 5: {
        const int t = int(std::trunc((1 - f) * 0.5 * wAvail));
        L += t;
        Rt -= t;
        break;
    }
    default:
        break;
    }
    const COLORREF c = GetFillColour(object);
    SCanvasPen pen;
    SetUpPen(pen, object);
    if (d == 0 && !object->IsUsedPen())
        m_pCanvas->FillRect(RECT{L, T, Rt, Bt}, c);
    else
        DrawGdiRect(RECT{L, T, Rt, Bt}, &c, pen);
    if (d <= 0)
        return;
    // A pen exactly one pixel thick moves the left end of the top face and the upper edge of the
    // side face by one pixel.
    const int o = object->IsUsedPen() && object->m_PropPen.m_nThickness == 1 ? 1 : 0;
    // The top and side use the edges as the value left them, so the depth follows the filled part
    // and not the whole box.
    m_pCanvas->Polygon({{L + o - 1, T}, {L + o + d - 1, T - d}, {Rt + d - 1, T - d}, {Rt - 1, T}},
                       TwoThirdsLight(c), pen);
    m_pCanvas->Polygon({{Rt - 1, Bt - 1},
                        {Rt + d - 1, Bt - d - 1},
                        {Rt + d - 1, T + o - d - 1},
                        {Rt - 1, T + o - 1}},
                       TwoThirdsDark(c), pen);
}

void CDrawScreen::DrawTrend(CWinObjTrend* object)
{
    if (!m_pCanvas)
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    const int w = object->m_PropTrend.m_wWidth, h = object->m_PropTrend.m_wHeight;
    SetBandingBox(object, x, y, w, h);
    if (m_Pass != ePassDrawAll)
        return;
    SCanvasPen pen;
    SetUpPen(pen, object);
    std::vector<POINT> points;
    if (m_bSimulate) {
        const int step = w / 10;
        // A flat trend has no height to spread the values over (and a divisor
        // of zero): its line lies along the bottom.
        const int divisor = h > 0 ? CRendererRandom::kMax / h : 0;
        for (int k = 0; k <= 10; ++k) {
            // Taken even for a flat trend, so each simulated drawing uses eleven random numbers
            // whatever its height.
            const int r = m_Random.Next();
            // A height above kMax also gives a divisor of 0; the rise is then scaled by
            // multiplying first.
            const int rise = divisor > 0 ? r / divisor : (h > 0 ? r * h / CRendererRandom::kMax : 0);
            points.push_back(POINT{x + k * step, y + h - rise});
        }
    } else {
        // The last digit of the instance number places the peak in tenths of the width: instance 3
        // peaks at 30 percent, and instance 10 counts as ten tenths, at the right edge.
        int n = static_cast<int>(object->m_nInstance % 10);
        if (n == 0)
            n = 10;
        points = {{x, y + h}, {x + int(std::trunc(w * n * 10 * 0.01)), y}, {x + w, y + h}};
    }
    m_pCanvas->Polyline(points, pen);
}

void CDrawScreen::DrawPlaceholder(CWinObjData* object)
{
    if (!m_pCanvas)
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    // The size is fixed and the object's own size plays no part; the inset leaves an inner square
    // of 112.
    SetBandingBox(object, x, y, kPlaceholderSize, kPlaceholderSize);
    if (m_Pass != ePassDrawAll)
        return;
    m_pCanvas->FillRect(RECT{x, y, x + kPlaceholderSize, y + kPlaceholderSize}, kPlaceholderOuter);
    const int inner = kPlaceholderSize - 2 * kPlaceholderInset;
    m_pCanvas->FillRect(RECT{x + kPlaceholderInset, y + kPlaceholderInset, x + kPlaceholderInset + inner,
                             y + kPlaceholderInset + inner},
                        kPlaceholderInner);
}

void CDrawScreen::DrawMeter(CWinObjMeter* object) { DrawPlaceholder(object); }

void CDrawScreen::DrawThumbnail(CWinObjThumbnail* object) { DrawPlaceholder(object); }

void CDrawScreen::DrawWebBrowser(CWinObjWebBrowser* object) { DrawPlaceholder(object); }
