// CKestrineTracewellView and its row model.
#include "LogView.h"

#include "qtui/QtText.h"

#include <QHeaderView>

namespace {

struct ColumnLayout {
    const char* title;
    int width;           // at least this many pixels
    const char* sample;  // and room for this text
};
const ColumnLayout kColumns[CLogObject::kColumnCount] = {
    {"Date", 70, "00/00/0000"},  {"Time", 70, "00:00:00"}, {"Level", 70, "Level"},
    {"Application", 150, "Application"}, {"Message", 350, ""},
};

}  // namespace


int LogRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogRecordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : CLogObject::kColumnCount; }

QVariant LogRecordModel::data(const QModelIndex& index, int role) const
{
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

void LogRecordModel::AppendRecords(const std::vector<std::unique_ptr<CLogObject>>& records)
{
    if (records.empty())
        return;
    const size_t incoming = std::min(records.size(), static_cast<size_t>(kMaxRows));
    const size_t overflow = m_rows.size() + incoming > kMaxRows ? m_rows.size() + incoming - kMaxRows : 0;
    if (overflow) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(incoming) - 1);
    for (size_t i = records.size() - incoming; i < records.size(); ++i) {
        Row row;
        for (int c = 0; c < CLogObject::kColumnCount; ++c)
            row[static_cast<size_t>(c)] = records[i]->GetColumnText(static_cast<CLogObject::Column>(c));
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

void LogRecordModel::RemoveAll()
{
    beginResetModel();
    m_rows.clear();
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
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // Fonts here are wider than the ones the widths were chosen for: a date must
    // never be cut.
    for (int c = 0; c < CLogObject::kColumnCount; ++c)
        setColumnWidth(c, std::max(kColumns[c].width, fontMetrics().horizontalAdvance(kColumns[c].sample) + 20));
    m_doc.SetView(this, [this] { QMetaObject::invokeMethod(this, [this] { ShowWaitingRecords(); }, Qt::QueuedConnection); });
}

CKestrineTracewellView::~CKestrineTracewellView() { m_doc.SetView(nullptr, {}); }

void CKestrineTracewellView::ShowWaitingRecords() { m_model.AppendRecords(m_doc.TakeWaitingRecords()); }

void CKestrineTracewellView::RemoveAllRows() { m_model.RemoveAll(); }
