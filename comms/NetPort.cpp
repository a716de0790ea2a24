// CNetPort and its receive and poll threads. Waits on the driver's events are cut
// into short slices so that Close ends both threads within a bounded time.
#include "comms/NetPort.h"

#include "comms/ComBlock.h"
#include "comms/CommsStats.h"
#include "comms/Protocol.h"
#include "sheetwork/NetworkProperties.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A static inside a function is built on first use, so an opener can be installed even while other
// globals are still being constructed.
ArcnetDeviceOpener& Opener()
{
    static ArcnetDeviceOpener opener;
    return opener;
}

std::mutex& OpenerLock()
{
    static std::mutex lock;
    return lock;
}

// A machine without the card: the device path does not exist.
std::unique_ptr<IArcnetDevice> NoDevice(DWORD& error)
{
    error = 2;
    return nullptr;
}

// Time in 100-nanosecond steps since 1601; the constant is the distance from 1601 to 1970 in those
// steps. It follows the wall clock and can jump when that is set.
ULONGLONG FileTimeNow()
{
    using namespace std::chrono;
    const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return static_cast<ULONGLONG>(since1970) + 116444736000000000ULL;
}

// Milliseconds cut to 32 bits, which wrap after about 49.7 days. Differences taken as DWORD stay
// right across the wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms.
DWORD TickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Lowest byte first, whatever the machine's own order: 508 (0x1FC) becomes FC 01 00 00.
void PutWord(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD GetWord(const BYTE* at)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return at[0] | (DWORD(at[1]) << 8) | (DWORD(at[2]) << 16) | (DWORD(at[3]) << 24);
}

// Holds the lock for a scope, so early returns and exceptions release it too.
class CMutexHold {
public:
    explicit CMutexHold(CKSMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexHold() { m_mutex.Unlock(); }
    CMutexHold(const CMutexHold&) = delete;
    CMutexHold& operator=(const CMutexHold&) = delete;

private:
    CKSMutex& m_mutex;
};

const int kWaitSliceMs = 20;

}  // namespace

void CNetPort::SetDeviceOpener(ArcnetDeviceOpener opener)
{
    std::lock_guard<std::mutex> guard(OpenerLock());
    Opener() = std::move(opener);
}

CNetPort::CNetPort(const CPollProperties* poll, const CTimeoutOnlyProperties* timeout, CCommsStats* stats, int node,
                   CProtocol* owner)
    : CComObject(0, owner),
      m_pStatistics(stats),
      m_nNode(node),
      m_pPollProperties(poll),
      m_pTimeoutProperties(timeout)
{
}

CNetPort::~CNetPort()
{
    // Close returns at once when the port is not connected, yet an Open that failed after getting
    // the device leaves it in m_pDevice; the reset below covers that case.
    Close();
    m_pDevice.reset();
}

bool CNetPort::Io(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& error)
{
    // Preset for the case of no device, where IoControl is not called.
    error = 6;  // an invalid handle
    return m_pDevice != nullptr && m_pDevice->IoControl(code, in, inSize, out, outSize, error);
}

bool CNetPort::RegisterEvent(DWORD code, CEvent* event)
{
    DWORD error = 0;
    // What the driver receives is the pointer's value, so the event has to live until its clear
    // code has been sent.
    return Io(code, &event, sizeof event, nullptr, 0, error);
}

// The poll thread calls the owner's packet hooks, so only a network protocol (or
// no owner at all) can drive the port.
DWORD CNetPort::Open()
{
    if (m_bConnected)
        return COMMS_NO_ERROR;
    m_pNetworkOwner = dynamic_cast<CNetworkProtocol*>(m_pOwner);
    if (m_pOwner != nullptr && m_pNetworkOwner == nullptr)
        return COM_PORT_INIT_FAILED;
    DWORD error = 0;
    // A device left over from a failed Open is used again.
    if (!m_pDevice) {
        ArcnetDeviceOpener opener;
        {
            std::lock_guard<std::mutex> guard(OpenerLock());
            // The opener is copied under the lock and called outside it, so a slow opener does not
            // hold up SetDeviceOpener.
            opener = Opener();
        }
        m_pDevice = opener ? opener(error) : NoDevice(error);
    }
    if (!m_pDevice) {
        NoteSystemError(static_cast<int>(error));
        return COM_PORT_HARDWARE_PROBLEM;
    }
    const BYTE node = static_cast<BYTE>(m_nNode & 0xFF);
    // The node sits in byte 6 and a flag for a nonzero node in byte 8: node 5 gives 5 and 1. Node
    // 0 gives 0 and 0, and TakePackets then keeps packets for any station.
    const BYTE config[ARC_CONFIG_SIZE] = {0, 0, 0, 0, 0, 24, node, 0, BYTE(m_nNode != 0 ? 1 : 0), 0, 0, 1};
    if (!Io(IOCTL_ARC_CONFIGURE, config, sizeof config, nullptr, 0, error))
        return COM_PORT_INIT_FAILED;
    // Both events reset themselves: a successful wait uses up the signal.
    m_pTxEvent = std::make_unique<CEvent>(FALSE, FALSE);
    if (!RegisterEvent(IOCTL_ARC_SET_TX_EVENT, m_pTxEvent.get())) {
        m_pTxEvent.reset();
        return COM_PORT_INIT_FAILED;
    }
    m_pRxEvent = std::make_unique<CEvent>(FALSE, FALSE);
    if (!RegisterEvent(IOCTL_ARC_SET_RX_EVENT, m_pRxEvent.get())) {
        // The driver already holds the transmit event's pointer, so it is told to let go before
        // the event is destroyed.
        RegisterEvent(IOCTL_ARC_CLEAR_TX_EVENT, m_pTxEvent.get());
        m_pTxEvent.reset();
        m_pRxEvent.reset();
        return COM_PORT_INIT_FAILED;
    }
    // Must exist before the receive thread starts, because its Run uses the event without testing
    // for null.
    m_pCloseEvent = std::make_unique<CEvent>(FALSE, FALSE);
    m_pReceiveThread = std::make_unique<CReceiveThread>(this);
    m_pReceiveThread->SetPause(0);
    m_pReceiveThread->StartThread(1);
    const DWORD timeout = m_pTimeoutProperties != nullptr ? m_pTimeoutProperties->m_Timeout : 1000;
    m_pPollThread = std::make_unique<CPollThread>(this, timeout);
    m_pPollThread->SetPause(100);
    // Set before the poll thread starts, since that thread reads packets through ReadPacket, which
    // refuses while the port is not connected.
    m_bConnected = TRUE;
    m_pPollThread->StartThread(1);
    return COMMS_NO_ERROR;
}

DWORD CNetPort::Close()
{
    if (!m_bConnected)
        return COMMS_NO_ERROR;
    m_pCloseEvent->SetEvent();
    // The threads go before the events they wait on and the device they call.
    m_pPollThread.reset();
    m_pReceiveThread.reset();
    // The driver has to forget both events while the device is still there to be told and before
    // the events are freed.
    RegisterEvent(IOCTL_ARC_CLEAR_TX_EVENT, m_pTxEvent.get());
    RegisterEvent(IOCTL_ARC_CLEAR_RX_EVENT, m_pRxEvent.get());
    m_pDevice.reset();
    m_pTxEvent.reset();
    m_pRxEvent.reset();
    {
        // Only received packets are thrown away. Write items stay in m_WriteList, and those not
        // yet sent go out after the next Open.
        CMutexHold hold(m_PacketListMutex);
        m_PacketList.clear();
    }
    m_pCloseEvent.reset();
    m_bConnected = FALSE;
    return COMMS_NO_ERROR;
}

DWORD CNetPort::Clear() { return m_bConnected ? COMMS_NO_ERROR : COM_PORT_NOT_CONNECTED; }

DWORD CNetPort::Read(CCombuf* frame) { return ReadPacket(frame, m_PacketListMutex); }

// The lock is a parameter because each thread brings its own CKSMutex object of the same name. An
// empty queue is answered at once with PROTOCOL_TIMEOUT and an empty frame; there is no waiting.
DWORD CNetPort::ReadPacket(CCombuf* frame, CKSMutex& lock)
{
    if (!m_bConnected)
        return COM_PORT_NOT_CONNECTED;
    CMutexHold hold(lock);
    if (m_PacketList.empty()) {
        frame->SetSize(0);
        return PROTOCOL_TIMEOUT;
    }
    *frame = m_PacketList.front();
    m_PacketList.pop_front();
    return COMMS_NO_ERROR;
}

int CNetPort::GetPacketCount()
{
    CMutexHold hold(m_PacketListMutex);
    return static_cast<int>(m_PacketList.size());
}

// The item's m_ftLastSend must be 0, or SendWrites takes it as already sent.
void CNetPort::AddWriteItem(CPollListItem* item)
{
    CMutexHold hold(m_WriteListMutex);
    m_WriteList.emplace_back(item);
}

// Both results are ignored, as Write already has an error to return.
void CNetPort::EndFailedTransmit()
{
    BYTE status[ARC_STATUS_SIZE] = {};
    DWORD error = 0;
    Io(IOCTL_ARC_TX_STATUS, nullptr, 0, status, sizeof status, error);
    Io(IOCTL_ARC_END_TRANSMIT, nullptr, 0, nullptr, 0, error);
}

// A frame longer than the record's data area is refused before it reaches the
// driver rather than copied past the record.
DWORD CNetPort::Write(BYTE station, CCombuf* frame, CCommsStats* stats, BOOL waitForAck)
{
    const DWORD length = static_cast<DWORD>(frame->GetSize());
    // 508 bytes fit exactly behind the two leading words (8 + 508 = 516); 509 are refused.
    if (length > ARC_DATA_SIZE)
        return NET_PORT_UNKNOWN_ERROR;
    BYTE record[ARC_TRANSMIT_SIZE] = {};
    PutWord(record, station);
    PutWord(record + 4, length);
    if (length > 0)
        std::memcpy(record + 8, frame->GetData(), length);
    // One transmit at a time: the card has one transmitter and one transmit event,
    // and the poll thread and the owner may both send.
    std::lock_guard<std::mutex> transmitting(m_transmitLock);
    DWORD error = 0;
    if (!Io(IOCTL_ARC_TRANSMIT, record, sizeof record, nullptr, 0, error)) {
        // A busy card is not tried again here: after a short pause, the caller learns that the
        // block was not sent and decides for itself. No bytes are counted in this case.
        if (error != ARC_ERROR_BUSY)
            return NET_PORT_UNKNOWN_ERROR;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return NET_PORT_BLOCK_NOT_SENT;
    }
    // The acknowledgement window runs from here, not from the end of the transmit: if the event
    // takes 300 ms, about 540 of the 840 ms remain.
    const DWORD t0 = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DWORD result = COMMS_NO_ERROR;
    if (!m_pTxEvent || !m_pTxEvent->Lock(ACK_WAIT_MS)) {
        result = m_pTxEvent ? PROTOCOL_TIMEOUT : NET_PORT_UNKNOWN_ERROR;
    } else if (waitForAck) {
        // Failure is assumed until a status record shows a nonzero acknowledgement word.
        result = NET_PORT_ACK_TIMEOUT;
        BYTE status[ARC_STATUS_SIZE] = {};
        while (static_cast<DWORD>(TickCount() - t0) < ACK_WAIT_MS) {
            if (Io(IOCTL_ARC_TX_STATUS, nullptr, 0, status, sizeof status, error) &&
                GetWord(status + ARC_STATUS_ACK_OFFSET) != 0) {
                result = COMMS_NO_ERROR;
                break;
            }
        }
    }
    if (result != COMMS_NO_ERROR)
        EndFailedTransmit();
    // Removes a signal that arrived after the wait had given up, which the next transmit would
    // otherwise take for its own.
    if (m_pTxEvent)
        m_pTxEvent->ResetEvent();
    // Counted even after a timeout, since the driver had accepted the record.
    if (stats != nullptr)
        stats->AddBytesOut(length);
    return result;
}

// Takes every packet the driver holds. A length the driver reports beyond the
// record's data area is cut to it.
void CNetPort::TakePackets(CKSMutex& lock)
{
    // Source at 0, station at 4, length at 8, data from 12, and the number of packets waiting at
    // 520 (12 + 508). That number includes the packet in the record, so 0 means the record holds
    // none.
    BYTE record[ARC_RECEIVE_SIZE] = {};
    DWORD error = 0;
    if (!Io(IOCTL_ARC_RECEIVE, nullptr, 0, record, sizeof record, error))
        return;
    // Reset before the packets are taken, not after, so that one arriving meanwhile can still wake
    // the next wait.
    if (GetWord(record + 520) <= 1)
        m_pRxEvent->ResetEvent();
    while (GetWord(record + 520) != 0) {
        const DWORD length = std::min<DWORD>(GetWord(record + 8), ARC_DATA_SIZE);
        if (m_pStatistics != nullptr)
            m_pStatistics->AddBytesIn(length);
        // Bytes for other stations have been counted above, but their packets are not queued.
        const bool forUs = m_nNode == 0 || static_cast<DWORD>(m_nNode) == GetWord(record + 4);
        if (forUs) {
            CMutexHold hold(lock);
            // With 100 packets queued, the new one is dropped and the older ones are kept;
            // m_byLastSource then stays unchanged too.
            if (m_PacketList.size() < MAX_PACKETS) {
                CByteArray packet;
                packet.SetSize(static_cast<INT_PTR>(length));
                if (length > 0)
                    std::memcpy(packet.GetData(), record + 12, length);
                m_PacketList.push_back(std::move(packet));
                m_byLastSource = record[0];
            }
        }
        // Clears the old waiting count as well, so an answer that fills in nothing ends the loop.
        std::memset(record, 0, sizeof record);
        if (!Io(IOCTL_ARC_RECEIVE, nullptr, 0, record, sizeof record, error))
            return;
    }
}

void CReceiveThread::Run()
{
    while (!ShouldTerminate()) {
        CSingleLock* work = NotifyWorking();
        if (m_pPort == nullptr) {
            NotifyFinishedWork(work);
            ThreadSleep(1);
            continue;
        }
        if (!m_bCloseSeen) {
            // The close event resets itself, so this wait sees it only once; m_bCloseSeen
            // remembers it, and from then on the thread leaves the port alone until it is stopped.
            if (m_pPort->m_pCloseEvent->Lock(0))
                m_bCloseSeen = true;
            else if (m_pPort->m_pRxEvent->Lock(kWaitSliceMs))
                m_pPort->TakePackets(m_PacketListMutex);
        }
        NotifyFinishedWork(work);
        ThreadSleep(m_bCloseSeen ? kWaitSliceMs : -1);
    }
}

CPollThread::CPollThread(CNetPort* port, DWORD timeoutMs) : m_pPort(port), m_dwTimeout(timeoutMs)
{
    // Without an owner to format it, m_TxFrame goes out at this size.
    m_TxFrame.SetSize(253);
    m_RxFrame.SetSize(253);
}

void CPollThread::TakeReplies()
{
    CNetworkProtocol* owner = m_pPort->m_pNetworkOwner;
    CPollProperties* poll = const_cast<CPollProperties*>(m_pPort->m_pPollProperties);
    while (m_pPort->ReadPacket(&m_RxFrame, m_PacketListMutex) == COMMS_NO_ERROR) {
        // Even with no poll list the queue is emptied, or it would fill up and block newer
        // packets.
        if (poll == nullptr)
            continue;
        const DWORD blockId = owner != nullptr ? owner->GetBlockIdFromPacket(&m_RxFrame) : 0;
        const int offset = owner != nullptr ? static_cast<int>(owner->GetDataOffsetInPacket()) : 0;
        CMutexHold hold(m_PollListMutex);
        // The search does not stop at a match: every item with this block id gets the reply.
        for (INT_PTR i = 0; i < poll->m_PollList.GetSize(); ++i) {
            CPollListItem* item = poll->m_PollList[i];
            if (item->m_dwBlockId != blockId)
                continue;
            item->m_ftLastReply = FileTimeNow();
            item->m_bDataValid = TRUE;
            item->m_dwStatus = COMMS_NO_ERROR;
            // Emptied first, so a packet with nothing behind its header leaves no old data in the
            // item.
            item->m_Data.SetSize(0);
            if (offset < m_RxFrame.GetSize())
                m_RxFrame.GetDataSegment(&item->m_Data, offset, -1);
        }
    }
}

void CPollThread::MarkTimeouts()
{
    CPollProperties* poll = const_cast<CPollProperties*>(m_pPort->m_pPollProperties);
    if (poll == nullptr)
        return;
    // Milliseconds to 100-nanosecond steps: 1000 ms becomes 10,000,000.
    const ULONGLONG limit = static_cast<ULONGLONG>(m_dwTimeout) * 10000ULL;
    CMutexHold hold(m_PollListMutex);
    for (INT_PTR i = 0; i < poll->m_PollList.GetSize(); ++i) {
        CPollListItem* item = poll->m_PollList[i];
        // The first test keeps the unsigned difference from wrapping when the reply is newer. As
        // each poll renews m_ftLastSend, the gap grows while a station is silent: at 1.5 s with a
        // limit of 1 s, the item times out. An item whose m_ftLastReply is 0 is over the limit
        // from its first poll.
        if (item->m_ftLastSend > item->m_ftLastReply && item->m_ftLastSend - item->m_ftLastReply > limit) {
            item->m_bDataValid = FALSE;
            item->m_dwStatus = PROTOCOL_TIMEOUT;
        }
    }
}

void CPollThread::SendPolls()
{
    CNetworkProtocol* owner = m_pPort->m_pNetworkOwner;
    CPollProperties* poll = const_cast<CPollProperties*>(m_pPort->m_pPollProperties);
    if (poll == nullptr)
        return;
    CMutexHold hold(m_PollListMutex);
    for (INT_PTR i = 0; i < poll->m_PollList.GetSize(); ++i) {
        CPollListItem* item = poll->m_PollList[i];
        if (owner != nullptr)
            owner->FormatTxMessage(&m_TxFrame, item, 17);
        // There is no wait for an acknowledgement; a poll that gets lost shows up later in
        // MarkTimeouts.
        const DWORD result = m_pPort->Write(item->m_byStation, &m_TxFrame, m_pPort->m_pStatistics, FALSE);
        // Stamped even when the send failed, so the silence keeps being measured.
        item->m_ftLastSend = FileTimeNow();
        if (result != COMMS_NO_ERROR) {
            item->m_bDataValid = FALSE;
            item->m_dwStatus = result;
        }
    }
}

void CPollThread::SendWrites()
{
    CNetworkProtocol* owner = m_pPort->m_pNetworkOwner;
    CMutexHold hold(m_WriteListMutex);
    for (auto& item : m_pPort->m_WriteList) {
        // A nonzero send time marks the item as done. A failed write is stamped as well, so it is
        // not repeated; its result stays in m_dwStatus.
        if (item->m_ftLastSend != 0)
            continue;
        if (owner != nullptr)
            owner->FormatTxMessage(&m_TxFrame, item.get(), 18);
        const DWORD result = m_pPort->Write(item->m_byStation, &m_TxFrame, m_pPort->m_pStatistics, FALSE);
        item->m_ftLastSend = FileTimeNow();
        item->m_dwStatus = result;
        item->m_bDataValid = TRUE;
    }
}

void CPollThread::AddCycleTime(ULONGLONG cycleStart)
{
    CPollProperties* poll = const_cast<CPollProperties*>(m_pPort->m_pPollProperties);
    if (poll == nullptr)
        return;
    CMutexHold hold(m_PollListMutex);
    if (poll->m_PollList.GetSize() == 0)
        return;
    const ULONGLONG now = FileTimeNow();
    // A clock set back during the cycle counts as no time instead of a huge difference.
    const ULONGLONG elapsed = now > cycleStart ? now - cycleStart : 0;
    // The cycle's time is added to the first item only, in tenths of a millisecond: 250 ms is
    // 2,500,000 steps, which adds 2500.
    poll->m_PollList[0]->m_dwTotalTime += static_cast<DWORD>(static_cast<double>(elapsed) * 0.001);
}

void CPollThread::Run()
{
    m_pPort->Clear();
    while (!ShouldTerminate()) {
        CSingleLock* work = NotifyWorking();
        const ULONGLONG cycleStart = FileTimeNow();
        // Replies come before the timeout check, so an answer that arrived since the last cycle
        // counts before its item is judged.
        TakeReplies();
        MarkTimeouts();
        SendPolls();
        SendWrites();
        AddCycleTime(cycleStart);
        NotifyFinishedWork(work);
        ThreadSleepAfterWork();
    }
}
