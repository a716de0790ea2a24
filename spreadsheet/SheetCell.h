// CSheetCell: the plain cell object behind one grid cell of a point row: the value
// and text the sheet model keeps in it and its disabled byte. The kinds that open
// property sheets derive from it in the sheet's GUI library (spreadsheet/gui).
#pragma once

#include "toolmere/KSObject.h"

class CAnPointContainer;
class CSheetOwner;

class CSheetCell : public CKSObject {
public:
    CSheetCell() : CKSObject(1) {}
    CSheetCell(CAnPointContainer* row, CSheetOwner* owner) : CKSObject(1), m_pOwner(owner), m_pRow(row) {}

    virtual void Setup() { m_bReady = TRUE; }
    virtual void SetFirst(int first) { m_bFirst = first; }
    virtual int GetFirst() const { return m_bFirst; }
    virtual int GetValue() const { return m_nValue; }
    virtual void SetValue(int value) { m_nValue = value; }
    virtual CString GetText() const { return m_strText; }
    virtual void SetText(const CString& text) { m_strText = text; }
    virtual void SetText(const char* text) { m_strText = text ? text : ""; }
    // Opens the cell's modeless property sheet; a cell without a sheet does nothing.
    virtual void Show(const CString& caption) {}
    // The frame's access flags for the cell's open sheet (APPA_READONLY greys it).
    virtual void SetAccess(DWORD access) {}
    virtual void Rebind() {}
    virtual void Unused() {}
    virtual BOOL IsDisabled() const { return m_bDisabled ? TRUE : FALSE; }

    BOOL m_bFirst = TRUE;
    int m_nValue = 0;
    CString m_strText;
    BOOL m_bReady = FALSE;
    BYTE m_bDisabled = 0;
    CSheetOwner* m_pOwner = nullptr;
    CAnPointContainer* m_pRow = nullptr;
    // The grid row the cell stands in, set by the grid view before each Show.
    long m_nGridRow = 0;
};
