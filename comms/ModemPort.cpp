// CModemPort and CTapiLine over the telephony service interface. The line's message
// thread waits in 10 ms slices, so Close ends it promptly.
#include "comms/ModemPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "sheetwork/SerialProperties.h"
#include "toolmere/WinThreadPlus.h"

#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// A machine without a telephony service: every step is unavailable.
class CNoTelephony : public ITelephony {
public:
    LONG Initialize(const char*, DWORD&, DWORD&, DWORD&, CEvent*&) override { return Unavailable(); }
    LONG NegotiateAPIVersion(DWORD, DWORD, DWORD, DWORD, DWORD&) override { return Unavailable(); }
    LONG GetDevCapsMediaModes(DWORD, DWORD, DWORD, DWORD&) override { return Unavailable(); }
    LONG Open(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD&) override { return Unavailable(); }
    LONG SetStatusMessages(DWORD, DWORD, DWORD) override { return Unavailable(); }
    LONG GetMessage(DWORD, LINEMESSAGE&) override { return Unavailable(); }
    LONG MakeCall(DWORD, const char*, DWORD, DWORD&) override { return Unavailable(); }
    LONG GetCallStatus(DWORD) override { return Unavailable(); }
    LONG Drop(DWORD) override { return Unavailable(); }
    LONG Close(DWORD) override { return Unavailable(); }
    LONG Shutdown(DWORD) override { return Unavailable(); }
    LONG GetID(DWORD, DWORD, const char*, int&) override { return Unavailable(); }

private:
    // As a LONG the code is negative, so it counts as a failure both where callers test for
    // nonzero and where Dial tests for less than zero.
    static LONG Unavailable() { return static_cast<LONG>(LINEERR_OPERATIONUNAVAIL); }
};

// Guards the pointer below, not the service itself. Each line takes its own shared reference in
// Open, so SetTelephony changes nothing for a line already open; the new service is used from its
// next Open on.
std::mutex g_telephonyLock;
std::shared_ptr<ITelephony> g_telephony;

std::shared_ptr<ITelephony> Telephony()
{
    std::lock_guard<std::mutex> guard(g_telephonyLock);
    if (!g_telephony)
        g_telephony = std::make_shared<CNoTelephony>();
    return g_telephony;
}

const DWORD kApiVersion = 0x00020000;
const DWORD kOwnerPrivilege = 4;
const DWORD kAllLineStates = 0x1FFFFFF;
// The number travels in a fixed record after a 176-byte header: 1,024 bytes with its zero.
const size_t kMaxNumberLength = 1023;

}  // namespace

// Follows the line's messages until the line closes.
class CTapiLine::CMessageThread : public CWinThreadPlus {
public:
    explicit CMessageThread(CTapiLine& line) : m_line(line) {}
    // Stopping here, not in the base destructor, ends the thread while this class's Run and m_line
    // still exist.
    ~CMessageThread() override { StopThread(); }
    LONG ExitCode() const { return m_nExitCode; }

protected:
    void Run() override
    {
        while (!ShouldTerminate()) {
            if (m_line.m_pMessageEvent == nullptr || !m_line.m_pMessageEvent->Lock(10))
                continue;
            LINEMESSAGE message;
            const LONG error = m_line.m_pTelephony->GetMessage(m_line.m_hLineApp, message);
            // An error ends the thread for good. The line stays open, but later changes of the
            // call are no longer followed, so m_bCallConnected keeps its last value until Close.
            if (error != 0) {
                m_nExitCode = error;
                return;
            }
            m_line.FollowMessage(message);
        }
    }

private:
    CTapiLine& m_line;
    std::atomic<LONG> m_nExitCode{0};
};

void CTapiLine::SetTelephony(std::shared_ptr<ITelephony> telephony)
{
    std::lock_guard<std::mutex> guard(g_telephonyLock);
    g_telephony = std::move(telephony);
}

CTapiLine::~CTapiLine() { Close(); }

// Starts the service, looks for a fitting device, opens it, asks for status messages and only then
// starts the message thread. It returns 0 or the error of the step that failed.
LONG CTapiLine::Open(bool automatedVoice)
{
    if (IsOpen())
        Close();
    m_pTelephony = Telephony();
    // Goes in as the version wanted and comes back as the version the service reports; that one is
    // then used as both the lower and the upper bound of the negotiation.
    DWORD version = kApiVersion;
    DWORD devices = 0;
    if (LONG error = m_pTelephony->Initialize("ZodeVivuru", m_hLineApp, version, devices, m_pMessageEvent); error != 0)
        return error;
    m_nDevice = -1;
    const DWORD media = automatedVoice ? LINEMEDIAMODE_AUTOMATEDVOICE : LINEMEDIAMODE_DATAMODEM;
    // The loop stops at the first device that fits. Wanting data modem (16), a device with modes 8
    // is passed over because 8 & 16 is 0, while one with modes 24 is taken because 24 & 16 is 16.
    // A device that fails either query is skipped without failing Open.
    for (DWORD device = 0; device < devices && m_nDevice < 0; ++device) {
        DWORD negotiated = 0;
        DWORD modes = 0;
        if (m_pTelephony->NegotiateAPIVersion(m_hLineApp, device, version, version, negotiated) != 0 ||
            m_pTelephony->GetDevCapsMediaModes(m_hLineApp, device, version, modes) != 0)
            continue;
        if ((modes & media) != 0)
            m_nDevice = static_cast<int>(device);
    }
    // This answer stands when no device was found, including when the service reports none at all.
    LONG error = static_cast<LONG>(LINEERR_BADDEVICEID);
    // The 1 is the callback instance, the value FollowMessage looks for in a connected message;
    // the two must be changed together.
    if (m_nDevice >= 0)
        error = m_pTelephony->Open(m_hLineApp, static_cast<DWORD>(m_nDevice), version, 1, kOwnerPrivilege, media,
                                   m_hLine);
    if (error == 0)
        error = m_pTelephony->SetStatusMessages(m_hLine, kAllLineStates, 0);
    if (error != 0) {
        // Also shuts down the service session begun above, even if no line was opened.
        Close();
        return error;
    }
    // The thread reads the service, the session handle and the event without a lock, so it may
    // start only once they are set, and Close must end it before clearing them.
    m_pThread = std::make_unique<CMessageThread>(*this);
    m_pThread->StartThread(1);
    return 0;
}

// Runs on the message thread and turns call-state messages into m_hCall and m_bCallConnected,
// which GetCommHandle reads on the caller's thread.
void CTapiLine::FollowMessage(const LINEMESSAGE& message)
{
    if (message.dwMessageID != LINE_CALLSTATE)
        return;
    switch (message.dwParam1) {
    case LINECALLSTATE_IDLE:
        // The exchange takes the handle out and clears it in one step, so the same stored handle
        // is not dropped again by Close.
        if (DWORD call = m_hCall.exchange(0); call != 0)
            m_pTelephony->Drop(call);
        break;
    case LINECALLSTATE_OFFERING:
        // An incoming call replaces whatever handle was stored.
        m_hCall = message.hDevice;
        break;
    case LINECALLSTATE_CONNECTED:
        if (message.dwCallbackInstance == 1)
            m_bCallConnected = TRUE;
        break;
    case LINECALLSTATE_DISCONNECTED:
        // The stored m_hCall is left alone here; an idle message or Close takes it out.
        m_pTelephony->Drop(message.hDevice);
        m_bCallConnected = FALSE;
        break;
    default:
        break;
    }
}

// Can be called after a partly failed Open or twice in a row: each handle is tested before use and
// zeroed afterwards.
LONG CTapiLine::Close()
{
    // The thread goes first: it uses the call and the service.
    m_pThread.reset();
    if (!m_pTelephony)
        return 0;
    // The call is dropped only if the service still answers for it.
    if (DWORD call = m_hCall.exchange(0); call != 0 && m_pTelephony->GetCallStatus(call) == 0)
        m_pTelephony->Drop(call);
    if (m_hLine != 0)
        m_pTelephony->Close(m_hLine);
    if (m_hLineApp != 0)
        m_pTelephony->Shutdown(m_hLineApp);
    m_hLine = 0;
    m_hLineApp = 0;
    m_pMessageEvent = nullptr;
    m_nDevice = -1;
    m_bCallConnected = FALSE;
    return 0;
}

// Returning 0 means the call was placed, not answered. The connection shows later, when the
// message thread sets m_bCallConnected.
LONG CTapiLine::Dial(const char* number)
{
    if (!IsOpen())
        return static_cast<LONG>(LINEERR_OPERATIONUNAVAIL);
    // A number of 1023 characters passes and one of 1024 is refused.
    if (number == nullptr || std::strlen(number) > kMaxNumberLength)
        return static_cast<LONG>(LINEERR_INVALPARAM);
    DWORD call = 0;
    const LONG result = m_pTelephony->MakeCall(m_hLine, number, 0, call);
    // Only a negative result is an error; a positive one is a success, so a test for nonzero would
    // be wrong here.
    if (result < 0)
        return result;
    m_hCall = call;
    return 0;
}

int CTapiLine::GetCommHandle(const char* deviceClass, DWORD& error)
{
    if (!m_bCallConnected || !m_pTelephony) {
        error = MODEM_CALL_NOT_CONNECTED;
        return -1;
    }
    int handle = -1;
    if (LONG result = m_pTelephony->GetID(m_hLine, m_hCall, deviceClass, handle); result != 0) {
        error = static_cast<DWORD>(result);
        return -1;
    }
    error = 0;
    return handle;
}

// ---- CModemPort ----

CModemPort::CModemPort(const CPortProperties* port, const CFlowProperties* flow, const CTimingProperties* timing,
                       CProtocol* owner)
    : CComPort(port, flow, timing, owner)
{
}

CModemPort::~CModemPort()
{
    m_Line.Close();
    CloseHandle();
}

// Only opens the telephone line. Init dials, and the first Write after the call connects takes the
// modem's device, so the port becomes usable in three steps.
DWORD CModemPort::Open()
{
    m_bDialled = FALSE;
    m_bConnected = FALSE;
    return static_cast<DWORD>(m_Line.Open(false));
}

// The modem's device belongs to the port once taken; it is closed with the line.
DWORD CModemPort::Close()
{
    m_bDialled = FALSE;
    m_bConnected = FALSE;
    m_Line.Close();
    CloseHandle();
    return COMMS_NO_ERROR;
}

DWORD CModemPort::Init()
{
    // A second dial would overwrite the handle of the call already under way.
    if (m_bConnected || m_bDialled)
        return PROTOCOL_INTERNAL_ERROR;
    // Having no number is not an error here, but since m_bDialled stays FALSE, a later Write
    // answers COM_PORT_NOT_CONNECTED.
    if (m_pPortProperties == nullptr || m_pPortProperties->m_strTelephoneNumber.IsEmpty())
        return COMMS_NO_ERROR;
    if (m_Line.Dial(m_pPortProperties->m_strTelephoneNumber) != 0)
        return COM_PORT_NOT_CONNECTED;
    m_bDialled = TRUE;
    m_bConnected = FALSE;
    return COMMS_NO_ERROR;
}

// A write that fails is reported as 1105, not passed over: the caller would
// otherwise wait for the answer to a frame that never left.
DWORD CModemPort::Write(CCombuf* buffer, CCommsStats* stats)
{
    // Until the call connects, each Write comes through here and returns 1167 without sending,
    // leaving m_bDialled set so that the caller can simply try again.
    if (!m_bConnected && m_bDialled) {
        DWORD error = 0;
        const int handle = m_Line.GetCommHandle("comm/datamodem", error);
        if (error != 0)
            return error;
        if (handle < 0)
            return COMMS_NO_ERROR;
        // Releases any earlier device before m_hFile is overwritten.
        CloseHandle();
        m_hFile = handle;
        // A device that refuses the settings ends the whole call; the caller has to go through
        // Open and Init again.
        if (const DWORD result = ApplySettings(); result != COMMS_NO_ERROR) {
            m_Line.Close();
            CloseHandle();
            m_bConnected = FALSE;
            m_bDialled = FALSE;
            return result;
        }
        m_bConnected = TRUE;
        m_bDialled = FALSE;
    }
    if (!m_bConnected)
        return COM_PORT_NOT_CONNECTED;
    return WriteBytes(buffer, stats);
}

// Read does not take the device itself: even with the call up, it fails until a Write has done so.
DWORD CModemPort::Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats)
{
    if (!m_bConnected)
        return COM_PORT_NOT_CONNECTED;
    return ReadBytes(buffer, bytes, stats);
}

DWORD CModemPort::Poll(CCombuf* buffer, DWORD bytes, CCommsStats* stats, DWORD timeout)
{
    // The record is rebuilt only when the read timeout changes, and it stays in m_Timeouts for
    // later plain reads. The last value, the write timeout of 1000 ms, is fixed.
    if (timeout != m_Timeouts.ReadTotalTimeoutConstant)
        m_Timeouts = COMMTIMEOUTS{0xFFFFFFFF, 0, timeout, 0, 1000};
    return Read(buffer, bytes, stats);
}
