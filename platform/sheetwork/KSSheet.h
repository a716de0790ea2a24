// CKSSheet: a modal property sheet over the pages of property objects. Running it
// needs a display, so DoModal goes through a runner that the GUI programs install;
// without one the sheet cannot be created and DoModal answers 0 at once.
#pragma once

#include "afx/afx.h"

#include <functional>
#include <vector>

class CKSPage;
class CWnd;

class CKSSheet {
public:
    // Answers the command that ended the sheet, or 0 when it could not be shown.
    using ModalRunner = std::function<INT_PTR(CKSSheet& sheet)>;

    explicit CKSSheet(DWORD dwStyle = 0, const char* pszCaption = nullptr, CWnd* pParent = nullptr, UINT nSelectPage = 0);
    virtual ~CKSSheet() = default;
    CKSSheet(const CKSSheet&) = delete;
    CKSSheet& operator=(const CKSSheet&) = delete;

    void SetCaption(const char* pszCaption) { m_strCaption = pszCaption; }
    const CString& GetCaption() const { return m_strCaption; }
    CWnd* GetParent() const { return m_pParent; }
    UINT GetSelectPage() const { return m_nSelectPage; }

    // The sheet shows the pages; their property objects own them. A null page
    // (an object whose class has no page in this program) is skipped.
    void AddPage(CKSPage* pPage);
    void RemovePage(CKSPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CKSPage* GetPage(int nIndex) const { return m_pages.at(static_cast<size_t>(nIndex)); }

    virtual INT_PTR DoModal();

    // The GUI programs install the Qt form once at start; tests install doubles.
    // An empty runner restores the headless answer.
    static void SetModalRunner(ModalRunner runner);

private:
    CString m_strCaption;
    CWnd* m_pParent;
    UINT m_nSelectPage;
    std::vector<CKSPage*> m_pages;
};
