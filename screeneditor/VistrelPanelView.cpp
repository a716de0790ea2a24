// The panel view of VistrelPanelView.h.
#include "VistrelPanelView.h"

#include "VistrelFrame.h"

#include "DrawScreen.h"
#include "qtui/Wnd.h"
#include "VistrelStrings.h"
#include "registry/KSRegAccess.h"
#include "larkpost/UiServices.h"
#include "database/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kTimerRefreshMs = 250;
constexpr int kTimerBlinkMs = 1000;
constexpr COLORREF kHotKeyColour = RGB(255, 255, 0);

}  // namespace

CVistrelPanelView::CVistrelPanelView(CVistrelFrame* frame) : m_pFrame(frame)
{
    setObjectName(QStringLiteral("59648"));  // the class library's first pane id, 0xE900
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

CVistrelPanelView::~CVistrelPanelView()
{
    // The sheet goes first, while everything it could call back into still stands.
    m_pAssociation.reset();
}

bool CVistrelPanelView::OpenModelessSheet(const CString& caption, CEditorPropertyArray* objects, UINT startPage)
{
    if (!m_pAssociation)
        m_pAssociation = EditorSheets().CreateModeless();
    return m_pAssociation && m_pAssociation->Open(caption, objects, &CVistrelPanelView::OnPropertiesApplied, this,
                                                  startPage, CWnd::FromHandle(this));
}

void CVistrelPanelView::SetDocument(CVistrelDoc* doc, SPanelInfo* info)
{
    m_pDoc = doc;
    m_pInfo = info;
}

CDrawScreen* CVistrelPanelView::Renderer() const { return m_pFrame ? &m_pFrame->Renderer() : nullptr; }

CKSScreenRec* CVistrelPanelView::Screen() const { return m_pDoc ? m_pDoc->GetScreen() : nullptr; }

bool CVistrelPanelView::BlinkPhase() const
{
    const CDrawScreen* draw = Renderer();
    return draw && draw->m_bBlinkPhase;
}

CRect CVistrelPanelView::DisplayRect() const { return m_pInfo ? CRect(m_pInfo->m_rcDisplay) : CRect(); }

QSize CVistrelPanelView::ScrollExtent() const
{
    // The whole face, so the keys and the display can always be scrolled to;
    // at least the display itself.
    const CDrawScreen* draw = Renderer();
    const QImage face = draw ? draw->PaintWindow() : QImage();
    const CRect display = DisplayRect();
    return QSize(std::max<int>(face.width(), display.right), std::max<int>(face.height(), display.bottom));
}

void CVistrelPanelView::OnInitialUpdate()
{
    if (!m_pDoc || !m_pInfo)
        return;
    m_PanelType = m_pDoc->GetPanelType();
    m_pDoc->m_bPanelKnown = m_PanelType != EScreenType::eNone;
    m_pDoc->m_bReadOnly = m_pFrame && m_pFrame->IsReadOnlyRecord();

    m_ViewSize = QSize(m_pInfo->m_nColumns * kCellSize, m_pInfo->m_nRows * kCellSize);
    resize(m_ViewSize);
    UpdateScrollBars();
    if (m_pFrame) {
        m_pFrame->SizeForView(m_ViewSize);
        m_pFrame->PlaceSummaryBar();
        m_pFrame->UpdateAttributeBar(nullptr);
    }
    if (!m_Timer1)
        m_Timer1 = startTimer(kTimerRefreshMs);
    if (!m_Timer2)
        m_Timer2 = startTimer(kTimerBlinkMs);
}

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

void CVistrelPanelView::scrollContentsBy(int, int) { viewport()->update(); }

QRect CVistrelPanelView::ToViewport(const CRect& r) const
{
    return QRect(r.left - horizontalScrollBar()->value(), r.top - verticalScrollBar()->value(), r.Width(), r.Height());
}

void CVistrelPanelView::InvalidateDisplay() { viewport()->update(ToViewport(DisplayRect())); }

void CVistrelPanelView::RefreshPanel()
{
    m_bRefreshPosted = false;
    if (CDrawScreen* draw = Renderer()) {
        draw->Redraw(Screen());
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
    QMetaObject::invokeMethod(this, [this] { RefreshPanel(); }, Qt::QueuedConnection);
}

QImage CVistrelPanelView::Picture() const
{
    CDrawScreen* draw = Renderer();
    if (!draw)
        return QImage();
    QImage picture = draw->PaintWindow();
    if (picture.isNull())
        return picture;
    CPixelCanvas canvas(picture);
    if (m_nHotKey > 0 && m_pInfo && m_nHotKey <= m_pInfo->m_arrKeyRects.GetSize()) {
        const CRect k = m_pInfo->m_arrKeyRects[m_nHotKey - 1];
        const SCanvasPen pen{kHotKeyColour, EPenStyle::Solid, 2};
        canvas.Line(k.left, k.top, k.right, k.top, pen);
        canvas.Line(k.right, k.top, k.right, k.bottom, pen);
        canvas.Line(k.right, k.bottom, k.left, k.bottom, pen);
        canvas.Line(k.left, k.bottom, k.left, k.top, pen);
    }
    if (m_pBanding) {
        canvas.SetClip(DisplayRect());
        draw->DrawBandingBox(m_pBanding, &canvas, m_EditMode == EditStretch);
    }
    return picture;
}

void CVistrelPanelView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.drawImage(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), Picture());
}

void CVistrelPanelView::timerEvent(QTimerEvent* event)
{
    CDrawScreen* draw = Renderer();
    if (!draw || (event->timerId() != m_Timer1 && event->timerId() != m_Timer2)) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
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

void CVistrelPanelView::SetHotKey(int key)
{
    if (key == m_nHotKey)
        return;
    for (int k : {m_nHotKey, key})
        if (k > 0 && m_pInfo && k <= m_pInfo->m_arrKeyRects.GetSize()) {
            CRect ring = m_pInfo->m_arrKeyRects[k - 1];
            ring.InflateRect(1, 1);
            viewport()->update(ToViewport(ring));
        }
    m_nHotKey = key;
}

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

void CVistrelPanelView::SelectSummaryObject(COperationObj* object, bool openProperties)
{
    auto* graphic = dynamic_cast<CWinObjData*>(object);
    // An item this editor does not edit (an uploaded screen may hold one) only
    // clears the selection: it never stands in for another object.
    SelectObject(graphic);
    viewport()->setCursor(Qt::PointingHandCursor);
    m_EditMode = EditIdle;
    if (graphic)
        m_nEditKind = static_cast<int>(graphic->m_eOpCode);
    (void)openProperties;  // the property sheets join with the property editors
}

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
    view->m_pDoc->SetModified();
}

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
    if (draw)
        draw->RedrawBackground(DisplayRect());
    InvalidateDisplay();
    PostRefreshPanel();
}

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

CProtocolInfo* CVistrelPanelView::GetProtocolInfo(const char* panel, const char* device, void* context,
                                                  SProtocolInfo* info, DWORD* flags)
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
        *flags = static_cast<DWORD>(query.flags);
    return query.info;
}

void CVistrelPanelView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The view is the frame's own window area: F1 here asks for the editor's help.
    if (m_pFrame)
        m_pFrame->EditorFocused();
}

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

void CVistrelPanelView::SyncMoveBases()
{
    if (!m_pSelected)
        return;
    if (m_pSelected->IsUsedProp(&m_pSelected->m_PropMove_X))
        m_pSelected->m_PropMove_X.m_BasePos = m_pSelected->m_wX;
    if (m_pSelected->IsUsedProp(&m_pSelected->m_PropMove_Y))
        m_pSelected->m_PropMove_Y.m_BasePos = m_pSelected->m_wY;
}
