// CKestrineTracewellView: the list of received records, one row per record with
// the columns Date, Time, Level, Application and Message.
#pragma once

#include "LogDocument.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <deque>

// The rows as the view shows them; kept as the records' own bytes so that a long
// session costs little memory.
class LogRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The oldest rows leave the list beyond this many rows or bytes of row
    // text; the daily files keep them.
    static constexpr int kMaxRows = 100000;
    static constexpr size_t kMaxRowBytes = 32 * 1024 * 1024;
    // A text is shown up to this many bytes, then "..."; laying out tens of
    // kilobytes per row would make the list crawl. The daily file keeps all.
    static constexpr int kMaxShownText = 512;

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void AppendRecords(const std::vector<std::unique_ptr<CLogObject>>& records);
    void RemoveAll();
    size_t GetRowBytes() const { return m_rowBytes; }

private:
    using Row = std::array<CString, CLogObject::kColumnCount>;
    static size_t RowBytes(const Row& row);
    std::deque<Row> m_rows;
    size_t m_rowBytes = 0;
};

class CKestrineTracewellView : public QTableView, public ILogView {
    Q_OBJECT
public:
    explicit CKestrineTracewellView(CKestrineTracewellDoc& doc, QWidget* parent = nullptr);
    ~CKestrineTracewellView() override;

    void ShowWaitingRecords() override;
    void RemoveAllRows() override;
    LogRecordModel& GetModel() { return m_model; }

private:
    CKestrineTracewellDoc& m_doc;
    LogRecordModel m_model;
};

