// CVistrelPanelView: the view of one graphic screen editor window: the panel
// face with the screen drawn into its display area by the frame's renderer,
// the selection, grid and test-mode state, the two timers and the private
// "Refresh Panel" message.
#pragma once

#include "EditorSheets.h"
#include "VistrelDoc.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <set>

class CVistrelFrame;
class CDrawScreen;
class CPixelCanvas;
class CWinObjData;
class CGDIObjData;
class CProtocolInfo;
struct SProtocolInfo;
class QDialog;
class QMenu;
class CWinElementProperty;
struct SItemGridSettings;
struct SCEPointData;

// The view's mouse modes; the gestures themselves come with the editing.
enum EEditMode : int {
    EditIdle = 1,
    EditMove = 3,
    EditPlace = 4,
    EditFirstNode = 6,
    EditMoreNodes = 7,
    EditNodeDrag = 8,
    EditStretch = 9
};

class CVistrelPanelView : public QAbstractScrollArea {
    Q_OBJECT
    // For whoever looks at the view from outside the plug-in (tests, scripts).
    Q_PROPERTY(QSize viewSize READ ViewSize)
    Q_PROPERTY(QSize scrollExtent READ ScrollExtent)
    Q_PROPERTY(QRect displayRect READ DisplayQRect)
    Q_PROPERTY(bool blinkPhase READ BlinkPhase)
    Q_PROPERTY(bool testMode READ IsTestMode)
public:
    explicit CVistrelPanelView(CVistrelFrame* frame = nullptr);
    ~CVistrelPanelView() override;

    void SetDocument(CVistrelDoc* doc, SPanelInfo* info);
    CVistrelDoc* GetDocument() const { return m_pDoc; }
    CVistrelFrame* GetFrame() const { return m_pFrame; }

    // Panel type, panel-known and read-only states, sizes, summary place,
    // attribute bar and the two timers.
    void OnInitialUpdate();
    // The size the initial update gave the view: 16-pixel cells across and down.
    QSize ViewSize() const { return m_ViewSize; }
    // The whole face the scroll bars reach.
    QSize ScrollExtent() const;

    // Renderer Redraw of the screen, then repaint the display area.
    void RefreshPanel();
    // Posts "Refresh Panel" to the view itself; it is handled once the current
    // event has been.
    void PostRefreshPanel();

    // What paint shows, as one picture of the whole face: the renderer's picture,
    // the hot key's frame and the selection frame.
    QImage Picture() const;

    // Selects an object as a click on it would (null clears the selection).
    void SelectObject(CWinObjData* object);
    // Ends what the mouse was doing: a line or shape being drawn ends as its double
    // click would end it, an object waiting to be placed is given up; EditIdle.
    void EndGesture();
    CWinObjData* GetSelected() const { return m_pSelected; }
    CWinObjData* GetBanding() const { return m_pBanding; }
    // The row of the summary: its object, not its position, so a screen holding
    // kinds the summary does not count never selects the wrong one.
    void SelectSummaryObject(COperationObj* object, bool openProperties);
    // Command 32910: the selected bitmap takes its picture's own size again.
    void OnResetSize();
    // Before a property sheet is built: the movement bases start at the object's place.
    void SyncMoveBases();
    // Asks, then deletes the selected object from the screen.
    void DeleteSelected();
    // The host's device names of the screen's panel (APPN_GETDEVICES); the host's answer.
    int RequestDevices(CStringList& names);
    // What every property object and the point wizard receive: the project
    // database, the panel type and name, the panel's devices from the host (kept
    // in the view) and this view's driver lookup. Returns the host's answer.
    int FillPointData(SCEPointData& data);
    // The driver of a device, through the host of the view given as context
    // (APPN_GETPROTOCOL); null without a context. The property pages call it.
    static CProtocolInfo* GetProtocolInfo(const char* panel, const char* device, void* context, SProtocolInfo* info,
                                          int* flags);

    // The hot function key, 1-based; 0 for none.
    void SetHotKey(int key);
    int GetHotKey() const { return m_nHotKey; }

    bool IsTestMode() const { return m_bTestMode; }
    void SetTestMode(bool on) { m_bTestMode = on; }
    EEditMode GetEditMode() const { return m_EditMode; }
    void SetEditMode(EEditMode mode) { m_EditMode = mode; }

    // Grid: stores the settings in the profile (not for a read-only window) and
    // gives them to the renderer.
    struct SGrid {
        bool snap = false;
        bool onTop = false;
        int mode = 0;
        int spacing = 10;
        COLORREF colour = 0x80FFFF;
    };
    void ApplyGridSettings(const SGrid& grid);
    const SGrid& Grid() const { return m_Grid; }

    // The view's one modeless property sheet over `objects` (made when first
    // needed); its applies and its close come back through OnPropertiesApplied.
    bool OpenModelessSheet(const CString& caption, CEditorPropertyArray* objects, UINT startPage = 0);
    bool IsSheetOpen() const { return m_pAssociation && m_pAssociation->IsOpen(); }
    // What the modeless property sheet reports back: (context, applied, closed).
    static void OnPropertiesApplied(void* context, bool applied, bool closed);
    int m_nEditKind = 0;

    // ---- Property editing: the attribute commands, the modeless sheet of an
    // object or a function key, the context menus, screen security and events.
    // Attribute commands 32821-32826, 32888, 32889, 32891: one common property
    // added to the selected object through a one-page wizard.
    void OnAttribute(UINT command);
    // The page of a common property of the selected object in its sheet.
    int PageIndexOf(CWinElementProperty* property) const;
    // Command 32856: the sheet of the edit kind at its first page.
    void OnProperties();
    // The modeless sheet of the edit kind (an object kind, or 2-9 for the
    // function key of the key index) opened at `startPage`.
    void OpenProperties(int startPage);
    // The item menu's property entries 32877-32882, 32892, 32893, 32895.
    void OnPropertyPage(UINT command);
    // Every command of this block; false for a command it does not handle.
    bool OnPropertyCommand(UINT command);
    // The context menu of the edit kind: 1044 for a key, else 1036 with its
    // entries enabled for the selected object. Its actions carry their command ids.
    std::unique_ptr<QMenu> BuildContextMenu();
    void ShowContextMenu();
    // Runs a context menu at a screen point. Tests put a script here.
    static std::function<void(QMenu&, QPoint)>& ContextMenuRunner();
    // The summary's index-th positioned object selected, its sheet opened on request.
    void SelectByIndex(int index, bool openProperties);
    // Removes the operation of the function key of the key index.
    void ClearFunctionKey();
    int GetKeyIndex() const { return m_nKeyIndex; }
    void SetKeyIndex(int index) { m_nKeyIndex = index; }
    // Commands 32875 and 32902.
    void OnScreenSecurity();
    void OnScreenEvents();

    // Mouse and keyboard editing. A view point is a client point plus the
    // scroll position; a display point is a view point less the display's
    // top-left corner.
    CWinObjData* HitTest(CPoint viewPoint) const;
    CWinObjData* GetObjectAt(int index) const;
    void SnapToGrid(int& x, int& y) const;
    bool HitNode(CPoint displayPoint);
    CRect GetEditRect(CWinObjData* object) const;
    static bool NearPoint(CPoint point, CPoint handle);
    void StretchObject(CWinObjData* object, int left, int top, int right, int bottom);
    void SelectAt(CWinObjData* object, CPoint viewPoint, bool right);
    void ObjectsChanged();
    // Commands 32861-32864 on the selected object.
    void OnOrder(EOrderMove move);
    // Placing: the kind to place is set first (its template holds the new
    // object's properties).
    void BeginPlace(COperationObj::EOpCode kind);
    void BeginPlaceNodes(COperationObj::EOpCode kind);
    // The template of a kind: the properties the next placed object takes.
    CWinObjData* Template(COperationObj::EOpCode kind);
    // Whether the template of a kind holds settings to offer again (set by a
    // finished insert and by property editing; the empty rectangle and ellipse
    // share the flag of their kind, as they share its template).
    bool IsTemplateUsed(COperationObj::EOpCode kind) const { return m_TemplateUsed.count(static_cast<int>(kind)) != 0; }
    void SetTemplateUsed(COperationObj::EOpCode kind) { m_TemplateUsed.insert(static_cast<int>(kind)); }
    int GetGrabbedHandle() const { return m_nGrabHandle; }
    COperationObj::EOpCode GetPlaceKind() const { return m_PlaceKind; }

    // ---- The insert commands -------------------------------------------------
    // Each asks for the new object's properties in a wizard sheet, keeps the
    // answers in the kind's template and starts placing; Cancel leaves template,
    // flag and kind to place as they were (the selection is dropped either way).
    // Nothing happens on a read-only window, without a panel type or while a
    // display mode is on. OnInsertCommand runs the command of an id; false for
    // an id that is no insert command.
    bool OnInsertCommand(UINT command);
    void OnInsertStaticText();    // 32801
    void OnInsertPointInfo();     // 32802
    void OnInsertRect();          // 32811
    void OnInsertEmptyRect();     // 32904
    void OnInsertEllipse();       // 32812
    void OnInsertEmptyEllipse();  // 32905
    void OnInsertShape();         // 32809
    void OnInsertArc();           // 32906
    void OnInsertLine();          // 32810
    void OnInsertBarGraph();      // 32808
    void OnInsertButton();        // 32806
    void OnInsertBitmap();        // 32803
    void OnInsertDyn2Bitmap();    // 32901
    void OnInsertDyn16Bitmap();   // 32900
    void OnInsertTrend();         // 32804
    void OnInsertLogObject();     // 32807
    // ---------------------------------------------------------------------------

    // Commands 32907 and 32911.
    void OnInsertCopy();
    void OnInsertItemGrid();
    // Display modes (32857, 32858, 32871, 32896) and the grid (32866, 32867).
    void OnStartTest();
    void OnStopTest();
    void OnShowTouchAreas();
    void OnShowMovement();
    void OnToggleGrid();
    void OnGridSettings();
    void RefreshDisplayMode();
    // Runs a modal dialog of the view; true for OK. Tests put a script here.
    static std::function<bool(QDialog&)>& DialogRunner();

    // The display rectangle in view coordinates.
    CRect DisplayRect() const;
    QRect DisplayQRect() const { const CRect r = DisplayRect(); return QRect(r.left, r.top, r.Width(), r.Height()); }
    bool BlinkPhase() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool AnyDisplayMode() const;
    bool Editable() const;
    CPoint ViewPoint(const QPoint& client) const;
    void PaintNow();
    void SetCursorShape(Qt::CursorShape shape);
    void StretchMove(CPoint viewPoint, bool shift);
    void MoveSelected(CPoint displayPoint);
    void PlacePreview(CPoint displayPoint);
    void PlaceObject(CPoint viewPoint, CPoint displayPoint);
    void PlaceNode(CPoint displayPoint);
    // The new object of the kind to place at a snapped display point, with the
    // template's properties; null for kinds that are not placed this way.
    CWinObjData* MakeFromTemplate(CPoint displayPoint);
    void AppendObject(CWinObjData* object);
    CDrawScreen* Renderer() const;
    CKSScreenRec* Screen() const;
    // The size of the renderer's picture of the face.
    QSize PictureSize() const;
    // The hot key's frame and the selection frame over `canvas`, inside `clip`.
    void DrawOverlays(CPixelCanvas& canvas, const CRect& clip) const;
    void UpdateScrollBars();
    void InvalidateDisplay();
    QRect ToViewport(const CRect& r) const;

    CVistrelFrame* m_pFrame;
    CVistrelDoc* m_pDoc = nullptr;
    SPanelInfo* m_pInfo = nullptr;
    EScreenType m_PanelType = EScreenType::eNone;
    EEditMode m_EditMode = EditIdle;
    // The left button went down on no object of the display: its release reports
    // no change.
    bool m_bEmptyClick = false;
    CWinObjData* m_pSelected = nullptr;
    CWinObjData* m_pBanding = nullptr;
    int m_nHotKey = 0;
    bool m_bTestMode = false;
    SGrid m_Grid;
    QSize m_ViewSize;
    int m_Timer1 = 0;
    int m_Timer2 = 0;
    bool m_bRefreshPosted = false;
    mutable QSize m_PictureSize;
    // What paint shows: the renderer's pixels with the frames over them, kept
    // between paints so that each composes only the part it repaints.
    QImage m_Composed;
    std::unique_ptr<CEditorModelessSheet> m_pAssociation;
    CPoint m_GrabOffset{0, 0};
    int m_nGrabHandle = 0;
    int m_nGrabNode = 0;
    // The function key (0-based) whose menu or sheet is open.
    int m_nKeyIndex = 0;
    double m_dAspect = -1.0;
    COperationObj::EOpCode m_PlaceKind = COperationObj::eWinStaticText;
    std::map<int, std::unique_ptr<CWinObjData>> m_Templates;
    std::set<int> m_TemplateUsed;
    // The device names FillPointData hands out; they live as long as the view.
    CStringList m_PointDataDevices;

    // Property editing: the key's action object, the object editors, the page
    // list of the modeless sheet (VistrelProperties.cpp).
    struct SPropertyEditing;
    struct SPropertyEditingDeleter {
        void operator()(SPropertyEditing* editing) const;
    };
    SPropertyEditing& Editing();
    // The copy back of an applied sheet into the screen.
    void ApplyPropertySheet();
    void PostContextMenu();
    void AddAttribute(UINT command);
    std::unique_ptr<SPropertyEditing, SPropertyEditingDeleter> m_pEditing;
    // The right press posted the view's own menu; the frame's is not shown.
    bool m_bOwnContextMenu = false;
};
