// The frame layer and the panel commands of the serial transfer protocol. One
// exchange is one frame out and one reply in, under the link's port lock.
#include "HostTransferPanel.h"

#include "toolmere/MessagePump.h"

#include "HostTransferProtocol.h"
#include "comms/ComBlock.h"
#include "comms/ComPort.h"
#include "sheetwork/SerialProperties.h"

#include <chrono>

namespace {

// Turns panel commands into frames, sends them over the serial port and checks the replies.
// Exchange lets the window run, ConstructHostMessage fills m_TxBuffer, and SendHostMessage writes
// it under the port lock, reads the answer into m_RxBuffer and validates it, with retries. The
// next exchange overwrites both buffers, so a command takes what it needs from a reply before it
// sends again. Commands of several steps stop at the first error, and the closing terminate frame
// goes out only after the earlier steps succeeded.
CommsStatusViewFactory g_StatusViewFactory = nullptr;

// ConstructHostMessage refuses a code that is not listed here. A new command also needs a place in
// one of the two reply tables below.
bool HostMaySend(BYTE command)
{
    return command <= 9 || (command >= 16 && command <= 18) || command == 20 || command == 21 ||
           (command >= 25 && command <= 27);
}

bool ExpectsAcknowledge(BYTE command)
{
    switch (command) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 21: case 25: case 26: case 27:
        return true;
    default:
        return false;
    }
}

// Code 16 belongs here because an acknowledge sent through Exchange asks for the next upload
// frame; the same code sent through WriteOnce awaits no reply.
bool ExpectsData(BYTE command)
{
    return command == 3 || command == 16 || command == 17 || command == 18 || command == 20;
}

// Errors that another try cannot mend: the panel did answer, but with nonsense,
// or the user wants to stop.
bool EndsExchange(UINT error)
{
    return error == HT_CANCELLED || error == PROTOCOL_CHECKSUM_ERROR || error == PROTOCOL_INVALID_FORMAT;
}

DWORD MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

CHostTransferPanel::CHostTransferPanel(BYTE id, CComPort* port, CTimingProperties* timing,
                                       CHostTransferProtocol* owner)
    : CKSObject(1), m_PanelId(id), m_pComPort(port), m_pTimingProperties(timing), m_pOwner(owner)
{
}

CHostTransferPanel::~CHostTransferPanel() = default;

// Builds start byte, command, id, for a data frame also a length byte and the data, and last the
// checksum: three data bytes make 4 + 3 + 1 = 8 bytes. The data argument counts only for
// HT_CMD_DATA, where null gives an empty frame. On an error m_TxBuffer stays empty.
UINT CHostTransferPanel::ConstructHostMessage(BYTE command, BYTE id, CByteArray* data)
{
    m_TxBuffer.RemoveAll();
    if (!HostMaySend(command))
        return PROTOCOL_INTERNAL_ERROR;
    const bool isData = command == HT_CMD_DATA;
    const INT_PTR size = isData && data != nullptr ? data->GetSize() : 0;
    if (size > HT_MAX_DATA)
        return PROTOCOL_INTERNAL_ERROR;
    m_TxBuffer += HT_FRAME_START;
    m_TxBuffer += command;
    m_TxBuffer += id;
    if (isData) {
        m_TxBuffer += static_cast<BYTE>(size);
        if (size > 0)
            m_TxBuffer += *data;
    }
    m_TxBuffer += m_TxBuffer.XOR_CRC(1, -1);
    return COMMS_NO_ERROR;
}

// The whole reply: four bytes, then the rest of a data frame or of a revision reply.
UINT CHostTransferPanel::ReadReply()
{
    // Four bytes are the shortest reply: start, kind, id, checksum. Asking for a fifth at once
    // would wait for a byte that a plain acknowledge does not have.
    UINT result = m_pComPort->Read(&m_RxBuffer, 4, &m_Stats);
    if (result != COMMS_NO_ERROR)
        return result;
    DWORD more = 0;
    // Byte 3 of a data frame is its length, and the checksum follows the data: length 6 means 7
    // more bytes, 11 in all.
    if (m_RxBuffer[1] == HT_CMD_DATA)
        more = static_cast<DWORD>(m_RxBuffer[3]) + 1;
    else if (m_RxBuffer[1] == HT_REPLY_REVISION)
        more = 1;
    if (more == 0)
        return COMMS_NO_ERROR;
    CCombuf rest;
    result = m_pComPort->Read(&rest, more, &m_Stats);
    if (result == COMMS_NO_ERROR)
        m_RxBuffer += rest;
    return result;
}

// Compares the last byte with a checksum over everything between the start byte and itself. The
// size test also serves ValidateReplyId, which indexes the buffer without a test of its own.
UINT CHostTransferPanel::ValidateHostChecksum()
{
    const INT_PTR size = m_RxBuffer.GetSize();
    if (size < 4)
        return PROTOCOL_INVALID_FORMAT;
    return m_RxBuffer.XOR_CRC(1, static_cast<int>(size) - 2) == m_RxBuffer[size - 1] ? COMMS_NO_ERROR
                                                                                     : PROTOCOL_CHECKSUM_ERROR;
}

UINT CHostTransferPanel::ValidateReplyId(BYTE expectedId)
{
    const int at = m_RxBuffer[1] == HT_REPLY_REVISION ? 3 : 2;
    return m_RxBuffer[at] == expectedId ? COMMS_NO_ERROR : static_cast<UINT>(HT_WRONG_PANEL);
}

// Judges the reply by the command still in m_TxBuffer, so that buffer must not be rebuilt between
// sending and this call.
UINT CHostTransferPanel::ValidateHostMessage()
{
    const INT_PTR size = m_RxBuffer.GetSize();
    if (size < 4 || m_RxBuffer[0] != HT_FRAME_START)
        return PROTOCOL_INVALID_FORMAT;
    const BYTE command = m_TxBuffer.GetSize() > 1 ? m_TxBuffer[1] : 0xFF;
    const BYTE kind = m_RxBuffer[1];
    if (ExpectsAcknowledge(command)) {
        if (size == 5 && kind == HT_REPLY_REVISION) {
            m_cRevision = static_cast<char>(m_RxBuffer[2]);
            return COMMS_NO_ERROR;
        }
        if (size != 4)
            return PROTOCOL_INVALID_FORMAT;
        if (kind == HT_REPLY_ACK) {
            // A plain acknowledge to a ping means revision 'A'; after other commands it leaves the
            // stored letter as it is.
            if (command == HT_CMD_PING)
                m_cRevision = 'A';
            return COMMS_NO_ERROR;
        }
        if (kind == HT_REPLY_NAK)
            return PROTOCOL_NAK_RECEIVED;
        return kind == HT_REPLY_NOT_SUPPORTED ? static_cast<UINT>(HT_NOT_SUPPORTED) : PROTOCOL_INVALID_FORMAT;
    }
    if (ExpectsData(command)) {
        // The length byte must fit the bytes received: 11 bytes must announce 6. An empty data
        // frame has 5 bytes and length 0, and is valid.
        if (size >= 5 && m_RxBuffer[3] == size - 5)
            return COMMS_NO_ERROR;
        if (size == 4 && kind == HT_REPLY_NAK)
            return PROTOCOL_NAK_RECEIVED;
        if (size == 4 && kind == HT_REPLY_NOT_SUPPORTED)
            return HT_NOT_SUPPORTED;
        return PROTOCOL_INVALID_FORMAT;
    }
    return PROTOCOL_INTERNAL_ERROR;
}

void CHostTransferPanel::ProcessCommsError(UINT error)
{
    m_Stats.IncrementStandardErrors();
    if (error == PROTOCOL_TIMEOUT)
        m_Stats.IncrementTimeoutErrors();
    else if (error == PROTOCOL_CHECKSUM_ERROR)
        m_Stats.IncrementCRCErrors();
}

// Sends the frame in m_TxBuffer and waits for a valid reply. The setting counts tries, not
// repeats: 3 means at most three writes, and without useRetries there is one.
UINT CHostTransferPanel::SendHostMessage(BYTE expectedId, int useRetries)
{
    const auto start = std::chrono::steady_clock::now();
    // A retry count of 0 in the settings still makes one try: without it the
    // exchange would send nothing and report success.
    const DWORD retries = m_pTimingProperties->m_Retrys;
    const DWORD tries = useRetries && retries > 1 ? retries : 1;
    CHostTransferProtocol::PortScope lock(*m_pOwner);
    UINT result = COMMS_NO_ERROR;
    // The flag is read and cleared in one step, so one cancel stops one exchange and does not
    // block the one after it.
    if (m_bCancelled.exchange(0) != 0) {
        result = HT_CANCELLED;
    } else {
        for (DWORD attempt = 0; attempt < tries; ++attempt) {
            if (attempt > 0)
                m_Stats.IncrementRetryCount();
            m_pComPort->Clear();
            result = m_pComPort->Write(&m_TxBuffer, &m_Stats);
            if (result != COMMS_NO_ERROR) {
                ProcessCommsError(result);
                break;
            }
            result = ReadReply();
            // The order matters: the checksum step makes sure of four bytes, the id step then
            // indexes them, and only a reply from the expected panel gets as far as changing
            // m_cRevision.
            if (result == COMMS_NO_ERROR)
                result = ValidateHostChecksum();
            if (result == COMMS_NO_ERROR)
                result = ValidateReplyId(expectedId);
            if (result == COMMS_NO_ERROR)
                result = ValidateHostMessage();
            if (result == COMMS_NO_ERROR)
                break;
            ProcessCommsError(result);
            // A cancel replaces the error of the failed try. One that arrives during a successful
            // try stays set and stops the next exchange.
            if (m_bCancelled.exchange(0) != 0)
                result = HT_CANCELLED;
            if (EndsExchange(result))
                break;
        }
    }
    m_Stats.AddBlockExecutionTime(MillisecondsSince(start));
    return result;
}

// The caller's window keeps running between two exchanges of a long transfer, so
// a Cancel pressed meanwhile is handled at once: never in the middle of one
// exchange (a nested request would share its frame buffers) and never again from
// inside a request that the pumped messages started themselves.
void CHostTransferPanel::LetWindowsRun()
{
    static thread_local bool pumping = false;
    if (pumping)
        return;
    pumping = true;
    // The destructor clears the flag even when a message handler throws; otherwise this thread
    // would never pump again.
    struct Reset {
        ~Reset() { pumping = false; }
    } reset;
    ProcessWindowMessages();
}

namespace {

thread_local CHostTransferPanel* t_pPinging = nullptr;

// A ping may wait out its whole time-out on a panel that is not there: while it
// runs, the window keeps running, also during the wait for the reply, and a
// cancel asked meanwhile ends the wait at once instead of starting an exchange
// of its own in the middle of this one.
class CPingScope {
public:
    CPingScope(CHostTransferPanel* panel, CComPort* port, bool ping)
        : m_port(ping ? port : nullptr), m_previous(t_pPinging)
    {
        if (!m_port)
            return;
        t_pPinging = panel;
        // This only looks at the cancel flag and does not clear it, so that SendHostMessage still
        // finds it set after the broken-off read and returns HT_CANCELLED.
        m_port->SetReadWait([panel] {
            CHostTransferPanel::LetWindowsRun();
            return panel->IsCancelled() == 0;
        });
    }
    ~CPingScope()
    {
        if (!m_port)
            return;
        m_port->SetReadWait(nullptr);
        t_pPinging = m_previous;
    }
    CPingScope(const CPingScope&) = delete;
    CPingScope& operator=(const CPingScope&) = delete;

private:
    CComPort* m_port;
    CHostTransferPanel* m_previous;
};

}  // namespace

CHostTransferPanel* CHostTransferPanel::Exchanging() { return t_pPinging; }

UINT CHostTransferPanel::Exchange(BYTE command, BYTE id, BYTE expectedId, int useRetries, CByteArray* data)
{
    // The scope comes first so that messages pumped on the next line already see the ping through
    // Exchanging. The window runs before the frame is built, because a handler may start a request
    // on this panel and overwrite m_TxBuffer.
    const CPingScope ping(this, m_pComPort, command == HT_CMD_PING);
    LetWindowsRun();
    const UINT result = ConstructHostMessage(command, id, data);
    return result != COMMS_NO_ERROR ? result : SendHostMessage(expectedId, useRetries);
}

UINT CHostTransferPanel::SendHostPacket(CByteArray* data, BYTE expectedId)
{
    return Exchange(HT_CMD_DATA, m_PanelId, expectedId, TRUE, data);
}

// Writes one frame with no reply read and no retry, and leaves m_RxBuffer and the cancel flag
// untouched.
UINT CHostTransferPanel::WriteOnce(BYTE command)
{
    CHostTransferProtocol::PortScope lock(*m_pOwner);
    UINT result = ConstructHostMessage(command, m_PanelId, nullptr);
    if (result == COMMS_NO_ERROR)
        result = m_pComPort->Write(&m_TxBuffer, &m_Stats);
    if (result != COMMS_NO_ERROR)
        ProcessCommsError(result);
    return result;
}

UINT CHostTransferPanel::SendHostAck() { return WriteOnce(HT_CMD_ACK); }

UINT CHostTransferPanel::SendHostNak() { return WriteOnce(HT_CMD_NAK); }

// Copies the data of the last reply, which starts at index 4. The limit of size - 5 keeps the
// checksum out; a four-byte reply gives empty data.
void CHostTransferPanel::GetPacketData(CByteArray* data)
{
    data->RemoveAll();
    const INT_PTR size = m_RxBuffer.GetSize();
    if (size < 5)
        return;
    const INT_PTR count = std::min<INT_PTR>(m_RxBuffer[3], size - 5);
    for (INT_PTR i = 0; i < count; ++i)
        data->Add(m_RxBuffer[4 + i]);
}

UINT CHostTransferPanel::TerminateHostLink()
{
    return Exchange(HT_CMD_TERMINATE, m_PanelId, m_PanelId, TRUE);
}

UINT CHostTransferPanel::PingThenTerminate(BYTE id, int useRetries)
{
    const UINT result = Exchange(HT_CMD_PING, id, id, useRetries);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::HostPing(int useRetries) { return PingThenTerminate(m_PanelId, useRetries); }

UINT CHostTransferPanel::HostPingKnownId(BYTE id, int useRetries) { return PingThenTerminate(id, useRetries); }

// Stops at the first id that answers, and writes found only then. Errors other than a cancel move
// on to the next id; the last id's error is returned.
UINT CHostTransferPanel::HostPingUnknownId(BYTE& found, BYTE highestId, int useRetries)
{
    UINT result = PROTOCOL_TIMEOUT;
    // The counter is an int because a BYTE would wrap from 255 to 0 and never pass a highestId of
    // 255.
    for (int id = 0; id <= highestId; ++id) {
        const BYTE candidate = static_cast<BYTE>(id);
        result = Exchange(HT_CMD_PING, candidate, candidate, useRetries);
        if (result == COMMS_NO_ERROR) {
            found = candidate;
            return Exchange(HT_CMD_TERMINATE, candidate, candidate, TRUE);
        }
        if (result == HT_CANCELLED)
            return result;
    }
    return result;
}

UINT CHostTransferPanel::SendModeExit() { return Exchange(HT_CMD_MODE_EXIT, m_PanelId, m_PanelId, TRUE); }

void CHostTransferPanel::ClockData(const std::tm& local, CByteArray& data)
{
    // tm_year counts from 1900: 125 gives 2025, sent as 20 and 25. Months and weekdays count from
    // 0, so December (11) goes as 12 and Sunday (0) as 1.
    const int year = local.tm_year + 1900;
    const int fields[8] = {local.tm_hour, local.tm_min,  local.tm_sec, local.tm_mday,
                           local.tm_mon + 1, year / 100, year % 100,  local.tm_wday + 1};
    data.RemoveAll();
    for (int value : fields)
        data.Add(static_cast<BYTE>(value));
}

UINT CHostTransferPanel::SendClockPacket()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CByteArray clock;
    ClockData(local, clock);
    UINT result = Exchange(HT_CMD_SET_CLOCK, m_PanelId, m_PanelId, TRUE);
    if (result == COMMS_NO_ERROR)
        result = SendHostPacket(&clock, m_PanelId);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::SendEraseRequest()
{
    const UINT result = Exchange(HT_CMD_ERASE, m_PanelId, m_PanelId, TRUE);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::AbortOperation()
{
    UINT result = Exchange(HT_CMD_ABORT, m_PanelId, m_PanelId, TRUE);
    if (result == COMMS_NO_ERROR)
        result = TerminateHostLink();
    // Set last, because the flag would make the abort exchange above refuse itself. The next
    // exchange finds it, clears it and returns HT_CANCELLED without sending.
    m_bCancelled = 1;
    return result;
}

UINT CHostTransferPanel::DownloadId(BYTE newId)
{
    UINT result = Exchange(HT_CMD_SET_ID, m_PanelId, m_PanelId, TRUE);
    CByteArray data;
    data.Add(newId);
    // The data frame still goes to the old id, but its reply is expected from the new one, which
    // the terminate then uses too. m_PanelId is not changed.
    if (result == COMMS_NO_ERROR)
        result = SendHostPacket(&data, newId);
    if (result == COMMS_NO_ERROR)
        result = Exchange(HT_CMD_TERMINATE, newId, newId, TRUE);
    return result;
}

UINT CHostTransferPanel::SetId(BYTE otherId)
{
    UINT result = Exchange(HT_CMD_SET_ID, otherId, otherId, TRUE);
    CByteArray data;
    data.Add(m_PanelId);
    // Here the other panel takes this object's id. SendHostPacket would address m_PanelId, so
    // Exchange is called directly; afterwards TerminateHostLink reaches the panel under its new
    // id.
    if (result == COMMS_NO_ERROR)
        result = Exchange(HT_CMD_DATA, otherId, m_PanelId, TRUE, &data);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::GetVersionInfo(UINT& softwareMajor, UINT& softwareMinor, UINT& protocolMajor,
                                        UINT& protocolMinor, UINT& databaseMajor, UINT& databaseMinor)
{
    UINT result = Exchange(HT_CMD_VERSION, m_PanelId, m_PanelId, TRUE);
    if (result == PROTOCOL_CHECKSUM_ERROR) {
        SendHostNak();
        return result;
    }
    if (result == PROTOCOL_INVALID_FORMAT)
        return HT_BAD_VERSION_REPLY;
    if (result != COMMS_NO_ERROR)
        return result;
    // Six version bytes make a frame of 4 + 6 + 1 = 11, minor before major in each pair. They are
    // read before the terminate exchange overwrites m_RxBuffer.
    if (m_RxBuffer.GetSize() != 11)
        return HT_BAD_VERSION_REPLY;
    protocolMinor = m_RxBuffer[4];
    protocolMajor = m_RxBuffer[5];
    databaseMinor = m_RxBuffer[6];
    databaseMajor = m_RxBuffer[7];
    softwareMinor = m_RxBuffer[8];
    softwareMajor = m_RxBuffer[9];
    return TerminateHostLink();
}

namespace {
UINT Counter(int& value, DWORD count)
{
    value = static_cast<int>(count);
    return COMMS_NO_ERROR;
}
}  // namespace

UINT CHostTransferPanel::GetTotalCommsTime(int& value) { return Counter(value, m_Stats.GetTotalBlockExecutionTime()); }
UINT CHostTransferPanel::GetBytesPerSecond(int& value) { return Counter(value, m_Stats.GetBytesPerSecond()); }
UINT CHostTransferPanel::GetTotalBytesIn(int& value) { return Counter(value, m_Stats.GetTotalBytesIn()); }
UINT CHostTransferPanel::GetTotalBytesOut(int& value) { return Counter(value, m_Stats.GetTotalBytesOut()); }
UINT CHostTransferPanel::GetNumberStandardErrors(int& value) { return Counter(value, m_Stats.GetNumberStandardErrors()); }
UINT CHostTransferPanel::GetNumberCRCErrors(int& value) { return Counter(value, m_Stats.GetNumberCRCErrors()); }
UINT CHostTransferPanel::GetNumberTimeoutErrors(int& value) { return Counter(value, m_Stats.GetNumberTimeoutErrors()); }
UINT CHostTransferPanel::GetNumberOfRetries(int& value) { return Counter(value, m_Stats.GetNumberOfRetries()); }

void CHostTransferPanel::ResetStatistics() { m_Stats.ClearAllStatistics(); }

void CHostTransferPanel::SetStatusViewFactory(CommsStatusViewFactory factory) { g_StatusViewFactory = factory; }

void CHostTransferPanel::ShowStatsDlg(CWnd* parent)
{
    // The window is made on the first call and then kept, so a factory set later does not replace
    // it. Without a factory nothing is shown.
    if (!m_pStatsDlg && g_StatusViewFactory != nullptr)
        m_pStatsDlg = g_StatusViewFactory(*this);
    if (m_pStatsDlg)
        m_pStatsDlg->Show(parent);
}

void CHostTransferPanel::HideStatsDlg()
{
    if (m_pStatsDlg)
        m_pStatsDlg->Hide();
}
