// CSheetCell: the plain cell object behind one grid cell of a point row: the value
// and text the sheet model keeps in it and its disabled byte. The kinds that open
// property sheets derive from it in the plug-in.
#pragma once

#include "toolmere/KSObject.h"

class CSheetCell : public CKSObject {
public:
    CSheetCell() : CKSObject(1) {}

    virtual void Setup() { m_bReady = TRUE; }
    virtual void SetFirst(int first) { m_bFirst = first; }
    virtual int GetFirst() const { return m_bFirst; }
    virtual int GetValue() const { return m_nValue; }
    virtual void SetValue(int value) { m_nValue = value; }
    virtual CString GetText() const { return m_strText; }
    virtual void SetText(const CString& text) { m_strText = text; }
    virtual void SetText(const char* text) { m_strText = text ? text : ""; }
    virtual void Rebind() {}
    virtual BOOL IsDisabled() const { return m_bDisabled ? TRUE : FALSE; }

    BOOL m_bFirst = TRUE;
    int m_nValue = 0;
    CString m_strText;
    BOOL m_bReady = FALSE;
    BYTE m_bDisabled = 0;
};
