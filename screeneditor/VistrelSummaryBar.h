// CVistrelSummaryBar: the floating summary of a screen: a list (1010) of the
// positioned objects with their position and text on the "Display" tab, of the
// panel's function keys and their tasks on the "Function Keys" tab (1011). The
// frame fills it and handles what the person does in it.
#pragma once

#include "VistrelModel.h"

#include <QWidget>

class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

class CVistrelSummaryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1008;
    static constexpr int kListId = 1010;
    static constexpr int kTabId = 1011;

    explicit CVistrelSummaryBar(QWidget* parent = nullptr);

    // Inserts the two tabs and selects the first; the list gets grid lines and
    // full-row selection.
    void InitTabs();
    ESummaryTab CurrentTab() const;
    // Empties the list, puts the tab's two columns and the rows in.
    void Fill(ESummaryTab tab, std::vector<SSummaryRow> rows);
    // Empties the list and its rows (not counted as a fill).
    void Clear();
    const std::vector<SSummaryRow>& Rows() const { return m_Rows; }
    // How often the list was filled since the bar was made.
    int FillCount() const { return m_nFills; }
    // The row of a list item; null for none.
    const SSummaryRow* RowOf(QTreeWidgetItem* item) const;
    int SelectedCount() const;
    const SSummaryRow* SelectedRow() const;

    QTreeWidget* List() const { return m_pList; }
    QTabBar* Tabs() const { return m_pTabs; }

signals:
    void shown();
    void tabChanged();
    void listFocused();
    void rowClicked(const SSummaryRow* row);
    void rowDoubleClicked(const SSummaryRow* row);
    void rowRightClicked(const SSummaryRow* row);
    void deletePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* m_pList;
    QTabBar* m_pTabs;
    std::vector<SSummaryRow> m_Rows;
    int m_nFills = 0;
};
