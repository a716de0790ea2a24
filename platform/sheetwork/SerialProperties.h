// Settings objects of a serial link: the line (CPortProperties), flow control
// (CFlowProperties) and timing (CTimingProperties). Their holders read and write
// the public members directly.
#pragma once

#include "KSProperties.h"

class CPortProperties : public CKSProperties {
    DECLARE_SERIAL(CPortProperties)
public:
    enum PARITY_ENUM : LONG { PARITY_NONE = 0, PARITY_EVEN = 1, PARITY_ODD = 2, PARITY_MARK = 3, PARITY_SPACE = 4 };
    enum STOPBITS_ENUM : LONG { STOPBITS_ONE = 0, STOPBITS_ONE5 = 1, STOPBITS_TWO = 2 };
    // The kind of physical port behind the COM number.
    enum MEDIA_ENUM : LONG { MEDIA_RS232 = 0, MEDIA_RS422 = 1, MEDIA_RS485 = 2, MEDIA_MODEM = 3 };

    CPortProperties();

    WORD m_wPortNumber = 1;
    DWORD m_dwBaudRate = 9600;
    BOOL m_bEnableParity = FALSE;
    PARITY_ENUM m_eParity = PARITY_NONE;
    WORD m_wDataBits = 8;
    STOPBITS_ENUM m_eStopBits = STOPBITS_ONE;
    MEDIA_ENUM m_ePortProtocol = MEDIA_RS232;
    CString m_strTelephoneNumber;

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

class CFlowProperties : public CKSProperties {
    DECLARE_SERIAL(CFlowProperties)
public:
    enum RTS_ENUM : LONG { RTS_DISABLE = 0, RTS_ENABLE = 1, RTS_HANDSHAKE = 2, RTS_TOGGLE = 3 };
    enum DTR_ENUM : LONG { DTR_DISABLE = 0, DTR_ENABLE = 1, DTR_HANDSHAKE = 2 };

    CFlowProperties();

    BOOL m_bEnableFlowControl = FALSE;
    RTS_ENUM m_eRTSControl = RTS_ENABLE;
    DTR_ENUM m_eDTRControl = DTR_ENABLE;
    DWORD m_dwRTSCTSDelay = 0;

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

class CTimingProperties : public CKSProperties {
    DECLARE_SERIAL(CTimingProperties)
public:
    CTimingProperties();

    DWORD m_Retrys = 3;
    DWORD m_Timeout = 1000;         // milliseconds
    DWORD m_InterBlockDelay = 0;    // milliseconds between two blocks (request message delay)

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};
