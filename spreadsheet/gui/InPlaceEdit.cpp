// The in-place cell editors of the point sheet and the grid view's share of them.
#include "InPlaceEdit.h"

#include "GridellaGuiStrings.h"
#include "PointSheet.h"
#include "records/KSPointRec.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "sheetwork/gui/KSPinableSheet.h"

#include <QKeyEvent>

// ---- CInPlaceEdit ---------------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(CFWGridDoc* document, QWidget* parent) : QLineEdit(parent), m_pDocument(document)
{
    setObjectName(QString::number(IDC_INPLACE_EDIT));
    setFrame(false);
    // The cell's own grid lines and colour show through, as under the original edit.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet("QLineEdit { background: transparent; }");
    // textChanged covers typing, paste and undo alike. Filtering comes first; DropExcluded
    // replaces the text with signals blocked, so this handler does not call itself again.
    connect(this, &QLineEdit::textChanged, this, [this] {
        DropExcluded();
        if (m_bActive && m_pDocument)
            m_pDocument->SetModifiedFlag(TRUE);
    });
    m_bActive = TRUE;
}

bool CInPlaceEdit::IsExcluded(QChar c) const
{
    // Characters from 0x80 up are let through: the cast to char would otherwise cut a code such as
    // U+0127 down to 0x27, the apostrophe, and drop it by mistake.
    return c.unicode() < 0x80 && m_strExcluded.Find(static_cast<char>(c.unicode())) >= 0;
}

// A paste (keys or the edit's own menu) may bring characters a tag may not hold; they
// are dropped as typed ones are, so that no tag ever holds them.
void CInPlaceEdit::DropExcluded()
{
    if (m_strExcluded.IsEmpty())
        return;
    const QString current = text();
    QString kept;
    for (QChar c : current)
        if (!IsExcluded(c))
            kept += c;
    if (kept.size() == current.size())
        return;
    // Moves the caret back by the number of characters dropped: pasting AB[1] into an empty edit
    // leaves it at 5, the two brackets go, and it lands at 3, after AB1.
    const int cursor = std::max(0, cursorPosition() - static_cast<int>(current.size() - kept.size()));
    const QSignalBlocker block(this);
    setText(kept);
    setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Control:
        m_bCtrl = TRUE;
        break;
    case Qt::Key_Shift:
        m_bShift = TRUE;
        break;
    case Qt::Key_F2:
        // The release of this F2 may still reach the grid once the edit is gone. The flag lets
        // OnGridF2 take that release without opening a new edit.
        if (m_pDocument)
            m_pDocument->m_bF2 = TRUE;
        // Marks an end by F2 for editFinished; the text is still committed, since m_bEscaped alone
        // holds it back.
        m_bCancelled = TRUE;
        event->accept();
        EndEdit();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // They end the edit when released, so the grid never sees them.
        event->accept();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && IsExcluded(typed[0])) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Control:
        m_bCtrl = FALSE;
        break;
    case Qt::Key_Shift:
        m_bShift = FALSE;
        break;
    case Qt::Key_Escape:
        // Must be set before EndEdit, which copies it to the document; OnEditFinished reads that
        // copy and leaves the grid cell alone.
        m_bEscaped = TRUE;
        event->accept();
        EndEdit();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        EndEdit();
        return;
    default:
        break;
    }
    QLineEdit::keyReleaseEvent(event);
}

// Leaving the edit for another widget commits its text just as Enter does. EndEdit hides the edit,
// which can bring a second focus loss here; m_bClosed then turns the second EndEdit into a no-op.
void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The edit's own context menu takes the focus for a moment only.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_bCancelled = TRUE;
    EndEdit();
}

// Publishes the result in the document's edit state first, then emits editFinished, then lets the
// widget go. The order matters: OnEditFinished reads the document and not the edit, which may be
// deleted by the time the queued slot runs.
void CInPlaceEdit::EndEdit()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_pDocument) {
        if (!m_bEscaped)
            m_pDocument->m_strEditText = FromQString(text());
        m_pDocument->m_bEditEscaped = m_bEscaped;
        if (isModified())
            m_pDocument->SetModifiedFlag(TRUE);
    }
    // Read before hide(), since a focus loss caused by hiding sets m_bCancelled.
    const bool byEnterOrEscape = !m_bCancelled;
    emit editFinished(byEnterOrEscape);
    m_bEscaped = FALSE;
    m_bActive = FALSE;
    hide();
    // The edit may be inside its own key or focus handler here, so the event loop deletes it
    // later.
    deleteLater();
}

// ---- CInPlaceCombo --------------------------------------------------------------

CInPlaceCombo::CInPlaceCombo(CFWGridDoc* document, CPointSheet* sheet, long column, long row, QWidget* parent)
    : QComboBox(parent), m_pDocument(document), m_pSheet(sheet), m_nColumn(column), m_nRow(row)
{
    setObjectName(QString::number(IDC_INPLACE_LIST));
    setEditable(false);
    connect(this, &QComboBox::activated, this, &CInPlaceCombo::OnSelectionChanged);
}

BOOL CInPlaceCombo::Fill()
{
    if (!m_pSheet)
        return FALSE;
    std::vector<std::pair<CString, DWORD>> entries;
    int selected = -1;
    const CSheetCell* cell = m_pSheet->RowCell(m_nRow, m_nColumn);
    const CString cellText = m_pSheet->m_pGrid ? m_pSheet->m_pGrid->GetTextMatrix(m_nRow, m_nColumn) : CString();
    // A fixed-choice cell selects the entry of its value, Panel and Device by text.
    if (!m_pSheet->GetComboEntries(m_nColumn, m_nRow, cell ? cell->GetValue() : -1, cellText, entries, selected))
        return FALSE;
    m_bFilling = true;
    const QSignalBlocker block(this);
    clear();
    // The number travels as item data beside the text, so OnSelectionChanged can commit both from
    // the index alone.
    for (const auto& [text, value] : entries)
        addItem(ToQString(text), QVariant::fromValue<uint>(value));
    setCurrentIndex(selected);
    m_bFilling = false;
    return TRUE;
}

void CInPlaceCombo::OnSelectionChanged(int index)
{
    if (m_bFilling || index < 0 || !m_pSheet)
        return;
    const CString text = FromQString(itemText(index));
    const DWORD value = itemData(index).toUInt();
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    m_pSheet->CommitComboCell(m_nRow, m_nColumn, text, value);
    if (changed && CAssociation::IsActive())
        changed();
}

// ---- CInPlaceEditing ------------------------------------------------------------

CInPlaceEditing::CInPlaceEditing(CPointSheet* sheet, CFWGridDoc* document, QWidget* view, QWidget* gridWindow)
    : QObject(view), m_pSheet(sheet), m_pDocument(document), m_pView(view), m_pGridWindow(gridWindow)
{
    AddGridellaGuiStrings();
}

// Drops an open edit without committing it; CommitPending has to run earlier if the text is to be
// kept.
CInPlaceEditing::~CInPlaceEditing()
{
    CloseList();
    if (m_pEdit) {
        m_pEdit->disconnect(this);
        delete m_pEdit.data();
    }
}

bool CInPlaceEditing::IsReadOnly() const { return m_hooks.access && (m_hooks.access() & APPA_READONLY); }

bool CInPlaceEditing::IsTextColumn(long column) const
{
    const UINT title = m_pSheet->TitleAt(column);
    return title == IDS_COL_DESCRIPTION || title == IDS_COL_TAG || title == IDS_COL_ADDRESS || title == IDS_COL_BITLEN;
}

// Rows below 1 are refused, and a disabled cell is refused even in the Tag column. The key column
// is answered next, because an untagged row must accept a tag before its other text columns open.
// Other list columns end in false here; OpenList has its own test for them.
bool CInPlaceEditing::CanEdit(long row, long column)
{
    if (IsReadOnly() || !m_pSheet->m_pGrid || row < 1)
        return false;
    if (const CSheetCell* cell = m_pSheet->RowCell(row, column); cell && cell->IsDisabled())
        return false;
    const long key = m_pSheet->GetKeyColumn();
    if (column == key)
        return true;
    const bool tagged = !m_pSheet->m_pGrid->GetTextMatrix(row, key).IsEmpty();
    return !m_pSheet->IsComboColumn(column) && tagged;
}

bool CInPlaceEditing::OnGridChar(long row, long column, const QString& text, bool backspace)
{
    if (!IsTextColumn(column))
        return false;
    if (!backspace && (text.isEmpty() || !text[0].isPrint()))
        return false;
    if (!CanEdit(row, column))
        return true;
    m_bEditMode = true;
    const CString typed = backspace ? CString() : FromQString(text.left(1));
    StartEdit(row, column, &typed);
    return true;
}

bool CInPlaceEditing::OnGridF2(long row, long column)
{
    if (m_pDocument->m_bF2) {
        m_pDocument->m_bF2 = FALSE;
        return IsTextColumn(column);
    }
    if (!IsTextColumn(column))
        return false;
    if (!CanEdit(row, column))
        return true;
    // StartEdit acts on the new mode: switched on, it opens the edit; switched off, it ends any
    // open one and frees the scroll bar.
    m_bEditMode = !m_bEditMode;
    StartEdit(row, column, nullptr);
    return true;
}

bool CInPlaceEditing::OnGridDoubleClick(long row, long column)
{
    if (!IsTextColumn(column))
        return false;
    if (!CanEdit(row, column))
        return true;
    m_bEditMode = true;
    StartEdit(row, column, nullptr);
    return true;
}

// Records the cell, its row's tag and its object in the document's edit state, then builds the
// edit over the cell. A null typed means the cell's own text is the start. The answer is also
// false when an edit is already open or the Internal limit is reached.
bool CInPlaceEditing::StartEdit(long row, long column, const CString* typed)
{
    CGridControl* grid = m_pSheet->m_pGrid;
    if (!grid || !m_pView)
        return false;
    if (!m_bEditMode) {
        if (m_pEdit)
            m_pEdit->EndEdit();
        if (m_hooks.enableScrollBar)
            m_hooks.enableScrollBar(true);
        return false;
    }
    if (IsEditing())
        return false;  // one edit at a time
    const long key = m_pSheet->GetKeyColumn();
    const bool tagColumn = column == key;

    CString text;
    if (typed) {
        text = *typed;
        // The first text is set below with signals blocked, so DropExcluded does not see it; an
        // excluded character typed to open a Tag cell is removed here instead. Typing [ there
        // opens an empty edit.
        if (tagColumn && text.GetLength() == 1 && CString(kTagExcludedChars).Find(text[0]) >= 0)
            text.Empty();
    } else {
        text = grid->GetTextMatrix(row, column);
    }

    CSheetCell* cell = m_pSheet->RowCell(row, column);
    CPointStore* store = m_pDocument->GetPointStore();
    // Concerns a row of the Internal sheet that has no cell object yet. With a limit of 50 and 50
    // points stored the edit is refused before it opens; with 49 it opens.
    if (!cell && store && m_pSheet->IsInternalSheet()) {
        const DWORD limit = m_pSheet->GetInternalPointLimit();
        if (static_cast<DWORD>(store->GetCount()) >= limit) {
            CString message;
            message.Format(GridellaString(IDS_INTERNAL_EDIT_LIMIT), static_cast<int>(limit));
            GetUiServices().MessageBox(message, kGridellaCaption, MB_OK);
            m_bEditMode = false;
            return false;
        }
    }

    // Filled before the edit exists: PlaceEdit takes the row and column from here, and
    // OnEditFinished later commits to them even if the grid's current cell has moved.
    m_pDocument->m_nEditColumn = column;
    m_pDocument->m_nEditRow = row;
    m_pDocument->m_pEditedCell = cell;
    m_pDocument->m_strTagBeforeEdit = grid->GetTextMatrix(row, key);
    m_pDocument->m_strEditText.Empty();
    m_pDocument->m_bEditEscaped = FALSE;
    if (m_hooks.enableScrollBar)
        m_hooks.enableScrollBar(false);
    m_pDocument->m_bEditing = TRUE;

    auto* edit = new CInPlaceEdit(m_pDocument, m_pView);
    edit->setFont(m_pView->font());
    if (tagColumn) {
        edit->SetExcludedChars(kTagExcludedChars);
        edit->setMaxLength(static_cast<int>(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0)));
    } else {
        edit->setMaxLength(255);
    }
    // Queued, so the commit runs after the edit's own event handler has returned; the commit gives
    // the focus back and may refresh the grid.
    connect(edit, &CInPlaceEdit::editFinished, this, &CInPlaceEditing::OnEditFinished, Qt::QueuedConnection);
    m_pEdit = edit;
    PlaceEdit();
    {
        // The first text is the cell's, not a change the person made.
        const QSignalBlocker block(edit);
        edit->setText(ToQString(text));
    }
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    // Caret behind the text, nothing selected: after P opened the edit, typing 1 gives P1 and does
    // not overwrite the P.
    edit->end(false);
    edit->deselect();
    return true;
}

// Writes the text to the grid first, then to the cell object, then to the point through the sheet
// model. It runs from the queued signal or straight from CommitPending, and m_bEditing tells
// whether the work is still to be done.
void CInPlaceEditing::OnEditFinished(bool)
{
    if (!IsEditing())
        return;  // committed already (the close rule ran it first)
    m_pEdit = nullptr;  // closed, on its way out
    CSheetOwner* frame = m_pDocument->GetFrame();
    if (frame)
        frame->NotifyHost(APPN_MODIFIED, nullptr);
    m_bEditMode = false;
    if (m_hooks.enableScrollBar)
        m_hooks.enableScrollBar(true);
    if (m_hooks.returnFocus)
        m_hooks.returnFocus();

    const long row = m_pDocument->m_nEditRow;
    const long column = m_pDocument->m_nEditColumn;
    CGridControl* grid = m_pSheet->m_pGrid;
    if (!m_pDocument->m_bEditEscaped && grid) {
        const CString text = m_pDocument->m_strEditText;
        const bool tagColumn = column == m_pSheet->GetKeyColumn();
        // CommitTag gets just the row, so the grid has to hold the new tag before it is called.
        grid->SetTextMatrix(row, column, text);
        // The cell objects may have been rebuilt while the edit was open (the row
        // made current again); the edited cell is taken afresh from its row.
        CSheetCell* cell = m_pDocument->m_pEditedCell ? m_pSheet->RowCell(row, column) : nullptr;
        if (!cell) {
            if (tagColumn)
                m_pSheet->CommitTag(row);
            else if (!text.IsEmpty())
                m_pSheet->RefreshGrid();  // a row without a point keeps no text
        } else {
            cell->SetText(text);
            if (tagColumn)
                m_pSheet->CommitTag(row);
            else if (!m_pSheet->ApplyCellToRecord(column - 1, cell))
                m_pSheet->RefreshGrid();  // a refused value: the cell shows the point again
        }
    }
    m_pDocument->m_pEditedCell = nullptr;
    m_pDocument->m_bEditing = FALSE;
}

// Disconnecting keeps EndEdit's signal from queuing a second commit. When the edit had already
// closed and its signal is still waiting, the commit runs here at once and the late call finds
// m_bEditing cleared.
bool CInPlaceEditing::CommitPending()
{
    if (!IsEditing())
        return false;
    bool byEnterOrEscape = false;
    if (m_pEdit && m_pEdit->IsActive()) {
        m_pEdit->disconnect(this);
        byEnterOrEscape = !m_pEdit->m_bCancelled;
        m_pEdit->EndEdit();
    }
    OnEditFinished(byEnterOrEscape);
    return true;
}

// ---- the list -----------------------------------------------------------------

bool CInPlaceEditing::OpenList(long row, long column)
{
    if (m_pList)
        return true;
    CGridControl* grid = m_pSheet->m_pGrid;
    if (!grid || !m_pGridWindow || IsReadOnly() || !m_pSheet->IsComboColumn(column) ||
        grid->GetTextMatrix(row, m_pSheet->GetKeyColumn()).IsEmpty())
        return false;
    auto* list = new CInPlaceCombo(m_pDocument, m_pSheet, column, row, m_pGridWindow);
    list->setFont(m_pView ? m_pView->font() : m_pGridWindow->font());
    if (!list->Fill()) {
        delete list;
        return false;
    }
    // Posted, as the list's message was: the view moves the sheet once the choice
    // has gone through the model and the grid.
    list->changed = [this, row, column] {
        // The row and column are copied, since the list may be closed when the call runs; with
        // this as context, Qt drops the call if the object is gone.
        QMetaObject::invokeMethod(
            this,
            [this, row, column] {
                if (m_hooks.comboChanged)
                    m_hooks.comboChanged(row, column);
            },
            Qt::QueuedConnection);
    };
    m_pList = list;
    PlaceList(false);
    return true;
}

// Clears the pointer and the callback first, so that a list on its way out is no longer placed and
// no longer reports to the view. deleteLater allows a call from inside the list's own signal.
void CInPlaceEditing::CloseList()
{
    if (!m_pList)
        return;
    CInPlaceCombo* list = m_pList.data();
    m_pList = nullptr;
    list->changed = nullptr;
    list->hide();
    list->deleteLater();
}

void CInPlaceEditing::EnableList(bool enable)
{
    if (m_pList)
        m_pList->setEnabled(enable);
}

void CInPlaceEditing::MoveEditors(bool overHeader)
{
    PlaceEdit();
    PlaceList(overHeader);
}

// The rectangle is asked for in the view's coordinates, as the edit is the view's child; PlaceList
// asks in the grid window's.
void CInPlaceEditing::PlaceEdit()
{
    if (!m_pEdit || !m_hooks.cellRect)
        return;
    const QRect rect = m_hooks.cellRect(m_pDocument->m_nEditRow, m_pDocument->m_nEditColumn, m_pView);
    if (rect.isEmpty()) {
        m_pEdit->hide();
        return;
    }
    m_pEdit->setGeometry(rect);
    m_pEdit->show();
}

void CInPlaceEditing::PlaceList(bool overHeader)
{
    if (!m_pList)
        return;
    const QRect rect =
        m_hooks.cellRect ? m_hooks.cellRect(m_pList->m_nRow, m_pList->m_nColumn, m_pGridWindow) : QRect();
    if (rect.isEmpty() || overHeader) {
        m_pList->hide();
        return;
    }
    m_pList->setGeometry(rect);
    m_pList->show();
    m_pList->raise();
}
