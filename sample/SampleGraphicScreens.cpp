// The graphic screens of the graphic panel: the main kinds of graphic object
// (rectangles, lines, polygons, ellipses, arcs, texts, point displays, buttons,
// bar graphs, trends, meters, alarm lists, bitmaps) with their common properties
// tied to the panel's points.
#include "SampleRecords.h"

#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/WinObjData.h"

namespace {

// COLORREF keeps red in the lowest byte and blue in the third, so Rgb(255, 0, 0) is 0x0000FF. The
// bytes are promoted to int before shifting, so no bits are lost.
constexpr COLORREF Rgb(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (b << 16); }

// The record already belongs to the collection when the reference comes back, and the Fill
// functions complete it in place. The name matters beyond display: the CFNGotoScreen operations
// refer to screens by it.
CKSScreenRec& AddScreen(CSampleRecords& records, const char* name, LONG order, COLORREF background)
{
    auto& screen = records.Add(PanelRecord<CKSScreenRec>(name, kSampleGraphicPanel, kGraphic));
    screen.m_Order = order;
    screen.m_BackgroundColour = background;
    return screen;
}

// Appends the object to the screen's list, so the order of calls is the order of the list. The
// reference is taken before release() empties the pointer, and it keeps the concrete type, which
// lets callers go on setting properties after the object is in the list.
template <class T>
T& Put(CKSScreenRec& screen, std::unique_ptr<T> object)
{
    T& put = *object;
    screen.m_Objects.AddTail(object.release());
    return put;
}

// Sets the used flag together with the values, so a caller can't set a colour and forget to switch
// the pen on.
void UsePen(CWinObjData& object, COLORREF colour, LONG thickness)
{
    object.m_PropPen.m_bUsed = true;
    object.m_PropPen.m_Colour = colour;
    object.m_PropPen.m_nThickness = thickness;
}

// Sets the first colour only. A fill that depends on a point needs its second colour, point and
// flags set afterwards, as the tank does.
void UseFill(CWinObjData& object, COLORREF colour)
{
    object.m_PropFill.m_bUsed = true;
    object.m_PropFill.m_ColourA = colour;
}

CWinObjStaticText& Label(CKSScreenRec& screen, const char* text, WORD x, WORD y)
{
    auto& label = Put(screen, std::make_unique<CWinObjStaticText>(x, y));
    label.m_PropStaticText.m_strText = text;
    label.m_PropFont.m_nHeight = 16;
    label.m_PropFill.m_ColourA = Rgb(255, 255, 255);
    return label;
}

// The returned reference lets a caller add what only some displays need, such as the precision of
// TankTemp or the movement of Product.
CWinObjPointInfo& PointInfo(CKSScreenRec& screen, const char* point, WORD x, WORD y, LONG kind)
{
    auto& info = Put(screen, std::make_unique<CWinObjPointInfo>(x, y));
    info.m_PropPointInfo.m_strPointTag = point;
    info.m_PropPointInfo.m_nDisplayKind = kind;
    info.m_PropPointInfo.m_wWidth = 8;
    return info;
}

// The operation arrives as a bare pointer from new and goes into the first touch slot; the other
// slots are left alone. At 100 wide, buttons placed 120 apart, as along the bottom of the screens,
// keep a gap of 20.
CWinObjButton& Button(CKSScreenRec& screen, const char* text, WORD x, WORD y, CFunctionKey* operation)
{
    auto& button = Put(screen, std::make_unique<CWinObjButton>(x, y));
    button.m_PropButton.m_strText = text;
    button.m_PropButton.m_wWidth = 100;
    button.m_PropButton.m_wHeight = 32;
    button.m_PropTouch.m_TouchItems[0].m_pKeyOperation = operation;
    return button;
}

void AddNodes(CWinPropNodes& nodes, std::initializer_list<std::pair<int, int>> points)
{
    for (const auto& [x, y] : points)
        nodes.AddNode(x, y);
}

// The tank, its pipe and the shapes whose look follows points.
void AddPlantShapes(CKSScreenRec& screen)
{
    auto& tank = Put(screen, std::make_unique<CWinObjRect>(40, 60));
    tank.m_PropRect.m_wWidth = 120;
    tank.m_PropRect.m_wHeight = 200;
    tank.m_PropRect.m_wRadius = 8;
    UsePen(tank, Rgb(0, 0, 0), 2);
    UseFill(tank, Rgb(200, 200, 200));
    // UseFill has already set the first colour, grey; these lines add the Alarm point and red as
    // the second colour for the fill to change to.
    tank.m_PropFill.m_bDynamic = true;
    tank.m_PropFill.m_bDigital2 = true;
    tank.m_PropFill.m_strPointTag = "Alarm";
    tank.m_PropFill.m_ColourB = Rgb(255, 0, 0);

    // The pipe is placed at x 160, the tank's right edge (40 + 120), so moving or widening the
    // tank means moving the pipe as well.
    auto& pipe = Put(screen, std::make_unique<CWinObjLine>(160, 150));
    AddNodes(pipe.m_PropLine, {{0, 0}, {120, 0}, {120, 60}});
    UsePen(pipe, Rgb(0, 0, 255), 4);

    // Three nodes make a triangle pointing right. It is the shape property that is marked as used
    // here, not the fill, so UseFill isn't called. Two points act on it independently: ValveOpen
    // on its visibility, Mixer on its rotation.
    auto& arrow = Put(screen, std::make_unique<CWinObjShape>(300, 100));
    AddNodes(arrow.m_PropShape, {{0, 0}, {30, 15}, {0, 30}});
    arrow.m_PropShape.m_bUsed = true;
    arrow.m_PropFill.m_ColourA = Rgb(0, 160, 0);
    arrow.m_PropVisible.m_bUsed = true;
    arrow.m_PropVisible.m_strPointTag = "ValveOpen";
    arrow.m_PropVisible.m_SetPoint = 1.0f;
    arrow.m_PropRotate.m_bUsed = true;
    arrow.m_PropRotate.m_strPointTag = "Mixer";

    // Equal width and height make the ellipse a circle. It blinks on the same Alarm point that the
    // tank's fill follows, so one point drives both.
    auto& lamp = Put(screen, std::make_unique<CWinObjEllipse>(360, 60));
    lamp.m_PropEllipse.m_wWidth = 24;
    lamp.m_PropEllipse.m_wHeight = 24;
    UseFill(lamp, Rgb(255, 255, 0));
    lamp.m_PropBlink.m_bUsed = true;
    lamp.m_PropBlink.m_strPointTag = "Alarm";
    lamp.m_PropBlink.m_SetPoint = 1.0f;

    auto& gauge = Put(screen, std::make_unique<CWinObjArc>(420, 60));
    gauge.m_PropArc.m_wWidth = 80;
    gauge.m_PropArc.m_wHeight = 80;
    UsePen(gauge, Rgb(0, 0, 0), 1);
}

void AddPlantDisplays(CKSScreenRec& screen)
{
    // The bar has the tank's top (60) and height (200) and stands 20 to the right of its edge, so
    // the two should be changed together.
    auto& level = Put(screen, std::make_unique<CWinObjBarGraph>(180, 60));
    level.m_PropBarGraph.m_strPointTag = "RemoteLevel";
    level.m_PropBarGraph.m_wWidth = 30;
    level.m_PropBarGraph.m_wHeight = 200;
    UseFill(level, Rgb(0, 128, 255));

    PointInfo(screen, "Flow", 40, 280, CWinPropPointInfo::eValue);
    PointInfo(screen, "ValveOpen", 40, 300, CWinPropPointInfo::eText);
    PointInfo(screen, "TankTemp", 40, 320, CWinPropPointInfo::eValue).m_PropPointInfo.m_wPrecision = 1;
    // The display's horizontal position follows Stage, not the Product point whose value it shows.
    // The high value 10 goes with the movement of 200.
    auto& product = PointInfo(screen, "Product", 40, 340, CWinPropPointInfo::eValue);
    product.m_PropMove_X.m_bUsed = true;
    product.m_PropMove_X.m_strPointTag = "Stage";
    product.m_PropMove_X.m_HighValue = 10.0f;
    product.m_PropMove_X.m_Movement = 200;
    PointInfo(screen, "Pressure", 200, 280, CWinPropPointInfo::eName);

    auto& meter = Put(screen, std::make_unique<CWinObjMeter>(500, 200));
    meter.m_PropMeter.m_strPointTag = "Pressure";

    auto& logo = Put(screen, std::make_unique<CWinObjBitmap>(560, 10));
    logo.m_PropBitmap.m_strImageName = "Logo";
    // The image names must match those AddPanelImages gives this panel's pictures. PumpOff is in
    // slot 0 and PumpOn in slot 1, so swapping the slots would swap the pictures shown for
    // ValveOpen.
    auto& pump = Put(screen, std::make_unique<CWinObjDyn2Bitmap>(300, 200));
    pump.m_PropDyn2Bitmap.m_strPointTag = "ValveOpen";
    pump.m_PropDyn2Bitmap.m_Bitmaps[0].m_bUsed = true;
    pump.m_PropDyn2Bitmap.m_Bitmaps[0].m_strImageName = "PumpOff";
    pump.m_PropDyn2Bitmap.m_Bitmaps[1].m_bUsed = true;
    pump.m_PropDyn2Bitmap.m_Bitmaps[1].m_strImageName = "PumpOn";
}

void FillPlantScreen(CKSScreenRec& screen)
{
    Label(screen, "Plant overview", 20, 10);
    AddPlantShapes(screen);
    AddPlantDisplays(screen);
    Button(screen, "Trends", 20, 430, new CFNGotoScreen(kTouchKey, "Trends"));
    Button(screen, "Alarms", 140, 430, new CFNGotoScreen(kTouchKey, "Alarms"));
    // Acts on ValveOpen, the point that also governs the arrow's visibility and the pump picture,
    // so this one button exercises all of them.
    Button(screen, "Valve", 260, 430, new CFNDriveToggle(COperationObj::eToggle, kTouchKey, "ValveOpen", 0, 1));
    // The script's arguments travel as one text, separated by a comma.
    Button(screen, "Scale", 380, 430, new CFNRunScript(kTouchKey, "Scale", "2, 0.25"));
    // An event isn't drawn and has no position, yet it goes into the same object list as the
    // shapes, through the same Put.
    Put(screen, std::make_unique<CEVRunScript>(COperationObj::eOnEntry, "StartUp", ""));
}

void FillTrendScreen(CKSScreenRec& screen)
{
    Label(screen, "Trends", 20, 10);
    // The trend takes three separate points: the one it plots, the one that resets it and the one
    // that supplies the time.
    auto& trend = Put(screen, std::make_unique<CWinObjTrend>(20, 40));
    trend.m_PropTrend.m_strTrendPoint = "Flow";
    trend.m_PropTrend.m_strResetPoint = "ValveOpen";
    trend.m_PropTrend.m_strTimeTag = "SYS__CK_SECONDS";
    trend.m_PropTrend.m_wWidth = 600;
    trend.m_PropTrend.m_wHeight = 300;
    UsePen(trend, Rgb(255, 0, 0), 1);
    PointInfo(screen, "Energy", 20, 360, CWinPropPointInfo::eValue);
    PointInfo(screen, "Balance", 200, 360, CWinPropPointInfo::eValue);
    PointInfo(screen, "Setpoint", 380, 360, CWinPropPointInfo::eValue);
    // Goes back by the screen's name, so renaming Plant in AddSampleGraphicScreens means changing
    // this and the Back button of the alarm screen.
    Button(screen, "Back", 20, 430, new CFNGotoScreen(kTouchKey, "Plant"));
    Button(screen, "Recipe", 140, 430, new CFNRecipeActivate(kTouchKey, "Summer"));
}

void FillGraphicAlarmScreen(CKSScreenRec& screen)
{
    Label(screen, "Alarms", 20, 10);
    auto& alarms = Put(screen, std::make_unique<CWinObjAlarm>(20, 40));
    alarms.m_PropAlarm.m_dwNumAlarmsOnPage = 10;
    PointInfo(screen, "Alarm", 20, 400, CWinPropPointInfo::eText);
    PointInfo(screen, "LotCode", 200, 400, CWinPropPointInfo::eValue);
    Button(screen, "Back", 20, 430, new CFNGotoScreen(kTouchKey, "Plant"));
    // Like the script event on the plant screen, this is an entry in the object list without a
    // position.
    Put(screen, std::make_unique<CDriveTimeOut>(COperationObj::eDriveTimeOut, 60));
}

}  // namespace

// Each screen is added first and then filled through the reference AddScreen returns. The order
// numbers run from 1, and the three names are the targets the buttons use.
void AddSampleGraphicScreens(CSampleRecords& records)
{
    FillPlantScreen(AddScreen(records, "Plant", 1, Rgb(230, 230, 230)));
    FillTrendScreen(AddScreen(records, "Trends", 2, Rgb(255, 255, 255)));
    FillGraphicAlarmScreen(AddScreen(records, "Alarms", 3, Rgb(255, 255, 255)));
}
