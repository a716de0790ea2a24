// CPanelDownloadDlg: the controls, the configuration file and the download sequence.
#include "PanelDownloadDlg.h"

#include "larkpost/UiServices.h"
#include "qtui/DirectoryDialog.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "toolmere/FileUtils.h"
#include "toolmere/KSCsvFile.h"
#include "transfer/HostTransferInterface.h"
#include "transfer/HostTransferProtocol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

const char* const kPanelTypes[] = {"Tesk 2x20", "Tesk 4x20", "Tesk 4x20 X", "Tesk 4x40 X", "Tesk 8x40 X", "Tesk 16x30 T"};
constexpr int kPanelTypeCount = static_cast<int>(std::size(kPanelTypes));

const char kWaiting[] = "Waiting to download...";
const char kNoPorts[] = "No ports are available";
const char kNoPanelTypes[] = "No Panel types listed";
const char kFirmwareInPanel[] = "Firmware is already in panel";
const char kDownloadingFirmware[] = "Downloading firmware";
const char kDownloadingProtocol[] = "Downloading protocol";
const char kDownloadingDatabase[] = "Downloading database";
const char kFinished[] = "Finished";
const char kAborted[] = "Panel Aborted";
const char kNotCompatible[] = "Firmware in panel is not compatable";
const char kUnknownError[] = "Unknown download error";
const char kNoLink[] = "The serial link could not be made: downloads are not possible";
const char kBadRevision[] = "The panel reported a revision that is not a letter from A to Z";

// Ends the wait cursor and gives the buttons back whatever way the download ends.
// The port list is held while the link uses the port: the window runs during the
// transfer, and another port chosen then would be opened under it.
class DownloadScope {
public:
    DownloadScope(QPushButton* download, QPushButton* cancel, QComboBox* port, bool& running)
        : m_download(download), m_cancel(cancel), m_port(port), m_running(running)
    {
        GetUiServices().BeginWaitCursor();
        m_running = true;
        m_download->setEnabled(false);
        m_cancel->setEnabled(true);
        m_port->setEnabled(false);
    }
    ~DownloadScope()
    {
        m_port->setEnabled(true);
        m_cancel->setEnabled(false);
        m_download->setEnabled(true);
        m_running = false;
        GetUiServices().EndWaitCursor();
    }
    DownloadScope(const DownloadScope&) = delete;
    DownloadScope& operator=(const DownloadScope&) = delete;

private:
    QPushButton* m_download;
    QPushButton* m_cancel;
    QComboBox* m_port;
    bool& m_running;
};

}  // namespace

CPanelDownloadDlg::CPanelDownloadDlg(const CString& programFolder, QWidget* parent)
    : CPanelDownloadDlg(programFolder, std::unique_ptr<CHostTransferInterface>(HostTransferClassFactory(1)), parent)
{
}

CPanelDownloadDlg::CPanelDownloadDlg(const CString& programFolder, std::unique_ptr<CHostTransferInterface> link,
                                     QWidget* parent)
    : QDialog(parent), m_strProgramFolder(programFolder), m_pLink(std::move(link))
{
    setObjectName(QString::number(IDD));
    setWindowTitle("Panel Download Utility");
    BuildControls();
    OnInitDialog();
}

CPanelDownloadDlg::~CPanelDownloadDlg() = default;

void CPanelDownloadDlg::BuildControls()
{
    const auto named = [](QWidget* widget, UINT id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    m_pPanelType = new QComboBox(this);
    named(m_pPanelType, IDC_PANEL_TYPE);
    for (const char* type : kPanelTypes)
        m_pPanelType->addItem(type);
    m_pPanelType->setCurrentIndex(-1);
    m_pPanelId = new QSpinBox(this);
    named(m_pPanelId, IDC_PANEL_ID);
    m_pPanelId->setRange(1, 255);
    m_pPanelId->setValue(1);
    m_pPort = new QComboBox(this);
    named(m_pPort, IDC_PORT);
    m_pFolder = new QComboBox(this);
    named(m_pFolder, IDC_FOLDER);
    m_pFolder->setEditable(true);
    m_pFolder->setInsertPolicy(QComboBox::NoInsert);
    m_pFolder->setMinimumWidth(320);
    m_pBrowse = new QPushButton("...", this);
    named(m_pBrowse, IDC_BROWSE);
    m_pBrowse->setFixedWidth(32);
    m_pDownload = new QPushButton("Download", this);
    named(m_pDownload, IDC_DOWNLOAD);
    m_pCancel = new QPushButton("Cancel", this);
    named(m_pCancel, IDC_CANCEL_TRANSFER);
    m_pClose = new QPushButton("Close", this);
    m_pClose->setObjectName("2");
    m_pStatus = new QLabel(kWaiting, this);
    named(m_pStatus, IDC_STATUS);
    m_pStatus->setWordWrap(true);
    m_pStatus->setMinimumHeight(2 * m_pStatus->fontMetrics().height() + 4);
    m_pProgress = new QProgressBar(this);
    named(m_pProgress, IDC_PROGRESS);
    m_pProgress->setTextVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Panel", this), 0, 0);
    grid->addWidget(m_pPanelType, 0, 1);
    grid->addWidget(new QLabel("Panel Id", this), 0, 2);
    grid->addWidget(m_pPanelId, 0, 3);
    grid->addWidget(new QLabel("Com Port", this), 1, 0);
    grid->addWidget(m_pPort, 1, 1);
    grid->addWidget(new QLabel("Panel configuration path:", this), 2, 0, 1, 4);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_pFolder, 1);
    folderRow->addWidget(m_pBrowse);
    grid->addLayout(folderRow, 3, 0, 1, 4);
    grid->addWidget(m_pStatus, 4, 0, 1, 4);
    grid->addWidget(m_pProgress, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pDownload);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pClose);
    grid->addLayout(buttons, 6, 0, 1, 4);

    m_pDownload->setDefault(true);
    connect(m_pPort, &QComboBox::activated, this, [this] { OnPortChanged(); });
    connect(m_pPanelType, &QComboBox::activated, this, [this] { OnPanelTypeChanged(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pDownload, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancelTransfer(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { reject(); });
}

void CPanelDownloadDlg::reject()
{
    // Close, Escape and the window's own close all wait for a running download
    // to end (Cancel stops it): the dialog never hides while a transfer runs on
    // unseen, and the outcome always shows.
    if (m_bDownloading)
        return;
    QDialog::reject();
}

void CPanelDownloadDlg::OnInitDialog()
{
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_pProgress->setRange(0, 3);
    m_pProgress->setValue(0);
    m_pCancel->setEnabled(false);
    if (!m_pLink) {
        // Nothing to download through: say so rather than fail on every step.
        m_pDownload->setEnabled(false);
        SetStatus(kNoLink);
    } else {
        CStringArray ports;
        const UINT code = m_pLink->GetActivePorts(&ports);
        if (code == 0) {
            QStringList names;
            for (INT_PTR i = 0; i < ports.GetSize(); ++i)
                names << ToQString(ports[i]);
            // A sorted list, as the port list of the dialog always was.
            std::sort(names.begin(), names.end(),
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            m_pPort->addItems(names);
            m_pPort->setCurrentIndex(names.isEmpty() ? -1 : 0);
        } else {
            ShowStatus(code);
        }
        OnPortChanged();
    }
    ReadConfigFile();
}

// One line of up to three tokens: the folder (relative to the program's folder),
// the panel id and the panel model's name.
void CPanelDownloadDlg::ReadConfigFile()
{
    // Only a plain file is read: a folder of that name cannot be, and a pipe or
    // device would hold the dialog until something writes to it. A file that
    // cannot be read counts as missing.
    CKSCsvFile file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(kConfigFileName, error) || !file.Open(kConfigFileName)) {
        m_pPanelType->setCurrentIndex(0);
        OnPanelTypeChanged();
        return;
    }
    try {
        ReadConfigLine(file);
    } catch (CException* e) {
        e->Delete();
        m_pFolder->setEditText(QString());
        m_pPanelId->setValue(1);
        m_pPanelType->setCurrentIndex(0);
    }
    OnPanelTypeChanged();
    file.Abort();
}

void CPanelDownloadDlg::ReadConfigLine(CKSCsvFile& file)
{
    CString token;
    if (file.GetNextToken(token)) {
        m_pFolder->setEditText(ToQString(m_strProgramFolder + token));
        CString id;
        if (file.GetNextToken(id)) {
            const long value = std::strtol(id, nullptr, 10);
            if (value >= 1 && value <= 255)
                m_pPanelId->setValue(static_cast<int>(value));
            if (file.GetNextToken(token) == 0)
                m_pPanelType->setCurrentIndex(m_pPanelType->findText(ToQString(token), Qt::MatchExactly));
        }
    }
}

void CPanelDownloadDlg::OnPortChanged()
{
    if (!m_pLink)
        return;
    if (m_pPort->currentIndex() < 0) {
        SetStatus(kNoPorts);
        return;
    }
    const UINT code = m_pLink->SetPortSelection(FromQString(m_pPort->currentText()));
    if (code != 0)
        ShowStatus(code);
}

void CPanelDownloadDlg::OnPanelTypeChanged()
{
    const int index = m_pPanelType->currentIndex();
    if (index < 0) {
        SetStatus(kNoPanelTypes);
        return;
    }
    m_nPanelType = index;
}

void CPanelDownloadDlg::OnBrowse()
{
    CKSDirectoryDialog chooser(nullptr, 4, CWnd::FromHandle(this));
    if (chooser.DoModal())
        m_pFolder->setEditText(ToQString(chooser.GetDirectory()));
}

void CPanelDownloadDlg::OnCancelTransfer()
{
    if (!m_pLink)
        return;
    // A cancel during a ping (as while the panel is still being sought) ends that
    // ping and sends nothing; the download then stops before its next step.
    m_bCancelRequested = m_bDownloading;
    ShowStatus(m_pLink->CancelOperation(static_cast<BYTE>(GetPanelId())));
}

void CPanelDownloadDlg::OnDownload()
{
    if (!m_pLink || m_bDownloading)
        return;
    // A download needs to know the panel's model: its firmware name, minimum
    // version and clock depend on it.
    if (m_nPanelType < 0) {
        SetStatus(kNoPanelTypes);
        return;
    }
    DownloadScope scope(m_pDownload, m_pCancel, m_pPort, m_bDownloading);
    m_pProgress->setValue(0);
    CString folder = FromQString(m_pFolder->currentText());
    if (!folder.IsEmpty()) {
        if (m_pFolder->findText(m_pFolder->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_pFolder->addItem(m_pFolder->currentText());
    } else {
        folder = CString(".");
    }
    m_bCancelRequested = false;
    const CString reason = RunDownload(static_cast<BYTE>(GetPanelId()), folder);
    if (reason.IsEmpty()) {
        SetStatus(kFinished);
        return;
    }
    // The reason stays beside the verdict, so the engineer knows what to mend.
    SetStatus(CString(kAborted) + ": " + reason);
}

CString CPanelDownloadDlg::RunDownload(BYTE id, CString folder)
{
    CHostTransferInterface& link = *m_pLink;
    // Reach the panel; one that answers only at id 0 gets the chosen id first.
    // A cancel while the panel is sought stops the search: no ping at id 0 follows.
    if (link.IsConnected(id) != 0) {
        if (m_bCancelRequested)
            return CodeText(HT_CANCELLED);
        if (const UINT code = link.IsConnected(0); code != 0)
            return CodeText(m_bCancelRequested ? HT_CANCELLED : code);
        if (const UINT code = link.ChangeSystemId(0, id); code != 0)
            return CodeText(code);
    }
    UINT major = 0, minor = 0;
    if (const UINT code = link.GetPanelFirmVersion(id, major, minor); code != 0 && code != HT_BAD_VERSION_REPLY)
        return CodeText(code);
    if (major != 0 || minor != 0) {
        const int version = static_cast<WORD>(major) * 10 + static_cast<WORD>(minor);
        if (version < MinimumFirmware(m_nPanelType)) {
            SetStatus(kNotCompatible);
            return kNotCompatible;
        }
        SetStatus(kFirmwareInPanel);
    } else {
        SetStatus(kDownloadingFirmware);
        char revision = ' ';
        if (const UINT code = link.GetPanelRevision(id, revision); code != 0)
            return CodeText(code);
        if (revision < 'A' || revision > 'Z')
            return kBadRevision;
        CString file = GetFirmwareFile(m_nPanelType, revision);
        if (const UINT code = link.DownloadSoftware(id, &file, nullptr, nullptr); code != 0)
            return CodeText(code);
    }
    m_pProgress->setValue(1);
    SetStatus(kDownloadingProtocol);
    if (const UINT code = link.DownloadProtocol(id, &folder, nullptr, nullptr); code != 0 && code != HT_FILE_ERROR)
        return CodeText(code);
    m_pProgress->setValue(2);
    SetStatus(kDownloadingDatabase);
    if (const UINT code = link.DownloadDatabase(id, &folder, nullptr, nullptr); code != 0)
        return CodeText(code);
    m_pProgress->setValue(3);
    if (m_nPanelType >= 2 && m_nPanelType <= 5) {
        if (const UINT code = link.SendClockPacket(id); code != 0)
            return CodeText(code);
    }
    return CString();
}

CString CPanelDownloadDlg::GetFirmwareFile(int panelType, char revision)
{
    const char* stem = panelType <= 1 ? "Low" : panelType <= 4 ? "Mid" : "Tch";
    CString name;
    name.Format("%s/%s%c.frm", GetCurrentDirectoryAsCString().GetString(), stem, revision);
    return name;
}

int CPanelDownloadDlg::MinimumFirmware(int panelType)
{
    if (panelType == 0 || panelType == 1)
        return 25;
    if (panelType >= 2 && panelType <= 4)
        return 24;
    return 0;
}

CString CPanelDownloadDlg::CodeText(UINT code) const
{
    CString text;
    if (m_pLink && m_pLink->GetErrorString(code, text))
        return text;
    return kUnknownError;
}

void CPanelDownloadDlg::ShowStatus(UINT code)
{
    CString text;
    if (!m_pLink || !m_pLink->GetErrorString(code, text))
        text.Empty();
    SetStatus(text);
}

void CPanelDownloadDlg::SetStatus(const char* text)
{
    m_pStatus->setText(ToQString(text));
    // The line changes while a transfer runs; show it now, not when the call returns.
    m_pStatus->repaint();
}

QString CPanelDownloadDlg::GetStatusText() const { return m_pStatus->text(); }

int CPanelDownloadDlg::GetPanelId() const { return m_pPanelId->value(); }

QString CPanelDownloadDlg::GetFolderText() const { return m_pFolder->currentText(); }
