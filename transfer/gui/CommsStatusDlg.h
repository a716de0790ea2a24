// CCommsStatusDlg: the small modeless window with the counters of one panel's link
// statistics, refreshed while it is shown; and CCommsStatusWindow, which a panel
// object keeps to open that window once and show it again later.
#pragma once

#include "afx/afx.h"
#include "comms/CommsStats.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class CWnd;
class QLabel;

class CCommsStatusDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 130,
        IDC_BYTES_IN = 1000,
        IDC_BYTES_OUT = 1001,
        IDC_BYTES_PER_SECOND = 1003,
        IDC_TOTAL_TIME = 1004,
        IDC_STANDARD_ERRORS = 1006,
        IDC_CHECKSUM_ERRORS = 1008,
        IDC_TIMEOUT_ERRORS = 1009,
        IDC_RETRY_COUNT = 1023,
        IDC_RESET = 1063,
        IDS_COMMS_STATUS_CAPTION = 17,
        kTimerId = 1,
        kRefreshMs = 10,
    };

    // `hide` is how Close and Escape hide the window (the panel's HideStatsDlg);
    // without one the window hides itself.
    CCommsStatusDlg(CCommsStats* pStats, int nPanelId, std::function<void()> hide, QWidget* pParent = nullptr);

    // The texts shown, in the order of the controls above.
    static constexpr int kCounterCount = 8;
    const std::array<CString, kCounterCount>& GetTexts() const { return m_texts; }
    bool IsRefreshing() const { return m_nTimer != 0; }

    // One refresh, as a tick of the timer does it.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override;

private:
    QWidget* MakeGroup(const char* title, int first, int count);
    void OnReset();

    CCommsStats* m_pStats;
    std::function<void()> m_hide;
    std::array<CString, kCounterCount> m_texts;
    std::array<QLabel*, kCounterCount> m_values{};
    int m_nTimer = 0;
};

// Held by a panel object: creates the dialog on first show, shows the same one on
// later calls, hides it, and destroys it with the holder.
class CCommsStatusWindow {
public:
    CCommsStatusWindow(CCommsStats* pStats, int nPanelId) : m_pStats(pStats), m_nPanelId(nPanelId) {}
    ~CCommsStatusWindow();
    CCommsStatusWindow(const CCommsStatusWindow&) = delete;
    CCommsStatusWindow& operator=(const CCommsStatusWindow&) = delete;

    void ShowStatsDlg(CWnd* pParent);
    void HideStatsDlg();
    CCommsStatusDlg* GetDialog() const { return m_pDialog.data(); }

private:
    CCommsStats* m_pStats;
    int m_nPanelId;
    QPointer<CCommsStatusDlg> m_pDialog;
};
