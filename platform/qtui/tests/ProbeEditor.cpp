// The smallest editor plug-in: a frame with an empty view that answers the host's
// notices, for the tests of the loader, the frame and the scripted host.
#include "EditorPlugin.h"
#include "qtui/MDIChildWnd.h"

#include <QLabel>
#include <QVariant>

namespace {

class CProbeFrame : public CMDIChildWnd {
public:
    using CMDIChildWnd::CMDIChildWnd;

protected:
    int OnCreate() override
    {
        // A record titled "fail" stands for a frame whose view cannot be made.
        if (GetRecord() && GetRecord()->title == "fail")
            return -1;
        setCentralWidget(new QLabel("probe", this));
        if (GetRecord())
            SetWindowText(GetRecord()->title);
        return 0;
    }
    // A test sets the property "refuseClose" to keep the window open.
    bool CanCloseFrame() override { return !property("refuseClose").toBool(); }
};

}  // namespace

extern "C" CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                         AppNotifyCallback callback, DWORD)
{
    return CMDIChildWnd::OfferToHost(hostContext, record, new CProbeFrame(userData, callback));
}

extern "C" void NotifyApp(int code, LPARAM param, CZELSimple* record)
{
    if (!record || !record->frame)
        return;
    CMDIChildWnd* frame = record->frame;
    switch (code) {
    case APPC_SAVE:
        frame->NotifyHost(APPN_SAVED);
        break;
    case APPC_UPDATE:
        if (static_cast<DWORD>(param) & APPU_TITLE)
            frame->SetWindowText(record->title);
        break;
    case APPC_QUERYMODIFIED:
        if (param)
            *reinterpret_cast<BOOL*>(param) = FALSE;
        break;
    default:
        break;
    }
}
