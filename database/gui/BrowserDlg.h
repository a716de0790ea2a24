// The record browser: CBrowserDlg, a modal dialog that lets the engineer pick one
// record of a table, and CBrowserList, its list that holds only the rows on screen
// and reads them page by page from the record set, however large the table.
#pragma once

#include "database/KSDBSet.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class CWnd;
class QGroupBox;
class QPushButton;
class QScrollBar;
class QTableWidget;
class CBrowserDlg;

// Browser flag bit 0: show and return only the columns of the primary index.
constexpr DWORD KSDB_BROWSE_PRIMARY_ONLY = 1;

class CBrowserList : public QWidget {
    Q_OBJECT
public:
    explicit CBrowserList(CBrowserDlg* pDialog, QWidget* pParent);

    // Takes the dialog's set: counts it, makes the columns, shows the first page.
    void AttachSet(CKSDBSet* pSet, DWORD dwFlags);

    long GetTotal() const { return m_nTotal; }
    long GetTop() const { return m_nTop; }
    long GetSelected() const { return m_nSelected; }
    int GetShift() const { return m_nShift; }
    int GetColumnCount() const { return m_nColumns; }
    int RowsPerPage() const;

    // Shows the page that starts at `top` (false when the set failed to read).
    bool ShowPage(long top);
    // Selects record r (capped to the table), moving the page to show it.
    void SelectRecord(long r);
    // Jumps to the record of these key texts; the first record when none matches.
    void JumpToKeys(const CStringArray& keys);
    // First-letter search, as a letter or digit key does it.
    void SearchCharacter(QChar ch);
    // The page that begins with the selected record (the icon button).
    void ShowSelection();

    // Column widths: captions at least, the spare width shared out.
    void SizeColumns();
    void UpdateScrollBar();
    void PlaceChildren();
    // The current page again after a size change.
    void Refresh();

    QTableWidget* View() const { return m_pView; }
    QScrollBar* ScrollBar() const { return m_pScroll; }
    // Texts of one shown row (empty texts for a blank row).
    QStringList RowTexts(int row) const;
    QStringList Captions() const;
    // The height of one row of the list, in its font.
    int RowHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnScrollAction(int action);
    void OnThumbReleased();
    void OnRowSelected(int row);
    void MarkRow(int row);
    bool KeyDown(int key, const QString& text);
    int FindOnPage(QChar ch, int startRow) const;

    CBrowserDlg* m_pDialog;
    QTableWidget* m_pView = nullptr;
    QScrollBar* m_pScroll = nullptr;
    CKSDBSet* m_pSet = nullptr;
    STableInfo* m_pTableInfo = nullptr;
    DWORD m_dwFlags = 0;
    long m_nTotal = 0;
    int m_nShift = 0;
    long m_nTop = 0;
    long m_nSelected = -1;  // none until a row is chosen
    int m_nColumns = 0;
    bool m_bFilling = false;
};

class CBrowserDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 19000,
        IDC_BROWSE_LIST = 19000,
        IDC_SELECTION_LIST = 19001,
        IDC_SELECTION_GROUP = 19002,
        IDC_ITEMS_GROUP = 19003,
        IDC_ICON_BUTTON = 19004,
        IDS_ITEMS = 19003,
        kHelpContext = 1028,
    };

    // The dialog owns the set from here on.
    CBrowserDlg(const char* pszTitle, CStringArray* pResult, CKSDBSet* pSet, CWnd* pParent, DWORD dwFlags);
    ~CBrowserDlg() override;

    UINT m_nResult = 0;

    CBrowserList* GetBrowseList() const { return m_pBrowseList; }
    QTableWidget* GetSelectionList() const { return m_pSelectionList; }
    // The selection line's texts, one per column.
    QStringList SelectionTexts() const;

    // A page read failed: the code becomes the result and the dialog ends at once.
    void EndWithError(UINT code);
    // From the list: the record shown in `row` is now the selection.
    void OnItemSelected(int row);

    void accept() override;  // OK
    void reject() override;  // Cancel
    void OnHelp();

    static QRect DefaultPlacement(const QRect& screen);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void OnInitDialog();
    void LayoutControls();
    QSize MinimumClientSize() const;
    void MakeSelectionColumns();
    void SizeSelectionColumns();
    void SavePlacement();

    CStringArray* m_pResult;
    std::unique_ptr<CKSDBSet> m_pSet;
    DWORD m_dwFlags;
    CString m_strTitle;
    QGroupBox* m_pSelectionGroup = nullptr;
    QGroupBox* m_pItemsGroup = nullptr;
    QTableWidget* m_pSelectionList = nullptr;
    QPushButton* m_pIconButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    CBrowserList* m_pBrowseList = nullptr;
    bool m_bColumnsPending = true;
    bool m_bFirstSize = true;
    bool m_bInSize = false;
    bool m_bInitDone = false;
    bool m_bPlacementSaved = false;
};
