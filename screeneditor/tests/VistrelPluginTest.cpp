// The graphic screen editor as a host that knows only the plug-in interface sees
// it: loaded by name, opened over each graphic screen of the sample project and
// over screens of panel types 6, 7, 8 and 10; its sizes, bars, command states,
// status texts, summary, help, notices and its picture against the renderer's.
#include "VistrelHostFixture.h"
#include "PanelTypeCheck.h"

#include <limits>

#include <algorithm>
#include <chrono>

namespace {

using namespace vistreltest;

TEST_F(VistrelPlugin, SizesByPanelType)
{
    struct Case {
        int type;
        LONG width, height;
        QSize view, extent, frame;
    };
    const Case cases[] = {
        {6, 0, 0, {320, 240}, {480, 280}, {690, 410}},
        {7, 0, 0, {320, 240}, {480, 280}, {690, 410}},
        {8, 0, 0, {640, 480}, {800, 520}, {690, 635}},  // 652 wide, raised to the minimum
        {10, 800, 600, {800, 592}, {800, 600}, {812, 747}},
    };
    for (const Case& c : cases) {
        auto screen = SmallScreen(c.type);
        CZELSimple& record = Record(screen, c.type, c.width, c.height);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr) << c.type;
        EXPECT_EQ(record.frame, frame);
        EXPECT_EQ(View(frame)->property("viewSize").toSize(), c.view) << c.type;
        EXPECT_EQ(View(frame)->property("scrollExtent").toSize(), c.extent) << c.type;  // the whole face
        EXPECT_EQ(frame->size(), c.frame) << c.type;
        frame->CloseFrame();
        CScriptedHost::ProcessEvents();
    }
}

TEST_F(VistrelPlugin, BarsAndTheEnableRulesOfTheDisplayModes)
{
    auto screen = SampleScreen("Plant");
    CZELSimple& record = Record(screen, 8);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Buttons(frame, "1000"), (std::vector<int>{32801, 32802, 0, 32811, 32904, 32812, 32905, 32809, 32906,
                                                         32810, 32808, 32806, 0, 32803, 32901, 32900, 32804, 32807}));
    EXPECT_EQ(Buttons(frame, "1024"),
              (std::vector<int>{32822, 0, 32823, 32824, 0, 32821, 0, 32825, 32826, 0, 32888, 32889, 32891}));
    EXPECT_EQ(Buttons(frame, "1039"), (std::vector<int>{32857, 32858, 0, 32875, 32851, 32902, 0, 32866, 32867, 0,
                                                         32871, 32896, 0, 32908, 32909}));
    EXPECT_EQ(Action(frame, 32801)->toolTip(), "Static Text");
    EXPECT_EQ(kstest::Find<QToolBar>(frame, "1000")->windowTitle(), "Main toolbar for Screen Plant");
    // The status panes open empty (their names only reserve their widths); every
    // button shows a drawn picture of its own.
    for (const char* pane : {"32861", "32862", "32863"}) {
        auto* label = kstest::Find<QLabel>(frame, pane);
        ASSERT_NE(label, nullptr) << pane;
        EXPECT_TRUE(label->text().trimmed().isEmpty()) << pane << ": " << label->text().toStdString();
        EXPECT_GE(label->minimumWidth(), label->fontMetrics().horizontalAdvance("ObjPos")) << pane;
    }
    for (const char* bar : {"1000", "1024", "1039"})
        EXPECT_EQ(kstest::ToolBarButtonFaults(kstest::Find<QToolBar>(frame, bar)), std::vector<std::string>()) << bar;
    kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, "Vistrel_toolbars");

    // Enabled commands in each display mode: editing, test mode, touch areas, movement.
    const int watched[] = {32801, 32822, 32857, 32858, 32871, 32896, 32851, 32866, 32908};
    auto enabled = [&] {
        std::vector<int> on;
        for (int command : watched)
            if (Action(frame, command)->isEnabled())
                on.push_back(command);
        return on;
    };
    struct Step {
        int command;
        std::vector<int> enabled;
    };
    const Step steps[] = {
        {0, {32801, 32822, 32857, 32871, 32896, 32851, 32866, 32908}},
        {32857, {32858, 32908}},                  // Start Test: only Stop Test and printing
        {32858, {32801, 32822, 32857, 32871, 32896, 32851, 32866, 32908}},
        {32871, {32871, 32908}},                  // touch areas shown: it stays to switch them off
        {32871, {32801, 32822, 32857, 32871, 32896, 32851, 32866, 32908}},
        {32896, {32896, 32908}},
        {32896, {32801, 32822, 32857, 32871, 32896, 32851, 32866, 32908}},
    };
    for (const Step& s : steps) {
        if (s.command)
            Action(frame, s.command)->trigger();
        EXPECT_EQ(enabled(), s.enabled) << "after " << s.command;
    }
    EXPECT_EQ(host->CountOf(kModified), 0);
}

TEST_F(VistrelPlugin, SummaryStatusTextsAndHelp)
{
    auto screen = SampleScreen("Plant");
    CZELSimple& record = Record(screen, 8);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    QWidget* summary = kstest::Find<QWidget>(frame, "1008");
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isVisible());
    EXPECT_EQ(summary->pos(), QPoint(640, 480));

    // F1 in the editor, then with the summary shown (and filled once it is).
    Action(frame, 57670)->trigger();
    Action(frame, 32851)->trigger();
    EXPECT_TRUE(summary->isVisible());
    EXPECT_TRUE(Action(frame, 32851)->isChecked());
    const std::vector<std::string> rows = SummaryRows(frame);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front(), "(20, 10) | Plant overview");
    EXPECT_EQ(SummaryList(frame)->headerItem()->text(0), "Position");
    Action(frame, 57670)->trigger();
    // The function keys tab: one row per key of the panel's face (twelve on type 8).
    kstest::Find<QTabBar>(frame, "1011")->setCurrentIndex(1);
    EXPECT_EQ(SummaryList(frame)->topLevelItemCount(), 12);
    EXPECT_EQ(SummaryRows(frame)[0], "F1 | Unassigned");
    Action(frame, 57670)->trigger();
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(HelpContexts(), (std::vector<LPARAM>{20306, 1518, 1518}));
    kstest::Find<QTabBar>(frame, "1011")->setCurrentIndex(0);

    // A click on the first row selects that object: its description in the panes.
    QTreeWidget* list = SummaryList(frame);
    QTreeWidgetItem* first = list->topLevelItem(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
    EXPECT_EQ(kstest::Find<QLabel>(frame, "32862")->text(), " Static Text(20,10) ");
    const QString attributes = Action(frame, 32822)->isEnabled() ? "font offered" : "font not offered";
    EXPECT_EQ(attributes, "font offered");
    EXPECT_EQ(Action(frame, 32826)->property("indeterminate").toBool(), !Action(frame, 32826)->isEnabled());
    // Below the last row: nothing changes.
    summary->resize(400, 900);
    CScriptedHost::ProcessEvents();
    const QPoint below(5, list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1)).bottom() + 6);
    ASSERT_EQ(list->itemAt(below), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(kstest::Find<QLabel>(frame, "32862")->text(), " Static Text(20,10) ");

    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_CLOSING}));
}

TEST_F(VistrelPlugin, NoticesFromTheHost)
{
    auto screen = SmallScreen(6);
    CZELSimple& record = Record(screen, 6);
    CMDIChildWnd* frame = host->OpenWindow(record, 77);
    ASSERT_NE(frame, nullptr);
    QAbstractScrollArea* view = View(frame);
    auto displayPixel = [&] {
        return view->viewport()->grab().toImage().pixel(view->property("displayRect").toRect().bottomRight() -
                                                         QPoint(2, 2));
    };
    const QRgb before = displayPixel();
    EXPECT_EQ(before, qRgb(0, 0, 96));

    host->Notify(APPC_SAVE, 0, &record);  // answered at once, nothing changed or not
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{kSaved}));
    EXPECT_EQ(host->Callbacks()[0].userData, 77u);
    EXPECT_EQ(host->Callbacks()[0].frame, frame);

    record.title = "Renamed";
    screen->m_BackgroundColour = RGB(0, 128, 0);
    host->Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_TITLE | APPU_BACKGROUND), &record);
    EXPECT_EQ(frame->windowTitle(), "Renamed");
    EXPECT_EQ(displayPixel(), before);  // the title alone
    host->Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_BACKGROUND), &record);
    EXPECT_EQ(displayPixel(), qRgb(0, 128, 0));

    BOOL modified = 7;
    host->Notify(APPC_QUERYMODIFIED, reinterpret_cast<LPARAM>(&modified), &record);
    EXPECT_EQ(modified, 7);  // left as the host set it
    host->Notify(APPC_SAVE, 0, nullptr);  // no record, no frame: nothing
    CZELSimple frameless;
    host->Notify(APPC_SAVE, 0, &frameless);
    EXPECT_EQ(host->CountOf(kSaved), 1);
}

TEST_F(VistrelPlugin, ReadOnlyWindowsHaveNoBarsAndWriteNoProfile)
{
    auto screen = SampleScreen("Alarms");
    CZELSimple& record = Record(screen, 8, 0, 0, true);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(kstest::Find<QToolBar>(frame, "1000"), nullptr);
    EXPECT_EQ(kstest::Find<QWidget>(frame, "1008"), nullptr);
    EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);
    EXPECT_NE(View(frame), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_registry + "/HKEY_CURRENT_USER.reg"));
    host->Notify(APPC_SETACCESS, 0, &record);  // a window opened read-only stays so
    EXPECT_EQ(kstest::Find<QToolBar>(frame, "1000"), nullptr);

    // An editable window told to be read-only stops editing.
    auto other = SampleScreen("Trends");
    CZELSimple& editable = Record(other, 8);
    CMDIChildWnd* second = host->OpenWindow(editable);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_registry + "/HKEY_CURRENT_USER.reg"));  // its grid settings
    EXPECT_TRUE(Action(second, 32801)->isEnabled());
    host->Notify(APPC_SETACCESS, static_cast<LPARAM>(APPA_READONLY), &editable);
    EXPECT_FALSE(Action(second, 32801)->isEnabled());
    EXPECT_FALSE(Action(second, 32851)->isEnabled());
    Action(second, 32851)->trigger();
    EXPECT_FALSE(kstest::Find<QWidget>(second, "1008")->isVisible());
    host->Notify(APPC_SETACCESS, 0, &editable);
    EXPECT_TRUE(Action(second, 32801)->isEnabled());
}

TEST_F(VistrelPlugin, DeclinedWindowLeavesNothing)
{
    auto screen = SmallScreen(7);
    CZELSimple& record = Record(screen, 7);
    host->answers.acceptWindows = false;
    const int widgetsBefore = QApplication::allWidgets().size();
    EXPECT_EQ(host->OpenWindow(record), nullptr);
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(record.frame, nullptr);
    EXPECT_EQ(record.accepted, 0);
    EXPECT_TRUE(host->Area()->subWindowList().isEmpty());
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_TRUE(host->Callbacks().empty());
    EXPECT_EQ(host->CountOfMessage(MICREATECHILD), 1);
}

// A panel type that is none of the suite's opens no window and leaves every object
// where it was; the person hears the panel and its type.
TEST_F(VistrelPlugin, APanelTypeOutsideTheSuitesIsRefused)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    for (const int type : {99, -5, std::numeric_limits<int>::max()}) {
        auto* screen = SmallScreen(8);
        std::vector<std::pair<int, int>> places;
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            if (auto* object = dynamic_cast<CGDIObjData*>(screen->m_Objects.GetNext(pos)))
                places.emplace_back(object->m_wX, object->m_wY);
        CZELSimple& record = Record(screen, type);
        EXPECT_EQ(host->OpenWindow(record), nullptr) << type;
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(record.accepted, 0);
        EXPECT_TRUE(host->Area()->subWindowList().isEmpty());
        EXPECT_EQ(host->CountOfMessage(MICREATECHILD), 0);
        std::vector<std::pair<int, int>> after;
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            if (auto* object = dynamic_cast<CGDIObjData*>(screen->m_Objects.GetNext(pos)))
                after.emplace_back(object->m_wX, object->m_wY);
        EXPECT_EQ(after, places);
        EXPECT_EQ(ui.TakeTexts(), std::vector<std::string>{UnknownPanelTypeText(kSampleGraphicPanel, type).str()});
    }
}

// A custom panel's display beyond what the renderer draws is refused with its
// size before a window or a picture is made; the host can ask the same first.
TEST_F(VistrelPlugin, DisplayBeyondTheRenderersBoundIsRefused)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    auto* screen = SmallScreen(10);
    CZELSimple& record = Record(screen, 10, 65535, 65535);
    EXPECT_EQ(host->OpenWindow(record), nullptr);
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(record.frame, nullptr);
    EXPECT_EQ(record.accepted, 0);
    EXPECT_TRUE(host->Area()->subWindowList().isEmpty());
    EXPECT_EQ(host->CountOfMessage(MICREATECHILD), 0);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_STREQ(ui.Texts()[0].GetString(),
                 "The display of 65535 x 65535 pixels cannot be drawn: the largest is 2048 x 2048 pixels.");

    const struct {
        EScreenType type;
        long long width, height;
        bool opens;
    } cases[] = {
        {EScreenType::eGraphicCustom, 2048, 2048, true}, {EScreenType::eGraphicCustom, 2049, 100, false},
        {EScreenType::eGraphicCustom, 100, 4096, false}, {EScreenType::eGraphicCustom, 0, 0, true},
        {EScreenType::eGraphicCustom, 800, 600, true},   {EScreenType::eGraphic640, 65535, 65535, true},
    };
    for (const auto& c : cases) {
        CString problem;
        EXPECT_EQ(CheckGraphicDisplay(c.type, c.width, c.height, problem), c.opens) << c.width << " x " << c.height;
        EXPECT_EQ(problem.IsEmpty(), c.opens);
    }
}

// A screen holding an item the summary does not count (as an uploaded one may):
// each row still stands for its own object, for selection and for Delete.
TEST_F(VistrelPlugin, SummaryRowsEditTheirOwnObjects)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    auto screen = SmallScreen(8);
    screen->m_Objects.AddHead(new CGDIObjData(COperationObj::eTouch, 5, 5));
    CZELSimple& record = Record(screen, 8);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    Action(frame, 32851)->trigger();
    QTreeWidget* list = SummaryList(frame);
    ASSERT_EQ(SummaryRows(frame), (std::vector<std::string>{"(5, 5) | (5, 5)", "(10, 12) | [RECT]",
                                                            "(100, 60) | [ELLIPSE]", "(20, 150) | Small screen"}));
    auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    };
    click(2);
    EXPECT_EQ(kstest::Find<QLabel>(frame, "32862")->text(), " Ellipse(100,60) ");
    click(1);
    EXPECT_EQ(kstest::Find<QLabel>(frame, "32862")->text(), " Rectangle(10,12) ");

    ui.QueueAnswer(IDNO);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 4);
    ui.QueueAnswer(IDYES);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(SummaryRows(frame), (std::vector<std::string>{"(5, 5) | (5, 5)", "(100, 60) | [ELLIPSE]",
                                                            "(20, 150) | Small screen"}));
    ASSERT_EQ(ui.Texts().size(), 2u);
    EXPECT_EQ(ui.Texts()[0], "Are you sure you want to delete this?\n");
    EXPECT_EQ(ui.Requests()[0].caption, "Delete");
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{kModified}));
    EXPECT_EQ(kstest::Find<QLabel>(frame, "32862")->text(), "       ");
    // The function keys tab lists the panel's twelve keys, with the two bound ones.
    kstest::Find<QTabBar>(frame, "1011")->setCurrentIndex(1);
    const std::vector<std::string> keys = SummaryRows(frame);
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys[0], "F1 | Display another screen");
    EXPECT_EQ(keys[3], "F4 | Run Script");
    EXPECT_EQ(keys[1], "F2 | Unassigned");
}

// What the property pages ask the host through the view: the panel's devices and
// a device's driver.
TEST_F(VistrelPlugin, DevicesAndDriversComeFromTheHost)
{
    host->answers.devices[kSampleGraphicPanel] = {"PLC1", "PLC2"};
    host->answers.protocolName = "Ossaret";
    host->answers.protocolId = 18;
    host->answers.protocolFlags = 3;
    auto screen = SmallScreen(8);
    CZELSimple& record = Record(screen, 8);
    auto* frame = new CVistrelFrame(5, &CScriptedHost::Callback);
    frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
    ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
    ASSERT_EQ(CMDIChildWnd::OfferToHost(host.get(), &record, frame), frame);
    CStringList names;
    frame->GetView()->RequestDevices(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names.GetHead(), "PLC1");
    SProtocolInfo info;
    int flags = 0;
    EXPECT_EQ(CVistrelPanelView::GetProtocolInfo("GraphicPanel", "PLC2", frame->GetView(), &info, &flags), nullptr);
    EXPECT_EQ(info.m_strName, "Ossaret");
    EXPECT_EQ(info.m_dwProtocol, 18u);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(CVistrelPanelView::GetProtocolInfo("GraphicPanel", "PLC2", nullptr, &info, &flags), nullptr);
    ASSERT_EQ(host->Callbacks().size(), 2u);
    EXPECT_EQ(host->Callbacks()[0].name, kSampleGraphicPanel);
    EXPECT_EQ(host->Callbacks()[1].device, "PLC2");
    EXPECT_EQ(host->Callbacks()[1].userData, 5u);
}

// The frame's own rules: its smallest size, status panes that never narrow, the
// property sheet's notices.
TEST_F(VistrelPlugin, FrameSizesPanesAndSheetNotices)
{
    CKSScreenRec* screen = SmallScreen(6);
    CZELSimple& record = Record(screen, 6);
    auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
    frame->PanelInfo().SetPanelType(EScreenType::eGraphic320);
    ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic320, 0, 0);
    ASSERT_EQ(CMDIChildWnd::OfferToHost(host.get(), &record, frame), frame);
    const struct {
        QSize asked, got;
    } sizes[] = {{{600, 300}, {690, 410}}, {{800, 300}, {800, 410}}, {{900, 700}, {900, 700}}};
    for (const auto& s : sizes) {
        frame->resize(s.asked);
        EXPECT_EQ(frame->size(), s.got) << s.asked.width() << "x" << s.asked.height();
    }

    QLabel* pane = frame->GetPane(CVistrelFrame::ObjPos);
    CWinObjRect wide(12345, 54321);
    frame->ShowObjectInfo(&wide, nullptr);
    const int widened = pane->minimumWidth();
    frame->ShowObjectInfo(nullptr, nullptr);
    EXPECT_EQ(pane->text(), "       ");
    EXPECT_EQ(frame->GetPane(CVistrelFrame::ObjType)->text(), " ");
    EXPECT_EQ(pane->minimumWidth(), widened);

    // The hot key's frame: two yellow pixels wide round the key's rectangle.
    CVistrelPanelView* view = frame->GetView();
    const CRect key = frame->PanelInfo().m_arrKeyRects[2];
    const QRgb yellow = qRgb(255, 255, 0);
    EXPECT_NE(view->Picture().pixel(key.left + 10, key.top), yellow);
    view->SetHotKey(3);
    EXPECT_EQ(view->Picture().pixel(key.left + 10, key.top), yellow);
    EXPECT_EQ(view->Picture().pixel(key.left, key.top + 10), yellow);
    view->SetHotKey(0);
    EXPECT_NE(view->Picture().pixel(key.left + 10, key.top), yellow);

    // A selected object carries the selection frame in the picture, and only then.
    auto* rect = static_cast<CWinObjRect*>(ScreenList::PositionedAt(screen->m_Objects, 0));
    const QImage plain = view->Picture();
    view->SelectObject(rect);
    const QImage selected = view->Picture();
    EXPECT_NE(plain, selected);
    EXPECT_EQ(frame->GetDoc()->m_pCurrentObject, rect);
    view->SelectObject(nullptr);
    EXPECT_EQ(view->Picture(), plain);

    // The view's modeless sheet, through the scripted runner: an apply marks the
    // screen modified, the close tells the host.
    CScriptedSheetRunner sheets;
    CEditorSheetRunner* previous = SetEditorSheets(&sheets);
    CEditorPropertyArray objects;
    EXPECT_TRUE(frame->GetView()->OpenModelessSheet("Rect Properties", &objects));
    EXPECT_TRUE(frame->GetView()->IsSheetOpen());
    CVistrelPanelView::OnPropertiesApplied(frame->GetView(), false, false);  // neither: nothing
    EXPECT_TRUE(sheets.ApplyModeless());
    EXPECT_TRUE(sheets.CloseModeless());
    EXPECT_FALSE(frame->GetView()->IsSheetOpen());
    EXPECT_EQ(sheets.Captions(), (std::vector<std::string>{"Rect Properties"}));
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{kModified, APPN_SHEETCLOSED}));
    EXPECT_TRUE(frame->GetDoc()->IsModified());
    // The sheet lives with the view: the window goes before the runner does.
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
    SetEditorSheets(previous);
}

TEST_F(VistrelPlugin, ResetSizeMoveBasesAndHelpFocus)
{
    CKSScreenRec* screen = SmallScreen(8);
    auto* bitmap = new CWinObjBitmap(30, 40);
    bitmap->m_PropBitmap.m_nWidth = 77;
    bitmap->m_PropBitmap.m_nHeight = 55;
    bitmap->m_PropMove_X.m_bUsed = bitmap->m_PropMove_X.m_bEnabled = 1;
    screen->m_Objects.AddTail(bitmap);
    CZELSimple& record = Record(screen, 8);
    auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
    frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
    ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
    ASSERT_EQ(CMDIChildWnd::OfferToHost(host.get(), &record, frame), frame);
    CVistrelPanelView* view = frame->GetView();
    view->SelectObject(bitmap);
    view->SyncMoveBases();
    EXPECT_EQ(bitmap->m_PropMove_X.m_BasePos, 30);
    Action(frame, 32910)->trigger();
    EXPECT_EQ(bitmap->m_PropBitmap.m_nWidth, 0);
    EXPECT_EQ(bitmap->m_PropBitmap.m_nHeight, 0);
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{kModified}));

    Action(frame, 32851)->trigger();
    EXPECT_EQ(frame->HelpSelector(), CVistrelFrame::HelpSummary);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(view, &focus);
    EXPECT_EQ(frame->HelpSelector(), CVistrelFrame::HelpEditor);
}

// While editing, the timers set the blink phase once and redraw once; in test
// mode the first timer redraws on every tick.
TEST_F(VistrelPlugin, TimersRedrawOnceWhileEditingAndOftenInTestMode)
{
    CKSScreenRec* screen = SmallScreen(8);
    auto* lamp = static_cast<CWinObjData*>(ScreenList::PositionedAt(screen->m_Objects, 1));
    lamp->m_PropBlink.m_bUsed = lamp->m_PropBlink.m_bEnabled = 1;
    CZELSimple& record = Record(screen, 8);
    auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
    frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
    ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
    ASSERT_EQ(CMDIChildWnd::OfferToHost(host.get(), &record, frame), frame);
    CDrawScreen& draw = frame->Renderer();
    const long opened = draw.GetFrameCounter();
    ASSERT_TRUE(kstest::WaitFor([&] { return draw.GetFrameCounter() != opened; }));
    EXPECT_TRUE(draw.m_bBlinkPhase);
    const long afterFirstTick = draw.GetFrameCounter();
    QTest::qWait(1300);  // a blink tick and several refresh ticks
    EXPECT_EQ(draw.GetFrameCounter(), afterFirstTick);
    EXPECT_TRUE(draw.m_bBlinkPhase);

    Action(frame, 32857)->trigger();
    const long started = draw.GetFrameCounter();
    EXPECT_TRUE(kstest::WaitFor([&] { return (draw.GetFrameCounter() - started + 22) % 22 >= 3; }));
    Action(frame, 32858)->trigger();
}

// The frame's own context menu: the View popup with the three toolbars and the
// summary; none on a read-only window.
TEST_F(VistrelPlugin, FrameContextMenu)
{
    std::vector<std::string> seen;
    auto openMenu = [&](CMDIChildWnd* frame) {
        seen.clear();
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen.push_back(menu->objectName().toStdString());
            for (QAction* item : menu->actions())
                if (item->menu())
                    for (QAction* sub : item->menu()->actions())
                        seen.push_back(sub->objectName().toStdString());
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), frame->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(frame, &event);
        QTest::qWait(100);
    };
    CMDIChildWnd* frame = host->OpenWindow(Record(SampleScreen("Plant"), 8));
    ASSERT_NE(frame, nullptr);
    openMenu(frame);
    EXPECT_EQ(seen, (std::vector<std::string>{"1006", "32869", "32868", "32870", "32851"}));
    CMDIChildWnd* readOnly = host->OpenWindow(Record(SampleScreen("Alarms"), 8, 0, 0, true));
    ASSERT_NE(readOnly, nullptr);
    openMenu(readOnly);
    EXPECT_TRUE(seen.empty());
}

// Records a host should not send still open a window that shows what it can:
// no panel type, no screen, a text panel's type.
TEST_F(VistrelPlugin, UnusualRecordsOpenWithoutHarm)
{
    for (int type : {-1, 3, 8}) {
        CZELSimple& record = m_records.emplace_back();
        record.title = "Odd";
        record.database = s_db;
        record.screenType = static_cast<EScreenType>(type);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr) << type;
        CScriptedHost::ProcessEvents();
        host->Notify(APPC_UPDATE, static_cast<LPARAM>(APPU_BACKGROUND), &record);
        host->Notify(APPC_SAVE, 0, &record);
        EXPECT_NE(View(frame), nullptr) << type;
        frame->CloseFrame();
        CScriptedHost::ProcessEvents();
    }
    EXPECT_EQ(host->CallbackCodes(),
              (std::vector<int>{kSaved, APPN_CLOSING, kSaved, APPN_CLOSING, kSaved, APPN_CLOSING}));
}

// The editor's picture is the renderer's, over every graphic screen of the
// sample and over a screen of each graphic panel type; screenshots of each.
TEST_F(VistrelPlugin, PictureIsTheRenderersOverEveryScreen)
{
    struct Case {
        CKSScreenRec* screen;
        int type;
        LONG width, height;
        const char* shot;
    };
    std::vector<Case> cases;
    for (const char* name : {"Plant", "Trends", "Alarms"})
        cases.push_back({SampleScreen(name), 8, 0, 0, name});
    cases.push_back({SmallScreen(6), 6, 0, 0, "Type6"});
    cases.push_back({SmallScreen(7), 7, 0, 0, "Type7"});
    cases.push_back({SmallScreen(10), 10, 800, 600, "Type10"});
    for (Case& c : cases) {
        CZELSimple& record = Record(c.screen, c.type, c.width, c.height);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr) << c.shot;
        // The first timer tick sets the blink phase the editor keeps while editing.
        ASSERT_TRUE(kstest::WaitFor([&] { return View(frame)->property("blinkPhase").toBool(); })) << c.shot;
        CScriptedHost::ProcessEvents();
        int compared = 0;
        EXPECT_EQ(CompareWithRenderer(frame, c.screen, c.type, c.width, c.height, &compared), 0) << c.shot;
        const QSize display = View(frame)->property("displayRect").toRect().size();
        EXPECT_GT(compared, display.width() * display.height() / 4) << c.shot;
        kstest::Find<QWidget>(frame, "1008")->show();
        EXPECT_FALSE(kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, QString("Vistrel_") + c.shot).isEmpty());
        kstest::SaveScreenshot(kstest::Find<QWidget>(frame, "1008"), KS_TEST_BINARY_DIR,
                               QString("Vistrel_") + c.shot + "_summary");
        frame->CloseFrame();
        CScriptedHost::ProcessEvents();
    }
}

// A static text of megabytes: the editor opens its screen in about the time the
// same screen takes without it (only what the display shows is laid out and
// drawn), shows what the renderer shows, lists the text's beginning, and a save
// stores the text byte for byte.
TEST_F(VistrelPlugin, TextOfMegabytesOpensAsFastAndIsSavedWhole)
{
    std::string huge;
    for (int i = 0; huge.size() < (4u << 20); ++i)
        huge += "Tank " + std::to_string(i) + " level high, check the inlet valve. ";
    CKSScreenRec* plain = SmallScreen(8);
    CKSScreenRec* big = SmallScreen(8);
    big->m_TagName = "Huge text";
    CWinObjStaticText* label = nullptr;
    for (POSITION pos = big->m_Objects.GetHeadPosition(); pos && !label;)
        label = dynamic_cast<CWinObjStaticText*>(big->m_Objects.GetNext(pos));
    ASSERT_NE(label, nullptr);
    label->m_PropStaticText.m_strText = huge;

    // Opened, laid out and painted once; the better of two rounds each, so that a
    // moment of load on the machine does not decide.
    const auto open = [&](CKSScreenRec* screen) {
        CZELSimple& record = Record(screen, 8);
        const auto start = std::chrono::steady_clock::now();
        CMDIChildWnd* frame = host->OpenWindow(record);
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return std::make_pair(1e9, static_cast<CMDIChildWnd*>(nullptr));
        CScriptedHost::ProcessEvents();
        View(frame)->viewport()->grab();
        return std::make_pair(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), frame);
    };
    double plainSeconds = 1e9, bigSeconds = 1e9;
    for (int round = 0; round < 2; ++round) {
        for (auto [screen, seconds] : {std::make_pair(plain, &plainSeconds), std::make_pair(big, &bigSeconds)}) {
            const auto [taken, frame] = open(screen);
            ASSERT_NE(frame, nullptr);
            *seconds = std::min(*seconds, taken);
            frame->CloseFrame();
            CScriptedHost::ProcessEvents();
        }
    }
    // Laying out the whole text took minutes; the bound leaves room for a busy machine.
    EXPECT_LT(bigSeconds, 10 * plainSeconds + 5) << "seconds with the text of megabytes, against " << plainSeconds;

    CZELSimple& record = Record(big, 8);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(kstest::WaitFor([&] { return View(frame)->property("blinkPhase").toBool(); }, 30000));
    CScriptedHost::ProcessEvents();
    int compared = 0;
    EXPECT_EQ(CompareWithRenderer(frame, big, 8, 0, 0, &compared), 0);
    EXPECT_FALSE(kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, "Vistrel_HugeText").isEmpty());
    Action(frame, 32851)->trigger();  // the summary
    const std::vector<std::string> rows = SummaryRows(frame);
    const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.find("Tank 0 level") != std::string::npos; });
    ASSERT_NE(row, rows.end());
    EXPECT_LT(row->size(), 300u) << "a row shows the text's beginning";

    host->Notify(APPC_SAVE, 0, &record);
    EXPECT_EQ(host->CallbackCodes().back(), kSaved);
    ASSERT_EQ(KSDBWriteRecord(s_db, big), KSDB_OK);  // as the host stores what the editor answered
    CKSScreenRec back;
    back.m_TagName = big->m_TagName;
    back.m_PanelName = big->m_PanelName;
    back.m_PanelType = 8;
    ASSERT_EQ(KSDBReadRecord(s_db, &back), KSDB_OK);
    EXPECT_EQ(KSDBDeleteRecord(s_db, &back), KSDB_OK);  // the sample as it was for the suite's other tests
    const CWinObjStaticText* read = nullptr;
    for (POSITION pos = back.m_Objects.GetHeadPosition(); pos && !read;)
        read = dynamic_cast<CWinObjStaticText*>(back.m_Objects.GetNext(pos));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_PropStaticText.m_strText.str() == huge) << "the text of " << huge.size() << " bytes came back as "
                                                                << read->m_PropStaticText.m_strText.GetLength();
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

}  // namespace
