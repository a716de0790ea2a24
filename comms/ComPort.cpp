// CComPort over a terminal device: opened exclusively, set to raw mode, read and
// written with poll deadlines so that a silent device never holds a caller longer
// than its time-out.
#include "comms/ComPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "comms/CommsStrings.h"
#include "comms/Protocol.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "registry/Registry.h"
#include "sheetwork/SerialProperties.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The position of a rate is part of its message id: 9600 has index 6 and so text 9108. The 15
// rates fill ids 9102 to 9116, and 9117 is already a parity text, so reordering or adding rates
// means renumbering the texts.
const DWORD kStandardRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};
const UINT kBaudChangedText = 9102;  // + index of the actual rate in kStandardRates
const UINT kRtsChangedText = 9130;   // + setting * 4 + actual
const UINT kDtrChangedText = 9150;   // + setting * 3 + actual

// Answers -1 for a rate outside the table; callers must test for it before adding the index to a
// text id.
int RateIndex(DWORD rate)
{
    for (int i = 0; i < static_cast<int>(std::size(kStandardRates)); ++i)
        if (kStandardRates[i] == rate)
            return i;
    return -1;
}

CString Text(UINT id)
{
    CString text;
    WirekitLoadString(id, text);
    return text;
}

SerialLine::Settings WantedSettings(const CPortProperties& port, const CFlowProperties& flow)
{
    using namespace SerialLine;
    Settings s;
    s.parityCheck = port.m_bEnableParity != FALSE;
    // A rate outside the table is replaced by 9600. ConfirmPortSettings compares with the property
    // itself, so it then reports the substitution.
    s.baud = RateIndex(port.m_dwBaudRate) >= 0 ? port.m_dwBaudRate : 9600;
    switch (port.m_eParity) {
    case CPortProperties::PARITY_EVEN: s.parity = Parity::Even; break;
    case CPortProperties::PARITY_ODD: s.parity = Parity::Odd; break;
    case CPortProperties::PARITY_MARK: s.parity = Parity::Mark; break;
    case CPortProperties::PARITY_SPACE: s.parity = Parity::Space; break;
    default: s.parity = Parity::None; break;
    }
    switch (port.m_eStopBits) {
    case CPortProperties::STOPBITS_ONE5: s.stopBits = StopBits::OneAndHalf; break;
    case CPortProperties::STOPBITS_TWO: s.stopBits = StopBits::Two; break;
    default: s.stopBits = StopBits::One; break;
    }
    s.dataBits = port.m_wDataBits;
    s.ctsFlow = flow.m_bEnableFlowControl != FALSE;
    return s;
}

// The property number is cast directly, so RtsMode has to keep the numbering of the property, 0 to
// 3. Anything outside that range becomes Disable, both when applying and when comparing.
SerialLine::RtsMode WantedRts(const CFlowProperties& flow)
{
    const LONG mode = flow.m_eRTSControl;
    return mode >= 0 && mode <= 3 ? static_cast<SerialLine::RtsMode>(mode) : SerialLine::RtsMode::Disable;
}

// Works as WantedRts does, but with three modes, 0 to 2.
SerialLine::DtrMode WantedDtr(const CFlowProperties& flow)
{
    const LONG mode = flow.m_eDTRControl;
    return mode >= 0 && mode <= 2 ? static_cast<SerialLine::DtrMode>(mode) : SerialLine::DtrMode::Disable;
}

// The kernel ties RTS to CTS flow control: RTS handshakes exactly when output waits
// for CTS. Answers the text of a combination that cannot be had, else 0.
UINT CheckRtsDtr(SerialLine::RtsMode rts, SerialLine::DtrMode dtr, bool ctsFlow)
{
    using SerialLine::RtsMode;
    if (rts == RtsMode::Toggle && ctsFlow)
        return 9203;
    if (rts == RtsMode::Handshake && !ctsFlow)
        return 9204;
    if (rts == RtsMode::Disable && ctsFlow)
        return 9205;
    if (dtr == SerialLine::DtrMode::Handshake)
        return 9206;
    // What gets through is RTS enable with or without CTS flow control, handshake only with it,
    // disable and toggle only without it, and DTR as a fixed level.
    return 0;
}

// How often a read that waits lets its caller's wait run.
constexpr int kReadWaitSliceMs = 50;

// A deadline already passed gives 0, not a negative number, because poll takes a negative time-out
// as "wait for ever".
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the descriptor; 1 ready, 0 deadline, -1 error (errno set).
int WaitFor(int fd, short events, bool limited, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is worked out afresh on each pass, so a signal that interrupts the
        // wait does not lengthen it.
        const int r = poll(&p, 1, limited ? RemainingMs(deadline) : -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        // The requested event is tested before any error flag, so bytes that arrived before a
        // hang-up can still be read.
        if ((p.revents & events) != 0)
            return 1;
        // poll reports these conditions in revents and does not set errno, while callers expect it
        // after -1.
        errno = (p.revents & POLLNVAL) != 0 ? EBADF : EIO;
        return -1;
    }
}

}  // namespace

// Only the pointers are kept, so the property objects must outlive the port; changes to them take
// effect at the next Init. Null is accepted here and refused by ApplySettings.
CComPort::CComPort(const CPortProperties* port, const CFlowProperties* flow, const CTimingProperties* timing,
                   CProtocol* owner)
    : CComObject(port != nullptr ? port->m_wPortNumber : 0, owner),
      m_pPortProperties(port),
      m_pFlowProperties(flow),
      m_pTimingProperties(timing)
{
}

// Gets the device and raises DTR, but applies no line settings; Init does that and has to come
// afterwards.
DWORD CComPort::Open()
{
    m_dwPlatformId = 2;  // the only platform there is
    m_bConnected = FALSE;
    CString name;
    name.Format("COM%d", m_wPort);
    m_strDeviceName = Registry::PortDevicePath(name);
    // Opening an open port drops the old descriptor first, which would otherwise leak.
    if (m_hFile >= 0)
        CloseHandle();
    // O_NONBLOCK keeps open from waiting for a carrier and lets reads and writes return at once,
    // leaving all waiting to poll. O_NOCTTY keeps the device from becoming the controlling
    // terminal.
    if (!m_strDeviceName.IsEmpty())
        m_hFile = ::open(m_strDeviceName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    else
        errno = ENOENT;
    // Not shared: a second opener of the device is refused while we hold it.
    if (m_hFile >= 0 && ioctl(m_hFile, TIOCEXCL) == 0) {
        m_bConnected = TRUE;
        // A failure to raise DTR is logged by the call itself and does not fail the open.
        GetControlLineState(SETDTR);
        return COMMS_NO_ERROR;
    }
    // The error is kept before CloseHandle, since closing may change errno. The descriptor can be
    // valid here, when only the exclusive lock was refused.
    NoteSystemError();
    CloseHandle();
    OutputSystemMessage();
    return COM_PORT_OPEN_FAILED;
}

// Just releases the descriptor, for use inside Open; Close also restores the line. The value -1
// marks a closed port for the other methods.
void CComPort::CloseHandle()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
}

DWORD CComPort::Close()
{
    // Cleared first, so that Read and Write refuse from here on, even if a later step fails.
    m_bConnected = FALSE;
    if (m_hFile < 0)
        return COMMS_NO_ERROR;
    // This and the next three steps need the descriptor and so must come before the close.
    SerialLine::SetLine(m_hFile, false, false);
    ApplyRtsToggle(false);  // the mode outlives the descriptor: give the device back as it was
    SerialLine::Purge(m_hFile);
    ioctl(m_hFile, TIOCNXCL);
    const int r = ::close(m_hFile);
    // The descriptor is given up even when close reports an error, so it is not closed a second
    // time after its number may have been reused.
    m_hFile = -1;
    if (r == 0)
        return COMMS_NO_ERROR;
    NoteSystemError();
    OutputSystemMessage();
    return COM_PORT_CLOSE_FAILED;
}

DWORD CComPort::Init() { return ApplySettings(); }

// The text is also kept in m_strSettingsError, which ApplySettings empties at the start of each
// run. Without an owner the message goes straight to the log.
void CComPort::ReportSettingsError(UINT textId)
{
    m_strSettingsError.Format(Text(textId), static_cast<const char*>(m_strDeviceName));
    if (m_pOwner != nullptr)
        m_pOwner->SendLogMessage(&m_strSettingsError, KS_LOG_ERROR);
    else
        KSLogMessage(KS_LOG_ERROR, "%s", static_cast<const char*>(m_strSettingsError));
}

DWORD CComPort::ApplySettings()
{
    m_strSettingsError.Empty();
    if (m_pPortProperties == nullptr || m_pFlowProperties == nullptr || m_pTimingProperties == nullptr ||
        m_hFile < 0) {
        // A closed port is reported as EBADF, missing properties as EINVAL; no system call has
        // failed here that would have set errno.
        NoteSystemError(m_hFile < 0 ? EBADF : EINVAL);
        OutputSystemMessage();
        return COM_PORT_INIT_FAILED;
    }
    // The read limit comes from the properties and the write limit is fixed at 1000 ms. The
    // multipliers are 0, so neither limit grows with the number of bytes.
    m_Timeouts = COMMTIMEOUTS{0, 0, m_pTimingProperties->m_Timeout, 0, 1000};
    const SerialLine::Settings wanted = WantedSettings(*m_pPortProperties, *m_pFlowProperties);
    const SerialLine::RtsMode rts = WantedRts(*m_pFlowProperties);
    const SerialLine::DtrMode dtr = WantedDtr(*m_pFlowProperties);
    // Checked before the device is touched, so a refused combination leaves the line settings as
    // they were.
    if (UINT textId = CheckRtsDtr(rts, dtr, wanted.ctsFlow); textId != 0) {
        ReportSettingsError(textId);
        return COM_PORT_INIT_FAILED;
    }
    SerialLine::Failure failure;
    if (!SerialLine::Apply(m_hFile, wanted, failure)) {
        // A text id means the failure has a message of its own; otherwise the system error number
        // is reported.
        if (failure.textId != 0) {
            ReportSettingsError(failure.textId);
        } else {
            NoteSystemError(failure.error);
            OutputSystemMessage();
        }
        return COM_PORT_INIT_FAILED;
    }
    // The answer is ignored on purpose of the result code: a device without control lines still
    // initialises.
    ApplyControlLines(rts, dtr);
    SerialLine::Purge(m_hFile);
    // ApplyControlLines sets no level in handshake mode, so RTS is raised here when flow control
    // is on. A failure is logged but does not fail Init.
    if (m_pFlowProperties->m_bEnableFlowControl)
        GetControlLineState(SETRTS);
    return COMMS_NO_ERROR;
}

void CComPort::LogForPort(int level, UINT textId)
{
    CString text;
    text.Format(Text(textId), static_cast<const char*>(m_strDeviceName));
    if (m_pOwner != nullptr)
        m_pOwner->SendLogMessage(&text, static_cast<DWORD>(level));
    else
        KSLogMessage(level, "%s", static_cast<const char*>(text));
}

// RTS toggle runs on the kernel's RS-485 mode. A device without it (a
// pseudo-terminal, most USB adapters) keeps RTS raised instead, which a
// transceiver that only needs RTS to send can live with; the log says so once.
bool CComPort::ApplyRtsToggle(bool wanted)
{
    if (!wanted) {
        // The mode is switched off only if this port switched it on, so a device without it is not
        // asked.
        if (m_bRtsOnSend)
            SerialLine::SetRtsOnSend(m_hFile, false);
        m_bRtsOnSend = false;
        return false;
    }
    m_bRtsOnSend = SerialLine::SetRtsOnSend(m_hFile, true);
    if (m_bRtsOnSend)
        return true;
    if (!m_bToggleFallbackLogged)
        LogForPort(KS_LOG_WARNING, 9210);
    m_bToggleFallbackLogged = true;
    return false;
}

// Sets RTS and DTR as fixed levels. A device without control lines (a
// pseudo-terminal) has nothing to set; that is said in the log, not hidden.
bool CComPort::ApplyControlLines(SerialLine::RtsMode rts, SerialLine::DtrMode dtr)
{
    // Recorded before anything is tried, because ActualRts and ActualLine fall back on these
    // values when the device cannot be read.
    m_eAppliedRts = rts;
    m_eAppliedDtr = dtr;
    bool ok = true;
    const bool kernelToggles = ApplyRtsToggle(rts == SerialLine::RtsMode::Toggle);
    // RTS is left alone when the kernel drives it, by handshake or by toggle. In the other cases
    // it gets a fixed level: low for disable, high for enable and for a toggle the device cannot
    // do.
    if (rts != SerialLine::RtsMode::Handshake && !kernelToggles)
        ok = SerialLine::SetLine(m_hFile, true, rts != SerialLine::RtsMode::Disable);
    // DTR is tried only after RTS succeeded, so the errno tested below belongs to the call that
    // failed.
    if (ok)
        ok = SerialLine::SetLine(m_hFile, false, dtr == SerialLine::DtrMode::Enable);
    if (!ok && errno == ENOTTY)
        LogForPort(KS_LOG_WARNING, 9208);
    return ok;
}

DWORD CComPort::Clear()
{
    if (m_hFile >= 0)
        SerialLine::Purge(m_hFile);
    return COMMS_NO_ERROR;
}

// The descriptor stays open and the port connected; only RTS is lowered, and only under flow
// control.
DWORD CComPort::Hangup()
{
    Clear();
    if (m_pFlowProperties != nullptr && m_pFlowProperties->m_bEnableFlowControl &&
        GetControlLineState(CLRRTS) != COMMS_NO_ERROR)
        return COM_PORT_HANGUP_FAILED;
    return COMMS_NO_ERROR;
}

DWORD CComPort::GetControlLineState(DWORD function)
{
    bool ok = false;
    // These presets give the report a number when no system call is made: EBADF for a closed port,
    // then EINVAL for an unknown function.
    errno = EBADF;
    if (m_hFile >= 0) {
        errno = EINVAL;
        switch (function) {
        case SETXOFF: ok = SerialLine::FlowControlOutput(m_hFile, false); break;
        case SETXON: ok = SerialLine::FlowControlOutput(m_hFile, true); break;
        case SETRTS: ok = SerialLine::SetLine(m_hFile, true, true); break;
        case CLRRTS: ok = SerialLine::SetLine(m_hFile, true, false); break;
        case SETDTR: ok = SerialLine::SetLine(m_hFile, false, true); break;
        case CLRDTR: ok = SerialLine::SetLine(m_hFile, false, false); break;
        case SETBREAK: ok = SerialLine::SetBreak(m_hFile, true); break;
        case CLRBREAK: ok = SerialLine::SetBreak(m_hFile, false); break;
        default: break;
        }
    }
    if (ok)
        return COMMS_NO_ERROR;
    NoteSystemError();
    OutputSystemMessage();
    return COM_PORT_LINE_STATE_FAILED;
}

DWORD CComPort::Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats)
{
    if (!m_bConnected)
        return COM_PORT_NOT_CONNECTED;
    return ReadBytes(buffer, bytes, stats);
}

// The buffer is sized to the full request and keeps that size when fewer bytes arrive, so only the
// result tells a short read. Buffer and statistics must not be null.
DWORD CComPort::ReadBytes(CCombuf* buffer, DWORD bytes, CCommsStats* stats)
{
    buffer->SetSize(static_cast<INT_PTR>(bytes));
    const DWORD limit = m_Timeouts.ReadTotalTimeoutConstant;
    // One deadline covers the whole read, so bytes trickling in do not extend it. A limit of 0
    // means no deadline at all.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit);
    DWORD got = 0;
    DWORD result = COMMS_NO_ERROR;
    while (got < bytes) {
        // With a read wait, the wait for the first byte goes in slices with the
        // caller's wait between them.
        const bool sliced = m_readWait && got == 0;
        const auto slice = std::chrono::milliseconds(kReadWaitSliceMs);
        // With a limit of 120 ms the slices end at about 50 and 100 ms, and the last wait runs to
        // the deadline itself. With no limit the slices go on until a byte comes or the caller's
        // wait gives up.
        const auto until = sliced && (limit == 0 || Clock::now() + slice < deadline) ? Clock::now() + slice : deadline;
        const int ready = WaitFor(m_hFile, POLLIN, limit != 0 || sliced, until);
        // Only a slice has ended, not the read. At the real deadline the caller's wait is not
        // asked again.
        if (ready == 0 && until != deadline) {
            if (m_readWait())
                continue;
            result = PROTOCOL_TIMEOUT;
            break;
        }
        if (ready == 0) {
            result = PROTOCOL_TIMEOUT;
            break;
        }
        // When the wait failed, read is skipped and the errno from WaitFor stands for the checks
        // below.
        const ssize_t r = ready > 0 ? ::read(m_hFile, buffer->GetData() + got, bytes - got) : -1;
        if (r > 0) {
            got += static_cast<DWORD>(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A read of 0 bytes after poll said ready sets no errno, so EIO is reported in its place.
        NoteSystemError(r == 0 ? EIO : errno);
        result = COM_PORT_READ_FAILED;
        break;
    }
    // Bytes received before a time-out or error are still counted and logged.
    stats->AddBytesIn(got);
    stats->AddToCommsLog(buffer->GetData(), got, TRUE);  // what came, not the buffer's tail
    return result;
}

DWORD CComPort::Write(CCombuf* buffer, CCommsStats* stats)
{
    if (!m_bConnected)
        return COM_PORT_NOT_CONNECTED;
    return WriteBytes(buffer, stats);
}

// A write that cannot hand every byte to the device within the write time-out is
// a failed write: the frame on the line is incomplete.
DWORD CComPort::WriteBytes(CCombuf* buffer, CCommsStats* stats)
{
    const DWORD size = static_cast<DWORD>(buffer->GetSize());
    const DWORD limit = m_Timeouts.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit);
    DWORD sent = 0;
    while (sent < size) {
        if (WaitFor(m_hFile, POLLOUT, limit != 0, deadline) <= 0)
            break;
        // The device may take only part of the bytes; the loop sends the rest from where it
        // stopped, under the same deadline.
        const ssize_t r = ::write(m_hFile, buffer->GetData() + sent, size - sent);
        if (r > 0)
            sent += static_cast<DWORD>(r);
        else if (r < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    if (sent < size) {
        NoteSystemError();
        SerialLine::Purge(m_hFile);
    }
    stats->AddBytesOut(sent);
    stats->AddToCommsLog(buffer->GetData(), sent, FALSE);
    return sent < size ? COM_PORT_WRITE_FAILED : COMMS_NO_ERROR;
}

DWORD CComPort::Poll(CCombuf* buffer, DWORD bytes, CCommsStats* stats, DWORD timeout)
{
    // The new limit stays in force for later plain reads, until another Poll or Init changes it. A
    // timeout of 0 makes the read wait without limit.
    if (timeout != m_Timeouts.ReadTotalTimeoutConstant)
        m_Timeouts = COMMTIMEOUTS{0, 0, timeout, 0, 1000};
    return Read(buffer, bytes, stats);
}

// A fixed line reads back as disable (low) or enable (high); a device without
// control lines keeps what Init asked for.
int CComPort::ActualLine(bool rts, int applied) const
{
    // The result uses the mode numbers shared by RTS and DTR, 0 for disable and 1 for enable, so
    // it can be compared with a setting directly.
    bool raised = false;
    if (!SerialLine::GetLine(m_hFile, rts, raised))
        return applied;
    return raised ? 1 : 0;
}

// Toggle stands when the kernel runs RS-485 mode, or when the device has none and
// RTS is held raised in its place (the log has said so).
SerialLine::RtsMode CComPort::ActualRts(bool ctsFlow) const
{
    using SerialLine::RtsMode;
    // Under CTS flow control the kernel raises RTS whenever input has room: what
    // "enable" asks for, so it is what was asked.
    if (ctsFlow)
        return m_eAppliedRts == RtsMode::Enable ? RtsMode::Enable : RtsMode::Handshake;
    bool onSend = false;
    if (SerialLine::GetRtsOnSend(m_hFile, onSend) && onSend)
        return RtsMode::Toggle;
    if (m_eAppliedRts == RtsMode::Toggle && !m_bRtsOnSend)
        return RtsMode::Toggle;
    return static_cast<RtsMode>(ActualLine(true, static_cast<int>(m_eAppliedRts)));
}

// Shows one message box per difference and clears the flag, so the comparison carries on and the
// user sees them all.
void CComPort::ShowDifference(BOOL& same, const CString& text)
{
    AfxMessageBox(text);
    same = FALSE;
}

// Reads the settings back from the device and compares them with the properties. Answers FALSE
// without a message when the port is closed, a property object is missing or the read fails.
BOOL CComPort::ConfirmPortSettings()
{
    SerialLine::Settings actual;
    if (m_hFile < 0 || m_pPortProperties == nullptr || m_pFlowProperties == nullptr ||
        m_pTimingProperties == nullptr || !SerialLine::Read(m_hFile, actual))
        return FALSE;
    const CPortProperties& port = *m_pPortProperties;
    const CFlowProperties& flow = *m_pFlowProperties;
    BOOL same = TRUE;
    CString text;
    if (m_pTimingProperties->m_Timeout != m_Timeouts.ReadTotalTimeoutConstant) {
        text.Format(Text(9100), static_cast<int>(m_pTimingProperties->m_Timeout),
                    static_cast<int>(m_Timeouts.ReadTotalTimeoutConstant));
        ShowDifference(same, text);
    }
    if ((port.m_bEnableParity != FALSE) != actual.parityCheck)
        ShowDifference(same, Text(9101));
    // If 9600 was set and the device runs at 19200, index 8 selects text 9110. An actual rate
    // outside the table is passed over, having no text.
    if (const int index = RateIndex(actual.baud); index >= 0 && actual.baud != port.m_dwBaudRate) {
        text.Format(Text(kBaudChangedText + index), static_cast<int>(port.m_dwBaudRate));
        ShowDifference(same, text);
    }
    // The property counts none as 0, even as 1 and odd as 2. Only mismatches among these three
    // have texts; mark and space produce no message.
    const LONG parity = port.m_eParity;
    using SerialLine::Parity;
    if (actual.parity == Parity::None && (parity == 1 || parity == 2))
        ShowDifference(same, Text(parity == 1 ? 9117 : 9118));
    else if (actual.parity == Parity::Odd && (parity == 0 || parity == 1))
        ShowDifference(same, Text(parity == 0 ? 9119 : 9120));
    else if (actual.parity == Parity::Even && (parity == 0 || parity == 2))
        ShowDifference(same, Text(parity == 0 ? 9121 : 9122));
    // A setting of one and a half is reported when the device answers one or two; a device that
    // answers one and a half is not reported.
    if (actual.stopBits == SerialLine::StopBits::Two && port.m_eStopBits != CPortProperties::STOPBITS_TWO)
        ShowDifference(same, Text(9123));
    else if (actual.stopBits == SerialLine::StopBits::One && port.m_eStopBits != CPortProperties::STOPBITS_ONE)
        ShowDifference(same, Text(9124));
    if (actual.dataBits != port.m_wDataBits) {
        text.Format(Text(9125), static_cast<int>(port.m_wDataBits), actual.dataBits);
        ShowDifference(same, text);
    }
    if ((flow.m_bEnableFlowControl != FALSE) != actual.ctsFlow)
        ShowDifference(same, Text(9126));
    // Uses the flow control found on the device, not the one in the properties, since that is what
    // drives RTS now.
    const int rtsActual = static_cast<int>(ActualRts(actual.ctsFlow));
    const int rtsSetting = static_cast<int>(WantedRts(flow));
    // Setting 1 with actual 3 selects 9130 + 1 * 4 + 3 = 9137.
    if (rtsActual != rtsSetting)
        ShowDifference(same, Text(kRtsChangedText + rtsSetting * 4 + rtsActual));
    const int dtrActual = ActualLine(false, static_cast<int>(m_eAppliedDtr));
    const int dtrSetting = static_cast<int>(WantedDtr(flow));
    // Setting 1 with actual 0 selects 9150 + 1 * 3 + 0 = 9153.
    if (dtrActual != dtrSetting)
        ShowDifference(same, Text(kDtrChangedText + dtrSetting * 3 + dtrActual));
    return same;
}
