// The renderer frame: set-up per panel type, the three redraw passes, frames,
// selection handles and grid; see DrawScreen.h.
#include "DrawScreen.h"

#include "LogDisplay.h"
#include "RuntimeReader.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// The display member holds edges, not a size: {80, 20, 400, 260} is an area of 320 by 240 pixels.
// The width and height members cover the whole picture with the border round that area, here 480
// by 280.
struct SFaceGeometry {
    EScreenType type;
    const char* face;
    RECT display;
    int width;
    int height;
};

// The graphic panels this renderer draws: face picture, display area inside it
// and the size of the off-screen picture. The custom panel's size comes from
// its host.
constexpr SFaceGeometry kFaces[] = {
    {EScreenType::eGraphic320, "min_ks_face_5.bmp", {80, 20, 400, 260}, 480, 280},
    {EScreenType::eGraphic320B, "min_ks_face_6.bmp", {80, 20, 400, 260}, 480, 280},
    {EScreenType::eGraphic640, "min_ks_face_7.bmp", {80, 20, 720, 500}, 800, 520},
};
constexpr const char* kCustomFace = "min_ks_face_10.bmp";
// These sizes stand in when the custom panel has no host or its host gives a size that
// IsDrawableDisplay refuses.
constexpr int kCustomWidth = 640;
constexpr int kCustomHeight = 480;

constexpr COLORREF kFaceBody = RGB(96, 100, 108);
constexpr COLORREF kFaceBezel = RGB(40, 42, 46);
constexpr COLORREF kFaceEdge = RGB(150, 154, 160);

// The steady clock does not jump when the system time is set, so the difference of two readings is
// a usable duration. The value has no meaning as a time of day.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A missing file and one that cannot be decoded both give a null image, which is how
// LoadScreenFace knows to try the next source. A face that loads is brought to the same pixel
// format as the off-screen picture.
QImage ReadFaceFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QImage();
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QString ProgramDataFolder()
{
    // The program's folder is known only while an application object exists. Without one the empty
    // result makes LoadScreenFace skip the data folder.
    if (!QCoreApplication::instance())
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/vantrel"));
}

// A plain face of our own: a body, an edge, a dark bezel round the display.
QImage DrawFace(const CRect& display, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    CPixelCanvas canvas(image);
    canvas.FillRect(RECT{0, 0, width, height}, kFaceBody);
    canvas.FrameRect(RECT{0, 0, width, height}, kFaceEdge);
    CRect bezel(display);
    // The bezel reaches four pixels beyond the display on every side: 80, 20, 400, 260 becomes 76,
    // 16, 404, 264. The display part of it is painted over later with the background colour.
    bezel.InflateRect(4, 4);
    canvas.FillRect(bezel, kFaceBezel);
    return image;
}

}  // namespace

// Tries the name as given, then the same name in the program's data folder, and last draws a face.
// The result is null for no panel, for an empty name and for a custom panel whose file is not
// found, so callers must test for that. The display, width and height arguments matter only for
// the drawn face.
QImage LoadScreenFace(EScreenType type, const CString& name, const CRect& display, int width, int height)
{
    if (type == EScreenType::eNone || name.IsEmpty())
        return QImage();
    const QString file = QString::fromLatin1(name.GetString());
    QImage face = ReadFaceFile(file);
    const QString data = ProgramDataFolder();
    if (face.isNull() && !data.isEmpty())
        face = ReadFaceFile(QDir(data).filePath(file));
    if (face.isNull() && type == EScreenType::eGraphicCustom)
        return QImage();  // the custom panel is all display
    if (face.isNull())
        face = DrawFace(display, width, height);
    return face;
}

CDrawScreen::CDrawScreen()
    : m_Random(static_cast<uint32_t>(NowMs())),
      m_pRuntimeScreen(std::make_unique<CKSScreenRec>()),
      m_LogPagers{std::make_unique<CLogPager>(this), std::make_unique<CLogPager>(this)}
{
}

CDrawScreen::~CDrawScreen() = default;

void CDrawScreen::SetDeviceSize(int width, int height, int bitsPerPixel, int planes)
{
    m_DeviceWidth = width;
    m_DeviceHeight = height;
    m_BitsPerPixel = bitsPerPixel;
    m_Planes = planes;
}

// The order matters. The host is stored first because SetUpInfo reads a custom panel's size from
// it, and the database and the point list are built from m_PanelType, which SetUpInfo sets. The
// image cache gets a plain pointer to the database, so it must be told again each time the
// database is replaced.
void CDrawScreen::Init(EScreenType type, const SDrawScreenHost* host)
{
    m_pHost = host;
    SetUpInfo(type);
    m_pRuntimeDatabase = std::make_unique<CRuntimeDatabase>(m_PanelType);
    m_ImageCache.SetHost(host);
    m_ImageCache.SetRuntimeDatabase(m_pRuntimeDatabase.get());
    m_pActivePoints = std::make_unique<CActivePoints>(static_cast<int>(m_PanelType));
    m_pActivePoints->SetDatabase(host ? host->m_pDatabase : nullptr);
}

void CDrawScreen::SetUpInfo(EScreenType type)
{
    // A type that is already set keeps its picture, face and size; nothing below runs again.
    if (type == m_PanelType)
        return;
    m_PanelType = type;
    m_PanelInfo.SetPanelType(type);
    m_PanelInfo.m_strFaceBitmap = "";
    m_DisplayRect.SetRectEmpty();
    // A type found neither in the table nor as the custom panel leaves both at 0, with an empty
    // display rectangle and a picture without pixels.
    int width = 0, height = 0;
    for (const SFaceGeometry& g : kFaces)
        if (g.type == type) {
            m_PanelInfo.m_strFaceBitmap = g.face;
            m_DisplayRect = g.display;
            width = g.width;
            height = g.height;
        }
    if (type == EScreenType::eGraphicCustom) {
        // A size beyond what the renderer draws is not taken: the default stands.
        const bool sized = m_pHost && IsDrawableDisplay(m_pHost->m_nWidth, m_pHost->m_nHeight);
        width = sized ? m_pHost->m_nWidth : kCustomWidth;
        height = sized ? m_pHost->m_nHeight : kCustomHeight;
        m_PanelInfo.m_strFaceBitmap = kCustomFace;
        m_DisplayRect.SetRect(0, 0, width, height);
    }
    m_PanelInfo.m_rcDisplay = m_DisplayRect;
    m_PanelInfo.m_nColumns = m_DisplayRect.Width();
    m_PanelInfo.m_nRows = m_DisplayRect.Height();

    // The face is chosen from the panel type, the bitmap name and the display rectangle, so it has
    // to come after all three are set.
    SelectPanelBitmap();
    m_Image = QImage(width, height, QImage::Format_RGB32);
    m_Image.fill(Qt::black);
    // The canvas draws into m_Image. A new picture therefore needs a new canvas, and m_pTarget
    // must move with it or it would point at the canvas just destroyed.
    m_pCanvas = std::make_unique<CPixelCanvas>(m_Image);
    m_pTarget = m_pCanvas.get();
    // Source and target rectangle are the same, so the face is not scaled.
    if (!m_Face.isNull())
        m_pCanvas->StretchOr(m_Face, RECT{0, 0, m_Face.width(), m_Face.height()},
                             RECT{0, 0, m_Face.width(), m_Face.height()});
    // The clip is set after the face is drawn, because the face's border lies outside the display.
    // From here on drawing is held to the display and cannot damage that border.
    m_pCanvas->SetClip(m_DisplayRect);
    m_pCanvas->FillRect(m_DisplayRect, m_Background);
    // The whole picture counts as changed, not just the display, since the face is new too.
    m_Invalid = CRect(0, 0, width, height);
}

void CDrawScreen::SelectPanelBitmap()
{
    m_Face = QImage();
    if (m_PanelType == EScreenType::eNone)
        return;
    // For the custom panel the display starts at 0, 0, so its right and bottom edges are also the
    // picture's size. For the listed panels the table's larger size, border included, replaces
    // them.
    int width = m_DisplayRect.right, height = m_DisplayRect.bottom;
    for (const SFaceGeometry& g : kFaces)
        if (g.type == m_PanelType) {
            width = g.width;
            height = g.height;
        }
    m_Face = LoadScreenFace(m_PanelType, m_PanelInfo.m_strFaceBitmap, m_DisplayRect, width, height);
}

void CDrawScreen::GetPointList(CKSScreenRec* screen)
{
    if (!m_pActivePoints)
        return;
    // The list is emptied first so that points of the screen shown before do not stay in it.
    m_pActivePoints->ClearList();
    m_pActivePoints->BuildList(screen);
}

// Calls f for the objects from head to tail, the order in which they are drawn. GetNext moves the
// position on before the cast is tested, so an entry that is not a CWinObjData is skipped without
// stopping the walk. A null screen does nothing.
void CDrawScreen::ForEachObject(CKSScreenRec* screen, const std::function<void(CWinObjData*)>& f)
{
    if (!screen)
        return;
    POSITION pos = screen->m_Objects.GetHeadPosition();
    while (pos)
        if (auto* object = dynamic_cast<CWinObjData*>(screen->m_Objects.GetNext(pos)))
            f(object);
}

// The pass and the screen are shared state: InvalidateAllObjects and DrawElements take the screen
// from here, and the draw methods look at the pass to decide whether to record a frame or to
// paint.
void CDrawScreen::SetPass(long pass, CKSScreenRec* screen)
{
    m_Pass = pass;
    m_pCurrentScreen = screen;
}

// Redraws the screen and returns the time taken in milliseconds. The passes must run in this
// order: the first wipes the frames left by the last redraw, the second works out the new frames
// and wipes those, the third paints. If an object moves from x 10 to x 50, the first pass clears
// the place at 10 while m_Rect still holds it; once the second pass has overwritten m_Rect, the
// old place is no longer known.
long CDrawScreen::Redraw(CKSScreenRec* screen)
{
    const long long start = NowMs();
    if (!screen)
        return static_cast<long>(NowMs() - start);
    m_pCurrentScreen = screen;
    if (m_pActivePoints) {
        if (m_bSimulate)
            m_pActivePoints->SimulateValueChange();
        else if (screen != m_pRuntimeScreen.get())
            m_pActivePoints->ResetValues();  // the runtime screen keeps the live values its host set
    }
    RedrawEraseOld(screen);
    RedrawEraseNew(screen);
    RedrawDrawAll(screen);
    // The test uses the count before the increment. With 20 before, the counter goes to 21 and
    // stays; the next redraw finds 21 and sets it back to 0. DrawSelected changes the same
    // counter.
    const long before = m_FrameCounter++;
    if (before > 20)
        m_FrameCounter = 0;
    return static_cast<long>(NowMs() - start);
}

void CDrawScreen::RedrawEraseOld(CKSScreenRec* screen)
{
    SetPass(ePassEraseOld, screen);
    InvalidateAllObjects();
}

// In this pass the rectangle, ellipse, arc, line and shape methods stop once they have recorded
// the frame. DrawElements thus brings m_Rect up to date, and InvalidateAllObjects then wipes the
// background at the new places.
void CDrawScreen::RedrawEraseNew(CKSScreenRec* screen)
{
    SetPass(ePassEraseNew, screen);
    DrawElements(false);
    InvalidateAllObjects();
}

void CDrawScreen::RedrawDrawAll(CKSScreenRec* screen)
{
    SetPass(ePassDrawAll, screen);
    DrawElements(false);
    if (m_bGridOnTop)
        DrawGrid(m_DisplayRect);
}

// Marks the current screen's objects for redraw and, in the two erase passes, wipes the frames of
// those that report NeedsRedraw.
void CDrawScreen::InvalidateAllObjects()
{
    if (!m_pCurrentScreen || m_pCurrentScreen->m_Objects.IsEmpty())
        return;
    ForEachObject(m_pCurrentScreen, [](CWinObjData* o) { o->m_RedrawFlags[0] = true; });
    if (m_Pass != ePassEraseOld && m_Pass != ePassEraseNew)
        return;
    ForEachObject(m_pCurrentScreen, [this](CWinObjData* o) {
        if (!o->NeedsRedraw())
            return;
        CRect r(o->m_Rect);
        // Takes off the frame margin but not the pen's share, so that a thick outline is wiped as
        // well. With a pen margin of 3, an element from 100 to 150 is cleared from 97 to 153.
        r.DeflateRect(kFrameMargin, kFrameMargin);
        RedrawBackground(r);
    });
}

// Draws the objects in list order, so a later one covers an earlier one where they overlap. An
// object's overlays and error box are finished before the next object starts, so a later object
// can cover these too.
void CDrawScreen::DrawElements(bool skip)
{
    if (!m_pCurrentScreen || skip || m_pCurrentScreen->m_Objects.IsEmpty())
        return;
    m_pTarget = m_pCanvas.get();
    ForEachObject(m_pCurrentScreen, [this](CWinObjData* o) {
        DrawOverlaysBefore(o);
        DrawSingleElement(o);
        DrawOverlaysAfter(o);
        if (ValidateTags(o))
            DrawErrorBox(o);
    });
}

// The touch area's back goes under the object and DrawOverlaysAfter puts its border on top. The
// movement range is drawn on both sides of the object. The erase passes skip the overlays, as they
// only settle frames.
void CDrawScreen::DrawOverlaysBefore(CWinObjData* object)
{
    if (m_Pass != ePassDrawAll)
        return;
    if (m_bShowTouchAreas)
        DrawTouchBack(object);
    if (m_bShowMovement)
        DrawDynamicRange(object);
}

void CDrawScreen::DrawOverlaysAfter(CWinObjData* object)
{
    if (m_Pass != ePassDrawAll)
        return;
    if (m_bShowTouchAreas)
        DrawTouchBorder(object);
    if (m_bShowMovement)
        DrawDynamicRange(object);
}

// Sorts out objects that are not to be drawn, then hands the rest to the method for their kind.
// What that method does depends on m_Pass.
void CDrawScreen::DrawSingleElement(CWinObjData* object)
{
    if (!object)
        return;
    const auto code = object->m_eOpCode;
    if (code >= 2 && code <= 9)
        return;  // key operations have no picture
    if (!IsOkToDraw(object))
        return;
    // While simulating, an object with nothing new is left as it stands, and its recorded frame
    // stays too.
    if (m_bSimulate && !object->NeedsRedraw())
        return;
    // The static casts trust m_eOpCode to match the object's class, so a new kind must set its
    // code correctly. The dynamic casts further down give null on a mismatch instead, and that
    // null is passed on to the draw method.
    switch (code) {
    case COperationObj::eWinStaticText:
        DrawStaticText(static_cast<CWinObjStaticText*>(object));
        break;
    case COperationObj::eWinPointInfo:
        DrawPointInfo(static_cast<CWinObjPointInfo*>(object));
        break;
    case COperationObj::eWinTrend:
        DrawTrend(static_cast<CWinObjTrend*>(object));
        break;
    case COperationObj::eWinMeter:
        DrawMeter(static_cast<CWinObjMeter*>(object));
        break;
    case COperationObj::eWinButton:
        DrawButton(static_cast<CWinObjButton*>(object));
        break;
    case COperationObj::eWinBarGraph:
        DrawBarGraph(static_cast<CWinObjBarGraph*>(object));
        break;
    case COperationObj::eWinThumbnail:
        DrawThumbnail(static_cast<CWinObjThumbnail*>(object));
        break;
    case COperationObj::eWinWebBrowser:
        DrawWebBrowser(static_cast<CWinObjWebBrowser*>(object));
        break;
    case COperationObj::eWinShape:
        DrawShape(static_cast<CWinObjShape*>(object));
        break;
    case COperationObj::eWinLine:
        DrawLine(static_cast<CWinObjLine*>(object));
        break;
    case COperationObj::eWinRect:
        DrawRect(static_cast<CWinObjRect*>(object));
        break;
    case COperationObj::eWinEllipse:
        DrawEllipse(static_cast<CWinObjEllipse*>(object));
        break;
    case COperationObj::eWinArc:
        DrawArc(static_cast<CWinObjArc*>(object));
        break;
    case COperationObj::eWinBitmap:
        DrawBitmap(dynamic_cast<CWinObjBitmap*>(object));
        break;
    case COperationObj::eWinDyn2Bitmap:
        DrawDyn2Bitmap(dynamic_cast<CWinObjDyn2Bitmap*>(object));
        break;
    case COperationObj::eWinDyn16Bitmap:
        DrawDyn16Bitmap(dynamic_cast<CWinObjDyn16Bitmap*>(object));
        break;
    case COperationObj::eWinAlarm:
        DrawAlarm(dynamic_cast<CWinObjAlarm*>(object));
        break;
    default:
        DrawFrameOnly(object);
        break;
    }
    // The object is told that it is drawn only after the painting pass; the erase passes come
    // before its picture stands.
    if (m_Pass == ePassDrawAll)
        object->DrawDone();
}

void CDrawScreen::DrawFrameOnly(CWinObjData* object)
{
    // Kinds without a drawing of their own keep the size they were given; only
    // their frame is recorded, and it follows their position.
    if (m_Pass == ePassEraseOld)
        return;
    // The size is read from m_WorkRect, which SetBandingBox then writes again with the same size
    // at the new position. A work rectangle from 10 to 60 whose object now sits at 30 becomes 30
    // to 80.
    SetBandingBox(object, OriginX() + object->m_wX, OriginY() + object->m_wY, object->m_WorkRect.Width(),
                  object->m_WorkRect.Height());
}

// Gives the object's place in the picture through x and y, and returns what HandleDynamicLocation
// reports about rotation. The origin is added last, because the dynamic location works on the
// object's own coordinates.
bool CDrawScreen::PlaceObject(CWinObjData* object, int& x, int& y)
{
    x = object->m_wX;
    y = object->m_wY;
    const bool rotated = HandleDynamicLocation(object, &x, &y);
    x += OriginX();
    y += OriginY();
    return rotated;
}

// A null fill leaves the inside untouched. Right and bottom edges are exclusive, so with a fill
// and no pen a rectangle from 10 to 20 paints columns 10 to 18.
void CDrawScreen::DrawGdiRect(const RECT& r, const COLORREF* fill, const SCanvasPen& pen)
{
    if (fill) {
        // Without a pen the brush stops one pixel short of the right and bottom edge.
        const int cut = pen.IsNull() ? 1 : 0;
        m_pCanvas->FillRect(RECT{r.left, r.top, r.right - cut, r.bottom - cut}, *fill);
    }
    m_pCanvas->Rectangle(r, pen);
}

namespace {

// The panel keeps six bits per channel: the two lowest bits of each are dropped.
COLORREF PanelColour(COLORREF colour) { return colour & 0xFCFCFC; }


} // namespace

// Looks the value up in a table of values and colours that has to be in ascending order, since a
// pair is used only when its first value is below its second. The count is clamped to the table's
// size. A value below the first or above the last entry gets the background.
COLORREF CDrawScreen::RangeColour(const CWinPropFill& fill, double value, COLORREF background)
{
    const int count = std::clamp<int>(fill.m_nRef, 0, CWinPropFill::kTableSize);
    for (int i = 0; i < count; ++i) {
        const double lo = fill.m_Values[i];
        const bool last = i == count - 1;
        // The last entry has no successor, so its range is empty and it matches only a value equal
        // to its own.
        const double hi = last ? lo : fill.m_Values[i + 1];
        const COLORREF a = fill.m_ColourRefs[i];
        const COLORREF b = last ? a : fill.m_ColourRefs[i + 1];
        if (value == lo)
            return a;
        // Passing this test also proves that hi is greater than lo, so the division below cannot
        // be by zero.
        if (!(lo < value && value < hi))
            continue;
        // Between two entries the colour runs from one to the next in fifths.
        const double k = 5.0 * (value - lo) / (hi - lo);
        COLORREF result = 0;
        // Red, green and blue are mixed separately and rounded down. With 0 at value 0 and 200 at
        // value 10, a value of 4 gives k = 2 and a channel of (0 * 3 + 200 * 2) * 0.2 = 80.
        for (int shift = 0; shift <= 16; shift += 8) {
            const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
            const auto channel = static_cast<COLORREF>((ca * (5.0 - k) + cb * k) * 0.2);
            result |= (channel & 0xFF) << shift;
        }
        return result;
    }
    // A value no range holds keeps the background.
    return background;
}

// A fixed fill gives its first colour; a dynamic one follows the value of its tag. The result 0 is
// also plain black, so a caller that must tell "no fill" apart has to ask IsUsedFill. For a
// dynamic fill, the quality and the kind of point are stored in the object's fill as a side
// effect.
COLORREF CDrawScreen::GetFillColour(CWinObjData* object)
{
    if (!object->IsUsedFill())
        return 0;
    CWinPropFill& fill = object->m_PropFill;
    if (!fill.m_bDynamic)
        return PanelColour(fill.m_ColourA);
    UValue value;
    // Type 0 means a digital point, so the start value must be something else: without a point
    // list it stays 0xFFFF and the digital branch is not taken.
    unsigned short type = 0xFFFF, precision = 0;
    RuntimeQuality quality = RuntimeQuality::Bad;
    double high = 0, low = 0;
    float scaled = 0;
    if (m_pActivePoints)
        m_pActivePoints->GetPointValue(&fill.m_strPointTag, &value, &type, &quality, &high, &low, m_bSimulate != 0,
                                       &precision, &scaled);
    fill.m_Quality = quality;
    fill.m_bDigital2 = type == 0;
    fill.m_bDigital4 = false;
    fill.m_bAnalogue = CKSPointRec::IsNumberType(type);
    if (fill.m_bDigital2)
        return PanelColour(value.bytes[0] ? fill.m_ColourB : fill.m_ColourA);
    if (fill.m_bAnalogue)
        return PanelColour(RangeColour(fill, ValueAsNumber(value, type), m_Background));
    return 0;  // a text point or none
}

void CDrawScreen::DrawRect(CWinObjRect* object)
{
    if (!m_pCanvas)
        return;
    int x = object->m_wX;
    int y = object->m_wY;
    // The rotated drawing gets the position without the origin, which is why PlaceObject is not
    // used here. If it returns false, the rectangle is drawn upright below.
    if (HandleDynamicLocation(object, &x, &y) && DrawRotatedRect(object, x, y))
        return;
    x += OriginX();
    y += OriginY();
    const CWinPropRect& prop = object->m_PropRect;
    // The frame is recorded before the pass is tested, because the erase passes depend on it.
    SetBandingBox(object, x, y, prop.m_wWidth, prop.m_wHeight);
    if (m_Pass != ePassDrawAll)
        return;
    const bool fill = object->IsUsedFill();
    const bool pen = object->IsUsedPen();
    const RECT r{x, y, x + prop.m_wWidth, y + prop.m_wHeight};
    // This fill covers the full rectangle, unlike the penless case in DrawGdiRect, which stops one
    // pixel short.
    if (fill && !pen) {
        m_pCanvas->FillRect(r, GetFillColour(object));
        return;
    }
    if (!pen)
        return;
    SCanvasBrush brush;
    SetUpBrush(brush, object);
    SCanvasPen outline;
    SetUpPen(outline, object);
    const bool threeD = object->m_PropPen.m_nStyle == kPenStyle3D;
    // Rotated and 3D rectangles have square corners. The zero is written into the object itself,
    // so the radius stays 0 after this call.
    if (object->IsUsedRotate() || threeD)
        object->m_PropRect.m_wRadius = 0;
    const int radius = object->m_PropRect.m_wRadius;
    if (radius > 0) {
        m_pCanvas->RoundRect(r, radius, radius, brush.Fill(), outline);
        return;
    }
    DrawGdiRect(r, brush.Fill(), outline);
    // The edge goes on last because it paints over the outline just drawn.
    if (threeD)
        Draw3dEdge(r, object->m_PropPen.m_Colour, object->m_PropPen.m_Colour3D);
}

// Places the figure and records its frame in whatever pass is running. The result is true only
// when painting is due and there is a fill or a pen to paint with.
bool CDrawScreen::PlaceFigure(CWinObjData* object, int width, int height, int& x, int& y)
{
    PlaceObject(object, x, y);
    SetBandingBox(object, x, y, width, height);
    return m_Pass == ePassDrawAll && (object->IsUsedFill() || object->IsUsedPen());
}

void CDrawScreen::DrawEllipse(CWinObjEllipse* object)
{
    if (!m_pCanvas)
        return;
    const int w = object->m_PropEllipse.m_wWidth;
    const int h = object->m_PropEllipse.m_wHeight;
    int x = 0, y = 0;
    if (!PlaceFigure(object, w, h, x, y))
        return;
    SCanvasBrush brush;
    SetUpBrush(brush, object);
    SCanvasPen pen;
    SetUpPen(pen, object);
    m_pCanvas->Ellipse(RECT{x, y, x + w, y + h}, brush.Fill(), pen);
}

void CDrawScreen::DrawArc(CWinObjArc* object)
{
    if (!m_pCanvas)
        return;
    const int w = object->m_PropArc.m_wWidth;
    const int h = object->m_PropArc.m_wHeight;
    int x = 0, y = 0;
    if (!PlaceFigure(object, w, h, x, y) || !object->IsUsedPen())
        return;  // an arc is all outline: without a pen nothing shows
    // Each type is one half of an ellipse that fills the object's rectangle;
    // an unknown type draws nothing.
    struct SHalf {
        RECT bounds;
        POINT start, end;
    };
    // The bounds are those of the full ellipse, twice the object in one direction. For type 0 at
    // 10, 20 with size 40 by 15 they run from 10, 5 to 50, 35, and the lower half fills the object
    // from y 20 to 35. Start and end are ordered counter-clockwise across that half, so swapping
    // them would name the other half.
    SHalf half;
    switch (object->m_PropArc.m_nArcType) {
    case 0:
        half = {{x, y - h, x + w, y + h}, {x, y}, {x + w, y}};
        break;
    case 1:
        half = {{x, y, x + w, y + 2 * h}, {x + w, y + h}, {x, y + h}};
        break;
    case 2:
        half = {{x - w, y, x + w, y + h}, {x, y + h}, {x, y}};
        break;
    case 3:
        half = {{x, y, x + 2 * w, y + h}, {x + w, y}, {x + w, y + h}};
        break;
    default:
        return;
    }
    SCanvasPen pen;
    SetUpPen(pen, object);
    if (!pen.IsNull())
        m_pCanvas->Arc(half.bounds, half.start, half.end, pen.color);
}

void CDrawScreen::Draw3dEdge(const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // Top and left edges in one colour, right and bottom edges in the other,
    // each one pixel wide just inside the rectangle.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The first two strips stop one pixel short, and the last two run the full length, so the top
    // right and bottom left corners take the second colour. In a rectangle of 10 by 6 the top
    // strip covers columns 0 to 8 and the right strip is column 9.
    m_pCanvas->FillRect(RECT{r.left, r.top, r.left + w - 1, r.top + 1}, topLeft);
    m_pCanvas->FillRect(RECT{r.left, r.top, r.left + 1, r.top + h - 1}, topLeft);
    m_pCanvas->FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    m_pCanvas->FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Turns nodes, which are relative to the position, into picture points and records the object's
// frame on the way. At 100, 50 the nodes 0, 0 and 30, -10 and 20, 15 give a size of 30 by 15, so
// the frame is 100 to 130 by 50 to 65 before margins, while the second point lies above it at 130,
// 40. No nodes give an empty list and a size of 0.
std::vector<POINT> CDrawScreen::NodePoints(CWinObjData* object, const CWinPropNodes& nodes, int x, int y)
{
    // The frame runs from the position to the largest node coordinates, even
    // when some nodes lie left of or above it.
    const int count = std::min<int>(nodes.m_wNumNodes, CWinPropNodes::kMaxNodes);
    std::vector<POINT> points;
    // The maximum starts from the first node, not from 0, so a figure whose nodes are all negative
    // gets a negative size.
    int width = count ? PictureCoordinate(nodes.m_Nodes[0].x) : 0;
    int height = count ? PictureCoordinate(nodes.m_Nodes[0].y) : 0;
    for (int i = 0; i < count; ++i) {
        const int nx = PictureCoordinate(nodes.m_Nodes[i].x);
        const int ny = PictureCoordinate(nodes.m_Nodes[i].y);
        width = std::max(width, nx);
        height = std::max(height, ny);
        points.push_back(POINT{x + nx, y + ny});
    }
    SetBandingBox(object, x, y, width, height);
    return points;
}

void CDrawScreen::DrawNodeHandles(CWinObjData* object, const std::vector<POINT>& points)
{
    if (object != m_pSelected)
        return;
    // Each handle is two by two pixels, as the right and bottom edges are exclusive.
    for (const POINT& p : points)
        m_pCanvas->FillRect(RECT{p.x - 1, p.y - 1, p.x + 1, p.y + 1}, kHandleColour);
}

void CDrawScreen::DrawLine(CWinObjLine* object)
{
    if (!m_pCanvas)
        return;
    int x = object->m_wX;
    int y = object->m_wY;
    if (HandleDynamicLocation(object, &x, &y) && DrawRotatedLine(object, x, y))
        return;
    const auto points = NodePoints(object, object->m_PropLine, OriginX() + x, OriginY() + y);
    if (m_Pass != ePassDrawAll)
        return;
    SCanvasPen pen;
    SetUpPen(pen, object);
    m_pCanvas->Polyline(points, pen);
    DrawNodeHandles(object, points);
}

void CDrawScreen::DrawShape(CWinObjShape* object)
{
    if (!m_pCanvas)
        return;
    int x = object->m_wX;
    int y = object->m_wY;
    if (HandleDynamicLocation(object, &x, &y) && DrawRotatedShape(object, x, y))
        return;
    auto points = NodePoints(object, object->m_PropShape, OriginX() + x, OriginY() + y);
    if (m_Pass != ePassDrawAll || points.empty())
        return;
    // The handles are copied before the outline is closed; otherwise the first node would get its
    // handle twice.
    const auto handles = points;
    points.push_back(points.front());
    SCanvasPen pen;
    SetUpPen(pen, object);
    m_pCanvas->Polygon(points, GetFillColour(object), pen);
    DrawNodeHandles(object, handles);
}

// Wipes the patch, adds it to the area the window still has to show, and puts the grid back inside
// it. Objects in the patch are not drawn again here.
void CDrawScreen::RedrawBackground(const CRect& r)
{
    if (!m_pCanvas)
        return;
    m_pCanvas->FillRect(r, m_Background);
    m_Invalid.UnionRect(&m_Invalid, &r);
    DrawGrid(r);
}

void CDrawScreen::RedrawBackground()
{
    // Wiping the whole display removes every object's picture, so all of them are marked to be
    // drawn again.
    ForEachObject(m_pCurrentScreen, [](CWinObjData* o) { o->m_RedrawFlags[0] = true; });
    RedrawBackground(m_DisplayRect);
}

void CDrawScreen::EraseBackground()
{
    // The whole display: a display larger than the device would otherwise keep
    // old pixels beyond the device's size.
    if (!m_pCanvas)
        return;
    m_pCanvas->FillRect(m_DisplayRect, m_Background);
    m_Invalid.UnionRect(&m_Invalid, &m_DisplayRect);
    // The rectangle without extent stands for the whole display in DrawGrid.
    DrawGrid(CRect(0, 0, 0, 0));
}

// Shows a change to one object, either with a full redraw or by redrawing just the objects its
// frame touches. In both cases the changed object is drawn last, on top. The second way does not
// set a pass, so it works in the one set last; after Redraw that is the painting pass.
void CDrawScreen::DrawSelected(CKSScreenRec* screen, COperationObj* object, bool all)
{
    m_FrameCounter += m_FrameStep;
    // The counter runs up and down: at 100 the step turns negative, and below 1 it turns positive
    // again.
    if (m_FrameCounter >= 100)
        m_FrameStep = -1;
    if (m_FrameCounter < 1)
        m_FrameStep = 1;
    auto* changed = dynamic_cast<CWinObjData*>(object);
    if (!changed)
        return;
    m_pTarget = m_pCanvas.get();
    if (all) {
        RedrawBackground(m_DisplayRect);
        RedrawDrawAll(screen);
        DrawSingleElement(changed);
    } else if (screen && !screen->m_Objects.IsEmpty()) {
        // First scan: m_WorkBytes[0] marks the objects whose frames overlap the changed one,
        // together with those reached through them. Nothing is drawn yet, so that the second scan
        // can draw the marked objects in list order.
        ForEachObject(screen, [&](CWinObjData* o) {
            CRect overlap;
            if (overlap.IntersectRect(&o->m_Rect, &changed->m_Rect) && !overlap.IsRectEmpty()) {
                o->m_WorkBytes[0] = 1;
                ScanForRedrawConfig(o, screen);
            }
        });
        ForEachObject(screen, [this](CWinObjData* o) {
            if (!o->m_WorkBytes[0])
                return;
            // The mark is cleared here so that the next call starts without leftovers.
            o->m_WorkBytes[0] = 0;
            DrawSingleElement(o);
        });
        DrawSingleElement(changed);
    }
    if (m_bGridOnTop)
        DrawGrid(m_DisplayRect);
    m_Invalid.UnionRect(&m_Invalid, &m_DisplayRect);
}

// Spreads the mark along chains of overlaps. If the changed object touches A, and A touches B,
// redrawing A could cover B, so B must be drawn again too. The caller must have marked the object
// already. Since a mark is set before going deeper and marked objects are passed over, the
// recursion ends.
void CDrawScreen::ScanForRedrawConfig(CWinObjData* object, CKSScreenRec* screen)
{
    ForEachObject(screen, [&](CWinObjData* o) {
        CRect overlap;
        if (o->m_WorkBytes[0] || !overlap.IntersectRect(&o->m_Rect, &object->m_Rect) || overlap.IsRectEmpty())
            return;
        o->m_WorkBytes[0] = 1;
        ScanForRedrawConfig(o, screen);
    });
}

// With a face the result has the face's own size, which for a face read from a file can differ
// from the size in the table.
QImage CDrawScreen::PaintWindow() const
{
    if (m_Face.isNull())
        return m_Image;
    return m_Image.copy(0, 0, m_Face.width(), m_Face.height());
}

// Hands over the collected area and empties it, so a second call gives an empty rectangle until
// something is drawn again.
CRect CDrawScreen::TakeInvalidRect()
{
    const CRect r = m_Invalid;
    m_Invalid.SetRectEmpty();
    return r;
}

int CDrawScreen::PenMargin(CWinObjData* object)
{
    // The frame grows by the pen as far as a pen is ever drawn.
    return object->IsUsedProp(&object->m_PropPen) ? PenWidthWithinBound(object->m_PropPen.m_nThickness) : 0;
}

namespace {

// A frame edge from stored sizes, held to what a LONG can hold.
LONG FrameEdge(long long value)
{
    // Clamping keeps an extreme edge at the limit instead of letting it wrap to the other side,
    // which would turn the frame inside out.
    return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

}  // namespace

// Records two rectangles: m_WorkRect is the bare element, and m_Rect is the same grown by the
// frame margin and the pen. Erasing and overlap tests use m_Rect. The sums are done in long long,
// because a position near the largest int plus a width would overflow an int.
void CDrawScreen::SetBandingBox(CWinObjData* object, int x, int y, int width, int height)
{
    if (!object)
        return;
    const long long m = kFrameMargin + PenMargin(object);
    const long long right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    object->m_Rect.SetRect(FrameEdge(x - m), FrameEdge(y - m), FrameEdge(right + m), FrameEdge(bottom + m));
    object->m_WorkRect.SetRect(x, y, FrameEdge(right), FrameEdge(bottom));
}

// Undoes the growth that SetBandingBox applied. It gives the element back exactly as long as the
// pen has not changed since and no edge was clamped.
void CDrawScreen::GetElementArea(CWinObjData* object, CRect& r)
{
    r = object->m_Rect;
    const int m = kFrameMargin + PenMargin(object);
    r.DeflateRect(m, m);
}

void CDrawScreen::DrawBandingBox(CWinObjData* object, CPixelCanvas* target, bool stretching)
{
    // The target is switched for this call only and restored at the end, because DrawBandingCorner
    // draws on m_pTarget. A null target keeps the current one.
    CPixelCanvas* previous = m_pTarget;
    if (target)
        m_pTarget = target;
    if (m_pTarget && object) {
        CRect r(object->m_Rect);
        int size = 6;
        if (stretching) {
            GetElementArea(object, r);
            size = 0;
        }
        const int h = size / 2;
        // The inset keeps the handles within the frame. With size 6, a frame from 100 to 160 gives
        // L = 104 and R = 156; while stretching, size is 0 and an area from 100 to 150 gives 101
        // and 149.
        const int L = r.left + h + 1, T = r.top + h + 1, R = r.right - h - 1, B = r.bottom - h - 1;
        if (stretching) {
            m_pTarget->Rectangle(RECT{L, T, R, B}, SCanvasPen{RGB(0, 0, 0), EPenStyle::Dot, 1});
        } else {
            const int mx = (L + R) / 2, my = (T + B) / 2;
            const POINT handles[] = {{L, T}, {L, B}, {R, B}, {R, T}, {mx, T}, {mx, B}, {L, my}, {R, my}};
            for (const POINT& p : handles)
                DrawBandingCorner(p.x, p.y, size);
            const SCanvasPen white{RGB(255, 255, 255), EPenStyle::Solid, 1};
            m_pTarget->Line(L, T, R, T, white);
            m_pTarget->Line(R, T, R, B, white);
            m_pTarget->Line(R, B, L, B, white);
            m_pTarget->Line(L, B, L, T, white);
        }
    }
    m_pTarget = previous;
}

void CDrawScreen::DrawBandingCorner(int x, int y, int size)
{
    if (!m_pTarget)
        return;
    // The far edge is the near edge plus size, so an odd size is kept too: 5 gives x - 2 to x + 3.
    m_pTarget->FillRect(RECT{x - size / 2, y - size / 2, x - size / 2 + size, y - size / 2 + size}, kHandleColour);
}

// A mode other than 1 or 2 switches the grid off and leaves the style as it was. The display is
// erased only when the visibility changes; a new colour or spacing alone waits for the next time
// the grid is drawn.
void CDrawScreen::SetupGrid(int mode, int spacing, COLORREF colour, bool onTop)
{
    m_GridSpacing = spacing;
    m_GridColour = colour;
    if (mode == 1)
        m_GridStyle = eGridLines;
    else if (mode == 2)
        m_GridStyle = eGridDots;
    const bool visible = mode == 1 || mode == 2;
    const bool changed = visible != m_bGridVisible;
    // The new visibility first: erasing while the old one held would draw the
    // grid that is being switched off straight back.
    m_bGridVisible = visible;
    m_bGridOnTop = onTop;
    if (changed)
        EraseBackground();
}

void CDrawScreen::DrawGrid(CRect r)
{
    // A spacing below 1 must stop here, as it would divide by zero or keep the loops below from
    // advancing.
    if (!m_bGridVisible || m_bSimulate || m_GridSpacing < 1 || !m_pCanvas)
        return;
    if (r.left == r.right && r.top == r.bottom)
        r = m_DisplayRect;
    // Lines beyond the display are clipped anyway; a frame far larger than the
    // display must not cost a line per grid step outside it.
    r &= m_DisplayRect;
    const int dl = m_DisplayRect.left, dt = m_DisplayRect.top, s = m_GridSpacing;
    // The start is snapped to the display's own grid, so that a patch lines up with the grid round
    // it. With the display at 80, a spacing of 10 and a patch starting at 97, the first line is at
    // 80 + (17 / 10) * 10 = 90.
    const int x0 = dl + ((r.left - dl) / s) * s;
    const int y0 = dt + ((r.top - dt) / s) * s;
    const SCanvasPen pen{m_GridColour, EPenStyle::Solid, 1};
    if (m_GridStyle == eGridLines) {
        for (int x = x0; x <= r.right; x += s)
            m_pCanvas->Line(x, r.top, x, r.bottom, pen);
        for (int y = y0; y <= r.bottom; y += s)
            m_pCanvas->Line(x0, y, r.right, y, pen);
        return;
    }
    for (int x = x0; x <= r.right; x += s)
        for (int y = y0; y <= r.bottom; y += s)
            m_pCanvas->Line(x, y, x + 1, y, pen);
}

void CDrawScreen::DrawNullArea(const CRect& r, int ellipse)
{
    if (!m_pTarget || ellipse)
        return;  // ellipses come with the shapes
    // White dots over a solid black line give a frame that stands out on both dark and light
    // backgrounds.
    m_pTarget->Rectangle(r, SCanvasPen{RGB(0, 0, 0), EPenStyle::Solid, 1});
    m_pTarget->Rectangle(r, SCanvasPen{RGB(255, 255, 255), EPenStyle::Dot, 1});
}

// Keeps the pointer without taking ownership, and null clears the selection. Nothing is drawn
// here; the result tells the caller whether the selection changed.
bool CDrawScreen::SetSelected(CWinObjData* object)
{
    const bool changed = object != m_pSelected;
    m_pSelected = object;
    return changed;
}

// The parameters are wide so that a very large size is compared as it is, before it could be cut
// down to an int.
bool CDrawScreen::IsDrawableDisplay(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxDisplaySide && height <= kMaxDisplaySide;
}
