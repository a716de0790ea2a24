// The two exports of the simple screen editor plug-in, CreateAppWindow and
// NotifyApp, and the module's application object.
#include "PlainvaleFrame.h"
#include "QtEditorSheets.h"
#include "ScreenEditorEntry.h"

#include "propertyeditors/gui/AttrimonPages.h"

namespace {

// Made when the module loads: the profile lives under the company key and the
// module's name (CEditorProfile); the sheets are the Qt ones unless a test
// installed its own runner, and they show the property editors' own pages,
// which the plug-in registers rather than relying on its host to have done so.
class CZELScreenApp {
public:
    CZELScreenApp()
    {
        InstallQtEditorSheets();
        RegisterAttrimonPagesResident();
    }
};

const CZELScreenApp theApp;

}  // namespace

extern "C" CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                         AppNotifyCallback callback, DWORD)
{
    if (!AcceptsPanelType(record))
        return nullptr;
    auto* frame = new CZELScreenFrame(userData, callback);
    if (record)
        frame->PanelInfo().SetPanelType(record->screenType);
    return CMDIChildWnd::OfferToHost(hostContext, record, frame);
}

extern "C" void NotifyApp(int code, LPARAM param, CZELSimple* record)
{
    CZELScreenFrame* frame = EditorFrameOf<CZELScreenFrame>(record);
    if (!frame || AnswerSave(code, frame))
        return;
    switch (code) {
    case APPC_SETACCESS: frame->SetAccess(static_cast<DWORD>(param)); break;
    case APPC_UPDATE: frame->UpdateFromRecord(static_cast<DWORD>(param)); break;
    default: break;  // APPC_QUERYMODIFIED leaves the host's flag as it is
    }
}
