// KSDBBrowse with the record browser dialog: what the host receives before the
// browser opens, and the function that installs the dialog behind KSDBBrowse.
#pragma once

#include "database/KSDB.h"

// The wParam of "NMABOUTTOBROWSE": the eight arguments of KSDBBrowse in order.
struct SAboutToBrowseInfo {
    CDaoDatabase* m_pDatabase;
    const char* m_pszTitle;
    CStringArray* m_pResult;
    CRuntimeClass* m_pRecordClass;
    const char* m_pszWhere;
    const char* m_pszOrderBy;
    CWnd* m_pParent;
    DWORD m_dwFlags;
};

// The array form of KSDBBrowse with the dialog: 0 after OK, 2001 after Cancel, the
// code of a failed set open or page read, 2 when memory ran out.
UINT KSDBBrowseWithDialog(CDaoDatabase* database, const char* title, CStringArray& result, CRuntimeClass* recordClass,
                          const char* where, const char* orderBy, CWnd* parent, DWORD flags);

// Puts the dialog behind KSDBBrowse; a GUI program calls it once its QApplication exists.
void InstallRecordBrowser();
