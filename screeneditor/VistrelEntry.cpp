// The two exports of the graphic screen editor plug-in, CreateAppWindow and
// NotifyApp, and the module's application object.
#include "QtEditorSheets.h"
#include "ScreenEditorEntry.h"
#include "VistrelFrame.h"
#include "VistrelModel.h"

#include "larkpost/UiServices.h"
#include "propertyeditors/gui/AttrimonPages.h"

namespace {

// The module's application object: made when the module loads. The profile
// lives under the company key and the module's name (CEditorProfile); the
// property sheets are the Qt ones unless a test installed its own runner, and
// show the property editors' pages.
class CVistrelApp {
public:
    CVistrelApp()
    {
        InstallQtEditorSheets();
        RegisterAttrimonPagesResident();
    }
};

const CVistrelApp theApp;

}  // namespace

extern "C" CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                         AppNotifyCallback callback, DWORD)
{
    if (!AcceptsPanelType(record))
        return nullptr;
    CString problem;
    if (record && !CheckGraphicDisplay(record->screenType, record->width, record->height, problem)) {
        GetUiServices().MessageBox(problem, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* frame = new CVistrelFrame(userData, callback);
    if (record) {
        frame->PanelInfo().SetPanelType(record->screenType);
        ApplyVistrelGeometry(frame->PanelInfo(), record->screenType, record->width, record->height);
    }
    return CMDIChildWnd::OfferToHost(hostContext, record, frame);
}

extern "C" void NotifyApp(int code, LPARAM param, CZELSimple* record)
{
    CVistrelFrame* frame = EditorFrameOf<CVistrelFrame>(record);
    if (!frame || AnswerSave(code, frame))
        return;
    switch (code) {
    case APPC_SETACCESS:
        frame->SetReadOnly(RequestsReadOnly(param));
        break;
    case APPC_UPDATE:
        frame->UpdateFromRecord(param);
        break;
    default:
        break;  // APPC_QUERYMODIFIED leaves the host's flag as it is
    }
}
