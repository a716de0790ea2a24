// The transfer target and progress dialogs of the host window.
#include "TransferDialogs.h"

#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "DialogParts.h"
#include "registry/KSRegAccess.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <arpa/inet.h>

namespace {

using hostdialog::Named;

// A progress bar counts in int; the library's units may run past it.
constexpr long kBarScale = 1000;

}  // namespace

CTransferTargetDlg::CTransferTargetDlg(const QString& caption, const STransferTarget& target,
                                       const std::vector<QString>& heard, int panelType, QWidget* parent)
    : QDialog(parent), m_nPanelType(panelType)
{
    setWindowTitle(caption);
    auto* form = new QFormLayout;
    // The range is set before the value, so QSpinBox holds a target's id of 0 to 1. GetTarget's
    // cast to BYTE relies on 1 to 255.
    m_pId = Named(new QSpinBox(this), IDC_PANEL_ID);
    m_pId->setRange(1, 255);
    m_pId->setValue(target.id);
    form->addRow("Panel &id:", m_pId);

    m_pSerial = Named(new QRadioButton("&Serial port", this), IDC_SERIAL);
    m_pPort = Named(new QComboBox(this), IDC_PORT);
    m_pPort->setEditable(true);
    CStringArray ports;
    CKSRegAccess().EnumeratePorts(&ports);
    for (INT_PTR i = 0; i < ports.GetSize(); ++i)
        m_pPort->addItem(ToQString(ports[i]));
    // Set after the ports are added: the first item put into an empty combo box becomes its
    // current text and would hide the target's own port.
    m_pPort->setEditText(ToQString(target.port.c_str()));
    form->addRow(m_pSerial, m_pPort);

    m_pNetwork = Named(new QRadioButton("&Network", this), IDC_NETWORK);
    m_pAddress = Named(new QComboBox(this), IDC_ADDRESS);
    m_pAddress->setEditable(true);
    // An entry splits at its first space: "12 A" shows A in the list and keeps "12" as the item's
    // data, which the handler below turns into the panel id.
    for (const QString& panel : heard)
        m_pAddress->addItem(panel.section(' ', 1), panel.section(' ', 0, 0));
    QString address = ToQString(target.address.c_str());
    if (!address.isEmpty() && target.socketPort)
        address += ":" + QString::number(target.socketPort);
    m_pAddress->setEditText(address);
    form->addRow(m_pNetwork, m_pAddress);
    // Choosing a heard panel takes its id too.
    connect(m_pAddress, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        // An address typed and confirmed with Enter becomes an item without data; the conversion
        // then fails and the id stays as it is.
        const int id = m_pAddress->itemData(index).toString().toInt(&ok);
        if (ok)
            m_pId->setValue(id);
    });

    m_pTimeout = Named(new QSpinBox(this), IDC_TIMEOUT);
    // This has to precede setValue: a new QSpinBox ends at 99 and would cut a time-out of 3000
    // down to that.
    m_pTimeout->setRange(10, 600000);
    m_pTimeout->setSuffix(" ms");
    m_pTimeout->setValue(target.timeout);
    form->addRow("Network &reply time-out:", m_pTimeout);

    // A panel without a network link is offered its serial port only, with the
    // reason beside the greyed choice.
    STransferTarget networked;
    // This target only asks TargetSuitsPanel whether the panel type takes an address at all,
    // before anything is typed; it is never handed out.
    networked.address = "0.0.0.0";
    std::string problem;
    const bool networkUsable = TargetSuitsPanel(networked, panelType, problem);
    if (!networkUsable) {
        m_pNetwork->setEnabled(false);
        auto* note = Named(new QLabel(QString("No network: %1.").arg(ToQString(problem.c_str())), this), IDC_LINK_NOTE);
        note->setWordWrap(true);
        form->addRow(note);
    }

    // The group makes the two choices exclude each other. A target that names a network address
    // still starts on the serial port when the panel type has no network.
    auto* group = new QButtonGroup(this);
    group->addButton(m_pSerial);
    group->addButton(m_pNetwork);
    (target.IsNetwork() && networkUsable ? m_pNetwork : m_pSerial)->setChecked(true);
    connect(group, &QButtonGroup::buttonToggled, this, [this] { UpdateEnabled(); });

    hostdialog::LayOutWithOkCancel(this, form);
    // The toggle signal was connected after the first setChecked, so the starting state has to be
    // applied by hand.
    UpdateEnabled();
}

// Derives every state from the radio buttons alone. One change of choice toggles two buttons and
// runs this twice, and the second run leaves the right result whichever toggle came first.
void CTransferTargetDlg::UpdateEnabled()
{
    m_pPort->setEnabled(m_pSerial->isChecked());
    m_pAddress->setEnabled(m_pNetwork->isChecked() && m_pNetwork->isEnabled());
    m_pTimeout->setEnabled(m_pNetwork->isChecked() && m_pNetwork->isEnabled());
}

// Builds the answer in a local and assigns it at the very end, so a false return leaves `target`
// untouched and `problem` filled. The checks run from the form of the text to the suitability for
// the panel type.
bool CTransferTargetDlg::GetTarget(STransferTarget& target, QString& problem) const
{
    STransferTarget result;
    result.id = static_cast<BYTE>(m_pId->value());
    result.timeout = m_pTimeout->value();
    if (m_pSerial->isChecked()) {
        const QString port = m_pPort->currentText().trimmed();
        // An empty port counts as valid from the start and skips the COM check. Otherwise "com3"
        // gives 3 and is stored as "COM3", while "COM0", "COM256" and "COMx" are refused.
        bool ok = port.isEmpty();
        if (!ok && port.startsWith("COM", Qt::CaseInsensitive)) {
            const int number = port.mid(3).toInt(&ok);
            ok = ok && number >= 1 && number <= 255;
        }
        if (!ok) {
            problem = QString("'%1' is no serial port: give COM1 to COM255, or nothing for the link's own port").arg(port);
            return false;
        }
        result.port = port.toUpper().toStdString();
    } else {
        const QString text = m_pAddress->currentText().trimmed();
        const QString host = text.section(':', 0, 0);
        in_addr address{};
        // inet_pton takes a complete dotted address only, so host names and shortened forms are
        // refused here without any lookup.
        if (inet_pton(AF_INET, host.toLatin1().constData(), &address) != 1) {
            problem = QString("'%1' is no network address: give a dotted IPv4 address, optionally with :port").arg(text);
            return false;
        }
        // Everything after the first colon has to be the number: "host:" and "host:80:1" both fail
        // the conversion. Without a colon socketPort keeps the value a new STransferTarget has.
        if (text.contains(':')) {
            bool ok = false;
            const int port = text.section(':', 1).toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                problem = QString("'%1' holds no TCP port between 1 and 65535").arg(text);
                return false;
            }
            result.socketPort = static_cast<unsigned>(port);
        }
        result.address = host.toStdString();
    }
    std::string unsuited;
    if (!TargetSuitsPanel(result, m_nPanelType, unsuited)) {
        problem = ToQString(unsuited.c_str());
        return false;
    }
    target = result;
    return true;
}

// Lets the dialog close only when the controls give a usable target. The target read here is
// thrown away; after an accepted dialog the caller gets it from GetTarget.
void CTransferTargetDlg::accept()
{
    STransferTarget target;
    QString problem;
    if (!GetTarget(target, problem)) {
        GetUiServices().MessageBox(FromQString(problem), FromQString(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

CTransferProgressDlg::CTransferProgressDlg(const QString& caption, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), m_cancel(std::move(cancel))
{
    setWindowTitle(caption);
    m_pText = Named(new QLabel(this), IDC_TEXT);
    m_pText->setMinimumWidth(420);
    m_pText->setWordWrap(true);
    m_pBar = Named(new QProgressBar(this), IDC_PROGRESS);
    // A range of 0 to 0 is Qt's busy display; it stays until UpdateBar knows a total.
    m_pBar->setRange(0, 0);
    m_pCancel = Named(new QPushButton("Cancel", this), IDCANCEL_BUTTON);
    // The button takes the same way as Esc and closing the window, so reject's guard covers them
    // all.
    connect(m_pCancel, &QPushButton::clicked, this, &CTransferProgressDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addLayout(buttons);
}

// Ranges and steps add up over the whole transfer: a range of 100 followed by one of 50 makes 150.
// Negative ranges count as 0, so the total never shrinks.
void CTransferProgressDlg::Take(eMessageType type, const QString& text, long value)
{
    switch (type) {
    case mtProgressRange:
        m_lRange += std::max(value, 0L);
        break;
    case mtProgressStep:
        // A step without a useful value still counts as one unit: 0 gives 1, 5 gives 5.
        m_lDone += value > 1 ? value : 1;
        break;
    case mtUploadEnd:
        break;
    default:
        m_pText->setText(text);
        break;
    }
    UpdateBar();
}

void CTransferProgressDlg::UpdateBar()
{
    // Without a total the bar stays busy, and the division below never meets a zero.
    if (m_lRange <= 0)
        return;
    m_pBar->setRange(0, static_cast<int>(kBarScale));
    // With 1000 of 4000 units done the bar stands at 250 of 1000. Steps beyond the range are held
    // at full, and a range reported later can move the bar back.
    m_pBar->setValue(static_cast<int>(std::min(m_lDone, m_lRange) * kBarScale / m_lRange));
}

// Closing the dialog is its Cancel (QDialog's close runs reject): the end of the
// transfer takes another way out, so that a finished transfer is never cancelled.
void CTransferProgressDlg::Finish()
{
    if (m_bFinished)
        return;
    // Set before done, so that a reject arriving from now on returns at once.
    m_bFinished = true;
    m_pCancel->setEnabled(false);
    done(QDialog::Accepted);
}

// The transfer ends by itself once it has heard the cancel: the dialog stays until then.
void CTransferProgressDlg::reject()
{
    if (m_bCancelled || m_bFinished)
        return;
    // Set before the callback runs, so a second press or a reject from inside the callback cannot
    // cancel twice. QDialog::reject is not called, which is what keeps the dialog open.
    m_bCancelled = true;
    m_pCancel->setEnabled(false);
    m_pText->setText("Cancelling...");
    // The callback may be empty, and calling an empty std::function throws.
    if (m_cancel)
        m_cancel();
}
