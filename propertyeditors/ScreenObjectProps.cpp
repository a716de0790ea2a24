// The property objects of graphic screen objects and their defaults.
#include "ScreenObjectProps.h"

// Gives the graphic property objects their run-time classes and the values a new object starts
// with. The constructors hand the panel and the caller's context to CWinValueProperties and then
// write their defaults straight into m_Value; classes with nothing to add get their constructor
// from a macro. The run-time class names set up here are the ones FindPropertyPage compares, so
// they tie an object to its page. The touch object also takes a second copy of the context, and
// the pen keeps the choices of its page outside the value.
#define ATTRIMON_IMPLEMENT(Name) IMPLEMENT_DYNAMIC(Name, CAttrimonProperties)
// The C++ base is the CWinValueProperties template, but the run-time chain names
// CAttrimonProperties directly. IsKindOf and the page search therefore step from these classes
// straight to CAttrimonProperties.
ATTRIMON_IMPLEMENT(CPropStaticText)
ATTRIMON_IMPLEMENT(CPropPointInfo)
ATTRIMON_IMPLEMENT(CPropBitmap)
ATTRIMON_IMPLEMENT(CPropDyn2Bitmap)
ATTRIMON_IMPLEMENT(CPropDyn16Bitmap)
ATTRIMON_IMPLEMENT(CPropThumbnail)
ATTRIMON_IMPLEMENT(CPropWebBrowser)
ATTRIMON_IMPLEMENT(CPropTrend)
ATTRIMON_IMPLEMENT(CPropMeter)
ATTRIMON_IMPLEMENT(CPropTouch)
ATTRIMON_IMPLEMENT(CPropMoveX)
ATTRIMON_IMPLEMENT(CPropMoveY)
ATTRIMON_IMPLEMENT(CPropRotate)
ATTRIMON_IMPLEMENT(CPropButton)
ATTRIMON_IMPLEMENT(CPropAlarm)
ATTRIMON_IMPLEMENT(CPropBarGraph)
ATTRIMON_IMPLEMENT(CPropFont)
ATTRIMON_IMPLEMENT(CPropFill)
ATTRIMON_IMPLEMENT(CPropPen)
ATTRIMON_IMPLEMENT(CPropRect)
ATTRIMON_IMPLEMENT(CPropArc)
ATTRIMON_IMPLEMENT(CPropEllipse)
ATTRIMON_IMPLEMENT(CPropShape)
ATTRIMON_IMPLEMENT(CPropLine)
ATTRIMON_IMPLEMENT(CPropVisible)
ATTRIMON_IMPLEMENT(CPropBlink)
ATTRIMON_IMPLEMENT(CPropBasicPen)
#undef ATTRIMON_IMPLEMENT

namespace {
constexpr LONG kFullScale = 100;  // percent
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x808080;
// COLORREF is 0x00BBGGRR: 0x000080 means red 128 with no green or blue, while 0x800000 would be a
// dark blue.
constexpr COLORREF kDarkRed = 0x000080;  // red in the low byte

// A template, so that the values of CPropDyn2Bitmap and CPropDyn16Bitmap can share it even if
// their m_Bitmaps differ in type.
template <class TImages>
void ShowWhole(TImages& images)
{
    // Taken by reference; a copy would leave the images in the value at their old scale.
    for (CWinPropBitmap& image : images)
        image.m_nBackgroundScale = kFullScale;
}
}  // namespace

// Classes whose new value keeps the Storvik defaults.
#define ATTRIMON_PLAIN_CONSTRUCTOR(Name)                                       \
    Name::Name(const SPanelInfo* panelInfo, SCEPointData* pointData)            \
        : CWinValueProperties(panelInfo, pointData)                             \
    {                                                                           \
    }
// A class listed here still needs its line in the run-time class list above; moving one out of
// this list means writing its constructor by hand.
ATTRIMON_PLAIN_CONSTRUCTOR(CPropThumbnail)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropWebBrowser)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropMeter)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropMoveX)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropMoveY)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropRotate)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropAlarm)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropFill)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropVisible)
ATTRIMON_PLAIN_CONSTRUCTOR(CPropBlink)
#undef ATTRIMON_PLAIN_CONSTRUCTOR

CPropStaticText::CPropStaticText(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_strText.Empty();
}

CPropPointInfo::CPropPointInfo(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_strPointTag.Empty();
    // Five is also the width that PointAttribDefaults gives an integer point on the text screens.
    m_Value.m_wWidth = 5;
    m_Value.m_wPrecision = 0;
    m_Value.m_bLeadingZero = 0;
    m_Value.m_bPasswordField = 0;
    m_Value.m_bDisableDriveOut = 0;
}

CPropBitmap::CPropBitmap(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    // The scale is set directly because this value is one image; the dynamic bitmaps go through
    // ShowWhole.
    m_Value.m_nBackgroundScale = kFullScale;
}

CPropDyn2Bitmap::CPropDyn2Bitmap(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    ShowWhole(m_Value.m_Bitmaps);
}

CPropDyn16Bitmap::CPropDyn16Bitmap(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    ShowWhole(m_Value.m_Bitmaps);
}

CPropTrend::CPropTrend(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_strTrendPoint.Empty();
    m_Value.m_strResetPoint.Empty();
    m_Value.m_strTimeTag.Empty();
    // The button, rectangle, arc and ellipse also start at 80 by 40, but the numbers stand in each
    // constructor, so a change here does not reach them.
    m_Value.m_wWidth = 80;
    m_Value.m_wHeight = 40;
    m_Value.m_nSampleRate = 1;
    m_Value.m_nInterval = 60;
    m_Value.m_dwDynamicScale = 0;
}

CPropTouch::CPropTouch(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    // Copied field by field because STouchContext is a separate type, not an SCEPointData. The
    // base constructor has run by now, so m_PointData can be read. The copy is made once: a later
    // change to m_PointData does not reach m_TouchContext. The key number is left at kTouchKey,
    // and the pointers still refer to the caller's objects.
    m_TouchContext.database = m_PointData.database;
    m_TouchContext.panelName = m_PointData.panelName;
    m_TouchContext.screenType = m_PointData.screenType;
    m_TouchContext.devices = m_PointData.devices;
    m_TouchContext.protocolCreator = m_PointData.protocolCreator;
    m_TouchContext.context = m_PointData.context;
}

CPropButton::CPropButton(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_strText.Empty();
    m_Value.m_wWidth = 80;
    m_Value.m_wHeight = 40;
    m_Value.m_wBevelSize = 4;
    m_Value.m_bBorder = true;
    m_Value.m_bTextColour = false;
    m_Value.m_bButtonColour = false;
    // The colours get definite values although both colour flags start off, so they can be read
    // whatever the flags say.
    m_Value.m_ColourText = kBlack;
    m_Value.m_ColourButton = kGrey;
    m_Value.m_ColourBusy = kDarkRed;
}

CPropBarGraph::CPropBarGraph(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_nBarStyle = 0;
    // Three times as high as wide, so a new bar graph starts upright.
    m_Value.m_wWidth = 40;
    m_Value.m_wHeight = 120;
    m_Value.m_w3DDepth = 0;
}

CPropFont::CPropFont(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_strFaceName = "Arial";
    m_Value.m_nHeight = 14;
    m_Value.m_bBold = false;
    m_Value.m_bItalic = false;
    m_Value.m_bUnderline = false;
}

void CPropFont::SetFontInfo(CWinPropFont* font, CString)
{
    // A null font leaves the present value alone, be it the constructor's defaults or an earlier
    // font.
    if (font)
        CopyPropValue(m_Value, *font);
}

// Only the page's two options are stored here; the pen value stays as its own construction left
// it, and m_bNoLine starts false from its initializer in the class.
CPropPen::CPropPen(const SPanelInfo* panelInfo, SCEPointData* pointData, bool offerNoLine, bool allow3D)
    : CWinValueProperties(panelInfo, pointData), m_bAllow3D(allow3D), m_bOfferNoLine(offerNoLine)
{
}

CPropRect::CPropRect(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_wWidth = 80;
    m_Value.m_wHeight = 40;
    m_Value.m_wRadius = 0;
}

CPropArc::CPropArc(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_wWidth = 80;
    m_Value.m_wHeight = 40;
}

CPropEllipse::CPropEllipse(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_wWidth = 80;
    m_Value.m_wHeight = 40;
}

CPropShape::CPropShape(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    // A new shape has no nodes, so code that walks them must cope with a count of zero.
    m_Value.m_wNumNodes = 0;
}

CPropLine::CPropLine(const SPanelInfo* panelInfo, SCEPointData* pointData) : CWinValueProperties(panelInfo, pointData)
{
    m_Value.m_wNumNodes = 0;
}

// Both pointers are null, so code that handles this object through its base class must not rely on
// a panel description or a database.
CPropBasicPen::CPropBasicPen() : CWinValueProperties(nullptr, nullptr) {}
