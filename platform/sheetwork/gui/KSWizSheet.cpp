// CKSWizSheet.
#include "KSWizSheet.h"

#include "qtui/QtText.h"
#include "qtui/Wnd.h"

#include <QApplication>

// Collects property pages and runs them in a wizard window that lives only inside DoModal. Calls
// made before that are kept in the base sheet or in m_bFinishAllowed and handed over when the
// window is built; later calls go straight to it through m_pWindow.
CKSWizSheet::CKSWizSheet(DWORD dwStyle, const char* pszCaption, CWnd* pParent, UINT nFirstPage)
    : CKSSheet(dwStyle, pszCaption, pParent, nFirstPage)
{
}

CKSWizSheet::~CKSWizSheet() = default;

void CKSWizSheet::AddPageSet(CKSPropertiesArray* pObjects, bool)
{
    if (!pObjects)
        return;
    for (INT_PTR i = 0; i < pObjects->GetSize(); ++i) {
        if (CKSProperties* object = pObjects->GetAt(i))
            AddPage(object->CreatePage());
    }
}

void CKSWizSheet::AllowFinish(int bAllow)
{
    m_bFinishAllowed = bAllow != 0;
    if (m_pWindow)
        m_pWindow->AllowFinish(m_bFinishAllowed);
}

void CKSWizSheet::UpdateButtons(CKSPage* pPage)
{
    if (m_pWindow)
        m_pWindow->UpdateButtons(pPage);
}

INT_PTR CKSWizSheet::DoModal()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    std::vector<CKSPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(GetPage(i));
    CKSQtSheet window(CKSQtSheet::Kind::Wizard, ToQString(GetCaption()), pages, WidgetOf(GetParent()),
                      static_cast<int>(GetSelectPage()));
    if (window.GetPageCount() == 0)
        return 0;
    // Set before OnInitDialog, so an override can already reach the window through UpdateButtons
    // or AllowFinish. The window is a local, hence the reset after exec.
    m_pWindow = &window;
    window.AllowFinish(m_bFinishAllowed);
    OnInitDialog();
    const INT_PTR result = window.exec();
    m_pWindow = nullptr;
    return result;
}
