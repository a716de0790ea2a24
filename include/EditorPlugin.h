// The contract between the host and every editor plug-in: the host's record of one
// editor window, the host callback with its notice and payload records, and the codes.
#pragma once

#include "PanelInfo.h"
#include "afx/afx.h"

class CDaoDatabase;
class CKSScreenRec;
class CProtocolInfo;
class CHostWindow;
class CMDIChildWnd;

// The host's record of one editor window. The host allocates and owns it; it stays
// valid as long as the window exists.
struct CZELSimple {
    BYTE accepted = 0;               // set by the host while it handles "MICREATECHILD"
    CMDIChildWnd* frame = nullptr;   // the plug-in's frame, once the host accepted it
    CString title;
    CDaoDatabase* database = nullptr;
    CString pointFilter;             // spreadsheet: where clause; empty = every panel
    CString sortOrder;               // spreadsheet: order-by clause
    EScreenType screenType = EScreenType::eNone;
    DWORD sheetKey = 0;              // spreadsheet: key among the open sheets
    CKSScreenRec* screenRecord = nullptr;  // screen editors
    BYTE readOnly = 0;               // screen editors
    // The editor-specific tail: the host fills the part of its kind of plug-in.
    CString defaultPanel;            // spreadsheet: panel and device of new points
    CString defaultDevice;
    CString legends[8];              // simple screen editor: soft-key legends
    LONG width = 0;                  // graphic screen editor, panel type 10: display size
    LONG height = 0;
};

// What every host callback receives, built on the plug-in's stack for the call.
struct SAppNotice {
    CMDIChildWnd* frame = nullptr;   // the value CreateAppWindow returned
    DWORD_PTR userData = 0;          // CreateAppWindow's third argument, unchanged
    void* payload = nullptr;         // the code's record, or null
};

extern "C" {
// The plug-ins never look at the result.
typedef int (*AppNotifyCallback)(int code, SAppNotice* notice);
}

// Payload records, owned by the plug-in; the host fills the out-fields before it returns.

// APPN_GETPANELS, APPN_GETDEVICES.
struct SAppNameList {
    CString name;                    // in: the panel (devices) or the sheet's current panel
    int index = -1;                  // not read back
    CStringList names{10};           // out, in the host's order
};

// APPN_GETPROTOCOL, APPN_GETPROTOCOLNAME.
struct SAppProtocolQuery {
    CProtocolInfo* info = nullptr;   // out: stays the host's
    int flags = 0;                   // out: the PLC model index of the device's driver
    CString protocolName;            // out
    int protocolId = 0;              // out
    CString panel;                   // in
    CString device;                  // in
};

// APPN_GETSCREENTYPE.
struct SAppScreenTypeQuery {
    CString panel;                   // in
    int screenType = -1;             // out: the panel's EScreenType, or stays -1
};

// APPN_CHECKTAG.
struct SAppTagQuery {
    CString tag;                     // in
    CString panel;                   // in
    BYTE reserved = 0;               // out: non-zero = reserved for system use
};

// NotifyApp codes, host to plug-in.
constexpr int APPC_SAVE = 0;
constexpr int APPC_SETACCESS = 1;
constexpr int APPC_UPDATE = 2;
constexpr int APPC_CHECKFRAME = 3;
constexpr int APPC_QUERYMODIFIED = 4;   // param: BOOL*, ignored when null

// Access flags of APPC_SETACCESS.
constexpr DWORD APPA_READONLY = 0x1;

// Update flags of APPC_UPDATE.
constexpr DWORD APPU_TITLE = 0x2;
constexpr DWORD APPU_REFRESH = 0x1000;
constexpr DWORD APPU_BACKGROUND = 0x80000000u;

// Host callback codes, plug-in to host (0, 2 and 6 are not used).
constexpr int APPN_CLOSING = 1;
constexpr int APPN_GETPANELS = 3;
constexpr int APPN_GETDEVICES = 4;
constexpr int APPN_SHEETCLOSED = 5;
constexpr int APPN_MODIFIED = 7;
constexpr int APPN_SAVED = 8;
constexpr int APPN_GETPROTOCOL = 9;
constexpr int APPN_GETSCREENTYPE = 10;
constexpr int APPN_CHECKTAG = 11;
constexpr int APPN_GETPROTOCOLNAME = 12;

// The two exports of every editor plug-in module, with C linkage. hostContext is the
// host's main window; reserved is never read. NotifyApp ignores a null record and a
// record whose frame is null.
extern "C" {
typedef CMDIChildWnd* (*CreateAppWindowFn)(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                           AppNotifyCallback callback, DWORD reserved);
typedef void (*NotifyAppFn)(int code, LPARAM param, CZELSimple* record);

__attribute__((visibility("default"))) CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record,
                                                                      DWORD_PTR userData, AppNotifyCallback callback,
                                                                      DWORD reserved);
__attribute__((visibility("default"))) void NotifyApp(int code, LPARAM param, CZELSimple* record);
}

// The names the loader looks the exports up by.
inline constexpr const char kCreateAppWindowExport[] = "CreateAppWindow";
inline constexpr const char kNotifyAppExport[] = "NotifyApp";
