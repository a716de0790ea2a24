// CGridFindDlg: the Find dialog (template 16013) of the point sheet: searches the
// cells, and optionally the points' properties behind them, forwards or backwards,
// by rows or by column, without wrapping round; marks the found cell in red.
#pragma once

#include "afx/afx.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class CFWGridDlgView;
class CFWGridDoc;

constexpr UINT kFindDialogId = 16013;
constexpr UINT kFindTextId = 16004, kFindByRowsId = 16010, kFindByColumnId = 16011, kFindWholeCellId = 16006,
               kFindMatchCaseId = 16005, kFindPropertiesId = 11049, kFindNextId = 16001, kFindPreviousId = 16008,
               kFindCancelId = 16016, kFindHelpId = 11050;
constexpr UINT kFindHelpContext = 1505;

class CGridFindDlg : public QDialog {
    Q_OBJECT
public:
    CGridFindDlg(CFWGridDlgView* view, const CString& text);
    ~CGridFindDlg() override;

    // One search from the grid's current cell; true when a cell matched.
    bool Search(bool forward);

    CString m_strFind;
    BOOL m_bByRows = 0;
    BOOL m_bWholeCell = 0;
    BOOL m_bMatchCase = 0;
    BOOL m_bProperties = 1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadControls();

    CFWGridDlgView* m_pView;
    CFWGridDoc* m_pDocument;
    QLineEdit* m_pText;
    QRadioButton* m_pByRows;
    QRadioButton* m_pByColumn;
    QCheckBox* m_pWholeCell;
    QCheckBox* m_pMatchCase;
    QCheckBox* m_pProperties;
};
