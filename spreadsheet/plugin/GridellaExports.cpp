// The plug-in module's exports and its application object.
#include "../PointStore.h"
#include "EditorPlugin.h"
#include "FWGridFrame.h"
#include "PanelTypeCheck.h"
#include "larkpost/UiServices.h"

namespace {

// The module's application object: the process's one open-sheet registry lives from
// the module's load to its unload.
class CFWGridApp {
public:
    CFWGridApp() { GetOpenSheetRegistry(); }
};

const CFWGridApp theApp;

}  // namespace

extern "C" CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                         AppNotifyCallback callback, DWORD)
{
    // A panel sheet of a panel whose type is none of the suite's opens nothing: its
    // points would be fitted to a model there is not (the sheet of every panel
    // has no type of its own, -1).
    if (record && record->screenType != EScreenType::eNone &&
        !IsSuitePanelType(static_cast<long long>(record->screenType))) {
        GetUiServices().MessageBox(UnknownPanelTypeText(record->defaultPanel, static_cast<long long>(record->screenType)),
                                   nullptr, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* frame = new CFWGridFrame(userData, callback);
    if (!CMDIChildWnd::OfferToHost(hostContext, record, frame))
        return nullptr;
    frame->DockDefaultBars();
    return frame;
}

extern "C" void NotifyApp(int code, LPARAM param, CZELSimple* record)
{
    if (!record || !record->frame)
        return;
    auto* frame = dynamic_cast<CFWGridFrame*>(record->frame);
    if (!frame)
        return;
    switch (code) {
    case APPC_SAVE:
        frame->OnSave();
        break;
    case APPC_SETACCESS:
        frame->SetAccess(static_cast<DWORD>(param));
        break;
    case APPC_UPDATE:
        if (static_cast<DWORD>(param) & APPU_TITLE)
            frame->UpdateTitle();
        break;
    case APPC_QUERYMODIFIED:
        if (param)
            *reinterpret_cast<BOOL*>(param) = frame->QueryModified();
        break;
    default:
        break;
    }
}
