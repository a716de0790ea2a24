// CDrawScreen: draws one graphic panel screen over a picture of the panel face
// into an off-screen picture, in three passes (erase where the objects were,
// erase where they will be, draw them all), and hands that picture to a window.
#pragma once

#include "ActivePoints.h"
#include "RendererRandom.h"
#include "include/PanelInfo.h"
#include "qtui/PixelCanvas.h"

#include <QImage>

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
class COperationObj;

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
    template <typename F>
    void ForEachObject(CKSScreenRec* screen, F&& f);
    int PenMargin(CWinObjData* object);
    void DrawFrameOnly(CWinObjData* object);
    // Places a figure of the given size and records its frame; whether it is
    // to be drawn now (draw-all pass, fill or pen used).
    bool PlaceFigure(CWinObjData* object, int width, int height, int& x, int& y);
    SCanvasPen PenOf(CWinObjData* object) const;
    COLORREF OutlineColourOf(CWinObjData* object);
    void Draw3dEdge(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
    // The node points in the picture; records the frame they span.
    std::vector<POINT> NodePoints(CWinObjData* object, const CWinPropNodes& nodes, int x, int y);
    void DrawNodeHandles(CWinObjData* object, const std::vector<POINT>& points);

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
};

// The face picture of a graphic panel type: the named file from the current
// folder, else from the program's data folder, else drawn here.
QImage LoadScreenFace(EScreenType type, const CString& name, const CRect& display, int width, int height);
