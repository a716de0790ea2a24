// CFWGridDlgView: the view of a point sheet: the grid window of 73 rows over the
// point store, paged by its own scroll bar, the selection kept in point numbers,
// the frame's commands on the sheet model, Find, Sort, printing and the save.
#pragma once

#include "../SheetOwner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QProgressBar;
class QScrollBar;
class QTimer;
class CFWGridDoc;
class CFWGridFrame;
class CGridWidget;
class CPointSheet;
class CSheetCell;
class CInPlaceEditing;
class CCellSheets;
class CValidationResultsDlg;

// Form 16018's controls, by their ids.
constexpr UINT kGridControlId = 16013;
constexpr UINT kGridProgressId = 16014;
constexpr UINT kGridScrollBarId = 11034;
constexpr UINT kGridCellMenuId = 11002;
constexpr UINT kCellPropertiesCommand = 32772;
constexpr UINT kSelectionTimerId = 11002;

// The view's progress bar as the point store drives it, drawn at most once a frame:
// a load steps it every hundred points, a hundred times or more in a frame, and each
// drawing of the bar is a paint of it there and then. What is not drawn at once is
// drawn a frame after the last drawing, so that every state that lasts a frame is seen.
class CQtSheetProgress : public CSheetProgress {
public:
    explicit CQtSheetProgress(QProgressBar* bar) : m_pBar(bar) {}
    void SetRange32(int low, int high) override;
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override;
    void SetPos(int pos) override;
    // The position set or stepped to, drawn or not.
    int GetPos() const;
    // True once a frame has passed since the bar was last drawn.
    bool ShowsNextStep() const override;

    static constexpr int kFrameMs = 16;

private:
    void Show(int pos);
    void Draw(int pos);

    QProgressBar* m_pBar;
    int m_nStep = 10;
    int m_nPending = 0;
    bool m_bPending = false;
    QElapsedTimer m_drawn;
};

class CFWGridDlgView : public QWidget {
    Q_OBJECT
public:
    // The scroll bar's actions.
    enum EScroll { eLineUp, eLineDown, ePageUp, ePageDown, eThumb, eTop, eBottom };

    CFWGridDlgView(CFWGridFrame* frame, CFWGridDoc* document);
    ~CFWGridDlgView() override;

    // The first showing: makes the sheet model and the point store, loads the
    // points, registers the store with the open sheets, fills the grid and tells
    // frame and host that the load has ended.
    void InitialUpdate();
    // The view's share of a command; false leaves it to the frame.
    bool OnCommand(UINT id);
    // The sheet's address checks; true when every point is valid.
    bool Validate();
    // Saves the store; true when the points were written (the host is told).
    bool Save();
    // The read-only switch: grid colours, the in-place list and the current cell.
    void SetReadOnly(bool readOnly);
    CSheetProgress* GetProgress() { return &m_progress; }
    // "Redraw View": the grid again from the sheet model.
    void Refresh();

    // ---- the frame's commands ----
    // Empty (after the question); true when the person agreed.
    bool Empty();
    void Import();
    void Insert();
    void Delete();
    void Fill();
    void Sort();
    void Find();
    void Copy();
    void Cut();
    void Paste();
    void Print();
    void PrintPreview();
    // The property sheet of a cell: the grid's current cell when fromCommand, else
    // the last entered one.
    void CellProperties(bool fromCommand);
    // F1 on the External Address column: the protocol's help; true when handled.
    bool CellHelp();
    // Cut and Paste enabled or greyed, here and in the frame's menu.
    void UpdateCommandStates();

    // ---- paging and selection ----
    void Scroll(EScroll action, int thumbPosition = 0);
    // Point rows wholly inside the grid window.
    long VisibleRows() const;
    // The selection as 1-based point numbers and grid columns, ordered.
    void GetSelection(long& firstRow, long& lastRow, long& firstColumn, long& lastColumn) const;
    // The scroll bar as the view set it: range 0 .. max, page and position, and the
    // shift that keeps them within 16 bits.
    int ScrollMax() const { return m_nScrollMax; }
    int ScrollPage() const { return m_nScrollPage; }
    int ScrollPos() const { return m_nScrollPos; }
    int ScrollShift() const { return m_nShift; }

    // ---- for the Find dialog ----
    // Brings the found point to the page top and marks its cell.
    void ShowFound(long index, long column);
    // The found cell's mark goes.
    void ClearFoundMark();

    CGridWidget* GetGrid() const { return m_pGrid; }
    CPointSheet* GetSheet() const { return m_pSheet.get(); }
    QScrollBar* GetScrollBar() const { return m_pScrollBar; }
    QProgressBar* GetProgressBar() const { return m_pProgressBar; }
    CFWGridDoc* GetDocument() const { return m_pDocument; }
    bool IsReadOnly() const;

    // ---- in-place editing and the cell property sheets ----
    // The view's in-place editors (made with the sheet model on the first update).
    CInPlaceEditing* GetEditing() const { return m_pEditing.get(); }
    // Whether the cell may be edited (editable sheet, cell not disabled, and a list
    // column or a tagged row, or the Tag column): the rule of Enter, F2, Del and Alt+Enter.
    bool MayEditCell(long row, long column);
    bool IsCellDisabled(long row, long column);
    // The scroll bar is off while an in-place edit is open.
    void EnableScrollBar(bool enable);
    // A modeless property sheet of a cell is open: it follows the entered cell.
    bool IsCellSheetOpen() const;
    CCellSheets* GetCellSheets() const { return m_pCellSheets.get(); }
    CValidationResultsDlg* GetValidationResults() const { return m_pValidation.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void LayOut();
    void ShowProgress(bool show);
    void SetScrollBar();
    void RefreshGrid();
    void SetPageTop(long top);
    // The new page top corrected for an internal sheet.
    long Corrected(long top);
    void OnEnterCell();
    void OnLeaveCell();
    void OnSelChange();
    void OnKeyDown(QKeyEvent* event);
    void OnKeyPress(QKeyEvent* event);
    void OnKeyUp(QKeyEvent* event);
    void OnMouseMoved(QMouseEvent* event);
    void OnMouseReleased(QMouseEvent* event);
    void OnDblClick();
    void OnClick();
    void OnSelectionTimer();
    void StopSelectionTimer();
    void OnContextMenu(QPoint at, bool fromKeyboard);
    // Handles the paging keys before the grid sees them; true when consumed.
    bool PreTranslateKey(QKeyEvent* event);
    // Draws the visible part of the selection after a page move.
    void RedrawSelection();
    // Makes the row's point the store's current point and its cell the
    // document's current cell; false for a row without a tag.
    bool SelectRowPoint(long row, long column);
    CString RowTag(long row) const;
    CString RowPanel(long row) const;
    UINT ColumnTitle(long column) const;
    bool IsFreeTextColumn(long column) const;
    void Modified();
    void SendStatusText();
    void RunPrint(bool preview);
    // The open property sheet goes to the cell (or its own sheet opens there).
    void MoveSheetToCell(long row, long column);

    CFWGridFrame* m_pFrame;
    CFWGridDoc* m_pDocument;
    CGridWidget* m_pGrid;
    QProgressBar* m_pProgressBar;
    QScrollBar* m_pScrollBar;
    CQtSheetProgress m_progress;
    std::unique_ptr<CPointSheet> m_pSheet;
    std::unique_ptr<CInPlaceEditing> m_pEditing;
    std::unique_ptr<CCellSheets> m_pCellSheets;
    // The validation's findings, kept (and shown) while a point failed.
    std::unique_ptr<CValidationResultsDlg> m_pValidation;
    // Set by the properties operation, cleared when the cell's sheet has called back.
    bool m_bSheetOpen = false;
    std::unique_ptr<QMenu> m_pCellMenu;
    QTimer* m_pSelectionTimer;

    // Selection: start (anchor) and end as 1-based point numbers, grid columns.
    long m_nSelStart = 1;
    long m_nSelEnd = 1;
    long m_nSelStartCol = 1;
    long m_nSelEndCol = 1;
    long m_nCurRow = 1;
    long m_nCurCol = 1;
    bool m_bScrollUp = false;
    int m_nDistance = 0;
    int m_nShift = 0;
    int m_nScrollMax = 0;
    int m_nScrollPage = 0;
    int m_nScrollPos = 0;
    bool m_bSettingScrollBar = false;
    // The Find dialog's red cell (grid column), -1 for none.
    long m_nFoundColumn = -1;

    bool m_bLoaded = false;
    bool m_bTracking = false;
    bool m_bShift = false;
    bool m_bCtrl = false;
    bool m_bLoneAlt = false;
    bool m_bPropsFromCommand = false;
    bool m_bMouseSelecting = false;
    bool m_bBusyScrolling = false;
    bool m_bProgressShown = false;
};
