// CPointSheet: the data model behind the point grid: its columns, the texts each cell
// shows, what an edit of a cell does to its point with the checks that guard a tag,
// fill, paste, copy, sort and find over many rows, tool tips and the internal-point
// limits. Everything runs without a display; the grid is a CGridControl.
#pragma once

#include "FWGridDoc.h"
#include "GridDataSource.h"
#include "SheetCell.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

struct SAppProtocolQuery;

class CPointSheet : public CGridDataSource {
public:
    // Grid columns in the global view's numbering (a per-panel sheet lacks 2 and 3).
    enum EColumn : long {
        eTag = 1,
        ePanel,
        eDevice,
        eDescription,
        eDataType,
        eAddress,
        eBitLen,
        eReadOnly,
        eScaling,
        eOrdering,
        eMessage,
        eAction
    };

    CPointSheet(CGridControl* grid, CFWGridDoc* document);
    ~CPointSheet() override;

    // ---- columns and cells ----
    void SetupColumns() override;
    int RefreshGrid() override;
    void ShowRecord(CKSRecord* record, long row) override;
    CKSRecord* GetCurrentRecord() override;
    BOOL CommitTag(long row) override;
    void CommitComboCell(long row, long column, const CString& text, DWORD value) override;
    BOOL ApplyCellToRecord(long columnIndex, CSheetCell* cell) override;
    BOOL IsRowEmpty() override;
    void MoveToNextCell() override;
    // The tool tip of the cell under the mouse.
    void GetToolTipText(CString& text) override;
    // The tool tip of one grid cell (row 0: the column's header help); FALSE where
    // the cell has none of its own and the text is left as it was.
    BOOL ToolTipFor(long row, long column, CString& text);
    DWORD GetCellHelpContext() override;
    BOOL ValidatePointAddress(long index, CString& output) override;
    void ResetRecord(const CString& tag, CKSPointRec* record) override;
    BOOL ClearColumnData(long column, CKSPointRec* record) override;
    void ClearProtocolCache() override;

    // The entries of a choice cell's list in the order shown and the one to select
    // (-1: none): what FillCombo puts into the in-place list. FALSE for a column that
    // offers no list.
    BOOL GetComboEntries(long column, long row, BOOL select, const CString& selectText,
                         std::vector<std::pair<CString, DWORD>>& entries, int& selected);

    // ---- many rows ----
    BOOL Fill(const CRect& selection) override;
    BOOL IsPasteCompatible(long destColumn, const CClipboardHeader& header) override;
    BOOL Paste(CTypedPtrList<CObList, CKSPointRec*>& points, CClipboardHeader& header, long firstRow,
               long firstColumn) override;
    BOOL CollectRecords(CTypedPtrList<CObList, CKSPointRec*>& list, long firstRow, long lastRow) override;
    // Asks m_sortChooser for the column (the view puts the Sort dialog there).
    void Sort() override;
    // Sorts the rows by the dialog's column k (0 = Tag, in the sheet's own numbering).
    void SortBy(long k);
    // Hands the current cell's text to m_findRunner (the view's Find dialog).
    void Find() override;
    BOOL CellMatches(const CString& text, long column, long index, BOOL wholeCell, BOOL matchCase) override;
    BOOL IsInternalSheet() override;
    DWORD GetInternalPointLimit() override;
    DWORD GetPanelInternalPointLimit(const CString& panel) override;
    void ClampTopRow(long& top, long visibleRows) override;
    BOOL CanCut() override { return TRUE; }
    // The printed page: the panel and device of the document's first print index,
    // the column titles, then the lines of the points from there.
    void PrintPage(int lineHeight, CDC* dc) override;
    // One point's printed line.
    static CString PrintLine(const CKSPointRec& point);

    // The column's title id at a grid column, 0 when there is none.
    UINT TitleAt(long column) const;
    // A grid column in the global view's numbering, and back.
    long GlobalColumn(long column) const;
    long SheetColumn(long globalColumn) const;
    BOOL IsGlobal() const;
    // The text a cell shows for the point and whether the cell is disabled.
    CString CellText(const CKSPointRec& point, long globalColumn, int& disabled) const;

    // The view's dialogs: the Sort dialog answers a column (false: cancelled); the
    // Find dialog takes the search text.
    std::function<bool(const std::vector<CString>& titles, BOOL globalView, long& column)> m_sortChooser;
    std::function<void(const CString& text)> m_findRunner;

    // The cell object of the store's current row at a zero-based column index; the
    // row makes its cells on first use (through m_cellFactory) and keeps them.
    CSheetCell* GetCell(long columnIndex);
    // The cell object of a grid row's point at a grid column, that point made the
    // store's current one; null for a row without a point.
    CSheetCell* RowCell(long row, long column);
    // Makes the cell of a column (by its title id) for a row; empty: plain cells.
    // The GUI library puts the kinds that open property sheets here.
    std::function<std::unique_ptr<CSheetCell>(UINT titleId, CAnPointContainer* row)> m_cellFactory;

    std::map<CString, std::unique_ptr<SAppProtocolQuery>> m_protocolCache;
    std::set<CString> m_pasteNames;
    std::vector<CColumnChoice> m_dataTypeChoices;
    std::vector<CColumnChoice> m_yesNoChoices;
    std::map<CString, DWORD> m_limitCache;
    LONG m_nInternalLimit = -1;

private:
    CPointStore* Store() const;
    CSheetOwner* Frame() const;
    int Notify(int code, void* payload);
    void Message(UINT id, const CString& argument = CString());
    LONG AskPanelType(const CString& panel);
    SAppProtocolQuery* CachedProtocol(const CString& panel, const CString& device);
    CKSPointRec* PointAt(long index) const;
    CString RowPanel(long row) const;
    void RestoreTag(long row, const CString& old);
    CSheetCell* CellFor(long columnIndex);
    bool TagTaken(const CString& tag, const CString& panel);
    void MakeUniqueTag(CKSPointRec& point, const CString& base, bool copiesOnly);
    BOOL PasteColumnsIntoRecord(CKSPointRec& point, const CKSPointRec& copied, long destColumn,
                                const CClipboardHeader& header);
    void FillTags(long firstRow, long lastRow, CKSPointRec* first, CKSPointRec* second);
    void FillAddresses(long firstRow, long lastRow, CKSPointRec* first, CKSPointRec* second);

};

// Tag text pasted into a Tag cell: the characters a name may not hold become "_".
CString SanitisePastedTag(const CString& text);
