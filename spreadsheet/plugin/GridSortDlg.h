// CGridSortDlg: the Sort dialog (template 11006): the column the sheet's points are
// sorted by, chosen from the sheet's column titles in column order.
#pragma once

#include "afx/afx.h"

#include <QDialog>

#include <vector>

class QComboBox;

constexpr UINT kSortDialogId = 11006;
constexpr UINT kSortColumnListId = 11048;
constexpr UINT kSortHelpId = 11051;
constexpr UINT kSortHelpContext = 1506;

class CGridSortDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGridSortDlg(QWidget* parent = nullptr);

    // A column's title string id, in column order; before the dialog opens.
    void AddId(UINT titleId);
    // 0-based position of the chosen column (its position among the columns).
    int GetChosenIndex() const { return m_nChosen; }

    int exec() override;
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<UINT> m_titleIds;
    int m_nChosen = 0;
    QComboBox* m_pList;
};
