// The pages of the link settings objects.
#include "SettingsPages.h"

#include "qtui/QtText.h"
#include "registry/KSRegAccess.h"
#include "sheetwork/GeneralProperties.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/SerialProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Upper limit for the time-outs and for the delay between blocks. The refusal texts spell it out
// as 600000, so they have to change with it.
constexpr DWORD kMaxMilliseconds = 600000;  // ten minutes
// Suggestions only: the baud list is editable, and CPortPage::UpdateProperties takes other whole
// rates from 1 to 4000000 too, such as 14400.
const char* const kBaudRates[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// The page owns the list through Qt's parent link, so nothing deletes it by hand. Several pages
// cast the index of the chosen entry straight to an enum; for those lists the order of the items
// is part of the stored meaning.
QComboBox* MakeList(QWidget* page, const char* name, std::initializer_list<const char*> items)
{
    auto* combo = new QComboBox(page);
    combo->setObjectName(name);
    for (const char* item : items)
        combo->addItem(item);
    // Keeps room for ten characters even when the list is created empty, as the port and baud
    // lists are.
    combo->setMinimumContentsLength(10);
    return combo;
}

// Ten characters hold the largest DWORD, 4294967295, so the edit's maximum length cannot cut a
// value that SetNumber puts in.
QLineEdit* MakeNumberEdit(QWidget* page, const char* name)
{
    QLineEdit* edit = CKSSettingsPage::MakeEdit(page, name, 10);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("0000000000") + 12);
    return edit;
}

QCheckBox* MakeCheck(QWidget* page, const char* name, const char* text)
{
    auto* check = new QCheckBox(ToQString(text), page);
    check->setObjectName(name);
    return check;
}

// setText does not emit textEdited, so loading a value does not mark the page modified. The plain
// digits written here are a form ReadNumber can parse back.
void SetNumber(QLineEdit* edit, DWORD value) { edit->setText(QString::number(value)); }

// "COM3" -> 3; 0 when the text names no port.
int PortFromText(const QString& text)
{
    // At most five digits are taken, which keeps toInt far from overflow; the range check then
    // drops what does not fit the WORD the port is stored in. " com12 " gives 12, while COM0 and
    // COM70000 both give 0.
    static const QRegularExpression pattern("^\\s*COM(\\d{1,5})\\s*$", QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const int port = match.captured(1).toInt();
    return port >= 1 && port <= 0xFFFF ? port : 0;
}

}  // namespace

// ---- shared ----

QLineEdit* CKSSettingsPage::MakeEdit(QWidget* page, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// Finds the inputs by searching the page's child widgets, so BuildControls must call it after
// creating them, with GetSafeHwnd already returning the page. It listens to signals raised by the
// user's actions (textEdited, activated, clicked) and not by setters, so values loaded by
// UpdatePage do not count as edits.
void CKSSettingsPage::WatchChanges()
{
    QWidget* page = GetSafeHwnd();
    for (auto* edit : page->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (auto* combo : page->findChildren<QComboBox*>()) {
        connect(combo, &QComboBox::activated, this, [this] { SetModified(); });
        if (combo->isEditable())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    for (auto* check : page->findChildren<QCheckBox*>())
        connect(check, &QCheckBox::clicked, this, [this] { SetModified(); });
}

// `value` is written only when a number is accepted. Callers therefore preset it with the stored
// setting, which is what they get back for a disabled edit.
bool CKSSettingsPage::ReadNumber(QLineEdit* edit, DWORD low, DWORD high, DWORD& value, const char* refusal)
{
    if (!edit->isEnabled())
        return true;
    bool ok = false;
    // Parsed as 64 bits before the range check, so 4294967297 is seen as too large, where a cut to
    // 32 bits would turn it into 1. An empty text, letters or a negative number clear ok and are
    // refused as well.
    const qulonglong number = edit->text().trimmed().toULongLong(&ok);
    if (!ok || number < low || number > high)
        return Refuse(edit, refusal);
    value = static_cast<DWORD>(number);
    return true;
}

// ---- serial port ----

CPortPage::CPortPage(CPortProperties& owner) : CKSSettingsPage(&owner, IDD_PORT_PAGE, tr("Port")) {}

void CPortPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pPort = MakeList(pPage, "PortNumber", {});
    // Editable, so a port that was not enumerated can still be typed, as long as PortFromText
    // accepts its form.
    m_pPort->setEditable(true);
    CStringArray ports;
    CKSRegAccess().EnumeratePorts(&ports);
    // The port is kept as its COM number: a registered name of another form
    // could never be stored, so it is not offered.
    for (INT_PTR i = 0; i < ports.GetSize(); ++i) {
        const QString name = ToQString(ports[i]);
        if (PortFromText(name) != 0)
            m_pPort->addItem(name);
    }
    AddLabelledRow(form, "&Port:", m_pPort);

    // The index of the entry is cast to MEDIA_ENUM and back, and the parity and stop-bit lists
    // below work the same way. Moving or inserting an entry without the enum would change what
    // stored settings mean.
    m_pMedia = MakeList(pPage, "Media", {"RS232", "RS422", "RS485", "Modem"});
    AddLabelledRow(form, "&Interface:", m_pMedia);
    m_pBaud = MakeList(pPage, "BaudRate", {});
    m_pBaud->setEditable(true);
    for (const char* rate : kBaudRates)
        m_pBaud->addItem(rate);
    AddLabelledRow(form, "&Baud rate:", m_pBaud);
    m_pDataBits = MakeList(pPage, "DataBits", {"5", "6", "7", "8"});
    AddLabelledRow(form, "&Data bits:", m_pDataBits);
    m_pEnableParity = MakeCheck(pPage, "EnableParity", "&Enable parity");
    form->addRow(QString(), m_pEnableParity);
    m_pParity = MakeList(pPage, "Parity", {"None", "Even", "Odd", "Mark", "Space"});
    AddLabelledRow(form, "Pa&rity:", m_pParity);
    m_pStopBits = MakeList(pPage, "StopBits", {"1", "1.5", "2"});
    AddLabelledRow(form, "&Stop bits:", m_pStopBits);
    m_pTelephone = new QLineEdit(pPage);
    m_pTelephone->setObjectName("TelephoneNumber");
    m_pTelephone->setMaxLength(64);
    m_pTelephone->setMinimumWidth(160);
    AddLabelledRow(form, "&Telephone number:", m_pTelephone);

    // Connected once all the controls exist, because UpdateEnables uses both the parity list and
    // the telephone edit. These two signals also fire on changes made by code, unlike those
    // WatchChanges uses, so the enabled state follows loaded values too.
    connect(m_pEnableParity, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
    connect(m_pMedia, &QComboBox::currentIndexChanged, this, [this] { UpdateEnables(); });
    WatchChanges();
}

// The parity list is open only while parity is enabled, and the telephone number only for a modem.
// Read-only access closes both whatever the other controls say.
void CPortPage::UpdateEnables()
{
    m_pParity->setEnabled(!m_bReadOnly && m_pEnableParity->isChecked());
    m_pTelephone->setEnabled(!m_bReadOnly && m_pMedia->currentIndex() == CPortProperties::MEDIA_MODEM);
}

// Bit 0 of dwAccess means read-only. The flag is kept even when there is no window yet, so that a
// later UpdatePage applies it.
void CPortPage::ProcessAccess(DWORD dwAccess)
{
    m_bReadOnly = (dwAccess & 1) != 0;
    CKSQtPage::ProcessAccess(dwAccess);
    // Runs after the base class so that this page's own rule has the last word on the parity list
    // and the telephone edit.
    if (GetSafeHwnd())
        UpdateEnables();
}

bool CPortPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* port = dynamic_cast<const CPortProperties*>(pOwner);
    if (!GetSafeHwnd() || !port)
        return false;
    // The stored port need not be among the enumerated ones, for example when its adapter is
    // unplugged. It is then added to the list, so that it is still shown and offered.
    const QString portName = QString("COM%1").arg(port->m_wPortNumber);
    if (m_pPort->findText(portName) < 0)
        m_pPort->addItem(portName);
    m_pPort->setCurrentText(portName);
    m_pBaud->setCurrentText(QString::number(port->m_dwBaudRate));
    m_pDataBits->setCurrentText(QString::number(port->m_wDataBits));
    m_pEnableParity->setChecked(port->m_bEnableParity != FALSE);
    m_pParity->setCurrentIndex(static_cast<int>(port->m_eParity));
    m_pStopBits->setCurrentIndex(static_cast<int>(port->m_eStopBits));
    m_pMedia->setCurrentIndex(static_cast<int>(port->m_ePortProtocol));
    m_pTelephone->setText(ToQString(port->m_strTelephoneNumber));
    // toggled and currentIndexChanged fire only on a real change. When the loaded values equal
    // what the controls already show, this call is what brings the enabled state up to date.
    UpdateEnables();
    return true;
}

// Checks everything before the first assignment, so a refusal at any point leaves the settings
// object unchanged.
bool CPortPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* port = dynamic_cast<CPortProperties*>(pOwner);
    if (!GetSafeHwnd() || !port)
        return false;
    const int portNumber = PortFromText(m_pPort->currentText());
    if (portNumber == 0)
        return Refuse(m_pPort, "Please choose a port such as COM1.");
    // Preset with the stored rate, which ReadNumber leaves alone when the list, and with it its
    // line edit, is disabled.
    DWORD baud = port->m_dwBaudRate;
    if (!ReadNumber(m_pBaud->lineEdit(), 1, 4000000, baud, "The baud rate must be a whole number of bits per second from 1 to 4000000."))
        return false;
    // Taken from the entry's text, not its index: "8" gives 8, although it is the fourth entry.
    const int dataBits = m_pDataBits->currentText().toInt();
    const auto stopBits = static_cast<CPortProperties::STOPBITS_ENUM>(m_pStopBits->currentIndex());
    // The serial line cannot send these frames.
    if (stopBits == CPortProperties::STOPBITS_ONE5 && dataBits != 5)
        return Refuse(m_pStopBits, "One and a half stop bits can only be used with 5 data bits.");
    // Together the two checks let 5 data bits go with 1 or 1.5 stop bits, and 6 to 8 data bits
    // with 1 or 2. So 7 data bits with 2 stop bits pass, while 5 with 2 are refused.
    if (stopBits == CPortProperties::STOPBITS_TWO && dataBits == 5)
        return Refuse(m_pStopBits, "Two stop bits cannot be used with 5 data bits.");
    const auto media = static_cast<CPortProperties::MEDIA_ENUM>(m_pMedia->currentIndex());
    const QString telephone = m_pTelephone->text().trimmed();
    // The number is checked only when a modem will use it and the user can edit it. On a read-only
    // page the edit is disabled, and a refusal would ask for a correction that cannot be made.
    if (media == CPortProperties::MEDIA_MODEM && m_pTelephone->isEnabled()) {
        static const QRegularExpression dialable("^[0-9 +\\-(),*#PTWptw]+$");
        if (telephone.isEmpty())
            return Refuse(m_pTelephone, "Please enter the telephone number the modem should dial.");
        if (!dialable.match(telephone).hasMatch())
            return Refuse(m_pTelephone, "The telephone number may only hold digits, spaces and the dialling characters + - ( ) , * # P T W.");
    }
    port->m_wPortNumber = static_cast<WORD>(portNumber);
    port->m_dwBaudRate = baud;
    port->m_wDataBits = static_cast<WORD>(dataBits);
    port->m_bEnableParity = m_pEnableParity->isChecked() ? TRUE : FALSE;
    port->m_eParity = static_cast<CPortProperties::PARITY_ENUM>(m_pParity->currentIndex());
    port->m_eStopBits = stopBits;
    port->m_ePortProtocol = media;
    // Stored for the other interfaces too, so the number is still there when the user switches
    // back to the modem.
    port->m_strTelephoneNumber = FromQString(telephone);
    return true;
}

// ---- flow control ----

CFlowPage::CFlowPage(CFlowProperties& owner) : CKSSettingsPage(&owner, IDD_FLOW_PAGE, tr("Flow Control")) {}

void CFlowPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pEnable = MakeCheck(pPage, "EnableFlowControl", "&Enable flow control");
    form->addRow(QString(), m_pEnable);
    // As on the port page, the positions in this list and the next are the values of RTS_ENUM and
    // DTR_ENUM. "Toggle" exists for RTS only, so the two lists are not interchangeable.
    m_pRTS = MakeList(pPage, "RTSControl", {"Disable", "Enable", "Handshake", "Toggle"});
    AddLabelledRow(form, "&RTS control:", m_pRTS);
    m_pDTR = MakeList(pPage, "DTRControl", {"Disable", "Enable", "Handshake"});
    AddLabelledRow(form, "&DTR control:", m_pDTR);
    m_pDelay = MakeNumberEdit(pPage, "RTSCTSDelay");
    AddLabelledRow(form, "RTS/CTS de&lay (ms):", m_pDelay);
    WatchChanges();
}

bool CFlowPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* flow = dynamic_cast<const CFlowProperties*>(pOwner);
    if (!GetSafeHwnd() || !flow)
        return false;
    m_pEnable->setChecked(flow->m_bEnableFlowControl != FALSE);
    m_pRTS->setCurrentIndex(static_cast<int>(flow->m_eRTSControl));
    m_pDTR->setCurrentIndex(static_cast<int>(flow->m_eDTRControl));
    SetNumber(m_pDelay, flow->m_dwRTSCTSDelay);
    return true;
}

bool CFlowPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* flow = dynamic_cast<CFlowProperties*>(pOwner);
    if (!GetSafeHwnd() || !flow)
        return false;
    // The delay is the one input that can be refused here, so it is read before anything is
    // assigned. The preset keeps the stored delay when the edit is disabled.
    DWORD delay = flow->m_dwRTSCTSDelay;
    if (!ReadNumber(m_pDelay, 0, 65535, delay, "The RTS/CTS delay must be a whole number of milliseconds from 0 to 65535."))
        return false;
    flow->m_bEnableFlowControl = m_pEnable->isChecked() ? TRUE : FALSE;
    flow->m_eRTSControl = static_cast<CFlowProperties::RTS_ENUM>(m_pRTS->currentIndex());
    flow->m_eDTRControl = static_cast<CFlowProperties::DTR_ENUM>(m_pDTR->currentIndex());
    flow->m_dwRTSCTSDelay = delay;
    return true;
}

// ---- timing ----

CTimingPage::CTimingPage(CTimingProperties& owner) : CKSSettingsPage(&owner, IDD_TIMING_PAGE, tr("Timing")) {}

void CTimingPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pRetries = MakeNumberEdit(pPage, "Retries");
    AddLabelledRow(form, "&Retries:", m_pRetries);
    m_pTimeout = MakeNumberEdit(pPage, "Timeout");
    AddLabelledRow(form, "&Time-out (ms):", m_pTimeout);
    m_pDelay = MakeNumberEdit(pPage, "InterBlockDelay");
    AddLabelledRow(form, "&Delay between blocks (ms):", m_pDelay);
    WatchChanges();
}

bool CTimingPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* timing = dynamic_cast<const CTimingProperties*>(pOwner);
    if (!GetSafeHwnd() || !timing)
        return false;
    SetNumber(m_pRetries, timing->m_Retrys);
    SetNumber(m_pTimeout, timing->m_Timeout);
    SetNumber(m_pDelay, timing->m_InterBlockDelay);
    return true;
}

// The three numbers are stored together or not at all: the first refusal ends the chain before any
// assignment.
bool CTimingPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* timing = dynamic_cast<CTimingProperties*>(pOwner);
    if (!GetSafeHwnd() || !timing)
        return false;
    DWORD retries = timing->m_Retrys, timeout = timing->m_Timeout, delay = timing->m_InterBlockDelay;
    // Zero is accepted for the retries and for the delay between blocks, but the time-out must be
    // at least 1 ms.
    if (!ReadNumber(m_pRetries, 0, 100, retries, "The number of retries must be a whole number from 0 to 100.") ||
        !ReadNumber(m_pTimeout, 1, kMaxMilliseconds, timeout, "The time-out must be a whole number of milliseconds from 1 to 600000.") ||
        !ReadNumber(m_pDelay, 0, kMaxMilliseconds, delay, "The delay between blocks must be a whole number of milliseconds from 0 to 600000."))
        return false;
    timing->m_Retrys = retries;
    timing->m_Timeout = timeout;
    timing->m_InterBlockDelay = delay;
    return true;
}

// ---- TCP/IP ----

CTCPIPPage::CTCPIPPage(CTCPIPProperties& owner) : CKSSettingsPage(&owner, IDD_TCPIP_PAGE, tr("TCP/IP")) {}

void CTCPIPPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pUseTCPIP = MakeCheck(pPage, "UseTCPIP", "&Use TCP/IP");
    form->addRow(QString(), m_pUseTCPIP);
    m_pSocket = MakeNumberEdit(pPage, "SocketNumber");
    AddLabelledRow(form, "TCP &port:", m_pSocket);
    // Keeps the port edit in step with the check box, for clicks and for values loaded by code.
    // m_bReadOnly is read when the signal fires, so a later change of access is respected.
    connect(m_pUseTCPIP, &QCheckBox::toggled, this, [this](bool on) { m_pSocket->setEnabled(on && !m_bReadOnly); });
    WatchChanges();
}

void CTCPIPPage::ProcessAccess(DWORD dwAccess)
{
    m_bReadOnly = (dwAccess & 1) != 0;
    CKSQtPage::ProcessAccess(dwAccess);
    // Set again after the base class call, so that the port edit stays closed while TCP/IP is
    // switched off, even with write access.
    if (GetSafeHwnd())
        m_pSocket->setEnabled(!m_bReadOnly && m_pUseTCPIP->isChecked());
}

bool CTCPIPPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* tcp = dynamic_cast<const CTCPIPProperties*>(pOwner);
    if (!GetSafeHwnd() || !tcp)
        return false;
    m_pUseTCPIP->setChecked(tcp->m_bTCPIP != FALSE);
    // The port is held in a signed LONG, and the mask shows its low 16 bits as an unsigned number:
    // a stored -15536 appears as 50000.
    SetNumber(m_pSocket, static_cast<DWORD>(tcp->m_iSocketNum) & 0xFFFF);
    // Needed besides the toggled handler, which does not run when the loaded check state equals
    // the one already shown.
    m_pSocket->setEnabled(!m_bReadOnly && m_pUseTCPIP->isChecked());
    return true;
}

bool CTCPIPPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* tcp = dynamic_cast<CTCPIPProperties*>(pOwner);
    if (!GetSafeHwnd() || !tcp)
        return false;
    // Starts from the stored value without the mask. With TCP/IP switched off the edit is
    // disabled, ReadNumber skips it, and the stored port goes back unchanged, even if it lies
    // outside 1 to 65535.
    DWORD socket = static_cast<DWORD>(tcp->m_iSocketNum);
    if (!ReadNumber(m_pSocket, 1, 65535, socket, "The TCP port must be a whole number from 1 to 65535."))
        return false;
    tcp->m_bTCPIP = m_pUseTCPIP->isChecked() ? TRUE : FALSE;
    tcp->m_iSocketNum = static_cast<LONG>(socket);
    return true;
}

// ---- time-out only ----

CTimeoutPage::CTimeoutPage(CTimeoutOnlyProperties& owner) : CKSSettingsPage(&owner, IDD_TIMEOUT_PAGE, tr("Time-out")) {}

void CTimeoutPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pTimeout = MakeNumberEdit(pPage, "Timeout");
    AddLabelledRow(form, "&Time-out (ms):", m_pTimeout);
    WatchChanges();
}

bool CTimeoutPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* timeout = dynamic_cast<const CTimeoutOnlyProperties*>(pOwner);
    if (!GetSafeHwnd() || !timeout)
        return false;
    SetNumber(m_pTimeout, timeout->m_Timeout);
    return true;
}

// Accepts 1 to 600000 ms, the same time-out range as the timing page, and leaves the stored value
// alone when the text is refused.
bool CTimeoutPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* timeout = dynamic_cast<CTimeoutOnlyProperties*>(pOwner);
    if (!GetSafeHwnd() || !timeout)
        return false;
    DWORD value = timeout->m_Timeout;
    if (!ReadNumber(m_pTimeout, 1, kMaxMilliseconds, value, "The time-out must be a whole number of milliseconds from 1 to 600000."))
        return false;
    timeout->m_Timeout = value;
    return true;
}

// ---- data logging ----

CHarloLogPage::CHarloLogPage(CHarloLogProperties& owner)
    : CKSSettingsPage(&owner, IDD_HARLO_LOG_PAGE, tr("Data Logging"))
{
}

void CHarloLogPage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pText = new QLineEdit(pPage);
    m_pText->setObjectName("LogText");
    // The edit itself stops at the limit, so typing or pasting more is cut here; the check in
    // UpdateProperties repeats the limit on the converted text.
    m_pText->setMaxLength(kMaxLogText);
    m_pText->setMinimumWidth(220);
    AddLabelledRow(form, "Logging &text:", m_pText);
    m_pFirst = MakeNumberEdit(pPage, "LogFirst");
    AddLabelledRow(form, "&First value (0-255):", m_pFirst);
    m_pSecond = MakeNumberEdit(pPage, "LogSecond");
    AddLabelledRow(form, "&Second value (0-255):", m_pSecond);
    m_pThird = MakeNumberEdit(pPage, "LogThird");
    AddLabelledRow(form, "T&hird value (0-65535):", m_pThird);
    WatchChanges();
}

bool CHarloLogPage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* log = dynamic_cast<const CHarloLogProperties*>(pOwner);
    if (!GetSafeHwnd() || !log)
        return false;
    m_pText->setText(ToQString(log->m_strLogText));
    SetNumber(m_pFirst, log->m_dwFirst);
    SetNumber(m_pSecond, log->m_dwSecond);
    SetNumber(m_pThird, log->m_dwThird);
    return true;
}

// The numbers are checked first and the text last, all before the first assignment, so a text that
// is too long also keeps the three numbers from being stored.
bool CHarloLogPage::UpdateProperties(CKSProperties* pOwner)
{
    auto* log = dynamic_cast<CHarloLogProperties*>(pOwner);
    if (!GetSafeHwnd() || !log)
        return false;
    DWORD first = log->m_dwFirst, second = log->m_dwSecond, third = log->m_dwThird;
    // The ranges match the sizes in the address form: one byte for each of the first two values
    // and 16 bits for the third. So 256 is refused as a first value but accepted as the third.
    if (!ReadNumber(m_pFirst, 0, 255, first, "The first value must be a whole number from 0 to 255.") ||
        !ReadNumber(m_pSecond, 0, 255, second, "The second value must be a whole number from 0 to 255.") ||
        !ReadNumber(m_pThird, 0, 65535, third, "The third value must be a whole number from 0 to 65535."))
        return false;
    // The length is measured after the conversion to CString, the form in which the text is
    // stored.
    const CString text = FromQString(m_pText->text());
    if (text.GetLength() > kMaxLogText)
        return Refuse(m_pText, "The logging text may hold at most 255 characters.");
    log->m_strLogText = text;
    log->m_dwFirst = first;
    log->m_dwSecond = second;
    log->m_dwThird = third;
    return true;
}
