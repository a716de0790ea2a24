// KSDBBrowse with the record browser dialog.
#include "Browse.h"

#include "BrowserDlg.h"
#include "database/KSDBSet.h"
#include "database/KSDBStrings.h"
#include "qtui/HostWindow.h"
#include "qtui/Wnd.h"

#include <new>

namespace {

// The parent when it is a host window (or inside one), else the thread's main
// window when no parent was given.
CHostWindow* WindowToNotify(CWnd* parent)
{
    if (!parent)
        return AfxGetMainHostWindow();
    for (QWidget* widget = WidgetOf(parent); widget; widget = widget->parentWidget()) {
        if (auto* host = dynamic_cast<CHostWindow*>(widget))
            return host;
    }
    return nullptr;
}

}  // namespace

UINT KSDBBrowseWithDialog(CDaoDatabase* database, const char* title, CStringArray& result, CRuntimeClass* recordClass,
                          const char* where, const char* orderBy, CWnd* parent, DWORD flags)
{
    try {
        SAboutToBrowseInfo info{database, title, &result, recordClass, where, orderBy, parent, flags};
        SendHostMessage(WindowToNotify(parent), NMABOUTTOBROWSE, reinterpret_cast<WPARAM>(&info), 0);

        auto set = std::make_unique<CKSDBSet>(database);
        if (UINT code = set->Open(recordClass, dbOpenSnapshot, where, orderBy))
            return code;
        CAfxResourceScope resources(StorvikModule());
        CBrowserDlg dialog(title, &result, set.release(), parent, flags);
        if (dialog.m_nResult != KSDB_OK)  // the first page could not be read
            return dialog.m_nResult;
        dialog.exec();
        return dialog.m_nResult;
    } catch (const std::bad_alloc&) {
        return KSDB_NO_MEMORY;
    }
}

void InstallRecordBrowser() { KSDBSetBrowseFunction(&KSDBBrowseWithDialog); }
