// The pages of the link settings objects: serial port, flow control, timing,
// TCP/IP and a lone time-out. Each checks what it writes back and refuses a bad
// value with a message and the focus on the control.
#pragma once

#include "KSQtPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CPortProperties;
class CFlowProperties;
class CTimingProperties;
class CTCPIPProperties;
class CTimeoutOnlyProperties;
class CHarloLogProperties;

// Dialog ids of the pages (their windows' object names).
enum : UINT {
    IDD_PORT_PAGE = 31000,
    IDD_FLOW_PAGE = 31001,
    IDD_TIMING_PAGE = 31002,
    IDD_TCPIP_PAGE = 31003,
    IDD_TIMEOUT_PAGE = 31004,
    IDD_DEVICE_PAGE = 31005,
    IDD_HARLO_LOG_PAGE = 31006,
};

// A page whose user edits mark it modified.
class CKSSettingsPage : public CKSQtPage {
    Q_OBJECT
public:
    using CKSQtPage::CKSQtPage;

    // A named line edit that takes at most maxLength characters.
    static QLineEdit* MakeEdit(QWidget* page, const char* name, int maxLength);

protected:
    // Connects the user-edit signals of every input on the page to SetModified.
    void WatchChanges();

    // Reads a number within [low, high]. A disabled edit is not the user's to
    // change: it is not checked and `value` keeps what the caller put in it.
    bool ReadNumber(QLineEdit* edit, DWORD low, DWORD high, DWORD& value, const char* refusal);
};

class CPortPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CPortPage(CPortProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD dwAccess) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void UpdateEnables();
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pBaud = nullptr;
    QComboBox* m_pDataBits = nullptr;
    QCheckBox* m_pEnableParity = nullptr;
    QComboBox* m_pParity = nullptr;
    QComboBox* m_pStopBits = nullptr;
    QComboBox* m_pMedia = nullptr;
    QLineEdit* m_pTelephone = nullptr;
    bool m_bReadOnly = false;
};

class CFlowPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CFlowPage(CFlowProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QCheckBox* m_pEnable = nullptr;
    QComboBox* m_pRTS = nullptr;
    QComboBox* m_pDTR = nullptr;
    QLineEdit* m_pDelay = nullptr;
};

class CTimingPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CTimingPage(CTimingProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pRetries = nullptr;
    QLineEdit* m_pTimeout = nullptr;
    QLineEdit* m_pDelay = nullptr;
};

class CTCPIPPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CTCPIPPage(CTCPIPProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD dwAccess) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QCheckBox* m_pUseTCPIP = nullptr;
    QLineEdit* m_pSocket = nullptr;
    bool m_bReadOnly = false;
};

class CTimeoutPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CTimeoutPage(CTimeoutOnlyProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pTimeout = nullptr;
};

// The data-logging settings of the Quarnet link: the logging text and the three
// numbers that go into the address form of the logging model (two bytes and a
// 16-bit value).
class CHarloLogPage : public CKSSettingsPage {
    Q_OBJECT
public:
    // The longest text the address form carries.
    static constexpr int kMaxLogText = 255;

    explicit CHarloLogPage(CHarloLogProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pText = nullptr;
    QLineEdit* m_pFirst = nullptr;
    QLineEdit* m_pSecond = nullptr;
    QLineEdit* m_pThird = nullptr;
};
