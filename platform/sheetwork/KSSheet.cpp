// CKSSheet and its modal runner.
#include "KSSheet.h"

#include <algorithm>
#include <mutex>

namespace {
// Guards the one runner shared by all sheets; hold it for each use of Runner().
std::mutex g_runnerLock;
CKSSheet::ModalRunner& Runner()
{
    static CKSSheet::ModalRunner runner;
    return runner;
}
}  // namespace

CKSSheet::CKSSheet(DWORD, const char* pszCaption, CWnd* pParent, UINT nSelectPage)
    : m_strCaption(pszCaption), m_pParent(pParent), m_nSelectPage(nSelectPage)
{
}

void CKSSheet::AddPage(CKSPage* pPage)
{
    // A page already in the list is not added again, so adding it twice still shows it once.
    if (pPage && std::find(m_pages.begin(), m_pages.end(), pPage) == m_pages.end())
        m_pages.push_back(pPage);
}

void CKSSheet::RemovePage(CKSPage* pPage) { std::erase(m_pages, pPage); }

INT_PTR CKSSheet::DoModal()
{
    ModalRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerLock);
        // Work on a copy: a modal run can last long, and holding the lock through it would block
        // SetModalRunner.
        runner = Runner();
    }
    if (!runner)
        return 0;
    return runner(*this);
}

void CKSSheet::SetModalRunner(ModalRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerLock);
    Runner() = std::move(runner);
}
