// CHostTransferProtocol: one serial transfer link of the PC (the standard or the
// high-speed one): its settings in the registry, its port, one panel object per
// panel id it has talked to, and the lock that keeps exchanges on the wire apart.
#pragma once

#include "HostTransferInterface.h"
#include "HostTransferPanel.h"
#include "afx/Sync.h"
#include "sheetwork/SerialProperties.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

class CComPort;

extern "C" CHostTransferInterface* HostTransferClassFactory(int standard);

class CHostTransferProtocol : public CHostTransferInterface {
public:
    explicit CHostTransferProtocol(int standard);
    ~CHostTransferProtocol() override;
    CHostTransferProtocol(const CHostTransferProtocol&) = delete;
    CHostTransferProtocol& operator=(const CHostTransferProtocol&) = delete;

    UINT GetActivePorts(CStringArray* ports) override;
    UINT SetPortSelection(int port) override;
    UINT SetPortSelection(const char* name) override;
    UINT GetPortSelection(int& port) override;
    UINT GetPortSelection(CString& name) override;
    UINT ClosePortSelection() override;
    UINT SendModeExit(BYTE id) override;
    UINT SendClockPacket(BYTE id) override;
    UINT SendEraseRequest(BYTE id) override;
    UINT DownloadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT DownloadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT DownloadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT DownloadProtocolFile(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT UploadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT UploadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT UploadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user) override;
    UINT CancelOperation(BYTE id) override;
    UINT ChangeSystemId(BYTE oldId, BYTE newId) override;
    UINT IsConnected(BYTE id) override;
    UINT GetVersionInfo(BYTE id, CString& text) override;
    UINT GetPanelFirmVersion(BYTE id, UINT& major, UINT& minor) override;
    UINT ShowStatsDialog(BYTE id, CWnd* parent) override;
    UINT AskPanelId(BYTE& found) override;
    int GetErrorString(UINT code, CString& text) override;
    int IsPortOpen() override;
    UINT GetPanelRevision(BYTE id, char& revision) override;

    // Reads the settings from the registry (nonzero) or writes them all back (0).
    void RegSettings(int read);

    CString* GetSoftwareExt() { return &m_strSoftwareExt; }
    CString* GetProtocolExt() { return &m_strProtocolExt; }
    CString* GetDatabaseExt() { return &m_strDatabaseExt; }
    CString* GetDatabaseIndexExt() { return &m_strDatabaseIndexExt; }

    void LockPort() { m_PortLock.Lock(); }
    void UnlockPort() { m_PortLock.Unlock(); }
    // Holds the port lock for a scope; the lock may be taken again by its holder.
    class PortScope {
    public:
        explicit PortScope(CHostTransferProtocol& link) : m_link(link) { m_link.LockPort(); }
        ~PortScope() { m_link.UnlockPort(); }
        PortScope(const PortScope&) = delete;
        PortScope& operator=(const PortScope&) = delete;

    private:
        CHostTransferProtocol& m_link;
    };

    CHostTransferPanel* FindPanel(BYTE id);
    CHostTransferPanel* CreatePanel(BYTE id);

    // The settings objects the port reads at each call; a caller may change them
    // while no exchange runs (the tests shorten the time-out this way).
    CPortProperties& GetPortProperties() { return m_PortProperties; }
    CFlowProperties& GetFlowProperties() { return m_FlowProperties; }
    CTimingProperties& GetTimingProperties() { return m_TimingProperties; }

private:
    using PanelOperation = UINT (CHostTransferPanel::*)(CString*, HostTransferCallback, void*);
    // The panel of the id after a ping with retries, or the error that stops the operation.
    UINT PingedPanel(BYTE id, CHostTransferPanel*& panel);
    UINT RunFileOperation(BYTE id, PanelOperation operation, CString* path, HostTransferCallback callback,
                          void* user);
    CHostTransferPanel* FindOrCreatePanel(BYTE id);
    UINT ReadVersion(BYTE id, bool create, UINT (&version)[6]);

    std::list<std::unique_ptr<CHostTransferPanel>> m_Panels;
    std::mutex m_PanelListLock;
    int m_nMaxPanelId = 10;
    int m_nMaxPort = 12;
    CPortProperties m_PortProperties;
    CFlowProperties m_FlowProperties;
    CTimingProperties m_TimingProperties;
    std::unique_ptr<CComPort> m_pComPort;
    // Read by the panel watcher's thread as well.
    std::atomic<int> m_bPortOpen{0};
    CCriticalSection m_PortLock;
    CString m_strSoftwareExt = "frm";
    CString m_strProtocolExt = "pro";
    CString m_strDatabaseExt = "zdb";
    CString m_strDatabaseIndexExt = "idx";
    int m_bStandard;
};
