// The modem port against a fake telephony service whose call device is a
// pseudo-terminal: opening a line, dialling, taking the call's device, exchanges.
#include "comms/ModemPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "PortTestSupport.h"
#include "sheetwork/SerialProperties.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Stands in for the telephony service: it records what the port asks for and answers with fixed
// handles. The one event it produces by itself is none at all: call states come from the test
// through Post.
class FakeTelephony : public ITelephony {
public:
    LONG Initialize(const char* appName, DWORD& app, DWORD& apiVersion, DWORD& deviceCount,
                    CEvent*& messageEvent) override
    {
        this->appName = appName;
        app = 1;
        apiVersion = 0x00020000;
        // There is one device per entry in mediaModes, so a test sets the number of lines by
        // changing that list.
        deviceCount = static_cast<DWORD>(mediaModes.size());
        // The service keeps ownership of the event. The caller gets a pointer that is good as long
        // as this object lives.
        messageEvent = &m_event;
        return 0;
    }
    LONG NegotiateAPIVersion(DWORD, DWORD, DWORD low, DWORD, DWORD& version) override
    {
        version = low;
        return 0;
    }
    LONG GetDevCapsMediaModes(DWORD, DWORD device, DWORD, DWORD& modes) override
    {
        modes = mediaModes.at(device);
        return 0;
    }
    LONG Open(DWORD, DWORD device, DWORD, DWORD, DWORD, DWORD, DWORD& line) override
    {
        openedDevice = static_cast<int>(device);
        line = 7;
        return 0;
    }
    LONG SetStatusMessages(DWORD, DWORD, DWORD) override { return 0; }
    LONG GetMessage(DWORD, LINEMESSAGE& message) override
    {
        // Post runs on the test's thread while messages may be fetched from another, so the queue
        // is locked on both sides.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_messages.empty())
            return static_cast<LONG>(0x80000048);  // nothing waiting
        message = m_messages.front();
        m_messages.pop_front();
        // Several posts can merge into one signal, because a CEvent resets itself after waking a
        // waiter by default. Signalling again while messages are left keeps the rest from being
        // stranded.
        if (!m_messages.empty())
            m_event.SetEvent();
        return 0;
    }
    LONG MakeCall(DWORD, const char* number, DWORD, DWORD& call) override
    {
        dialled = number;
        call = 99;
        // In TAPI a positive result of making a call is a request number, not an error. The call
        // is still being set up at this point.
        return 99;
    }
    LONG GetCallStatus(DWORD) override { return 0; }
    LONG Drop(DWORD) override
    {
        ++drops;
        return 0;
    }
    LONG Close(DWORD) override
    {
        ++closes;
        return 0;
    }
    LONG Shutdown(DWORD) override { return 0; }
    LONG GetID(DWORD, DWORD call, const char* deviceClass, int& handle) override
    {
        deviceClassAsked = deviceClass;
        // The device is given out for the call handle from MakeCall. Asking with another handle
        // yields -1.
        handle = call == 99 ? callDevice : -1;
        return 0;
    }

    void Post(DWORD call, DWORD state)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        LINEMESSAGE message;
        message.hDevice = call;
        message.dwMessageID = LINE_CALLSTATE;
        message.dwCallbackInstance = 1;
        message.dwParam1 = state;
        // The message is queued before the event is set, so a woken reader finds it.
        m_messages.push_back(message);
        m_event.SetEvent();
    }

    // The first device can't carry data calls. The second has a further bit set beside the
    // data-modem one, so the port has to test the bit: comparing the whole value would miss this
    // line.
    std::vector<DWORD> mediaModes{LINEMEDIAMODE_AUTOMATEDVOICE, LINEMEDIAMODE_DATAMODEM | 4};
    std::string appName;
    std::string dialled;
    std::string deviceClassAsked;
    int openedDevice = -1;
    int callDevice = -1;
    int drops = 0;
    int closes = 0;

private:
    std::mutex m_lock;
    CEvent m_event;
    std::deque<LINEMESSAGE> m_messages;
};

class ModemPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_telephony = std::make_shared<FakeTelephony>();
        // The service is shared by the whole CTapiLine class, so it must be in place before a test
        // opens its port.
        CTapiLine::SetTelephony(m_telephony);
        m_timing.m_Timeout = 200;
    }
    // Without this the fake would stay installed for tests that run later.
    void TearDown() override { CTapiLine::SetTelephony(nullptr); }

    ScopedRegistry m_registry;
    std::shared_ptr<FakeTelephony> m_telephony;
    // The ports get the addresses of these objects. They are locals of the test bodies and so are
    // gone before the fixture is destroyed.
    CPortProperties m_portSettings;
    CFlowProperties m_flow;
    CTimingProperties m_timing;
    CCommsStats m_stats;
};

TEST(ModemWithoutTelephony, EveryStepIsUnavailable)
{
    // This test has no fixture, so it clears the service itself and doesn't depend on which tests
    // ran before.
    CTapiLine::SetTelephony(nullptr);
    CPortProperties port;
    CFlowProperties flow;
    CTimingProperties timing;
    CModemPort modem(&port, &flow, &timing, nullptr);
    EXPECT_EQ(modem.Open(), LINEERR_OPERATIONUNAVAIL);
    CCombuf frame;
    frame = "AT";
    CCommsStats stats;
    EXPECT_EQ(modem.Write(&frame, &stats), COM_PORT_NOT_CONNECTED);
    // Closing must succeed even though Open failed and there is nothing to release.
    EXPECT_EQ(modem.Close(), COMMS_NO_ERROR);
}

TEST_F(ModemPortTest, NoLineForDataModemCalls)
{
    m_telephony->mediaModes = {LINEMEDIAMODE_AUTOMATEDVOICE};
    CModemPort modem(&m_portSettings, &m_flow, &m_timing, nullptr);
    EXPECT_EQ(modem.Open(), LINEERR_BADDEVICEID);
    EXPECT_FALSE(modem.GetLine().IsOpen());
}

TEST_F(ModemPortTest, EmptyNumberDialsNothing)
{
    // The telephone number in the settings was never set. Init then succeeds without a call, and
    // the first sign of it is that Write has no connection.
    CModemPort modem(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(modem.Open(), COMMS_NO_ERROR);
    EXPECT_EQ(m_telephony->appName, "ZodeVivuru");
    EXPECT_EQ(m_telephony->openedDevice, 1) << "the first line that carries data-modem calls";
    EXPECT_EQ(modem.Init(), COMMS_NO_ERROR);
    EXPECT_TRUE(m_telephony->dialled.empty());
    CCombuf frame;
    frame = "x";
    EXPECT_EQ(modem.Write(&frame, &m_stats), COM_PORT_NOT_CONNECTED);
    modem.Close();
}

TEST_F(ModemPortTest, NumberTooLongForTheCallRecordIsNotDialled)
{
    m_portSettings.m_strTelephoneNumber = CString('5', 1024);
    CModemPort modem(&m_portSettings, &m_flow, &m_timing, nullptr);
    // Opening must work, so that the refusal in Init can be put down to the number.
    ASSERT_EQ(modem.Open(), COMMS_NO_ERROR);
    EXPECT_EQ(modem.Init(), COM_PORT_NOT_CONNECTED);
    EXPECT_FALSE(modem.IsDialled());
    modem.Close();
}

TEST_F(ModemPortTest, CallIsTakenOnceConnectedAndCarriesFrames)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // The far end of the pseudo-terminal becomes the call's device, and the test keeps the other
    // end to play the remote side.
    m_telephony->callDevice = pty.TakeSlave();
    m_portSettings.m_strTelephoneNumber = "0123 456789";
    CModemPort modem(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(modem.Open(), COMMS_NO_ERROR);
    ASSERT_EQ(modem.Init(), COMMS_NO_ERROR);
    EXPECT_EQ(m_telephony->dialled, "0123 456789");
    // A second Init must not place another call while the first is pending.
    EXPECT_EQ(modem.Init(), PROTOCOL_INTERNAL_ERROR) << "already dialled";

    CCombuf frame;
    frame = "ENQ";
    // Dialled but not yet connected is a state of its own: the write fails, yet the call is kept.
    EXPECT_EQ(modem.Write(&frame, &m_stats), MODEM_CALL_NOT_CONNECTED);
    EXPECT_TRUE(modem.IsDialled()) << "a later write tries again";

    m_telephony->Post(99, LINECALLSTATE_CONNECTED);
    // The state change isn't seen at once, so this waits in steps of 10 ms, for about a second at
    // most.
    for (int i = 0; i < 100 && !modem.GetLine().IsCallConnected(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(modem.GetLine().IsCallConnected());
    // This write is the one that takes over the call's device, and it sends the frame in the same
    // go. The port changes from dialled to connected, never both.
    EXPECT_EQ(modem.Write(&frame, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(m_telephony->deviceClassAsked, "comm/datamodem");
    EXPECT_TRUE(modem.IsConnected());
    EXPECT_FALSE(modem.IsDialled());
    EXPECT_EQ(pty.Receive(3), (std::vector<BYTE>{'E', 'N', 'Q'}));

    // The reply comes in two pieces with a pause between them, so a single Read has to go on
    // collecting until it has all 3 bytes.
    std::thread answer([&] {
        pty.Send({'A', 'C'});
        std::this_thread::sleep_for(40ms);
        pty.Send({'K'});
    });
    CCombuf reply;
    // This has to be an EXPECT: an ASSERT would leave the function before join, and destroying a
    // running std::thread ends the program.
    EXPECT_EQ(modem.Read(&reply, 3, &m_stats), COMMS_NO_ERROR);
    answer.join();
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{'A', 'C', 'K'}));
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 3u);
    // The three bytes were used up by Read, so the poll finds nothing and has to end by its own
    // time limit.
    EXPECT_EQ(modem.Poll(&reply, 1, &m_stats, 50), PROTOCOL_TIMEOUT);

    EXPECT_EQ(modem.Close(), COMMS_NO_ERROR);
    EXPECT_EQ(m_telephony->closes, 1);
    EXPECT_EQ(m_telephony->drops, 1) << "the held call is dropped";
    EXPECT_EQ(modem.Read(&reply, 1, &m_stats), COM_PORT_NOT_CONNECTED);
}

}  // namespace
