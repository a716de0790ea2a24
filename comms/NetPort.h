// CNetPort: a polled network (ARCNET) port over the card's driver, with a receive
// thread that queues incoming packets and a poll thread that polls each station of
// the poll list, sends queued writes and matches replies by block id. The driver is
// reached through IArcnetDevice; a machine without the card has none.
#pragma once

#include "comms/ComObject.h"
#include "comms/Combuf.h"
#include "toolmere/KSMutex.h"
#include "toolmere/WinThreadPlus.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CCommsStats;
class CPollListItem;
class CPollProperties;
class CTimeoutOnlyProperties;
class CNetworkProtocol;
class CNetPort;

// Device control codes of the card's driver.
enum : DWORD {
    IOCTL_ARC_CONFIGURE = 0x9C402400,
    IOCTL_ARC_TRANSMIT = 0x9C402404,
    IOCTL_ARC_RECEIVE = 0x9C402408,
    IOCTL_ARC_TX_STATUS = 0x9C40240C,
    IOCTL_ARC_SET_RX_EVENT = 0x9C402418,
    IOCTL_ARC_CLEAR_RX_EVENT = 0x9C40241C,
    IOCTL_ARC_SET_TX_EVENT = 0x9C402420,
    IOCTL_ARC_CLEAR_TX_EVENT = 0x9C402424,
    IOCTL_ARC_END_TRANSMIT = 0x9C402428,
};

// System error numbers the driver answers with.
enum : DWORD { ARC_ERROR_NOT_SUPPORTED = 50, ARC_ERROR_BUSY = 170 };

// Record sizes and offsets of the driver interface (little-endian 32-bit words).
enum : int {
    ARC_CONFIG_SIZE = 12,
    ARC_DATA_SIZE = 508,
    ARC_TRANSMIT_SIZE = 516,  // station, length, data
    ARC_RECEIVE_SIZE = 524,   // source, compared station, length, data, packets waiting
    ARC_STATUS_SIZE = 36,
    ARC_STATUS_ACK_OFFSET = 24,
};

// The card's driver. An event argument is a CEvent* that the driver sets when a
// transmit ends or packets wait.
class IArcnetDevice {
public:
    virtual ~IArcnetDevice() = default;
    // False with a system error number in `error`.
    virtual bool IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& error) = 0;
};

// Opens the driver's device; null with a system error number when there is none.
using ArcnetDeviceOpener = std::function<std::unique_ptr<IArcnetDevice>(DWORD& error)>;

class CReceiveThread : public CWinThreadPlus {
public:
    explicit CReceiveThread(CNetPort* port) : m_pPort(port) {}
    ~CReceiveThread() override { StopThread(); }

protected:
    void Run() override;

private:
    CNetPort* m_pPort;
    bool m_bCloseSeen = false;
    CKSMutex m_PacketListMutex{"ARCKSPacketListMutex"};
};

class CPollThread : public CWinThreadPlus {
public:
    CPollThread(CNetPort* port, DWORD timeoutMs);
    ~CPollThread() override { StopThread(); }

protected:
    void Run() override;

private:
    void TakeReplies();
    void MarkTimeouts();
    void SendPolls();
    void SendWrites();
    void AddCycleTime(ULONGLONG cycleStart);

    CNetPort* m_pPort;
    // Named locks belong to one thread each; this thread has its own.
    CKSMutex m_PollListMutex{"ARCKSPollListMutex"};
    CKSMutex m_WriteListMutex{"ARCKSWriteListMutex"};
    CKSMutex m_PacketListMutex{"ARCKSPacketListMutex"};
    CCombuf m_TxFrame;
    CCombuf m_RxFrame;
    DWORD m_dwTimeout;
};

class CNetPort : public CComObject {
    friend class CReceiveThread;
    friend class CPollThread;

public:
    enum : int { MAX_PACKETS = 100, ACK_WAIT_MS = 840 };

    CNetPort(const CPollProperties* poll, const CTimeoutOnlyProperties* timeout, CCommsStats* stats, int node,
             CProtocol* owner);
    // Closes a device still open; the owner calls Close first to stop the threads.
    ~CNetPort() override;

    DWORD Open() override;
    DWORD Close() override;
    DWORD Init() override { return 0; }
    DWORD Hangup() override { return 0; }
    DWORD Clear() override;
    using CComObject::Read;
    using CComObject::Write;

    // The oldest received packet: 0, 2001 when none waits, 1107 when not open.
    DWORD Read(CCombuf* frame);
    // 0, 1200, 1201, 1204 or 2001.
    DWORD Write(BYTE station, CCombuf* frame, CCommsStats* stats, BOOL waitForAck);

    // Queues a write item (owned by the port from now on) that the poll thread sends once.
    void AddWriteItem(CPollListItem* item);
    int GetPacketCount();
    BYTE GetLastSource() const { return m_byLastSource; }

    // Where Open finds the driver; the default knows no card. Tests install a fake.
    static void SetDeviceOpener(ArcnetDeviceOpener opener);

private:
    DWORD ReadPacket(CCombuf* frame, CKSMutex& lock);
    bool Io(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& error);
    bool RegisterEvent(DWORD code, CEvent* event);
    // The receive thread's work on one signalled receive event.
    void TakePackets(CKSMutex& lock);
    void EndFailedTransmit();

    std::unique_ptr<IArcnetDevice> m_pDevice;
    std::unique_ptr<CEvent> m_pTxEvent;
    std::unique_ptr<CEvent> m_pRxEvent;
    std::unique_ptr<CEvent> m_pCloseEvent;
    std::unique_ptr<CReceiveThread> m_pReceiveThread;
    std::unique_ptr<CPollThread> m_pPollThread;
    CCommsStats* m_pStatistics;
    int m_nNode;
    const CPollProperties* m_pPollProperties;
    const CTimeoutOnlyProperties* m_pTimeoutProperties;
    CNetworkProtocol* m_pNetworkOwner = nullptr;
    CKSMutex m_PollListMutex{"ARCKSPollListMutex"};
    CKSMutex m_WriteListMutex{"ARCKSWriteListMutex"};
    CKSMutex m_PacketListMutex{"ARCKSPacketListMutex"};
    std::vector<std::unique_ptr<CPollListItem>> m_WriteList;
    std::atomic<BYTE> m_byLastSource{0};
    std::deque<CByteArray> m_PacketList;
    std::mutex m_transmitLock;
};
