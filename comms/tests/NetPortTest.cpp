// The ARCNET port against a fake card driver: opening, the configuration record,
// packets kept or dropped, transmit results and the poll thread's cycles.
#include "comms/NetPort.h"

#include "comms/ComBlock.h"
#include "comms/CommsStats.h"
#include "comms/Protocol.h"
#include "PortTestSupport.h"
#include "sheetwork/NetworkProperties.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the ARCNET port against a driver held in memory. The fixture's opener gives an opening port
// a new fake and keeps a raw pointer to it, through which a test chooses how transmits end and
// delivers packets. Delivered records wait in the fake until the port fetches them after its
// receive event; kept replies then reach the protocol double on the poll thread. Because the port
// works on threads of its own, tests wait for byte totals, packet counts or item states before
// they check the rest.
struct SentPacket {
    DWORD station;
    std::vector<BYTE> data;
};

// The card's driver as the port sees it; the test decides how transmits end.
class FakeArcnet : public IArcnetDevice {
public:
    enum class Transmit { Completes, Busy, Fails, NeverEnds };

    // Holds the lock for the whole call, so OnTransmit and OnReceive run with it held and must not
    // take it again: the mutex is not recursive.
    bool IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& error) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        error = 0;
        switch (code) {
        case IOCTL_ARC_CONFIGURE:
            config.assign(static_cast<const BYTE*>(in), static_cast<const BYTE*>(in) + inSize);
            return true;
        // The input buffer holds the address of the event, not the event itself, so exactly one
        // pointer is copied out. The fake borrows the event and never deletes it.
        case IOCTL_ARC_SET_TX_EVENT: std::memcpy(&m_tx, in, sizeof m_tx); return true;
        case IOCTL_ARC_SET_RX_EVENT: std::memcpy(&m_rx, in, sizeof m_rx); return true;
        case IOCTL_ARC_CLEAR_TX_EVENT:
        case IOCTL_ARC_CLEAR_RX_EVENT: return true;
        case IOCTL_ARC_TRANSMIT: return OnTransmit(static_cast<const BYTE*>(in), error);
        case IOCTL_ARC_TX_STATUS:
            std::memset(out, 0, outSize);
            // The count goes up on every read, also when no acknowledgement is due. With
            // ackAfterStatusReads at 3, reads one and two answer zeroes and the third sets the
            // byte.
            if (++statusReads >= ackAfterStatusReads && ackAfterStatusReads > 0)
                static_cast<BYTE*>(out)[ARC_STATUS_ACK_OFFSET] = 1;
            return true;
        case IOCTL_ARC_END_TRANSMIT: ++endTransmits; return true;
        case IOCTL_ARC_RECEIVE: return OnReceive(static_cast<BYTE*>(out));
        default: error = 1; return false;
        }
    }

    // Queues packets as one batch and tells the port.
    void Deliver(const std::vector<std::pair<DWORD, std::vector<BYTE>>>& packets, BYTE source = 0x21)
    {
        // Held until the event is set, so the port cannot fetch part of a batch. A batch gives one
        // signal however many packets it has; the port must go on fetching after it.
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& [station, data] : packets) {
            // Record layout: source in byte 0, station at 4, length at 8, data from 12. The rest
            // stays zero, and OnReceive fills in the waiting count on the way out.
            std::vector<BYTE> record(ARC_RECEIVE_SIZE, 0);
            record[0] = source;
            std::memcpy(&record[4], &station, 4);
            const DWORD length = static_cast<DWORD>(data.size());
            std::memcpy(&record[8], &length, 4);
            std::memcpy(&record[12], data.data(), data.size());
            m_received.push_back(record);
        }
        if (m_rx != nullptr)
            m_rx->SetEvent();
    }

    // True once the port has fetched everything, which does not yet mean that it has processed the
    // last packet. Tests therefore check the byte total as well.
    bool Drained()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received.empty();
    }

    // Returns a copy, so a test can walk the list while the port goes on transmitting.
    std::vector<SentPacket> Sent()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sent;
    }

    // A new fake starts from these defaults, so tests change them after Open, when the fake
    // exists.
    Transmit transmit = Transmit::Completes;
    int ackAfterStatusReads = 0;  // 0: never acknowledged
    int statusReads = 0;
    int endTransmits = 0;
    std::vector<BYTE> config;

private:
    bool OnTransmit(const BYTE* record, DWORD& error)
    {
        // A refused packet is neither recorded nor signalled, so Sent lists accepted packets only.
        if (transmit == Transmit::Busy || transmit == Transmit::Fails) {
            error = transmit == Transmit::Busy ? static_cast<DWORD>(ARC_ERROR_BUSY) : 31;
            return false;
        }
        SentPacket packet;
        // A transmit record is the station in four bytes, the length in four, then the data from
        // byte 8.
        std::memcpy(&packet.station, record, 4);
        DWORD length = 0;
        std::memcpy(&length, record + 4, 4);
        packet.data.assign(record + 8, record + 8 + length);
        m_sent.push_back(packet);
        // With NeverEnds the packet is recorded but the event stays unset, so the port's wait has
        // to run out.
        if (transmit == Transmit::Completes && m_tx != nullptr)
            m_tx->SetEvent();
        return true;
    }

    bool OnReceive(BYTE* out)
    {
        std::memset(out, 0, ARC_RECEIVE_SIZE);
        // An empty queue is a success with a zeroed record; its waiting count of 0 tells the port
        // to stop fetching.
        if (m_received.empty())
            return true;
        std::memcpy(out, m_received.front().data(), ARC_RECEIVE_SIZE);
        // Taken before the pop, so it includes the packet being handed over: three queued packets
        // report 3, 2 and 1.
        const DWORD waiting = static_cast<DWORD>(m_received.size());
        std::memcpy(out + 520, &waiting, 4);
        m_received.pop_front();
        return true;
    }

    std::mutex m_lock;
    CEvent* m_tx = nullptr;
    CEvent* m_rx = nullptr;
    std::deque<std::vector<BYTE>> m_received;
    std::vector<SentPacket> m_sent;
};

// Replies carry the block id in their first byte and data after it; requests are
// the code and the block id.
class PolledProtocol : public CNetworkProtocol {
public:
    DWORD GetBlockIdFromPacket(const CCombuf* frame) override
    {
        // Counted before the hold, so a test can see that the poll thread has arrived here while
        // it is still held.
        ++repliesSeen;
        while (holdPollThread)
            std::this_thread::sleep_for(1ms);
        return frame->GetSize() > 0 ? frame->GetAt(0) : 0;
    }
    // Skips the id byte: a reply of 1, 0xAA, 0xBB stores 0xAA, 0xBB.
    DWORD GetDataOffsetInPacket() override { return 1; }
    DWORD FormatTxMessage(CCombuf* frame, CPollListItem* item, BYTE code) override
    {
        // Empties the frame first, so nothing from an earlier request goes out with this one.
        frame->SetSize(0);
        frame->Add(code);
        frame->Add(static_cast<BYTE>(item->m_dwBlockId));
        return 0;
    }
    std::atomic<int> repliesSeen{0};
    // Keeps the poll thread inside the reply it is reading, so the list stays full.
    std::atomic<bool> holdPollThread{false};
};

class NetPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_timeout.m_Timeout = 1000;
        CNetPort::SetDeviceOpener([this](DWORD&) {
            auto device = std::make_unique<FakeArcnet>();
            // The port takes ownership of the fake, so this pointer is good only while that port
            // keeps its device.
            m_device = device.get();
            return device;
        });
    }
    // The opener captures this fixture and must not outlive it.
    void TearDown() override { CNetPort::SetDeviceOpener(nullptr); }

    // Packets the port kept: those the poll thread read plus those still queued.
    int Kept(CNetPort& port) { return m_owner.repliesSeen + port.GetPacketCount(); }

    // Declared first, so the private folder exists before the other members are built and goes
    // after them.
    ScopedRegistry m_registry;
    FakeArcnet* m_device = nullptr;
    CPollProperties m_poll;
    CTimeoutOnlyProperties m_timeout;
    CCommsStats m_stats;
    PolledProtocol m_owner;
};

TEST(NetPortWithoutCard, OpenAnswersHardwareProblem)
{
    CNetPort::SetDeviceOpener(nullptr);
    CCommsStats stats;
    CNetPort port(nullptr, nullptr, &stats, 0, nullptr);
    // The missing card decides the result even though the owner is null too.
    EXPECT_EQ(port.Open(), COM_PORT_HARDWARE_PROBLEM);
    EXPECT_FALSE(port.IsConnected());
    CCombuf frame;
    EXPECT_EQ(port.Read(&frame), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(port.Clear(), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(port.Close(), COMMS_NO_ERROR);
}

TEST_F(NetPortTest, OwnerMustBeANetworkProtocol)
{
    CSerialProtocol serial;
    CNetPort port(&m_poll, &m_timeout, &m_stats, 0, &serial);
    EXPECT_EQ(port.Open(), COM_PORT_INIT_FAILED);
}

TEST_F(NetPortTest, ConfigurationRecordCarriesTheNode)
{
    struct Case {
        int node;
        std::vector<BYTE> record;
    };
    // The node's low byte lands in byte 6, and byte 8 is 1 for a node other than 0. Node 0x1FE
    // therefore writes 0xFE and loses its high bit.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 1}},
        {5, {0, 0, 0, 0, 0, 24, 5, 0, 1, 0, 0, 1}},
        {0x1FE, {0, 0, 0, 0, 0, 24, 0xFE, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        CNetPort port(&m_poll, &m_timeout, &m_stats, c.node, &m_owner);
        ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
        EXPECT_EQ(port.Open(), COMMS_NO_ERROR) << "already open";
        EXPECT_EQ(m_device->config, c.record) << c.node;
        EXPECT_EQ(port.Clear(), COMMS_NO_ERROR);
        EXPECT_EQ(port.Close(), COMMS_NO_ERROR);
    }
}

TEST_F(NetPortTest, PacketsForOtherStationsAreDroppedButCounted)
{
    struct Case {
        int node;
        int kept;
    };
    for (const Case& c : {Case{5, 1}, Case{0, 2}}) {
        // The owner is shared by both rounds, so its count must start again or Kept would include
        // the first round.
        m_owner.repliesSeen = 0;
        CCommsStats stats;
        CNetPort port(&m_poll, &m_timeout, &stats, c.node, &m_owner);
        ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
        m_device->Deliver({{5, {1, 2, 3}}, {6, {4, 5}}});
        // Both packets count, 3 + 2 = 5 bytes, whether kept or not. Waiting for the total first
        // makes sure the packet for station 6 has been seen before Kept is judged.
        ASSERT_TRUE(WaitUntil([&] { return stats.GetTotalBytesIn() == 5u; }));
        EXPECT_TRUE(WaitUntil([&] { return Kept(port) == c.kept; })) << c.node;
        EXPECT_EQ(port.GetLastSource(), 0x21);
        port.Close();
    }
}

TEST_F(NetPortTest, AFullPacketListDropsTheNextPacket)
{
    CNetPort port(&m_poll, &m_timeout, &m_stats, 0, &m_owner);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    m_owner.holdPollThread = true;
    // This packet parks the poll thread inside GetBlockIdFromPacket; from then on the list can
    // only grow.
    m_device->Deliver({{0, {0x7F, 0x01}}});
    ASSERT_TRUE(WaitUntil([&] { return m_owner.repliesSeen == 1; }));  // the poll thread reads no more
    std::vector<std::pair<DWORD, std::vector<BYTE>>> packets(101, {0, {0x7F, 0x01}});
    m_device->Deliver(packets);
    // The total is (1 + 101) packets of 2 bytes, 204, so the dropped packet counts too. The list
    // holds 100 of the 101, and the packet being read is not among them.
    ASSERT_TRUE(WaitUntil([&] { return m_device->Drained() && m_stats.GetTotalBytesIn() == 204u; }));
    EXPECT_EQ(port.GetPacketCount(), 100);
    // Released before Close, because the poll thread cannot leave its loop while the flag is set.
    m_owner.holdPollThread = false;
    port.Close();
    EXPECT_EQ(port.GetPacketCount(), 0) << "Close empties the list";
}

TEST_F(NetPortTest, TransmitResults)
{
    struct Case {
        const char* what;
        FakeArcnet::Transmit transmit;
        int ackAfter;
        BOOL waitForAck;
        DWORD result;
        int endTransmits;
        DWORD bytesOut;
    };
    // Bytes count once the driver accepts the packet, even if the acknowledgement or the end of
    // the transmit never comes. Those two cases also end the transmit at the driver; a refused
    // packet does neither.
    const Case cases[] = {
        {"sent", FakeArcnet::Transmit::Completes, 0, FALSE, COMMS_NO_ERROR, 0, 3},
        {"acknowledged", FakeArcnet::Transmit::Completes, 3, TRUE, COMMS_NO_ERROR, 0, 3},
        {"never acknowledged", FakeArcnet::Transmit::Completes, 0, TRUE, NET_PORT_ACK_TIMEOUT, 1, 3},
        {"transmit never ends", FakeArcnet::Transmit::NeverEnds, 0, FALSE, PROTOCOL_TIMEOUT, 1, 3},
        {"transmitter busy", FakeArcnet::Transmit::Busy, 0, FALSE, NET_PORT_BLOCK_NOT_SENT, 0, 0},
        {"driver error", FakeArcnet::Transmit::Fails, 0, FALSE, NET_PORT_UNKNOWN_ERROR, 0, 0},
    };
    for (const Case& c : cases) {
        CCommsStats stats;
        CNetPort port(&m_poll, &m_timeout, &stats, 0, &m_owner);
        ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
        m_device->transmit = c.transmit;
        m_device->ackAfterStatusReads = c.ackAfter;
        CCombuf frame;
        frame = "abc";
        EXPECT_EQ(port.Write(9, &frame, &stats, c.waitForAck), c.result) << c.what;
        EXPECT_EQ(m_device->endTransmits, c.endTransmits) << c.what;
        EXPECT_EQ(stats.GetTotalBytesOut(), c.bytesOut) << c.what;
        port.Close();
    }
}

TEST_F(NetPortTest, FrameLongerThanTheRecordIsRefused)
{
    CNetPort port(&m_poll, &m_timeout, &m_stats, 0, &m_owner);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    CCombuf frame;
    frame.SetSize(ARC_DATA_SIZE + 1);
    EXPECT_EQ(port.Write(1, &frame, &m_stats, FALSE), NET_PORT_UNKNOWN_ERROR);
    // A driver error gives the same result code, so the empty list is what shows that the frame
    // never reached the driver.
    EXPECT_TRUE(m_device->Sent().empty());
    port.Close();
}

// The items as the poll thread leaves them, read under the list's lock.
struct ItemState {
    BOOL valid;
    DWORD status;
    std::vector<BYTE> data;
};

ItemState StateOf(CPollListItem* item)
{
    // The mutex is found by its name, which must match the one the poll list uses, or this copy
    // would not be guarded.
    CKSMutex lock("ARCKSPollListMutex");
    lock.Lock();
    ItemState state{item->m_bDataValid, item->m_dwStatus, commstest::Of(item->m_Data)};
    lock.Unlock();
    return state;
}

TEST_F(NetPortTest, PollThreadPollsMatchesRepliesAndTimesOutSilentStations)
{
    // The first argument is the block id that a reply is matched by, the second the station
    // polled.
    CPollListItem* answering = m_poll.AddItem(1, 3);
    CPollListItem* silent = m_poll.AddItem(2, 4);
    CNetPort port(&m_poll, &m_timeout, &m_stats, 0, &m_owner);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    auto* write = new CPollListItem;
    write->m_dwBlockId = 9;
    write->m_byStation = 7;
    port.AddWriteItem(write);

    // Counts poll requests to one station: two bytes, the first being 17. Writes start with 18 and
    // are left out.
    auto polled = [&](DWORD station) {
        int count = 0;
        for (const SentPacket& p : m_device->Sent())
            count += p.station == station && p.data.size() == 2 && p.data[0] == 17;
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return polled(3) >= 1 && polled(4) >= 1; }));
    // Sent only after both stations were polled, so the item is already waiting. Id 1 picks the
    // answering item, and node 0 keeps a packet for any station.
    m_device->Deliver({{0, {1, 0xAA, 0xBB}}});
    ASSERT_TRUE(WaitUntil([&] { return StateOf(answering).valid == TRUE; }));
    EXPECT_EQ(StateOf(answering).data, (std::vector<BYTE>{0xAA, 0xBB}));
    EXPECT_EQ(StateOf(answering).status, COMMS_NO_ERROR);
    ASSERT_TRUE(WaitUntil([&] { return StateOf(silent).status == PROTOCOL_TIMEOUT; }));
    EXPECT_FALSE(StateOf(silent).valid);

    // Gives a write item that stayed in the list time to be sent again and push the count past 1.
    ASSERT_TRUE(WaitUntil([&] { return polled(3) >= 3; }));  // several cycles later
    int writes = 0;
    for (const SentPacket& p : m_device->Sent())
        writes += p.station == 7 && p.data == std::vector<BYTE>{18, 9};
    EXPECT_EQ(writes, 1) << "a write item goes once";
    EXPECT_TRUE(StateOf(answering).valid) << "replied within the time-out";

    const auto start = std::chrono::steady_clock::now();
    port.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
