// CKSPage: the page of one property object. The core only knows this interface;
// the Qt programs register a page factory per property class (CKSProperties), so a
// process without a display never builds a widget.
#pragma once

#include "afx/afx.h"

class CKSProperties;

class CKSPage {
public:
    // bUnused and nUnused keep the constructor's shape for the page classes.
    CKSPage(CKSProperties* pOwner, UINT nDialogId, bool bUnused = false, UINT nUnused = 0)
        : m_pOwner(pOwner), m_nDialogId(nDialogId)
    {
    }
    virtual ~CKSPage() = default;
    CKSPage(const CKSPage&) = delete;
    CKSPage& operator=(const CKSPage&) = delete;

    // Fills the controls from the object.
    virtual bool UpdatePage(const CKSProperties* pOwner) = 0;
    // Writes the controls back; false keeps the page open.
    virtual bool UpdateProperties(CKSProperties* pOwner) = 0;
    virtual bool GetHelpInfo(CString& file, DWORD& context) { return false; }
    // Bit 0 of the access value makes the page read-only.
    virtual void ProcessAccess(DWORD dwAccess) {}

    CKSProperties* GetOwner() const { return m_pOwner; }
    UINT GetDialogId() const { return m_nDialogId; }

private:
    CKSProperties* m_pOwner;
    UINT m_nDialogId;
};
