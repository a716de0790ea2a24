// CComPort: a serial port ("COMn") on a terminal device, configured from the port,
// flow-control and timing settings objects; read time-outs are deadlines.
#pragma once

#include "comms/ComObject.h"
#include "comms/SerialLine.h"

class CPortProperties;
class CFlowProperties;
class CTimingProperties;

// The device's read and write time-outs in milliseconds. A read waits at most the
// read total constant for all its bytes; 0 means it waits until they all came.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

// Function codes of GetControlLineState.
enum : DWORD {
    SETXOFF = 1,
    SETXON = 2,
    SETRTS = 3,
    CLRRTS = 4,
    SETDTR = 5,
    CLRDTR = 6,
    SETBREAK = 8,
    CLRBREAK = 9,
};

class CComPort : public CComObject {
public:
    CComPort(const CPortProperties* port, const CFlowProperties* flow, const CTimingProperties* timing,
             CProtocol* owner);
    // Does not close the port: the owner calls Close first.
    ~CComPort() override = default;

    DWORD Open() override;
    DWORD Close() override;
    DWORD Init() override;
    DWORD Clear() override;
    DWORD Hangup() override;
    DWORD Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats) override;
    DWORD Write(CCombuf* buffer, CCommsStats* stats) override;
    DWORD Poll(CCombuf* buffer, DWORD bytes, CCommsStats* stats, DWORD timeout) override;

    // Despite its name it sets a control line (or break, or the output flow).
    virtual DWORD GetControlLineState(DWORD function);
    // True when the open device holds what the settings ask; each difference is
    // shown in a message box.
    virtual BOOL ConfirmPortSettings();

    const CString& GetDeviceName() const { return m_strDeviceName; }
    const COMMTIMEOUTS& GetTimeouts() const { return m_Timeouts; }
    // The text of the last setting that Init could not apply; empty after a good Init.
    const CString& GetSettingsError() const { return m_strSettingsError; }

protected:
    // Init on the handle the port holds now (also the modem's handle).
    DWORD ApplySettings();
    // The read of Read and Poll: every byte, or 2001 at the deadline, or 1106.
    DWORD ReadBytes(CCombuf* buffer, DWORD bytes, CCommsStats* stats);
    DWORD WriteBytes(CCombuf* buffer, CCommsStats* stats);
    void CloseHandle();
    void ReportSettingsError(UINT textId);

    int m_hFile = -1;
    DWORD m_dwPlatformId = 0;
    CString m_strDeviceName;
    const CPortProperties* m_pPortProperties;
    const CFlowProperties* m_pFlowProperties;
    const CTimingProperties* m_pTimingProperties;
    COMMTIMEOUTS m_Timeouts;
    // What Init asked of lines that a device may not let us read back.
    SerialLine::RtsMode m_eAppliedRts = SerialLine::RtsMode::Disable;
    SerialLine::DtrMode m_eAppliedDtr = SerialLine::DtrMode::Disable;
    CString m_strSettingsError;
    bool m_bRtsOnSend = false;             // this port switched the device to RS-485 mode
    bool m_bToggleFallbackLogged = false;  // the log has said RTS is held raised instead

private:
    bool ApplyControlLines(SerialLine::RtsMode rts, SerialLine::DtrMode dtr);
    // True when the kernel now raises RTS while sending.
    bool ApplyRtsToggle(bool wanted);
    SerialLine::RtsMode ActualRts(bool ctsFlow) const;
    void LogForPort(int level, UINT textId);
    void ShowDifference(BOOL& same, const CString& text);
    int ActualLine(bool rts, int applied) const;
};
