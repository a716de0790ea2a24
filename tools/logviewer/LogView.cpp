// CKestrineTracewellView and its row model.
#include "LogView.h"

#include "qtui/QtText.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// Shows the received records in a table whose size stays bounded. The view's constructor gives the
// document a wake-up that queues ShowWaitingRecords on the view's event loop. That call takes the
// waiting records from the document and hands them to the model, which cuts them into column
// texts, drops old rows to make room and appends the new ones. The destructor withdraws the
// wake-up through the same document reference, so the document must outlive the view.
struct ColumnLayout {
    const char* title;
    int width;           // at least this many pixels
    // An empty sample measures 0, so Message starts from its 350 pixels.
    const char* sample;  // and room for this text
};
// Indexed by column number, so the order here must be that of CLogObject::Column.
const ColumnLayout kColumns[CLogObject::kColumnCount] = {
    {"Date", 70, "00/00/0000"},  {"Time", 70, "00:00:00"}, {"Level", 70, "Level"},
    {"Application", 150, "Application"}, {"Message", 350, ""},
};

}  // namespace


int LogRecordModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a table have no children, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogRecordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : CLogObject::kColumnCount; }

QVariant LogRecordModel::data(const QModelIndex& index, int role) const
{
    // The column is used unchecked below, so the index must come from this model.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return ToQString(m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())]);
}

QVariant LogRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= CLogObject::kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Counts the array itself too, so rows of empty texts still use up the limit. The same sum is
// added when a row enters and subtracted when it leaves, which keeps m_rowBytes exact as long as
// stored rows never change.
size_t LogRecordModel::RowBytes(const Row& row)
{
    size_t bytes = sizeof(Row);
    for (const CString& text : row)
        bytes += static_cast<size_t>(text.GetLength());
    return bytes;
}

void LogRecordModel::AppendRecords(const std::vector<std::unique_ptr<CLogObject>>& records)
{
    if (records.empty())
        return;
    const size_t incoming = std::min(records.size(), static_cast<size_t>(kMaxRows));
    std::vector<Row> rows;
    rows.reserve(incoming);
    size_t incomingBytes = 0;
    // Takes the last records of an oversized batch: of 100,500 the first 500 are skipped.
    for (size_t i = records.size() - incoming; i < records.size(); ++i) {
        Row row;
        for (int c = 0; c < CLogObject::kColumnCount; ++c) {
            CString text = records[i]->GetColumnText(static_cast<CLogObject::Column>(c));
            if (text.GetLength() > kMaxShownText)
                text = text.Left(kMaxShownText) + "...";
            row[static_cast<size_t>(c)] = std::move(text);
        }
        incomingBytes += RowBytes(row);
        rows.push_back(std::move(row));
    }
    // The newest rows always show; only older ones make room.
    size_t overflow = 0;
    size_t bytes = m_rowBytes + incomingBytes;
    // With 99,990 rows held and 30 incoming, the 20 oldest go. The loop stops when no old row is
    // left, even if the new rows alone exceed the byte limit.
    while (overflow < m_rows.size() && (m_rows.size() - overflow + incoming > kMaxRows || bytes > kMaxRowBytes))
        bytes -= RowBytes(m_rows[overflow++]);
    if (overflow) {
        // Qt wants the last row included, hence the -1; 20 rows are 0 to 19.
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(incoming) - 1);
    for (Row& row : rows)
        m_rows.push_back(std::move(row));
    // Set before endInsertRows, so code that runs on the insert signal reads the new total.
    m_rowBytes = bytes;
    endInsertRows();
}

void LogRecordModel::RemoveAll()
{
    beginResetModel();
    m_rows.clear();
    m_rowBytes = 0;
    endResetModel();
}

CKestrineTracewellView::CKestrineTracewellView(CKestrineTracewellDoc& doc, QWidget* parent)
    : QTableView(parent), m_doc(doc), m_model(this)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Rows of one height: the list never measures a row's text to lay it out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // Fonts here are wider than the ones the widths were chosen for: a date must
    // never be cut.
    for (int c = 0; c < CLogObject::kColumnCount; ++c)
        setColumnWidth(c, std::max(kColumns[c].width, fontMetrics().horizontalAdvance(kColumns[c].sample) + 20));
    // Queued, so the document's call returns without touching the table. The view is the context
    // object, so a call still pending when it is destroyed is dropped.
    m_doc.SetView(this, [this] { QMetaObject::invokeMethod(this, [this] { ShowWaitingRecords(); }, Qt::QueuedConnection); });
}

CKestrineTracewellView::~CKestrineTracewellView() { m_doc.SetView(nullptr, {}); }

// A reader scrolled to the end follows the new rows; one who scrolled back to
// read older rows keeps the place.
void CKestrineTracewellView::ShowWaitingRecords()
{
    const QScrollBar* bar = verticalScrollBar();
    // Must be read before the append, which can raise the maximum. While all rows fit, both values
    // are 0 and count as the end.
    const bool atEnd = bar->value() >= bar->maximum();
    m_model.AppendRecords(m_doc.TakeWaitingRecords());
    if (atEnd)
        scrollToBottom();
}

void CKestrineTracewellView::RemoveAllRows() { m_model.RemoveAll(); }
