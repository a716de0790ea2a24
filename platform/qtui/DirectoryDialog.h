// CKSDirectoryDialog: the general library's folder chooser.
#pragma once

#include "afx/afx.h"

#include "Wnd.h"

class CKSDirectoryDialog {
public:
    // The option value keeps the chooser's flags of the calling code; a folder
    // chooser here always returns only real folders.
    CKSDirectoryDialog(const char* pszTitle, UINT nOptions, CWnd* pParent);

    // The folder the chooser starts in; the current folder when not set.
    void SetStartDirectory(const char* pszDirectory) { m_strStart = pszDirectory; }
    // Nonzero when a folder was chosen.
    int DoModal();
    const CString& GetDirectory() const { return m_strDirectory; }

private:
    CString m_strTitle;
    UINT m_nOptions;
    QPointer<QWidget> m_pParent;
    CString m_strStart;
    CString m_strDirectory;
};
