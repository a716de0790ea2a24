// The scripted test host: answers from SAnswers, a log of callbacks and messages.
#include "ScriptedHost.h"

#include "qtui/MDIChildWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

#include <algorithm>

namespace {

// Callback is static and gets no host argument, so it finds the host to answer through here; null
// while there is none.
CScriptedHost* g_liveHost = nullptr;

}  // namespace

CScriptedHost::CScriptedHost() : m_area(std::make_unique<QMdiArea>())
{
    m_area->resize(1000, 700);
    // The earlier main window is kept so that the destructor can put it back.
    m_previousMain = AfxSetMainHostWindow(this);
    g_liveHost = this;
}

CScriptedHost::~CScriptedHost()
{
    // Windows first, while their plug-in is still loaded.
    m_area.reset();
    // Deletions that the closing windows deferred run now, before Unload takes away the code they
    // need; g_liveHost is still set, so a callback made meanwhile is still answered.
    ProcessEvents();
    // A host made later has replaced this pointer and must keep it: with A made before B,
    // destroying A first leaves B answering. The main window below follows the same rule.
    if (g_liveHost == this)
        g_liveHost = nullptr;
    if (AfxGetMainHostWindow() == this)
        AfxSetMainHostWindow(m_previousMain);
    m_plugin.Unload();
}

bool CScriptedHost::LoadPlugin(const char* name, CString* error) { return m_plugin.Load(name, error); }

CMDIChildWnd* CScriptedHost::OpenWindow(CZELSimple& record, DWORD_PTR userData, bool withCallback)
{
    return m_plugin.CreateAppWindow(this, &record, userData, withCallback ? &CScriptedHost::Callback : nullptr);
}

std::vector<int> CScriptedHost::CallbackCodes() const
{
    std::vector<int> codes;
    for (const SCallback& entry : m_callbacks)
        codes.push_back(entry.code);
    return codes;
}

int CScriptedHost::CountOf(int code) const
{
    return static_cast<int>(std::count_if(m_callbacks.begin(), m_callbacks.end(),
                                          [code](const SCallback& entry) { return entry.code == code; }));
}

int CScriptedHost::CountOfMessage(UINT message) const
{
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                          [message](const SMessage& entry) { return entry.message == message; }));
}

void CScriptedHost::ClearLog()
{
    m_callbacks.clear();
    m_messages.clear();
}

void CScriptedHost::ProcessEvents()
{
    QCoreApplication::processEvents();
    // processEvents can leave deleteLater requests pending when no outer event loop runs, so they
    // are sent explicitly, for every receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int CScriptedHost::Callback(int code, SAppNotice* notice)
{
    return g_liveHost ? g_liveHost->Answer(code, notice) : 0;
}

int CScriptedHost::Answer(int code, SAppNotice* notice)
{
    // The entry copies the in-fields before any answer or onCallback can alter the payload.
    SCallback entry;
    entry.code = code;
    if (notice) {
        entry.frame = notice->frame;
        entry.userData = notice->userData;
        entry.hadPayload = notice->payload != nullptr;
    }
    // Without a payload the answer is skipped, but the call is still logged and answers.result
    // returned.
    void* payload = notice ? notice->payload : nullptr;
    switch (code) {
    case APPN_GETPANELS:
    case APPN_GETDEVICES:
        if (auto* list = static_cast<SAppNameList*>(payload)) {
            entry.name = list->name;
            const std::vector<CString>* names = &answers.panels;
            if (code == APPN_GETDEVICES) {
                auto it = answers.devices.find(list->name);
                // A panel with no scripted devices gives null, so nothing is appended to the
                // caller's list.
                names = it == answers.devices.end() ? nullptr : &it->second;
            }
            if (names)
                for (const CString& name : *names)
                    list->names.AddTail(name);
        }
        break;
    case APPN_GETPROTOCOL:
    case APPN_GETPROTOCOLNAME:
        if (auto* query = static_cast<SAppProtocolQuery*>(payload)) {
            entry.panel = query->panel;
            entry.device = query->device;
            query->protocolName = answers.protocolName;
            // APPN_GETPROTOCOLNAME gets the name alone; info, flags and protocolId keep what the
            // caller put there.
            if (code == APPN_GETPROTOCOL) {
                query->info = answers.protocolInfo;
                query->flags = answers.protocolFlags;
                query->protocolId = answers.protocolId;
            }
        }
        break;
    case APPN_GETSCREENTYPE:
        if (auto* query = static_cast<SAppScreenTypeQuery*>(payload)) {
            entry.panel = query->panel;
            auto it = answers.screenTypes.find(query->panel);
            // An unlisted panel leaves screenType at the caller's preset.
            if (it != answers.screenTypes.end())
                query->screenType = it->second;
        }
        break;
    case APPN_CHECKTAG:
        if (auto* query = static_cast<SAppTagQuery*>(payload)) {
            entry.tag = query->tag;
            entry.panel = query->panel;
            query->reserved = answers.reservedTags.count(query->tag) ? 1 : 0;
        }
        break;
    default:
        break;
    }
    // Logged before onCallback runs, so the hook finds its own call in the log, and callbacks it
    // triggers come after it.
    m_callbacks.push_back(entry);
    if (onCallback)
        onCallback(code, notice);
    // Read after the hook, which can therefore still change the result.
    return answers.result;
}

LRESULT CScriptedHost::OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    SMessage entry{message, wParam, lParam, CString()};
    // Only for this message is wParam read as a text pointer; the text is copied so the log does
    // not depend on the sender's buffer.
    if (message == CMUPDATESTATUSBAR && wParam)
        entry.text = reinterpret_cast<const char*>(wParam);
    m_messages.push_back(entry);
    if (message != MICREATECHILD)
        return 0;
    auto* record = reinterpret_cast<CZELSimple*>(wParam);
    auto* frame = reinterpret_cast<CMDIChildWnd*>(lParam);
    // The tests run left to right, so CreateChild is tried only for an accepted request with both
    // pointers set. Any refusal returns 0 with the record untouched.
    if (!answers.acceptWindows || !record || !frame || !frame->CreateChild(m_area.get()))
        return 0;
    record->frame = frame;
    record->accepted = 1;
    return 1;
}
