// The serial link: settings under the "Host Transfer" key, the port, the panel
// objects, and each interface operation as a ping followed by the panel command.
#include "HostTransferProtocol.h"

#include "TransferStrings.h"
#include "afx/AfxStringTable.h"
#include "comms/ComBlock.h"
#include "comms/ComPort.h"
#include "registry/KSRegAccess.h"
#include "registry/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace {

// The port opens the number the settings hold when it opens, so that a link can
// move to another port without a new port object under its panels.
class CLinkComPort : public CComPort {
public:
    using CComPort::CComPort;
    DWORD Open() override
    {
        // SetPortSelection stores the wanted number in the shared port settings and then calls
        // Open, so the copy has to come before the base class opens the port.
        m_wPort = m_pPortProperties->m_wPortNumber;
        return CComPort::Open();
    }
};

// In milliseconds or not, one number serves twice: it is the default time-out of a new link and
// the floor for a stored one. A stored 1000 is read as 5000, a stored 8000 stays 8000.
constexpr DWORD kMinimumTimeout = 5000;

// Constant tables without destructors: a link that lives in a static of another
// file still writes its settings with them while the library unloads.
using NameList = std::span<const char* const>;
// In this list and the three after it, the position of a text is the numeric enum value that
// RegSettings casts to and from. Moving or inserting an entry changes what existing settings mean.
constexpr const char* kParityList[] = {"none", "even", "odd", "mark", "space"};
constexpr const char* kStopBitList[] = {"one", "onepointfive", "two"};
constexpr const char* kRtsList[] = {"RTSDisable", "RTSEnable", "RTSHandshake", "RTSToggle"};
constexpr const char* kDtrList[] = {"DTRDisable", "DTREnable", "DTRHandshake"};
constexpr NameList kParityNames{kParityList};
constexpr NameList kStopBitNames{kStopBitList};
constexpr NameList kRtsNames{kRtsList};
constexpr NameList kDtrNames{kDtrList};

// The place of a stored text in its list, compared in lower case; 0 for any other text.
LONG IndexOfName(CString text, NameList names)
{
    // The text is a copy of the caller's, so lowering it here changes nothing outside. List
    // entries are lowered one by one as well, because some hold capitals: "rtstoggle" matches
    // "RTSToggle" and gives 3.
    text.MakeLower();
    for (size_t i = 0; i < names.size(); ++i) {
        CString name(names[i]);
        if (name.MakeLower() == text)
            return static_cast<LONG>(i);
    }
    // This is also the index of the first entry, so a caller cannot tell an unknown text from
    // "none", "one" or the first RTS or DTR name.
    return 0;
}

// The reverse of IndexOfName. An index outside the list falls back to the first text, so 7 with
// the five parity names gives "none" and nothing is read past the table.
const char* NameOfIndex(LONG index, NameList names)
{
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : names[0];
}

// One DWORD value of the key and the member it fills.
struct NumberValue {
    UINT nameId;
    // Both functions capture locals of RegSettings by reference, so an entry must not outlive that
    // call.
    std::function<DWORD()> get;
    std::function<void(DWORD)> set;
};

// One enumerated value, stored as the text of its list.
struct NamedValue {
    UINT nameId;
    const NameList* names;
    std::function<LONG()> get;
    std::function<void(LONG)> set;
};

}  // namespace

// The caller owns the new link. A failed allocation of the link object gives a null pointer
// instead of an exception, so the result has to be checked.
extern "C" CHostTransferInterface* HostTransferClassFactory(int standard)
{
    return new (std::nothrow) CHostTransferProtocol(standard);
}

CHostTransferProtocol::CHostTransferProtocol(int standard) : m_bStandard(standard)
{
    // The defaults are set before the registry is read, because RegSettings leaves a number or
    // enumerated setting alone when its value cannot be read. A standard link starts as port 1 at
    // 19200, the other as port 2 at 115200.
    m_PortProperties.m_wPortNumber = standard ? 1 : 2;
    m_PortProperties.m_dwBaudRate = standard ? 19200 : 115200;
    m_FlowProperties.m_eRTSControl = CFlowProperties::RTS_TOGGLE;
    m_FlowProperties.m_eDTRControl = CFlowProperties::DTR_DISABLE;
    m_TimingProperties.m_Retrys = 3;
    m_TimingProperties.m_Timeout = kMinimumTimeout;
    m_TimingProperties.m_InterBlockDelay = 0;
    RegSettings(1);
    // The port is given pointers to the settings members, not values. Those members are declared
    // before m_pComPort in the class and so are destroyed after it; keep that order.
    m_pComPort = std::make_unique<CLinkComPort>(&m_PortProperties, &m_FlowProperties, &m_TimingProperties, nullptr);
    // Panels are handed the raw port pointer, so the first one can be made only after the port
    // exists. AskPanelId later finds this panel under id 0.
    CreatePanel(0);
}

CHostTransferProtocol::~CHostTransferProtocol()
{
    RegSettings(0);
    // Each panel was given raw pointers to the port and to this link, so the panels go first,
    // while both are still whole.
    m_Panels.clear();
    // The scope ends with the destructor's body, before the lock member itself is destroyed.
    PortScope lock(*this);
    if (m_bPortOpen) {
        m_pComPort->Hangup();
        m_pComPort->Close();
        m_bPortOpen = 0;
    }
}

// Three tables tie each value name to the member it belongs to, and both directions walk the same
// tables. A setting added to a table is therefore read and written without further code.
void CHostTransferProtocol::RegSettings(int read)
{
    CAfxResourceScope resources(FerrydockModule());
    const CString key = FerrydockString(IDS_REG_KEY);
    CPortProperties& port = m_PortProperties;
    CFlowProperties& flow = m_FlowProperties;
    CTimingProperties& timing = m_TimingProperties;
    // Both kinds of link use the same key. Port number and baud rate have a name for each kind,
    // while the remaining values are shared, so what one link writes the other reads at its next
    // start.
    const std::vector<NumberValue> numbers{
        {m_bStandard ? IDS_REG_DEFAULT_PORT : IDS_REG_HIGH_SPEED_PORT, [&] { return DWORD(port.m_wPortNumber); },
         [&](DWORD v) { port.m_wPortNumber = static_cast<WORD>(v); }},
        {m_bStandard ? IDS_REG_BAUD_RATE : IDS_REG_HIGH_BAUD_RATE, [&] { return port.m_dwBaudRate; },
         [&](DWORD v) { port.m_dwBaudRate = v; }},
        {IDS_REG_ENABLE_PARITY, [&] { return DWORD(port.m_bEnableParity); }, [&](DWORD v) { port.m_bEnableParity = v; }},
        {IDS_REG_DATA_BITS, [&] { return DWORD(port.m_wDataBits); }, [&](DWORD v) { port.m_wDataBits = WORD(v); }},
        {IDS_REG_ENABLE_FLOW_CONTROL, [&] { return DWORD(flow.m_bEnableFlowControl); },
         [&](DWORD v) { flow.m_bEnableFlowControl = v; }},
        {IDS_REG_RTS_CTS_DELAY, [&] { return flow.m_dwRTSCTSDelay; }, [&](DWORD v) { flow.m_dwRTSCTSDelay = v; }},
        {IDS_REG_RETRY_COUNT, [&] { return timing.m_Retrys; }, [&](DWORD v) { timing.m_Retrys = v; }},
        {IDS_REG_TIMEOUT, [&] { return timing.m_Timeout; },
         [&](DWORD v) { timing.m_Timeout = std::max(v, kMinimumTimeout); }},
        {IDS_REG_REQUEST_MESSAGE_DELAY, [&] { return timing.m_InterBlockDelay; },
         [&](DWORD v) { timing.m_InterBlockDelay = v; }},
        {IDS_REG_MAX_PORT, [&] { return DWORD(m_nMaxPort); }, [&](DWORD v) { m_nMaxPort = static_cast<int>(v); }},
        {IDS_REG_MAX_PANEL_ID, [&] { return DWORD(m_nMaxPanelId); },
         [&](DWORD v) { m_nMaxPanelId = static_cast<int>(v); }},
    };
    const std::vector<NamedValue> enums{
        {IDS_REG_PARITY, &kParityNames, [&] { return LONG(port.m_eParity); },
         [&](LONG v) { port.m_eParity = static_cast<CPortProperties::PARITY_ENUM>(v); }},
        {IDS_REG_STOP_BITS, &kStopBitNames, [&] { return LONG(port.m_eStopBits); },
         [&](LONG v) { port.m_eStopBits = static_cast<CPortProperties::STOPBITS_ENUM>(v); }},
        {IDS_REG_RTS_CONTROL, &kRtsNames, [&] { return LONG(flow.m_eRTSControl); },
         [&](LONG v) { flow.m_eRTSControl = static_cast<CFlowProperties::RTS_ENUM>(v); }},
        {IDS_REG_DTR_CONTROL, &kDtrNames, [&] { return LONG(flow.m_eDTRControl); },
         [&](LONG v) { flow.m_eDTRControl = static_cast<CFlowProperties::DTR_ENUM>(v); }},
    };
    const std::vector<std::pair<UINT, CString*>> texts{
        {IDS_REG_SOFTWARE_EXT, &m_strSoftwareExt},
        {IDS_REG_PROTOCOL_EXT, &m_strProtocolExt},
        {IDS_REG_DATABASE_EXT, &m_strDatabaseExt},
        {IDS_REG_DATABASE_INDEX_EXT, &m_strDatabaseIndexExt},
    };
    // Writing ends inside this branch; the code after it is the reading half.
    if (!read) {
        // The link's settings are one group, written at once and only when one
        // differs from the file: each value of its own was a read and a synced
        // rewrite of the whole registry file, at every end of a program.
        std::vector<Registry::ValueInfo> values;
        for (const NumberValue& value : numbers) {
            Registry::ValueInfo& info = values.emplace_back();
            info.name = FerrydockString(value.nameId);
            info.kind = Registry::ValueKind::Dword;
            info.number = value.get();
        }
        const auto text = [&](const CString& name, const CString& content) {
            Registry::ValueInfo& info = values.emplace_back();
            info.name = name;
            info.kind = Registry::ValueKind::String;
            info.text = content;
        };
        for (const NamedValue& value : enums)
            text(FerrydockString(value.nameId), NameOfIndex(value.get(), *value.names));
        for (const auto& [nameId, member] : texts)
            text(FerrydockString(nameId), *member);
        // Numbers, enumerated texts and plain texts go out in a single call, which is why they
        // were gathered in one vector first.
        Registry::SetValues(HKEY_LOCAL_MACHINE, key, values);
        return;
    }
    CKSRegAccess registry;
    for (const NumberValue& value : numbers) {
        // The number starts as the member's present value and is stored back only after a
        // successful read, so a missing value keeps the constructor's default.
        DWORD number = value.get();
        if (registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, FerrydockString(value.nameId), &number))
            value.set(number);
    }
    for (const NamedValue& value : enums) {
        CString text;
        // A value that is present but matches no name still sets the member, to entry 0; only a
        // failed read keeps the default.
        if (registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, FerrydockString(value.nameId), text))
            value.set(IndexOfName(text, *value.names));
    }
    for (const auto& [nameId, member] : texts)
        registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, FerrydockString(nameId), *member);
}

// The pointer stays good after the lock is released: panels are held by unique_ptr and leave the
// list only in the destructor. Null means that no panel object has this id.
CHostTransferPanel* CHostTransferProtocol::FindPanel(BYTE id)
{
    std::lock_guard<std::mutex> lock(m_PanelListLock);
    for (const auto& panel : m_Panels)
        if (panel->GetPanelId() == id)
            return panel.get();
    return nullptr;
}

// There is no search for an existing panel here. A second one with the same id would go to the
// front, where FindPanel meets it first; use FindOrCreatePanel when the id may already be known.
CHostTransferPanel* CHostTransferProtocol::CreatePanel(BYTE id)
{
    auto panel = std::make_unique<CHostTransferPanel>(id, m_pComPort.get(), &m_TimingProperties, this);
    std::lock_guard<std::mutex> lock(m_PanelListLock);
    m_Panels.push_front(std::move(panel));
    return m_Panels.front().get();
}

// Two threads may ask for the same new id at once; the list lock makes one of them
// create it and the other find it.
CHostTransferPanel* CHostTransferProtocol::FindOrCreatePanel(BYTE id)
{
    // The search is repeated here instead of calling FindPanel, because std::mutex must not be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_PanelListLock);
    for (const auto& panel : m_Panels)
        if (panel->GetPanelId() == id)
            return panel.get();
    // The panel is constructed while the list lock is held, so its constructor must not call back
    // into FindPanel or CreatePanel.
    m_Panels.push_front(std::make_unique<CHostTransferPanel>(id, m_pComPort.get(), &m_TimingProperties, this));
    return m_Panels.front().get();
}

UINT CHostTransferProtocol::GetActivePorts(CStringArray* ports)
{
    CKSRegAccess registry;
    // A null array is answered with the error before any ports are enumerated.
    return ports != nullptr && registry.EnumeratePorts(ports) ? COMMS_NO_ERROR : PROTOCOL_INTERNAL_ERROR;
}

UINT CHostTransferProtocol::SetPortSelection(int port)
{
    // Closing the old port, changing the number and opening the new one happen under one hold of
    // the lock, so no exchange that takes it can fall between the steps.
    PortScope lock(*this);
    if (m_bPortOpen) {
        m_pComPort->Hangup();
        // If closing fails, the method returns with the old number and the open flag unchanged, so
        // GetPortSelection still reports the old port.
        const UINT closed = m_pComPort->Close();
        if (closed != COMMS_NO_ERROR)
            return closed;
        m_bPortOpen = 0;
    }
    // This must precede Open, which takes its number from here.
    m_PortProperties.m_wPortNumber = static_cast<WORD>(port);
    UINT result = m_pComPort->Open();
    if (result == COMMS_NO_ERROR) {
        // The flag is set before Init, so when Init fails the caller gets the error but the port
        // still counts as open, and ClosePortSelection or the destructor will close it.
        m_bPortOpen = 1;
        result = m_pComPort->Init();
    }
    return result;
}

// "COM12" skips three characters and gives 12. "CO" skips two, leaves an empty text and gives 0.
// The first three characters are not compared with "COM".
UINT CHostTransferProtocol::SetPortSelection(const char* name)
{
    if (name == nullptr)
        return HT_INVALID_PARAMETER;
    // The number follows "COM"; a shorter name has none, and is not read beyond its end.
    return SetPortSelection(std::atoi(name + std::min<size_t>(3, std::strlen(name))));
}

UINT CHostTransferProtocol::GetPortSelection(int& port)
{
    if (!m_bPortOpen) {
        // The stored number may be set while no port is open, so it is not reported; the caller
        // gets 0 with the error.
        port = 0;
        return COM_PORT_NOT_CONNECTED;
    }
    port = m_PortProperties.m_wPortNumber;
    return COMMS_NO_ERROR;
}

UINT CHostTransferProtocol::GetPortSelection(CString& name)
{
    int port = 0;
    const UINT result = GetPortSelection(port);
    if (result != COMMS_NO_ERROR)
        name.Empty();
    else
        name.Format("COM%d", port);
    return result;
}

UINT CHostTransferProtocol::ClosePortSelection()
{
    PortScope lock(*this);
    if (!m_bPortOpen)
        return COM_PORT_NOT_CONNECTED;
    // A failed hang-up leaves the port open and the flag set, so the call can be repeated. Once
    // Close has been called the flag is cleared whatever it returned.
    const UINT hungUp = m_pComPort->Hangup();
    if (hungUp != COMMS_NO_ERROR)
        return hungUp;
    const UINT result = m_pComPort->Close();
    m_bPortOpen = 0;
    return result;
}

int CHostTransferProtocol::IsPortOpen() { return m_bPortOpen; }

// This looks up but never creates a panel. After HT_UNKNOWN_PANEL the reference is null; after a
// failed ping it still points to the panel, which CancelOperation relies on.
UINT CHostTransferProtocol::PingedPanel(BYTE id, CHostTransferPanel*& panel)
{
    panel = FindPanel(id);
    if (panel == nullptr)
        return HT_UNKNOWN_PANEL;
    // A cancel left from an earlier operation is cleared before the new one begins.
    panel->SetCancelled(0);
    return panel->HostPing(TRUE);
}

UINT CHostTransferProtocol::SendModeExit(BYTE id)
{
    CHostTransferPanel* panel = nullptr;
    // When the ping fails, its error is returned and the command is not sent; this also keeps the
    // null panel of an unknown id from being used. The commands below follow the same pattern.
    const UINT result = PingedPanel(id, panel);
    return result != COMMS_NO_ERROR ? result : panel->SendModeExit();
}

UINT CHostTransferProtocol::SendClockPacket(BYTE id)
{
    CHostTransferPanel* panel = nullptr;
    const UINT result = PingedPanel(id, panel);
    return result != COMMS_NO_ERROR ? result : panel->SendClockPacket();
}

UINT CHostTransferProtocol::SendEraseRequest(BYTE id)
{
    CHostTransferPanel* panel = nullptr;
    const UINT result = PingedPanel(id, panel);
    return result != COMMS_NO_ERROR ? result : panel->SendEraseRequest();
}

UINT CHostTransferProtocol::ChangeSystemId(BYTE oldId, BYTE newId)
{
    CHostTransferPanel* panel = nullptr;
    // The ping goes to the old id, since the panel has not yet been told the new one.
    const UINT result = PingedPanel(oldId, panel);
    return result != COMMS_NO_ERROR ? result : panel->DownloadId(newId);
}

// Six file operations share this body and differ only in the member function passed in.
// DownloadSoftware stays apart because it needs another way of reaching the panel.
UINT CHostTransferProtocol::RunFileOperation(BYTE id, PanelOperation operation, CString* path,
                                             HostTransferCallback callback, void* user)
{
    CHostTransferPanel* panel = nullptr;
    const UINT result = PingedPanel(id, panel);
    return result != COMMS_NO_ERROR ? result : (panel->*operation)(path, callback, user);
}

UINT CHostTransferProtocol::DownloadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::DownloadProtocol, path, callback, user);
}

UINT CHostTransferProtocol::DownloadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::DownloadDatabase, path, callback, user);
}

UINT CHostTransferProtocol::DownloadProtocolFile(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::DownloadProtocolFile, path, callback, user);
}

UINT CHostTransferProtocol::UploadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::UploadSoftware, path, callback, user);
}

UINT CHostTransferProtocol::UploadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::UploadProtocol, path, callback, user);
}

UINT CHostTransferProtocol::UploadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    return RunFileOperation(id, &CHostTransferPanel::UploadDatabase, path, callback, user);
}

// A panel whose firmware is missing or broken answers only in its boot loader, at
// id 0; a working one answers at its own id.
UINT CHostTransferProtocol::DownloadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user)
{
    // The panel object is created when missing, since a panel without working firmware may never
    // have been talked to under this id.
    CHostTransferPanel* panel = FindOrCreatePanel(id);
    panel->SetCancelled(0);
    // Id 0 is tried first; the panel's own id is pinged only if that gets no answer. The download
    // starts after either ping succeeds, and if both fail the second error is returned.
    if (panel->HostPingKnownId(0, FALSE) != COMMS_NO_ERROR) {
        const UINT result = panel->HostPing(FALSE);
        if (result != COMMS_NO_ERROR)
            return result;
    }
    return panel->DownloadSoftware(path, callback, user);
}

UINT CHostTransferProtocol::CancelOperation(BYTE id)
{
    // Asked from the window while a ping is under way: the ping is told to end,
    // and nothing is sent in the middle of it.
    if (CHostTransferPanel* waiting = CHostTransferPanel::Exchanging()) {
        // The panel that is exchanging need not be the one asked for: cancelling id 5 while id 3
        // is being pinged marks both.
        waiting->SetCancelled(1);
        if (CHostTransferPanel* target = FindPanel(id))
            target->SetCancelled(1);
        return HT_CANCELLED;
    }
    CHostTransferPanel* panel = nullptr;
    const UINT result = PingedPanel(id, panel);
    // This check has to come first, because the panel is null here and the next branch uses it.
    if (result == HT_UNKNOWN_PANEL)
        return result;
    if (result != COMMS_NO_ERROR) {
        // PingedPanel cleared the mark before its ping. As the panel could not be reached to
        // abort, the cancel is recorded on its object instead.
        panel->SetCancelled(1);
        return result;
    }
    return panel->AbortOperation();
}

UINT CHostTransferProtocol::IsConnected(BYTE id)
{
    // Asking about an id that has no panel yet adds one, and it stays in the list even when
    // nothing answers.
    CHostTransferPanel* panel = FindOrCreatePanel(id);
    panel->SetCancelled(0);
    return panel->HostPing(FALSE);
}

// The caller chooses whether an unknown id is an error or gets a new panel. The array is taken by
// reference, so the compiler accepts only one of exactly six numbers.
UINT CHostTransferProtocol::ReadVersion(BYTE id, bool create, UINT (&version)[6])
{
    CHostTransferPanel* panel = create ? FindOrCreatePanel(id) : FindPanel(id);
    if (panel == nullptr)
        return HT_UNKNOWN_PANEL;
    const UINT result = panel->HostPing(TRUE);
    if (result != COMMS_NO_ERROR)
        return result;
    return panel->GetVersionInfo(version[0], version[1], version[2], version[3], version[4], version[5]);
}

UINT CHostTransferProtocol::GetVersionInfo(BYTE id, CString& text)
{
    // Emptied first, so that a failure does not leave an older version text with the caller.
    text.Empty();
    UINT version[6] = {};
    const UINT result = ReadVersion(id, false, version);
    if (result != COMMS_NO_ERROR)
        return result;
    CAfxResourceScope resources(FerrydockModule());
    // The resource text is the format string, so its placeholders must fit six unsigned numbers in
    // this order.
    text.Format(FerrydockString(IDS_VERSION_INFO), version[0], version[1], version[2], version[3], version[4],
                version[5]);
    return COMMS_NO_ERROR;
}

UINT CHostTransferProtocol::GetPanelFirmVersion(BYTE id, UINT& major, UINT& minor)
{
    UINT version[6] = {};
    const UINT result = ReadVersion(id, true, version);
    // On failure major and minor keep what the caller had in them.
    if (result == COMMS_NO_ERROR) {
        major = version[0];
        minor = version[1];
    }
    return result;
}

UINT CHostTransferProtocol::ShowStatsDialog(BYTE id, CWnd* parent)
{
    // No ping is made, so the dialog can be shown for a known panel that does not answer at
    // present.
    CHostTransferPanel* panel = FindPanel(id);
    if (panel == nullptr)
        return HT_UNKNOWN_PANEL;
    panel->ShowStatsDlg(parent);
    return COMMS_NO_ERROR;
}

UINT CHostTransferProtocol::AskPanelId(BYTE& found)
{
    CHostTransferPanel* panel = FindOrCreatePanel(0);
    panel->SetCancelled(0);
    // The limit is clamped before it is narrowed to a byte: a setting of 300 becomes 255 instead
    // of wrapping to 44, and -1 becomes 0 instead of 255.
    const BYTE highest = static_cast<BYTE>(std::clamp(m_nMaxPanelId, 0, 255));
    return panel->HostPingUnknownId(found, highest, FALSE);
}

int CHostTransferProtocol::GetErrorString(UINT code, CString& text)
{
    CAfxResourceScope resources(FerrydockModule());
    // The error code itself is the id of its string resource, so a new code needs a string under
    // the same number. The result is 0 when none can be loaded.
    return FerrydockLoadString(code, text) ? 1 : 0;
}

UINT CHostTransferProtocol::GetPanelRevision(BYTE id, char& revision)
{
    CHostTransferPanel* panel = nullptr;
    const UINT result = PingedPanel(id, panel);
    // The revision is asked for only after a successful ping; otherwise the caller's character is
    // left as it was.
    if (result == COMMS_NO_ERROR)
        revision = panel->GetPanelRevision();
    return result;
}
