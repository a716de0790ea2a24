// CPanelDownloadDlg: the panel download utility's one dialog. It sends a prepared
// configuration folder (firmware, protocol files, packed database files) to one
// text panel over a serial port, through the transfer library's serial link.
#pragma once

#include "afx/afx.h"

#include <QDialog>

#include <memory>

class CHostTransferInterface;
class CKSCsvFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CPanelDownloadDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of dialog 102 (the controls' object names).
    enum : UINT {
        IDD = 102,
        IDC_FOLDER = 1000,
        IDC_BROWSE = 1001,
        IDC_DOWNLOAD = 1002,
        IDC_PANEL_ID = 1003,
        IDC_PANEL_ID_SPIN = 1004,
        IDC_CANCEL_TRANSFER = 1005,
        IDC_STATUS = 1006,
        IDC_PROGRESS = 1007,
        IDC_PORT = 1008,
        IDC_PANEL_TYPE = 1009,
    };
    static constexpr const char* kConfigFileName = "ShiploftConfig.csv";

    // `programFolder` is where the program lies, ending in its separator; the
    // configuration file's folder token is taken relative to it. The link comes
    // from HostTransferClassFactory(1) unless the caller hands one in (which the
    // dialog then owns); a null link leaves the dialog unable to download.
    explicit CPanelDownloadDlg(const CString& programFolder, QWidget* parent = nullptr);
    CPanelDownloadDlg(const CString& programFolder, std::unique_ptr<CHostTransferInterface> link,
                      QWidget* parent = nullptr);
    ~CPanelDownloadDlg() override;

    // The commands.
    void OnPortChanged();
    void OnPanelTypeChanged();
    void OnBrowse();
    void OnDownload();
    void OnCancelTransfer();

    // The firmware file for a panel type and revision letter, in the current folder.
    static CString GetFirmwareFile(int panelType, char revision);
    // The lowest firmware (major x 10 + minor) a panel type accepts; 0 for none.
    static int MinimumFirmware(int panelType);

    QString GetStatusText() const;
    int GetPanelType() const { return m_nPanelType; }
    int GetPanelId() const;
    QString GetFolderText() const;
    bool IsDownloading() const { return m_bDownloading; }
    // Close, Escape and the window's close: nothing while a download runs.
    void reject() override;
    CHostTransferInterface* GetLink() const { return m_pLink.get(); }

private:
    void BuildControls();
    void OnInitDialog();
    void ReadConfigFile();
    void ReadConfigLine(CKSCsvFile& file);
    // Runs the steps; the reason when one fails, empty on success.
    CString RunDownload(BYTE id, CString folder);
    void ShowStatus(UINT code);
    void SetStatus(const char* text);
    CString CodeText(UINT code) const;

    CString m_strProgramFolder;
    std::unique_ptr<CHostTransferInterface> m_pLink;
    QComboBox* m_pPanelType = nullptr;
    QSpinBox* m_pPanelId = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pFolder = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pDownload = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pClose = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    int m_nPanelType = -1;  // none until a panel type is chosen
    bool m_bDownloading = false;
    // Cancel was pressed during the running download.
    bool m_bCancelRequested = false;
};
