// The point sheet's view: the grid window over the point store, paging by its own
// scroll bar, the selection in point numbers, the frame's commands, printing.
#include "GridView.h"

#include "../ClipboardData.h"
#include "../FWGridDoc.h"
#include "../GridellaStrings.h"
#include "../GridellaViewStrings.h"
#include "../PointSheet.h"
#include "../PointStore.h"
#include "FWGridFrame.h"
#include "GridClipboard.h"
#include "GridFindDlg.h"
#include "GridPrint.h"
#include "GridSortDlg.h"
#include "GridWidget.h"
#include "CellSheets.h"
#include "GridellaGuiStrings.h"
#include "InPlaceEdit.h"
#include "ValidationResultsDlg.h"
#include "database/KSDB.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "toolmere/MessagePump.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <new>

namespace {

// Shows a window of the point store in a grid with a fixed number of rows and handles its cursor,
// selection, commands and printing. Grid row r shows store index m_nPageTop + r - 1, while the
// selection is kept in 1-based point numbers, m_nPageTop + r, so it survives paging. InitialUpdate
// builds the sheet model and loads the store before the event handlers do anything. Code that
// moves the grid cursor itself mutes the grid's events with CTrackingOff and, once tracking is
// back on, usually calls OnEnterCell to refresh the current point, editors and command states.
COLORREF SystemColour(QPalette::ColorRole role)
{
    const QColor colour = QApplication::palette().color(role);
    return RGB(colour.red(), colour.green(), colour.blue());
}

bool IsTextColumnTitle(UINT title)
{
    return title == IDS_COL_DESCRIPTION || title == IDS_COL_TAG || title == IDS_COL_ADDRESS || title == IDS_COL_BITLEN;
}

// Cursor moves the view makes itself raise grid events that must be ignored.
class CTrackingOff {
public:
    // Restores the earlier value and not simply true, so the guards nest: RefreshGrid's own guard
    // inside Empty's leaves tracking off until Empty's ends.
    explicit CTrackingOff(bool& tracking) : m_tracking(tracking), m_was(tracking) { m_tracking = false; }
    ~CTrackingOff() { m_tracking = m_was; }

private:
    bool& m_tracking;
    bool m_was;
};

// Pixels beyond the grid's edge from which a dragged selection moves by pages instead of lines.
constexpr int kPagingDistance = 20;
// Serves twice: the width kept free at the right for the scroll bar and the height of the progress
// bar at the bottom.
constexpr int kBarRoom = 20;
constexpr int kBarWidth = 17;
// A COLORREF holds red in its low byte, so 255 is full red.
constexpr COLORREF kFoundColour = 255;

}  // namespace

// ---- progress ---------------------------------------------------------------------------

void CQtSheetProgress::SetRange32(int low, int high)
{
    m_pBar->setRange(low, high);
    Show(low);
}

void CQtSheetProgress::StepIt()
{
    // The control wraps round at its end, as the progress control does.
    int next = GetPos() + m_nStep;
    // With a range of 0 to 100 and a step of 10, position 95 goes to 105, which is shown as 5.
    Show(next > m_pBar->maximum() ? m_pBar->minimum() + (next - m_pBar->maximum()) : next);
}

void CQtSheetProgress::SetPos(int pos) { Show(pos); }

// A position held back by Show counts as the current one; otherwise StepIt would lose the steps
// taken between two drawings.
int CQtSheetProgress::GetPos() const { return m_bPending ? m_nPending : m_pBar->value(); }

bool CQtSheetProgress::ShowsNextStep() const { return !m_drawn.isValid() || m_drawn.elapsed() >= kFrameMs; }

// Limits how often the bar is drawn: a position that comes within kFrameMs of the last drawing is
// kept, and a timer draws the newest one kept. The timer fires when events are processed, so in a
// busy loop the next Show after the interval does the drawing.
void CQtSheetProgress::Show(int pos)
{
    if (ShowsNextStep()) {
        Draw(pos);
        return;
    }
    m_nPending = pos;
    if (std::exchange(m_bPending, true))
        return;
    const auto wait = std::max<qint64>(0, kFrameMs - m_drawn.elapsed());
    QTimer::singleShot(static_cast<int>(wait), m_pBar, [this] {
        // A direct drawing in the meantime has cleared the flag, and an older position must not
        // overwrite it.
        if (m_bPending)
            Draw(m_nPending);
    });
}

void CQtSheetProgress::Draw(int pos)
{
    m_bPending = false;
    m_pBar->setValue(pos);
    m_drawn.start();
}

// ---- construction and the first load ---------------------------------------------------------

CFWGridDlgView::CFWGridDlgView(CFWGridFrame* frame, CFWGridDoc* document)
    : QWidget(frame),
      m_pFrame(frame),
      m_pDocument(document),
      m_pGrid(new CGridWidget(this)),
      m_pProgressBar(new QProgressBar(this)),
      m_pScrollBar(new QScrollBar(Qt::Vertical, this)),
      m_progress(m_pProgressBar),
      m_pSelectionTimer(new QTimer(this))
{
    m_pGrid->setObjectName(QString::number(kGridControlId));
    m_pProgressBar->setObjectName(QString::number(kGridProgressId));
    m_pProgressBar->setTextVisible(false);
    m_pProgressBar->hide();
    m_pScrollBar->setObjectName(QString::number(kGridScrollBarId));
    // Without tracking the bar's value stays put during a drag, and the release is reported as one
    // slider move, which the handler below turns into Scroll.
    m_pScrollBar->setTracking(false);
    m_pSelectionTimer->setObjectName(QString::number(kSelectionTimerId));
    m_pSelectionTimer->setInterval(100);
    setMouseTracking(true);
    setMinimumSize(480, 320);
    // The filter sees key presses and tooltip requests before the grid does, which lets
    // PreTranslateKey page the store ahead of the grid's own cursor move.
    m_pGrid->installEventFilter(this);

    connect(m_pGrid, &CGridWidget::EnterCell, this, &CFWGridDlgView::OnEnterCell);
    connect(m_pGrid, &CGridWidget::LeaveCell, this, &CFWGridDlgView::OnLeaveCell);
    connect(m_pGrid, &CGridWidget::SelChange, this, &CFWGridDlgView::OnSelChange);
    connect(m_pGrid, &CGridWidget::KeyDown, this, &CFWGridDlgView::OnKeyDown);
    connect(m_pGrid, &CGridWidget::KeyPress, this, &CFWGridDlgView::OnKeyPress);
    connect(m_pGrid, &CGridWidget::KeyUp, this, &CFWGridDlgView::OnKeyUp);
    connect(m_pGrid, &CGridWidget::MouseMoved, this, &CFWGridDlgView::OnMouseMoved);
    connect(m_pGrid, &CGridWidget::MouseReleased, this, &CFWGridDlgView::OnMouseReleased);
    connect(m_pGrid, &CGridWidget::DblClicked, this, &CFWGridDlgView::OnDblClick);
    connect(m_pGrid, &CGridWidget::Clicked, this, &CFWGridDlgView::OnClick);
    connect(m_pGrid, &CGridWidget::ContextMenuAt, this, &CFWGridDlgView::OnContextMenu);
    connect(m_pGrid, &CGridWidget::Scrolled, this, [this] {
        if (m_pEditing)
            m_pEditing->MoveEditors();
    });
    // The sign gives the direction and the size the count: -3 makes three steps up, each of them a
    // full Scroll.
    connect(m_pGrid, &CGridWidget::WheelLines, this, [this](int lines) {
        for (int i = 0; i < std::abs(lines); ++i)
            Scroll(lines < 0 ? eLineUp : eLineDown);
    });
    connect(m_pSelectionTimer, &QTimer::timeout, this, &CFWGridDlgView::OnSelectionTimer);
    // actionTriggered reports what the user does with the bar; SetScrollBar's setRange and
    // setValue do not raise it, so updating the bar cannot scroll again.
    connect(m_pScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            Scroll(eLineUp);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            Scroll(eLineDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            Scroll(ePageUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            Scroll(ePageDown);
            break;
        case QAbstractSlider::SliderToMinimum:
            Scroll(eTop);
            break;
        case QAbstractSlider::SliderToMaximum:
            Scroll(eBottom);
            break;
        case QAbstractSlider::SliderMove:
            // Dragging the thumb changes nothing; letting it go moves the page.
            if (!m_pScrollBar->isSliderDown())
                Scroll(eThumb, m_pScrollBar->sliderPosition());
            break;
        default:
            break;
        }
    });
    // Whether Paste is possible depends on the clipboard, which other programs change too. A
    // change before the load has ended is ignored.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (m_bLoaded)
            UpdateCommandStates();
    });
    LayOut();
}

CFWGridDlgView::~CFWGridDlgView()
{
    // The editors and the property sheets hold plain pointers to the sheet model, and the editors
    // one to the grid as well, so they are released here while both still exist.
    m_pSelectionTimer->stop();
    if (m_pEditing)
        m_pEditing->CloseList();
    m_pEditing.reset();
    m_pCellSheets.reset();
    m_pValidation.reset();
}

void CFWGridDlgView::InitialUpdate()
{
    // An existing store means the load has been done, so a second call changes nothing.
    if (m_pDocument->GetPointStore())
        return;
    // First update: the model over the grid, its columns.
    m_pSheet = std::make_unique<CPointSheet>(m_pGrid, m_pDocument);
    m_pSheet->m_sortChooser = [this](const std::vector<CString>&, BOOL, long& column) {
        CGridSortDlg dialog(this);
        // All columns are added in their order, so the chosen list position is at once the
        // column's position.
        for (const auto& descriptor : m_pSheet->m_columns)
            dialog.AddId(descriptor->titleId);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        column = dialog.GetChosenIndex();
        return true;
    };
    m_pSheet->m_findRunner = [this](const CString& text) {
        CGridFindDlg dialog(this, text);
        dialog.exec();
    };
    // The cells' kinds come from the property sheets, before the columns are made.
    m_pCellSheets = std::make_unique<CCellSheets>(m_pSheet.get(), m_pDocument, m_pFrame);
    m_pCellSheets->SetAccessSource([this] { return m_pFrame->GetAccess(); });
    m_pCellSheets->SetCallbackDone([this] { m_bSheetOpen = false; });
    m_pEditing = std::make_unique<CInPlaceEditing>(m_pSheet.get(), m_pDocument, this, m_pGrid);
    CInPlaceEditing::SHooks& hooks = m_pEditing->m_hooks;
    // Gives the cell's rectangle in the parent's coordinates by mapping both widgets to their
    // common window: a grid at (10, 30) and a parent at (10, 20) shift it by (0, 10). An empty
    // rectangle means the cell is not in sight.
    hooks.cellRect = [this](long row, long column, QWidget* parent) {
        const QRect cell = m_pGrid->CellRect(row, column);
        if (cell.isEmpty() || !m_pGrid->RowIsVisible(row) || !parent)
            return QRect();
        return cell.translated(m_pGrid->mapTo(parent->window(), QPoint(0, 0)) -
                               parent->mapTo(parent->window(), QPoint(0, 0)));
    };
    hooks.enableScrollBar = [this](bool enable) {
        // Called with false for an open edit: the bar is then disabled, so it cannot page the
        // edited point away from under the edit.
        EnableScrollBar(enable);
        // The edit draws on a clear background: the cell's own text waits under it.
        if (enable)
            m_pGrid->SetCoveredCell(0, 0);
        else
            m_pGrid->SetCoveredCell(m_pDocument->m_nEditRow, m_pDocument->m_nEditColumn);
    };
    hooks.returnFocus = [this] { m_pGrid->setFocus(); };
    hooks.access = [this] { return m_pFrame->GetAccess(); };
    hooks.comboChanged = [this](long row, long column) {
        if (IsCellSheetOpen())
            MoveSheetToCell(row, column);
    };
    {
        CTrackingOff off(m_bTracking);
        m_pSheet->SetupColumns();
    }
    m_pGrid->SetAllowUserResizing(1);

    // The load: the window cannot be closed from its system menu meanwhile.
    QAction* closeItem = nullptr;
    if (QMdiSubWindow* sub = m_pFrame->GetSubWindow(); sub && sub->systemMenu())
        for (QAction* action : sub->systemMenu()->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Close) || action->text().contains("Close"))
                closeItem = action;
    if (closeItem)
        closeItem->setEnabled(false);
    ShowProgress(true);
    try {
        CTrackingOff off(m_bTracking);
        CPointStore* store = m_pDocument->CreatePointStore();
        store->LoadPoints(&m_progress);
        // The store is entered under the sheet's key once its points are there, so whoever finds
        // it in the registry finds a loaded store.
        GetOpenSheetRegistry().Register(m_pDocument->m_dwSheetKey, store);
        m_pDocument->m_nPageTop = 0;
        RefreshGrid();
        m_pGrid->SetRow(1);
        m_pGrid->SetCol(1);
    } catch (const std::bad_alloc&) {
        GetUiServices().MessageBox("Out of memory.", kGridellaCaption, MB_OK | MB_ICONSTOP);
    } catch (...) {
        m_bLoaded = true;
        m_pFrame->SetLoaded();
        throw;
    }
    m_bTracking = true;
    SetScrollBar();
    ShowProgress(false);

    // Has to be set before OnEnterCell and OnSelChange below, which return at once while it is
    // false.
    m_bLoaded = true;
    m_pFrame->SetLoaded();
    if (closeItem)
        closeItem->setEnabled(true);
    if (CHostWindow* main = AfxGetMainHostWindow())
        SendHostMessage(main, NMCRITICALSTATE, 0, 0);
    else
        KSLogMessage(1, "CFWGridDlgView::NotifyMainWndOfCriticalState Failed AfxGetMainWnd()");
    // The cursor was placed with events off, so the first cell's point, selection and command
    // states are worked out here by hand.
    OnEnterCell();
    OnSelChange();
    m_pGrid->setFocus();
}

// ---- layout --------------------------------------------------------------------------------------

void CFWGridDlgView::LayOut()
{
    // At 500 by 400 with the progress bar shown, the grid gets 480 by 380, the scroll bar starts
    // at x 481 and is 360 high, and the progress bar lies at y 380.
    const int w = width(), h = height();
    const int gridHeight = std::max(0, h - (m_bProgressShown ? kBarRoom : 0));
    m_pGrid->setGeometry(0, 0, std::max(0, w - kBarRoom), gridHeight);
    m_pScrollBar->setGeometry(std::max(0, w - kBarRoom) + 1, 0, kBarWidth, std::max(0, gridHeight - kBarRoom));
    m_pProgressBar->setGeometry(0, h - kBarRoom, w, kBarRoom);
    m_pProgressBar->setVisible(m_bProgressShown);
}

void CFWGridDlgView::resizeEvent(QResizeEvent*)
{
    LayOut();
    if (m_bLoaded)
        SetScrollBar();
}

void CFWGridDlgView::ShowProgress(bool show)
{
    m_bProgressShown = show;
    if (show)
        m_progress.SetPos(m_pProgressBar->minimum());
    LayOut();
}

// ---- paging -----------------------------------------------------------------------------------------

long CFWGridDlgView::VisibleRows() const
{
    // Counts down from row 1, below the header, to the first row out of sight. At least 1 is
    // returned, which keeps paging moving and the clamp to 1..visible in RedrawSelection valid in
    // a tiny window.
    long rows = 0;
    while (rows + 1 < m_pGrid->GetRows() && m_pGrid->RowIsVisible(rows + 1))
        ++rows;
    return std::max(1L, rows);
}

void CFWGridDlgView::SetScrollBar()
{
    CPointStore* store = m_pDocument->GetPointStore();
    const long count = store ? store->GetCount() : 0;
    const long top = m_pDocument->m_nPageTop;
    const long n = std::max(count, top);
    const long v = std::min(count, VisibleRows());
    // The bar's figures are 16-bit: the shift only grows.
    while ((n >> m_nShift) > 32767)
        ++m_nShift;
    // For 100000 points the shift ends at 2, as 50000 is still too large and 25000 fits. One unit
    // of the bar then stands for 4 points, and 30 visible rows give a page of 7.
    m_nScrollMax = static_cast<int>(n >> m_nShift);
    m_nScrollPage = static_cast<int>(v >> m_nShift);
    m_nScrollPos = static_cast<int>(std::min(top, n - v + 1) >> m_nShift);
    m_bSettingScrollBar = true;
    // Qt's maximum is the last position the thumb can take, not the end of the range, so the page
    // is taken off: 25000 - 7 + 1 = 24994.
    m_pScrollBar->setRange(0, std::max(0, m_nScrollMax - m_nScrollPage + 1));
    m_pScrollBar->setPageStep(std::max(1, m_nScrollPage));
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->setValue(m_nScrollPos);
    m_pScrollBar->setSliderPosition(m_nScrollPos);
    m_bSettingScrollBar = false;
}

void CFWGridDlgView::RefreshGrid()
{
    if (!m_pSheet)
        return;
    CTrackingOff off(m_bTracking);
    m_pSheet->RefreshGrid();
    // Rows the model added below the window (a new row after the last) go again:
    // the window keeps its number of rows.
    if (m_pGrid->GetRows() > m_pDocument->m_nGridRows)
        m_pGrid->SetRows(m_pDocument->m_nGridRows);
    if (m_pEditing)
        m_pEditing->MoveEditors();
}

void CFWGridDlgView::Refresh()
{
    RefreshGrid();
    SetScrollBar();
}

long CFWGridDlgView::Corrected(long top)
{
    // Internal sheets limit how far the page may go, depending on the visible rows; for other
    // sheets the value comes back unchanged.
    if (m_pSheet && m_pSheet->IsInternalSheet())
        m_pSheet->ClampTopRow(top, VisibleRows());
    return top;
}

void CFWGridDlgView::SetPageTop(long top)
{
    // The list belongs to a cell that is about to show another point. The page top is then set
    // before the bar and the rows, since both are worked out from it.
    if (m_pEditing)
        m_pEditing->CloseList();
    m_pDocument->m_nPageTop = top;
    SetScrollBar();
    RefreshGrid();
}

void CFWGridDlgView::Scroll(EScroll action, int thumbPosition)
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return;
    const long count = store->GetCount();
    const long visible = VisibleRows();
    const long top = m_pDocument->m_nPageTop;
    // Below the last point there is nothing to page to: the last point at the
    // top is the furthest a page goes.
    const long last = std::max(0L, count - 1);
    long next = top;
    switch (action) {
    case eLineUp:
        next = std::max(0L, top - 1);
        break;
    case eLineDown:
        next = std::min(last, top + 1);
        break;
    case ePageUp:
        next = std::max(0L, top - visible);
        break;
    case ePageDown:
        next = std::min(last, top + visible);
        break;
    case eThumb:
        // Undoes the bar's shift: with a shift of 2, thumb position 6000 means index 24000. The
        // limit keeps the last page full, and with fewer points than visible rows the result is 0.
        next = std::max(0L, std::min(static_cast<long>(thumbPosition) << m_nShift, count - visible));
        break;
    case eTop:
        next = 0;
        break;
    case eBottom:
        next = last;
        break;
    }
    // Lets a line up from a page top past the last point move by one and not jump back to the last
    // point.
    next = std::max(0L, std::min(next, std::max(top, last)));
    next = Corrected(next);
    // The thumb may have been moved although the page cannot follow, so the bar is set back to the
    // real position.
    if (next == top) {
        SetScrollBar();
        return;
    }
    SetPageTop(next);
    // While a selection is being extended the anchor has to stay, so just the picture is redrawn.
    // Otherwise the cursor's row now shows another point, and OnEnterCell makes that one current.
    if (m_bMouseSelecting || m_bBusyScrolling)
        RedrawSelection();
    else
        OnEnterCell();
}

void CFWGridDlgView::EnableScrollBar(bool enable) { m_pScrollBar->setEnabled(enable); }

// ---- selection --------------------------------------------------------------------------------------

void CFWGridDlgView::GetSelection(long& firstRow, long& lastRow, long& firstColumn, long& lastColumn) const
{
    // The anchor may lie below or to the right of the end, as when dragging upwards: anchor 12 and
    // end 5 give rows 5 to 12. The columns are ordered the same way, independently.
    firstRow = std::min(m_nSelStart, m_nSelEnd);
    lastRow = std::max(m_nSelStart, m_nSelEnd);
    firstColumn = std::min(m_nSelStartCol, m_nSelEndCol);
    lastColumn = std::max(m_nSelStartCol, m_nSelEndCol);
}

void CFWGridDlgView::RedrawSelection()
{
    CTrackingOff off(m_bTracking);
    const long top = m_pDocument->m_nPageTop;
    const long visible = VisibleRows();
    // With page top 40, 20 visible rows, anchor 45 and end 70, the anchor is on grid row 5 and the
    // end is held at row 20, the last one in sight.
    const long anchor = m_nSelStart - top;
    const long end = std::clamp(m_nSelEnd - top, 1L, visible);
    if (anchor >= 1 && anchor <= visible) {
        m_pGrid->SetRow(anchor);
        m_pGrid->SetCol(m_nSelStartCol);
        m_pGrid->SetRowSel(end);
        m_pGrid->SetColSel(m_nSelEndCol);
        m_pGrid->SetHighLight(true);
    } else {
        // The grid cannot show a selection whose anchor is out of sight.
        m_pGrid->SetHighLight(false);
        m_pGrid->SetRow(end);
        m_pGrid->SetCol(m_nSelEndCol);
    }
    // The events of these moves were muted, so the stored cursor has to be brought along by hand.
    m_nCurRow = m_pGrid->GetRow();
    m_nCurCol = m_pGrid->GetCol();
}

void CFWGridDlgView::OnSelChange()
{
    if (!m_bLoaded || !m_bTracking)
        return;
    const long top = m_pDocument->m_nPageTop;
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    const long rowSel = m_pGrid->GetRowSel(), colSel = m_pGrid->GetColSel();
    CPointStore* store = m_pDocument->GetPointStore();
    const bool extending = m_bMouseSelecting || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    // A selection of the whole grid is taken as the whole store: with 30 rows shown and 5000
    // points it runs from 1 to 5000, and on an empty store from 1 to 1.
    if (row == 1 && col == 1 && rowSel == m_pGrid->GetRows() - 1 && colSel == m_pGrid->GetCols() - 1) {
        // The header corner: every point, not only those shown.
        m_nSelStart = 1;
        m_nSelEnd = std::max(1, store ? store->GetCount() : 1);
        m_nSelStartCol = 1;
        m_nSelEndCol = colSel;
    } else if (extending) {
        // Grid row 3 under page top 40 is point 43, which has store index 42.
        m_nSelEnd = top + rowSel;
        m_nSelEndCol = colSel;
    } else {
        m_nSelStart = top + row;
        m_nSelEnd = top + rowSel;
        m_nSelStartCol = col;
        m_nSelEndCol = colSel;
        m_pGrid->SetHighLight(true);
    }
    KSLogMessage(1, "Selection: points %ld to %ld, columns %ld to %ld", m_nSelStart, m_nSelEnd, m_nSelStartCol,
                 m_nSelEndCol);
}

// ---- cells ------------------------------------------------------------------------------------------------

UINT CFWGridDlgView::ColumnTitle(long column) const { return m_pSheet ? m_pSheet->TitleAt(column) : 0; }

bool CFWGridDlgView::IsFreeTextColumn(long column) const { return IsTextColumnTitle(ColumnTitle(column)); }

// The tag is read from the grid's text and not from the store. An empty result is how the other
// methods recognise a row without a point, or a sheet without a key column.
CString CFWGridDlgView::RowTag(long row) const
{
    if (!m_pSheet || !m_pSheet->GetKeyColumn())
        return CString();
    return m_pGrid->GetTextMatrix(row, m_pSheet->GetKeyColumn());
}

// Points are looked up by tag and panel together. A global sheet takes the panel from its own
// column, if it has one; else the sheet's one panel holds for the row.
CString CFWGridDlgView::RowPanel(long row) const
{
    if (!m_pSheet)
        return CString();
    if (m_pSheet->IsGlobal() && m_pSheet->m_nPanelColumn)
        return m_pGrid->GetTextMatrix(row, m_pSheet->m_nPanelColumn);
    return m_pSheet->m_strSheetPanel;
}

bool CFWGridDlgView::IsReadOnly() const { return (m_pFrame->GetAccess() & APPA_READONLY) != 0; }

bool CFWGridDlgView::IsCellSheetOpen() const { return m_pCellSheets && CCellSheets::IsSheetOpen(); }

void CFWGridDlgView::MoveSheetToCell(long row, long column)
{
    if (m_pCellSheets && !RowTag(row).IsEmpty())
        m_pCellSheets->ShowCellProperties(row, column);
}

bool CFWGridDlgView::IsCellDisabled(long row, long column)
{
    CPointStore* store = m_pDocument->GetPointStore();
    CKSPointRec* point = nullptr;
    if (!m_pSheet || !store || row < 1 || column < 1 || RowTag(row).IsEmpty() ||
        !store->GetRowPoint(static_cast<int>(m_pDocument->m_nPageTop + row - 1), point) || !point)
        return false;
    // CellText is called for its last argument and the text is dropped. The value stays at -1 if
    // the call does not set it, which counts as enabled, as does a row without a point.
    int disabled = -1;
    m_pSheet->CellText(*point, m_pSheet->GlobalColumn(column), disabled);
    return disabled == 1;
}

bool CFWGridDlgView::MayEditCell(long row, long column)
{
    if (m_pEditing)
        return m_pEditing->CanEdit(row, column);
    if (!m_pSheet || IsReadOnly() || IsCellDisabled(row, column))
        return false;
    // The key column is editable in a row without a tag too, since that is where the tag gets
    // entered.
    if (column == m_pSheet->GetKeyColumn())
        return true;
    return !m_pSheet->IsComboColumn(column) && !RowTag(row).IsEmpty();
}

// Makes the row's point current in the document and the store. The cell is set to null first and
// filled in at the end, so a row without a tag or a point the store cannot find leaves no cell of
// the previous row behind.
bool CFWGridDlgView::SelectRowPoint(long row, long column)
{
    CPointStore* store = m_pDocument->GetPointStore();
    const CString tag = RowTag(row);
    m_pDocument->m_strCurrentTag = tag;
    m_pDocument->m_pCurrentCell = nullptr;
    if (QAction* properties = m_pFrame->GetCommand(GridCommand::Properties))
        properties->setEnabled(!tag.IsEmpty());
    if (tag.IsEmpty() || !store || !m_pSheet)
        return false;
    if (!store->SelectPoint(tag, RowPanel(row)))
        return false;
    m_pDocument->m_pCurrentCell = m_pSheet->GetCell(column - 1);
    if (m_pDocument->m_pCurrentCell) {
        // The cell objects take the row's texts and values.
        CTrackingOff off(m_bTracking);
        m_pSheet->ShowRecord(m_pSheet->GetCurrentRecord(), row);
    }
    return true;
}

// Follows the cursor to a new cell: pages if the row is out of sight, sets the selection, makes
// the point current and then updates the list, an open property sheet and the commands. The order
// matters, as the later steps read the row's tag from the page just filled and use the point just
// selected.
void CFWGridDlgView::OnEnterCell()
{
    if (!m_bLoaded || !m_bTracking || !m_pSheet)
        return;
    long row = m_pGrid->GetRow();
    const long col = m_pGrid->GetCol();
    if (row < 1)
        return;
    if (!m_pGrid->RowIsVisible(row)) {
        CPointStore* store = m_pDocument->GetPointStore();
        const long visible = VisibleRows();
        long top = m_pDocument->m_nPageTop;
        long cursor = visible;
        if (row >= m_pDocument->m_nGridRows - 1) {
            // The window's last row: the last point comes to the top.
            top = std::max(0L, (store ? static_cast<long>(store->GetCount()) : 0L) - 1);
            cursor = 1;
        } else {
            // With 20 visible rows, a move to row 21 pages down by 1 and puts the cursor on row
            // 20: top 40 + 21 and top 41 + 20 are the same point 61.
            top += row - visible;
        }
        top = Corrected(top);
        CTrackingOff off(m_bTracking);
        SetPageTop(top);
        m_pGrid->SetRow(cursor);
        row = cursor;
        if (m_bMouseSelecting || m_bBusyScrolling || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
            m_nSelEnd = top + row;
    }
    m_nCurRow = row;
    m_nCurCol = col;
    // A plain move drops the old selection and makes this cell both anchor and end.
    if (!m_bMouseSelecting && !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        m_nSelStart = m_nSelEnd = m_pDocument->m_nPageTop + row;
        m_nSelStartCol = m_nSelEndCol = col;
    }
    const bool hasTag = SelectRowPoint(row, col);
    const bool disabled = IsCellDisabled(row, col);
    if (m_pEditing && !disabled) {
        if (m_pSheet->IsComboColumn(col) && hasTag && !IsReadOnly() && !m_pEditing->GetList())
            m_pEditing->OpenList(row, col);
        // While a command is opening the property sheet, CellProperties itself chooses the cell,
        // and moving the sheet here would interfere.
        if (IsCellSheetOpen() && !m_bPropsFromCommand)
            MoveSheetToCell(row, col);
    }
    UpdateCommandStates();
}

void CFWGridDlgView::OnLeaveCell()
{
    if (!m_bLoaded || !m_bTracking || !m_pSheet)
        return;
    // The grid's cursor is read here as the cell being left. A tag just typed is copied to the row
    // header, so that both show the same.
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    if (col == m_pSheet->GetKeyColumn())
        m_pGrid->SetTextMatrix(row, 0, m_pGrid->GetTextMatrix(row, col));
    if (m_pEditing)
        m_pEditing->CloseList();
}

// ---- keys ---------------------------------------------------------------------------------------------------

bool CFWGridDlgView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pGrid) {
        // True keeps the key from the grid, false lets the grid handle it after any paging done
        // here.
        if (event->type() == QEvent::KeyPress && m_bLoaded)
            return PreTranslateKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ToolTip && m_pSheet) {
            auto* help = static_cast<QHelpEvent*>(event);
            long row = 0, col = 0;
            CString text;
            if (m_pGrid->HitTest(help->pos(), row, col) && !m_bSheetOpen &&
                m_pSheet->ToolTipFor(row, col, text) && !text.IsEmpty())
                QToolTip::showText(help->globalPos(), ToQString(text), m_pGrid, m_pGrid->CellRect(row, col), 3000);
            else
                QToolTip::hideText();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Pages the store for keys that would lead out of the window. Keys answered with false still go to
// the grid, in some cases after the page has been moved so that the grid's own step ends on the
// right row.
bool CFWGridDlgView::PreTranslateKey(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const long visible = VisibleRows();
    const long rowSel = m_pGrid->GetRowSel();
    // While the flag is set, Scroll redraws the selection instead of calling OnEnterCell. The
    // destructor sets it to false and not to its former value, so these must not be nested.
    struct SBusy {
        bool& flag;
        explicit SBusy(bool& f) : flag(f) { flag = true; }
        ~SBusy() { flag = false; }
    };
    switch (event->key()) {
    case Qt::Key_Up:
        // Acts when the selection's end is on the first row and there are points above the page;
        // elsewhere the grid moves the cursor itself.
        if (rowSel != 1 || m_pDocument->m_nPageTop == 0)
            return false;
        if (shift) {
            SBusy busy(m_bBusyScrolling);
            Scroll(eLineUp);
            m_nSelEnd = m_pDocument->m_nPageTop + 1;
            RedrawSelection();
        } else {
            Scroll(eLineUp);
        }
        return true;
    case Qt::Key_PageUp:
        if (shift) {
            SBusy busy(m_bBusyScrolling);
            // The end is moved in point numbers before the page is. The redraw after Scroll is
            // needed because Scroll returns early, without redrawing, when the page is already at
            // the top.
            m_nSelEnd = std::max(1L, m_nSelEnd - visible);
            Scroll(ePageUp);
            RedrawSelection();
            return true;
        }
        if (m_pGrid->GetRow() == 1) {
            Scroll(ePageUp);
            return true;
        }
        return false;
    case Qt::Key_PageDown:
        if (shift && !m_pGrid->RowIsVisible(rowSel + visible)) {
            SBusy busy(m_bBusyScrolling);
            // Brings the row of the selection's end to the top: page top 40 and row 15 give top
            // 54, so point 55 is now on row 1 and the grid handles the key from there.
            const long top = Corrected(m_pDocument->m_nPageTop + rowSel - 1);
            CTrackingOff off(m_bTracking);
            SetPageTop(top);
            m_pGrid->SetRow(1);
            m_pGrid->SetCol(m_nSelStartCol);
            m_pGrid->SetColSel(m_nSelEndCol);
            m_pGrid->SetHighLight(m_nSelStart - top >= 1 && m_nSelStart - top <= visible);
        }
        return false;
    case Qt::Key_Down:
        if (shift && m_nSelEnd != m_nSelStart && !m_pGrid->RowIsVisible(rowSel + 1)) {
            SBusy busy(m_bBusyScrolling);
            Scroll(eLineDown);
        }
        return false;
    case Qt::Key_Home:
        if (ctrl)
            Scroll(eTop);
        return false;
    default:
        return false;
    }
}

void CFWGridDlgView::OnKeyDown(QKeyEvent* event)
{
    m_bShift = event->modifiers() & Qt::ShiftModifier;
    m_bCtrl = event->modifiers() & Qt::ControlModifier;
    // Another key pressed after Alt clears this, so letting go of Alt after Alt+Enter does not
    // open the menu.
    m_bLoneAlt = event->key() == Qt::Key_Alt;
}

void CFWGridDlgView::OnKeyPress(QKeyEvent* event)
{
    if (!m_bLoaded || !m_pSheet || !m_pEditing)
        return;
    const bool backspace = event->key() == Qt::Key_Backspace;
    if (backspace && (event->modifiers() & Qt::ControlModifier))
        return;
    const QString text = event->text();
    // The text is tested for emptiness before its first character is read; keys such as the arrows
    // have none. Ctrl and Alt combinations are commands and not typing.
    if (!backspace && (text.isEmpty() || !text.at(0).isPrint() ||
                       (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
        return;
    m_pEditing->OnGridChar(m_pGrid->GetRow(), m_pGrid->GetCol(), backspace ? QString() : text.left(1), backspace);
}

void CFWGridDlgView::OnKeyUp(QKeyEvent* event)
{
    const bool loneAlt = m_bLoneAlt;
    // Cleared before the early returns, so a release that is ignored cannot leave the flag set for
    // a later one.
    m_bLoneAlt = false;
    if (!m_bLoaded || !m_pSheet)
        return;
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    const bool hasTag = SelectRowPoint(row, col);
    if (IsCellDisabled(row, col))
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool keyColumn = col == m_pSheet->GetKeyColumn();
    // Enter, F2, Del and Alt+Enter act where a cell may be edited, and on the Tag
    // column of an editable sheet also in a row without a tag.
    const bool mayAct = MayEditCell(row, col) || (keyColumn && !IsReadOnly());
    switch (event->key()) {
    case Qt::Key_Delete:
        if (mayAct)
            m_pFrame->OnCommand(GridCommand::Delete);
        break;
    case Qt::Key_Shift:
        m_bShift = false;
        break;
    case Qt::Key_Control:
        m_bCtrl = false;
        break;
    case Qt::Key_Alt:
        if (loneAlt)
            m_pFrame->ActivateMenu();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!mayAct)
            break;
        if (modifiers & Qt::AltModifier) {
            if (hasTag)
                CellProperties(true);
        } else if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && !IsReadOnly()) {
            // A tag has to be accepted before the cursor moves on; a refused one keeps the cursor
            // in its cell.
            if (keyColumn && !m_pSheet->CommitTag(row))
                break;
            m_pSheet->MoveToNextCell();
            if (m_pGrid->GetRows() > m_pDocument->m_nGridRows)
                m_pGrid->SetRows(m_pDocument->m_nGridRows);
        }
        break;
    case Qt::Key_F2:
        // The edit's own F2 (the flag of an F2 that closed it) and the text columns
        // are the editors'; the other columns open their property sheet.
        if (m_pEditing && m_pEditing->OnGridF2(row, col))
            break;
        if (mayAct && !IsFreeTextColumn(col) && ColumnTitle(col) != IDS_COL_DATATYPE && hasTag)
            CellProperties(true);
        break;
    default:
        break;
    }
}

void CFWGridDlgView::OnDblClick()
{
    if (!m_bLoaded || !m_pSheet)
        return;
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    const bool hasTag = SelectRowPoint(row, col);
    // The editors are asked first; if they take the double click, the property sheet must not open
    // as well.
    if (m_pEditing && m_pEditing->OnGridDoubleClick(row, col))
        return;
    const bool keyColumn = col == m_pSheet->GetKeyColumn();
    if (IsCellDisabled(row, col) || !(MayEditCell(row, col) || (keyColumn && !IsReadOnly())))
        return;
    if (!IsFreeTextColumn(col) && ColumnTitle(col) != IDS_COL_DATATYPE && hasTag)
        CellProperties(true);
}

void CFWGridDlgView::OnClick()
{
    if (IsCellSheetOpen() && !RowTag(m_pGrid->GetRow()).IsEmpty() && m_pGrid->hasFocus())
        CellProperties(false);
}

// ---- mouse ------------------------------------------------------------------------------------------------

void CFWGridDlgView::SendStatusText()
{
    const CString text = GridellaString(IDS_VIEW_STATUS);
    SendHostMessage(AfxGetMainHostWindow(), CMUPDATESTATUSBAR, reinterpret_cast<WPARAM>(text.GetString()), 0);
}

void CFWGridDlgView::mouseMoveEvent(QMouseEvent*) { SendStatusText(); }

void CFWGridDlgView::OnMouseMoved(QMouseEvent* event)
{
    SendStatusText();
    // The list hides while the mouse is over the header row.
    if (m_pEditing && m_pEditing->GetList()) {
        long row = 0, col = 0;
        m_pEditing->MoveEditors(m_pGrid->HitTest(event->position().toPoint(), row, col) && row == 0);
    }
    // A move without the button held also ends a drag, which covers a release the grid did not
    // report.
    if (!(event->buttons() & Qt::LeftButton)) {
        StopSelectionTimer();
        m_bMouseSelecting = false;
        return;
    }
    m_bMouseSelecting = true;
    const int y = static_cast<int>(event->position().y());
    // One row is added for the header: 20 visible rows of 18 pixels end at 378.
    const int bottom = static_cast<int>(VisibleRows() + 1) * m_pGrid->RowHeight();
    if (y < 0) {
        m_bScrollUp = true;
        m_nDistance = -y;
    } else if (y > bottom) {
        m_bScrollUp = false;
        m_nDistance = y - bottom;
    } else {
        StopSelectionTimer();
        return;
    }
    // A running timer is left alone; restarting it on each move would keep putting off the next
    // step while the mouse moves.
    if (!m_pSelectionTimer->isActive())
        m_pSelectionTimer->start();
}

void CFWGridDlgView::OnMouseReleased(QMouseEvent*)
{
    StopSelectionTimer();
    m_bMouseSelecting = false;
}

void CFWGridDlgView::StopSelectionTimer() { m_pSelectionTimer->stop(); }

void CFWGridDlgView::OnSelectionTimer()
{
    if (!m_bMouseSelecting) {
        StopSelectionTimer();
        return;
    }
    const bool page = m_nDistance >= kPagingDistance;
    Scroll(m_bScrollUp ? (page ? ePageUp : eLineUp) : (page ? ePageDown : eLineDown));
    const long top = m_pDocument->m_nPageTop;
    // The selection's end sits at the edge the drag has crossed: with page top 40 and 20 visible
    // rows it is point 41 going up and 60 going down.
    m_nSelEnd = m_bScrollUp ? top + 1 : top + VisibleRows();
    RedrawSelection();
}

void CFWGridDlgView::OnContextMenu(QPoint at, bool fromKeyboard)
{
    if (!m_pSheet)
        return;
    long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    if (fromKeyboard) {
        at = m_pGrid->CellRect(row, col).topLeft();
    } else {
        long mouseRow = 0, mouseCol = 0;
        if (m_pGrid->HitTest(at, mouseRow, mouseCol)) {
            // A right click moves the cursor to the cell under the mouse if a single cell is
            // selected; a larger selection is kept, so that Copy or Cut can work on it.
            const bool single = m_pGrid->GetRowSel() == row && m_pGrid->GetColSel() == col;
            if (single && mouseRow > 0 && mouseCol > 0 && (mouseRow != row || mouseCol != col)) {
                m_pGrid->SetRow(mouseRow);
                m_pGrid->SetCol(mouseCol);
            }
            row = mouseRow;
            col = mouseCol;
        }
    }
    const QPoint global = m_pGrid->mapToGlobal(at);
    if (row == 0 || col == 0) {
        m_pFrame->ShowContextMenu(global);
        return;
    }
    // popup returns at once, so the menu has to live in a member; the next menu replaces it.
    m_pCellMenu = std::make_unique<QMenu>();
    m_pCellMenu->setObjectName(QString::number(kGridCellMenuId));
    const bool disabled = IsCellDisabled(m_pGrid->GetRow(), m_pGrid->GetCol());
    const auto add = [&](UINT id, const char* text, bool enabled) {
        QAction* action = m_pCellMenu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(id));
        action->setEnabled(enabled && !disabled);
        connect(action, &QAction::triggered, this, [this, id] {
            m_pFrame->OnCommand(id == kCellPropertiesCommand ? GridCommand::Properties : id);
        });
    };
    const auto enabled = [this](UINT id) {
        QAction* action = m_pFrame->GetCommand(id);
        return !action || action->isEnabled();
    };
    add(GridCommand::Cut, "Cut", enabled(GridCommand::Cut));
    add(GridCommand::Copy, "Copy", true);
    add(GridCommand::Paste, "Paste", enabled(GridCommand::Paste));
    m_pCellMenu->addSeparator();
    add(kCellPropertiesCommand, "Properties", !RowTag(m_pGrid->GetRow()).IsEmpty());
    m_pCellMenu->popup(global);
}

// ---- commands ------------------------------------------------------------------------------------------

bool CFWGridDlgView::OnCommand(UINT id)
{
    namespace G = GridCommand;
    // True means the id belongs to the view, even when a command flag or a missing store kept the
    // command from doing anything.
    switch (id) {
    case G::Empty:
        if (this->Empty())
            Modified();
        return true;
    case G::ImportPoints:
        Import();
        return true;
    case G::Print:
        RunPrint(false);
        return true;
    case G::PrintPreview:
        RunPrint(true);
        return true;
    case G::Cut:
        this->Cut();
        return true;
    case G::Copy:
        this->Copy();
        return true;
    case G::Paste:
        if (m_pFrame->IsCommandFlagSet(G::Paste))
            this->Paste();
        return true;
    case G::Insert:
        if (m_pFrame->IsCommandFlagSet(G::Insert))
            this->Insert();
        return true;
    case G::Fill:
        if (m_pFrame->IsCommandFlagSet(G::Fill))
            this->Fill();
        return true;
    case G::Delete:
        if (m_pFrame->IsCommandFlagSet(G::Delete))
            this->Delete();
        return true;
    case G::Find:
        if (m_pFrame->IsCommandFlagSet(G::Find))
            this->Find();
        return true;
    case G::Sort:
        if (m_pFrame->IsCommandFlagSet(G::Sort))
            this->Sort();
        return true;
    case G::Properties:
    case kCellPropertiesCommand:
        CellProperties(true);
        return true;
    case G::RedrawView:
        Refresh();
        return true;
    case G::Help:
        return CellHelp();
    default:
        return false;
    }
}

void CFWGridDlgView::Modified()
{
    m_pFrame->NotifyHost(APPN_MODIFIED, nullptr);
    m_pDocument->SetModifiedFlag();
}

bool CFWGridDlgView::Empty()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return false;
    CWaitCursor wait;
    // The second button, No, is the default, so a stray Enter clears nothing.
    if (GetUiServices().MessageBox(GridellaString(IDS_CLEAR_ALL), kGridellaCaption,
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    {
        CTrackingOff off(m_bTracking);
        if (m_pEditing)
            m_pEditing->CloseList();
        // The columns are taken down before the store is emptied and set up again afterwards; the
        // current cell came from the old columns and is dropped with them.
        m_pGrid->Clear();
        m_pSheet->DeleteColumns();
        store->ClearAllRows();
        m_pSheet->SetupColumns();
        m_pDocument->m_nPageTop = 0;
        m_pDocument->m_pCurrentCell = nullptr;
        m_pDocument->m_strCurrentTag.Empty();
        RefreshGrid();
        m_pGrid->SetRow(1);
        m_pGrid->SetCol(1);
    }
    SetScrollBar();
    // Called after the guard's block has ended; with tracking off it would return at once.
    OnEnterCell();
    return true;
}

void CFWGridDlgView::Import()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return;
    Empty();
    Modified();
    ShowProgress(true);
    const bool global = m_pSheet->IsGlobal();
    store->ImportPoints(&m_progress, global ? -1 : m_pSheet->m_nSheetPanelType,
                        global ? CString() : m_pSheet->m_strSheetPanel,
                        global ? CString() : m_pSheet->m_strSheetDevice);
    ShowProgress(false);
    Refresh();
    OnEnterCell();
}

void CFWGridDlgView::Insert()
{
    if (!m_pSheet)
        return;
    CTrackingOff off(m_bTracking);
    m_pSheet->InsertGridRow();
    m_pGrid->SetRows(m_pDocument->m_nGridRows);
    m_pDocument->m_strCurrentTag.Empty();
    m_pDocument->m_pCurrentCell = nullptr;
}

void CFWGridDlgView::Delete()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return;
    CWaitCursor wait;
    long firstRow, lastRow, firstCol, lastCol;
    GetSelection(firstRow, lastRow, firstCol, lastCol);
    const long top = m_pDocument->m_nPageTop;
    const long visible = VisibleRows();
    bool deleted = false;
    ShowProgress(true);
    m_progress.SetRange32(0, static_cast<int>(lastRow - firstRow + 1));
    m_progress.SetStep(1);
    // Column 0 is the row header, so with 10 grid columns a full row runs from 1 to 9, and 9 - 1 =
    // 10 - 2.
    if (lastCol - firstCol == m_pGrid->GetCols() - 2) {
        // Whole rows: the grid is hidden while they go.
        m_pGrid->hide();
        for (long r = firstRow; r <= lastRow; ++r) {
            // The index stays the same because the points behind move up: for points 5 to 7, index
            // 4 is removed three times.
            if (store->RemoveAt(static_cast<int>(firstRow - 1)))
                deleted = true;
            m_progress.StepIt();
            // Window messages are let through once per 100 rows, which keeps the program
            // responsive in a long deletion.
            if ((r - firstRow) % 100 == 99)
                ProcessWindowMessages();
        }
        m_pGrid->show();
        m_pDocument->m_pCurrentCell = nullptr;
        m_pDocument->m_strCurrentTag.Empty();
    } else {
        const long keyColumn = m_pSheet->GetKeyColumn();
        bool tagged = false;
        // Erasing a tag alone would leave a point without its name, so a part selection over the
        // key column is refused as soon as one of its rows holds a point. Nothing has been changed
        // by then.
        if (keyColumn >= firstCol && keyColumn <= lastCol) {
            for (long r = firstRow; r <= lastRow && !tagged; ++r) {
                CKSPointRec* point = nullptr;
                tagged = store->GetRowPoint(static_cast<int>(r - 1), point) && point;
            }
        }
        if (tagged) {
            ShowProgress(false);
            GetUiServices().MessageBox(GridellaString(IDS_TAGS_NOT_ERASED), kGridellaCaption,
                                       MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        CTrackingOff off(m_bTracking);
        for (long r = firstRow; r <= lastRow; ++r) {
            CKSPointRec* point = nullptr;
            // Rows off the page have no grid row to clear; for them just the point's data is
            // erased.
            const long gridRow = r - top;
            const bool shown = gridRow >= 1 && gridRow <= visible;
            if (store->GetRowPoint(static_cast<int>(r - 1), point) && point) {
                for (long c = firstCol; c <= lastCol; ++c) {
                    if (shown)
                        m_pGrid->SetTextMatrix(gridRow, c, CString());
                    m_pSheet->ClearColumnData(c, point);
                }
                // A cleared point differs from the project's until it is saved.
                store->ClearStoredMark(point->m_TagName, point->m_PanelName);
                deleted = true;
            } else if (shown) {
                for (long c = firstCol; c <= lastCol; ++c)
                    m_pGrid->SetTextMatrix(gridRow, c, CString());
            }
            m_progress.StepIt();
        }
        for (long r = 1; r <= visible; ++r)
            m_pSheet->CopyKeyToRowHeader(r);
    }
    ShowProgress(false);
    if (deleted)
        Modified();
    Refresh();
    OnEnterCell();
}

void CFWGridDlgView::Fill()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return;
    long firstRow, lastRow, firstCol, lastCol;
    GetSelection(firstRow, lastRow, firstCol, lastCol);
    long d = lastRow - firstRow;
    if (d > 1)
        d -= 2;
    // The limit of an internal sheet is checked before anything is filled, as the fill could add
    // points past it.
    if (m_pSheet->IsInternalSheet() && static_cast<long>(m_pSheet->GetInternalPointLimit()) < store->GetCount() + d) {
        GetUiServices().MessageBox(GridellaString(IDS_FILL_LIMIT), kGridellaCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowProgress(true);
    // The rectangle carries columns as left and right and 1-based point numbers, not grid rows, as
    // top and bottom.
    m_pSheet->Fill(CRect(firstCol, firstRow, lastCol, lastRow));
    Refresh();
    ShowProgress(false);
    Modified();
    OnEnterCell();
}

void CFWGridDlgView::Sort()
{
    if (!m_pSheet || !m_pDocument->GetPointStore())
        return;
    CWaitCursor wait;
    ShowProgress(true);
    m_pSheet->Sort();
    // The old page top would show unrelated points after the sort. The shift is cleared because
    // SetScrollBar can just increase it, and it then finds the smallest one that fits.
    m_pDocument->m_nPageTop = 0;
    m_nShift = 0;
    {
        CTrackingOff off(m_bTracking);
        RefreshGrid();
        m_pGrid->SetRow(1);
    }
    SetScrollBar();
    ShowProgress(false);
    OnEnterCell();
}

void CFWGridDlgView::Find()
{
    if (m_pSheet)
        m_pSheet->Find();
}

void CFWGridDlgView::ClearFoundMark()
{
    // ShowFound puts the found point on grid row 1, so a mark is there and just its column has to
    // be kept; -1 means no mark.
    if (m_nFoundColumn >= 0)
        m_pGrid->SetCellBackColorAt(1, m_nFoundColumn, kGridNoColour);
    m_nFoundColumn = -1;
}

// Brings the point with this 0-based index to the first grid row and marks the cell red. The old
// mark is cleared first, because its colour belongs to the grid cell and not to the point. Leaving
// the cursor on the cell lets the next search start from there.
void CFWGridDlgView::ShowFound(long index, long column)
{
    ClearFoundMark();
    RefreshGrid();
    m_pDocument->m_nPageTop = index;
    SetScrollBar();
    RefreshGrid();
    m_nFoundColumn = column;
    if (m_pEditing)
        m_pEditing->CloseList();
    {
        CTrackingOff off(m_bTracking);
        m_pGrid->SetRow(1);
        m_pGrid->SetCol(column);
    }
    m_pGrid->SetCellBackColorAt(1, column, kFoundColour);
    m_pGrid->SetLeftCol(column);
    OnEnterCell();
}

void CFWGridDlgView::Copy()
{
    if (!m_pSheet)
        return;
    long firstRow, lastRow, firstCol, lastCol;
    GetSelection(firstRow, lastRow, firstCol, lastCol);
    CClipboardHeader& header = m_pDocument->m_ClipboardHeader;
    header.m_dwFirstRow = static_cast<DWORD>(firstRow);
    header.m_dwLastRow = static_cast<DWORD>(lastRow);
    header.m_dwFirstColumn = static_cast<DWORD>(firstCol);
    header.m_dwLastColumn = static_cast<DWORD>(lastCol);
    header.m_dwGlobalView = m_pSheet->IsGlobal() ? 1 : 0;
    CTypedPtrList<CObList, CKSPointRec*> list;
    m_pSheet->CollectRecords(list, firstRow, lastRow);
    std::vector<CKSPointRec*> points;
    for (POSITION at = list.GetHeadPosition(); at;)
        points.push_back(list.GetNext(at));
    PutGridDataOnClipboard(WriteClipboardData(header, points));
}

void CFWGridDlgView::Cut()
{
    // Tested before Copy, so a refused cut leaves the clipboard as it was.
    if (!m_pSheet || IsReadOnly() || !m_pSheet->CanCut() || IsCellDisabled(m_pGrid->GetRow(), m_pGrid->GetCol()))
        return;
    Copy();
    Delete();
}

void CFWGridDlgView::Paste()
{
    if (!m_pSheet || IsReadOnly() || IsCellDisabled(m_pGrid->GetRow(), m_pGrid->GetCol()))
        return;
    const std::vector<BYTE> block = GetGridDataFromClipboard();
    if (block.empty())
        return;
    CClipboardHeader header;
    PointRecords points;
    if (!ReadClipboardForPaste(block.data(), block.size(), header, points))
        return;
    CTypedPtrList<CObList, CKSPointRec*> list;
    // release gives up the smart pointers' ownership, and the list hands the records to the sheet
    // as plain pointers.
    for (auto& point : points)
        list.AddTail(point.release());
    long firstRow, lastRow, firstCol, lastCol;
    GetSelection(firstRow, lastRow, firstCol, lastCol);
    // Pasting starts at the selection's upper left cell; its size plays no part.
    m_pSheet->Paste(list, header, firstRow, firstCol);
    Refresh();
    Modified();
    OnEnterCell();
}

void CFWGridDlgView::UpdateCommandStates()
{
    if (!m_pSheet)
        return;
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    const bool editable = !IsReadOnly();
    const bool disabled = IsCellDisabled(row, col);
    bool paste = false;
    if (editable && !disabled && ClipboardHasGridData()) {
        const std::vector<BYTE> block = GetGridDataFromClipboard();
        CClipboardHeader header;
        // Just the header is parsed here, enough to tell whether the copied columns suit the
        // current one.
        paste = ReadClipboardHeader(block.data(), block.size(), header) && m_pSheet->IsPasteCompatible(col, header);
    }
    if (QAction* action = m_pFrame->GetCommand(GridCommand::Cut))
        action->setEnabled(editable && m_pSheet->CanCut() && !disabled);
    if (QAction* action = m_pFrame->GetCommand(GridCommand::Paste))
        action->setEnabled(paste);
}

void CFWGridDlgView::CellProperties(bool fromCommand)
{
    if (!m_pSheet)
        return;
    const long row = fromCommand ? m_pGrid->GetRow() : m_nCurRow;
    const long col = fromCommand ? m_pGrid->GetCol() : m_nCurCol;
    if (IsCellDisabled(row, col))
        return;
    const CString tag = RowTag(row);
    if (tag.IsEmpty() || !SelectRowPoint(row, col))
        return;
    // Tells OnEnterCell, should it run while the sheet opens, not to move the sheet itself. The
    // sheet's callback clears m_bSheetOpen again.
    m_bPropsFromCommand = fromCommand;
    if (m_pCellSheets && m_pCellSheets->ShowCellProperties(row, col))
        m_bSheetOpen = true;
    m_bPropsFromCommand = false;
}

bool CFWGridDlgView::CellHelp()
{
    if (!m_pSheet)
        return false;
    const long row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    if (ColumnTitle(col) != IDS_COL_ADDRESS)
        return false;
    const bool mayEdit = (!IsReadOnly() && !RowTag(row).IsEmpty()) || col == m_pSheet->GetKeyColumn();
    if (!mayEdit)
        return false;
    // The help context depends on the current point and cell, so they are selected first; 0 means
    // there is no topic.
    SelectRowPoint(row, col);
    const DWORD context = m_pSheet->GetCellHelpContext();
    if (context == 0)
        return false;
    LaunchHelp("Vantrel.chm", context);
    return true;
}

// ---- validation and the save --------------------------------------------------------------------------

bool CFWGridDlgView::Validate()
{
    if (!m_pSheet || !m_pDocument->GetPointStore())
        return true;
    return ValidatePoints(*m_pSheet, m_pValidation, this);
}

bool CFWGridDlgView::Save()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store)
        return false;
    CWaitCursor wait;
    // An open edit has to end before saving, or its text would be missing from the store. On
    // closing it is committed; else the loop keeps handling events until the edit has ended,
    // sleeping 1 ms a round to spare the processor.
    if (m_pDocument->m_bEditing) {
        if (m_pDocument->m_bClosing && m_pEditing)
            m_pEditing->CommitPending();
        while (m_pDocument->m_bEditing) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }
    ShowProgress(true);
    const UINT status = store->SavePoints(&m_progress);
    ShowProgress(false);
    if (status != KSDB_OK) {
        CString text;
        if (!KSDBGetErrCodeMessage(text, status))
            text.Format("Database error %u", status);
        GetUiServices().MessageBox(text, GridellaString(IDS_SAVE_PROBLEM), MB_OK | MB_ICONSTOP);
        return false;
    }
    // A save can end without an error and still not be accepted; the document then stays modified.
    if (!store->GetSaveAccepted())
        return false;
    m_pDocument->SetModifiedFlag(FALSE);
    m_pFrame->NotifyHost(APPN_SAVED, nullptr);
    return true;
}

// The frame's access must already hold the new state, since the property sheets and
// UpdateCommandStates read it from there and not from readOnly.
void CFWGridDlgView::SetReadOnly(bool readOnly)
{
    m_pGrid->SetBackColor(SystemColour(readOnly ? QPalette::Button : QPalette::Base));
    m_pGrid->SetBackColorBkg(SystemColour(readOnly ? QPalette::Dark : QPalette::Button));
    if (m_pEditing)
        m_pEditing->EnableList(!readOnly);
    if (m_pCellSheets && m_pDocument->GetPointStore())
        m_pCellSheets->SetAccess(m_pFrame->GetAccess());
    UpdateCommandStates();
}

// ---- printing ---------------------------------------------------------------------------------------------

void CFWGridDlgView::RunPrint(bool preview)
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store || !m_pSheet)
        return;
    const auto tellHost = [](WPARAM started) { SendHostMessage(AfxGetMainHostWindow(), PRINTPREVIEW, started, 0); };
    if (preview) {
        // open returns at once, so printer and dialog live on the heap. The printer is deleted on
        // the dialog's destroyed signal, which comes after the preview's own clean-up has finished
        // using it.
        auto* printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        auto* dialog = new QPrintPreviewDialog(printer, this);
        dialog->setObjectName(QString::number(GridCommand::PrintPreview));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_pDocument->m_bPrinting = TRUE;
        QPointer<CFWGridDlgView> self = this;
        // The preview can ask for its pages again, for example after a change of paper, so the
        // store and its count are read anew. The guarded pointer turns null if the view has gone.
        connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [self](QPrinter* target) {
            CPointStore* current = self ? self->m_pDocument->GetPointStore() : nullptr;
            if (!current)
                return;
            CString error;
            PrintGridPages(*target, *self->m_pSheet, *self->m_pDocument, 0, current->GetCount(), error);
        });
        connect(dialog, &QDialog::finished, dialog, [self, tellHost] {
            if (self)
                self->m_pDocument->m_bPrinting = FALSE;
            tellHost(0);
        });
        connect(dialog, &QObject::destroyed, [printer] { delete printer; });
        dialog->open();
        tellHost(1);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Points"));
    printer.setOutputFileName(QDir::current().filePath(QStringLiteral("Points.pdf")));
    printer.setFromTo(1, 65535);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    long first = 0, rows = store->GetCount();
    if (printer.printRange() == QPrinter::Selection) {
        long lastRow, firstCol, lastCol;
        GetSelection(first, lastRow, firstCol, lastCol);
        // The selection can reach past the last point: points 5 to 40 of 30 give 30 - 5 + 1 = 26
        // rows. first is then turned into the 0-based index 4.
        rows = std::min<long>(lastRow, store->GetCount()) - first + 1;
        first -= 1;
    }
    CString error;
    // A selection wholly below the last point can give a negative count, which is printed as 0
    // rows.
    if (!PrintGridPages(printer, *m_pSheet, *m_pDocument, first, std::max(0L, rows), error))
        GetUiServices().MessageBox(error, kGridellaCaption, MB_OK | MB_ICONSTOP);
    m_pDocument->m_bPrinting = FALSE;
    tellHost(0);
}
