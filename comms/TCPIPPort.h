// CTCPIPPort: a port over one TCP connection, as a master that connects to its
// device or as a slave whose CSlaveListenThread takes the first master that calls.
// Every wait is bounded by the timing settings' time-out.
#pragma once

#include "comms/ComObject.h"
#include "toolmere/WinThreadPlus.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <vector>

class CTCPIPProperties;
class CTimingProperties;
class CTCPIPPort;

class CSlaveListenThread : public CWinThreadPlus {
public:
    CSlaveListenThread() = default;
    ~CSlaveListenThread() override;

    // 0, or the socket error number (errno) of the step that failed.
    int StartListen(int pause, CTCPIPPort* port);
    void StopListen();
    void ListenAgain();
    // 0 when a master was taken (or there is nothing to listen with), -1 when none waited.
    int ListenForMsg();

    BOOL IsListening() const { return m_bListening; }
    BOOL IsMasterConnected() const { return m_bConnected; }
    // The bound port number (useful when the settings ask for port 0); 0 when not listening.
    int GetListeningPort() const;

protected:
    void Run() override;
    // The local address the listening socket binds to: the port's setting.
    virtual in_addr_t BindAddress() const;

private:
    void CloseListeningSocket();

    // The owner's thread (StartListen, StopListen, ListenAgain) and this thread
    // (ListenForMsg) meet here; the lock is taken again by a port's callbacks.
    mutable std::recursive_mutex m_lock;
    int m_listenSocket = -1;
    std::atomic<BOOL> m_bListening{FALSE};
    std::atomic<BOOL> m_bConnected{FALSE};
    CTCPIPPort* m_pPort = nullptr;
};

class CTCPIPPort : public CComObject {
public:
    CTCPIPPort(const CTCPIPProperties* tcpip, const CTimingProperties* timing, CProtocol* owner);
    // Stops the listen thread; does not close the connection (the owner calls Close).
    ~CTCPIPPort() override;

    DWORD Open() override;
    DWORD Close() override;
    DWORD Clear() override;
    DWORD Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats) override;
    DWORD Write(CCombuf* buffer, CCommsStats* stats) override;

    DWORD StartListen();
    DWORD StopListen();
    BOOL TestConnection();
    void OnConnect();
    void OnDisconnect();

    int UseTCPIP() const;
    int GetTCPIPPortNumber() const;
    int GetTimeout() const;
    void SetIPAddress(const char* address) { m_strIPAddress = address; }
    const char* GetIPAddress() const { return m_strIPAddress; }

    // Slave role. The local address to listen on, dotted decimal; empty listens on
    // every interface. False leaves the setting for a text that is no address.
    // Unless set here, StartListen takes it from the registry setting
    // HKEY_LOCAL_MACHINE\<kSlaveSettingsKey>, value "ListenAddress" (absent or
    // empty: every interface).
    bool SetBindAddress(const char* address);
    static constexpr const char* kSlaveSettingsKey = "Software\\Kestrine Solutions\\Vantrel\\TCPIP Slave";
    const char* GetBindAddress() const { return m_strBindAddress; }
    in_addr_t GetBindInAddr() const { return m_bindAddress; }
    // The masters allowed to connect: those added here and those the owner's
    // GetAllowedMasters names (asked again by each StartListen). With none
    // configured any master is taken; with some, a master from another address is
    // turned away. False for a text that is no address.
    bool AddAllowedMaster(const char* address);
    void ClearAllowedMasters();
    // Whether a master calling from this address may connect; the answer is logged
    // with the address.
    bool AcceptMaster(const sockaddr_in& peer);
    // The address and port of the master taken last, empty before the first.
    CString GetMasterAddress() const;

    BOOL IsConnectPending() const { return m_bConnectPending; }
    int GetSocket() const { return m_socket; }
    // The listen thread hands over an accepted connection.
    void SetSocket(int socket) { m_socket = socket; }
    CSlaveListenThread* GetListenThread() const { return m_pListenThread.get(); }

protected:
    // The constructor makes a plain thread; a test swaps in one with a loopback bind.
    void SetListenThread(std::unique_ptr<CSlaveListenThread> thread);

private:
    bool IsMaster() const;
    // The owner's masters and the listen address, read before listening; false
    // (logged) when a setting is no address, so the port never listens wider
    // than configured.
    bool LoadSlaveSettings();
    bool DeviceAddress(sockaddr_in& address) const;
    // 1 ready, 0 time-out, -1 failure.
    int WaitSocket(short events) const;
    int WaitSocket(short events, int timeoutMs) const;
    void Reconnect();
    bool EnsureConnected();

    const CTCPIPProperties* m_pTCPIPProperties;
    const CTimingProperties* m_pTimingProperties;
    std::unique_ptr<CSlaveListenThread> m_pListenThread;
    void LogMessage(int level, const CString& text);

    CString m_strIPAddress;
    CString m_strBindAddress;
    in_addr_t m_bindAddress = htonl(INADDR_ANY);
    bool m_bBindAddressSet = false;
    // Read by the listen thread; changed by the owner while the port does not listen.
    mutable std::mutex m_mastersLock;
    std::vector<in_addr_t> m_allowedMasters;
    std::vector<in_addr_t> m_ownerMasters;
    CString m_strMasterAddress;
    // Written by the listen thread when a master connects.
    std::atomic<int> m_socket{-1};
    std::atomic<BOOL> m_bConnectPending{FALSE};
};
