// CKSPinableSheet and CAssociation.
#include "KSPinableSheet.h"

#include "qtui/QtText.h"
#include "qtui/Wnd.h"

#include <QApplication>

#include <atomic>

namespace {
// Number of associations with an open sheet, program-wide. CreateSheet raises it on success; a
// close, a replacement or the destructor lowers it.
std::atomic<int> g_openAssociations{0};
}

CKSPinableSheet::CKSPinableSheet(const char* pszCaption, CWnd* pParent, UINT nSelectPage)
    : CKSSheet(0, pszCaption, pParent, nSelectPage)
{
}

CKSPinableSheet::~CKSPinableSheet() { DestroyWindow(); }

bool CKSPinableSheet::Create()
{
    DestroyWindow();
    // Widgets need a QApplication; a plain QCoreApplication, or none, gives no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    std::vector<CKSPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(GetPage(i));
    auto* window = new CKSQtSheet(CKSQtSheet::Kind::Pinnable, ToQString(GetCaption()), pages, WidgetOf(GetParent()),
                                  static_cast<int>(GetSelectPage()));
    if (window->GetPageCount() == 0) {
        delete window;
        return false;
    }
    window->setWindowFlag(Qt::Tool, WidgetOf(GetParent()) != nullptr);
    // This object decides when the window goes, through deleteLater on a close or delete in
    // DestroyWindow, so Qt must not delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetKeepState(m_bKeep);
    window->m_onApplied = [this] {
        if (m_onApplied)
            m_onApplied();
    };
    window->m_onClosed = [this] {
        // The keep state is read while the window still exists, so that it outlives the window.
        m_bKeep = IsKeepOn();
        // The window is reporting its own close, so its deletion waits for the event loop.
        if (m_pWindow)
            m_pWindow->deleteLater();
        if (m_onClosed)
            m_onClosed();
    };
    m_pWindow = window;
    window->show();
    return true;
}

void CKSPinableSheet::DestroyWindow()
{
    if (!m_pWindow)
        return;
    CKSQtSheet* window = m_pWindow.data();
    m_pWindow = nullptr;
    // With the callbacks cleared, deleting the window cannot report a close. CAssociation relies
    // on this, since it lowers the count itself when it drops an open sheet.
    window->m_onClosed = nullptr;
    window->m_onApplied = nullptr;
    delete window;
}

bool CKSPinableSheet::IsOpen() const { return m_pWindow && m_pWindow->isVisible(); }

bool CKSPinableSheet::SetKeepState(bool bKeep, bool)
{
    const bool previous = IsKeepOn();
    m_bKeep = bKeep;
    if (m_pWindow)
        m_pWindow->SetKeepState(bKeep);
    return previous;
}

// While there is a window its own state counts, and m_bKeep may lag behind it.
bool CKSPinableSheet::IsKeepOn() const { return m_pWindow ? m_pWindow->IsKeepOn() : m_bKeep; }

CAssociation::~CAssociation()
{
    // The test needs the sheet, so it comes before the reset.
    if (ActiveAssociation())
        --g_openAssociations;
    m_pSheet.reset();
}

void CAssociation::Construct(CKSPropertiesArray* pObjects, Callback pCallback, void* pContext)
{
    m_pObjects = pObjects;
    m_pCallback = pCallback;
    m_pContext = pContext;
}

bool CAssociation::CreateSheet(const char* pszCaption, UINT nStartPage, CWnd* pParent)
{
    // Both states are read before the reset destroys the sheet; the keep state then passes to the
    // new one.
    const bool wasOpen = ActiveAssociation();
    const bool keep = m_pSheet && m_pSheet->IsKeepOn();
    m_pSheet.reset();  // a replaced sheet closes without a call back
    if (wasOpen)
        --g_openAssociations;
    if (!m_pObjects)
        return false;
    auto sheet = std::make_unique<CKSPinableSheet>(pszCaption, pParent, nStartPage);
    for (INT_PTR i = 0; i < m_pObjects->GetSize(); ++i) {
        if (CKSProperties* object = m_pObjects->GetAt(i))
            sheet->AddPage(object->CreatePage());
    }
    sheet->SetKeepState(keep);
    sheet->m_onApplied = [this] {
        // The two flags mean applied and closed: an apply sends true, false and a close sends
        // false, true.
        if (m_pCallback)
            m_pCallback(m_pContext, true, false);
    };
    sheet->m_onClosed = [this] { Closed(); };
    // On failure the local sheet is destroyed, the count stays unraised and the association has no
    // sheet.
    if (!sheet->Create())
        return false;
    m_pSheet = std::move(sheet);
    ++g_openAssociations;
    return true;
}

void CAssociation::Closed()
{
    // The count drops before the callback, so IsActive called from there no longer includes this
    // sheet.
    --g_openAssociations;
    // The sheet object stays until the next CreateSheet or the association's end;
    // its window is already on its way out.
    if (m_pCallback)
        m_pCallback(m_pContext, false, true);
}

// A sheet object alone proves nothing, as it outlives its closed window; the window must exist and
// be visible.
bool CAssociation::ActiveAssociation() const { return m_pSheet && m_pSheet->GetWindow() && m_pSheet->GetWindow()->isVisible(); }

BOOL CAssociation::IsActive() { return g_openAssociations.load() > 0; }
