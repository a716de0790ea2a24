// The point sheet's grid control (GridWidget.h): cell texts and colours, the cursor
// and the selection, painting, keys and mouse, raised as the view's grid events.
#include "GridWidget.h"

#include "qtui/QtText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

QColor ToColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }
COLORREF FromColor(const QColor& colour) { return RGB(colour.red(), colour.green(), colour.blue()); }

constexpr int kDefaultColWidth = 64;
constexpr int kResizeGrip = 3;
constexpr long kMaxCols = 256;

}  // namespace

CGridWidget::CGridWidget(QWidget* parent)
    : QWidget(parent),
      m_crBack(FromColor(palette().color(QPalette::Base))),
      m_crBackBkg(FromColor(palette().color(QPalette::Button))),
      m_pHBar(new QScrollBar(Qt::Horizontal, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nRowHeight = std::max(18, fontMetrics().height() + 4);
    m_pHBar->hide();
    connect(m_pHBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value + 1 != m_nLeftCol) {
            m_nLeftCol = value + 1;
            update();
            emit Scrolled();
        }
    });
    SetRows(2);
    SetCols(2);
}

CGridWidget::~CGridWidget() = default;

// ---- layout and texts --------------------------------------------------------------

void CGridWidget::SetRows(long rows)
{
    m_nRows = std::max(1L, rows);
    m_texts.resize(static_cast<size_t>(m_nRows), std::vector<CString>(static_cast<size_t>(m_nCols)));
    m_nRow = std::clamp(m_nRow, 0L, m_nRows - 1);
    m_nRowSel = std::clamp(m_nRowSel, 0L, m_nRows - 1);
    update();
}

void CGridWidget::SetCols(long cols)
{
    m_nCols = std::max(1L, cols);
    for (auto& row : m_texts)
        row.resize(static_cast<size_t>(m_nCols));
    m_widths.resize(static_cast<size_t>(m_nCols), kDefaultColWidth);
    m_nCol = std::clamp(m_nCol, 0L, m_nCols - 1);
    m_nColSel = std::clamp(m_nColSel, 0L, m_nCols - 1);
    m_nLeftCol = std::clamp(m_nLeftCol, 1L, std::max(1L, m_nCols - 1));
    UpdateHorizontalBar();
    update();
}

void CGridWidget::SetColWidth(long col, long twips)
{
    GrowTo(col);
    if (col < 0 || col >= m_nCols)
        return;
    m_widths[static_cast<size_t>(col)] = std::max(4, static_cast<int>(twips * logicalDpiX() / 1440));
    UpdateHorizontalBar();
    update();
}

void CGridWidget::GrowTo(long col)
{
    // A data source may lay out a column before it sets the column count.
    if (col >= m_nCols && col < kMaxCols)
        SetCols(col + 1);
}

int CGridWidget::GetLogPixelsX() const { return logicalDpiX(); }

CString& CGridWidget::Cell(long row, long col) { return m_texts[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

CString CGridWidget::GetTextMatrix(long row, long col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return CString();
    return m_texts[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void CGridWidget::SetTextMatrix(long row, long col, const CString& text)
{
    GrowTo(col);
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return;
    CString& cell = Cell(row, col);
    if (cell == text)
        return;
    cell = text;
    const QRect rect = CellRect(row, col);
    if (!rect.isEmpty())
        update(rect);
}

void CGridWidget::AddItem(const CString& text, long index)
{
    if (index < 0 || index > m_nRows)
        index = m_nRows;
    std::vector<CString> row(static_cast<size_t>(m_nCols));
    if (!row.empty())
        row[0] = text;
    m_texts.insert(m_texts.begin() + index, std::move(row));
    ++m_nRows;
    update();
}

void CGridWidget::Clear()
{
    for (auto& row : m_texts)
        for (CString& text : row)
            text.Empty();
    update();
}

void CGridWidget::SetCellBackColor(COLORREF colour) { SetCellBackColorAt(m_nRow, m_nCol, colour); }

void CGridWidget::SetCellBackColorAt(long row, long col, COLORREF colour)
{
    if (colour == kGridNoColour)
        m_cellColours.erase({row, col});
    else
        m_cellColours[{row, col}] = colour;
    update();
}

COLORREF CGridWidget::GetCellBackColorAt(long row, long col) const
{
    auto it = m_cellColours.find({row, col});
    return it == m_cellColours.end() ? kGridNoColour : it->second;
}

void CGridWidget::SetBackColor(COLORREF colour)
{
    m_crBack = colour;
    update();
}

void CGridWidget::SetBackColorBkg(COLORREF colour)
{
    m_crBackBkg = colour;
    update();
}

void CGridWidget::SetHighLight(bool on)
{
    if (m_bHighLight != on) {
        m_bHighLight = on;
        update();
    }
}

void CGridWidget::SetCoveredCell(long row, long col)
{
    m_nCoveredRow = row;
    m_nCoveredCol = col;
    update();
}

// ---- geometry ------------------------------------------------------------------------

int CGridWidget::ColWidth(long col) const
{
    return col >= 0 && col < m_nCols ? m_widths[static_cast<size_t>(col)] : 0;
}

int CGridWidget::ColLeft(long col) const
{
    if (col == 0)
        return 0;
    if (col < m_nLeftCol)
        return -1;
    int x = ColWidth(0);
    for (long c = m_nLeftCol; c < col; ++c)
        x += ColWidth(c);
    return x;
}

int CGridWidget::RowTop(long row) const { return static_cast<int>(row) * m_nRowHeight; }

int CGridWidget::DataWidth() const
{
    int width = 0;
    for (long c = 1; c < m_nCols; ++c)
        width += ColWidth(c);
    return width;
}

QRect CGridWidget::CellRect(long row, long col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return QRect();
    const int x = ColLeft(col);
    if (x < 0)
        return QRect();
    return QRect(x, RowTop(row), ColWidth(col), m_nRowHeight);
}

bool CGridWidget::RowIsVisible(long row) const
{
    if (row < 0 || row >= m_nRows)
        return false;
    const int bottom = height() - (m_pHBar->isVisible() ? m_pHBar->height() : 0);
    return RowTop(row) + m_nRowHeight <= bottom;
}

bool CGridWidget::ColIsVisible(long col) const
{
    const int x = ColLeft(col);
    return x >= 0 && x + ColWidth(col) <= width();
}

long CGridWidget::LastVisibleRow() const
{
    long row = 1;
    while (row + 1 < m_nRows && RowIsVisible(row + 1))
        ++row;
    return row;
}

bool CGridWidget::HitTest(const QPoint& at, long& row, long& col) const
{
    if (at.y() < 0 || at.x() < 0)
        return false;
    row = at.y() / m_nRowHeight;
    if (row >= m_nRows)
        return false;
    if (at.x() < ColWidth(0)) {
        col = 0;
        return true;
    }
    int x = ColWidth(0);
    for (long c = m_nLeftCol; c < m_nCols; ++c) {
        x += ColWidth(c);
        if (at.x() < x) {
            col = c;
            return true;
        }
    }
    return false;
}

void CGridWidget::UpdateHorizontalBar()
{
    const int room = width() - ColWidth(0);
    const bool needed = DataWidth() > room && m_nCols > 2;
    m_pHBar->setVisible(needed);
    if (needed) {
        m_pHBar->setGeometry(0, height() - m_pHBar->sizeHint().height(), width(), m_pHBar->sizeHint().height());
        m_pHBar->setRange(0, static_cast<int>(m_nCols - 2));
        m_pHBar->setPageStep(3);
        m_pHBar->setValue(static_cast<int>(m_nLeftCol - 1));
    } else {
        m_pHBar->setValue(0);
        m_nLeftCol = 1;
    }
}

void CGridWidget::SetLeftCol(long col)
{
    col = std::clamp(col, 1L, std::max(1L, m_nCols - 1));
    if (col == m_nLeftCol)
        return;
    m_nLeftCol = col;
    if (m_pHBar->isVisible())
        m_pHBar->setValue(static_cast<int>(col - 1));
    update();
    emit Scrolled();
}

void CGridWidget::EnsureColVisible(long col)
{
    if (col < 1)
        return;
    if (col < m_nLeftCol) {
        SetLeftCol(col);
        return;
    }
    long left = m_nLeftCol;
    while (left < col) {
        int x = ColWidth(0);
        for (long c = left; c <= col; ++c)
            x += ColWidth(c);
        if (x <= width())
            break;
        ++left;
    }
    SetLeftCol(left);
}

// ---- cursor and selection ------------------------------------------------------------

void CGridWidget::SetRow(long row)
{
    if (row < 0 || row >= m_nRows)
        return;
    m_bProgrammatic = true;
    MoveCursor(row, m_nCol, false);
    m_bProgrammatic = false;
}

void CGridWidget::SetCol(long col)
{
    if (col < 0 || col >= m_nCols)
        return;
    m_bProgrammatic = true;
    MoveCursor(m_nRow, col, false);
    m_bProgrammatic = false;
}

void CGridWidget::SetRowSel(long row)
{
    m_nRowSel = std::clamp(row, 0L, m_nRows - 1);
    update();
}

void CGridWidget::SetColSel(long col)
{
    m_nColSel = std::clamp(col, 0L, m_nCols - 1);
    update();
}

void CGridWidget::MoveCursor(long row, long col, bool extend)
{
    // The person moves among the point cells; the data source may also set the
    // cursor on a header cell (to colour it).
    const long least = m_bProgrammatic ? 0L : 1L;
    row = std::clamp(row, least, std::max(least, m_nRows - 1));
    col = std::clamp(col, least, std::max(least, m_nCols - 1));
    if (extend) {
        if (row != m_nRowSel || col != m_nColSel) {
            m_nRowSel = row;
            m_nColSel = col;
            EnsureColVisible(col);
            update();
            emit SelChange();
        }
        return;
    }
    const bool moved = row != m_nRow || col != m_nCol;
    const bool collapsed = m_nRowSel != row || m_nColSel != col;
    if (moved)
        emit LeaveCell();
    m_nRow = m_nRowSel = row;
    m_nCol = m_nColSel = col;
    EnsureColVisible(col);
    update();
    if (moved)
        emit EnterCell();
    if (moved || collapsed)
        emit SelChange();
}

// ---- painting ----------------------------------------------------------------------------

void CGridWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToColor(m_crBackBkg));
    const QColor face = palette().color(QPalette::Button);
    const QColor lines = palette().color(QPalette::Mid);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const QColor text = palette().color(QPalette::Text);
    const long rowFirst = std::min(m_nRow, m_nRowSel), rowLast = std::max(m_nRow, m_nRowSel);
    const long colFirst = std::min(m_nCol, m_nColSel), colLast = std::max(m_nCol, m_nColSel);
    const int bottom = height() - (m_pHBar->isVisible() ? m_pHBar->height() : 0);

    std::vector<long> columns{0};
    for (long c = m_nLeftCol; c < m_nCols && ColLeft(c) < width(); ++c)
        columns.push_back(c);
    for (long r = 0; r < m_nRows && RowTop(r) < bottom; ++r) {
        for (long c : columns) {
            const QRect cell = CellRect(r, c);
            const bool fixed = r == 0 || c == 0;
            QColor back = fixed ? face : ToColor(m_crBack);
            const COLORREF own = GetCellBackColorAt(r, c);
            if (own != kGridNoColour)
                back = ToColor(own);
            const bool selected = !fixed && m_bHighLight && r >= rowFirst && r <= rowLast && c >= colFirst &&
                                  c <= colLast && !(r == m_nRow && c == m_nCol);
            painter.fillRect(cell, selected ? highlight : back);
            painter.setPen(lines);
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.setPen(selected ? highlightText : text);
            const QString shown = ToQString(m_texts[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            if (!shown.isEmpty() && !(r == m_nCoveredRow && c == m_nCoveredCol))
                painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                 shown);
            if (!fixed && r == m_nRow && c == m_nCol && hasFocus()) {
                QPen focus(text, 1, Qt::DotLine);
                painter.setPen(focus);
                painter.drawRect(cell.adjusted(1, 1, -2, -2));
            }
        }
    }
}

void CGridWidget::resizeEvent(QResizeEvent*) { UpdateHorizontalBar(); }

// ---- keys -----------------------------------------------------------------------------------

bool CGridWidget::focusNextPrevChild(bool) { return false; }

void CGridWidget::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const long row = shift ? m_nRowSel : m_nRow;
    const long col = shift ? m_nColSel : m_nCol;
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCursor(row - 1, col, shift);
        return;
    case Qt::Key_Down:
        MoveCursor(row + 1, col, shift);
        return;
    case Qt::Key_Left:
        MoveCursor(row, col - 1, shift);
        return;
    case Qt::Key_Right:
        MoveCursor(row, col + 1, shift);
        return;
    case Qt::Key_PageUp:
        MoveCursor(1, col, shift);
        return;
    case Qt::Key_PageDown:
        MoveCursor(row >= LastVisibleRow() ? row + LastVisibleRow() : LastVisibleRow(), col, shift);
        return;
    case Qt::Key_Home:
        MoveCursor(ctrl ? 1 : row, 1, shift);
        return;
    case Qt::Key_End:
        MoveCursor(ctrl ? m_nRows - 1 : row, m_nCols - 1, shift);
        return;
    case Qt::Key_Tab:
        if (m_nCol + 1 < m_nCols)
            MoveCursor(m_nRow, m_nCol + 1, false);
        return;
    case Qt::Key_Backtab:
        if (m_nCol > 1)
            MoveCursor(m_nRow, m_nCol - 1, false);
        return;
    default:
        break;
    }
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace)
        emit KeyPress(event);
}

void CGridWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        emit KeyUp(event);
}

// ---- mouse -----------------------------------------------------------------------------------

void CGridWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    long row = 0, col = 0;
    if (!HitTest(event->pos(), row, col))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (m_nResizing && row == 0 && col > 0) {
        const QRect cell = CellRect(0, col);
        if (event->pos().x() >= cell.right() - kResizeGrip) {
            m_nResizeCol = col;
            return;
        }
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (row == 0 && col == 0) {
        MoveCursor(1, 1, false);
        m_nRowSel = m_nRows - 1;
        m_nColSel = m_nCols - 1;
        update();
        emit SelChange();
        return;
    }
    if (row == 0) {
        if (!shift)
            MoveCursor(1, col, false);
        m_nRowSel = m_nRows - 1;
        m_nColSel = col;
        update();
        emit SelChange();
        return;
    }
    if (col == 0) {
        if (!shift)
            MoveCursor(row, 1, false);
        m_nRowSel = row;
        m_nColSel = m_nCols - 1;
        update();
        emit SelChange();
        return;
    }
    MoveCursor(row, col, shift);
    m_bSelecting = true;
}

void CGridWidget::mouseMoveEvent(QMouseEvent* event)
{
    long row = 0, col = 0;
    if (HitTest(event->pos(), row, col)) {
        m_nMouseRow = row;
        m_nMouseCol = col;
    }
    if (m_nResizeCol) {
        const int left = ColLeft(m_nResizeCol);
        m_widths[static_cast<size_t>(m_nResizeCol)] = std::max(8, event->pos().x() - left);
        UpdateHorizontalBar();
        update();
    } else if (m_bSelecting && (event->buttons() & Qt::LeftButton)) {
        // Inside the window only: beyond it the view pages and moves the end itself.
        const QPoint at(std::clamp(event->pos().x(), ColWidth(0), std::max(ColWidth(0), width() - 1)),
                        std::clamp(event->pos().y(), m_nRowHeight, RowTop(LastVisibleRow()) + m_nRowHeight - 1));
        if (HitTest(at, row, col) && row > 0 && col > 0)
            MoveCursor(row, col, true);
    }
    emit MouseMoved(event);
}

void CGridWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasSelecting = m_bSelecting;
    m_bSelecting = false;
    m_nResizeCol = 0;
    emit MouseReleased(event);
    if (event->button() == Qt::LeftButton && wasSelecting)
        emit Clicked();
}

void CGridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    long row = 0, col = 0;
    if (event->button() == Qt::LeftButton && HitTest(event->pos(), row, col) && row > 0 && col > 0)
        emit DblClicked();
}

void CGridWidget::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 40;
    if (steps != 0)
        emit WheelLines(-steps);
    event->accept();
}

void CGridWidget::contextMenuEvent(QContextMenuEvent* event)
{
    emit ContextMenuAt(event->pos(), event->reason() == QContextMenuEvent::Keyboard);
}
