// CPanelWatcher: which of the project's panels are reachable. Serial panels are
// pinged one by one on a background thread; networked panels announce their id by
// UDP datagrams, which CSockListenThread receives and hands over, so that the
// watcher knows each one's address for the TCP transfer. Every change of a panel's
// state is told to the caller's callback, on one of those two threads.
#pragma once

#include "afx/afx.h"
#include "toolmere/KSObject.h"
#include "toolmere/WinThreadPlus.h"

#include <array>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <thread>
#include <vector>

class CHostTransferInterface;
class CPanelWatcher;

// The callback of a watched panel: slot number (id - 1), reachable, user pointer.
using PanelWatchCallback = bool (*)(BYTE slot, bool reachable, void* user);

// One watched panel id.
struct SWatch {
    enum SEND_METHOD { SM_SERIAL = 0, SM_FAST_SERIAL = 1, SM_NETWORK = 2 };

    WORD m_nRef = 0;
    bool m_bWatched = false;
    int m_nState = 0;
    // The state last reported; -1: none yet.
    int m_bLastState = -1;
    PanelWatchCallback m_pCallback = nullptr;
    void* m_pUser = nullptr;
    // Guards the slot; taken again by a callback that asks about its own panel.
    std::recursive_mutex m_lock;
    SEND_METHOD m_eMethod = SM_SERIAL;
    // Dotted address from the panel's last announcement; empty before one.
    CString m_strIPAddress;
    // The address was given for a command and no announcement changes it.
    bool m_bPinned = false;
};

// One received announcement: the sender's dotted address and the text (the id).
struct BC_INFO {
    CString m_strIPAddress;
    CString m_strText;
};

// Which senders' announcements are taken: a list of addresses and networks.
class CAnnouncementSenders {
public:
    // "a.b.c.d" or "a.b.c.d/bits", separated by commas, semicolons or spaces; "*"
    // takes every sender; empty: the networks of this machine's own interfaces
    // (loopback included). False (the list unchanged) when an entry is no address.
    bool Set(const char* list);
    bool Allows(in_addr_t address) const;

private:
    struct Range {
        in_addr_t network;  // host order
        in_addr_t mask;     // host order
    };
    static std::vector<Range> LocalNetworks();

    mutable std::mutex m_lock;
    std::vector<Range> m_ranges;
    bool m_bAny = false;
};

class CSockListenThread : public CWinThreadPlus {
public:
    static constexpr int kDefaultPort = 8000;
    // Longest text taken from one datagram.
    static constexpr size_t kMaxText = 80;

    CSockListenThread();
    ~CSockListenThread() override;

    // The UDP port and local address to listen on; take effect at the next start.
    void SetPort(int port) { m_nPort = port; }
    void SetBindAddress(in_addr_t address) { m_bindAddress = address; }
    int GetPort() const { return m_nPort; }
    CAnnouncementSenders& Senders() { return m_senders; }

    // The longest wait for a datagram in one cycle, in ms.
    void SetReceiveSlice(int ms) { m_nReceiveSlice = ms < 0 ? 0 : ms; }

    void StartListen(int pause, CPanelWatcher* watcher);
    // The watcher announcements go to, for cycles run without the thread.
    void SetWatcher(CPanelWatcher* watcher) { m_pWatcher = watcher; }
    // Ends the thread at once, a wait for a datagram included, and closes the socket.
    void StopListen();
    // Ends the thread as StopListen does and starts it again; the socket stays bound.
    void RestartListen();
    // One cycle: opens the socket when needed, then takes the datagrams that come
    // within one receive slice. The number of announcements handed over.
    int ListenForMsg();

protected:
    void Run() override;

private:
    bool OpenSocket();
    void CloseSocket();
    void Deliver(const sockaddr_in& from, const char* bytes, size_t count);
    // Ends the thread: its wait for a datagram woken by m_wake, which stays readable
    // until the thread has ended, so that a wait begun after the wake ends at once too.
    void EndThread();

    // Readable while a stop is under way (an eventfd; -1 when none could be made,
    // and a stop then waits out the receive slice).
    int m_wake = -1;
    std::atomic<int> m_nReceiveSlice;

    // Used by the listening thread only, and by StopListen once it has ended.
    int m_socket = -1;
    std::atomic<int> m_nPort{kDefaultPort};
    std::atomic<in_addr_t> m_bindAddress{htonl(INADDR_ANY)};
    std::atomic<CPanelWatcher*> m_pWatcher{nullptr};
    CAnnouncementSenders m_senders;
};

class CPanelWatcher : public CKSObject {
public:
    static constexpr int kSlots = 255;
    static constexpr DWORD kDefaultSocketPort = 4321;
    static constexpr int kListenPause = 500;
    static constexpr DWORD kDefaultSlotPause = 5;

    // The links are the caller's. Reads the TCP port of networked panels
    // ("SocketPort") and the announcement settings from the registry.
    CPanelWatcher(CHostTransferInterface* standard, CHostTransferInterface* highSpeed);
    ~CPanelWatcher() override;

    void StartWatch();
    // Returns once both threads have ended: at most one ping of a serial link and
    // one receive slice of the listener.
    void StopWatch();
    void SuspendWatch() { m_bSuspended = true; }
    // The wait after each slot of a pass (a pass visits all 255), in ms.
    void SetSlotPause(DWORD ms) { m_dwSlotPause = ms; }
    void ResumeWatch();
    bool IsSuspended() const { return m_bSuspended; }

    void AddToWatch(BYTE id, PanelWatchCallback callback, void* user, SWatch::SEND_METHOD method);
    void RemoveFromWatch(BYTE id);
    bool IsWatched(BYTE id);
    DWORD GetWatchCount();
    DWORD GetSocketPort() const { return m_dwSocketPort; }
    // The TCP port of the networked panels for this session, in place of "SocketPort".
    void SetSocketPort(DWORD port) { m_dwSocketPort = port; }
    WORD GetRefCount(BYTE id);

    // The lowest id not watched; 0 when all are.
    BYTE GetAvailableId();
    // Every id not watched, and `keep` in any case, in rising order.
    void GetAllAvailableIds(CStringArray& ids, BYTE keep);

    // Asks now, without the cache: nonzero when the panel is reachable.
    int IsConnected(BYTE id);
    // Nonzero for a networked panel, with its address (empty before an announcement).
    int GetPanelsIPAddress(BYTE id, CString& address);
    // The address a person gave for a networked panel, held for as long as a command
    // holds the panel: announcements from other senders are then logged and ignored.
    void PinAddress(BYTE id, const CString& address);
    void ReleaseAddress(BYTE id);
    SWatch::SEND_METHOD GetMethodOfSending(BYTE id);

    void SetPortName(const CString& name);
    void SetFastPortName(const CString& name);
    void OpenPort(SWatch::SEND_METHOD method);
    void ClosePort(SWatch::SEND_METHOD method);

    // An announcement from the listener; always nonzero.
    int DetectedNet(std::unique_ptr<BC_INFO> info);

    // The announcement listener, for its settings (port, bind address, senders).
    CSockListenThread& Listener() { return m_listener; }

private:
    void WatcherThread();
    // Polls one slot; the caller has checked it is watched.
    void PollSlot(int slot);
    // Waits up to ms on the stop event; true when it was signalled.
    bool StopAsked(DWORD ms);
    SWatch* Slot(BYTE id) { return id == 0 ? nullptr : &m_Panels[id - 1]; }
    CHostTransferInterface* Link(SWatch::SEND_METHOD method) const;
    void ReadSettings();
    // Every change of a panel's address is logged: it decides where transfers go.
    static void SetAddress(SWatch& slot, BYTE id, const CString& address, const char* why);

    std::array<SWatch, kSlots> m_Panels;
    CHostTransferInterface* m_pStandard;
    CHostTransferInterface* m_pHighSpeed;
    std::atomic<bool> m_bSuspended{false};
    std::thread m_thread;
    CEvent m_stop;
    // The port names and their changed flags: the watcher thread and the caller meet here.
    std::mutex m_portLock;
    CString m_strPortName;
    CString m_strFastPortName;
    bool m_bPortNameChanged = false;
    bool m_bFastPortNameChanged = false;
    CSockListenThread m_listener;
    DWORD m_dwSocketPort = kDefaultSocketPort;
    std::atomic<DWORD> m_dwSlotPause{kDefaultSlotPause};
};
