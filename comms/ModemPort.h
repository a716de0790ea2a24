// CModemPort: a serial port reached through a dial-up modem. CTapiLine opens the
// first telephone line that carries data-modem calls, dials, follows the call on a
// message thread and hands over the modem's device once the call is connected. The
// telephony service is reached through ITelephony; a machine without one answers
// "operation unavailable" to every call.
#pragma once

#include "comms/ComPort.h"

#include <atomic>
#include <memory>

// Telephony results: 0, or an error with the top bit set (no status text).
enum : DWORD {
    LINEERR_BADDEVICEID = 0x80000002,
    LINEERR_INVALPARAM = 0x80000032,
    LINEERR_OPERATIONUNAVAIL = 0x80000049,
};
// Write's answer while the call is still being set up.
enum : DWORD { MODEM_CALL_NOT_CONNECTED = 1167 };

enum : DWORD {
    LINEMEDIAMODE_AUTOMATEDVOICE = 8,
    LINEMEDIAMODE_DATAMODEM = 16,
    LINE_CALLSTATE = 2,
    LINECALLSTATE_IDLE = 0x1,
    LINECALLSTATE_OFFERING = 0x2,
    LINECALLSTATE_CONNECTED = 0x100,
    LINECALLSTATE_DISCONNECTED = 0x4000,
};

struct LINEMESSAGE {
    DWORD hDevice = 0;  // the call of a call-state message
    DWORD dwMessageID = 0;
    DWORD dwCallbackInstance = 0;
    DWORD dwParam1 = 0;  // the call state
    DWORD dwParam2 = 0;
    DWORD dwParam3 = 0;
};

// The telephony service as the line uses it; every call answers 0 or an error.
class ITelephony {
public:
    virtual ~ITelephony() = default;
    // In: the version asked for; out: the version the service reports, the number
    // of line devices and the event set while a message waits.
    virtual LONG Initialize(const char* appName, DWORD& app, DWORD& apiVersion, DWORD& deviceCount,
                            CEvent*& messageEvent) = 0;
    virtual LONG NegotiateAPIVersion(DWORD app, DWORD device, DWORD low, DWORD high, DWORD& version) = 0;
    virtual LONG GetDevCapsMediaModes(DWORD app, DWORD device, DWORD version, DWORD& mediaModes) = 0;
    virtual LONG Open(DWORD app, DWORD device, DWORD version, DWORD callbackInstance, DWORD privileges,
                      DWORD mediaModes, DWORD& line) = 0;
    virtual LONG SetStatusMessages(DWORD line, DWORD lineStates, DWORD addressStates) = 0;
    // Takes the next message without waiting.
    virtual LONG GetMessage(DWORD app, LINEMESSAGE& message) = 0;
    // The call handle; a negative answer is the error.
    virtual LONG MakeCall(DWORD line, const char* number, DWORD countryCode, DWORD& call) = 0;
    virtual LONG GetCallStatus(DWORD call) = 0;
    virtual LONG Drop(DWORD call) = 0;
    virtual LONG Close(DWORD line) = 0;
    virtual LONG Shutdown(DWORD app) = 0;
    // The device of the call for that class ("comm/datamodem"): a descriptor the
    // caller then owns.
    virtual LONG GetID(DWORD line, DWORD call, const char* deviceClass, int& handle) = 0;
};

class CTapiLine {
public:
    CTapiLine() = default;
    virtual ~CTapiLine();
    CTapiLine(const CTapiLine&) = delete;
    CTapiLine& operator=(const CTapiLine&) = delete;

    LONG Open(bool automatedVoice);
    LONG Close();
    LONG Dial(const char* number);
    // The call's device, or -1 with `error` (1167 while the call is not connected).
    int GetCommHandle(const char* deviceClass, DWORD& error);

    BOOL IsCallConnected() const { return m_bCallConnected; }
    bool IsOpen() const { return m_hLine != 0; }

    // Where the line finds the telephony service; the default has none. Tests
    // install a fake.
    static void SetTelephony(std::shared_ptr<ITelephony> telephony);

private:
    class CMessageThread;
    void FollowMessage(const LINEMESSAGE& message);

    std::shared_ptr<ITelephony> m_pTelephony;
    DWORD m_hLineApp = 0;
    DWORD m_hLine = 0;
    // The message thread writes these while the port's caller reads them.
    std::atomic<DWORD> m_hCall{0};
    int m_nDevice = -1;
    CEvent* m_pMessageEvent = nullptr;
    std::atomic<BOOL> m_bCallConnected{FALSE};
    std::unique_ptr<CMessageThread> m_pThread;
};

class CModemPort : public CComPort {
public:
    CModemPort(const CPortProperties* port, const CFlowProperties* flow, const CTimingProperties* timing,
               CProtocol* owner);
    ~CModemPort() override;

    DWORD Open() override;
    DWORD Close() override;
    DWORD Init() override;
    DWORD Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats) override;
    DWORD Write(CCombuf* buffer, CCommsStats* stats) override;
    DWORD Poll(CCombuf* buffer, DWORD bytes, CCommsStats* stats, DWORD timeout) override;

    BOOL IsDialled() const { return m_bDialled; }
    CTapiLine& GetLine() { return m_Line; }

private:
    CTapiLine m_Line;
    BOOL m_bDialled = FALSE;
};
