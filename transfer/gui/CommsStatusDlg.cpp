// CCommsStatusDlg and CCommsStatusWindow.
#include "CommsStatusDlg.h"

#include "qtui/QtText.h"
#include "qtui/Wnd.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// One row of the window: the control id that becomes the value label's object name, the text
// beside it, and the getter that supplies the number.
struct Counter {
    UINT id;
    const char* label;
    DWORD (CCommsStats::*read)() const;
};

// The order counts: entries 0 to 3 form the statistics group and 4 to 7 the errors group. The same
// index selects the text in m_texts and the label in m_values, so a new entry must fit the ranges
// given to MakeGroup.
const Counter kCounters[CCommsStatusDlg::kCounterCount] = {
    {CCommsStatusDlg::IDC_BYTES_IN, "Bytes in:", &CCommsStats::GetTotalBytesIn},
    {CCommsStatusDlg::IDC_BYTES_OUT, "Bytes out:", &CCommsStats::GetTotalBytesOut},
    {CCommsStatusDlg::IDC_BYTES_PER_SECOND, "Bytes /Second:", &CCommsStats::GetBytesPerSecond},
    {CCommsStatusDlg::IDC_TOTAL_TIME, "Total comms time:", &CCommsStats::GetTotalBlockExecutionTime},
    {CCommsStatusDlg::IDC_STANDARD_ERRORS, "Standard:", &CCommsStats::GetNumberStandardErrors},
    {CCommsStatusDlg::IDC_CHECKSUM_ERRORS, "Checksum:", &CCommsStats::GetNumberCRCErrors},
    {CCommsStatusDlg::IDC_TIMEOUT_ERRORS, "Timeout:", &CCommsStats::GetNumberTimeoutErrors},
    {CCommsStatusDlg::IDC_RETRY_COUNT, "Retry count:", &CCommsStats::GetNumberOfRetries},
};

const CModuleStrings& Strings()
{
    static const CModuleStrings strings("FerrydockGui", {{CCommsStatusDlg::IDS_COMMS_STATUS_CAPTION, "Communications Status - Panel %d"}});
    return strings;
}

}  // namespace

CCommsStatusDlg::CCommsStatusDlg(CCommsStats* pStats, int nPanelId, std::function<void()> hide, QWidget* pParent)
    : QDialog(pParent), m_pStats(pStats), m_hide(std::move(hide))
{
    setObjectName(QString::number(IDD));
    setModal(false);
    // Matches the "0" that the labels are created with, so texts and labels agree before the first
    // refresh.
    for (CString& text : m_texts)
        text = CString("0");
    CString format;
    Strings().Lookup(IDS_COMMS_STATUS_CAPTION, format);
    CString caption;
    caption.Format(format, nPanelId);
    setWindowTitle(ToQString(caption));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    auto* groups = new QHBoxLayout;
    groups->addWidget(MakeGroup("Device Statistics", 0, 4));
    groups->addWidget(MakeGroup("Device Errors", 4, 4));
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* reset = new QPushButton(tr("Reset"), this);
    reset->setObjectName(QString::number(IDC_RESET));
    // An auto-default button becomes the default when it has the focus. With that turned off,
    // Enter stays with Close and does not clear the counters by accident.
    reset->setAutoDefault(false);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("2");
    close->setDefault(true);
    for (QPushButton* button : {reset, close}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    // Close goes through reject, the method QDialog also calls for Escape, so both end in the same
    // way.
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    setFixedSize(sizeHint());
}

// Builds one box from `count` entries of kCounters starting at `first`. The labels are stored
// under their index in the whole table, not their row: row 1 of the errors group is m_values[5].
// The widgets belong to their Qt parents, so m_values only refers to them.
QWidget* CCommsStatusDlg::MakeGroup(const char* title, int first, int count)
{
    auto* group = new QGroupBox(ToQString(title), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < count; ++row) {
        const Counter& counter = kCounters[first + row];
        auto* value = new QLabel("0", group);
        value->setObjectName(QString::number(counter.id));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the largest 32-bit count, so the layout never jumps.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance("4294967295") + 4);
        grid->addWidget(new QLabel(ToQString(counter.label), group), row, 0);
        grid->addWidget(value, row, 1);
        m_values[static_cast<size_t>(first + row)] = value;
    }
    return group;
}

void CCommsStatusDlg::OnTimer()
{
    // The texts are brought up to date first and then copied to the labels. Without a statistics
    // object every counter reads 0.
    for (int i = 0; i < kCounterCount; ++i) {
        // The counters are unsigned 32-bit: shown as such, so a link past 2 GiB
        // never shows a negative byte count.
        CString text;
        text.Format("%lu", m_pStats ? static_cast<unsigned long>((m_pStats->*kCounters[i].read)()) : 0UL);
        if (text != m_texts[static_cast<size_t>(i)])
            m_texts[static_cast<size_t>(i)] = text;
    }
    for (int i = 0; i < kCounterCount; ++i)
        m_values[static_cast<size_t>(i)]->setText(ToQString(m_texts[static_cast<size_t>(i)]));
}

void CCommsStatusDlg::OnReset()
{
    if (m_pStats)
        m_pStats->ClearAllStatistics();
}

void CCommsStatusDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can get further show events while its timer runs, for example when it is restored,
    // so a second timer must not be started. Id 0 means that there is none.
    if (!m_nTimer)
        m_nTimer = startTimer(kRefreshMs);
}

void CCommsStatusDlg::hideEvent(QHideEvent* event)
{
    if (m_nTimer) {
        killTimer(m_nTimer);
        // Cleared so that the next show starts a timer again and IsRefreshing answers false while
        // the window is hidden.
        m_nTimer = 0;
    }
    QDialog::hideEvent(event);
}

void CCommsStatusDlg::timerEvent(QTimerEvent* event)
{
    // Ticks of other timers on this object do not refresh the counters.
    if (event->timerId() == m_nTimer)
        OnTimer();
}

// Close and Escape only hide: the panel keeps the window for the next time.
void CCommsStatusDlg::reject()
{
    // QDialog::reject is not called, so the dialog does not finish with a result. Either branch
    // leads to hideEvent, which stops the refresh.
    if (m_hide)
        m_hide();
    else
        hide();
}

// The dialog may already have been destroyed with its parent widget. The QPointer is null then,
// and deleting null does nothing.
CCommsStatusWindow::~CCommsStatusWindow() { delete m_pDialog.data(); }

void CCommsStatusWindow::ShowStatsDlg(CWnd* pParent)
{
    // The QPointer is null before the first show and again if the parent destroyed the dialog, so
    // a new one is made in both cases. Otherwise the existing dialog is kept and `pParent` is not
    // used. The callback captures this holder, which is sound because the holder's destructor
    // deletes the dialog.
    if (!m_pDialog)
        m_pDialog = new CCommsStatusDlg(m_pStats, m_nPanelId, [this] { HideStatsDlg(); }, WidgetOf(pParent));
    m_pDialog->show();
    m_pDialog->raise();
}

void CCommsStatusWindow::HideStatsDlg()
{
    if (m_pDialog)
        m_pDialog->hide();
}
