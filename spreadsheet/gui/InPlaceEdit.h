// The in-place cell editors of the point sheet: CInPlaceEdit (typed text), CInPlaceCombo
// (a choice list) and CInPlaceEditing, the grid view's share of them: when a cell may
// be edited, starting an edit, committing it through the sheet model, the list's life.
#pragma once

#include "FWGridDoc.h"
#include "afx/afx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRect>

#include <functional>

class CPointSheet;

// Control ids of the two editors.
constexpr UINT IDC_INPLACE_EDIT = 11003;
constexpr UINT IDC_INPLACE_LIST = 11000;
// What a tag may not hold, as typed into the Tag column.
inline constexpr const char kTagExcludedChars[] = "\\'\"[]()*";

// The edit laid over a free-text cell. It ends by Enter, Escape, F2 or the loss of
// the focus, leaves its text in the document's edit state and then emits editFinished
// (the view takes it queued, for the posted "in_place_edit_finished"): true when by
// Enter or Escape, false by F2 or the focus. It deletes itself afterwards.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CInPlaceEdit(CFWGridDoc* document, QWidget* parent);

    void SetExcludedChars(const CString& chars) { m_strExcluded = chars; }
    // Asks the edit to close (as its own keys do); nothing when it is closed already.
    void EndEdit();
    BOOL IsActive() const { return m_bActive; }

    CFWGridDoc* m_pDocument;
    BOOL m_bActive = FALSE;
    CString m_strExcluded;
    BOOL m_bCancelled = FALSE;
    BOOL m_bEscaped = FALSE;
    BOOL m_bCtrl = FALSE;
    BOOL m_bShift = FALSE;

signals:
    void editFinished(bool byEnterOrEscape);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsExcluded(QChar c) const;
    void DropExcluded();
    bool m_bClosed = false;
};

// The drop-down list laid over a choice cell. A new choice goes into the cell and the
// point through the sheet model (CommitComboCell) at once.
class CInPlaceCombo : public QComboBox {
    Q_OBJECT
public:
    CInPlaceCombo(CFWGridDoc* document, CPointSheet* sheet, long column, long row, QWidget* parent);

    // Fills the list with the column's choices for the row and selects the cell's own.
    BOOL Fill();

    // After a choice went into the point; the view moves an open property sheet to
    // the cell (in place of the posted "combo_control_changed").
    std::function<void()> changed;

    CFWGridDoc* m_pDocument;
    CPointSheet* m_pSheet;
    long m_nColumn;
    long m_nRow;

private:
    void OnSelectionChanged(int index);
    bool m_bFilling = false;
};

// The grid view's share of in-place editing. The view owns one, hands it the grid
// events named below and answers its hooks; row and column are grid row and column.
class CInPlaceEditing : public QObject {
    Q_OBJECT
public:
    struct SHooks {
        // The cell's rectangle in pixels, in `parent`'s coordinates; an empty rectangle
        // when the cell is not visible.
        std::function<QRect(long row, long column, QWidget* parent)> cellRect;
        // The view's scroll bar is disabled while an edit is open.
        std::function<void(bool enable)> enableScrollBar;
        // The grid takes the focus back after a commit (the Tab the view posts itself).
        std::function<void()> returnFocus;
        // The frame's access flags (APPA_READONLY).
        std::function<DWORD()> access;
        // A choice went into the point: the view moves an open property sheet there.
        std::function<void(long row, long column)> comboChanged;
    };

    // `view` carries the edit, `gridWindow` the list.
    CInPlaceEditing(CPointSheet* sheet, CFWGridDoc* document, QWidget* view, QWidget* gridWindow);
    ~CInPlaceEditing() override;

    SHooks m_hooks;

    // ---- the rules ----
    bool IsReadOnly() const;
    // Description, Tag, External Address and Bit/Len: typed into the in-place edit.
    bool IsTextColumn(long column) const;
    // Editable sheet, cell not disabled, and a list column or a tagged row, or the Tag column.
    bool CanEdit(long row, long column);

    // ---- the grid's events ----
    // A character typed in the grid (text: what was typed; backspace: an empty edit).
    // True when the key was the edit's (a text column); the edit may still be refused.
    bool OnGridChar(long row, long column, const QString& text, bool backspace);
    // F2 released in the grid: clears the flag of an F2 that closed an edit, else
    // toggles edit mode and starts the edit with the cell's text. True in a text
    // column; the view opens the property sheet of the other columns itself.
    bool OnGridF2(long row, long column);
    // Double click: edit mode on, then as F2 in a text column.
    bool OnGridDoubleClick(long row, long column);

    // Edit mode, as the view's flag: the next start opens the edit.
    bool IsEditMode() const { return m_bEditMode; }
    void SetEditMode(bool on) { m_bEditMode = on; }
    // Starts the edit over the cell from a key (the cell's text) or a typed text;
    // true when the edit opened. Closes an open edit when edit mode is off.
    bool StartEdit(long row, long column, const CString* typed);
    // Commits the finished edit into the grid, the cell object and the point (what
    // the view does on "in_place_edit_finished").
    void OnEditFinished(bool byEnterOrEscape);
    // An edit still open is closed and committed now (the frame's close rule, before
    // it saves). True when there was one.
    bool CommitPending();
    bool IsEditing() const { return m_pDocument->m_bEditing != FALSE; }
    CInPlaceEdit* GetEdit() const { return m_pEdit.data(); }

    // ---- the list ----
    // Opens the list over a choice cell of a tagged row on an editable sheet (entering
    // the cell); nothing when one is open. True when a list is open afterwards.
    bool OpenList(long row, long column);
    // Leaving the cell, moving the page, the view's end.
    void CloseList();
    // The read-only switch.
    void EnableList(bool enable);
    CInPlaceCombo* GetList() const { return m_pList.data(); }
    // After a scroll: lays both editors over their cells again, hiding them while
    // their cell is not visible; `overHeader` hides the list while the mouse is over
    // the grid's header row.
    void MoveEditors(bool overHeader = false);

private:
    void PlaceEdit();
    void PlaceList(bool overHeader);

    CPointSheet* m_pSheet;
    CFWGridDoc* m_pDocument;
    QPointer<QWidget> m_pView;
    QPointer<QWidget> m_pGridWindow;
    QPointer<CInPlaceEdit> m_pEdit;
    QPointer<CInPlaceCombo> m_pList;
    bool m_bEditMode = false;
};
