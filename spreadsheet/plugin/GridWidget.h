// CGridWidget: the point sheet's grid control, a window of a fixed number of rows
// with one fixed header row and one fixed header column. It only shows texts; the
// view pages through the sheet by refilling it, so its cost never grows with the sheet.
#pragma once

#include "../GridDataSource.h"

#include <QWidget>

#include <map>
#include <vector>

class QScrollBar;

// No colour of its own: the cell takes the grid's background.
constexpr COLORREF kGridNoColour = 0xFFFFFFFF;

class CGridWidget : public QWidget, public CGridControl {
    Q_OBJECT
public:
    explicit CGridWidget(QWidget* parent = nullptr);
    ~CGridWidget() override;

    // CGridControl
    long GetRows() const override { return m_nRows; }
    void SetRows(long rows) override;
    long GetCols() const override { return m_nCols; }
    void SetCols(long cols) override;
    long GetRow() const override { return m_nRow; }
    // Moves the cursor (the selection collapses onto it); EnterCell and LeaveCell
    // are raised as when the person moves it.
    void SetRow(long row) override;
    long GetCol() const override { return m_nCol; }
    void SetCol(long col) override;
    void SetColWidth(long col, long twips) override;
    void SetCellBackColor(COLORREF colour) override;
    CString GetTextMatrix(long row, long col) const override;
    void SetTextMatrix(long row, long col, const CString& text) override;
    void AddItem(const CString& text, long index) override;
    void SetAllowUserResizing(long mode) override { m_nResizing = mode; }
    int GetLogPixelsX() const override;
    long GetMouseRow() const override { return m_nMouseRow; }
    long GetMouseCol() const override { return m_nMouseCol; }

    long GetRowSel() const { return m_nRowSel; }
    long GetColSel() const { return m_nColSel; }
    // The other end of the selection; the cursor stays.
    void SetRowSel(long row);
    void SetColSel(long col);
    long GetLeftCol() const { return m_nLeftCol; }
    void SetLeftCol(long col);
    CString GetText() const { return GetTextMatrix(m_nRow, m_nCol); }
    // Whether the whole row or column lies inside the window.
    bool RowIsVisible(long row) const;
    bool ColIsVisible(long col) const;
    // The cell's rectangle in the grid's own pixels (empty when scrolled out of sight).
    QRect CellRect(long row, long col) const;
    int RowHeight() const { return m_nRowHeight; }
    // Empties every cell's text (the layout stays).
    void Clear();
    void SetBackColor(COLORREF colour);
    void SetBackColorBkg(COLORREF colour);
    COLORREF GetBackColor() const { return m_crBack; }
    COLORREF GetBackColorBkg() const { return m_crBackBkg; }
    // One cell's own background; kGridNoColour gives it the grid's again.
    void SetCellBackColorAt(long row, long col, COLORREF colour);
    COLORREF GetCellBackColorAt(long row, long col) const;
    void SetHighLight(bool on);
    // A cell whose text is not drawn (an editor lies over it); row 0: none.
    void SetCoveredCell(long row, long col);
    bool GetHighLight() const { return m_bHighLight; }
    // The cell at a point of the widget; false outside the cells.
    bool HitTest(const QPoint& at, long& row, long& col) const;
    QScrollBar* HorizontalBar() const { return m_pHBar; }

signals:
    void EnterCell();
    void LeaveCell();
    void SelChange();
    // The columns moved sideways.
    void Scrolled();
    void Clicked();
    void DblClicked();
    void KeyDown(QKeyEvent* event);
    void KeyPress(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);
    // Mouse wheel: steps of one line, negative upwards.
    void WheelLines(int lines);
    void ContextMenuAt(QPoint at, bool fromKeyboard);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The cursor moves to (row, col); extend keeps the selection's anchor.
    void MoveCursor(long row, long col, bool extend);
    int ColWidth(long col) const;
    int ColLeft(long col) const;
    int RowTop(long row) const;
    int DataWidth() const;
    void UpdateHorizontalBar();
    void EnsureColVisible(long col);
    long LastVisibleRow() const;
    CString& Cell(long row, long col);
    void GrowTo(long col);

    long m_nRows = 2;
    long m_nCols = 2;
    long m_nRow = 1;
    long m_nCol = 1;
    long m_nRowSel = 1;
    long m_nColSel = 1;
    long m_nLeftCol = 1;
    long m_nMouseRow = 0;
    long m_nMouseCol = 0;
    long m_nResizing = 0;
    int m_nRowHeight = 18;
    bool m_bHighLight = true;
    bool m_bSelecting = false;
    bool m_bProgrammatic = false;
    long m_nCoveredRow = 0;
    long m_nCoveredCol = 0;
    // A column border the mouse drags (resizing), 0 when none.
    long m_nResizeCol = 0;
    COLORREF m_crBack;
    COLORREF m_crBackBkg;
    std::vector<std::vector<CString>> m_texts;
    std::vector<int> m_widths;  // pixels
    std::map<std::pair<long, long>, COLORREF> m_cellColours;
    QScrollBar* m_pHBar;
};
