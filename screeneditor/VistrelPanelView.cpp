// The panel view of VistrelPanelView.h.
#include "VistrelPanelView.h"

#include "VistrelDialogs.h"
#include "VistrelEditing.h"
#include "VistrelFrame.h"
#include "VistrelSummaryBar.h"

#include "DrawScreen.h"
#include "qtui/Wnd.h"
#include "VistrelStrings.h"
#include "registry/KSRegAccess.h"
#include "larkpost/UiServices.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"
#include "propertyeditors/PropertyContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

#include <cstring>

namespace {

// In test mode the first timer posts a redraw at every tick, four times a second. The second
// drives the blink phase, which flips about once a second.
constexpr int kTimerRefreshMs = 250;
constexpr int kTimerBlinkMs = 1000;
constexpr COLORREF kHotKeyColour = RGB(255, 255, 0);

}  // namespace

// The viewport promises Qt to paint each of its pixels, so Qt does not clear it beforehand.
// paintEvent keeps that promise by filling whatever lies outside the picture with the window
// colour; without that fill, old pixels would stay there.
CVistrelPanelView::CVistrelPanelView(CVistrelFrame* frame) : m_pFrame(frame)
{
    setObjectName(QStringLiteral("59648"));  // the class library's first pane id, 0xE900
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The pointer's place and the cursors follow every move, not only drags.
    viewport()->setMouseTracking(true);
}

CVistrelPanelView::~CVistrelPanelView()
{
    // The sheet goes first, while everything it could call back into still stands.
    m_pAssociation.reset();
}

// The sheet is made at the first use and kept for later calls, which open it again with other
// objects. `this` goes along as the context that OnPropertiesApplied casts back to the view. The
// result is false when no sheet could be made or it did not open, and a sheet that could not be
// made is tried again at the next call.
bool CVistrelPanelView::OpenModelessSheet(const CString& caption, CEditorPropertyArray* objects, UINT startPage)
{
    if (!m_pAssociation)
        m_pAssociation = EditorSheets().CreateModeless();
    return m_pAssociation && m_pAssociation->Open(caption, objects, &CVistrelPanelView::OnPropertiesApplied, this,
                                                  startPage, CWnd::FromHandle(this));
}

// Both pointers are borrowed: the view stores them and does not delete them. They have to be set
// before OnInitialUpdate, which returns without doing anything while either is null.
void CVistrelPanelView::SetDocument(CVistrelDoc* doc, SPanelInfo* info)
{
    m_pDoc = doc;
    m_pInfo = info;
}

CDrawScreen* CVistrelPanelView::Renderer() const { return m_pFrame ? &m_pFrame->Renderer() : nullptr; }

CKSScreenRec* CVistrelPanelView::Screen() const { return m_pDoc ? m_pDoc->GetScreen() : nullptr; }

// Without a renderer the phase counts as off.
bool CVistrelPanelView::BlinkPhase() const
{
    const CDrawScreen* draw = Renderer();
    return draw && draw->m_bBlinkPhase;
}

// The rectangle is in face coordinates, so a display point is a face point minus its left and top.
// Without panel information it is empty, and no point then counts as inside the display.
CRect CVistrelPanelView::DisplayRect() const { return m_pInfo ? CRect(m_pInfo->m_rcDisplay) : CRect(); }

// While there is no picture yet, the display alone decides. A 640 x 480 display at (80, 20) ends
// at (720, 500), so the extent is 720 x 500 until a larger face is known.
QSize CVistrelPanelView::ScrollExtent() const
{
    // The whole face, so the keys and the display can always be scrolled to;
    // at least the display itself.
    const QSize face = PictureSize();
    const CRect display = DisplayRect();
    return QSize(std::max<int>(face.width(), display.right), std::max<int>(face.height(), display.bottom));
}

// An empty size means not asked yet, so the question is repeated until the renderer has an image.
// From then on the stored size is returned and nothing here resets it; a renderer whose face
// changed size would need this cache cleared.
QSize CVistrelPanelView::PictureSize() const
{
    // The renderer's face never changes size once it is set up: asked once, not
    // with a copy of the whole picture at every resize.
    if (m_PictureSize.isEmpty())
        if (const CDrawScreen* draw = Renderer(); draw && !draw->Image().isNull())
            m_PictureSize = draw->PaintWindow().size();
    return m_PictureSize;
}

// Runs once the document and panel information are set. The two document flags come first because
// Editable() reads them, and the frame is sized from the cell geometry afterwards.
void CVistrelPanelView::OnInitialUpdate()
{
    if (!m_pDoc || !m_pInfo)
        return;
    m_PanelType = m_pDoc->GetPanelType();
    m_pDoc->m_bPanelKnown = m_PanelType != EScreenType::eNone;
    m_pDoc->m_bReadOnly = m_pFrame && m_pFrame->IsReadOnlyRecord();

    // The columns and rows are counts of 16-pixel cells here, so 20 columns by 15 rows give a view
    // of 320 x 240 pixels.
    m_ViewSize = QSize(m_pInfo->m_nColumns * kCellSize, m_pInfo->m_nRows * kCellSize);
    resize(m_ViewSize);
    UpdateScrollBars();
    if (m_pFrame) {
        m_pFrame->SizeForView(m_ViewSize);
        m_pFrame->PlaceSummaryBar();
        m_pFrame->UpdateAttributeBar(nullptr);
    }
    // A timer id of 0 means not running, so a second initial update does not start a second pair
    // of timers.
    if (!m_Timer1)
        m_Timer1 = startTimer(kTimerRefreshMs);
    if (!m_Timer2)
        m_Timer2 = startTimer(kTimerBlinkMs);
}

// The scroll values are the face coordinates of the viewport's top left pixel. With an extent of
// 800 and a page of 600 the range is 0 to 200 and a single step is 800 / 100 + 1 = 9 pixels; the
// added 1 keeps the step above 0 for extents under 100. A page larger than the extent gives the
// range 0 to 0.
void CVistrelPanelView::UpdateScrollBars()
{
    const QSize extent = ScrollExtent();
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setSingleStep(extent.width() / 100 + 1);
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - page.height()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(extent.height() / 100 + 1);
}

void CVistrelPanelView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// The pixels are not shifted: paintEvent works out the picture's place from the scroll values, so
// a full repaint is enough.
void CVistrelPanelView::scrollContentsBy(int, int) { viewport()->update(); }

// Goes from face coordinates to viewport coordinates, the reverse of ViewPoint. Rectangles handed
// to update() or repaint() must pass through here, or a scrolled view repaints the wrong place.
QRect CVistrelPanelView::ToViewport(const CRect& r) const
{
    return QRect(r.left - horizontalScrollBar()->value(), r.top - verticalScrollBar()->value(), r.Width(), r.Height());
}

// Only schedules a repaint, which Qt may merge with others. PaintNow is the variant that paints
// before it returns.
void CVistrelPanelView::InvalidateDisplay() { viewport()->update(ToViewport(DisplayRect())); }

// The flag is cleared before the redraw, so a refresh asked for while this one runs is queued
// again instead of being lost.
void CVistrelPanelView::RefreshPanel()
{
    m_bRefreshPosted = false;
    if (CDrawScreen* draw = Renderer()) {
        draw->Redraw(Screen());
        // The result is dropped because the whole display is invalidated below in any case.
        draw->TakeInvalidRect();
    }
    InvalidateDisplay();
}

void CVistrelPanelView::PostRefreshPanel()
{
    // One pending refresh at a time: timers post faster than a slow redraw ends.
    if (m_bRefreshPosted)
        return;
    m_bRefreshPosted = true;
    // The call waits in the event queue with the view as its context object, so Qt discards it if
    // the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { RefreshPanel(); }, Qt::QueuedConnection);
}

// Gives the face as the user sees it, with the hot key's ring and the selection frame drawn into
// the local image. It is null when there is no renderer or no picture.
QImage CVistrelPanelView::Picture() const
{
    CDrawScreen* draw = Renderer();
    if (!draw)
        return QImage();
    QImage picture = draw->PaintWindow();
    if (picture.isNull())
        return picture;
    CPixelCanvas canvas(picture);
    DrawOverlays(canvas, CRect(0, 0, picture.width(), picture.height()));
    return picture;
}

// Draws on top of finished renderer pixels, for both Picture and paintEvent. The clip is in face
// coordinates and keeps the drawing within the part being composed.
void CVistrelPanelView::DrawOverlays(CPixelCanvas& canvas, const CRect& clip) const
{
    canvas.SetClip(clip);
    // Hot keys count from 1 and 0 means none, so key 3 uses rectangle 2. The upper check covers a
    // number the present panel has no rectangle for.
    if (m_nHotKey > 0 && m_pInfo && m_nHotKey <= m_pInfo->m_arrKeyRects.GetSize()) {
        const CRect k = m_pInfo->m_arrKeyRects[m_nHotKey - 1];
        const SCanvasPen pen{kHotKeyColour, EPenStyle::Solid, 2};
        canvas.Line(k.left, k.top, k.right, k.top, pen);
        canvas.Line(k.right, k.top, k.right, k.bottom, pen);
        canvas.Line(k.right, k.bottom, k.left, k.bottom, pen);
        canvas.Line(k.left, k.bottom, k.left, k.top, pen);
    }
    CDrawScreen* draw = Renderer();
    if (m_pBanding && draw) {
        // The clip shrinks to the display's share of it, so the frame of an object that reaches
        // past the display's edge is not drawn over the keys. The last argument is true while a
        // stretch is under way.
        const CRect display = DisplayRect();
        CRect inside;
        inside.IntersectRect(&clip, &display);
        canvas.SetClip(inside);
        draw->DrawBandingBox(m_pBanding, &canvas, m_EditMode == EditStretch);
    }
}

// Paints in two parts: the area outside the picture is filled with the window colour, and the area
// inside is composed from renderer pixels and overlays in an image kept between paints.
void CVistrelPanelView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // This is where the face's point (0, 0) falls in the viewport. Scrolled by 30 across and 10
    // down, it is (-30, -10).
    const QPoint origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    CDrawScreen* draw = Renderer();
    const QImage* image = draw ? &draw->Image() : nullptr;
    const QRect picture =
        image && !image->isNull() ? QRect(origin, PictureSize().boundedTo(image->size())) : QRect();
    for (const QRect& r : QRegion(event->rect()).subtracted(picture))
        painter.fillRect(r, palette().color(QPalette::Window));
    // Past this test the image is known to exist, because a missing or null image leaves `picture`
    // empty and so `part` too.
    const QRect part = event->rect() & picture;
    if (part.isEmpty())
        return;
    // Only the part being repainted is composed (the renderer's pixels, then the
    // hot key's and the selection's frames over them): a drag step or a blink
    // repaints the display, not a copy of the whole face.
    const QRect source = part.translated(-origin);
    // The kept image is made anew only when the size or format differs. The rows below are copied
    // as raw bytes, which is right only while both images have the same pixel layout.
    if (m_Composed.size() != image->size() || m_Composed.format() != image->format())
        m_Composed = QImage(image->size(), image->format());
    // The copy counts in whole bytes per pixel. At 32 bits a part 100 pixels wide starting at x =
    // 10 copies 400 bytes from byte 40 of each row.
    const int bytes = image->depth() / 8;
    const size_t rowBytes = static_cast<size_t>(source.width() * bytes);
    for (int y = source.top(); y <= source.bottom(); ++y)
        std::memcpy(m_Composed.scanLine(y) + source.left() * bytes, image->constScanLine(y) + source.left() * bytes,
                    rowBytes);
    CPixelCanvas canvas(m_Composed);
    // QRect's right() and bottom() are the last pixels inside, while CRect's edges lie one past
    // them. A part starting at 10 and 5 wide has right() 14 and needs a CRect edge of 15.
    DrawOverlays(canvas, CRect(source.left(), source.top(), source.right() + 1, source.bottom() + 1));
    painter.drawImage(part.topLeft(), m_Composed, source);
}

// Serves the view's two timers and passes others on to the scroll area, which may run timers of
// its own. Redraws are posted rather than made here, so ticks cannot pile up behind a slow one.
void CVistrelPanelView::timerEvent(QTimerEvent* event)
{
    CDrawScreen* draw = Renderer();
    if (!draw || (event->timerId() != m_Timer1 && event->timerId() != m_Timer2)) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // In test mode a refresh tick always asks for a redraw, but a blink tick does so only when the
    // renderer reports that the blink event matters.
    if (m_bTestMode) {
        if (event->timerId() == m_Timer1 || draw->HandleBlinkEvent())
            PostRefreshPanel();
        return;
    }
    // While editing, blinking objects stay in the set phase.
    if (!draw->m_bBlinkPhase) {
        draw->HandleBlinkEvent();
        PostRefreshPanel();
    }
}

// Marks the key under the pointer, or none for 0. The early return matters because mouse moves
// call this constantly.
void CVistrelPanelView::SetHotKey(int key)
{
    if (key == m_nHotKey)
        return;
    // Both the ring that goes and the ring that comes must be repainted. The rectangle grows by
    // one pixel on each side because the ring is drawn with a 2-pixel pen centred on the key's
    // edge.
    for (int k : {m_nHotKey, key})
        if (k > 0 && m_pInfo && k <= m_pInfo->m_arrKeyRects.GetSize()) {
            CRect ring = m_pInfo->m_arrKeyRects[k - 1];
            ring.InflateRect(1, 1);
            viewport()->update(ToViewport(ring));
        }
    m_nHotKey = key;
}

// Two pointers change together here but mean different things: m_pSelected is the object that
// commands act on, m_pBanding the one whose frame is drawn. The display modes clear the second and
// keep the first. Null clears the selection but leaves the document's current object as it was.
// The edit mode is not touched, so a caller that wants no gesture sets it itself.
void CVistrelPanelView::SelectObject(CWinObjData* object)
{
    m_pSelected = object;
    m_pBanding = object;
    if (m_pDoc && object)
        m_pDoc->m_pCurrentObject = object;
    // The renderer keeps the selection flag of the objects.
    if (CDrawScreen* draw = Renderer())
        draw->SetSelected(object);
    if (m_pFrame) {
        m_pFrame->UpdateAttributeBar(object);
        m_pFrame->ShowObjectInfo(object, object);
    }
    if (CDrawScreen* draw = Renderer(); draw && object)
        draw->Redraw(Screen());
    InvalidateDisplay();
}

namespace {

// The origin moves to the smallest node coordinates; no node moves on the screen.
void AdjustNodes(CWinObjData* object)
{
    if (auto* shape = dynamic_cast<CWinObjShape*>(object))
        shape->AdjustLocation();
    else if (auto* line = dynamic_cast<CWinObjLine*>(object))
        line->AdjustLocation();
}

}  // namespace

// Leaves whatever gesture or placing is under way. After node entry the object's origin is first
// brought back to its smallest node coordinates, since the last nodes may lie left of or above it.
void CVistrelPanelView::EndGesture()
{
    if (m_EditMode == EditMoreNodes && m_pSelected) {
        AdjustNodes(m_pSelected);
        InvalidateDisplay();
        if (CDrawScreen* draw = Renderer())
            draw->Redraw(Screen());
    }
    m_EditMode = EditIdle;
}

void CVistrelPanelView::SelectSummaryObject(COperationObj* object, bool openProperties)
{
    // The cast gives null for null and for operations that are not graphic objects. Whether the
    // selection is new has to be worked out before SelectObject overwrites m_pSelected.
    auto* graphic = dynamic_cast<CWinObjData*>(object);
    // An open sheet follows a new selection, as it does a click in the view.
    const bool follow = graphic && graphic != m_pSelected && IsSheetOpen();
    // An item this editor does not edit (an uploaded screen may hold one) only
    // clears the selection: it never stands in for another object.
    SelectObject(graphic);
    viewport()->setCursor(Qt::PointingHandCursor);
    m_EditMode = EditIdle;
    if (!graphic)
        return;
    m_nEditKind = static_cast<int>(graphic->m_eOpCode);
    if (openProperties || follow)
        OnProperties();
}

// The one place where grid settings take effect: they are kept in the view, saved to the frame's
// profile and handed to the renderer. Snapping is not passed on, as it is applied by SnapToGrid
// and not by the drawing.
void CVistrelPanelView::ApplyGridSettings(const SGrid& grid)
{
    m_Grid = grid;
    if (m_pFrame) {
        const CEditorProfile& profile = m_pFrame->Profile();
        profile.WriteInt("Grid", "GridSnap", grid.snap ? 1 : 0);
        profile.WriteInt("Grid", "GridOnTop", grid.onTop ? 1 : 0);
        profile.WriteInt("Grid", "GridMode", static_cast<DWORD>(grid.mode));
        profile.WriteInt("Grid", "GridSpace", static_cast<DWORD>(grid.spacing));
        profile.WriteInt("Grid", "GridColour", grid.colour);
    }
    if (CDrawScreen* draw = Renderer())
        draw->SetupGrid(grid.mode, grid.spacing, grid.colour, grid.onTop);
}

// The context is the view that OpenModelessSheet passed in, since a plain callback has no `this`.
// A closing notice is dealt with first and on its own: the frame is told and nothing is applied.
// Otherwise the sheet's values are taken over only when `applied` is set and a document is there.
void CVistrelPanelView::OnPropertiesApplied(void* context, bool applied, bool closed)
{
    auto* view = static_cast<CVistrelPanelView*>(context);
    if (!view)
        return;
    if (closed) {
        if (view->m_pFrame)
            view->m_pFrame->SheetClosed();
        return;
    }
    if (!applied || !view->m_pDoc)
        return;
    view->ApplyPropertySheet();
}

// Asks before it removes. The selection mark is taken off the renderer before the question and
// given back if the answer is not yes.
void CVistrelPanelView::DeleteSelected()
{
    if (!m_pSelected || !m_pDoc)
        return;
    if (m_pFrame)
        m_pFrame->UpdateAttributeBar(nullptr);
    CDrawScreen* draw = Renderer();
    if (draw)
        draw->SetSelected(nullptr);
    const int answer = GetUiServices().MessageBox(VistrelString(33005), VistrelString(33004), MB_YESNO | MB_ICONEXCLAMATION);
    if (answer == IDYES) {
        // The removal comes first because it needs the pointer. Both view pointers are then
        // cleared at once, so that no later paint or command reaches for an object that has left
        // the document.
        m_pDoc->RemoveObject(m_pSelected);
        m_pSelected = nullptr;
        m_pBanding = nullptr;
        m_EditMode = EditIdle;
        m_pDoc->UpdateSummary();
        m_pDoc->SetModified();
        if (m_pFrame)
            m_pFrame->ShowObjectInfo(nullptr, nullptr);
    } else if (draw) {
        draw->SetSelected(m_pSelected);
    }
    // Reached with either answer, as the selection mark was changed in the renderer in both cases.
    if (draw)
        draw->RedrawBackground(DisplayRect());
    InvalidateDisplay();
    PostRefreshPanel();
}

// The host answers within the call by filling the query's name list, which then replaces the
// contents of `names`. Without a frame the list comes back empty and the result is 0.
int CVistrelPanelView::RequestDevices(CStringList& names)
{
    SAppNameList query;
    if (CKSScreenRec* screen = Screen())
        query.name = screen->m_PanelName;
    const int answer = m_pFrame ? m_pFrame->NotifyHost(APPN_GETDEVICES, &query) : 0;
    names.RemoveAll();
    for (POSITION pos = query.names.GetHeadPosition(); pos;)
        names.AddTail(query.names.GetNext(pos));
    return answer;
}

// `devices` points at a member of this view, so the data may not outlive the view, and a second
// call changes the list that earlier data still points to. The context and the protocol callback
// belong together: GetProtocolInfo casts the one back to a view.
int CVistrelPanelView::FillPointData(SCEPointData& data)
{
    data.database = (m_pDoc && m_pDoc->GetRecord()) ? m_pDoc->GetRecord()->database : nullptr;
    data.screenType = m_pDoc ? m_pDoc->GetPanelType() : EScreenType::eNone;
    data.panelName = Screen() ? Screen()->m_PanelName : CString();
    data.context = this;
    const int answer = RequestDevices(m_PointDataDevices);
    data.devices = &m_PointDataDevices;
    data.protocolCreator = &CVistrelPanelView::GetProtocolInfo;
    return answer;
}

// A static callback that turns a panel and device name into a host query. `info` and `flags` are
// optional and may be null. Without a view or frame it returns null and leaves both outputs as
// they were, so callers must not read them then.
CProtocolInfo* CVistrelPanelView::GetProtocolInfo(const char* panel, const char* device, void* context,
                                                  SProtocolInfo* info, int* flags)
{
    auto* view = static_cast<CVistrelPanelView*>(context);
    if (!view || !view->m_pFrame)
        return nullptr;
    SAppProtocolQuery query;
    query.panel = panel;
    query.device = device;
    view->m_pFrame->NotifyHost(APPN_GETPROTOCOL, &query);
    if (info) {
        info->m_strName = query.protocolName;
        info->m_dwProtocol = static_cast<DWORD>(query.protocolId);
    }
    if (flags)
        *flags = static_cast<int>(query.flags);
    return query.info;
}

void CVistrelPanelView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The view is the frame's own window area: F1 here asks for the editor's help.
    if (m_pFrame)
        m_pFrame->EditorFocused();
}

// Clears the stored size of the three bitmap kinds to 0 x 0. Each kind keeps its size in a
// property of its own, so the casts find which pair of fields to write.
void CVistrelPanelView::OnResetSize()
{
    if (!m_pSelected || !m_pDoc)
        return;
    if (auto* bitmap = dynamic_cast<CWinObjBitmap*>(m_pSelected)) {
        bitmap->m_PropBitmap.m_nWidth = 0;
        bitmap->m_PropBitmap.m_nHeight = 0;
    } else if (auto* two = dynamic_cast<CWinObjDyn2Bitmap*>(m_pSelected)) {
        two->m_PropDyn2Bitmap.m_nWidth = 0;
        two->m_PropDyn2Bitmap.m_nHeight = 0;
    } else if (auto* sixteen = dynamic_cast<CWinObjDyn16Bitmap*>(m_pSelected)) {
        sixteen->m_PropDyn16Bitmap.m_nWidth = 0;
        sixteen->m_PropDyn16Bitmap.m_nHeight = 0;
    }
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
    if (CDrawScreen* draw = Renderer())
        draw->RedrawBackground(DisplayRect());
    InvalidateDisplay();
    PostRefreshPanel();
}

// Copies the object's present position into the base of its horizontal and vertical movement, each
// only if the object uses that property.
void CVistrelPanelView::SyncMoveBases()
{
    if (!m_pSelected)
        return;
    if (m_pSelected->IsUsedProp(&m_pSelected->m_PropMove_X))
        m_pSelected->m_PropMove_X.m_BasePos = m_pSelected->m_wX;
    if (m_pSelected->IsUsedProp(&m_pSelected->m_PropMove_Y))
        m_pSelected->m_PropMove_Y.m_BasePos = m_pSelected->m_wY;
}

// ---- Mouse and keyboard editing -------------------------------------------------

namespace {

constexpr Qt::CursorShape kDisplayModeCursor = Qt::ForbiddenCursor;
constexpr Qt::CursorShape kNodeCursor = Qt::CrossCursor;

// The eight handle points on the outer rectangle made 6 pixels smaller, by
// handle number (index 0 unused).
std::array<CPoint, 9> HandlePoints(const CRect& outer)
{
    // With a margin of 6, an outer rectangle from (10, 10) to (110, 60) becomes (16, 16) to (104,
    // 54). The middles are x = 60 and y = 35, so handle 1 lies at (60, 16) and handle 8 at (104,
    // 54).
    CRect r(outer);
    r.DeflateRect(CDrawScreen::kFrameMargin, CDrawScreen::kFrameMargin);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    // The order fixes the handle numbers used throughout: 1 top, 2 bottom, 3 left, 4 right, then
    // the corners 5 top left, 6 top right, 7 bottom left and 8 bottom right. HandleCursor and
    // StretchMove rely on the same numbers.
    return {CPoint(0, 0),         CPoint(mx, r.top),    CPoint(mx, r.bottom), CPoint(r.left, my), CPoint(r.right, my),
            CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.left, r.bottom), CPoint(r.right, r.bottom)};
}

// Handles 5 and 8 lie on the diagonal from top left to bottom right; the default serves 6 and 7 on
// the other one.
Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 2: return Qt::SizeVerCursor;
    case 3:
    case 4: return Qt::SizeHorCursor;
    case 5:
    case 8: return Qt::SizeFDiagCursor;
    default: return Qt::SizeBDiagCursor;
    }
}

// A product taken to the nearest whole number with halves going up; negative
// products are truncated towards zero.
int RoundProduct(double value) { return value < 0 ? static_cast<int>(value) : static_cast<int>(value + 0.5); }

// Positions are stored as unsigned 16-bit values. A bare cast would turn -12 into 65524 and throw
// the object to the far side; clamping gives 0, and 70000 becomes 65535.
WORD ToCoordinate(int v) { return static_cast<WORD>(std::clamp(v, 0, 0xFFFF)); }

}  // namespace

// Hands out a reference to one function shared by every view, so assigning to it replaces how the
// view's dialogs are run. The default shows the dialog modally and reports whether it was
// accepted.
std::function<bool(QDialog&)>& CVistrelPanelView::DialogRunner()
{
    static std::function<bool(QDialog&)> runner = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    return runner;
}

bool CVistrelPanelView::AnyDisplayMode() const { return m_pFrame && m_pFrame->AnyDisplayMode(); }

// True only with a document that is writable and whose panel type is known; OnInitialUpdate sets
// both flags. Because it also tests the document pointer, code behind this check may use m_pDoc
// directly.
bool CVistrelPanelView::Editable() const { return m_pDoc && !m_pDoc->m_bReadOnly && m_pDoc->m_bPanelKnown; }

// Turns a mouse position in the viewport into face coordinates. At (50, 40) with the view scrolled
// by (100, 20) the face point is (150, 60); on a display at (80, 20) that is display point (70,
// 40).
CPoint CVistrelPanelView::ViewPoint(const QPoint& client) const
{
    return CPoint(client.x() + horizontalScrollBar()->value(), client.y() + verticalScrollBar()->value());
}

// Paints before returning instead of waiting for the event loop, so that the picture keeps up with
// the pointer during a drag.
void CVistrelPanelView::PaintNow() { viewport()->repaint(ToViewport(DisplayRect())); }

// Mouse moves call this all the time, so the cursor is set only when its shape really changes.
void CVistrelPanelView::SetCursorShape(Qt::CursorShape shape)
{
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// Expects a face point, as the objects' rectangles are in face coordinates, and counts the right
// and bottom edges as inside. The search does not stop at the first match: where two objects
// overlap, the later one in the list wins. The rectangles are recorded by a redraw, so a new
// object can be hit only after one.
CWinObjData* CVistrelPanelView::HitTest(CPoint viewPoint) const
{
    CKSScreenRec* screen = Screen();
    if (!screen)
        return nullptr;
    CWinObjData* hit = nullptr;
    for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;) {
        auto* object = dynamic_cast<CWinObjData*>(screen->m_Objects.GetNext(pos));
        if (!object)
            continue;
        const CRect& r = object->m_Rect;
        if (viewPoint.x >= r.left && viewPoint.x <= r.right && viewPoint.y >= r.top && viewPoint.y <= r.bottom)
            hit = object;
    }
    return hit;
}

// The index counts graphic objects alone. The decrement stands after the null test so that other
// operations use up no number: in a list of a plain operation, A and B, index 1 gives B. Null is
// returned for a negative or too large index.
CWinObjData* CVistrelPanelView::GetObjectAt(int index) const
{
    CKSScreenRec* screen = Screen();
    if (!screen || index < 0)
        return nullptr;
    for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
        if (auto* object = dynamic_cast<CWinObjData*>(screen->m_Objects.GetNext(pos)); object && index-- == 0)
            return object;
    return nullptr;
}

// Changes both values in place, or neither when snapping is off. Callers pass display coordinates,
// so the grid starts at the display's corner and not at the face's.
void CVistrelPanelView::SnapToGrid(int& x, int& y) const
{
    if (!m_Grid.snap)
        return;
    x = SnapCoordinate(x, m_Grid.spacing);
    y = SnapCoordinate(y, m_Grid.spacing);
}

// Looks for a node of the selected shape or line near a display point. On a hit it also stores the
// node's index in m_nGrabNode, which the node drag then uses; the first matching node wins.
bool CVistrelPanelView::HitNode(CPoint displayPoint)
{
    if (!m_pSelected || (m_pSelected->m_eOpCode != COperationObj::eWinShape &&
                         m_pSelected->m_eOpCode != COperationObj::eWinLine))
        return false;
    CWinPropNodes* nodes = NodesOf(m_pSelected);
    // The count is capped at the size of the node array, so a larger stored count cannot lead the
    // loop past its end.
    const int count = nodes ? std::min<int>(nodes->m_wNumNodes, CWinPropNodes::kMaxNodes) : 0;
    for (int i = 0; i < count; ++i) {
        // Nodes are stored relative to the object's origin. With the origin at x = 100 a node at
        // 20 lies at 120 and is hit from 116 to 124.
        const int x = m_pSelected->m_wX + static_cast<int>(nodes->m_Nodes[static_cast<size_t>(i)].x);
        const int y = m_pSelected->m_wY + static_cast<int>(nodes->m_Nodes[static_cast<size_t>(i)].y);
        if (std::abs(displayPoint.x - x) < 5 && std::abs(displayPoint.y - y) < 5) {
            m_nGrabNode = i;
            return true;
        }
    }
    return false;
}

// The recorded rectangle includes the selection margin and the pen, which are taken off again to
// get the object's own area. With a margin of 6 and a pen of 2 each side moves in by 8, so (10,
// 10) to (110, 60) becomes (18, 18) to (102, 52). Null gives an empty rectangle.
CRect CVistrelPanelView::GetEditRect(CWinObjData* object) const
{
    if (!object)
        return CRect();
    CRect r(object->m_Rect);
    const int pen = object->IsUsedProp(&object->m_PropPen) ? object->m_PropPen.m_nThickness : 0;
    r.DeflateRect(CDrawScreen::kFrameMargin + pen, CDrawScreen::kFrameMargin + pen);
    return r;
}

// Matches within a square of 9 x 9 pixels, 4 to each side of the handle.
bool CVistrelPanelView::NearPoint(CPoint point, CPoint handle)
{
    return std::abs(point.x - handle.x) <= 4 && std::abs(point.y - handle.y) <= 4;
}

// Takes the new edges in face coordinates, turns them into display coordinates, snaps them and
// writes the size into the property that belongs to the object's kind. The position is written
// last, and then the old and new areas are redrawn. Edges that are crossed or less than 2 pixels
// apart leave the object as it is.
void CVistrelPanelView::StretchObject(CWinObjData* object, int left, int top, int right, int bottom)
{
    if (!object || right - left < 2 || bottom - top < 2)
        return;
    // Both old rectangles are copied before anything changes: the first gives the scale for shapes
    // and lines, the second the area the object is about to leave.
    const CRect old = GetEditRect(object);
    const CRect oldOuter = object->m_Rect;
    const CRect display = DisplayRect();
    int l = left - display.left, t = top - display.top, r = right - display.left, b = bottom - display.top;
    SnapToGrid(l, t);
    SnapToGrid(r, b);
    // The position is unsigned: an edge dragged past the display's left or top stops there.
    l = std::max(l, 0);
    t = std::max(t, 0);
    // The smallest size holds after snapping too: a grid step could otherwise
    // take the object down to nothing.
    const int width = r - l, height = b - t;
    if (width < 2 || height < 2)
        return;
    // The size fields are 16 bits wide, so larger values are cut to 65535 instead of wrapping
    // round.
    const WORD w = static_cast<WORD>(std::min(width, 0xFFFF)), h = static_cast<WORD>(std::min(height, 0xFFFF));
    bool placed = true;
    switch (object->m_eOpCode) {
    case COperationObj::eWinBitmap: {
        auto& p = static_cast<CWinObjBitmap*>(object)->m_PropBitmap;
        p.m_nWidth = w;
        p.m_nHeight = h;
        break;
    }
    case COperationObj::eWinTrend: {
        auto& p = static_cast<CWinObjTrend*>(object)->m_PropTrend;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinButton: {
        auto& p = static_cast<CWinObjButton*>(object)->m_PropButton;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinBarGraph: {
        auto& p = static_cast<CWinObjBarGraph*>(object)->m_PropBarGraph;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinRect: {
        auto& p = static_cast<CWinObjRect*>(object)->m_PropRect;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinEllipse: {
        auto& p = static_cast<CWinObjEllipse*>(object)->m_PropEllipse;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinArc: {
        auto& p = static_cast<CWinObjArc*>(object)->m_PropArc;
        p.m_wWidth = w;
        p.m_wHeight = h;
        break;
    }
    case COperationObj::eWinDyn2Bitmap: {
        auto& p = static_cast<CWinObjDyn2Bitmap*>(object)->m_PropDyn2Bitmap;
        p.m_nWidth = w;
        p.m_nHeight = h;
        break;
    }
    case COperationObj::eWinDyn16Bitmap: {
        auto& p = static_cast<CWinObjDyn16Bitmap*>(object)->m_PropDyn16Bitmap;
        p.m_nWidth = w;
        p.m_nHeight = h;
        break;
    }
    case COperationObj::eWinShape:
    case COperationObj::eWinLine: {
        CWinPropNodes* nodes = NodesOf(object);
        // Shapes and lines have no size field, so their nodes are scaled. Going from 100 to 150
        // pixels wide gives a factor of 1.5 and moves a node from 40 to 60. An upright or level
        // line can have an old width or height of 0, and dividing by 1 instead avoids a division
        // by zero.
        const double sx = static_cast<double>(width) / (old.Width() ? old.Width() : 1);
        const double sy = static_cast<double>(height) / (old.Height() ? old.Height() : 1);
        const int count = std::min<int>(nodes->m_wNumNodes, CWinPropNodes::kMaxNodes);
        for (int i = 0; i < count; ++i) {
            nodes->m_Nodes[static_cast<size_t>(i)].x = static_cast<float>(nodes->m_Nodes[static_cast<size_t>(i)].x * sx);
            nodes->m_Nodes[static_cast<size_t>(i)].y = static_cast<float>(nodes->m_Nodes[static_cast<size_t>(i)].y * sy);
        }
        break;
    }
    // A kind with no size to set here keeps its position too, otherwise pulling its left or top
    // edge would move it.
    default: placed = false; break;
    }
    if (placed) {
        object->m_wX = static_cast<WORD>(l);
        object->m_wY = static_cast<WORD>(t);
    }
    if (CDrawScreen* draw = Renderer())
        RedrawChangedObject(*draw, Screen(), object, oldOuter, {oldOuter});
    InvalidateDisplay();
    PaintNow();
}

// Has three outcomes. A press on the object already framed begins a gesture, a press on another
// object selects it and may begin a move, and null clears the selection. Because selecting reads
// the object's recorded rectangle, a new object needs a redraw before it comes here.
void CVistrelPanelView::SelectAt(CWinObjData* object, CPoint viewPoint, bool right)
{
    const CRect display = DisplayRect();
    const CPoint displayPoint(viewPoint.x - display.left, viewPoint.y - display.top);
    // A read-only window selects but starts no gesture.
    const bool gestures = Editable();
    if (object && object == m_pBanding) {
        if (!gestures)
            return;
        // A move is assumed first; a node or a stretch handle under the pointer replaces it below.
        // Nodes are tested before handles, so a node wins where both lie together.
        if (!right) {
            m_EditMode = EditMove;
            // Keeps the pointer's distance from the object's origin, so the object does not jump
            // to the pointer. Grabbed at (130, 60) with its origin at (100, 50), the offset is
            // (30, 10), and moving to (150, 80) puts the origin at (120, 70).
            m_GrabOffset = CPoint(displayPoint.x - object->m_wX, displayPoint.y - object->m_wY);
        }
        if (HitNode(displayPoint)) {
            m_EditMode = EditNodeDrag;
            return;
        }
        if (!object->StretchInEditor())
            return;
        const std::array<CPoint, 9> handles = HandlePoints(object->m_Rect);
        int grabbed = 0;
        // The loop has no break, so the last match counts. On an object so small that handles
        // overlap, a side handle therefore beats a corner.
        for (int h : {5, 7, 6, 8, 1, 2, 3, 4})
            if (NearPoint(viewPoint, handles[static_cast<size_t>(h)]))
                grabbed = h;
        if (grabbed) {
            m_nGrabHandle = grabbed;
            m_EditMode = EditStretch;
        }
        return;
    }
    CDrawScreen* draw = Renderer();
    if (object) {
        if (m_pBanding)
            PaintNow();
        if (m_pDoc)
            m_pDoc->m_pCurrentObject = object;
        if (m_pFrame)
            m_pFrame->UpdateAttributeBar(object);
        if (IsSheetOpen())
            m_nEditKind = static_cast<int>(object->m_eOpCode);
        // A negative ratio means not measured; StretchMove takes it from the object at the first
        // stretch step.
        m_dAspect = -1.0;
        m_pSelected = object;
        m_pBanding = object;
        if (draw) {
            draw->SetSelected(object);
            draw->Redraw(Screen());
        }
        // The open sheet follows the selection.
        if (IsSheetOpen())
            OnProperties();
        InvalidateDisplay();
        PaintNow();
        // The press that selects an object can go straight on as a drag, without a second click.
        if (!right && gestures) {
            m_EditMode = EditMove;
            m_GrabOffset = CPoint(displayPoint.x - object->m_wX, displayPoint.y - object->m_wY);
        }
        return;
    }
    if (m_pFrame)
        m_pFrame->UpdateAttributeBar(nullptr);
    if (draw && m_pSelected) {
        draw->SetSelected(nullptr);
        draw->Redraw(Screen());
    }
    m_pSelected = nullptr;
    m_pBanding = nullptr;
    m_dAspect = -1.0;
    m_GrabOffset = CPoint(0, 0);
    InvalidateDisplay();
    PaintNow();
}

// The common ending for changes to the object list or its order: the summary and modified mark are
// brought up to date, the background is redrawn at once and the full redraw is queued.
void CVistrelPanelView::ObjectsChanged()
{
    if (!m_pDoc)
        return;
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
    if (CDrawScreen* draw = Renderer())
        draw->RedrawBackground(DisplayRect());
    InvalidateDisplay();
    PostRefreshPanel();
}

void CVistrelPanelView::OnOrder(EOrderMove move)
{
    if (!m_pSelected || !m_pDoc || !Editable() || AnyDisplayMode())
        return;
    m_pDoc->ChangeOrder(m_pSelected, move);
    ObjectsChanged();
}

// The caller makes sure that a framed object exists. Pointer and grab offset are both snapped, so
// the new origin is the difference of two snapped values and does not carry the odd pixels of
// where the object was grabbed. A result below 0 stops at the display's left or top edge.
void CVistrelPanelView::MoveSelected(CPoint displayPoint)
{
    CWinObjData* object = m_pBanding;
    SetCursorShape(Qt::SizeAllCursor);
    SnapToGrid(displayPoint.x, displayPoint.y);
    SnapToGrid(m_GrabOffset.x, m_GrabOffset.y);
    const int x = std::max(0, displayPoint.x - m_GrabOffset.x);
    const int y = std::max(0, displayPoint.y - m_GrabOffset.y);
    // With a renderer the position is handed over together with the redraw, so the object's old
    // place can be dealt with. Without one the fields are set directly.
    if (CDrawScreen* draw = Renderer()) {
        MoveObjectRedraw(*draw, Screen(), object, ToCoordinate(x), ToCoordinate(y));
    } else {
        object->m_wX = ToCoordinate(x);
        object->m_wY = ToCoordinate(y);
    }
    InvalidateDisplay();
    PaintNow();
}

// Starts from the object's present edges and replaces those that the grabbed handle moves;
// StretchObject then checks and applies them. With Shift held, a corner keeps the object's
// proportions.
void CVistrelPanelView::StretchMove(CPoint viewPoint, bool shift)
{
    CWinObjData* object = m_pSelected;
    if (!object)
        return;
    const CRect r = GetEditRect(object);
    // The ratio is measured once and kept until a new selection resets it. Measuring it at every
    // step would let the rounding to whole pixels add up and slowly change the proportions.
    if (m_dAspect < 0)
        m_dAspect = r.Height() ? static_cast<double>(r.Width()) / r.Height() : 1.0;
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int px = viewPoint.x, py = viewPoint.y;
    SetCursorShape(HandleCursor(m_nGrabHandle));
    switch (m_nGrabHandle) {
    case 1: top = py; break;
    case 2: bottom = py; break;
    case 3: left = px; break;
    case 4: right = px; break;
    case 5:
    case 6:
    case 7:
    case 8: {
        // The corner number says which edges move: 5 and 6 are the upper corners, 5 and 7 the left
        // ones.
        const bool upper = m_nGrabHandle == 5 || m_nGrabHandle == 6;
        const bool leftSide = m_nGrabHandle == 5 || m_nGrabHandle == 7;
        (upper ? top : bottom) = py;
        if (!shift) {
            (leftSide ? left : right) = px;
            break;
        }
        // With Shift the height follows the pointer and the width is worked out from it. For
        // handle 8 with a ratio of 2.0, a top of 100 and the pointer at y = 150, the width is 100,
        // so a left edge at 50 puts the right edge at 150.
        const int w = RoundProduct((upper ? bottom - py : py - top) * m_dAspect);
        if (leftSide)
            left = right - w;
        else
            right = left + w;
        // Drops the step if the calculated edge would lie left of the face.
        if ((leftSide ? left : right) < 0)
            return;
        break;
    }
    default: return;
    }
    StretchObject(object, left, top, right, bottom);
}

// Outside the display the move only tracks keys and shows a position of question marks. Inside it
// the edit mode decides: idle picks a cursor, the other modes carry their gesture one step
// further. The status panes are updated last, after the object may have moved.
void CVistrelPanelView::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint viewPoint = ViewPoint(event->position().toPoint());
    const CRect display = DisplayRect();
    CString text = " ?,? ";
    if (!display.PtInRect(viewPoint)) {
        if (!AnyDisplayMode() && m_pInfo) {
            // Keys are numbered from 1 so that 0 can mean that the pointer is on none.
            int key = 0;
            for (int i = 0; i < m_pInfo->m_arrKeyRects.GetSize(); ++i)
                if (CRect(m_pInfo->m_arrKeyRects[i]).PtInRect(viewPoint))
                    key = i + 1;
            SetHotKey(key);
        }
        if (m_pFrame)
            m_pFrame->ShowMousePos(text);
        return;
    }
    SetHotKey(0);
    const CPoint displayPoint(viewPoint.x - display.left, viewPoint.y - display.top);
    // The snapped copy serves the status text and the node drag. The move, stretch and preview
    // steps get unsnapped points, because they snap for themselves.
    CPoint snapped = displayPoint;
    SnapToGrid(snapped.x, snapped.y);
    text.Format(" Cursor=%d,%d ", snapped.x, snapped.y);
    CWinObjData* hovered = nullptr;
    switch (m_EditMode) {
    case EditIdle: {
        hovered = HitTest(viewPoint);
        // Handles and nodes react only on the framed object, so others get a plain pointing hand,
        // or the display mode's cursor while such a mode is on.
        if (!hovered || hovered != m_pBanding) {
            SetCursorShape(AnyDisplayMode() ? kDisplayModeCursor : (hovered ? Qt::PointingHandCursor : Qt::ArrowCursor));
            break;
        }
        Qt::CursorShape shape = Qt::SizeAllCursor;
        if (HitNode(displayPoint)) {
            shape = kNodeCursor;
        } else if (hovered->StretchInEditor()) {
            const std::array<CPoint, 9> handles = HandlePoints(hovered->m_Rect);
            for (int h : {1, 2, 3, 4, 5, 8, 7, 6})
                if (NearPoint(viewPoint, handles[static_cast<size_t>(h)]))
                    shape = HandleCursor(h);
        }
        SetCursorShape(shape);
        break;
    }
    case EditMove:
        // The frame can have gone while the mode was still set, as switching on a display mode
        // clears it; the move then simply ends.
        if (!m_pBanding)
            m_EditMode = EditIdle;
        else
            MoveSelected(displayPoint);
        break;
    case EditPlace: PlacePreview(displayPoint); break;
    case EditFirstNode:
    case EditMoreNodes: SetCursorShape(kNodeCursor); break;
    case EditNodeDrag: {
        SetCursorShape(kNodeCursor);
        CWinPropNodes* nodes = NodesOf(m_pSelected);
        if (!nodes || m_nGrabNode >= std::min<int>(nodes->m_wNumNodes, CWinPropNodes::kMaxNodes))
            break;
        // The node is stored relative to the origin, which AdjustNodes may then shift. With the
        // origin at x = 50 and the pointer at 40 the node becomes -10; the origin then moves to 40
        // and the node to 0. The next step must therefore read the origin afresh.
        nodes->m_Nodes[static_cast<size_t>(m_nGrabNode)] = {static_cast<float>(snapped.x - m_pSelected->m_wX),
                                                             static_cast<float>(snapped.y - m_pSelected->m_wY)};
        AdjustNodes(m_pSelected);
        InvalidateDisplay();
        if (CDrawScreen* draw = Renderer()) {
            draw->EraseBackground();
            draw->Redraw(Screen());
        }
        PaintNow();
        break;
    }
    case EditStretch: StretchMove(viewPoint, event->modifiers() & Qt::ShiftModifier); break;
    }
    if (m_pFrame) {
        m_pFrame->ShowObjectInfo(m_pSelected, hovered);
        m_pFrame->ShowMousePos(text);
    }
}

// A left press selects, places an object or adds a node, depending on the mode; a right press
// opens the item or key menu. Presses are ignored while a display mode is on.
void CVistrelPanelView::mousePressEvent(QMouseEvent* event)
{
    const CPoint viewPoint = ViewPoint(event->position().toPoint());
    const CRect display = DisplayRect();
    const bool inside = display.PtInRect(viewPoint);
    const CPoint displayPoint(viewPoint.x - display.left, viewPoint.y - display.top);
    if (AnyDisplayMode() || !m_pDoc)
        return;
    if (event->button() == Qt::LeftButton) {
        m_bEmptyClick = false;
        // Relies on the order of the edit modes: those from idle to adding nodes accept a press,
        // while a drag already under way does not start anything new.
        if (!inside || m_EditMode < EditIdle || m_EditMode > EditMoreNodes)
            return;
        SetHotKey(0);
        switch (m_EditMode) {
        case EditIdle: {
            if (event->modifiers() & Qt::ControlModifier)
                return;
            CWinObjData* hit = HitTest(viewPoint);
            // Remembered for the release, which would otherwise mark the document modified after a
            // click that only cleared the selection.
            m_bEmptyClick = hit == nullptr;
            SelectAt(hit, viewPoint, false);
            // An object that is not dragged in the editor goes to the back of the order when
            // clicked, so that it does not cover the objects that can be.
            if (hit && !hit->DragInEditor() && Editable()) {
                m_pDoc->ChangeOrder(hit, OrderToBack);
                ObjectsChanged();
            }
            break;
        }
        case EditPlace:
        case EditFirstNode:
        case EditMoreNodes:
            // Made read-only while an object waited for its click: nothing is
            // placed, and the placing is over.
            if (!Editable())
                EndGesture();
            else if (m_EditMode == EditPlace)
                PlaceObject(viewPoint, displayPoint);
            else
                PlaceNode(displayPoint);
            break;
        default: break;
        }
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    if (inside && m_EditMode == EditIdle) {
        m_nEditKind = 0;
        CWinObjData* hit = HitTest(viewPoint);
        SelectAt(hit, viewPoint, true);
        if (hit) {
            m_pDoc->m_pCurrentObject = hit;
            m_nEditKind = static_cast<int>(hit->m_eOpCode);
            m_dAspect = -1.0;
            // Nothing the item menu offers acts on a read-only window.
            if (Editable())
                PostContextMenu();
        }
    } else if (!inside && m_nHotKey > 0 && Editable()) {
        m_nEditKind = 9;
        // The key index counts from 0 while the hot key counts from 1, so hot key 3 becomes index
        // 2.
        m_nKeyIndex = m_nHotKey - 1;
        PostContextMenu();
    }
}

// Ends a move, node drag or stretch. The placing modes are left alone, since node entry goes on
// over several clicks. The summary is brought up to date here because the drag steps themselves do
// not do it.
void CVistrelPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || AnyDisplayMode() || !m_pDoc)
        return;
    const CPoint viewPoint = ViewPoint(event->position().toPoint());
    if (DisplayRect().PtInRect(viewPoint)) {
        if (m_EditMode == EditMove) {
            m_EditMode = EditIdle;
            if (m_pSelected && !m_pSelected->DragInEditor()) {
                m_pDoc->ChangeOrder(m_pSelected, OrderToBack);
                ObjectsChanged();
            }
        } else if (m_EditMode == EditNodeDrag || m_EditMode == EditStretch) {
            m_EditMode = EditIdle;
        }
    }
    // A read-only window changed nothing to report, nor did a click on an empty
    // spot, which only took the selection away.
    const bool emptyClick = m_bEmptyClick;
    m_bEmptyClick = false;
    if (!Editable())
        return;
    m_pDoc->UpdateSummary();
    if (!emptyClick)
        m_pDoc->SetModified();
}

// On an idle view the first click has already selected the object, so its properties open. During
// node entry it ends the object: the first click added its node, and the second arrives here
// instead of as a press, so it adds no extra one.
void CVistrelPanelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || AnyDisplayMode() || !Editable())
        return;
    if (m_EditMode == EditIdle && m_pSelected) {
        m_nEditKind = static_cast<int>(m_pSelected->m_eOpCode);
        OnProperties();
        return;
    }
    if (m_EditMode != EditMoreNodes || !m_pSelected)
        return;
    SetCursorShape(kNodeCursor);
    EndGesture();
}

void CVistrelPanelView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Unlike a press, the arrows move the selected object also while a display
    // mode is on: the object is redrawn where it goes.
    if (arrow && m_pSelected && Editable()) {
        const CRect display = DisplayRect();
        // A held key arrives as one press with its repeat count.
        const int count = std::max(1, event->count());
        WORD& x = m_pSelected->m_wX;
        WORD& y = m_pSelected->m_wY;
        // A step that would leave the display is refused as a whole and not shortened: from x = 3
        // a count of 5 to the left changes nothing. The sums are made in int, so they can go below
        // 0 before being tested. To the right and down only the origin must stay inside; the
        // object's body may reach past the edge.
        switch (key) {
        case Qt::Key_Left:
            if (x - count >= 0)
                x = static_cast<WORD>(x - count);
            break;
        case Qt::Key_Up:
            if (y - count >= 0)
                y = static_cast<WORD>(y - count);
            break;
        case Qt::Key_Right:
            if (x + count < display.Width())
                x = static_cast<WORD>(x + count);
            break;
        default:
            if (y + count < display.Height())
                y = static_cast<WORD>(y + count);
            break;
        }
        m_pDoc->UpdateSummary();
        m_pDoc->SetModified();
        if (CDrawScreen* draw = Renderer()) {
            draw->RedrawBackground(display);
            draw->Redraw(Screen());
        }
        InvalidateDisplay();
        PaintNow();
        return;  // the object moved, not the scroll bars
    }
    // In a display mode, or with nothing selected, Delete goes on to the scroll area like other
    // unused keys.
    if (key == Qt::Key_Delete && !AnyDisplayMode() && m_pSelected && Editable()) {
        DeleteSelected();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- Placing objects ------------------------------------------------------------

CWinObjData* CVistrelPanelView::Template(COperationObj::EOpCode kind)
{
    // One template per kind is made on demand and kept, so changes to its properties last for
    // later objects of that kind. The map owns the templates; callers borrow the pointer and must
    // not delete it. A kind without a graphic class gives null and stores nothing.
    auto it = m_Templates.find(static_cast<int>(kind));
    if (it != m_Templates.end())
        return it->second.get();
    CWinObjData* made = nullptr;
    switch (kind) {
    case COperationObj::eWinStaticText: made = new CWinObjStaticText; break;
    case COperationObj::eWinPointInfo: made = new CWinObjPointInfo; break;
    case COperationObj::eWinBitmap: made = new CWinObjBitmap; break;
    case COperationObj::eWinTrend: made = new CWinObjTrend; break;
    case COperationObj::eWinMeter: made = new CWinObjMeter; break;
    case COperationObj::eWinButton: made = new CWinObjButton; break;
    case COperationObj::eWinAlarm: made = new CWinObjAlarm; break;
    case COperationObj::eWinBarGraph: made = new CWinObjBarGraph; break;
    case COperationObj::eWinShape: made = new CWinObjShape; break;
    case COperationObj::eWinLine: made = new CWinObjLine; break;
    case COperationObj::eWinRect: made = new CWinObjRect; break;
    case COperationObj::eWinEllipse: made = new CWinObjEllipse; break;
    case COperationObj::eWinDyn2Bitmap: made = new CWinObjDyn2Bitmap; break;
    case COperationObj::eWinDyn16Bitmap: made = new CWinObjDyn16Bitmap; break;
    case COperationObj::eWinThumbnail: made = new CWinObjThumbnail; break;
    case COperationObj::eWinWebBrowser: made = new CWinObjWebBrowser; break;
    case COperationObj::eWinArc: made = new CWinObjArc; break;
    default: return nullptr;
    }
    m_Templates[static_cast<int>(kind)].reset(made);
    return made;
}

// Only arms the mode: moves then show a preview and the next left press in the display places the
// object. The movement display is switched off in both the renderer and the frame, which each hold
// a flag for it.
void CVistrelPanelView::BeginPlace(COperationObj::EOpCode kind)
{
    m_PlaceKind = kind;
    m_EditMode = EditPlace;
    if (CDrawScreen* draw = Renderer())
        draw->m_bShowMovement = 0;
    if (m_pFrame)
        m_pFrame->m_bShowMovement = false;
}

// Arms node entry: the first press creates the object, later presses add nodes and a double click
// finishes.
void CVistrelPanelView::BeginPlaceNodes(COperationObj::EOpCode kind)
{
    m_PlaceKind = kind;
    m_EditMode = EditFirstNode;
    if (CDrawScreen* draw = Renderer())
        draw->m_bShowMovement = 0;
    if (m_pFrame)
        m_pFrame->m_bShowMovement = false;
}

// Returns a new object that the caller owns, or null for a kind without a template. Thumbnails and
// web browsers have templates but are refused here, so they cannot be placed by a click.
CWinObjData* CVistrelPanelView::MakeFromTemplate(CPoint displayPoint)
{
    CWinObjData* model = Template(m_PlaceKind);
    if (!model || m_PlaceKind == COperationObj::eWinThumbnail || m_PlaceKind == COperationObj::eWinWebBrowser)
        return nullptr;
    SnapToGrid(displayPoint.x, displayPoint.y);
    int x = displayPoint.x, y = displayPoint.y;
    // Text is placed above the pointer by its offset, so its y is snapped again after the shift.
    // The x is already snapped and must stay, so a throwaway copy fills the other argument.
    if (const int offset = TextOffset(model)) {
        int unused = x;
        y -= offset;
        SnapToGrid(unused, y);
    }
    // Near the top a text above the pointer would wrap round to the bottom.
    CWinObjData* object = CopyObject(model, ToCoordinate(x), ToCoordinate(y));
    if (auto* meter = dynamic_cast<CWinObjMeter*>(object)) {
        // The meter takes only its property's kind and flags from the template.
        CWinObjMeter fresh;
        // The meter's property is first replaced by a default one, then the assignment through the
        // base class puts back just the header part copied from the template.
        const CWinElementProperty& header = static_cast<CWinObjMeter*>(model)->m_PropMeter;
        meter->m_PropMeter = fresh.m_PropMeter;
        static_cast<CWinElementProperty&>(meter->m_PropMeter) = header;
    }
    return object;
}

void CVistrelPanelView::PlacePreview(CPoint displayPoint)
{
    const bool text = m_PlaceKind == COperationObj::eWinStaticText || m_PlaceKind == COperationObj::eWinPointInfo;
    SetCursorShape(text ? Qt::IBeamCursor : Qt::DragCopyCursor);
    if (m_PlaceKind == COperationObj::eWinMeter)
        return;
    // The preview is never added to the screen's list: it is built for a single drawing and
    // destroyed on return, and the next move builds another.
    std::unique_ptr<CWinObjData> preview(MakeFromTemplate(displayPoint));
    CDrawScreen* draw = Renderer();
    if (!preview || !draw)
        return;
    draw->DrawSelected(Screen(), preview.get(), true);
    PaintNow();
}

void CVistrelPanelView::AppendObject(CWinObjData* object)
{
    // The list takes the object at its end, where HitTest prefers it over older objects in the
    // same place.
    if (CKSScreenRec* screen = Screen())
        screen->m_Objects.AddTail(object);
}

void CVistrelPanelView::PlaceObject(CPoint viewPoint, CPoint displayPoint)
{
    CWinObjData* object = MakeFromTemplate(displayPoint);
    if (!object || !Screen()) {
        // Nothing has taken the object yet, so it is freed here; deleting null does no harm.
        delete object;
        return;
    }
    // Placing ends before the selection, because SelectAt then starts a move: with the button
    // still held, the new object can be dragged straight on.
    m_EditMode = EditIdle;
    AppendObject(object);
    if (CDrawScreen* draw = Renderer())
        draw->Redraw(Screen());  // records the new object's frame, which SelectAt and hit tests read
    SelectAt(object, viewPoint, false);
    if (CDrawScreen* draw = Renderer())
        draw->GetPointList(Screen());
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
}

// The first press creates the shape or line and puts it on the screen at once; later presses add
// nodes to it while it is already being drawn.
void CVistrelPanelView::PlaceNode(CPoint displayPoint)
{
    if (m_PlaceKind != COperationObj::eWinShape && m_PlaceKind != COperationObj::eWinLine)
        return;
    SetCursorShape(kNodeCursor);
    SnapToGrid(displayPoint.x, displayPoint.y);
    CDrawScreen* draw = Renderer();
    if (m_EditMode == EditFirstNode) {
        CWinObjData* object = m_PlaceKind == COperationObj::eWinShape
                                  ? static_cast<CWinObjData*>(new CWinObjShape(ToCoordinate(displayPoint.x), ToCoordinate(displayPoint.y)))
                                  : new CWinObjLine(ToCoordinate(displayPoint.x), ToCoordinate(displayPoint.y));
        // The object's origin is the clicked point itself, so its first node is (0, 0).
        NodesOf(object)->AddNode(0, 0);
        if (CWinObjData* model = Template(m_PlaceKind))
            object->CopyAllProps(model);
        m_dAspect = -1.0;
        m_pSelected = object;
        if (draw)
            draw->SetSelected(object);
        m_EditMode = EditMoreNodes;
        AppendObject(object);
        if (draw)
            draw->GetPointList(Screen());
    } else {
        if (!m_pSelected || !NodesOf(m_pSelected))
            return;
        // The node is given relative to the present origin. With the origin at (100, 80) a click
        // at (130, 60) adds (30, -20); AdjustNodes then moves the origin up to y = 60 without
        // moving any node on the screen.
        NodesOf(m_pSelected)->AddNode(displayPoint.x - m_pSelected->m_wX, displayPoint.y - m_pSelected->m_wY);
        AdjustNodes(m_pSelected);
    }
    InvalidateDisplay();
    if (draw)
        draw->Redraw(Screen());
    PaintNow();
}

// ---- Insert copy and item grid --------------------------------------------------

void CVistrelPanelView::OnInsertCopy()
{
    if (!m_pSelected || !m_pDoc || !Editable() || AnyDisplayMode() || !Screen())
        return;
    CWinObjData* source = m_pSelected;
    // The copy goes 10 pixels right and down, so that it does not hide exactly over its source.
    const int x = source->m_wX + 10, y = source->m_wY + 10;
    // A text copy near the top stops at 0 rather than wrapping round.
    CWinObjData* copy = CopyObject(source, ToCoordinate(x), ToCoordinate(y - TextOffset(source)));
    if (!copy)
        return;
    AppendObject(copy);
    CDrawScreen* draw = Renderer();
    if (draw)
        draw->Redraw(Screen());  // the copy's frame, for the selection
    const CRect display = DisplayRect();
    // The new copy is not the framed object yet, so this takes the selecting branch of SelectAt,
    // which also starts a move.
    SelectAt(copy, CPoint(display.left + x, display.top + y), false);
    // A copy is placed, not dragged: no gesture is under way afterwards.
    m_EditMode = EditIdle;
    if (draw)
        draw->GetPointList(Screen());
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
}

void CVistrelPanelView::OnInsertItemGrid()
{
    if (!m_pDoc || !Editable() || AnyDisplayMode())
        return;
    SItemGridSettings settings;
    if (m_pFrame)
        settings.Read(m_pFrame->Profile());
    CItemGridDlg dialog(this);
    dialog.SetValues(settings);
    if (!DialogRunner()(dialog))
        return;
    // The accepted settings are saved before looking for a selected object, so they are kept for
    // next time even if nothing gets copied.
    settings = dialog.m_Settings;
    if (m_pFrame)
        settings.Write(m_pFrame->Profile());
    CWinObjData* source = m_pSelected;
    CKSScreenRec* screen = Screen();
    if (!source || !screen)
        return;
    // The wait cursor is a stack in Qt and needs its matching restore at the end; a return added
    // in between would leave it showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CRect display = DisplayRect();
    const CRect outer = source->m_Rect;
    // One renaming object serves the whole loop, so it can carry its count from one copy to the
    // next.
    CItemGridTags tags(settings);
    // Alarms are left out although they may be copied in other ways.
    const bool copies = IsCopyableKind(source->m_eOpCode) && source->m_eOpCode != COperationObj::eWinAlarm;
    for (const POINT& cell :
         ItemGridCells(source->m_wX, source->m_wY, outer.Width(), outer.Height(), settings, m_Grid.snap ? m_Grid.spacing : 0)) {
        if (!copies)
            break;
        // Cells beyond the display (or left of and above it) are left out.
        if (cell.x < 0 || cell.y < 0 || cell.x >= display.Width() || cell.y >= display.Height())
            continue;
        CWinObjData* copy = CopyObject(source, static_cast<WORD>(cell.x), static_cast<WORD>(cell.y));
        tags.Rename(copy, source);
        AppendObject(copy);
    }
    if (CDrawScreen* draw = Renderer())
        draw->GetPointList(screen);
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
    InvalidateDisplay();
    if (CDrawScreen* draw = Renderer())
        draw->Redraw(screen);
    PaintNow();
    QApplication::restoreOverrideCursor();
}

// ---- Display modes, test mode and the grid ----------------------------------------

void CVistrelPanelView::RefreshDisplayMode()
{
    // Shared by the display modes and the grid commands. The bars are cleared first, then the
    // background and the objects are redrawn and painted at once.
    if (m_pFrame) {
        if (CVistrelSummaryBar* summary = m_pFrame->GetSummaryBar())
            summary->hide();
        m_pFrame->UpdateAttributeBar(nullptr);
    }
    InvalidateDisplay();
    if (CDrawScreen* draw = Renderer()) {
        draw->RedrawBackground();
        draw->Redraw(Screen());
    }
    PaintNow();
}

void CVistrelPanelView::OnShowTouchAreas()
{
    CDrawScreen* draw = Renderer();
    // A mode may always be switched off, but switched on only while no other display mode is
    // active.
    if (!draw || !m_pFrame || (!m_pFrame->m_bShowTouchAreas && AnyDisplayMode()))
        return;
    m_pBanding = nullptr;
    // The renderer's flag is toggled and the frame's copy is set from it, so the two cannot drift
    // apart.
    draw->m_bShowTouchAreas = draw->m_bShowTouchAreas ? 0 : 1;
    m_pFrame->m_bShowTouchAreas = draw->m_bShowTouchAreas != 0;
    RefreshDisplayMode();
}

void CVistrelPanelView::OnShowMovement()
{
    CDrawScreen* draw = Renderer();
    if (!draw || !m_pFrame || (!m_pFrame->m_bShowMovement && AnyDisplayMode()))
        return;
    m_pBanding = nullptr;
    draw->m_bShowMovement = draw->m_bShowMovement ? 0 : 1;
    m_pFrame->m_bShowMovement = draw->m_bShowMovement != 0;
    RefreshDisplayMode();
}

void CVistrelPanelView::OnStartTest()
{
    CDrawScreen* draw = Renderer();
    if (!draw || !m_pFrame || AnyDisplayMode())
        return;
    // The view's own flag changes how the timers behave: from now on they keep redrawing, and
    // blinking objects are no longer held in one phase.
    m_bTestMode = true;
    draw->m_bSimulate = 1;
    m_pBanding = nullptr;
    m_pFrame->UpdateAttributeBar(nullptr);
    m_pFrame->m_bTestMode = true;
    // Lets waiting events run before the redraw. Other handlers can be entered here, so the test
    // flags are already set by this point.
    QCoreApplication::processEvents();
    RefreshDisplayMode();
    draw->GetPointList(Screen());
}

// Undoes OnStartTest. It does not ask about display modes, since the test itself may be the active
// one.
void CVistrelPanelView::OnStopTest()
{
    CDrawScreen* draw = Renderer();
    if (!draw || !m_pFrame)
        return;
    m_bTestMode = false;
    draw->m_bSimulate = 0;
    m_pBanding = nullptr;
    m_pFrame->UpdateAttributeBar(nullptr);
    m_pFrame->m_bTestMode = false;
    RefreshDisplayMode();
}

void CVistrelPanelView::OnToggleGrid()
{
    SGrid grid = m_Grid;
    // Steps through the modes in the order 0, 2, 1 and back to 0; any other value also becomes 0.
    grid.mode = grid.mode == 0 ? 2 : grid.mode == 2 ? 1 : 0;
    ApplyGridSettings(grid);
    RefreshDisplayMode();
}

void CVistrelPanelView::OnGridSettings()
{
    SGrid grid = m_Grid;
    CGridSettingsDlg dialog(this);
    dialog.SetValues(grid.spacing, grid.colour, grid.snap, grid.onTop);
    if (DialogRunner()(dialog)) {
        grid.spacing = dialog.m_nSpacing;
        grid.colour = dialog.m_Colour;
        grid.snap = dialog.m_bSnap;
        grid.onTop = dialog.m_bOnTop;
    }
    // Runs after a cancelled dialog as well, where it applies the settings already in force.
    ApplyGridSettings(grid);
    RefreshDisplayMode();
}
