// The host window's transfer dialogs: where the panel is (CTransferTargetDlg) and
// the progress of a preparation, download or upload with its Cancel
// (CTransferProgressDlg).
#pragma once

#include "PanelTransfer.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CTransferTargetDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDC_PANEL_ID = 1200,
        IDC_SERIAL = 1201,
        IDC_PORT = 1202,
        IDC_NETWORK = 1203,
        IDC_ADDRESS = 1204,
        IDC_TIMEOUT = 1205,
        IDC_LINK_NOTE = 1206,
        IDOK_BUTTON = 1,
        IDCANCEL_BUTTON = 2,
    };

    // `heard`: "id address" of the panels heard on the network, offered as addresses.
    // `panelType`: the panel's type; a type without a network link is offered its
    // serial port only.
    CTransferTargetDlg(const QString& caption, const STransferTarget& target, const std::vector<QString>& heard,
                       int panelType, QWidget* parent = nullptr);

    // The target as the controls give it; false with the reason when they give none
    // or the panel's type cannot use it.
    bool GetTarget(STransferTarget& target, QString& problem) const;

protected:
    void accept() override;

private:
    void UpdateEnabled();

    QSpinBox* m_pId = nullptr;
    QRadioButton* m_pSerial = nullptr;
    QRadioButton* m_pNetwork = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pAddress = nullptr;
    QSpinBox* m_pTimeout = nullptr;
    int m_nPanelType = -1;
};

class CTransferProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDC_TEXT = 1300,
        IDC_PROGRESS = 1301,
        IDCANCEL_BUTTON = 2,
    };

    // `cancel` runs once when the person presses Cancel (or closes the dialog).
    CTransferProgressDlg(const QString& caption, std::function<void()> cancel, QWidget* parent = nullptr);

    // One report of the transfer library: a range grows the bar, a step moves it,
    // a text is shown.
    void Take(eMessageType type, const QString& text, long value);
    // The transfer has ended, whatever its outcome: the dialog goes without a cancel.
    void Finish();
    bool IsCancelled() const { return m_bCancelled; }
    bool IsFinished() const { return m_bFinished; }
    long Range() const { return m_lRange; }
    long Done() const { return m_lDone; }

protected:
    void reject() override;

private:
    void UpdateBar();

    QLabel* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    std::function<void()> m_cancel;
    bool m_bCancelled = false;
    bool m_bFinished = false;
    long m_lRange = 0;
    long m_lDone = 0;
};
