// Editor plug-ins: the loader's bare names, the creation handshake, the frame's
// close rule and the scripted host's answers, with the probe plug-in.
#include "EditorPlugin.h"
#include "qtui/EditorPluginLibrary.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstdlib>

namespace {

// Each name is tried twice, through the path function and through Load, so neither way in accepts
// what the other refuses. Both must also give a reason in the error text.
TEST(EditorPluginLibraryTest, OnlyBareNamesAreLoaded)
{
    // The shapes covered are an empty name, a step to the parent folder, both kinds of separator,
    // a leading dot, an absolute path and a double dot inside a name.
    const char* refused[] = {"", "../Gridella", "a/b", "a\\b", ".hidden", "/usr/lib/libX", "x..y"};
    for (const char* name : refused) {
        CString path, error;
        EXPECT_FALSE(GetPluginLibraryPath(name, path, error)) << name;
        EXPECT_FALSE(error.IsEmpty()) << name;
        CEditorPluginLibrary library;
        CString loadError;
        EXPECT_FALSE(library.Load(name, &loadError)) << name;
        EXPECT_FALSE(library.IsLoaded());
    }
    CString path, error;
    // A name with a Windows ending is accepted and mapped: "Gridella.dll" becomes
    // plugins/libGridella.so under the build folder.
    ASSERT_TRUE(GetPluginLibraryPath("Gridella.dll", path, error));
    EXPECT_EQ(CString(KS_TEST_BINARY_DIR "/plugins/libGridella.so"), path);
}

TEST(EditorPluginLibraryTest, MissingModuleIsAnError)
{
    CEditorPluginLibrary library;
    CString error;
    EXPECT_FALSE(library.Load("NoSuchEditor", &error));
    EXPECT_FALSE(error.IsEmpty());
    // The same object is used again on purpose: a failed Load must leave it able to load another
    // plug-in.
    EXPECT_TRUE(library.Load("ProbeEditor", &error)) << error.GetString();
    EXPECT_TRUE(library.IsLoaded());
}

// The QApplication comes before any widget, the host's MDI area included.
struct WithApplication {
    WithApplication() { kstest::App(); }
};

// C++ constructs base classes before members, so WithApplication has made the QApplication by the
// time m_host creates its QMdiArea. Turning that base into a member declared after m_host would
// break this.
class ScriptedHostTest : public ::testing::Test, private WithApplication {
protected:
    void SetUp() override
    {
        CString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the plug-in.
        ASSERT_TRUE(m_host.LoadPlugin("ProbeEditor", &error)) << error.GetString();
        m_record.title = "Probe window";
    }
    int SubWindows() const { return static_cast<int>(m_host.Area()->subWindowList().size()); }

    CScriptedHost m_host;
    CZELSimple m_record;
};

TEST_F(ScriptedHostTest, AcceptedWindowIsAddedToTheArea)
{
    // OpenWindow leads to a MICREATECHILD message, in whose handler the host adds the frame to its
    // area and fills in record.frame and record.accepted. The checks below follow that path.
    CMDIChildWnd* frame = m_host.OpenWindow(m_record, 77);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(frame, m_record.frame);
    EXPECT_EQ(1, m_record.accepted);
    EXPECT_EQ(1, SubWindows());
    EXPECT_EQ(frame->GetSubWindow(), m_host.Area()->subWindowList().front());
    EXPECT_EQ(QString("Probe window"), frame->GetSubWindow()->windowTitle());
    EXPECT_EQ(1, m_host.CountOfMessage(MICREATECHILD));
    // Creation goes by registered message alone; no callback code is used for it.
    EXPECT_TRUE(m_host.Callbacks().empty());
}

// Two ways to get no window: in the first case the host declines, in the second it would accept
// but the title "fail" makes creation fail. Both must return null and leave the record as it was.
TEST_F(ScriptedHostTest, DeclinedOrFailedWindowLeavesNothing)
{
    struct Case {
        const char* title;
        bool accept;
    } cases[] = {{"declined", false}, {"fail", true}};
    for (const Case& c : cases) {
        CZELSimple record;
        record.title = c.title;
        m_host.answers.acceptWindows = c.accept;
        EXPECT_EQ(nullptr, m_host.OpenWindow(record)) << c.title;
        // Deferred deletions run before the sub-windows are counted, so a discarded frame is not
        // mistaken for one left behind.
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(0, record.accepted);
        EXPECT_EQ(nullptr, record.frame);
        EXPECT_EQ(0, SubWindows());
        EXPECT_TRUE(m_host.Callbacks().empty());
    }
}

TEST_F(ScriptedHostTest, NoticesReachTheFrameAndCallbacksCarryFrameAndUserData)
{
    CMDIChildWnd* frame = m_host.OpenWindow(m_record, 0x1234);
    ASSERT_NE(nullptr, frame);
    // A null record, and below it a record whose frame is null, name no window, so neither notice
    // may cause a callback.
    m_host.Notify(APPC_SAVE, 0, nullptr);
    CZELSimple withoutFrame;
    m_host.Notify(APPC_SAVE, 0, &withoutFrame);
    EXPECT_TRUE(m_host.Callbacks().empty());

    m_host.Notify(APPC_SAVE, 0, &m_record);
    ASSERT_EQ(1u, m_host.Callbacks().size());
    // The save notice goes down to the frame, which answers with APPN_SAVED, carrying itself and
    // the user data given to OpenWindow.
    EXPECT_EQ(APPN_SAVED, m_host.Callbacks()[0].code);
    EXPECT_EQ(frame, m_host.Callbacks()[0].frame);
    EXPECT_EQ(0x1234u, m_host.Callbacks()[0].userData);

    m_record.title = "Renamed";
    // The new title is only in the record until this notice; APPU_TITLE tells the frame to take it
    // from there.
    m_host.Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_TITLE), &m_record);
    EXPECT_EQ(CString("Renamed"), frame->GetWindowText());
}

TEST_F(ScriptedHostTest, EveryQueryIsAnsweredFromTheScript)
{
    m_host.answers.panels = {"Line1", "Line2"};
    // The script and the queries differ in case on purpose: "LINE1" here is asked for as "line1",
    // "line2" as "LINE2" and "SYS_CLOCK" as "sys_clock". Each must still match.
    m_host.answers.devices["LINE1"] = {"Plc1", "__Internal__"};
    m_host.answers.protocolName = "Corran";
    m_host.answers.protocolFlags = 3;
    m_host.answers.protocolId = 42;
    m_host.answers.screenTypes["line2"] = 6;
    m_host.answers.reservedTags.insert("SYS_CLOCK");
    CMDIChildWnd* frame = m_host.OpenWindow(m_record);
    ASSERT_NE(nullptr, frame);

    SAppNameList panels;
    frame->NotifyHost(APPN_GETPANELS, &panels);
    EXPECT_EQ(2, panels.names.GetCount());
    SAppNameList devices;
    devices.name = "line1";
    frame->NotifyHost(APPN_GETDEVICES, &devices);
    ASSERT_EQ(2, devices.names.GetCount());
    EXPECT_EQ(CString("Plc1"), devices.names.GetHead());
    SAppProtocolQuery protocol;
    protocol.panel = "Line1";
    protocol.device = "Plc1";
    frame->NotifyHost(APPN_GETPROTOCOL, &protocol);
    EXPECT_EQ(CString("Corran"), protocol.protocolName);
    EXPECT_EQ(3, protocol.flags);
    EXPECT_EQ(42, protocol.protocolId);
    SAppScreenTypeQuery known, unknown;
    known.panel = "LINE2";
    unknown.panel = "Nowhere";
    frame->NotifyHost(APPN_GETSCREENTYPE, &known);
    frame->NotifyHost(APPN_GETSCREENTYPE, &unknown);
    EXPECT_EQ(6, known.screenType);
    // "Nowhere" is not in the script, so the query keeps its preset of -1.
    EXPECT_EQ(-1, unknown.screenType);
    SAppTagQuery reserved, free;
    reserved.tag = "sys_clock";
    free.tag = "Pump1";
    frame->NotifyHost(APPN_CHECKTAG, &reserved);
    frame->NotifyHost(APPN_CHECKTAG, &free);
    EXPECT_EQ(1, reserved.reserved);
    EXPECT_EQ(0, free.reserved);

    // Each query is logged once and in the order asked, the unanswered screen type included.
    EXPECT_EQ((std::vector<int>{APPN_GETPANELS, APPN_GETDEVICES, APPN_GETPROTOCOL, APPN_GETSCREENTYPE,
                                APPN_GETSCREENTYPE, APPN_CHECKTAG, APPN_CHECKTAG}),
              m_host.CallbackCodes());
    // The log keeps the name as the caller wrote it, not the "LINE1" of the script.
    EXPECT_EQ(CString("line1"), m_host.Callbacks()[1].name);
    EXPECT_EQ(CString("Plc1"), m_host.Callbacks()[2].device);
}

TEST_F(ScriptedHostTest, WithoutCallbackTheQueriesKeepTheirPresets)
{
    // A panel is scripted so that an empty list below proves the host was not asked, rather than
    // that it had nothing to give.
    m_host.answers.panels = {"Line1"};
    CMDIChildWnd* frame = m_host.OpenWindow(m_record, 0, false);
    ASSERT_NE(nullptr, frame);
    SAppNameList panels;
    SAppScreenTypeQuery type;
    SAppTagQuery tag;
    SAppProtocolQuery protocol;
    // With no callback NotifyHost returns 0 and leaves the payload alone.
    EXPECT_EQ(0, frame->NotifyHost(APPN_GETPANELS, &panels));
    frame->NotifyHost(APPN_GETSCREENTYPE, &type);
    frame->NotifyHost(APPN_CHECKTAG, &tag);
    frame->NotifyHost(APPN_GETPROTOCOL, &protocol);
    EXPECT_EQ(0, panels.names.GetCount());
    EXPECT_EQ(-1, panels.index);
    EXPECT_EQ(-1, type.screenType);
    EXPECT_EQ(0, tag.reserved);
    EXPECT_EQ(nullptr, protocol.info);
    EXPECT_EQ(0, protocol.protocolId);
    EXPECT_TRUE(m_host.Callbacks().empty());
}

TEST_F(ScriptedHostTest, ClosingChecksThenTellsTheHostThenDestroys)
{
    // Through the frame and through the sub-window's close box alike.
    for (bool fromSubWindow : {false, true}) {
        // Both rounds share one host, so the log is emptied for the counts to start from zero.
        m_host.ClearLog();
        CZELSimple record;
        // QPointer turns null when the frame is destroyed, which lets the test ask whether it
        // still exists without touching freed memory.
        QPointer<CMDIChildWnd> frame = m_host.OpenWindow(record);
        ASSERT_FALSE(frame.isNull());
        // The probe's frame refuses to close while this property is true; the host must then hear
        // nothing.
        frame->setProperty("refuseClose", true);
        EXPECT_FALSE(fromSubWindow ? frame->GetSubWindow()->close() : frame->CloseFrame());
        // Events run before the check so that a deletion wrongly queued by the refused close would
        // show.
        CScriptedHost::ProcessEvents();
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(0, m_host.CountOf(APPN_CLOSING));

        frame->setProperty("refuseClose", false);
        EXPECT_TRUE(fromSubWindow ? frame->GetSubWindow()->close() : frame->CloseFrame());
        // Counted before events run: the host is told during the close call itself, ahead of the
        // deferred destruction.
        EXPECT_EQ(1, m_host.CountOf(APPN_CLOSING));
        CScriptedHost::ProcessEvents();
        EXPECT_TRUE(frame.isNull());
        EXPECT_EQ(0, SubWindows());
        // Still one: destroying the frame must not send a second notice.
        EXPECT_EQ(1, m_host.CountOf(APPN_CLOSING));
    }
}

}  // namespace
