// The panel record: a new record's packed bytes, the tails of each panel type, pins
// of older panels, the archive of older versions, the device search, and a whole
// panel with its points written to a project database and read back equal.
#include "DbFixture.h"
#include "records/ComsBlock.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/KSScriptTrigger.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Packs a panel as part of the eScreen section. Without a resolver both the callback and its
// context are null, which is enough for tests that look only at the bytes or settings; with one,
// the calls made while packing can be examined afterwards in its list.
Bytes PackPanel(CKSPanelRec& panel, Resolver* resolver = nullptr)
{
    return PackRecord(panel, resolver ? &Resolver::Callback : nullptr, resolver, SRecID::eScreen);
}

// The dump lines without the key operations' packing position, a working value.
std::vector<std::string> Dump(CKSRecord& record)
{
    CStringArray lines;
    record.DumpData(lines);
    std::vector<std::string> kept;
    for (const std::string& line : Lines(lines)) {
        // Searching backwards from position 0 can match only at the start of the line, so a line
        // that has "Length=" further on is kept.
        if (line.rfind("Length=", 0) != 0)
            kept.push_back(line);
    }
    return kept;
}

// Appends one port with its devices in the given order. The objects are handed over to the panel's
// lists and the tests never delete them. An empty list gives a port without devices, which still
// takes up a place among the ports.
CPortData* AddPort(CKSPanelRec& panel, std::initializer_list<const char*> devices)
{
    auto* port = new CPortData;
    // DeviceFoundByName expects exactly these protocol values, and the device type below, back
    // from its search.
    port->m_Protocol.m_strEntry = "Drives";
    port->m_Protocol.m_strName = "Drive protocol";
    port->m_Protocol.m_dwProtocol = 18;
    for (const char* name : devices) {
        auto* device = new CDeviceData;
        device->m_DeviceName = name;
        device->m_DeviceAddress = "1";
        device->m_DeviceType = 2;
        port->m_Devices.AddTail(device);
    }
    panel.m_Ports.Add(port);
    return port;
}

// Pins the packed layout byte by byte with an expectation built by hand, so a change in field
// order, width or default shows up even if packing and unpacking still agree with each other.
TEST(PanelRecord, NewRecordBytes)
{
    ASSERT_EQ(KSDBInit(), KSDB_OK);  // the key description the announcement carries
    CKSPanelRec panel;
    panel.m_TagName = "Press";
    Resolver resolver;
    const Bytes bytes = PackPanel(panel, &resolver);
    Bytes expected;
    AppendText(expected, "Press");
    // The beeper byte comes first, then the two sizes as little-endian words: 0x14, 0 is 20 and
    // 0x02, 0 is 2.
    Append(expected, {0, 0x14, 0, 0x02, 0});
    AppendDword(expected, 10);
    // Ten pins of four bytes each, all zero, behind their count of 10. The timeouts below have the
    // same count but take two bytes each, hence 20.
    expected.insert(expected.end(), 40, 0);
    AppendDword(expected, 10);
    expected.insert(expected.end(), 20, 0);
    AppendDword(expected, 0);
    AppendDword(expected, 0);
    EXPECT_EQ(bytes, expected);
    // With no starting screen, scripts or keys, the panel announces nothing but itself. The size
    // is asserted because the next lines read the first call.
    ASSERT_EQ(resolver.calls.size(), 1u);
    EXPECT_EQ(resolver.calls[0].type, SRecID::ePanel);
    EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Press"}));
}

// Gives every setting its own value, so the last bytes show which settings a panel type stores and
// in what order. The bytes are then unpacked and compared with the source panel.
TEST(PanelRecord, TailsOfEachPanelType)
{
    struct Case {
        int panelType;
        Bytes tail;
    } const cases[] = {
        {3, {0, 0, 0, 0, 0x44, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x22, 0, 0x77, 0, 0x11, 0}},
        {7, {0, 0, 0, 0, 0x44, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x22, 0, 0x77, 0}},
        // A type 9 panel gets the starting screen and the setting too; reading them
        // back keeps a whole file of records in step.
        {9, {0, 0, 0, 0, 0x44, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x22, 0, 0x77, 0}},
        {10, {0, 0, 0, 0, 0x44, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x22, 0, 0x77, 0, 0x0A, 0, 0x09, 0, 0x0C, 0, 0x0D, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelType);
        CKSPanelRec panel;
        panel.m_TagName = "P";
        panel.m_PanelType = c.panelType;
        panel.m_dwPrintOptions = 0x44;
        panel.m_wSetting2 = 0x22;
        panel.m_dwSetting7 = 0x77;
        // Of the four types only type 3 stores this one; its tail ends in 0x11, 0.
        panel.m_dwSetting11 = 0x11;
        // These four appear only in the type 10 tail, and not in numeric order: 0x0A, 0x09, 0x0C,
        // 0x0D, so setting 10 is written before setting 9.
        panel.m_dwSetting9 = 9;
        panel.m_dwSetting10 = 10;
        panel.m_dwSetting12 = 12;
        panel.m_dwSetting13 = 13;
        const Bytes bytes = PackPanel(panel);
        // Keeps the iterator arithmetic below from starting before the first byte.
        ASSERT_GE(bytes.size(), c.tail.size());
        EXPECT_EQ(Bytes(bytes.end() - c.tail.size(), bytes.end()), c.tail);

        CKSPanelRec back;
        // The type has to be known before unpacking, since it decides which settings are read from
        // the tail.
        back.m_PanelType = c.panelType;
        // Version and revision also select the layout, as PinsOfOlderPanels shows. The scope
        // object must therefore be alive during the unpack call.
        PanelVersionScope scope(kCurrentPanelVersion, eRevB);
        EXPECT_EQ(UnPackRecord(bytes, back), 0u);
        EXPECT_EQ(Dump(back), Dump(panel));
        EXPECT_EQ(back.m_wSetting2, 0x22);
        EXPECT_EQ(back.m_dwSetting7, 0x77u);
        // The source panel held 13 in every case, but only type 10 stores it; for the others the
        // new record keeps zero.
        EXPECT_EQ(back.m_dwSetting13, c.panelType == 10 ? 13u : 0u);
    }
}

// Sends the starting screen, a start script and a key's target screen through the resolver.
// Unpacking gets the same resolver object, so that the names can be found again and the dumps
// agree.
TEST(PanelRecord, StartingScreenAndScriptsThroughTheCallback)
{
    CKSPanelRec panel;
    panel.m_TagName = "P";
    panel.m_PanelType = 7;
    panel.m_csStartingScreen = "Home";
    auto* trigger = new CKSScriptTrigger;
    trigger->m_ScriptName = "Init";
    panel.m_StartScripts.AddTail(trigger);
    panel.m_FunctionKeys.Add(new CFNGotoScreen(CFunctionKey::eF2, "Menu"));
    Resolver resolver;
    const Bytes bytes = PackPanel(panel, &resolver);
    bool sawCaption = false;
    // Looks through all calls instead of expecting a fixed position, because the panel, its script
    // and its key are announced too. The key is read only when the caption matches.
    for (const auto& call : resolver.calls)
        sawCaption = sawCaption || (call.caption == "Startup of panel properties" && call.keys[0] == "Home");
    EXPECT_TRUE(sawCaption);

    CKSPanelRec back;
    back.m_PanelType = 7;
    UnPackRecord(bytes, back, &Resolver::Callback, &resolver);
    EXPECT_EQ(back.m_csStartingScreen, "Home");
    EXPECT_EQ(Dump(back), Dump(panel));
}

// Builds packed panels by hand in the older and newer form. The two differ only in the width of
// the pins: ten words in 20 bytes, or ten double words in 40.
TEST(PanelRecord, PinsOfOlderPanels)
{
    struct Case {
        int panelType;
        EPanelRev revision;
        DWORD version;
        // The cases sit on both sides of each change. Type 0 in revision A is narrow at version 28
        // and wide at 29, type 3 changes between 21 and 22, and type 5 between 13 and 14. Type 0
        // in revision B and type 8 are wide even at version 1.
        bool narrow;
    } const cases[] = {
        {0, eRevA, 28, true}, {0, eRevA, 29, false}, {0, eRevB, 1, false}, {3, eRevA, 21, true},
        {3, eRevA, 22, false}, {5, eRevB, 13, true}, {5, eRevA, 14, false}, {8, eRevA, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelType) + " " + std::to_string(c.version));
        Bytes bytes;
        AppendText(bytes, "P");
        // Beeper 1, then the sizes 20 and 4; the 4 is checked below as the Y size.
        Append(bytes, {1, 20, 0, 4, 0});
        AppendDword(bytes, 10);
        for (WORD pin = 1; pin <= 10; ++pin)
            c.narrow ? AppendWord(bytes, pin) : AppendDword(bytes, pin);
        AppendDword(bytes, 10);
        // The timeouts are two bytes wide in both forms and run from 100 to 1000.
        for (WORD timeout = 1; timeout <= 10; ++timeout)
            AppendWord(bytes, timeout * 100);
        AppendDword(bytes, 0);
        AppendDword(bytes, 0);
        PanelVersionScope scope(c.version, c.revision);
        CKSPanelRec back;
        back.m_PanelType = c.panelType;
        // The settings behind the ports are not part of this check.
        bytes.insert(bytes.end(), 32, 0);
        UnPackRecord(bytes, back);
        // The last pin and the last timeout reveal a wrong width best. Ten narrow pins read as
        // wide ones would begin with 0x00020001 and run on into the timeout bytes.
        EXPECT_EQ(back.m_Pins[9], 10u);
        EXPECT_EQ(back.m_PinsTo[9], 1000);
        EXPECT_EQ(back.m_YSize, 4);
    }
}

// Stores a panel in the current archive form and loads it, then cuts the same bytes down to the
// version 9 layout and loads them again. The offsets used for this depend on the one-letter tag
// name.
TEST(PanelRecord, ArchiveOfOlderVersions)
{
    CKSPanelRec panel;
    panel.m_TagName = "P";
    panel.m_PanelType = 3;
    panel.m_HardwareRevision = 0;
    panel.m_dwPackScriptSource = 0;
    // 5 has bits 0 and 2 set; without the 4 a stored value of 1 remains, both in the archive and
    // in the packed form.
    panel.m_DisableBeeper = 5;
    Bytes stored = ArchiveObject(&panel);
    auto current = LoadObject(stored);
    // The pointer refers to the object held by the loaded result, which has to outlive it.
    auto* back = dynamic_cast<CKSPanelRec*>(current.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_DisableBeeper, 1) << "bit 2 is never stored";
    EXPECT_EQ(back->m_HardwareRevision, 0);
    EXPECT_EQ(back->m_dwPackScriptSource, 0u);
    Bytes packed = PackPanel(panel);
    // The packed name "P" takes three bytes, so the beeper is at index 3. In the archive the same
    // name takes only two, which is what the offset further down counts.
    EXPECT_EQ(packed[3], 1) << "beeper byte behind the name";

    // Version 9: no hardware revision, no script-source flag, no settings of
    // versions above 9 behind the start scripts.
    const size_t versionAt = 4 + 2 + 11;  // tag, schema, "CKSPanelRec"
    // Changes only the lowest byte of the four-byte version number, at offset 17.
    stored[versionAt] = 9;
    // Adds up to 92, just behind the four-byte panel type. The 40 and 20 bytes are the ten pins
    // and ten timeouts, which the archive stores without a count.
    const size_t revisionAt = versionAt + 4 + 2 + 1 + 2 + 2 + 40 + 20 + 4;  // version, "P", beeper, sizes, pins, type
    // Removes the hardware revision and the script-source flag, four bytes each.
    stored.erase(stored.begin() + revisionAt, stored.begin() + revisionAt + 8);
    auto old = LoadObject(stored);
    back = dynamic_cast<CKSPanelRec*>(old.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_HardwareRevision, 0);
    // The source panel had 0 here, so the 1 comes from the loader's default for old versions and
    // not from the stored bytes.
    EXPECT_EQ(back->m_dwPackScriptSource, 1u);
    EXPECT_EQ(back->m_PanelType, 3);
}

// A port count beyond any panel model's ports is damage, in the archive and in
// the packed form, and is refused before a port is made.
TEST(PanelRecord, PortCountBeyondTheBoundIsRefused)
{
    // One count exactly at the bound, which must load, and one just above it, which must not.
    for (DWORD ports : {CKSPanelRec::kMaxPorts, CKSPanelRec::kMaxPorts + 1}) {
        SCOPED_TRACE(ports);
        const bool kept = ports <= CKSPanelRec::kMaxPorts;
        CKSPanelRec panel;
        panel.m_TagName = "Press";
        panel.m_PanelType = 8;
        for (DWORD i = 0; i < ports; ++i)
            AddPort(panel, {});
        // Storing and packing take the larger count without complaint; the refusal comes when
        // reading. The archive and the packed form report it as different kinds of error.
        EXPECT_EQ(ErrorOf([&] { LoadObject(ArchiveObject(&panel)); }), kept ? "none" : "archive");
        const Bytes packed = PackPanel(panel);
        CKSPanelRec back;
        back.m_PanelType = 8;
        EXPECT_EQ(ErrorOf([&] { UnPackRecord(packed, back); }), kept ? "none" : "file");
        // After a refusal the panel has no ports at all, not the first kMaxPorts of them.
        EXPECT_EQ(back.m_Ports.GetSize(), kept ? static_cast<INT_PTR>(ports) : 0);
    }
}

// Searches three ports, the middle one empty, for a device by name. The results are preset to
// values the search would not give, so it is visible which of them it writes and which it leaves
// alone.
TEST(PanelRecord, DeviceFoundByName)
{
    CKSPanelRec panel;
    AddPort(panel, {"A"});
    AddPort(panel, {});
    AddPort(panel, {"B", "C"});
    WORD port = 0;
    DWORD device = 0;
    int type = -5;
    SProtocolInfo protocol;
    protocol.m_strDLLName = "Own.dll";
    // A marker and not a real object, so it must not be dereferenced. A successful search has to
    // replace it with null.
    CProtocolInfo* driver = reinterpret_cast<CProtocolInfo*>(1);
    ASSERT_TRUE(panel.GetProtocolInfo(port, device, type, protocol, "C", driver));
    // The port number counts from one and includes the empty port: "C" is in the third.
    // GetDeviceData counts from zero and reaches the same device as port 2, device 1.
    EXPECT_EQ(port, 3);
    EXPECT_EQ(device, 2u);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(protocol.m_strEntry, "Drives");
    EXPECT_EQ(protocol.m_strName, "Drive protocol");
    EXPECT_EQ(protocol.m_dwProtocol, 18u);
    // The search fills in entry, name and protocol number but keeps the DLL name the caller had
    // set.
    EXPECT_EQ(protocol.m_strDLLName, "Own.dll");
    EXPECT_EQ(panel.GetDeviceData(2, 1)->m_DeviceName, "C");
    EXPECT_EQ(panel.GetDeviceData(1, 0), nullptr);

    type = -5;
    // The name must match in letter case, unlike the lookups in the database tests below. A failed
    // search sets port and device to all one bits and leaves the type as it was.
    EXPECT_FALSE(panel.GetProtocolInfo(port, device, type, protocol, "c", driver));
    EXPECT_EQ(port, 0xFFFF);
    EXPECT_EQ(device, 0xFFFFFFFFu);
    EXPECT_EQ(type, -5);
}

class PanelDatabase : public DbTest {};

// Writes a panel, a device point and an internal point, reopens the database and reads them back
// using names in different letter case. The apostrophe in the panel name also checks that names
// are quoted properly in the queries.
TEST_F(PanelDatabase, PanelAndPointsRoundTrip)
{
    CKSPanelRec panel;
    panel.m_TagName = "Bob's Line";
    panel.m_PanelType = 7;
    panel.m_Pins[3] = 1234;
    panel.m_csStartingScreen = "Home";
    panel.m_csSetting6[7] = "eighth";
    AddPort(panel, {"Drive", "Pump"});
    auto* trigger = new CKSScriptTrigger;
    trigger->m_ScriptName = "Init";
    trigger->m_Parameters = "1";
    panel.m_StartScripts.AddTail(trigger);
    panel.m_FunctionKeys.Add(new CFNGotoScreen(CFunctionKey::eF3, "Menu"));
    ASSERT_EQ(KSDBWriteRecord(m_db, &panel), KSDB_OK);

    CKSPointRec point;
    point.m_TagName = "Level";
    point.m_PanelName = "Bob's Line";
    point.m_PanelType = 7;
    point.m_DeviceName = "Drive";
    point.m_Address = "F42";
    point.m_Messages.Add("low");
    point.m_MessageAlarms.Add(1);
    auto* event = new CKSEvent;
    event->m_Actions.Add(new CScriptAction(CAction::eRunScript, "Fill", "2"));
    event->m_Thresholds.Add(new CThreshHold(CThreshHold::eLess, 10));
    point.m_Events.Add(event);
    ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK);
    CKSPointRec internal;
    internal.m_TagName = "Counter";
    internal.m_PanelName = "Bob's Line";
    internal.m_PanelType = 7;
    // This device name is what makes the point internal; GetInternalPointCount below must count it
    // and leave out the point on "Drive".
    internal.m_DeviceName = KS_INTERNAL_DEVICE;
    ASSERT_EQ(KSDBWriteRecord(m_db, &internal), KSDB_OK);
    Reopen();

    CKSPanelRec panelBack;
    // Only the name is filled in before the read; the type and everything else have to come from
    // the database.
    panelBack.m_TagName = "BOB'S LINE";
    ASSERT_EQ(KSDBReadRecord(m_db, &panelBack), KSDB_OK);
    EXPECT_EQ(Dump(panelBack), Dump(panel));
    EXPECT_EQ(panelBack.m_csSetting6[7], "eighth");

    CKSPointRec pointBack;
    pointBack.m_TagName = "level";
    pointBack.m_PanelName = "bob's line";
    ASSERT_EQ(KSDBReadRecord(m_db, &pointBack), KSDB_OK);
    // Both names go back to the spelling they were written with, so the comparison does not turn
    // on letter case.
    pointBack.m_PanelName = point.m_PanelName;
    pointBack.m_TagName = point.m_TagName;
    point.m_PollAlways = 1;  // a device point with events is polled always
    EXPECT_EQ(Dump(pointBack), Dump(point));

    EXPECT_EQ(CKSPointRec::GetInternalPointCount(m_db, "BOB'S line"), 1u);
    DWORD count = 0;
    // A panel without points, or one that does not exist, is no error: the call succeeds with a
    // count of zero.
    EXPECT_EQ(CKSPointRec::GetInternalPointCount(m_db, "Nobody's", count), KSDB_OK);
    EXPECT_EQ(count, 0u);
    // The condition is query text, so the apostrophe has to be doubled here by hand. Both points
    // of the panel match.
    EXPECT_EQ(Count("PanelName = 'bob''s line'", RUNTIME_CLASS(CKSPointRec)), 2u);
}

// Covers a type 0 panel, a point whose event is made from a single action, and a block record that
// stores an event on its own.
TEST_F(PanelDatabase, SimplePanelAndBlockRecordRoundTrip)
{
    CKSPanelRec panel;
    panel.m_TagName = "small";
    panel.m_PanelType = 0;
    panel.m_XSize = 16;
    AddPort(panel, {"PLC"});
    ASSERT_EQ(KSDBWriteRecord(m_db, &panel), KSDB_OK);
    CKSPointRec point;
    point.m_TagName = "Alarm";
    point.m_PanelName = "small";
    point.m_PanelType = 0;
    point.m_DeviceName = "PLC";
    point.m_Address = "D1";
    SAction action;
    action.m_Type = CAction::eDriveOut;
    action.m_Name = "Reset";
    action.m_Value = 1;
    // The value is held by pointer, so a present zero is different from no value.
    action.m_pDriveValue = std::make_unique<double>(0);
    point.SetAction(&action);
    ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK);
    auto* stored = new CKSEvent(&action);
    CKSBlockRec block("Saved event", stored);
    ASSERT_EQ(KSDBWriteRecord(m_db, &block), KSDB_OK);
    // Detach gives the event back to the caller, who has to delete it. The pointer stored above is
    // invalid from here on.
    delete block.Detach();
    Reopen();

    CKSPanelRec panelBack;
    panelBack.m_TagName = "SMALL";
    ASSERT_EQ(KSDBReadRecord(m_db, &panelBack), KSDB_OK);
    panelBack.m_TagName = panel.m_TagName;
    EXPECT_EQ(Dump(panelBack), Dump(panel));
    CKSPointRec pointBack;
    pointBack.m_TagName = "Alarm";
    pointBack.m_PanelName = "Small";
    ASSERT_EQ(KSDBReadRecord(m_db, &pointBack), KSDB_OK);
    pointBack.m_PanelName = point.m_PanelName;
    // The written point belongs to a device and SetAction gave it an event, so it comes back as
    // polled always, as in the test before.
    point.m_PollAlways = 1;
    EXPECT_EQ(Dump(pointBack), Dump(point));
    CKSBlockRec blockBack;
    blockBack.m_TagName = "saved EVENT";
    ASSERT_EQ(KSDBReadRecord(m_db, &blockBack), KSDB_OK);
    // The record was read without an object of its own; the event it now holds was created by the
    // read and passes to the test through Detach.
    std::unique_ptr<CObject> object(blockBack.Detach());
    // The block hands out a plain CObject, so the cast checks that the stored class was restored
    // and not just some object.
    auto* event = dynamic_cast<CKSEvent*>(object.get());
    ASSERT_NE(event, nullptr);
    SAction read;
    ASSERT_TRUE(event->GetAction(&read));
    EXPECT_EQ(read.m_Name, "Reset");
}

}  // namespace
