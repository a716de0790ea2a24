// CFWGridDoc: the document of one point sheet: its point store, the grid's paging,
// the current row and cell, the clipboard header and the cell-edit state.
#pragma once

#include "GridRecords.h"
#include "PointStore.h"
#include "SheetOwner.h"

#include <memory>

class CSheetCell;

class CFWGridDoc {
public:
    explicit CFWGridDoc(CSheetOwner* frame) : m_pFrame(frame) {}
    CFWGridDoc(const CFWGridDoc&) = delete;
    CFWGridDoc& operator=(const CFWGridDoc&) = delete;

    CSheetOwner* GetFrame() const { return m_pFrame; }
    CPointStore* GetPointStore() const { return m_pPointStore.get(); }
    // Made when the sheet is first shown; the document keeps it.
    CPointStore* CreatePointStore()
    {
        m_pPointStore = std::make_unique<CPointStore>(m_pFrame);
        return m_pPointStore.get();
    }

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    CSheetOwner* m_pFrame;
    LONG m_nPageTop = 0;
    LONG m_nGridRows = 73;  // one header row and 72 point rows
    CString m_strCurrentTag;
    CSheetCell* m_pCurrentCell = nullptr;
    CClipboardHeader m_ClipboardHeader;
    DWORD m_dwSheetKey = 0;

    // The in-place cell edit.
    CString m_strEditText;
    BOOL m_bEditEscaped = FALSE;
    LONG m_nEditColumn = 0;
    LONG m_nEditRow = 0;
    CSheetCell* m_pEditedCell = nullptr;
    BOOL m_bEditing = FALSE;
    CString m_strTagBeforeEdit;
    BOOL m_bF2 = FALSE;

    int m_nCharsPerPrintLine = 0;
    // The store index of the printed page's first point and how many follow it.
    LONG m_nPrintFirst = 0;
    LONG m_nPrintCount = 0;
    BOOL m_bPrinting = FALSE;
    BOOL m_bClosing = FALSE;
    CSheetProgress* m_pProgress = nullptr;

private:
    std::unique_ptr<CPointStore> m_pPointStore;
    BOOL m_bModified = FALSE;
};
