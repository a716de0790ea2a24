// The point record: the rules tied to the panel type, the packed form of every
// panel-type variant (through a registered driver), reading it back, the export
// line and the archive.
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "drivers/common/testing/LoadDriver.h"
#include "protocolinfo/ProtocolInfo.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using driver_test::DriverPtr;
using driver_test::LoadDriver;

// The default device and address are the ones that the fixture's driver knows. Tests pass another
// device for a point that is not to be found, or the internal device for one that needs no driver.
std::unique_ptr<CKSPointRec> Point(int panelType, const char* device = "Drive", const char* address = "F42")
{
    auto point = std::make_unique<CKSPointRec>();
    point->m_TagName = "Speed";
    point->m_PanelName = "Line 1";
    point->m_PanelType = panelType;
    point->m_DeviceName = device;
    point->m_Address = address;
    return point;
}

// Answers the device request of a point as the transfer library does: through the
// panel record's search for the device, internal and system points with zeros.
struct DeviceResolver : Resolver {
    // While this is null, an external point keeps the device and port numbers it already has.
    CKSPanelRec* panel = nullptr;

    static void Callback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        // The context must have been passed as a DeviceResolver pointer, as PackPoint does. The
        // cast from void* cannot check this.
        auto* self = static_cast<DeviceResolver*>(context);
        auto* point = dynamic_cast<CKSPointRec*>(record);
        // A point's request for its device is known by the panel type with id 1 and no caption.
        // Other requests go to the base resolver, which gives out ids and records the calls.
        if (point && id.m_Type == SRecID::ePanel && id.m_Id == 1 && !caption) {
            self->AnswerDevice(*point);
            return;
        }
        self->Answer(caption, keys, id);
    }

    void AnswerDevice(CKSPointRec& point)
    {
        if (point.IsInternal() || point.IsSystem()) {
            point.m_DeviceNum = 0;
            point.m_PortNum = 0;
            point.m_Protocol.m_dwProtocol = 0;
            return;
        }
        int type = 0;
        // The search fills in the port, device, protocol and driver through its reference
        // arguments. The model index is set only when the device was found, so a failed search
        // leaves it alone.
        if (panel && panel->GetProtocolInfo(point.m_PortNum, point.m_DeviceNum, type, point.m_Protocol,
                                            point.m_DeviceName, point.m_pProtocolInfo))
            point.m_ModelIndex = type;
    }
};

class PointPacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // driver being loaded.
        ASSERT_EQ(KSDBInit(), KSDB_OK);  // the key description each point announces
        driver = LoadDriver("Ossaret.dll");
        ASSERT_NE(driver, nullptr);
        auto* port = new CPortData;
        port->m_Protocol.m_strName = "Drives";
        auto* device = new CDeviceData;
        device->m_DeviceName = "Drive";
        device->m_DeviceAddress = "5";
        device->m_DeviceType = 1;
        // The device only borrows the driver. The fixture keeps it and has to outlive the use of
        // the panel.
        device->m_pProtocolInfo = driver.get();
        port->m_Devices.AddTail(device);
        // An empty port goes in first so that the device sits on the second one. Ports count from
        // 1, which makes the expected port number 2.
        panel.m_Ports.Add(new CPortData);
        panel.m_Ports.Add(port);
        resolver.panel = &panel;
    }

    Bytes PackPoint(CKSPointRec& point)
    {
        CMemFile file;
        point.Pack(file, &DeviceResolver::Callback, &resolver, SRecID::eScreen);
        return FileBytes(file);
    }

    // Declared before the panel, so it is destroyed after it. The panel's device holds a plain
    // pointer to this driver.
    DriverPtr driver;
    CKSPanelRec panel;
    DeviceResolver resolver;
};

// The fixed start of a packed point on device 1 of port 2 at F42.
Bytes Head(const char* tag = "Speed", DWORD device = 1, WORD port = 2, const char* address = "F42")
{
    // A text is packed as a 2-byte length and its characters, so "Speed" takes 7 bytes. The tag,
    // device number, port number and address text come first for every panel type.
    Bytes bytes;
    AppendText(bytes, tag);
    AppendDword(bytes, device);
    AppendWord(bytes, port);
    AppendText(bytes, address);
    return bytes;
}

TEST_F(PointPacking, EveryPanelTypeVariant)
{
    struct Case {
        int panelType;
        // Says whether the address follows once more in the driver's form: a length word and the
        // bytes, which for F42 are 2 and then 0, 42.
        bool encoded;
        // In these cases a type has either the encoded address or the poll rate, not both.
        bool pollRate;
        bool alarms;
    } const cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, true, false, true}, {3, true, false, true},
        {5, true, false, true},  {6, false, true, true},  {7, false, true, true}, {8, false, true, true},
        {9, true, false, true},  {10, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelType);
        auto point = Point(c.panelType);
        point->m_DataType = CKSPointRec::e32Signed;
        point->m_PollRate = 250;
        point->m_PollAlways = 1;
        point->m_ReadWriteStatus = 1;
        point->m_BitOffset = 3;
        point->m_StringLength = 4;
        point->m_FloatPrecision = 2;
        point->m_Ordering = 0x12;
        point->m_Messages.Add("Off");
        if (c.alarms)
            point->m_MessageAlarms.Add(2);
        // Built by hand in the order of the file. A field added to or moved in Pack has to be
        // changed here and in the reader together, because nothing in the bytes marks where a
        // field begins.
        Bytes expected = Head();
        if (c.encoded)
            Append(expected, {2, 0, 0, 42});
        AppendWord(expected, CKSPointRec::e32Signed);
        Append(expected, {1});
        if (c.pollRate)
            AppendDword(expected, 250);
        Append(expected, {1, 3});
        AppendDword(expected, 4);
        Append(expected, {2, 0, 0x12});
        // The event count is a WORD for types 0 and 1 and a DWORD from type 2 on. A reader that
        // took the wrong width would misplace all that follows.
        if (c.panelType < 2)
            AppendWord(expected, 0);
        else
            AppendDword(expected, 0);
        AppendWord(expected, 1);
        AppendText(expected, "Off");
        // Alarms are a WORD count and a DWORD for each entry. Types 0 and 1 leave out the count as
        // well.
        if (c.alarms) {
            AppendWord(expected, 1);
            AppendDword(expected, 2);
        }
        AppendWord(expected, static_cast<WORD>(ProtocolBaseUnit::DoubleWord));
        EXPECT_EQ(PackPoint(*point), expected);
        // Packing changes the point: the numbers found by the resolver are stored in it before
        // they are written.
        EXPECT_EQ(point->m_DeviceNum, 1u);
        EXPECT_EQ(point->m_PortNum, 2);
        EXPECT_EQ(point->m_ModelIndex, 1);

        CKSPointRec back;
        // The panel type is not part of the packed bytes, so the reader must be told it beforehand
        // to pick the right layout.
        back.m_PanelType = c.panelType;
        // The version and revision in force decide whether the ordering byte is read, so the scope
        // has to be open while the record is unpacked.
        PanelVersionScope scope(kCurrentPanelVersion, eRevB);
        EXPECT_EQ(UnPackRecord(expected, back), 0u);
        EXPECT_EQ(back.m_TagName, "Speed");
        EXPECT_EQ(back.m_Address, "F42");
        EXPECT_EQ(back.m_DataType, CKSPointRec::e32Signed);
        // A type that packs no rate loses the 250, and the point read back shows the 1 that a new
        // point starts with.
        EXPECT_EQ(back.m_PollRate, c.pollRate ? 250u : 1u);
        EXPECT_EQ(back.m_Ordering, 0x12);  // every panel type reads what Pack wrote
        EXPECT_EQ(back.m_Messages.GetSize(), 1);
        EXPECT_EQ(back.m_MessageAlarms.GetSize(), c.alarms ? 1 : 0);
    }
}

TEST_F(PointPacking, InternalPointsEncodeTheirArea)
{
    struct Case {
        int panelType;
        const char* address;
        // The field is a length word and at most one letter. "U" gives its own code 0x55, while
        // "R5" and the lower-case "u" give 0x52. Types 0 and 5 write the length 0 alone, and type
        // 6 has no such field.
        Bytes encoded;
    } const cases[] = {
        {2, "U", {1, 0, 0x55}}, {2, "R5", {1, 0, 0x52}}, {4, "u", {1, 0, 0x52}},
        {0, "U", {0, 0}},       {5, "U", {0, 0}},        {6, "U", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelType) + c.address);
        auto point = Point(c.panelType, KS_INTERNAL_DEVICE, c.address);
        // An internal point has device 0 and port 0, but its address is still written as text.
        Bytes expected = Head("Speed", 0, 0, c.address);
        expected.insert(expected.end(), c.encoded.begin(), c.encoded.end());
        const Bytes bytes = PackPoint(*point);
        // Checked as fatal, because the range built below would run past the end of a shorter
        // result.
        ASSERT_GE(bytes.size(), expected.size());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expected.size()), expected);
        // No driver: the base-unit word is a fixed 0.
        EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{0, 0}));
    }
}

TEST_F(PointPacking, AddressTheDriverRejectsStopsPacking)
{
    // The table ends at 42, so F43 is the first offset that the driver refuses.
    auto point = Point(7, "Drive", "F43");
    // Caught by hand so that both the code and the whole message can be checked. FAIL reports a
    // pack that went through without throwing.
    try {
        PackPoint(*point);
        FAIL() << "packed";
    } catch (const CPackingException& e) {
        EXPECT_EQ(e.m_nCode, 600u);
        EXPECT_EQ(e.m_strMessage, "Point 'Speed' failed to pack, address 'F43' Incorrect for Protocol 'Drives'. The "
                                  "offset specified is out of range, the valid range is 00-42 for the selected table");
    }
    // A device the callback cannot find leaves the address unchecked.
    auto lost = Point(7, "Elsewhere", "F43");
    const Bytes bytes = PackPoint(*lost);
    // The numbers of a new point, all bits set, remain in place and are packed as they are. With
    // no driver found there is nothing to check F43 against.
    EXPECT_EQ(lost->m_DeviceNum, 0xFFFFFFFFu);
    const Bytes head = Head("Speed", 0xFFFFFFFF, 0xFFFF, "F43");
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
}

TEST_F(PointPacking, ScalingAndSimpleEvents)
{
    auto point = Point(1);
    point->m_Scaling.m_bUsed = 1;
    // The second value is the m_EU that is checked after reading, 100 here. The other three are
    // kept in the order in which they are packed.
    point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{0, 100, 4, 20});
    SAction action;
    action.m_Type = 2;
    action.m_Name = "Valve";
    action.m_Value = 1;
    action.m_pDriveValue = std::make_unique<double>(0.5);
    point->SetAction(&action);
    const Bytes bytes = PackPoint(*point);
    // The comparison runs from the scaling flag to the end of the record, so the test does not
    // depend on the fields before it.
    Bytes tail;
    Append(tail, {1});
    for (float value : {0.f, 100.f, 4.f, 20.f})
        AppendFloat(tail, value);
    Append(tail, {0});
    // In the simple form a WORD event count is followed by the action type, the reference, the
    // trigger value and the drive value. There are no separate counts of actions and thresholds.
    AppendWord(tail, 1);
    AppendWord(tail, 2);
    AppendWord(tail, SRecID::ePoint);
    AppendDword(tail, 2);  // the point itself was announced first
    AppendFloat(tail, 1.f);
    AppendFloat(tail, 0.5f);
    // No messages. Type 1 has no alarm list, so the base unit follows at once.
    AppendWord(tail, 0);
    AppendWord(tail, static_cast<WORD>(ProtocolBaseUnit::DoubleWord));
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - tail.size(), bytes.end()), tail);
    EXPECT_EQ(resolver.calls.back().caption, "Action 0, type-Drive out");

    CKSPointRec back;
    back.m_PanelType = 1;
    PanelVersionScope scope(kCurrentPanelVersion, eRevB);
    // The resolver is needed again to turn the packed reference back into the name "Valve".
    UnPackRecord(bytes, back, &DeviceResolver::Callback, &resolver);
    ASSERT_TRUE(back.m_Scaling.m_pScaling);
    EXPECT_EQ(back.m_Scaling.m_pScaling->m_EU, 100);
    SAction read;
    ASSERT_TRUE(back.GetAction(&read));
    EXPECT_EQ(read.m_Name, "Valve");
    ASSERT_TRUE(read.m_pDriveValue);
    EXPECT_EQ(*read.m_pDriveValue, 0.5);
}

TEST_F(PointPacking, PollOnlyEventPacksNoEvents)
{
    auto point = Point(7);
    auto* event = new CKSEvent;
    // Polling tells the driver side how to read and triggers nothing, so an event with no other
    // action is left out and the packed count is 0 although the point holds one event.
    event->m_Actions.Add(new CAction(CAction::ePollOnce, ""));
    point->m_Events.Add(event);
    const Bytes bytes = PackPoint(*point);
    // ordering, DWORD 0 events, WORD 0 messages, WORD 0 alarms, base unit
    Bytes tail{0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendWord(tail, static_cast<WORD>(ProtocolBaseUnit::DoubleWord));
    // The nine zeros are one ordering byte, a DWORD and two WORDs. The base unit after them comes
    // from the driver.
    EXPECT_EQ(Bytes(bytes.end() - tail.size(), bytes.end()), tail);
}

TEST(PointRecord, NewPointAndRanges)
{
    CKSPointRec point;
    EXPECT_EQ(point.m_DataType, CKSPointRec::e16Unsigned);
    EXPECT_EQ(point.m_StringLength, 1u);
    EXPECT_EQ(point.m_PollRate, 1u);
    // All bits set means that no device has been found yet. Zero could not serve, since internal
    // points use it.
    EXPECT_EQ(point.m_DeviceNum, 0xFFFFFFFFu);
    EXPECT_EQ(point.m_PortNum, 0xFFFF);
    EXPECT_EQ(point.m_Events.GetSize(), 0);
    EXPECT_FALSE(point.m_Scaling.m_bUsed);
    struct Case {
        LONG type;
        double min, max;
    } const cases[] = {{0, 0, 1},   {1, 0, 65535}, {2, -32768, 32767}, {3, 0, 4294967295.0}, {4, -2147483648.0, 2147483647.0},
                       {5, -3.402823466e+38, 3.402823466e+38}, {6, 0, 0}, {8, 0, 255}, {9, 0, 0}};
    for (const auto& c : cases) {
        // Both start at 1 so that a call which leaves them untouched is noticed for the types
        // whose range is 0 to 0.
        double min = 1, max = 1;
        CKSPointRec::GetRange(static_cast<CKSPointRec::eData>(c.type), min, max);
        EXPECT_EQ(min, c.min) << c.type;
        EXPECT_EQ(max, c.max) << c.type;
    }
}

TEST(PointRecord, DataTypeAndAddressRules)
{
    // Internal points take a limited set of types, and others are replaced: on panel type 6, type
    // 8 becomes 1 and type 6 becomes 7, while on panel type 0 type 6 becomes 1. A point on "PLC"
    // keeps what it is given.
    struct Case {
        const char* device;
        int panelType;
        LONG given;
        LONG stored;
    } const cases[] = {
        {KS_INTERNAL_DEVICE, 6, 8, 1}, {KS_INTERNAL_DEVICE, 6, 6, 7}, {KS_INTERNAL_DEVICE, 0, 6, 1},
        {"", -1, 7, 1},                {"PLC", 0, 6, 6},              {"PLC", 6, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.panelType));
        auto point = Point(c.panelType, c.device, "");
        point->SetDataType(static_cast<CKSPointRec::eData>(c.given));
        EXPECT_EQ(point->m_DataType, c.stored);
    }
    // An internal point takes an address on panel type 3 but not on 7. A point without a device
    // takes none, so the device has to be set before the address.
    struct AddressCase {
        const char* device;
        int panelType;
        bool taken;
    } const addresses[] = {
        {KS_INTERNAL_DEVICE, 3, true}, {KS_INTERNAL_DEVICE, 7, false}, {"", 3, false}, {"PLC", 7, true},
    };
    for (const auto& c : addresses) {
        auto point = Point(c.panelType, c.device, "");
        // A refused address raises no error. The call simply leaves the old one in place.
        point->SetAddress("D100");
        EXPECT_EQ(point->m_Address == "D100", c.taken) << c.device << " " << c.panelType;
    }
}

TEST(PointRecord, PanelTypeSheddingAndAssigning)
{
    auto point = Point(7);
    point->m_Events.Add(new CKSEvent);
    point->m_Events.Add(new CKSEvent);
    point->m_MessageAlarms.Add(1);
    point->m_Messages.Add("kept");
    // Moving to a simple panel drops all the events, not just those beyond the first, and the
    // alarms with them. The messages stay.
    EXPECT_TRUE(point->SetPanelType(EScreenType::eText20x2));
    EXPECT_EQ(point->m_Events.GetSize(), 0);
    EXPECT_EQ(point->m_MessageAlarms.GetSize(), 0);
    EXPECT_EQ(point->m_Messages.GetSize(), 1);
    // The same type again has nothing to change and gives false.
    EXPECT_FALSE(point->SetPanelType(EScreenType::eText20x2));

    // A point with panel type -1 also gives false, and its data type is left alone even though the
    // point is internal.
    auto fresh = Point(-1, KS_INTERNAL_DEVICE);
    fresh->m_DataType = CKSPointRec::ePackedText;
    EXPECT_FALSE(fresh->SetPanelType(EScreenType::eText20x2));
    EXPECT_EQ(fresh->m_DataType, CKSPointRec::ePackedText);

    auto simple = Point(1);
    CAuTypedPtrArray<CObArray, CKSEvent*> events;
    SAction first;
    first.m_Type = 0;
    first.m_Name = "Main";
    events.Add(new CKSEvent(&first));
    events.Add(new CKSEvent(&first));
    events.Add(new CKSEvent);
    // A simple panel takes the first event and still reports success, although the other two are
    // left out.
    EXPECT_TRUE(simple->AssignEvents(events));
    EXPECT_EQ(simple->m_Events.GetSize(), 1);
    // The event is copied. The source array keeps its own objects, so sharing the pointer would
    // give one event two owners.
    EXPECT_NE(simple->m_Events[0], events[0]);
    CDWordArray alarms;
    alarms.Add(3);
    // False tells the caller that this panel type has no place for alarms.
    EXPECT_FALSE(simple->AssignMessageAlarms(alarms));

    auto graphic = Point(7);
    EXPECT_TRUE(graphic->AssignEvents(events));
    // All three are taken here, the empty one included.
    EXPECT_EQ(graphic->m_Events.GetSize(), 3);
    EXPECT_TRUE(graphic->AssignMessageAlarms(alarms));
    EXPECT_EQ(graphic->GetMessageAlarmCount(true), 1u);
    EXPECT_EQ(graphic->GetMessageAlarmCount(false), 0u);
}

TEST(PointRecord, ExportLine)
{
    auto point = Point(0);
    point->m_Description = "Motor speed";
    // GetExport fills the text passed to it, so the lambda makes a value of it that can stay
    // const.
    const CString line = [&] {
        CString text;
        point->GetExport(text);
        return text;
    }();
    // Unused scaling is written as four times 0.0, and the poll rate as 0 although the point holds
    // 1, because this panel type has none.
    EXPECT_EQ(line, "L,Speed,Line 1,Drive,1,Motor speed,F42,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0,,,,,,,,,,,,,,,,,0,0,");

    auto graphic = Point(7);
    graphic->m_PollRate = 9;
    graphic->m_Scaling.m_bUsed = 1;
    graphic->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{1, 2, 3, 4});
    auto* event = new CKSEvent;
    event->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Valve", 2));
    event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, 5));
    graphic->m_Events.Add(event);
    graphic->m_MessageAlarms.Add(1);
    CString text;
    graphic->GetExport(text);
    // The letter at the start changes with the panel type, and used scaling has six decimals. The
    // end reads as one event, one action of type 2 with Valve and 2, one threshold of type 2 at 5,
    // then one alarm with value 1.
    EXPECT_EQ(text, "M,Speed,Line 1,Drive,1,,F42,0,9,0,1,0,0,1,1.000000,2.000000,3.000000,4.000000,0,"
                    ",,,,,,,,,,,,,,,,1,1,2,Valve,2.000000,1,2,5.000000,1,1,");
}

TEST(PointRecord, ArchiveRoundTripsEachPanelKind)
{
    // One type for each way of storing: 0 is simple, 3 keeps whole events and an internal address,
    // and 7 keeps whole events and the poll rate.
    for (int panelType : {0, 3, 7}) {
        SCOPED_TRACE(panelType);
        auto point = Point(panelType, KS_INTERNAL_DEVICE, "U");
        point->m_Description = "d";
        point->m_Ordering = 5;
        point->m_PollRate = 40;
        point->m_Messages.Add("a");
        point->m_Scaling.m_bUsed = 1;
        point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{1, 2, 3, 4});
        SAction action;
        action.m_Type = 1;
        action.m_Name = "Alarm screen";
        action.m_Value = 3;
        // Gives the point its first event for each of the three types. The block below adds a
        // second one where the panel can hold it.
        point->SetAction(&action);
        if (panelType >= 2) {
            point->m_MessageAlarms.Add(3);
            point->m_Events.Add(new CKSEvent(&action));
        }
        auto object = LoadObject(ArchiveObject(point.get()));
        auto* back = dynamic_cast<CKSPointRec*>(object.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_DeviceName, KS_INTERNAL_DEVICE);
        // The address "U" was set directly on the member, past the rules of SetAddress, and for an
        // internal point it comes back on type 3 alone.
        EXPECT_EQ(back->m_Address, panelType == 3 ? "U" : "");
        EXPECT_EQ(back->m_Ordering, 5);
        // The rate of 40 survives on type 7. The other two come back with the starting value of 1.
        EXPECT_EQ(back->m_PollRate, panelType == 7 ? 40u : 1u);
        EXPECT_EQ(back->m_Scaling.m_pScaling->m_IU, 4);
        EXPECT_EQ(back->m_Events.GetSize(), panelType >= 2 ? 2 : 1);
        EXPECT_EQ(back->m_MessageAlarms.GetSize(), panelType >= 2 ? 1 : 0);
        EXPECT_EQ(back->m_Messages.GetSize(), 1);
    }
}

TEST(PointRecord, SimplePanelStoresOnlyASimpleEvent)
{
    // An event of another form cannot be written in the simple archive: the point
    // stores none rather than a count its reader would not follow.
    auto point = Point(0, "PLC", "D1");
    // The first event raises an alarm, which has no simple form. The second one has, and would be
    // fit to store by itself.
    auto* event = new CKSEvent;
    event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, "x"));
    point->m_Events.Add(event);
    SAction second;
    second.m_Name = "Main";
    point->m_Events.Add(new CKSEvent(&second));
    point->m_Messages.Add("after the events");
    auto object = LoadObject(ArchiveObject(point.get()));
    auto* back = dynamic_cast<CKSPointRec*>(object.get());
    ASSERT_NE(back, nullptr);
    // The second event is not stored in place of the first. The one that cannot be written decides
    // for the point as a whole.
    EXPECT_EQ(back->m_Events.GetSize(), 0);
    ASSERT_EQ(back->m_Messages.GetSize(), 1);
    // The message lies behind the events, so it is read whole only if the stored count agrees with
    // what was written after it.
    EXPECT_EQ(back->m_Messages[0], "after the events");
}

TEST(PointRecord, OrderingByteOfOlderPanels)
{
    // Whether the byte is there depends on panel type, revision and version together. On revision
    // A it begins at version 22 for type 3 and at 29 for type 0, while type 3 on revision B has it
    // even at version 1.
    struct Case {
        int panelType;
        EPanelRev revision;
        DWORD version;
        bool read;
    } const cases[] = {
        {3, eRevA, 21, false}, {3, eRevA, 22, true}, {3, eRevB, 1, true},  {0, eRevA, 28, false},
        {0, eRevA, 29, true},  {5, eRevB, 13, false}, {5, eRevA, 14, true}, {9, eRevB, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelType) + " " + std::to_string(c.version));
        auto point = Point(c.panelType, "PLC", "D1");
        point->m_Ordering = 9;
        CMemFile file;
        // Pack writes the ordering byte whatever the version, so the older form has to be made by
        // cutting the byte out.
        point->Pack(file, nullptr, nullptr, SRecID::ePoint);
        Bytes bytes = FileBytes(file);
        if (!c.read) {
            // Files of such a panel hold no ordering byte.
            const size_t at = 2 + 5 + 4 + 2 + 2 + 2 + 2 + 2 + 1 + 1 + 1 + 4 + 1 + 1;
            // The sum is 30: tag 7, device 4, port 2, address 4, empty encoded address 2, data
            // type 2, three single bytes, string length 4, precision 1 and scaling flag 1. It
            // holds only for types that pack no poll rate and for a two-letter address.
            bytes.erase(bytes.begin() + static_cast<long>(at));
        }
        PanelVersionScope scope(c.version, c.revision);
        CKSPointRec back;
        back.m_PanelType = c.panelType;
        UnPackRecord(bytes, back);
        // When the byte is not read, the ordering keeps the 0 of a new point and not the 9 that
        // was packed.
        EXPECT_EQ(back.m_Ordering, c.read ? 9 : 0);
        // Also a check of position: a reader that took the byte when it should not, or left it,
        // would find the later counts shifted by one.
        EXPECT_EQ(back.m_Messages.GetSize(), 0);
    }
}

}  // namespace
