// The link's settings under the "Host Transfer" key, and choosing and closing its port.
#include "PanelSimSupport.h"

#include "comms/ComBlock.h"
#include "registry/KSRegAccess.h"
#include "registry/Registry.h"
#include "testing/FolderChanges.h"
#include "transfer/HostTransferProtocol.h"

#include <gtest/gtest.h>

namespace {

const char* const kKey = "SOFTWARE\\Kestrine Solutions\\Host Transfer";

CString Stored(const char* name)
{
    CString text;
    CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, kKey, name, text);
    return text;
}

// Starting from 0xFFFFFFFF, which no test expects, keeps a read that stores nothing from passing
// for one of the defaults that are 0.
DWORD StoredNumber(const char* name)
{
    DWORD value = 0xFFFFFFFF;
    CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, kKey, name, &value);
    return value;
}

// Each link lives in a block of its own because the settings are written when it ends; the stored
// values can be checked only after that.
TEST(HostTransferLinkSettingsTest, DefaultsAreWrittenBackForEachLink)
{
    ScopedRegistry registry;
    {
        CHostTransferProtocol standard(1);
        EXPECT_EQ(standard.GetPortProperties().m_dwBaudRate, 19200u);
        EXPECT_EQ(standard.GetTimingProperties().m_Timeout, 5000u);
        EXPECT_EQ(standard.GetFlowProperties().m_eRTSControl, CFlowProperties::RTS_TOGGLE);
        EXPECT_STREQ(*standard.GetDatabaseIndexExt(), "idx");
    }
    {
        // The argument selects the pair of settings used: 0 takes HighSpeedPort and HighBaudRate,
        // while 1 above took BaudRate.
        CHostTransferProtocol highSpeed(0);
        EXPECT_EQ(highSpeed.GetPortProperties().m_wPortNumber, 2);
        EXPECT_EQ(highSpeed.GetPortProperties().m_dwBaudRate, 115200u);
    }
    // Both speeds keep a value of their own: the high-speed link ended last, yet BaudRate is still
    // 19200 beside a HighBaudRate of 115200.
    const std::vector<std::pair<const char*, DWORD>> numbers{
        {"DefaultPort", 1}, {"HighSpeedPort", 2}, {"BaudRate", 19200}, {"HighBaudRate", 115200},
        {"EnableParity", 0}, {"DataBits", 8}, {"EnableFlowControl", 0}, {"RTSCTSDelay", 0},
        {"RetryCount", 3}, {"Timeout", 5000}, {"RequestMessageDelay", 0}, {"MaxPort", 12}, {"MaxPanelId", 10}};
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(StoredNumber(name), value) << name;
    const std::vector<std::pair<const char*, const char*>> texts{
        {"Parity", "none"}, {"StopBits", "one"}, {"RTSControl", "RTSToggle"}, {"DTRControl", "DTRDisable"},
        {"SoftwareExt", "frm"}, {"ProtocolExt", "pro"}, {"DatabaseExt", "zdb"}, {"DatabaseIndexExt", "idx"}};
    for (const auto& [name, value] : texts)
        EXPECT_STREQ(Stored(name), value) << name;
}

// A link's settings are one group of the registry file: a link that ends writes the
// file once when anything of it differs, and not at all when nothing does (each
// value of its own was a rewrite of the whole file at every end of a program).
TEST(HostTransferLinkSettingsTest, SettingsAreWrittenAsOneGroupAndOnlyWhenChanged)
{
    ScopedRegistry registry;
    // The watch must be running before the first link ends, or its write would go uncounted.
    kstest::FolderChanges changes(Registry::Folder().str());
    ASSERT_TRUE(changes.Watching());
    // A rewrite shows up as another file being moved over the registry file, so one such event
    // stands for one write of the whole group.
    const std::string replaced = "moved_to HKEY_LOCAL_MACHINE.reg";
    { CHostTransferProtocol first(1); }
    EXPECT_EQ(changes.Count(replaced), 1) << "the first end writes the defaults";
    { CHostTransferProtocol again(1); }
    // Take looks at every change seen in the folder, not just the replaced file, so a stray
    // temporary file would fail here too. It also relies on the Count before it having used up the
    // first link's events.
    EXPECT_EQ(changes.Take(), std::vector<std::string>{}) << "nothing differs";
    {
        CHostTransferProtocol changed(1);
        // The change is made in memory alone and reaches the registry when the link ends, under
        // the name RetryCount, whose default was 3.
        changed.GetTimingProperties().m_Retrys = 7;
    }
    EXPECT_EQ(changes.Count(replaced), 1);
    EXPECT_EQ(StoredNumber("RetryCount"), 7u);
}

// The values are stored before the link is made, since it takes its settings on construction.
// Texts match in any case ("EVEN", "rtsenable"), and an unknown one such as "three" falls back to
// the first choice, one stop bit.
TEST(HostTransferLinkSettingsTest, StoredValuesAreReadAndNormalised)
{
    ScopedRegistry registry;
    CKSRegAccess access;
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "Timeout", DWORD(1000));
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "Parity", "EVEN");
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "StopBits", "three");
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "RTSControl", "rtsenable");
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "DTRControl", "DTRHandshake");
    access.SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "HighBaudRate", DWORD(57600));
    {
        CHostTransferProtocol link(0);
        // The stored 1000 is not accepted: the link works with 5000, and the same 5000 replaces it
        // in the registry at the end.
        EXPECT_EQ(link.GetTimingProperties().m_Timeout, 5000u);
        EXPECT_EQ(link.GetPortProperties().m_eParity, CPortProperties::PARITY_EVEN);
        EXPECT_EQ(link.GetPortProperties().m_eStopBits, CPortProperties::STOPBITS_ONE);
        EXPECT_EQ(link.GetFlowProperties().m_eRTSControl, CFlowProperties::RTS_ENABLE);
        EXPECT_EQ(link.GetFlowProperties().m_eDTRControl, CFlowProperties::DTR_HANDSHAKE);
        EXPECT_EQ(link.GetPortProperties().m_dwBaudRate, 57600u);
        // This replaces the PARITY_EVEN that was read, so the stored text must change from "EVEN"
        // to "none" rather than to a tidied "even".
        link.GetPortProperties().m_eParity = static_cast<CPortProperties::PARITY_ENUM>(9);
    }
    EXPECT_EQ(StoredNumber("Timeout"), 5000u);
    EXPECT_STREQ(Stored("Parity"), "none");  // a number outside the list is written as its first text
    // What is written back is the list's own spelling, not the text that was found: "rtsenable"
    // becomes "RTSEnable".
    EXPECT_STREQ(Stored("RTSControl"), "RTSEnable");
    EXPECT_STREQ(Stored("StopBits"), "one");
}

TEST(HostTransferLinkSettingsTest, PortIsChosenByNameAndClosed)
{
    ScopedRegistry registry;
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RegisterPort(pty.SlavePath(), 3);
    // The pseudo-terminal cannot do the default RTSToggle, and the link reads this setting when it
    // is made, so it has to be stored before the next line.
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kKey, "RTSControl", "RTSEnable");
    CHostTransferProtocol link(1);
    CString name("kept");
    int port = -1;
    // With no port chosen the outputs are still overwritten: "kept" becomes empty and -1 becomes
    // 0, so callers cannot mistake an old value for a port.
    EXPECT_EQ(link.GetPortSelection(name), COM_PORT_NOT_CONNECTED);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(link.GetPortSelection(port), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(link.ClosePortSelection(), COM_PORT_NOT_CONNECTED);
    EXPECT_EQ(link.SetPortSelection(static_cast<const char*>(nullptr)), HT_INVALID_PARAMETER);
    EXPECT_EQ(link.SetPortSelection("CO"), COM_PORT_OPEN_FAILED);  // no number: port 0, which no device is
    EXPECT_EQ(link.SetPortSelection("COM3"), 0u);
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_EQ(link.GetPortSelection(name), 0u);
    EXPECT_STREQ(name, "COM3");
    EXPECT_EQ(link.SetPortSelection("COM3"), 0u);  // reopening closes first
    EXPECT_EQ(link.ClosePortSelection(), 0u);
    EXPECT_FALSE(link.IsPortOpen());
    // Only COM3 was registered, so port 4 has no device; the failed open must leave the link
    // closed.
    EXPECT_EQ(link.SetPortSelection(4), COM_PORT_OPEN_FAILED);
    EXPECT_FALSE(link.IsPortOpen());
}

TEST(HostTransferLinkSettingsTest, ActivePortsComeFromThePortMap)
{
    ScopedRegistry registry;
    // The device need not exist, because the list is built from the port map without opening
    // anything.
    RegisterPort("/dev/ttyFERRY0", 9);
    CHostTransferProtocol link(1);
    CStringArray ports;
    ASSERT_EQ(link.GetActivePorts(&ports), 0u);
    bool found = false;
    // The port is searched for rather than expected at a fixed place, as the list may hold other
    // ports too.
    for (INT_PTR i = 0; i < ports.GetSize(); ++i)
        found = found || ports[i] == CString("COM9");
    EXPECT_TRUE(found);
    EXPECT_EQ(link.GetActivePorts(nullptr), PROTOCOL_INTERNAL_ERROR);
}

// No port is opened in this test, so the result code tells which check stopped a command: the one
// for the panel comes before the one for the port.
TEST(HostTransferLinkSettingsTest, CommandsNeedAKnownPanelUntilOneIsCreated)
{
    ScopedRegistry registry;
    CHostTransferProtocol link(1);
    CString text("kept");
    char revision = 0;
    EXPECT_EQ(link.SendModeExit(7), HT_UNKNOWN_PANEL);
    EXPECT_EQ(link.GetVersionInfo(7, text), HT_UNKNOWN_PANEL);
    // The text is emptied even though the request was refused.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(link.GetPanelRevision(7, revision), HT_UNKNOWN_PANEL);
    EXPECT_EQ(link.CancelOperation(7), HT_UNKNOWN_PANEL);
    EXPECT_EQ(link.ShowStatsDialog(7, nullptr), HT_UNKNOWN_PANEL);
    // Panel 0 is there from the start, unlike panel 7, which no call has created yet.
    EXPECT_NE(link.FindPanel(0), nullptr);
    // The ping fails for want of a port but still creates the panel object. That is why the same
    // SendModeExit(7) that gave HT_UNKNOWN_PANEL above now gets as far as COM_PORT_NOT_CONNECTED.
    EXPECT_EQ(link.IsConnected(7), COM_PORT_NOT_CONNECTED);
    EXPECT_NE(link.FindPanel(7), nullptr);
    EXPECT_EQ(link.SendModeExit(7), COM_PORT_NOT_CONNECTED);
}

}  // namespace
