// CLcdCtrl: the LCD layout control. It shows a text panel's face with its
// character grid and the container's items, and reports every user action as a
// signal; it never changes the container's data itself.
#pragma once

#include "LcdFont.h"
#include "LcdItems.h"
#include "PanelInfo.h"

#include <QColor>
#include <QImage>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;

// The rectangle tracker of a selected region, box or bar graph: a rectangle
// with eight resize handles outside it, moved or resized with the left button.
class CLcdTracker {
public:
    enum class EHit { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    static constexpr int kHandleSize = 7;

    CRect m_rect{50, 10, 101, 101};
    EHit HitTest(CPoint point) const;
    // The rectangle after dragging the part hit from start to point.
    CRect Tracked(EHit hit, CPoint start, CPoint point, const CRect& from) const;
    std::vector<CRect> Handles() const;
};

// The most character columns and rows the control paints, whatever Col and Row
// are set to through the interface or a saved state: twice the largest grid of
// any panel model (80 x 30), so every face shows its whole grid.
constexpr short kMaxLcdColumns = 160;
constexpr short kMaxLcdRows = 60;

class CLcdCtrl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ProgID", "LCD.LcdCtrl.1")
    Q_CLASSINFO("TypeName", "Lcd Control")
    Q_PROPERTY(short Col READ GetCol WRITE SetCol)
    Q_PROPERTY(short Row READ GetRow WRITE SetRow)
    Q_PROPERTY(short PanelType READ GetPanelType WRITE SetPanelType)
    Q_PROPERTY(short AllowEdit READ GetAllowEdit WRITE SetAllowEdit)
    Q_PROPERTY(int CharacterSize READ GetCharacterSize WRITE SetCharacterSize)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
    Q_PROPERTY(QColor BackColor READ GetBackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor READ GetForeColor WRITE SetForeColor)

public:
    static constexpr COLORREF kEditBack = RGB(123, 141, 117);
    static constexpr COLORREF kEditFore = RGB(97, 122, 92);
    static constexpr COLORREF kReadOnlyBack = RGB(93, 111, 87);
    static constexpr COLORREF kReadOnlyFore = RGB(67, 92, 62);
    // The format of the drag data; only this control's own data is dropped.
    static const char* const kItemMimeType;
    static const char* const kOwnerMimeType;

    explicit CLcdCtrl(QWidget* parent = nullptr);
    ~CLcdCtrl() override;

    // Properties.
    short GetCol() const { return m_nCol; }
    void SetCol(short value);
    short GetRow() const { return m_nRow; }
    void SetRow(short value);
    short GetPanelType() const { return m_nPanelType; }
    void SetPanelType(short value);
    short GetAllowEdit() const { return m_nAllowEdit; }
    void SetAllowEdit(short value);
    int GetCharacterSize() const { return m_nCharacterSize; }
    void SetCharacterSize(int value);
    QString GetText() const { return m_strText; }
    void SetText(const QString& value) { m_strText = value; SetModified(); }
    QColor GetBackColor() const;
    void SetBackColor(const QColor& color);
    QColor GetForeColor() const;
    void SetForeColor(const QColor& color);
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified = true) { m_bModified = modified; }

    // Persistence: the saved properties (version 1.0) and their defaults.
    void ResetState();
    QByteArray SaveState() const;
    // False, with the control unchanged, for data that is not a saved state.
    bool LoadState(const QByteArray& data);

    // Methods.
    void Clear();
    // shown, when given, holds one character for each byte of text: what the byte
    // shows where the container knows better than code page 1252 (a panel's own
    // symbol in place of the placeholder that stands for it).
    bool AddText(short x, short y, const CString& text, short txtalign, const QString& shown = QString());
    void SelectPosition();
    void Highlight(short item);
    void AddExText(int x, int y, int expand, const CString& text, short txtalign, const QString& shown = QString());
    void Redraw();
    void BlockMode();
    void AddTouchRegion(short x1, short y1, short x2, short y2);
    void AddBitmap(std::unique_ptr<SLcdBitmapItem> item);
    void SetSnapMode(short nState);
    void BoxDrawMode(short x1, short y1);
    void AddBoxShape(short x1, short y1, short x2, short y2, short pensize, short fillstyle);
    void GraphDrawMode(short sType, short sBorder);
    void AddBargraph(short x1, short y1, short x2, short y2, short bShowBord, short iType);
    // Draws the face with the display contents into dest (sized to the face); null does nothing.
    void CopyToMemDC(QImage* dest);
    void SetFKeyState(short x1, short y1);
    void AddLegend(const CString& txtLegend);
    void AlignGroup(short iAlignmentType);

    // What the container and tests may read back.
    // The item under a screen point (graphic displays) or cell; -1 none.
    int HitTest(CPoint point, CRect* rect = nullptr);
    // Gives item a new place: a rectangle for regions, boxes and bar graphs
    // (right and bottom -1 keep the size), the top-left for texts and bitmaps;
    // a change is reported at once.
    void ApplyPosition(int item, const CRect& rect);
    QImage FaceImage() const { return m_imgFace; }
    // The face as it is painted now (contents, key frames, tracker, hover frames).
    QImage Picture();
    const SLcdGrid& CellGrid() const { return m_cellGrid; }
    const CRect& DisplayRect() const { return m_cellGrid.display; }
    bool IsGraphic() const { return m_bGraphic; }
    bool IsReady() const { return m_bReady; }
    bool IsTrackerActive() const { return m_bTrackerActive; }
    const CLcdTracker& Tracker() const { return m_tracker; }
    const CLcdItemList& Group() const { return m_group; }
    int CurrentItem() const { return m_nCurrentItem; }
    // The selection as text, refreshed after each change of the selection.
    const CString& DumpText() const { return m_strDump; }
    const std::vector<CLcdFont>& Fonts() const { return m_fonts; }
    int TextItemCount() const { return static_cast<int>(m_textItems.size()); }
    const CLcdTextItem* TextItem(int n) const;
    const SLcdShape* Shape(int n) const;
    const SLcdBitmapItem* Bitmap(int n) const;
    // The drag data of an item as this control offers it.
    std::unique_ptr<QMimeData> MakeDragData(int item) const;
    // Tests and headless callers replace the drag loop; the default runs QDrag.
    void SetDragRunner(std::function<void(std::unique_ptr<QMimeData>, const QImage&, QPoint)> runner);

    // Coordinates: dots of a graphic display and screen points.
    CPoint DotToScreen(CPoint dot) const;
    CPoint ScreenToDot(CPoint point) const;
    int SnapX(int v) const;
    int SnapY(int v) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void EnteredCell(short x, short y);
    void ButtonPressed(short iButton, short iType, int mx, int my);
    void PositionMoved(short iPos, short x, short y);
    void ItemSelected(short item, short button);
    void ContextEvent(short x, short y);
    void OverFunctionKey(short FKey);
    void AreaSelected(short x1, short y1, short x2, short y2);
    void PositionMovedEx(short iPos, short x, short y, short cx, short cy);
    void BoxSelected(short x1, short y1, short x2, short y2, short penWidth, short lineStyle);
    void GraphSelected(short x1, short y1, short x2, short y2, short border, short barstyle);
    void GroupCount(short items);
    void KeyUp(short keyCode, short shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Face, grid and fonts.
    void Rebuild();
    void BuildGridAndFonts();
    void DrawContents(CPixelCanvas& canvas);
    void DrawShapes(CPixelCanvas& canvas);
    void DrawRubberBand(CPixelCanvas& canvas);
    void DrawLegends(CPixelCanvas& canvas);
    void DrawOverlays(CPixelCanvas& canvas);
    void DrawBargraph(CPixelCanvas& canvas, const CRect& rect, bool border, bool right, COLORREF color, bool drawing);
    SLcdGrid PaintGrid() const;
    int DisplayDotsWidth() const;
    int DisplayDotsHeight() const;

    // Items.
    void ApplyGroup();
    void SelectionChanged();
    CRect EntryRect(int item, const CRect& farCorner) const;
    std::vector<SLcdShape>* ShapeList(int item, int& index);

    // Mouse.
    int KeyAt(CPoint point) const;
    bool CellAt(CPoint point, bool highlight, bool farEdges, CPoint& cell);
    void ApplyTracker();
    // The tracker takes the screen rectangle of the selected rectangle item.
    void FollowSelectedItem();
    void Repaint();
    void SelectAt(CPoint point, bool ctrl);
    void LeftDown(CPoint point, bool ctrl);
    void FinishDrawing();
    void StartDrag(int item, CPoint point);
    bool AcceptsDrop(const QMimeData* data) const;
    void SetColors(COLORREF back, COLORREF fore);

    // Properties.
    short m_nCol = 20;
    short m_nRow = 2;
    short m_nPanelType = 0;
    short m_nAllowEdit = 1;
    int m_nCharacterSize = 1;
    QString m_strText;
    COLORREF m_clrBack = kEditBack;
    COLORREF m_clrFore = kEditFore;
    bool m_bModified = false;

    // Drawing.
    SPanelInfo m_info;
    QImage m_imgFace;
    SLcdGrid m_cellGrid;  // the model's grid, used for mouse lookups
    std::vector<CRect> m_cells;
    std::vector<CLcdFont> m_fonts;
    CLcdFont m_legendFont{5, 10, false};  // the soft-key legends' small face
    std::vector<DWORD> m_keyStates;
    bool m_bGraphic = false;
    bool m_bReady = false;
    bool m_bSnap = false;

    // Items.
    std::vector<std::unique_ptr<CLcdTextItem>> m_textItems;
    std::vector<SLcdShape> m_regions;
    std::vector<SLcdShape> m_boxes;
    std::vector<SLcdShape> m_graphs;
    std::vector<std::unique_ptr<SLcdBitmapItem>> m_bitmaps;
    std::vector<CString> m_legends;

    // Selection and interaction.
    CLcdItemList m_group;
    int m_nCurrentItem = -1;
    CString m_strDump;
    CLcdTracker m_tracker;
    CRect m_rcTrackerPainted{50, 10, 101, 101};
    bool m_bTrackerActive = false;
    bool m_bTrackerFollowsItem = false;
    CLcdTracker::EHit m_trackHit = CLcdTracker::EHit::None;
    bool m_bTrackCtrl = false;
    CPoint m_ptTrackStart;
    CRect m_rcTrackFrom;
    bool m_bSelectPosition = false;
    bool m_bBlockMode = false;
    bool m_bBoxMode = false;
    bool m_bGraphMode = false;
    int m_nBoxPen = 0, m_nBoxStyle = 0;
    int m_nGraphType = 0, m_nGraphBorder = 0;
    CPoint m_ptBandStart{-1, -1};
    CPoint m_ptBandEnd{-1, -1};
    CPoint m_ptHover{-1, -1};
    CRect m_rcHighlight;
    int m_nHoverKey = -1;
    CLcdTextItem* m_pDragText = nullptr;
    SLcdBitmapItem* m_pDragBitmap = nullptr;
    CPoint m_ptHotSpot;
    int m_nAnchorOffset = 0;
    int m_nPendingDrag = -1;
    CPoint m_ptPressed;
    QUuid m_owner;
    std::function<void(std::unique_ptr<QMimeData>, const QImage&, QPoint)> m_dragRunner;
};
