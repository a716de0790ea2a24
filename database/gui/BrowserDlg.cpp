// CBrowserDlg and CBrowserList.
#include "BrowserDlg.h"

#include "database/KSDBStrings.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "registry/KSRegAccess.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// The largest record count the scroll bar is given unscaled; above it UpdateScrollBar halves the
// count until it fits.
constexpr long kScrollLimit = 32767;
constexpr int kDeviceColumn = 2;
const char kInternalDevice[] = "__Internal__";
const char kProfileKey[] = "Software\\KESTRINE SOLUTIONS\\Vantrel\\Browser";
// The order is that of the value arrays in OnInitDialog and SavePlacement, which use the same
// index for both.
const char* const kPlacementKeys[] = {"left", "top", "right", "bottom"};
constexpr int kDefaultWidth = 495;
constexpr int kDefaultHeight = 340;
constexpr int kMinClientWidth = 176;
constexpr int kMinClientHeight = 173;
constexpr long long kMaxStoredCoordinate = 1000000;
// Each cell keeps the key as read under this role, beside the text it shows; accept returns this
// one.
constexpr int kRawKeyRole = Qt::UserRole + 1;

const CModuleStrings& Strings()
{
    static const CModuleStrings strings("StorvikGui", {{CBrowserDlg::IDS_ITEMS, "%d Items"}});
    return strings;
}

CString InternalText()
{
    CString text = "Internal";
    StorvikLoadString(IDS_INTERNAL, text);
    return text;
}

// Shared by the list and the one-row selection line. Both of the table's own scroll bars are off
// because it holds just one page of records; CBrowserList moves through the set with a bar of its
// own.
QTableWidget* MakeTable(QWidget* parent, const char* name)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return table;
}

}  // namespace

// ================================ CBrowserList ================================

CBrowserList::CBrowserList(CBrowserDlg* pDialog, QWidget* pParent) : QWidget(pParent), m_pDialog(pDialog)
{
    setObjectName(QString::number(CBrowserDlg::IDC_BROWSE_LIST));
    m_pView = MakeTable(this, "BrowseView");
    m_pView->setShowGrid(false);
    m_pView->verticalHeader()->setDefaultSectionSize(RowHeight());
    m_pView->horizontalHeader()->setStretchLastSection(false);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_pScroll->setObjectName("BrowseScroll");
    // Without tracking the value stays put during a drag and only the slider position moves, which
    // is what OnThumbReleased reads.
    m_pScroll->setTracking(false);
    m_pScroll->hide();
    // The wheel arrives at the viewport and the keys at the table itself, so both need the filter.
    m_pView->viewport()->installEventFilter(this);
    m_pView->installEventFilter(this);
    connect(m_pScroll, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(action); });
    connect(m_pScroll, &QScrollBar::sliderReleased, this, [this] { OnThumbReleased(); });
    connect(m_pView, &QTableWidget::itemSelectionChanged, this, [this] {
        // Selection changes made while a page is being filled are not the user's choice and must
        // not reach the dialog.
        if (m_bFilling)
            return;
        const auto rows = m_pView->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            OnRowSelected(rows.first().row());
    });
    connect(m_pView, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Rows below the last record are blank and must not close the dialog. The call is queued
        // so that the table finishes its mouse event before the dialog ends.
        if (m_nTop + row < m_nTotal)
            QMetaObject::invokeMethod(m_pDialog, "accept", Qt::QueuedConnection);
    });
}

int CBrowserList::RowHeight() const { return fontMetrics().height() + 6; }

// Whole rows that fit, at least one, but never more than there are records, so an empty set gives
// 0. With a height of 200, a frame of 2, a header of 24 and rows of 20 it is 174 / 20 = 8.
int CBrowserList::RowsPerPage() const
{
    // From the list's own height: the viewport is laid out only once it is shown.
    const int frame = 2 * m_pView->frameWidth();
    const int header = m_pView->horizontalHeader()->isHidden() ? 0 : m_pView->horizontalHeader()->sizeHint().height();
    const int visible = std::max(1, (height() - frame - header) / RowHeight());
    // Compared as long, so that a large total is not narrowed before the smaller number is picked.
    return static_cast<int>(std::min<long>(visible, m_nTotal));
}

void CBrowserList::resizeEvent(QResizeEvent*) { PlaceChildren(); }

// Placed by hand, not by a resize event: a hidden dialog gets those only when shown,
// and the first page is read before that.
void CBrowserList::PlaceChildren()
{
    // isHidden, not isVisible: before the dialog is shown no child counts as visible, even one
    // that will appear with it.
    const int bar = m_pScroll->isHidden() ? 0 : m_pScroll->sizeHint().width();
    m_pView->setGeometry(0, 0, width() - bar, height());
    m_pScroll->setGeometry(width() - bar, 0, bar, height());
}

// Takes a set that the dialog goes on owning. Columns and captions come before ShowPage, which
// fills one cell per column and needs the header's height to know how many rows fit.
void CBrowserList::AttachSet(CKSDBSet* pSet, DWORD dwFlags)
{
    m_pSet = pSet;
    m_dwFlags = dwFlags;
    m_nTotal = pSet ? pSet->GetRecordCount() : 0;
    m_pTableInfo = pSet ? CKSRecord::GetTableInfo(pSet->GetType()) : nullptr;
    m_nColumns = m_pTableInfo ? static_cast<int>(m_pTableInfo->GetNumFields(dwFlags & KSDB_BROWSE_PRIMARY_ONLY ? 1 : 0)) : 0;
    m_pView->setColumnCount(m_nColumns);
    QStringList captions;
    // A field without a caption gets an empty heading, so there is one for each column.
    for (int c = 0; c < m_nColumns; ++c)
        captions << (c < m_pTableInfo->m_Captions.GetSize() ? ToQString(m_pTableInfo->m_Captions[c]) : QString());
    m_pView->setHorizontalHeaderLabels(captions);
    SizeColumns();
    ShowPage(0);
}

QStringList CBrowserList::Captions() const
{
    QStringList captions;
    for (int c = 0; c < m_pView->columnCount(); ++c)
        captions << (m_pView->horizontalHeaderItem(c) ? m_pView->horizontalHeaderItem(c)->text() : QString());
    return captions;
}

// Gives each column its caption's width plus 16 and shares out what is left. Widths of 60, 80 and
// 100 in a client of 400 leave 160: 53 for each and the odd 1 for the last, so 113, 133 and 154.
void CBrowserList::SizeColumns()
{
    // Without columns the division below would be by zero and there would be no last width.
    if (m_nColumns == 0)
        return;
    const QFontMetrics metrics(m_pView->horizontalHeader()->font());
    std::vector<int> widths;
    int total = 0;
    for (const QString& caption : Captions()) {
        widths.push_back(metrics.horizontalAdvance(caption) + 16);
        total += widths.back();
    }
    // The table's width depends on whether the scroll bar is shown, so it is settled before it is
    // measured.
    PlaceChildren();
    const int client = m_pView->width() - 2 * m_pView->frameWidth();
    if (total < client) {
        const int spare = client - total;
        for (int& width : widths)
            width += spare / m_nColumns;
        widths.back() += spare % m_nColumns;
    }
    for (int c = 0; c < m_nColumns; ++c)
        m_pView->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

QStringList CBrowserList::RowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < m_pView->columnCount(); ++c) {
        const QTableWidgetItem* item = m_pView->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// Reads one page of keys starting at record top and rebuilds the rows from it. False means there
// is no set or the read failed; a failure is handed to the dialog, and the old page and m_nTop
// stay as they were.
bool CBrowserList::ShowPage(long top)
{
    if (!m_pSet)
        return false;
    const int rows = RowsPerPage();
    // Set before the selection is cleared, since clearing it already signals a change.
    m_bFilling = true;
    m_pView->setUpdatesEnabled(false);
    m_pView->clearSelection();

    CStringList keys;
    long position = top;
    long count = rows;
    // An empty set has no rows to ask for and counts as a good read.
    const UINT code = rows > 0 ? m_pSet->GetBlock(position, count, keys, m_dwFlags & KSDB_BROWSE_PRIMARY_ONLY) : KSDB_OK;
    // Finding no record is not an error here: the rows are simply left blank.
    if (code != KSDB_OK && code != KSDB_NO_RECORD) {
        m_bFilling = false;
        m_pView->setUpdatesEnabled(true);
        m_pDialog->EndWithError(code);
        return false;
    }
    // Moved only after a good read, and before UpdateScrollBar, which places the thumb from it.
    m_nTop = top;
    UpdateScrollBar();

    m_pView->setRowCount(rows);
    static const CString internalText = InternalText();
    POSITION pos = keys.GetHeadPosition();
    for (int r = 0; r < rows; ++r) {
        // The keys are one flat list, row after row. With three columns, row 1 column 2 takes
        // entry 5, counted from 0; once the list runs out the cells are blank.
        const bool hasRecord = m_nTop + r < m_nTotal && pos != nullptr;
        for (int c = 0; c < m_nColumns; ++c) {
            CString raw = hasRecord && pos ? keys.GetNext(pos) : CString();
            const bool internal = c == kDeviceColumn && raw == kInternalDevice;
            auto* item = new QTableWidgetItem(ToQString(internal ? internalText : raw));
            item->setData(kRawKeyRole, ToQString(raw));
            // The table owns the item and deletes the one it replaces.
            m_pView->setItem(r, c, item);
        }
    }
    // The selection is a record number, so it is found again when its page returns: record 43 on a
    // page from 40 is row 3. The filling flag is still set, so the dialog is not told again.
    if (m_nSelected >= m_nTop && m_nSelected < m_nTop + rows)
        m_pView->selectRow(static_cast<int>(m_nSelected - m_nTop));
    m_bFilling = false;
    m_pView->setUpdatesEnabled(true);
    return true;
}

void CBrowserList::UpdateScrollBar()
{
    const long rows = RowsPerPage();
    // Each shift halves the scroll range: 100,000 records become 50,000, then 25,000, so the shift
    // is 2 and one thumb unit stands for four records.
    while ((m_nTotal >> m_nShift) > kScrollLimit)
        ++m_nShift;
    const bool needed = m_nTotal > rows;
    // Equal means the bar is in the wrong state, hidden though needed or shown though not; only
    // then does the table change width.
    if (m_pScroll->isHidden() == needed) {
        m_pScroll->setVisible(needed);
        PlaceChildren();
    }
    if (!needed)
        return;
    const long page = rows >> m_nShift;
    // Paging down can leave fewer records than rows on the page, so the thumb is held at the end
    // of its range. For 100 records and 10 rows that is 91, even with record 99 on top.
    const long top = std::min(m_nTop, m_nTotal - rows + 1);
    QSignalBlocker block(m_pScroll);
    // A page smaller than one thumb unit shifts to 0; the limits here and in the page step keep
    // the range within the total and the step at least 1.
    m_pScroll->setRange(0, static_cast<int>((m_nTotal >> m_nShift) - std::max(page - 1, 0L)));
    m_pScroll->setPageStep(static_cast<int>(std::max(page, 1L)));
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(static_cast<int>(top >> m_nShift));
}

// Works out the new top in records from m_nTop, not from the slider, so an arrow click moves one
// record even where a thumb unit stands for several.
void CBrowserList::OnScrollAction(int action)
{
    const long rows = RowsPerPage();
    long top = m_nTop;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: top = std::max(0L, top - 1); break;
    case QAbstractSlider::SliderSingleStepAdd: top = std::max(0L, std::min(top + 1, m_nTotal - rows)); break;
    case QAbstractSlider::SliderPageStepSub: top = std::max(0L, top - rows); break;
    // Paging may go on until the last record is the top row with blanks beneath, while a single
    // step stops at the last full page.
    case QAbstractSlider::SliderPageStepAdd: top = std::min(top + rows, m_nTotal - 1); break;
    case QAbstractSlider::SliderToMinimum: top = 0; break;
    case QAbstractSlider::SliderToMaximum: top = m_nTotal - 1; break;
    default: return;  // dragging the thumb moves the page only when it is let go
    }
    if (top != m_nTop)
        ShowPage(top);
    // Qt has already moved the slider by its own step when this runs and will take over its
    // position as the value, so the position is put back to match the page shown.
    m_pScroll->setSliderPosition(static_cast<int>(std::min(m_nTop, m_nTotal - rows + 1) >> m_nShift));
}

void CBrowserList::OnThumbReleased()
{
    const long rows = RowsPerPage();
    // Scales the thumb back to records, so with a shift of 2 position 2500 is record 10,000, and
    // keeps the last page full.
    const long top = std::max(0L, std::min(static_cast<long>(m_pScroll->sliderPosition()) << m_nShift, m_nTotal - rows));
    if (top != m_nTop)
        ShowPage(top);
    // Also needed when the page did not change, to bring the thumb back to where that page
    // belongs.
    UpdateScrollBar();
}

// Keeps the choice as a record number, which outlives the page, and passes the row on while its
// cells are still there to copy. Blank rows are ignored.
void CBrowserList::OnRowSelected(int row)
{
    if (m_nTop + row >= m_nTotal)
        return;
    m_nSelected = m_nTop + row;
    m_pDialog->OnItemSelected(row);
}

void CBrowserList::MarkRow(int row)
{
    if (row < 0 || row >= m_pView->rowCount())
        return;
    m_pView->setCurrentCell(row, 0);
    m_pView->selectRow(row);
    // Called directly as well, because selecting a row that is already selected sends no signal.
    OnRowSelected(row);
}

// Brings record r, held within the set, onto the page with the least scrolling, then marks it.
// From top 0 with 10 rows, record 25 gives top 16 and lands on row 9, the last.
void CBrowserList::SelectRecord(long r)
{
    if (m_nTotal <= 0)
        return;
    r = std::clamp(r, 0L, m_nTotal - 1);
    const long rows = RowsPerPage();
    long top = m_nTop;
    if (r < top)
        top = r;
    else if (r >= top + rows)
        top = std::min(r - rows + 1, m_nTotal - rows + 1);
    {
        // The earlier flag is put back rather than cleared, so a fill that may be under way stays
        // protected.
        const bool filling = std::exchange(m_bFilling, true);
        m_pView->clearSelection();
        m_bFilling = filling;
    }
    // After a failed read the dialog has the error and there is no page to mark.
    if (top != m_nTop && !ShowPage(top))
        return;
    MarkRow(static_cast<int>(r - m_nTop));
}

// Opens the list at the record the caller's keys lead to, or at the first record when the set
// cannot find them.
void CBrowserList::JumpToKeys(const CStringArray& keys)
{
    if (!m_pSet || m_nTotal <= 0)
        return;
    CStringList list;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        list.AddTail(keys[i]);
    long position = 0;
    const long rows = RowsPerPage();
    if (m_pSet->JumpTo(list, position) != KSDB_OK) {
        ShowPage(0);
        MarkRow(0);
        return;
    }
    // Near the end the page stays full and the record moves down in it: position 95 of 100 with 10
    // rows gives top 90, row 5.
    if (!ShowPage(std::max(0L, std::min(position, m_nTotal - rows))))
        return;
    MarkRow(static_cast<int>(position - m_nTop));
}

// Compares the shown text of the first column, ignoring case, and wraps round: with 10 records and
// start 7 it tries 7, 8, 9, then 0 to 6. Blank rows are left out; -1 means no match.
int CBrowserList::FindOnPage(QChar ch, int startRow) const
{
    const int count = static_cast<int>(std::min<long>(m_pView->rowCount(), m_nTotal - m_nTop));
    for (int i = 0; i < count; ++i) {
        const int row = (startRow + i) % count;
        const QTableWidgetItem* item = m_pView->item(row, 0);
        if (item && item->text().startsWith(ch, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

// Looks on the current page first, then reads the set page by page from its start. On a large set
// a letter that never occurs costs a read of every page.
void CBrowserList::SearchCharacter(QChar ch)
{
    if (m_nTotal <= 0)
        return;
    const long rows = RowsPerPage();
    const long current = m_nSelected - m_nTop;
    // Starts just below the selected row, so pressing the same key again steps through the matches
    // on the page. With the selection on another page it starts at the top row.
    int row = FindOnPage(ch, current >= 0 && current < rows ? static_cast<int>(current + 1) : 0);
    if (row >= 0) {
        MarkRow(row);
        return;
    }
    const long saved = m_nSelected;
    // Hidden so that the pages passing through the table during the search are not drawn.
    m_pView->hide();
    bool found = false;
    // There is at least one record here, so rows is at least 1 and the loop advances.
    for (long top = 0; top < m_nTotal && !found; top += rows) {
        if (!ShowPage(top))
            return;
        row = FindOnPage(ch, 0);
        found = row >= 0;
    }
    if (found) {
        MarkRow(row);
    } else {
        // Nothing matched on the way: the end of the set gets a last look, and failing that the
        // earlier selection returns.
        SelectRecord(m_nTotal - 1);
        row = FindOnPage(ch, 0);
        if (row >= 0)
            MarkRow(row);
        else
            SelectRecord(saved);
    }
    m_pView->show();
    m_pView->setFocus();
}

// Scrolls only: ShowPage marks the selected record again by itself, and the selection line above
// is left as it is.
void CBrowserList::ShowSelection()
{
    const long top = std::max(0L, std::min(m_nSelected, m_nTotal - RowsPerPage()));
    if (top != m_nTop)
        ShowPage(top);
    m_pView->setFocus();
}

void CBrowserList::Refresh()
{
    SizeColumns();
    // A taller list shows more rows, so the top is pulled back to fill them: top 95 of 100 becomes
    // 88 when 12 rows fit.
    ShowPage(std::max(0L, std::min(m_nTop, m_nTotal - RowsPerPage())));
}

// The keys move the selected record, and the page follows through SelectRecord. True means the key
// was used; others, such as Enter, Escape and Tab, go on to the table and the dialog.
bool CBrowserList::KeyDown(int key, const QString& text)
{
    const long rows = RowsPerPage();
    switch (key) {
    case Qt::Key_PageUp: SelectRecord(m_nSelected < rows ? 0 : m_nSelected - rows); return true;
    case Qt::Key_PageDown: SelectRecord(std::min(m_nSelected + rows, m_nTotal - 1)); return true;
    case Qt::Key_Home: SelectRecord(0); return true;
    case Qt::Key_End: SelectRecord(m_nTotal - 1); return true;
    case Qt::Key_Up: SelectRecord(std::max(0L, m_nSelected - 1)); return true;
    case Qt::Key_Down: SelectRecord(std::min(m_nSelected + 1, m_nTotal - 1)); return true;
    default: break;
    }
    // Only a single ASCII letter or digit starts a search.
    if (text.size() == 1 && text[0].isLetterOrNumber() && text[0].unicode() < 0x80) {
        SearchCharacter(text[0]);
        return true;
    }
    return false;
}

bool CBrowserList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_pView) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations are left to the table.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        return KeyDown(key->key(), key->text());
    }
    // Each wheel event moves the selection by one record, however large its delta. Returning true
    // keeps the table from scrolling its single page.
    if (event->type() == QEvent::Wheel && watched == m_pView->viewport()) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            KeyDown(delta > 0 ? Qt::Key_Up : Qt::Key_Down, QString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ================================ CBrowserDlg ================================

CBrowserDlg::CBrowserDlg(const char* pszTitle, CStringArray* pResult, CKSDBSet* pSet, CWnd* pParent, DWORD dwFlags)
    : QDialog(WidgetOf(pParent)), m_pResult(pResult), m_pSet(pSet), m_dwFlags(dwFlags), m_strTitle(pszTitle)
{
    setObjectName(QString::number(IDD));
    setWindowFlag(Qt::Tool, true);
    setMinimumSize(kMinClientWidth, kMinClientHeight);

    m_pSelectionGroup = new QGroupBox(tr("Current Selection"), this);
    m_pSelectionGroup->setObjectName(QString::number(IDC_SELECTION_GROUP));
    m_pItemsGroup = new QGroupBox(this);
    m_pItemsGroup->setObjectName(QString::number(IDC_ITEMS_GROUP));
    m_pSelectionList = MakeTable(this, "19001");
    m_pSelectionList->horizontalHeader()->hide();
    m_pSelectionList->setFocusPolicy(Qt::NoFocus);
    m_pSelectionList->setSelectionMode(QAbstractItemView::NoSelection);
    m_pIconButton = new QPushButton(this);
    m_pIconButton->setObjectName(QString::number(IDC_ICON_BUTTON));
    m_pIconButton->setToolTip(tr("Show the current selection in the list"));
    // Not an automatic default, so that Enter stays with the OK button.
    m_pIconButton->setAutoDefault(false);
    m_pBrowseList = new CBrowserList(this, this);
    m_pOkButton = new QPushButton(tr("OK"), this);
    m_pOkButton->setObjectName("1");
    m_pOkButton->setDefault(true);
    m_pCancelButton = new QPushButton(tr("Cancel"), this);
    m_pCancelButton->setObjectName("2");
    m_pCancelButton->setAutoDefault(false);
    connect(m_pOkButton, &QPushButton::clicked, this, &CBrowserDlg::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CBrowserDlg::reject);
    connect(m_pIconButton, &QPushButton::clicked, this, [this] { m_pBrowseList->ShowSelection(); });
    setTabOrder(m_pBrowseList->View(), m_pOkButton);
    setTabOrder(m_pOkButton, m_pCancelButton);
    // Measures the OK button and the list, so it has to follow their creation.
    setMinimumSize(MinimumClientSize());
    // The first page is read here, inside the constructor. If that fails the dialog is not yet
    // visible and only m_nResult tells, so the caller checks it before exec.
    OnInitDialog();
}

// Covers a dialog that was never ended through done; after done the call does nothing.
CBrowserDlg::~CBrowserDlg() { SavePlacement(); }

QRect CBrowserDlg::DefaultPlacement(const QRect& screen)
{
    QRect rect(0, 0, kDefaultWidth, kDefaultHeight);
    rect.moveCenter(screen.center());
    return rect;
}

// Size and layout come first because the list works out its rows from its height; only then is the
// set attached and the entry record looked up.
void CBrowserDlg::OnInitDialog()
{
    setWindowTitle(ToQString(m_strTitle));
    // The selection line in the colours of an active caption.
    QPalette palette = m_pSelectionList->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Text, palette.color(QPalette::Active, QPalette::HighlightedText));
    m_pSelectionList->setPalette(palette);
    m_pSelectionList->setShowGrid(true);

    const QScreen* screen = QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect placement = DefaultPlacement(available);
    DWORD values[4] = {};
    CKSRegAccess registry;
    bool stored = true;
    // The read stands before the && so that all four values are fetched; one missing value rejects
    // the whole placement.
    for (int i = 0; i < 4; ++i)
        stored = registry.GetKeyValue(HKEY_CURRENT_USER, kProfileKey, kPlacementKeys[i], &values[i]) && stored;
    if (stored) {
        // The stored edges are anybody's numbers: only a rectangle of sane
        // coordinates, at least the minimum size and on this screen layout is used.
        const auto edge = [&](int i) { return static_cast<long long>(static_cast<LONG>(values[i])); };
        // Read as signed, since a window left of or above the primary screen has negative edges.
        // The limit also keeps the casts and the subtraction below within int.
        const bool sane = std::all_of(std::begin(values), std::end(values),
                                      [](DWORD v) { return std::llabs(static_cast<LONG>(v)) <= kMaxStoredCoordinate; });
        if (sane) {
            // The stored right and bottom lie one past the window, while QRect counts its last
            // pixel: 100 and 595 give 100 to 594, a width of 495.
            const QRect saved(QPoint(static_cast<int>(edge(0)), static_cast<int>(edge(1))),
                              QPoint(static_cast<int>(edge(2) - 1), static_cast<int>(edge(3) - 1)));
            if (saved.width() >= minimumWidth() && saved.height() >= minimumHeight() && available.intersects(saved))
                placement = saved;
        }
    }
    setGeometry(placement);
    // Called by hand because a hidden dialog gets its resize event only when shown, and the list
    // needs its size now.
    LayoutControls();

    m_pBrowseList->AttachSet(m_pSet.get(), m_dwFlags);
    // With the captions in place the header has its real height: the smallest
    // size must still leave a whole row under it.
    setMinimumSize(MinimumClientSize());
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(size().expandedTo(minimumSize()));
    CString format = "%d Items";
    Strings().Lookup(IDS_ITEMS, format);
    CString items;
    // The format takes an int while the total is a long, hence the cast.
    items.Format(format, static_cast<int>(m_pBrowseList->GetTotal()));
    m_pItemsGroup->setTitle(ToQString(items));
    // Without entry texts nothing is chosen until the engineer picks a row, and
    // OK then returns empty texts; no row looks selected meanwhile.
    if (m_pResult && !m_pResult->IsEmpty() && m_nResult == 0)
        m_pBrowseList->JumpToKeys(*m_pResult);
    m_pIconButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Set last: until then a resize only lays out the controls and SavePlacement stores nothing.
    m_bInitDone = true;
}

// The smallest client area that still shows the selection line, one row of the
// list under its header and both buttons whole, in the fonts in use (never below
// the dialog's own minimum).
QSize CBrowserDlg::MinimumClientSize() const
{
    const QSize button = m_pOkButton->sizeHint().expandedTo(QSize(80, 0));
    const int lineHeight = fontMetrics().height() + 8;
    const int titleHeight = lineHeight;
    const int selectionGroupHeight = titleHeight + lineHeight + 9;
    const QTableWidget* view = m_pBrowseList->View();
    // The header's height once its captions are set: an empty header is lower.
    const int listHeight = 2 * view->frameWidth() + view->horizontalHeader()->sizeHint().height() +
                           std::max(lineHeight, m_pBrowseList->RowHeight());
    // The same margins and gaps as in LayoutControls, added from top to bottom; change both
    // together.
    const int height = 11 + selectionGroupHeight + 10 + titleHeight + listHeight + 8 + 16 + button.height() + 10;
    // Two buttons of 80 give 11 + 160 + 5 + 10 = 186, which is then used instead of the fixed
    // minimum of 176.
    const int width = 11 + 2 * button.width() + 5 + 10;
    return QSize(std::max(kMinClientWidth, width), std::max(kMinClientHeight, height));
}

// Places the buttons from the bottom right corner and the selection group from the top; the items
// group takes the height left between them.
void CBrowserDlg::LayoutControls()
{
    const int W = width();
    const int H = height();
    const QSize button = m_pOkButton->sizeHint().expandedTo(QSize(80, 0));
    m_pCancelButton->setGeometry(W - 10 - button.width(), H - 10 - button.height(), button.width(), button.height());
    m_pOkButton->setGeometry(m_pCancelButton->x() - 5 - button.width(), m_pCancelButton->y(), button.width(), button.height());

    const int lineHeight = fontMetrics().height() + 8;
    const int titleHeight = fontMetrics().height() + 8;
    const int selectionGroupHeight = titleHeight + lineHeight + 9;
    m_pSelectionGroup->setGeometry(11, 11, W - 22, selectionGroupHeight);
    const int listWidth = W - 66;
    const int listTop = m_pSelectionGroup->geometry().bottom() + 1 - 9 - lineHeight;
    m_pSelectionList->setGeometry(22, listTop, listWidth, lineHeight);
    m_pSelectionList->verticalHeader()->setDefaultSectionSize(lineHeight - 2);
    m_pIconButton->setGeometry(22 + listWidth + 2, listTop, lineHeight + 2, lineHeight);

    const int itemsTop = m_pSelectionGroup->geometry().bottom() + 1 + 10;
    const int itemsHeight = m_pOkButton->y() - 16 - itemsTop;
    m_pItemsGroup->setGeometry(11, itemsTop, W - 22, itemsHeight);
    m_pBrowseList->setGeometry(22, itemsTop + titleHeight, listWidth + 24, itemsHeight - titleHeight - 8);
    // The list may not get a resize event yet, so its table and scroll bar are placed directly.
    m_pBrowseList->PlaceChildren();
    m_pSelectionList->raise();
    m_pIconButton->raise();
    m_pBrowseList->raise();
}

void CBrowserDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Laying out and refreshing can resize things again; the flag stops that from starting a
    // second round.
    if (m_bInSize)
        return;
    m_bInSize = true;
    LayoutControls();
    // The first event comes with showing the dialog, when the page has already been read, so the
    // layout is enough.
    if (m_bFirstSize) {
        m_bFirstSize = false;
    } else if (m_bInitDone) {
        m_pBrowseList->SizeColumns();
        SizeSelectionColumns();
        m_pBrowseList->Refresh();
    }
    m_bInSize = false;
}

void CBrowserDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The key filter watches the table, so it must have the focus for the keys to work at once.
    m_pBrowseList->View()->setFocus();
}

// Put off until the first selection. The pending flag is cleared before the sizing, which does
// nothing while it is set.
void CBrowserDlg::MakeSelectionColumns()
{
    m_pSelectionList->setColumnCount(m_pBrowseList->GetColumnCount());
    m_pSelectionList->setRowCount(1);
    m_bColumnsPending = false;
    SizeSelectionColumns();
}

void CBrowserDlg::SizeSelectionColumns()
{
    if (m_bColumnsPending)
        return;
    const int count = m_pSelectionList->columnCount();
    int total = 0;
    for (int c = 0; c < count; ++c) {
        m_pSelectionList->setColumnWidth(c, m_pBrowseList->View()->columnWidth(c));
        total += m_pSelectionList->columnWidth(c);
    }
    const int client = m_pSelectionList->width() - 2 * m_pSelectionList->frameWidth();
    // The line is narrower or wider than the list's columns together; any room left goes to the
    // last column.
    if (count > 0 && total < client)
        m_pSelectionList->setColumnWidth(count - 1, m_pSelectionList->columnWidth(count - 1) + client - total);
}

void CBrowserDlg::OnItemSelected(int row)
{
    if (m_bColumnsPending)
        MakeSelectionColumns();
    QTableWidget* view = m_pBrowseList->View();
    for (int c = 0; c < m_pSelectionList->columnCount(); ++c) {
        const QTableWidgetItem* source = view->item(row, c);
        // The clone carries the raw key along with the shown text, so accept can still return it
        // after the list has moved to another page.
        m_pSelectionList->setItem(0, c, source ? source->clone() : new QTableWidgetItem);
    }
}

QStringList CBrowserDlg::SelectionTexts() const
{
    QStringList texts;
    for (int c = 0; c < m_pSelectionList->columnCount(); ++c) {
        const QTableWidgetItem* item = m_pSelectionList->item(0, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// Before the dialog is shown there is nothing to close, and the code alone is left for the caller.
// Afterwards it ends through done rather than reject, which would overwrite the code with the
// cancel code.
void CBrowserDlg::EndWithError(UINT code)
{
    m_nResult = code;
    if (isVisible())
        done(QDialog::Rejected);
}

void CBrowserDlg::accept()
{
    if (m_pResult) {
        // The record's own key texts: a device shown as "Internal" is returned as
        // the key it is stored under, so the caller can find the record again.
        m_pResult->RemoveAll();
        // With nothing selected yet the selection line has no columns, so the list's count is used
        // and the caller gets one empty text for each.
        const int columns = m_bColumnsPending ? m_pBrowseList->GetColumnCount() : m_pSelectionList->columnCount();
        for (int c = 0; c < columns; ++c) {
            const QTableWidgetItem* item = m_bColumnsPending ? nullptr : m_pSelectionList->item(0, c);
            m_pResult->Add(item ? FromQString(item->data(kRawKeyRole).toString()) : CString());
        }
    }
    done(QDialog::Accepted);
}

// Escape comes here too, through QDialog, and so counts as Cancel.
void CBrowserDlg::reject()
{
    m_nResult = KSDB_BROWSE_CANCELLED;
    done(QDialog::Rejected);
}

// OK, Cancel and a read error all end here, so the placement is stored in one place.
void CBrowserDlg::done(int result)
{
    SavePlacement();
    QDialog::done(result);
}

void CBrowserDlg::SavePlacement()
{
    // Stores once only, and not for a dialog whose set-up did not finish.
    if (m_bPlacementSaved || !m_bInitDone)
        return;
    m_bPlacementSaved = true;
    const QRect rect = geometry();
    // One is added to the right and bottom to match how OnInitDialog reads them back.
    const LONG values[4] = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    CKSRegAccess registry;
    for (int i = 0; i < 4; ++i)
        registry.SetKeyValue(HKEY_CURRENT_USER, kProfileKey, kPlacementKeys[i], static_cast<DWORD>(values[i]));
}

void CBrowserDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBrowserDlg::OnHelp() { LaunchHelp("Vantrel.chm", kHelpContext); }
