// CDrawScreen: draws one graphic panel screen over a picture of the panel face
// into an off-screen picture, in three passes (erase where the objects were,
// erase where they will be, draw them all), and hands that picture to a window.
#pragma once

#include "ActivePoints.h"
#include "ImageCache.h"
#include "RendererRandom.h"
#include "include/PanelInfo.h"
#include "qtui/PixelCanvas.h"

#include <QFont>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class CDaoDatabase;
class CKSScreenRec;
class CWinObjData;
class CWinObjRect;
class CWinObjLine;
class CWinObjShape;
class CWinObjEllipse;
class CWinObjArc;
class CWinPropNodes;
class CWinPropFill;
class CWinPropPointInfo;
class CWinPropMeter;
class CWinPropTrend;
class CWinObjStaticText;
class CWinObjPointInfo;
class CWinObjBitmap;
class CWinObjDyn2Bitmap;
class CWinObjDyn16Bitmap;
class CWinObjTrend;
class CWinObjMeter;
class CWinObjButton;
class CWinObjBarGraph;
class CWinObjThumbnail;
class CWinObjWebBrowser;
class CKSPointRec;
class COperationObj;
class CWinObjAlarm;
class CWinObjLogCtrl;
class CWinPropBitmap;
class CWinPropDynBitmap;
class CWinPropTouch;
class CWinElementProperty;
class CLogPager;
class CRuntimeDatabase;

// The font description of an object, as the drawing asks for it: the height
// is in points, the weight 400 regular or 700 bold.
struct LOGFONT {
    static constexpr int kFaceSize = 32;  // the face name holds 31 characters
    LONG lfHeight = 14;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 400;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 1;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CString lfFaceName = "Arial";
};

// A brush: a solid colour, or hollow (nothing filled).
struct SCanvasBrush {
    bool m_bHollow = true;
    COLORREF m_Colour = 0;
    const COLORREF* Fill() const { return m_bHollow ? nullptr : &m_Colour; }
};

// A coordinate or offset from stored data, held to what a picture can use:
// stored floats and offsets may hold anything, and turning a huge or NaN
// value into an int is undefined. Truncates towards zero.
inline int PictureCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -32768.0, 32767.0));
}

// The largest display side, in pixels, of a custom-size panel that the renderer
// draws. The size comes from the panel record; a larger one would ask for a
// picture of gigabytes and a redraw of minutes.
constexpr int kMaxDisplaySide = 2048;

// What the renderer reads of its host: the open project, the screen being edited
// and, for the custom-size panel, the display size.
struct SDrawScreenHost {
    CDaoDatabase* m_pDatabase = nullptr;
    CKSScreenRec* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class CDrawScreen : public CObject {
public:
    enum EPass : long { ePassEraseOld = 0, ePassEraseNew = 1, ePassDrawAll = 2 };
    enum EGridStyle : int { eGridLines = 0, eGridDots = 1 };
    // The margin around an object's drawing rectangle that its frame holds.
    static constexpr int kFrameMargin = 6;
    static constexpr COLORREF kHandleColour = 0xC0FFC0;

    CDrawScreen();
    ~CDrawScreen() override;
    CDrawScreen(const CDrawScreen&) = delete;
    CDrawScreen& operator=(const CDrawScreen&) = delete;

    BYTE m_bBlinkPhase = 0;
    BYTE m_bSimulate = 0;
    BYTE m_bShowTouchAreas = 0;
    BYTE m_bShowMovement = 0;

    // Whether a custom-size panel's display of width x height is one the
    // renderer draws: 1 to kMaxDisplaySide pixels each way.
    static bool IsDrawableDisplay(long long width, long long height);

    void SetDeviceSize(int width, int height, int bitsPerPixel, int planes);
    void Init(EScreenType type, const SDrawScreenHost* host);
    void SetUpInfo(EScreenType type);
    void SelectPanelBitmap();
    void SetBackgroundColour(COLORREF colour) { m_Background = colour; }
    void GetPointList(CKSScreenRec* screen);

    // All three passes; the elapsed milliseconds.
    long Redraw(CKSScreenRec* screen);
    void RedrawEraseOld(CKSScreenRec* screen);
    void RedrawEraseNew(CKSScreenRec* screen);
    void RedrawDrawAll(CKSScreenRec* screen);
    void DrawElements(bool skip);
    void InvalidateAllObjects();

    // Background and grid over r in the off-screen picture.
    void RedrawBackground(const CRect& r);
    void RedrawBackground();
    void EraseBackground();

    // Redraws a changed object and every object that overlaps it, directly or
    // through others, over what the picture holds.
    void DrawSelected(CKSScreenRec* screen, COperationObj* object, bool all);
    void ScanForRedrawConfig(CWinObjData* object, CKSScreenRec* screen);

    // The part of the off-screen picture a window shows.
    QImage PaintWindow() const;
    // The union of what changed in the picture since the last call; a window
    // repaints it without erasing.
    CRect TakeInvalidRect();

    // The selection frame into target (the picture of the last pass when null).
    void DrawBandingBox(CWinObjData* object, CPixelCanvas* target, bool stretching);
    void DrawBandingCorner(int x, int y, int size);
    void SetBandingBox(CWinObjData* object, int x, int y, int width, int height);
    void GetElementArea(CWinObjData* object, CRect& r);

    void SetupGrid(int mode, int spacing, COLORREF colour, bool onTop);
    void DrawGrid(CRect r);
    void DrawNullArea(const CRect& r, int ellipse);
    bool SetSelected(CWinObjData* object);

    // Draws one object in the current pass; the drawing of each kind of object
    // builds on this.
    virtual void DrawSingleElement(CWinObjData* object);
    // The object's fill colour now: black without a used fill, else the first
    // colour, or by the point of a dynamic fill (a bit picks the first or the
    // second colour, a number the colour of its value range).
    COLORREF GetFillColour(CWinObjData* object);
    // The colour of a value among the fill's ranges; background when none holds it.
    static COLORREF RangeColour(const CWinPropFill& fill, double value, COLORREF background);
    void DrawRect(CWinObjRect* object);
    void DrawLine(CWinObjLine* object);
    void DrawShape(CWinObjShape* object);
    void DrawEllipse(CWinObjEllipse* object);
    // Arc types 0 to 3: the lower, upper, right and left half of an ellipse.
    void DrawArc(CWinObjArc* object);
    // The pen style that draws a rectangle with a raised edge.
    static constexpr long kPenStyle3D = 5;

    // Drawing attributes and point texts (DrawAttributes.cpp).
    void SelectFont(CWinObjData* object);
    const LOGFONT& GetLogFont() const { return m_LogFont; }
    // The font of the last SelectFont, at the screen's 96 dots per inch, in the
    // face bundled with the renderer whatever face is named (text pixels must
    // not depend on the machine's fonts).
    QFont CreateObjectFont() const;
    // Whether text can be measured and drawn: fonts need the application object.
    static bool TextAvailable();
    void SetUpBrush(SCanvasBrush& brush, CWinObjData* object);
    void SetUpPen(SCanvasPen& pen, CWinObjData* object);
    void GetPointInfoText(CWinObjPointInfo* object, CString* text, unsigned short& dataType);
    void GetDummyText(CString* text, int length);
    static void GetStringFromFloat(CString* text, float value, int decimals);
    bool IsPointValid(CString tag);
    bool ReadPointRecord(CKSPointRec& record, const CString& tag);
    void GetPointDetails(CKSPointRec* record, CString tag);
    // Point-reference checks: true when the object names a point its panel
    // does not have.
    bool ValidateTags(COperationObj* object);
    bool ValidateObjTags(CWinObjPointInfo* object);
    bool ValidateObjTags(CWinObjBitmap* object);
    bool ValidateObjTags(CWinObjDyn2Bitmap* object);
    bool ValidateObjTags(CWinObjDyn16Bitmap* object);
    bool ValidateObjTags(CWinObjStaticText* object);
    bool ValidateObjTags(CWinObjBarGraph* object);
    bool ValidateObjTags(CWinObjMeter* object);
    bool ValidateObjTags(CWinObjTrend* object);
    bool ValidateObjTags(CWinObjButton* object);
    bool ValidatePointInfo(CWinPropPointInfo* prop);
    bool ValidateFill(CWinObjData* object);
    bool ValidateVisible(CWinObjData*) { return false; }
    bool ValidateBlink(CWinObjData*) { return false; }
    bool ValidateMeter(CWinPropMeter*) { return false; }
    bool ValidateTrend(CWinPropTrend*) { return false; }
    // A box with both diagonals over an object whose check failed.
    void DrawErrorBox(CWinObjData* object);
    static float UValGetFloat(UValue value, int dataType);

    // Visibility, blinking, movement and rotation (DrawDynamics.cpp).
    bool IsOkToDraw(CWinObjData* object);
    bool ElementVisible(CWinObjData* object);
    bool ElementBlinkState(CWinObjData* object, bool& blinking);
    bool HandleBlinkEvent();
    bool IsBadQuality(CWinObjData* object);
    // Moves x and y (the object's position) in test mode; whether the object
    // is to be drawn rotated.
    bool HandleDynamicLocation(CWinObjData* object, int* x, int* y);
    void DrawDynamicRange(COperationObj* object);
    void DrawTouchBack(COperationObj* object);
    void DrawTouchBorder(COperationObj* object);
    void DrawTouchArea(COperationObj*) {}
    // True when the object was drawn turned; false when it is to be drawn as usual.
    bool DrawRotatedRect(CWinObjRect* object, int x, int y);
    bool DrawRotatedShape(CWinObjShape* object, int x, int y);
    bool DrawRotatedLine(CWinObjLine* object, int x, int y);
    bool DrawRotatedPolygon(CWinObjData* object, std::vector<POINT>& points, int x, int y, bool polyline);
    static void RotatePoint(int cx, int cy, LONG* x, LONG* y, double degrees);

    // Texts (DrawText.cpp).
    void DrawStaticText(CWinObjStaticText* object);
    void DrawPointInfo(CWinObjPointInfo* object);

    // Buttons, bar graphs, trends and placeholders (DrawButtons.cpp).
    void DrawButton(CWinObjButton* object);
    void DrawBarGraph(CWinObjBarGraph* object);
    void DrawTrend(CWinObjTrend* object);
    // The meter, thumbnail and web browser show one grey placeholder.
    void DrawMeter(CWinObjMeter* object);
    void DrawThumbnail(CWinObjThumbnail* object);
    void DrawWebBrowser(CWinObjWebBrowser* object);
    // Pictures from the image cache; a dynamic picture by its point's value.
    void DrawBitmap(CWinObjBitmap* object);
    void DrawDyn2Bitmap(CWinObjDyn2Bitmap* object);
    void DrawDyn16Bitmap(CWinObjDyn16Bitmap* object);
    CImageCache& ImageCache() { return m_ImageCache; }

    // Log displays (LogDisplay.cpp).
    void DrawAlarm(CWinObjAlarm* object);
    // One row, wrapped at the width; the height it took.
    int DrawAlarmEntry(CString text, int x, int y, int width, const QFont& font);
    CLogPager& LogPager(int index) { return *m_LogPagers[static_cast<size_t>(index)]; }

    // The runtime viewer (RuntimeViewer.cpp): screens read by record number
    // from the prepared panel's files, redraws by changed points, touch tests.
    CKSScreenRec* ChangeScreen(DWORD key);
    void LockPage() { m_bPageLocked = true; }
    void UnlockPage() { m_bPageLocked = false; }
    bool GetLock() const { return m_bPageLocked; }
    void PointValueChanged(CString tag);
    void ScanForRedraw(CString tag);
    void ScanForRedraw(CWinObjData* object);
    bool IsTagUsedInElement(CWinObjData* object, CString tag);
    bool IsTagUsedInVisible(CWinObjData* object, CString tag);
    bool IsTagUsedInBlink(CWinObjData* object, CString tag);
    bool IsTagUsedInFill(CWinObjData* object, CString tag);
    bool IsTagUsedInMoveX(CWinObjData* object, CString tag);
    bool IsTagUsedInMoveY(CWinObjData* object, CString tag);
    bool IsTagUsedInRotate(CWinObjData* object, CString tag);
    bool IsMatchingTag(CString a, CString b);
    void HitTestList();
    bool HitTestForCursor(CPoint point);
    CWinPropTouch* IsValidTouch(CPoint point, CWinObjData** hit);
    // Reads screens from this folder instead of the installation's runtime folder.
    void SetRuntimeFolder(const char* folder);
    CRuntimeDatabase* GetRuntimeDatabase() const { return m_pRuntimeDatabase.get(); }
    // The status of the last runtime read (0 after a screen was read).
    int GetRuntimeStatus() const { return m_RuntimeStatus; }
    // Marks the whole display with the error box, for a screen that could not be read.
    void MarkUnreadableScreen();
    // The script-event slots: entry, exit, driven, PIN expired.
    const std::array<COperationObj*, 4>& ScriptEvents() const { return m_ScriptEvents; }
    const std::vector<CRect*>& TouchList() const { return m_TouchList; }

    // State the drawing and the editor read.
    long GetPass() const { return m_Pass; }
    long GetFrameCounter() const { return m_FrameCounter; }
    EScreenType GetPanelType() const { return m_PanelType; }
    const SPanelInfo& GetPanelInfo() const { return m_PanelInfo; }
    const CRect& GetDisplayRect() const { return m_DisplayRect; }
    COLORREF GetBackgroundColour() const { return m_Background; }
    CActivePoints* GetActivePoints() const { return m_pActivePoints.get(); }
    CKSScreenRec* GetCurrentScreen() const { return m_pCurrentScreen; }
    bool IsGridVisible() const { return m_bGridVisible; }
    const QImage& Image() const { return m_Image; }
    CPixelCanvas& Canvas() { return *m_pCanvas; }
    // Seeded from the clock when the renderer is made; placeholders draw from it.
    CRendererRandom& Random() { return m_Random; }

protected:
    // The origin of object coordinates in the picture.
    int OriginX() const { return m_DisplayRect.left; }
    int OriginY() const { return m_DisplayRect.top; }

private:
    void SetPass(long pass, CKSScreenRec* screen);
    // Every graphic object of the screen, in list order.
    void ForEachObject(CKSScreenRec* screen, const std::function<void(CWinObjData*)>& f);
    int PenMargin(CWinObjData* object);
    void DrawFrameOnly(CWinObjData* object);
    // Places a figure of the given size and records its frame; whether it is
    // to be drawn now (draw-all pass, fill or pen used).
    bool PlaceFigure(CWinObjData* object, int width, int height, int& x, int& y);
    // The object's position in the picture: moved in test mode, then offset by
    // the display origin; whether it is to be drawn rotated.
    bool PlaceObject(CWinObjData* object, int& x, int& y);
    // A rectangle drawn with a brush and a pen: a null pen leaves the right and
    // bottom edge unfilled.
    void DrawGdiRect(const RECT& r, const COLORREF* fill, const SCanvasPen& pen);
    void DrawPlaceholder(CWinObjData* object);
    void DrawOverlaysBefore(CWinObjData* object);
    void DrawOverlaysAfter(CWinObjData* object);
    void Draw3dEdge(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
    // The node points in the picture; records the frame they span.
    std::vector<POINT> NodePoints(CWinObjData* object, const CWinPropNodes& nodes, int x, int y);
    void DrawNodeHandles(CWinObjData* object, const std::vector<POINT>& points);
    void DrawPicture(CWinObjData* object, const CString& name, const CWinPropBitmap& look, LONG& width,
                     LONG& height);
    void DrawPictureBackground(CWinObjData* object, const CWinPropBitmap& look, int x, int y, const QImage& picture);
    double PictureNumber(CWinPropDynBitmap& prop);
    void SetupLogs();
    void DrawAlarmButtons(CWinObjLogCtrl* object, int x, int y, int height, int width);
    void DrawAlarmTextEntries(CString row, CWinObjAlarm* object, int x, int y, int width, int height,
                              const QFont& font);
    void DrawAlarmPageCount(CWinObjAlarm* object, int x, int y, int height, int width);
    void ForgetRuntimeObjects();
    bool IsTagUsedInProperty(CWinElementProperty* prop, CString tag, int indexes);
    bool IsTagUsedInCommon(CWinObjData* object, CWinElementProperty* prop, CString tag);

    long m_Pass = ePassDrawAll;
    const SDrawScreenHost* m_pHost = nullptr;
    std::unique_ptr<CActivePoints> m_pActivePoints;
    CKSScreenRec* m_pCurrentScreen = nullptr;
    long m_FrameCounter = 0;
    long m_FrameStep = 10;
    EScreenType m_PanelType = EScreenType::eNone;
    COLORREF m_Background = 0;
    CWinObjData* m_pSelected = nullptr;
    QImage m_Face;
    SPanelInfo m_PanelInfo;
    CRect m_DisplayRect;
    QImage m_Image;
    std::unique_ptr<CPixelCanvas> m_pCanvas;
    CPixelCanvas* m_pTarget = nullptr;
    CRect m_Invalid;
    bool m_bGridVisible = false;
    int m_GridStyle = eGridLines;
    int m_GridSpacing = 0;
    COLORREF m_GridColour = 0;
    bool m_bGridOnTop = false;
    int m_DeviceWidth = 320;
    int m_DeviceHeight = 240;
    int m_BitsPerPixel = 8;
    int m_Planes = 1;
    CRendererRandom m_Random;
    LOGFONT m_LogFont;
    CImageCache m_ImageCache;
    std::unique_ptr<CRuntimeDatabase> m_pRuntimeDatabase;
    // The screen the runtime viewer read; it owns its objects.
    std::unique_ptr<CKSScreenRec> m_pRuntimeScreen;
    int m_RuntimeStatus = 0;
    bool m_bPageLocked = false;
    std::array<COperationObj*, 4> m_ScriptEvents{};
    // The outer rectangles of the touchable objects of the current screen.
    std::vector<CRect*> m_TouchList;
    // Alarm-log displays, then event-log displays.
    std::array<std::unique_ptr<CLogPager>, 2> m_LogPagers;
};

// The face picture of a graphic panel type: the named file from the current
// folder, else from the program's data folder, else drawn here.
QImage LoadScreenFace(EScreenType type, const CString& name, const CRect& display, int width, int height);
