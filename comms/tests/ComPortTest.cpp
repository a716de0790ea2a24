// The serial port on a pseudo-terminal pair: open, settings, exchanges, time-outs,
// settings the line cannot take and the check of the device's actual settings.
#include "comms/ComPort.h"

#include "comms/ComBlock.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"
#include "comms/CommsStrings.h"
#include "larkpost/UiServices.h"
#include "PortTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// SetUp registers the pseudo-terminal's slave path under this number and puts the same number in
// the port settings, so opening port 7 reaches the pseudo-terminal. The two uses must agree.
const int kPort = 7;

// Each test gets a fresh registry, pseudo-terminal pair and settings. CComPort is handed pointers
// to the settings members, so a test steers the port by changing them, either before Init to have
// them applied or after it to make them differ from the device.
class ComPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        RegisterPort(m_pty.SlavePath(), kPort);
        m_portSettings.m_wPortNumber = kPort;
        // Milliseconds. Several tests rest on this value: the lower time bound of the short read,
        // the Poll call that passes an equal time-out, and the box that reports a change from 500
        // to 200.
        m_timing.m_Timeout = 200;
    }

    // Open and Init; both must succeed.
    void OpenPort(CComPort& port)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later expectations still run. Open has to come before Init, which works on the opened
        // line.
        ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
        ASSERT_EQ(port.Init(), COMMS_NO_ERROR) << port.GetSettingsError();
    }

    // Declared ahead of the pseudo-terminal, so it is constructed before it and destroyed after
    // it.
    ScopedRegistry m_registry;
    PtyPair m_pty;
    CPortProperties m_portSettings;
    CFlowProperties m_flow;
    CTimingProperties m_timing;
    CCommsStats m_stats;
};

TEST_F(ComPortTest, WritesAndReadsBytes)
{
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    EXPECT_STREQ(port.GetDeviceName(), m_pty.SlavePath().c_str());

    CCombuf frame;
    // Six bytes: 0x02, four letters, 0x03. The escape \x02 ends at P because P is not a
    // hexadecimal digit.
    frame = "\x02PING\x03";
    EXPECT_EQ(port.Write(&frame, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(m_pty.Receive(6), (std::vector<BYTE>{0x02, 'P', 'I', 'N', 'G', 0x03}));

    m_pty.Send({0x06, 0x00, 0xFF, 0x13, 0x11});  // XON/XOFF bytes are data on a raw line
    CCombuf reply;
    EXPECT_EQ(port.Read(&reply, 5, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{0x06, 0x00, 0xFF, 0x13, 0x11}));
    // The port itself adds to the statistics it is given: six bytes for the frame written and five
    // for the reply.
    EXPECT_EQ(m_stats.GetTotalBytesOut(), 6u);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 5u);
    EXPECT_EQ(port.Close(), COMMS_NO_ERROR);
    EXPECT_FALSE(port.IsConnected());
}

TEST_F(ComPortTest, ShortReadTimesOutKeepingTheBufferSize)
{
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    // Logging has to be on before the read, because the test also checks the line that the read
    // leaves in the log.
    m_stats.ActivateCommsLog(TRUE);
    m_stats.LogAsHex(TRUE);
    // Four of the ten bytes asked for below, so the read can end only by its time-out.
    m_pty.Send({1, 2, 3, 4});
    CCombuf reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(&reply, 10, &m_stats), PROTOCOL_TIMEOUT);
    // The bound is 10 ms under the 200 ms time-out, which leaves room for timer rounding. There is
    // no upper bound, so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    // The buffer keeps the ten bytes requested although four arrived. After a time-out its size
    // therefore does not tell how much was received; the statistics and the log line do.
    EXPECT_EQ(reply.GetSize(), 10);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 4u);
    EXPECT_EQ(m_stats.GetCommsLogCount(), 1);
    CString line;
    // Taking the line removes it from the log. That is why a count of 0 after the next read proves
    // that the read added nothing.
    m_stats.GetFromCommsLog(line);
    EXPECT_STREQ(line, "RX01 02 03 04 ") << "only the bytes that came";

    CCombuf nothing;
    EXPECT_EQ(port.Read(&nothing, 3, &m_stats), PROTOCOL_TIMEOUT);
    EXPECT_EQ(m_stats.GetTotalBytesIn(), 4u);
    EXPECT_EQ(m_stats.GetCommsLogCount(), 0) << "nothing received, nothing logged";
    port.Close();
}

TEST_F(ComPortTest, ReadCollectsBytesThatArriveInParts)
{
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    // The 50 ms pause splits the reply in two but stays well inside the 200 ms time-out, so the
    // read must go on waiting after the first two bytes instead of returning them.
    std::thread sender([this] {
        m_pty.Send({'A', 'B'});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_pty.Send({'C', 'D'});
    });
    CCombuf reply;
    // An EXPECT and not an ASSERT, so a failure still reaches the join. Destroying a thread that
    // is still joinable would end the whole test program.
    EXPECT_EQ(port.Read(&reply, 4, &m_stats), COMMS_NO_ERROR);
    sender.join();
    EXPECT_EQ(commstest::Of(reply), (std::vector<BYTE>{'A', 'B', 'C', 'D'}));
    port.Close();
}

TEST_F(ComPortTest, PollSetsItsTimeoutOnlyWhenItDiffers)
{
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    CCombuf reply;
    // 200 equals the time-out already in force from Init, so this call has nothing to change, and
    // the write constant is still 1000 afterwards.
    EXPECT_EQ(port.Poll(&reply, 1, &m_stats, 200), PROTOCOL_TIMEOUT);
    EXPECT_EQ(port.GetTimeouts().WriteTotalTimeoutConstant, 1000u);
    EXPECT_EQ(port.Poll(&reply, 1, &m_stats, 30), PROTOCOL_TIMEOUT);
    EXPECT_EQ(port.GetTimeouts().ReadTotalTimeoutConstant, 30u);
    // A plain Read does not bring back the 200 ms from the settings. Code that polls with a short
    // time-out and then reads gets the short one for both.
    EXPECT_EQ(port.Read(&reply, 1, &m_stats), PROTOCOL_TIMEOUT);
    EXPECT_EQ(port.GetTimeouts().ReadTotalTimeoutConstant, 30u) << "stays in force for later reads";
    port.Close();
}

TEST_F(ComPortTest, PortWithoutDeviceFailsToOpenAndLogs)
{
    // Unlike kPort, this number is not registered by the test, so it leads to a device path that
    // is expected not to exist.
    m_portSettings.m_wPortNumber = 200;  // /dev/ttyS199
    CSerialProtocol owner;
    CString name = "COM200 link";
    // The owner's port name is what the log line starts with. The other tests pass a null owner.
    owner.SetPortName(&name);
    CComPort port(&m_portSettings, &m_flow, &m_timing, &owner);
    CapturedLog log;
    EXPECT_EQ(port.Open(), COM_PORT_OPEN_FAILED);
    const std::string text = log.Text();
    // The code in the message is the system's errno, here 2 (ENOENT), followed by the system's own
    // text for it.
    EXPECT_NE(text.find("COM200 link : Reported Win32 error code 2, message \"No such file or directory\""),
              std::string::npos)
        << text;
    CCombuf frame;
    frame = "X";
    // After a failed Open, both directions answer with the not-connected code rather than a
    // time-out, and neither touches the byte counts.
    EXPECT_EQ(port.Write(&frame, &m_stats), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(port.Read(&frame, 1, &m_stats), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(m_stats.GetTotalBytesOut(), 0u);
}

TEST_F(ComPortTest, SettingsTheLineCannotTakeAreRefused)
{
    // One row for each refused combination. The text id names the message that Init must give, so
    // a refusal for the wrong reason fails the test as well.
    struct Case {
        const char* what;
        CPortProperties::STOPBITS_ENUM stopBits;
        WORD dataBits;
        BOOL flow;
        CFlowProperties::RTS_ENUM rts;
        CFlowProperties::DTR_ENUM dtr;
        UINT textId;
    };
    // The rows also show that validity depends on pairs of settings. RTS handshake is refused
    // without flow control, RTS toggle and RTS low are refused with it, and 1.5 stop bits are
    // refused with 8 data bits while 2 are refused with 5.
    const Case cases[] = {
        {"RTS toggle under flow control", CPortProperties::STOPBITS_ONE, 8, TRUE, CFlowProperties::RTS_TOGGLE,
         CFlowProperties::DTR_ENABLE, 9203},
        {"RTS handshake without flow control", CPortProperties::STOPBITS_ONE, 8, FALSE,
         CFlowProperties::RTS_HANDSHAKE, CFlowProperties::DTR_ENABLE, 9204},
        {"RTS low under flow control", CPortProperties::STOPBITS_ONE, 8, TRUE, CFlowProperties::RTS_DISABLE,
         CFlowProperties::DTR_ENABLE, 9205},
        {"DTR handshake", CPortProperties::STOPBITS_ONE, 8, FALSE, CFlowProperties::RTS_ENABLE,
         CFlowProperties::DTR_HANDSHAKE, 9206},
        {"1.5 stop bits with 8 data bits", CPortProperties::STOPBITS_ONE5, 8, FALSE, CFlowProperties::RTS_ENABLE,
         CFlowProperties::DTR_ENABLE, 9201},
        {"2 stop bits with 5 data bits", CPortProperties::STOPBITS_TWO, 5, FALSE, CFlowProperties::RTS_ENABLE,
         CFlowProperties::DTR_ENABLE, 9207},
        {"9 data bits", CPortProperties::STOPBITS_ONE, 9, FALSE, CFlowProperties::RTS_ENABLE,
         CFlowProperties::DTR_ENABLE, 9202},
    };
    // One port stays open for all rows. Init can be called again after a refusal, and each call
    // works from the current contents of the settings objects.
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    for (const Case& c : cases) {
        // All five varied settings are assigned in every round, so no row inherits a bad value
        // from the row before it. Baud rate and parity keep their defaults.
        m_portSettings.m_eStopBits = c.stopBits;
        m_portSettings.m_wDataBits = c.dataBits;
        m_flow.m_bEnableFlowControl = c.flow;
        m_flow.m_eRTSControl = c.rts;
        m_flow.m_eDTRControl = c.dtr;
        // A new capture for each row, so the search in the log cannot be satisfied by the message
        // of an earlier row.
        CapturedLog log;
        EXPECT_EQ(port.Init(), COM_PORT_INIT_FAILED) << c.what;
        CString expected;
        CString format;
        // The wording comes from the string table, so rewording a message does not break the test.
        // The device path fills the placeholder.
        WirekitLoadString(c.textId, format);
        expected.Format(format, m_pty.SlavePath().c_str());
        EXPECT_STREQ(port.GetSettingsError(), expected) << c.what;
        EXPECT_NE(log.Text().find(static_cast<const char*>(expected)), std::string::npos) << c.what;
    }
    port.Close();
}

// A pseudo-terminal keeps 8 data bits without parity whatever it is asked, so
// frames it cannot hold show the read-back check at work.
TEST_F(ComPortTest, LineFramesAreAppliedOrRefused)
{
    // The result column separates frames that the pseudo-terminal can hold from those that it
    // reads back differently.
    struct Case {
        DWORD baud;
        CPortProperties::PARITY_ENUM parity;
        CPortProperties::STOPBITS_ENUM stopBits;
        WORD dataBits;
        DWORD result;
    };
    // The first four rows ask for 8 data bits without parity and pass at any listed rate, with one
    // or two stop bits. The last three ask for even parity with 7 bits, for mark parity, or for 5
    // bits, and fail. 1.5 stop bits with 5 data bits is a permitted pair, so that row gets past
    // the combination rule and fails on the read-back.
    const Case cases[] = {
        {19200, CPortProperties::PARITY_NONE, CPortProperties::STOPBITS_ONE, 8, COMMS_NO_ERROR},
        {115200, CPortProperties::PARITY_NONE, CPortProperties::STOPBITS_TWO, 8, COMMS_NO_ERROR},
        {14400, CPortProperties::PARITY_NONE, CPortProperties::STOPBITS_ONE, 8, COMMS_NO_ERROR},  // custom rate
        {256000, CPortProperties::PARITY_NONE, CPortProperties::STOPBITS_ONE, 8, COMMS_NO_ERROR},
        {9600, CPortProperties::PARITY_EVEN, CPortProperties::STOPBITS_ONE, 7, COM_PORT_INIT_FAILED},
        {9600, CPortProperties::PARITY_MARK, CPortProperties::STOPBITS_ONE, 8, COM_PORT_INIT_FAILED},
        {1200, CPortProperties::PARITY_NONE, CPortProperties::STOPBITS_ONE5, 5, COM_PORT_INIT_FAILED},
    };
    // Collects the texts of message boxes, so an empty list at the end means that no box was
    // shown. The scope object keeps it installed until the test ends.
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    for (const Case& c : cases) {
        m_portSettings.m_dwBaudRate = c.baud;
        m_portSettings.m_eParity = c.parity;
        m_portSettings.m_eStopBits = c.stopBits;
        m_portSettings.m_wDataBits = c.dataBits;
        CapturedLog log;
        EXPECT_EQ(port.Init(), c.result) << c.baud << " " << port.GetSettingsError();
        // An accepted frame must also pass the later settings check; a refused one must name the
        // frame as the cause.
        if (c.result == COMMS_NO_ERROR)
            EXPECT_TRUE(port.ConfirmPortSettings()) << c.baud;
        else
            EXPECT_NE(port.GetSettingsError().Find("data bits, parity or stop bits"), -1) << c.baud;
    }
    EXPECT_TRUE(ui.Texts().empty());
    port.Close();
}

// Flow control with RTS raised is taken as asked: the kernel holds RTS high while
// input has room, and the settings check reports no change.
TEST_F(ComPortTest, FlowControlWithRtsEnableIsConfirmedAsAsked)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    m_flow.m_bEnableFlowControl = TRUE;
    // RTS_ENABLE is one of the RTS choices accepted together with flow control; RTS_DISABLE in the
    // same place makes Init fail.
    m_flow.m_eRTSControl = CFlowProperties::RTS_ENABLE;
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    EXPECT_TRUE(port.ConfirmPortSettings());
    // The streamed part is evaluated only when the expectation fails, that is, when the list has a
    // first element. Calling front on an empty list would be undefined.
    EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    port.Close();
}

TEST_F(ComPortTest, UnlistedBaudRateRunsAt9600AndConfirmSaysSo)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    // Unlike 14400, which is set as a custom rate, 7200 is replaced by 9600 and Init still reports
    // success. Only ConfirmPortSettings reveals the replacement, by returning false and showing
    // one box.
    m_portSettings.m_dwBaudRate = 7200;
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    EXPECT_FALSE(port.ConfirmPortSettings());
    EXPECT_EQ(ui.Texts(), (std::vector<CString>{"Baud rate has changed from 7200 to 9600"}));
    port.Close();
}

TEST_F(ComPortTest, ConfirmShowsEveryDifferenceInOrder)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    // The settings change after Init: each change is one box.
    m_timing.m_Timeout = 500;
    // The port keeps what Init applied: 200 ms, 9600 baud, no parity, 1 stop bit, 8 data bits.
    // Each box therefore reads from the value now in the settings to the value in force on the
    // line. The RTS setting is left alone, so no box mentions it.
    m_portSettings.m_bEnableParity = TRUE;
    m_portSettings.m_dwBaudRate = 4800;
    m_portSettings.m_eParity = CPortProperties::PARITY_EVEN;
    m_portSettings.m_eStopBits = CPortProperties::STOPBITS_TWO;
    m_portSettings.m_wDataBits = 7;
    m_flow.m_bEnableFlowControl = TRUE;
    m_flow.m_eDTRControl = CFlowProperties::DTR_HANDSHAKE;
    // The check does not stop at the first difference: the eight changed settings give eight
    // boxes, and one result of false covers them all.
    EXPECT_FALSE(port.ConfirmPortSettings());
    EXPECT_EQ(ui.Texts(), (std::vector<CString>{
                              "Timeout has changed from 500 to 200",
                              "Parity enabled setting has changed",
                              "Baud rate has changed from 4800 to 9600",
                              "Parity has changed from even to none",
                              "Stop bits has changed from 2 to 1",
                              "Data bits has changed from 7 to 8",
                              "Flow control enabled setting has changed",
                              "DTR control setting has changed from handshake to enable",
                          }));
    port.Close();
}

// RTS toggle is the host-transfer link's default. A pseudo-terminal has no RS-485
// mode: the port opens with RTS held raised, says so once and reports no change.
TEST_F(ComPortTest, RtsToggleWithoutKernelSupportOpensAndLogsOnce)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    // Flow control stays at its default here. With it switched on, RTS toggle is refused by Init.
    m_flow.m_eRTSControl = CFlowProperties::RTS_TOGGLE;
    m_flow.m_eDTRControl = CFlowProperties::DTR_DISABLE;
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(port.Open(), COMMS_NO_ERROR);
    std::string text;
    {
        // The block ends the capture before the rest of the test runs, so the text is copied out
        // first. Two Init calls on one port are needed to show that the message does not repeat.
        CapturedLog log(2);
        EXPECT_EQ(port.Init(), COMMS_NO_ERROR) << port.GetSettingsError();
        EXPECT_EQ(port.Init(), COMMS_NO_ERROR) << port.GetSettingsError();
        text = log.Text();
    }
    const std::string said = "has no RS-485 mode to raise RTS while sending; RTS is held raised instead";
    const size_t first = text.find(said);
    EXPECT_NE(first, std::string::npos) << text;
    // The search starts one character past the first hit. If there was no hit, npos + 1 wraps to 0
    // and the whole text is searched again, which finds nothing either.
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "once per port: " << text;
    // Holding RTS raised in place of toggling it is not reported as a changed setting, so the user
    // sees no box.
    EXPECT_TRUE(port.ConfirmPortSettings());
    EXPECT_TRUE(ui.Texts().empty());

    CCombuf frame;
    // The literal is split because D is a hexadecimal digit: written in one piece, the escape
    // would run on into it and no longer mean the byte 0x02.
    frame = "\x02" "DL\x03";
    EXPECT_EQ(port.Write(&frame, &m_stats), COMMS_NO_ERROR);
    EXPECT_EQ(m_pty.Receive(4), (std::vector<BYTE>{0x02, 'D', 'L', 0x03}));
    port.Close();
}

TEST_F(ComPortTest, ControlLineFunctionOutsideTheListFails)
{
    CComPort port(&m_portSettings, &m_flow, &m_timing, nullptr);
    OpenPort(port);
    // A number outside the accepted functions gives an error code. SETXON comes after SETXOFF so
    // that the line is not left in its paused state.
    EXPECT_EQ(port.GetControlLineState(7), COM_PORT_LINE_STATE_FAILED);
    EXPECT_EQ(port.GetControlLineState(SETXOFF), COMMS_NO_ERROR);
    EXPECT_EQ(port.GetControlLineState(SETXON), COMMS_NO_ERROR);
    EXPECT_EQ(port.Clear(), COMMS_NO_ERROR);
    port.Close();
}

TEST_F(ComPortTest, SecondOpenerIsRefusedWhileThePortIsOpen)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser passes exclusive terminals";
    CComPort first(&m_portSettings, &m_flow, &m_timing, nullptr);
    CComPort second(&m_portSettings, &m_flow, &m_timing, nullptr);
    ASSERT_EQ(first.Open(), COMMS_NO_ERROR);
    EXPECT_EQ(second.Open(), COM_PORT_OPEN_FAILED);
    // Closing the first port releases the device. The second object can then open it, so a refused
    // Open leaves the object fit for another try.
    first.Close();
    EXPECT_EQ(second.Open(), COMMS_NO_ERROR);
    second.Close();
}

}  // namespace
