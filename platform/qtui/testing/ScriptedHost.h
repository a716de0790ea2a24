// A host with no person in it, for tests of editor plug-ins: loads a plug-in by
// name, accepts or declines its windows, answers every callback code from a script
// of answers and records every callback and registered message it receives.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"
#include "qtui/EditorPluginLibrary.h"
#include "qtui/HostWindow.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QMdiArea;

class CScriptedHost : public CHostWindow {
public:
    struct SNoCaseLess {
        bool operator()(const CString& a, const CString& b) const { return AfxStrCmpNoCase(a, b) < 0; }
    };

    // What the host answers. Names compare without regard to case, as the project's do.
    struct SAnswers {
        bool acceptWindows = true;
        std::vector<CString> panels;                      // APPN_GETPANELS
        std::map<CString, std::vector<CString>, SNoCaseLess> devices;  // APPN_GETDEVICES, by panel
        CProtocolInfo* protocolInfo = nullptr;            // APPN_GETPROTOCOL
        int protocolFlags = 0;
        CString protocolName;                             // APPN_GETPROTOCOL, APPN_GETPROTOCOLNAME
        int protocolId = 0;
        std::map<CString, int, SNoCaseLess> screenTypes;  // APPN_GETSCREENTYPE, by panel
        std::set<CString, SNoCaseLess> reservedTags;      // APPN_CHECKTAG
        int result = 0;                                   // what every callback returns
    };

    // One callback as it arrived, with the payload's in-fields copied.
    struct SCallback {
        int code = 0;
        CMDIChildWnd* frame = nullptr;
        DWORD_PTR userData = 0;
        bool hadPayload = false;
        CString name;    // SAppNameList.name
        CString panel;   // the queries' panel
        CString device;  // SAppProtocolQuery.device
        CString tag;     // SAppTagQuery.tag
    };

    // A registered message sent or posted to the host window.
    struct SMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        CString text;    // "CMUPDATESTATUSBAR": the status text
    };

    // Becomes the thread's main host window (and the one the callback reaches) until
    // it is destroyed. Needs a QApplication.
    CScriptedHost();
    ~CScriptedHost() override;

    bool LoadPlugin(const char* name, CString* error = nullptr);
    CEditorPluginLibrary& Plugin() { return m_plugin; }

    // CreateAppWindow with this host as context and its callback (or none).
    CMDIChildWnd* OpenWindow(CZELSimple& record, DWORD_PTR userData = 0, bool withCallback = true);
    void Notify(int code, LPARAM param, CZELSimple* record) { m_plugin.NotifyApp(code, param, record); }

    SAnswers answers;
    // Called after the scripted answer is filled in, to change it or act on it.
    std::function<void(int code, SAppNotice* notice)> onCallback;

    const std::vector<SCallback>& Callbacks() const { return m_callbacks; }
    std::vector<int> CallbackCodes() const;
    int CountOf(int code) const;
    const std::vector<SMessage>& Messages() const { return m_messages; }
    int CountOfMessage(UINT message) const;
    void ClearLog();

    QMdiArea* Area() const { return m_area.get(); }
    // Lets the event loop run once: posted messages and deferred deletions arrive.
    static void ProcessEvents();

    // The AppNotifyCallback handed to the plug-ins: answers through the live host.
    static int Callback(int code, SAppNotice* notice);

    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Answer(int code, SAppNotice* notice);

    CEditorPluginLibrary m_plugin;
    std::unique_ptr<QMdiArea> m_area;
    CHostWindow* m_previousMain = nullptr;
    std::vector<SCallback> m_callbacks;
    std::vector<SMessage> m_messages;
};
