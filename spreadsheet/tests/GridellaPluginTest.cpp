// The spreadsheet plug-in through the scripted host: creation, the host's notices,
// read-only mode, help and closing.
#include "FWGridDoc.h"
#include "SheetFixture.h"
#include "ClipboardData.h"
#include "plugin/FWGridFrame.h"
#include "plugin/GridClipboard.h"
#include "plugin/GridView.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "registry/KSRegAccess.h"
#include "PanelTypeCheck.h"
#include "larkpost/UiServices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <fstream>
#include <limits>
#include <QToolBar>

namespace {

// Drives the spreadsheet plug-in as a host would: a scripted host loads it, opens windows for a
// record and sends it notices, while the tests read back the window, the host's log and the stored
// points. The record m_record ties these together, since opening a window puts the frame into it
// and later notices reach their sheet through the same record. SetUp has to load the plug-in
// before Open can be used, and Open waits for the points to arrive before a test looks at the
// store. Separately, one point is carried through the system clipboard and back.
class GridellaPluginTest : public SheetTest {
protected:
    void SetUp() override
    {
        // Comes first because Qt widgets, such as the host's window area, need an application
        // object before they are made.
        kstest::App();
        SheetTest::SetUp();
        // Two points on Line1 and one on Line2, so the filter set below has something to leave
        // out, and a save can be seen not to touch the other panel.
        WritePoint("Pump1", "Line1");
        WritePoint("Pump2", "Line1");
        WritePoint("Valve", "Line2");
        m_host = std::make_unique<CScriptedHost>();
        CString error;
        ASSERT_TRUE(m_host->LoadPlugin("Gridella", &error)) << error.GetString();
        m_record.title = "Points - Line1";
        m_record.database = m_db;
        m_record.pointFilter = "PanelName='Line1'";
        m_record.sortOrder = "TagName";
        m_record.sheetKey = 7;
        m_host->answers.screenTypes["Line1"] = 6;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the host was made last and goes first, while what the base fixture
        // set up is still there.
        m_host.reset();
        SheetTest::TearDown();
    }
    // Gives null when no window opens or when it is not a CFWGridFrame, so callers check before
    // use. Loading need not be finished when OpenWindow returns, hence the wait; if it runs out,
    // the test is marked failed but the frame is still returned. The 42 is user data that the
    // host's callbacks are expected to carry.
    CFWGridFrame* Open(bool withCallback = true)
    {
        CMDIChildWnd* window = m_host->OpenWindow(m_record, 42, withCallback);
        auto* frame = dynamic_cast<CFWGridFrame*>(window);
        if (frame)
            EXPECT_TRUE(kstest::WaitFor([frame] { return frame->IsLoaded() != FALSE; }));
        return frame;
    }
    CPointStore* Store(CFWGridFrame* frame) { return frame->GetDocument()->GetPointStore(); }
    BOOL QueryModified()
    {
        // Starts as neither TRUE nor FALSE, so a notice that leaves the variable unwritten fails
        // the comparison in either direction.
        BOOL modified = 7;
        m_host->Notify(APPC_QUERYMODIFIED, reinterpret_cast<LPARAM>(&modified), &m_record);
        return modified;
    }

    std::unique_ptr<CScriptedHost> m_host;
    CZELSimple m_record;
};

// The sheet of a panel whose type is none of the suite's opens nothing, and the
// person hears the panel and its type. In the sheet of every panel, a point of
// such a panel is not fitted to a model: a type below 2 would shed its messages.
TEST_F(GridellaPluginTest, APanelTypeOutsideTheSuitesIsRefused)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    m_record.defaultPanel = "Line1";
    // A positive type, a negative one and the largest int, all outside the known types.
    for (const int type : {99, -5, std::numeric_limits<int>::max()}) {
        m_record.screenType = static_cast<EScreenType>(type);
        EXPECT_EQ(nullptr, m_host->OpenWindow(m_record)) << type;
        // Runs whatever the refusal left to the event loop, so the checks below see the final
        // state.
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(nullptr, m_record.frame);
        EXPECT_TRUE(m_host->Area()->subWindowList().isEmpty());
        EXPECT_TRUE(m_host->Callbacks().empty());
        // Each pass expects exactly one text, so the texts of the pass before must be gone by now.
        EXPECT_EQ(ui.TakeTexts(), std::vector<std::string>{UnknownPanelTypeText("Line1", type).str()});
    }

    // With the filter emptied and the order by TagName, "Pump" sorts ahead of "Pump1", "Pump2" and
    // "Valve", which is why row 0 is read below.
    std::unique_ptr<CKSPointRec> point(NewPoint("Pump", "Line1"));
    point->m_PanelType = 6;
    point->m_Messages.Add("Running");
    point->m_MessageAlarms.Add(3);
    ASSERT_EQ(KSDBWriteRecord(m_db, point.get()), KSDB_OK);
    m_record.screenType = EScreenType::eNone;
    m_record.pointFilter.Empty();
    // The host now contradicts the 6 stored in the point; the point has to keep its own type and
    // its one message alarm.
    m_host->answers.screenTypes["Line1"] = -5;
    CFWGridFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CKSPointRec* shown = nullptr;
    ASSERT_TRUE(Store(frame)->GetRowPoint(0, shown));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_PanelType, 6);
    EXPECT_EQ(shown->m_MessageAlarms.GetSize(), 1);
    // Loading must not count as a change either, or closing an untouched sheet would ask about
    // saving.
    EXPECT_FALSE(QueryModified());
}

TEST_F(GridellaPluginTest, AWindowTheHostDeclinesLeavesNothing)
{
    // The record is one that opens in the other tests, so only the host's answer stops it here.
    m_host->answers.acceptWindows = false;
    EXPECT_EQ(nullptr, m_host->OpenWindow(m_record));
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(nullptr, m_record.frame);
    EXPECT_TRUE(m_host->Area()->subWindowList().isEmpty());
    EXPECT_TRUE(m_host->Callbacks().empty());
}

TEST_F(GridellaPluginTest, AnAcceptedWindowLoadsItsPanel)
{
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(frame, m_record.frame);
    // Pump1 and Pump2 pass the filter on Line1; Valve on Line2 does not.
    EXPECT_EQ(2, Store(frame)->GetCount());
    EXPECT_FALSE(frame->IsGlobalView());
    EXPECT_EQ(QString("Points - Line1"), frame->GetSubWindow()->windowTitle());
    EXPECT_EQ(1, m_host->CountOfMessage(NMCRITICALSTATE));
    // Using at() makes an empty callback list throw instead of reading past its end.
    EXPECT_EQ(42u, m_host->Callbacks().at(0).userData);
    // Tool bars and actions are looked up by object name, which is their numeric id written as
    // text.
    ASSERT_NE(nullptr, frame->findChild<QToolBar*>("16005"));
    EXPECT_EQ(kstest::ToolBarButtonFaults(frame->findChild<QToolBar*>("16005")), std::vector<std::string>());
    EXPECT_NE(nullptr, frame->findChild<QToolBar*>("103"));
    for (UINT id : {32778u, 32779u, 32802u, 32791u, 32792u, 32804u, 32785u, 32801u, 11009u, 11006u, 11008u, 32783u,
                    32795u, 32797u, 32799u, 32789u, 32773u, 32774u, 32786u, 32788u, 32790u, 32777u, 32780u})
        EXPECT_NE(nullptr, frame->findChild<QAction*>(QString::number(id))) << id;
    m_host->Area()->resize(900, 600);
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_frame");
}

TEST_F(GridellaPluginTest, NoticesFollowTheTable)
{
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    // Drops what opening the window logged, so the counts below start from zero.
    m_host->ClearLog();

    // APPC_QUERYMODIFIED: a null pointer is left alone; then the store's state.
    m_host->Notify(APPC_QUERYMODIFIED, 0, &m_record);
    EXPECT_EQ(FALSE, QueryModified());

    // APPC_SAVE to an unmodified sheet does nothing.
    m_host->Notify(APPC_SAVE, 0, &m_record);
    EXPECT_EQ(0, m_host->CountOf(APPN_SAVED));

    // Row 0 is Pump1 by the TagName order. The document is flagged by hand because the save goes
    // by its modified state, as the ignored APPC_SAVE above shows.
    Store(frame)->RemoveAt(0);
    frame->GetDocument()->SetModifiedFlag();
    EXPECT_EQ(TRUE, QueryModified());
    m_host->Notify(APPC_SAVE, 0, &m_record);
    EXPECT_EQ(1, m_host->CountOf(APPN_SAVED));
    EXPECT_EQ(FALSE, QueryModified());
    EXPECT_EQ(FALSE, frame->GetDocument()->IsModified());
    // Pump1 is gone from the database, and Valve stays although this sheet never loaded it.
    EXPECT_EQ((std::vector<std::string>{"Line1/Pump2/Plc1/", "Line2/Valve/Plc1/"}), Stored());

    // APPC_UPDATE takes only the title.
    m_record.title = "Renamed";
    m_host->Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_REFRESH), &m_record);
    EXPECT_EQ(QString("Points - Line1"), frame->GetSubWindow()->windowTitle());
    // The title bit counts even when it is combined with another one.
    m_host->Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_TITLE | APPU_BACKGROUND), &m_record);
    EXPECT_EQ(QString("Renamed"), frame->GetSubWindow()->windowTitle());

    // APPC_SETACCESS: read-only greys the editing commands; Copy, Find, Sort,
    // Import and Export stay.
    m_host->Notify(APPC_SETACCESS, APPA_READONLY, &m_record);
    for (UINT id : {32778u, 32779u, 32802u, 11009u, 11008u, 32783u, 32795u, 32797u})
        EXPECT_FALSE(frame->GetCommand(id)->isEnabled()) << id;
    for (UINT id : {11006u, 32799u, 32789u, 32791u, 32792u})
        EXPECT_TRUE(frame->GetCommand(id)->isEnabled()) << id;
    EXPECT_FALSE(frame->IsCommandFlagSet(32779));
    EXPECT_TRUE(frame->IsCommandFlagSet(11006));
    // An access of 0 takes the read-only state back, without the window being reopened.
    m_host->Notify(APPC_SETACCESS, 0, &m_record);
    EXPECT_TRUE(frame->GetCommand(32779)->isEnabled());
    EXPECT_TRUE(frame->IsCommandFlagSet(32779));
    EXPECT_EQ(0u, frame->GetAccess());

    // A record without a frame is ignored.
    CZELSimple stranger;
    // No expectation follows these two calls: the test passes if they return.
    m_host->Notify(APPC_SAVE, 0, &stranger);
    m_host->Notify(APPC_SAVE, 0, nullptr);
}

TEST_F(GridellaPluginTest, HelpGoesToTheHostUnlessStartupSaysSixteen)
{
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    const char key[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\WINDOWS";
    // The 0 stands for a value not written by this test, so it has to come first; once a later
    // pass has written the key, it stays for the passes after it.
    for (unsigned long startup : {0ul, 3ul, 16ul}) {
        if (startup)
            CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, key, "CStartupDg", startup);
        // Both logs are emptied so that each pass counts only its own help request.
        m_host->ClearLog();
        m_ui.Clear();
        frame->OnCommand(GridCommand::HelpTopics);
        CScriptedHost::ProcessEvents();
        const bool toHost = startup != 16;
        EXPECT_EQ(toHost ? 1 : 0, m_host->CountOfMessage(NMLAUNCHHELP)) << startup;
        if (toHost)
            EXPECT_EQ(1500, m_host->Messages().back().lParam);
        else
            EXPECT_EQ(1u, m_ui.Texts().size());
    }
}

TEST_F(GridellaPluginTest, WithoutCallbackTheSheetStillWorks)
{
    CFWGridFrame* frame = Open(false);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(2, Store(frame)->GetCount());
    Store(frame)->RemoveAt(0);
    frame->GetDocument()->SetModifiedFlag();
    // The save still goes through and clears the modified state; only the reports to the host are
    // absent.
    m_host->Notify(APPC_SAVE, 0, &m_record);
    EXPECT_EQ(FALSE, QueryModified());
    EXPECT_TRUE(m_host->Callbacks().empty());
}

TEST_F(GridellaPluginTest, InformationCountsAndAnUnmodifiedSheetClosesWithoutAsking)
{
    // A QPointer turns null when the frame is destroyed, so the test can ask about the frame after
    // closing; a plain pointer would dangle.
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    frame->GetCommand(GridCommand::Information)->trigger();
    ASSERT_EQ(1u, m_ui.Texts().size());
    EXPECT_EQ(CString("Total Points (2)\n"), m_ui.Texts()[0]);

    m_ui.Clear();
    frame->GetCommand(GridCommand::Exit)->trigger();
    // The frame is destroyed from the event loop, so the pointer is only checked after this.
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(m_ui.Texts().empty());
    EXPECT_EQ(1, m_host->CountOf(APPN_CLOSING));
}

TEST_F(GridellaPluginTest, ExportPointsWritesTheSheetToTheChosenFile)
{
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    const std::string path = m_dir + "/sheet.csv";
    // Queued before the command runs, as the answer to its question for a file name.
    m_ui.QueueText(CString(path.c_str()));
    frame->GetCommand(GridCommand::ExportPoints)->trigger();
    std::ifstream in(path, std::ios::binary);
    std::string header, pump1, pump2, rest;
    std::getline(in, header);
    std::getline(in, pump1);
    std::getline(in, pump2);
    EXPECT_EQ(0u, pump1.find("M,Pump1,Line1,Plc1,"));
    EXPECT_EQ(0u, pump2.find("M,Pump2,Line1,Plc1,"));
    // One header line and two points make three lines; a fourth would mean that a point outside
    // the filter was exported.
    EXPECT_FALSE(std::getline(in, rest));
}

TEST_F(GridellaPluginTest, ClosingWithoutSavingLeavesTheDatabase)
{
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    Store(frame)->RemoveAt(0);
    frame->GetDocument()->SetModifiedFlag();
    // The answer must be waiting before CloseFrame asks its question.
    m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(frame->CloseFrame());
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(0, m_host->CountOf(APPN_SAVED));
    // The removal lived only in the sheet, so Pump1 is still stored next to Pump2 and Valve.
    EXPECT_EQ(3u, Stored().size());
}

TEST_F(GridellaPluginTest, ClosingAsksAboutUnsavedPoints)
{
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    Store(frame)->RemoveAt(0);
    frame->GetDocument()->SetModifiedFlag();

    // Cancel makes CloseFrame return false, and the frame must also survive the event loop with
    // its changes still unsaved for the second attempt.
    m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->CloseFrame());
    CScriptedHost::ProcessEvents();
    ASSERT_FALSE(frame.isNull());
    ASSERT_EQ(1u, m_ui.Texts().size());
    EXPECT_EQ(CString("Do you want to save the changes made to the Points"), m_ui.Texts()[0]);
    EXPECT_EQ(0, m_host->CountOf(APPN_CLOSING));

    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(frame->CloseFrame());
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    const std::vector<int> codes = m_host->CallbackCodes();
    // Guards the iterator arithmetic below, which steps back two from the end.
    ASSERT_GE(codes.size(), 2u);
    // The order matters: the host hears of the save before it hears that the window is closing.
    EXPECT_EQ((std::vector<int>{APPN_SAVED, APPN_CLOSING}), std::vector<int>(codes.end() - 2, codes.end()));
    EXPECT_EQ(2u, Stored().size());
}

}  // namespace

namespace {

TEST(GridClipboardTest, TheBlockTravelsThroughTheSystemClipboard)
{
    kstest::App();
    // The system clipboard is shared state, so it is emptied first to make the two checks below
    // independent of earlier contents.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardHasGridData());
    EXPECT_TRUE(GetGridDataFromClipboard().empty());

    CKSPointRec point;
    point.m_TagName = "Pump1";
    point.m_PanelName = "Line1";
    CClipboardHeader header;
    header.m_dwGlobalView = 1;
    PutGridDataOnClipboard(WriteClipboardData(header, {&point}));
    ASSERT_TRUE(ClipboardHasGridData());
    const std::vector<BYTE> block = GetGridDataFromClipboard();
    CClipboardHeader read;
    PointRecords points;
    CString error;
    ASSERT_TRUE(ReadClipboardData(block.data(), block.size(), read, points, error)) << error.GetString();
    EXPECT_EQ(1u, read.m_dwGlobalView);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(CString("Pump1"), points[0]->m_TagName);
}

}  // namespace
