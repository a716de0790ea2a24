// Ports and devices: defaults from the protocol registrations, packed layouts of
// the text and graphic panels, the driver's verdict on a device address, the long
// command line, older archives, and the settings a run-time protocol takes.
#include "drivers/common/testing/LoadDriver.h"
#include "comms/Protocol.h"
#include "records/KSPanelRec.h"
#include "records/PortData.h"
#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace screentest;

namespace {

// Packs ports through PackPort into a memory file and compares the bytes with sequences built by
// hand, so the tests pin the exact layout as well as a round trip. Panel supplies the owner record
// whose panel type selects the text or the graphic layout, and AddDevice fills the port's device
// list. Other tests load archives trimmed to an older version, search the device list and hand a
// port to a serial protocol. The registry test runs in its own fixture, which redirects
// KS_REGISTRY_DIR and restores it afterwards.
std::unique_ptr<CKSPanelRec> Panel(int panelType)
{
    auto panel = std::make_unique<CKSPanelRec>();
    panel->m_TagName = "Line 1";
    panel->m_PanelType = panelType;
    return panel;
}

Bytes PackPort(CPortData& port, CKSRecord* owner)
{
    CMemFile file;
    port.Pack(owner, file, nullptr, nullptr);
    return FileBytes(file);
}

// Puts the new device into the port's list and returns the same pointer, so a test can go on
// changing the device after it is listed. The tests do not delete it themselves.
CDeviceData* AddDevice(CPortData& port, const char* name, const char* address = "5", BYTE type = 1)
{
    auto* device = new CDeviceData;
    device->m_DeviceName = name;
    device->m_DeviceAddress = address;
    device->m_DeviceType = type;
    port.m_Devices.AddTail(device);
    return device;
}

// A private registry folder for the length of one test.
class PortDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ksport-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The old value is copied before setenv replaces it. An unset variable leaves m_old empty,
        // which TearDown takes as the sign to unset it again.
        if (const char* old = std::getenv("KS_REGISTRY_DIR"))
            m_old = old;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_old.empty())
            unsetenv("KS_REGISTRY_DIR");
        else
            setenv("KS_REGISTRY_DIR", m_old.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    std::string m_old;
};

TEST_F(PortDefaults, DefaultProtocolFollowsTheRegistrations)
{
    {
        // With no protocol registered in the fresh folder, a new port gets number 0, an empty
        // entry and the starred name.
        CPortData port;
        EXPECT_EQ(port.m_Protocol.m_strEntry, "");
        EXPECT_EQ(port.m_Protocol.m_strName, "********");
        EXPECT_EQ(port.m_Protocol.m_dwProtocol, 0u);
    }
    CKSRegAccess access;
    const CString key = CString(KS_PROTOCOLS_KEY) + "\\Test protocol";
    // The number 99 differs from the 3 expected below on purpose: a registration makes the default
    // protocol available, but its own Enum value does not become the port's number.
    ASSERT_TRUE(access.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", DWORD{99}));
    ASSERT_TRUE(access.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", "Test.dll"));
    CPortData port;
    EXPECT_EQ(port.m_Protocol.m_strEntry, KS_DEFAULT_PORT_PROTOCOL);
    EXPECT_EQ(port.m_Protocol.m_strName, KS_DEFAULT_PORT_PROTOCOL);
    EXPECT_EQ(port.m_Protocol.m_dwProtocol, 3u);
    EXPECT_EQ(port.m_iCommNo, 1);
    // The answer is kept only while the registry stays as it is.
    ASSERT_TRUE(Registry::DeleteKey(HKEY_LOCAL_MACHINE, key));
    // A new port is needed here, because the default is looked at when a port is constructed; the
    // earlier one keeps what it got.
    CPortData after;
    EXPECT_EQ(after.m_Protocol.m_dwProtocol, 0u);
}

TEST(PortData, PackedLayoutOfTextAndGraphicPanels)
{
    CPortData port;
    port.m_PortProperties.m_wDataBits = 7;
    port.m_PortProperties.m_dwBaudRate = 19200;
    port.m_PortProperties.m_eParity = CPortProperties::PARITY_EVEN;
    port.m_PortProperties.m_eStopBits = CPortProperties::STOPBITS_TWO;
    port.m_PortProperties.m_ePortProtocol = CPortProperties::MEDIA_RS485;
    port.m_Protocol.m_strEntry = "Drv";
    port.m_Protocol.m_dwProtocol = 18;
    port.m_ProtocolCmdLine.Add(0xAB);
    port.m_TimingProperties.m_InterBlockDelay = 20;
    port.m_TimingProperties.m_Timeout = 3;
    port.m_TimingProperties.m_Retrys = 4;
    port.m_FlowProperties.m_bEnableFlowControl = TRUE;
    // Four different bytes make the order visible: the graphic layout must hold them as 4, 3, 2,
    // 1, low byte first.
    port.m_FlowProperties.m_dwRTSCTSDelay = 0x01020304;
    port.m_TCPIPProperties.m_bTCPIP = TRUE;
    port.m_TCPIPProperties.m_iSocketNum = 502;
    port.m_iCommNo = 2;
    CDeviceData* device = AddDevice(port, "PLC", "5", 1);
    device->m_AdvancedSettings.Add(0x77);
    device->m_TCPIPAddress = "10.0.0.9";

    // Both panel kinds share this start. Parity, stop bits and medium are packed as 1, 2 and 2,
    // the first two as words and the medium as one byte.
    Bytes head;
    AppendWord(head, 7);
    AppendDword(head, 19200);
    AppendWord(head, 1);
    AppendWord(head, 2);
    Append(head, {2});
    AppendText(head, "Drv");
    AppendDword(head, 18);
    // The command line is a word count followed by its bytes: 1, 0 for one byte, then 0xAB.
    Append(head, {1, 0, 0xAB});
    AppendDword(head, 20);
    AppendWord(head, 3);
    AppendWord(head, 4);
    // The number of devices as a DWORD, followed by the device's name and address.
    AppendDword(head, 1);
    AppendText(head, "PLC");
    AppendText(head, "5");

    Bytes text = head;
    Append(text, {0, 0, 1});  // no driver: empty compressed address, then the type
    auto textPanel = Panel(3);
    EXPECT_EQ(PackPort(port, textPanel.get()), text);

    Bytes graphic = head;
    // A graphic panel gets no compressed address: the type 1 comes first, then the word count 1, 0
    // of the advanced settings and their single byte 0x77.
    Append(graphic, {1, 1, 0, 0x77});
    AppendText(graphic, "10.0.0.9");
    Append(graphic, {1, 4, 3, 2, 1, 1, 1, 1});  // flow, delay, DTR, RTS, TCP/IP
    AppendDword(graphic, 502);
    AppendWord(graphic, 2);
    auto graphicPanel = Panel(8);
    EXPECT_EQ(PackPort(port, graphicPanel.get()), graphic);

    for (auto* owner : {textPanel.get(), graphicPanel.get()}) {
        CPortData back;
        Bytes bytes = PackPort(port, owner);
        // The memory file works on the vector's own buffer, so bytes has to outlive it.
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        ASSERT_TRUE(back.UnPack(owner, file, nullptr, nullptr));
        // UnPack must consume exactly what Pack wrote; a field read by only one of the two would
        // leave the position short or past the end.
        EXPECT_EQ(file.GetPosition(), bytes.size());
        EXPECT_EQ(back.m_PortProperties.m_dwBaudRate, 19200u);
        EXPECT_EQ(back.m_Protocol.m_strEntry, "Drv");
        ASSERT_NE(back.GetDevice(0), nullptr);
        EXPECT_EQ(back.GetDevice(0)->m_DeviceName, "PLC");
        // Only the graphic layout carries the COM number. The port was packed with 2, so the text
        // panel's copy shows the default 1 instead.
        EXPECT_EQ(back.m_iCommNo, owner == graphicPanel.get() ? 2 : 1);
    }
}

TEST(PortData, LongCommandLines)
{
    // A length up to 65534 fits in a word. 0xFFFF is the mark that a DWORD length follows, so
    // 65535 itself already needs the long form. For 70000, which is 0x11170, the bytes after the
    // mark are 0x70, 0x11, 1, 0.
    struct Case {
        DWORD length;
        Bytes prefix;
    } const cases[] = {{65534, {0xFE, 0xFF}}, {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}, {70000, {0xFF, 0xFF, 0x70, 0x11, 1, 0}}};
    auto panel = Panel(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CPortData port;
        // An empty entry takes just its two length bytes, which keeps the offset below fixed.
        port.m_Protocol.m_strEntry = "";
        port.m_ProtocolCmdLine.SetSize(c.length);
        const Bytes bytes = PackPort(port, panel.get());
        // Data bits, baud rate, parity, stop bits, medium, empty entry and protocol number add up
        // to 17 bytes before the command line's length.
        const size_t at = 2 + 4 + 2 + 2 + 1 + 2 + 4;
        EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + c.prefix.size()), c.prefix);
        // The last 12 bytes are block delay, timeout, retries and a device count of zero. For
        // 65534 the total is 17 + 2 + 65534 + 12 = 65565.
        EXPECT_EQ(bytes.size(), at + c.prefix.size() + c.length + 4 + 2 + 2 + 4);
    }
}

TEST(PortData, DriverJudgesDeviceAddresses)
{
    // Declared before the port, so the driver is destroyed after it and the device's plain pointer
    // stays valid for the port's whole life.
    driver_test::DriverPtr driver = driver_test::LoadDriver("Ossaret.dll");
    ASSERT_NE(driver, nullptr);
    CPortData port;
    port.m_Protocol.m_strName = "Drives";
    CDeviceData* device = AddDevice(port, "Pump", "31", 1);
    device->m_pProtocolInfo = driver.get();
    auto panel = Panel(2);
    const Bytes bytes = PackPort(port, panel.get());
    Bytes device31;
    AppendText(device31, "Pump");
    AppendText(device31, "31");
    // With a driver the compressed address is no longer empty: length 1, 0, then the byte 31, then
    // the type 1. The device is the last thing packed for this panel, so comparing from the end
    // avoids counting the port's fields.
    Append(device31, {1, 0, 31, 1});
    EXPECT_EQ(Bytes(bytes.end() - device31.size(), bytes.end()), device31);

    // One past the driver's upper limit of 31. Pack must throw, and the message joins the device
    // name, the address and the protocol's m_strName with the driver's own reason.
    device->m_DeviceAddress = "32";
    try {
        PackPort(port, panel.get());
        FAIL() << "packed";
    } catch (const CPackingException& e) {
        EXPECT_EQ(e.m_nCode, 600u);
        EXPECT_EQ(e.m_strMessage, "Device 'Pump' failed to pack, address '32' incorrect for Protocol 'Drives'. The "
                                  "offset specified is out of range, the valid range is 01-31 for the selected table");
    }
}

TEST(PortData, FindAndRemoveDevices)
{
    // Two devices share the name "A" to show that finding and removing take the first match only.
    // Names are case-sensitive, index 3 lies one past the last device, and a failed removal leaves
    // the count at 2.
    CPortData port;
    AddDevice(port, "A", "1");
    AddDevice(port, "B", "2");
    AddDevice(port, "A", "3");
    EXPECT_EQ(port.FindDevice("A")->m_DeviceAddress, "1");
    EXPECT_EQ(port.FindDevice("a"), nullptr);
    EXPECT_EQ(port.GetDevice(3), nullptr);
    EXPECT_TRUE(port.RemoveDevice("A"));
    EXPECT_EQ(port.FindDevice("A")->m_DeviceAddress, "3");
    EXPECT_FALSE(port.RemoveDevice("C"));
    EXPECT_EQ(port.m_Devices.GetCount(), 2);
}

TEST(PortData, OlderArchivesKeepTheirDefaults)
{
    // A device of version 1: name, address, type only.
    Bytes device;
    AppendDword(device, 1);
    // Archive strings here have a one-byte length: 3 and "PLC", 1 and "7", then the type 4. What
    // version 1 lacks must come out as the loopback address and empty advanced settings.
    Append(device, {3, 'P', 'L', 'C', 1, '7', 4});
    auto loadedDevice = LoadObject(ArchiveOf("CDeviceData", device));
    auto* d = dynamic_cast<CDeviceData*>(loadedDevice.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_DeviceName, "PLC");
    EXPECT_EQ(d->m_DeviceType, 4);
    EXPECT_EQ(d->m_TCPIPAddress, "127.0.0.1");
    EXPECT_EQ(d->m_AdvancedSettings.GetSize(), 0);

    // A port of version 3 carries no COM number.
    CPortData port;
    // An empty entry is a single length byte in the archive, which the offset sum below counts on.
    port.m_Protocol.m_strEntry.Empty();
    // Any value other than the default 1 would do; it shows that the loaded 1 was not read from
    // the archive.
    port.m_iCommNo = 4;
    Bytes stored = ArchiveObject(&port);
    const size_t versionAt = 4 + 2 + 9;  // tag, schema, "CPortData"
    // The version is a DWORD stored low byte first, so changing this one byte, at offset 15, is
    // enough.
    stored[versionAt] = 3;
    // Drop the DWORD COM number behind the retries.
    const size_t commAt = versionAt + 4 + 2 + 4 + 12 + 1 + 4 + 2 + 4 + 2 + 2;
    stored.erase(stored.begin() + commAt, stored.begin() + commAt + 4);
    auto loaded = LoadObject(stored);
    auto* p = dynamic_cast<CPortData*>(loaded.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_iCommNo, 1);
}

TEST(PortData, RunTimeProtocolTakesTheStoredPortSettings)
{
    CPortData port;
    port.m_PortProperties.m_dwBaudRate = 38400;
    port.m_FlowProperties.m_eRTSControl = CFlowProperties::RTS_TOGGLE;
    port.m_TimingProperties.m_Timeout = 2;
    port.m_iCommNo = 3;
    CSerialProtocol protocol;
    ASSERT_TRUE(protocol.PackedFileConvertProperties(&port, 0));
    EXPECT_EQ(protocol.GetBaudRate(), 38400u);
    EXPECT_EQ(protocol.GetRTSControl(), CFlowProperties::RTS_TOGGLE);
    // The port stores the timeout in units a thousand times larger than the protocol's, so 2
    // becomes 2000.
    EXPECT_EQ(protocol.GetTimeout(), 2000u);
    EXPECT_EQ(protocol.GetPortNumber(), 3);
}

}  // namespace
