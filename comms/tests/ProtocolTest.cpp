// Run-time protocol bases: start and stop, block timing, tables, next addresses,
// settings of serial and network protocols, the property sheet and the log.
#include "comms/Protocol.h"

#include "comms/ComBlock.h"
#include "PortTestSupport.h"

#include "afx/CArchive.h"
#include "afx/CFile.h"

#include <gtest/gtest.h>

namespace {

// Checks the protocol bases directly, with no port opened behind them. The tests build their own
// objects, but the sheet's modal runner and the stored-port reader are static hooks shared by the
// whole process, so a test that installs one clears it again. The settings tests write one
// object's values out, read them into a fresh object and compare, which makes the writing and the
// reading side prove each other.
TEST(Protocol, StartAndStopAnswerRestartAndNotStarted)
{
    CProtocol protocol;
    EXPECT_EQ(protocol.StopProtocol(), PROTOCOL_NOT_STARTED);
    EXPECT_EQ(protocol.StartProtocol(), COMMS_NO_ERROR);
    // A second start is reported but not counted: the single stop below ends the protocol, and the
    // stop after it finds nothing running.
    EXPECT_EQ(protocol.StartProtocol(), PROTOCOL_RESTART);
    EXPECT_TRUE(protocol.IsRunning());
    EXPECT_EQ(protocol.StopProtocol(), COMMS_NO_ERROR);
    EXPECT_EQ(protocol.StopProtocol(), PROTOCOL_NOT_STARTED);
    EXPECT_FALSE(protocol.IsRunning());
}

TEST(Protocol, DefaultsOfANewDriver)
{
    CProtocol protocol;
    EXPECT_STREQ(protocol.GetVersionInfo(), "Protocol version string not implemented!");
    EXPECT_EQ(protocol.GetPortNumber(), 0xFFFF);
    EXPECT_EQ(protocol.GetProtocolType(), 1);
    EXPECT_EQ(protocol.GetProtocolStyle(), PROTOCOL_STYLE_MASTER);
    EXPECT_STREQ(protocol.GetSheet().GetCaption(), "Protocol Properties");
    CStringList list;
    // The base has no settings to exchange, so both directions answer FALSE; the serial and
    // network classes answer TRUE.
    EXPECT_FALSE(protocol.DumpToStringList(list));
    EXPECT_FALSE(protocol.UpdateFromStringList(&list));
}

TEST(Protocol, TransferDeviceDataCountsTheBlockAndAnswersNotImplemented)
{
    CProtocol protocol;
    CComBlock block;
    block.SetComTime(250);
    EXPECT_EQ(protocol.TransferData(&block), COMMS_NO_ERROR);
    EXPECT_EQ(protocol.TransferDeviceData(&block), PROTOCOL_NOT_IMPLEMENTED);
    // Both calls count, including the one that is not implemented, so the time is 250 + 250 = 500.
    EXPECT_EQ(protocol.GetBlockCount(), 2u);
    EXPECT_EQ(protocol.GetTotalCommsTime(), 500u);
    protocol.ResetStatistics();
    EXPECT_EQ(protocol.GetBlockCount(), 0u);
}

TEST(Protocol, EveryAddressLiesInTheDataTable)
{
    CProtocol protocol;
    CRemoteAddress address("X1", "", "");
    EXPECT_STREQ(protocol.GetTableFromAddress(&address), "Data");
    CStringArray tables;
    tables.Add("Existing");
    // The table is appended; entries the caller already has stay in front.
    protocol.GetProtocolTables(&tables);
    ASSERT_EQ(tables.GetSize(), 2);
    EXPECT_STREQ(tables[1], "Data");
}

TEST(Protocol, NoNextAddressLeavesNextAlone)
{
    CProtocol protocol("", "");
    CRemoteAddress address("R1", "", "");
    CRemoteAddress next("Untouched", "", "");
    EXPECT_EQ(protocol.GetNextRemoteAddress(&address, next), PROTOCOL_NO_NEXT_ADDRESS);
    EXPECT_STREQ(next.GetAddress(), "Untouched");
    EXPECT_EQ(protocol.GetNextDeviceAddress(&address, next), COMMS_NO_ERROR);

    CRemoteAddress empty("", "", "");
    // The result is the same as above, yet next is overwritten here, so a caller cannot count on
    // it being unchanged after this answer.
    EXPECT_EQ(protocol.GetNextRemoteAddress(&empty, next), PROTOCOL_NO_NEXT_ADDRESS);
    EXPECT_STREQ(next.GetAddress(), "") << "an empty address is copied first";
}

TEST(Protocol, PropertySheetThatCannotBeShown)
{
    CProtocol protocol;
    // No runner is installed at this point, so the sheet has nothing to show it.
    EXPECT_EQ(protocol.DisplayModalPropertySheet(), PROTOCOL_PROPERTY_SHEET_FAILED);
    CKSSheet::SetModalRunner([](CKSSheet&) -> INT_PTR { return 2; });  // cancelled
    EXPECT_EQ(protocol.DisplayModalPropertySheet(), COMMS_NO_ERROR);
    // An empty runner removes the hook, so later tests do not get a sheet that cancels itself.
    CKSSheet::SetModalRunner({});
}

TEST(Protocol, LogTextIsNeverAFormat)
{
    ScopedRegistry registry;
    CProtocol protocol;
    CapturedLog log;
    // Used as a format, this text would make the log read arguments that nobody passed.
    CString text = "100% done %s %n";
    protocol.SendLogMessage(&text, 1);
    EXPECT_NE(log.Text().find("100% done %s %n"), std::string::npos);
}

TEST(SerialProtocol, SettingsRoundTripThroughArchiveAndStringList)
{
    CSerialProtocol source;
    // The getters below give the order of the arguments: 7 is the data bits, 4 the port number.
    source.SetPortDefaults(TRUE, 19200, CPortProperties::PARITY_ODD, CPortProperties::STOPBITS_TWO, 7, 4,
                           CPortProperties::MEDIA_RS485);
    source.SetFlowDefaults(TRUE, 15, CFlowProperties::DTR_DISABLE, CFlowProperties::RTS_HANDSHAKE);
    source.SetTimingDefaults(20, 5, 2500);

    CMemFile file;
    {
        // The inner scope destroys the archive, which flushes its buffer into the file before the
        // file is rewound and read.
        CArchive ar(&file, CArchive::store);
        source.SerializeProperties(ar);
    }
    file.SeekToBegin();
    CSerialProtocol loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.SerializeProperties(ar);
    }
    CStringList list;
    ASSERT_TRUE(source.DumpToStringList(list));
    CSerialProtocol fromList;
    ASSERT_TRUE(fromList.UpdateFromStringList(&list));

    // The same checks run on both copies, so the archive and the string list must carry the same
    // settings.
    for (CSerialProtocol* p : {&loaded, &fromList}) {
        EXPECT_EQ(p->GetPortNumber(), 4);
        EXPECT_EQ(p->GetBaudRate(), 19200u);
        EXPECT_EQ(p->GetParity(), CPortProperties::PARITY_ODD);
        EXPECT_EQ(p->GetStopBits(), CPortProperties::STOPBITS_TWO);
        EXPECT_EQ(p->GetDataBits(), 7);
        EXPECT_EQ(p->GetMediaType(), CPortProperties::MEDIA_RS485);
        EXPECT_EQ(p->GetRTSControl(), CFlowProperties::RTS_HANDSHAKE);
        EXPECT_EQ(p->GetRTSCTSDelay(), 15u);
        EXPECT_EQ(p->GetTimeout(), 2500u);
        EXPECT_EQ(p->GetRetryCount(), 5u);
        EXPECT_EQ(p->GetRequestMessageDelay(), 20u);
    }
}

// Stands in for the database library's reader of a stored port.
struct StoredPort {
    CPortProperties port;
    CFlowProperties flow;
    CTimingProperties timing;
    int commNo = 6;
};

bool ReadStoredPort(CPortData* data, PortDataSettings& settings)
{
    // CPortData is only a handle here. The reader must know what lies behind it, and the caller
    // must pass the address of a StoredPort.
    auto* stored = reinterpret_cast<StoredPort*>(data);
    // Hands out pointers into the stored port, not copies, so that object must outlive the use of
    // the settings.
    settings = {&stored->port, &stored->flow, &stored->timing, stored->commNo};
    return true;
}

TEST(SerialProtocol, StoredPortTimeoutInSecondsBecomesMilliseconds)
{
    StoredPort stored;
    stored.port.m_dwBaudRate = 38400;
    stored.timing.m_Timeout = 3;
    auto* data = reinterpret_cast<CPortData*>(&stored);

    CSerialProtocol protocol;
    // Clears the hook first, so the FALSE below cannot depend on an earlier test.
    CSerialProtocol::SetPortDataReader(nullptr);
    EXPECT_FALSE(protocol.PackedFileConvertProperties(data, 0)) << "no reader installed";

    CSerialProtocol::SetPortDataReader(&ReadStoredPort);
    EXPECT_TRUE(protocol.PackedFileConvertProperties(data, 0));
    CSerialProtocol::SetPortDataReader(nullptr);
    EXPECT_EQ(protocol.GetTimeout(), 3000u);
    EXPECT_EQ(protocol.GetPortNumber(), 6);
    EXPECT_EQ(protocol.GetBaudRate(), 38400u);
    // The reader exposes the stored timing itself. Converting it in place would leave 3000 there,
    // and a second conversion would multiply it by 1000 again.
    EXPECT_EQ(stored.timing.m_Timeout, 3u) << "the stored port keeps its seconds";
}

TEST(NetworkProtocol, TimeoutSettingsRoundTrip)
{
    CNetworkProtocol source;
    source.SetTimeoutDefaults(750);
    CStringList list;
    ASSERT_TRUE(source.DumpToStringList(list));
    CNetworkProtocol target;
    ASSERT_TRUE(target.UpdateFromStringList(&list));
    EXPECT_EQ(target.GetTimeout(), 750u);
    // The base class accepts a null frame and answers 0.
    EXPECT_EQ(target.GetBlockIdFromPacket(nullptr), 0u);
}

}  // namespace
