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
    // The oldest rows leave the list beyond this many; the daily files keep them.
    static constexpr int kMaxRows = 100000;

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void AppendRecords(const std::vector<std::unique_ptr<CLogObject>>& records);
    void RemoveAll();

private:
    using Row = std::array<CString, CLogObject::kColumnCount>;
    std::deque<Row> m_rows;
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

