// CGridDataSource: what the grid view asks of a data model, with harmless defaults,
// the column descriptors laid out on the grid, and the numbered-name helpers.
// CGridControl: the grid control's operations the data sources use.
#pragma once

#include "afx/afx.h"

#include <memory>
#include <vector>

class CClipboardHeader;
class CFWGridDoc;
class CKSPointRec;
class CKSRecord;
class CSheetCell;
class CInPlaceList;
class CDC;

// The grid control as the data sources drive it (rows and columns from 0; row 0 and
// column 0 are the fixed header row and column).
class CGridControl {
public:
    virtual ~CGridControl() = default;
    virtual long GetRows() const = 0;
    virtual void SetRows(long rows) = 0;
    virtual long GetCols() const = 0;
    virtual void SetCols(long cols) = 0;
    virtual long GetRow() const = 0;
    virtual void SetRow(long row) = 0;
    virtual long GetCol() const = 0;
    virtual void SetCol(long col) = 0;
    virtual void SetColWidth(long col, long twips) = 0;
    virtual void SetCellBackColor(COLORREF colour) = 0;
    virtual CString GetTextMatrix(long row, long col) const = 0;
    virtual void SetTextMatrix(long row, long col, const CString& text) = 0;
    // Inserts a row with `text` in its first cell before row `index`.
    virtual void AddItem(const CString& text, long index) = 0;
    // Whether the person may resize the columns with the mouse.
    virtual void SetAllowUserResizing(long mode) = 0;
    // The screen's horizontal pixels per logical inch.
    virtual int GetLogPixelsX() const = 0;
    // The cell under the mouse (the current cell where the grid cannot tell).
    virtual long GetMouseRow() const { return GetRow(); }
    virtual long GetMouseCol() const { return GetCol(); }
};

// A fixed choice of a choice column: the value it stands for and its text's id.
struct CColumnChoice {
    UINT value;
    UINT textId;
};

struct CGridColumn {
    BOOL isKey = FALSE;            // its text also stands in the row header
    BOOL highlightHeader = FALSE;  // cells open property sheets: header 0xFFFFC8
    UINT titleId = 0;              // header text id; identifies the column
    BOOL freeText = TRUE;          // typed (1) or chosen from a list (0)
    LONG width = 0;                // characters
    const std::vector<CColumnChoice>* choices = nullptr;  // null: the model supplies them
};

class CGridDataSource : public CObject {
public:
    CGridDataSource(CGridControl* grid, CFWGridDoc* document);
    ~CGridDataSource() override;
    CGridDataSource(const CGridDataSource&) = delete;
    CGridDataSource& operator=(const CGridDataSource&) = delete;

    virtual BOOL CellMatches(const CString& text, long column, long index, BOOL wholeCell, BOOL matchCase) { return FALSE; }
    virtual void DeleteColumns() { m_columns.clear(); }
    virtual BOOL ApplyCellToRecord(long columnIndex, CSheetCell* cell) { return FALSE; }
    virtual void MoveToNextCell() {}
    virtual void ShowRecord(CKSRecord* record, long row) {}
    virtual CKSRecord* GetCurrentRecord() { return nullptr; }
    virtual BOOL IsRowEmpty() { return FALSE; }
    virtual BOOL CommitTag(long row) { return TRUE; }
    virtual void GetToolTipText(CString& text) {}
    virtual int RefreshGrid() { return 0; }
    virtual BOOL ValidatePointAddress(long index, CString& output) { return TRUE; }
    virtual BOOL FillCombo(CInPlaceList* combo, long column, long row, BOOL select, const CString& selectText)
    {
        return FALSE;
    }
    virtual BOOL IsComboColumn(long column);
    virtual BOOL CollectRecords(CTypedPtrList<CObList, CKSPointRec*>& list, long firstRow, long lastRow) { return TRUE; }
    virtual BOOL Paste(CTypedPtrList<CObList, CKSPointRec*>& points, CClipboardHeader& header, long firstRow,
                       long firstColumn)
    {
        return TRUE;
    }
    virtual void CommitComboCell(long row, long column, const CString& text, DWORD value) {}
    virtual void ClearProtocolCache() {}
    virtual void Sort() {}
    virtual void Find() {}
    virtual void ResetRecord(const CString& tag, CKSPointRec* record) {}
    virtual BOOL CanCut() { return FALSE; }
    virtual BOOL IsPasteCompatible(long destColumn, const CClipboardHeader& header) { return FALSE; }
    virtual void PrintPage(int lineHeight, CDC* dc) {}
    virtual DWORD GetCellHelpContext() { return 0; }
    virtual BOOL IsInternalSheet() { return FALSE; }
    virtual void ClampTopRow(long& top, long visibleRows) {}
    virtual DWORD GetInternalPointLimit() { return 0; }
    virtual DWORD GetPanelInternalPointLimit(const CString& panel) { return 0; }
    virtual BOOL ClearColumnData(long column, CKSPointRec* record) { return FALSE; }
    virtual void InsertGridRow();
    virtual void SetupColumns();
    virtual BOOL Fill(const CRect& selection) { return TRUE; }

    long GetKeyColumn() const { return m_nKeyColumn; }
    BOOL CopyKeyToRowHeader(long row);

    // value in decimal, "0" put in front until it is width characters long.
    static void FormatNumber(CString* out, long value, int width);
    // TRUE when name ends in decimal digits: the text before them, their value and
    // their count ("Tank12": "Tank", 12, 2).
    static BOOL SplitName(const CString& name, CString& textPart, long& number, int& digitCount);
    // Puts a before c and b before d.
    static void OrderPairs(long& a, long& b, long& c, long& d);

    CGridControl* m_pGrid;
    CFWGridDoc* m_pDocument;
    CString m_strSheetPanel;
    CString m_strSheetDevice;
    LONG m_nSheetPanelType = -1;
    LONG m_nKeyColumn = 0;
    LONG m_nPanelColumn = 0;
    LONG m_nDeviceColumn = 0;
    LONG m_nDataTypeColumn = 0;
    // Grid column i + 1 is m_columns[i].
    std::vector<std::unique_ptr<CGridColumn>> m_columns;
};

// The header background of the columns whose cells open property sheets.
constexpr COLORREF kHighlightHeaderColour = 0xFFFFC8;
