// The host's side of the editor plug-in interface, driven by a stand-in editor built
// under each editor's name: windows opened from the tree, every callback answered
// from the project, edits, saves through APPC_SAVE with the host storing the screen
// records it lent, the modified question on every way out, one window per screen.
#include "EditorWindows.h"
#include "HostFixture.h"
#include "qtui/MDIChildWnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <cstdlib>
#include <functional>

namespace {

class EditorHostTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        setenv("KS_PLUGIN_DIR", KS_HOST_TEST_PLUGINS, 1);
        ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    }

    CEditorWindows& Editors() { return *Window().Editors(); }
    const std::vector<std::string>& Log() { return Editors().CallbackLog(); }

    // The answers the editors must get, from the project itself.
    std::vector<std::string> ExpectedQuestions(const char* panel)
    {
        CHostProject& project = Window().Project();
        std::string panels;
        for (const CString& name : project.PanelNames())
            panels += (panels.empty() ? "" : ",") + std::string(name.GetString());
        const std::vector<CString> devices = project.DeviceNames(panel);
        std::string deviceList;
        for (const CString& name : devices)
            deviceList += (deviceList.empty() ? "" : ",") + std::string(name.GetString());
        SHostProtocol protocol;
        project.QueryProtocol(panel, devices.front(), protocol);
        const std::string on = std::string(panel) + "/" + devices.front().GetString();
        const std::string name = protocol.protocolName.GetString();
        return {"APPN_GETPANELS -> " + panels,
                "APPN_GETDEVICES " + std::string(panel) + " -> " + deviceList,
                "APPN_GETPROTOCOL " + on + " -> '" + name + "' id " + std::to_string(protocol.protocolId) + " model " +
                    std::to_string(protocol.flags) + " driver",
                "APPN_GETPROTOCOLNAME " + on + " -> '" + name + "' id " + std::to_string(protocol.protocolId) +
                    " model " + std::to_string(protocol.flags) + " driver",
                "APPN_GETSCREENTYPE " + std::string(panel) + " -> " + std::to_string(project.ScreenType(panel)),
                "APPN_CHECKTAG SYS__CK_SECONDS on " + std::string(panel) + " -> reserved",
                "APPN_CHECKTAG NewTag on " + std::string(panel) + " -> free"};
    }

    QMdiSubWindow* Active() { return Window().MdiArea()->currentSubWindow(); }
    QPlainTextEdit* ActiveText() { return kstest::Find<QPlainTextEdit>(Active(), "probe-text"); }

    // The text panel's first screen, its stored security value (the stand-in
    // steps the lent record's value at each edit) and its editor's title.
    std::string Screen()
    {
        std::vector<SHostPanel> panels;
        EXPECT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
        return panels.at(2).screens.at(0).GetString();
    }
    DWORD StoredValue()
    {
        CKSScreenRec stored;
        stored.m_TagName = Screen().c_str();
        stored.m_PanelName = "TextPanel";
        EXPECT_EQ(KSDBReadRecord(Window().Project().Database(), &stored), KSDB_OK);
        return stored.m_ScreenSecurity;
    }
    std::string Title() { return "Screen " + Screen() + ": TextPanel"; }
    // The screen's editor opened and edited twice; the colour it now holds.
    DWORD OpenAndEdit()
    {
        const DWORD before = StoredValue();
        EXPECT_TRUE(Window().OpenScreenEditor("TextPanel", QString::fromStdString(Screen())));
        ActiveText()->appendPlainText("one");
        ActiveText()->appendPlainText("two");
        return before + 2;
    }
    void RefuseScreenWrites(bool refuse)
    {
        const char* sql = refuse ? "CREATE TRIGGER refuse_screens BEFORE UPDATE ON CKSScreenRec BEGIN "
                                   "SELECT RAISE(ABORT, 'the screens are locked'); END"
                                 : "DROP TRIGGER refuse_screens";
        ASSERT_EQ(KSDBExecuteSQL(Window().Project().Database(), sql, 0), KSDB_OK);
    }
};

TEST_F(EditorHostTest, ThePointEditorAsksEveryQuestionAndGetsTheProjectsAnswers)
{
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_EQ(Log(), ExpectedQuestions("TextPanel"));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->windowTitle(), "Points: TextPanel");
    // What the editor shows of the answers.
    const QString shown = ActiveText()->toPlainText();
    EXPECT_TRUE(shown.contains("tag SYS__CK_SECONDS: reserved")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("screen type: 4")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("driver ")) << shown.toStdString();
}

TEST_F(EditorHostTest, EditSaveAndTheModifiedQuestionOnClosing)
{
    ASSERT_TRUE(Window().OpenPointEditor("GraphicPanel"));
    const size_t asked = Log().size();
    ActiveText()->appendPlainText("an edit");
    EXPECT_EQ(Log().back(), "APPN_MODIFIED Points: GraphicPanel");
    EXPECT_TRUE(Editors().AnyModified());
    // The title marks the unsaved changes (APPC_UPDATE with APPU_TITLE).
    QApplication::processEvents();
    EXPECT_EQ(Active()->windowTitle(), "Points: GraphicPanel *");
    // File > Save Editor sends APPC_SAVE; the editor saves and says so.
    Window().findChild<QAction*>("57603")->trigger();
    EXPECT_EQ(Log().back(), "APPN_SAVED Points: GraphicPanel");
    EXPECT_FALSE(Editors().AnyModified());
    QApplication::processEvents();
    EXPECT_EQ(Active()->windowTitle(), "Points: GraphicPanel");
    // Nothing changed: the point editor does not save again.
    EXPECT_TRUE(Editors().SaveActive());
    EXPECT_EQ(Log().size(), asked + 2);

    ActiveText()->appendPlainText("another edit");
    // Closing the project closes the editors: Cancel keeps everything open.
    m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Window().CloseProject());
    EXPECT_TRUE(Window().Project().IsOpen());
    EXPECT_EQ(Editors().Count(), 1);
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], "Do you want to save the changes made to Points: GraphicPanel *");
    // Yes saves, then the window closes.
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(Window().CloseProject());
    const std::vector<std::string> tail(Log().end() - 2, Log().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"APPN_SAVED Points: GraphicPanel", "APPN_CLOSING Points: GraphicPanel"}));
    EXPECT_EQ(Editors().Count(), 0);
    // The frames are gone before the project's database closes.
    EXPECT_TRUE(Window().MdiArea()->subWindowList().isEmpty());
}

TEST_F(EditorHostTest, EachScreenOpensInTheEditorOfItsPanelType)
{
    std::vector<SHostPanel> panels;
    ASSERT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
    ASSERT_FALSE(panels[0].screens.empty());
    ASSERT_FALSE(panels[2].screens.empty());
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", panels[2].screens.front().GetString()));
    EXPECT_TRUE(ActiveText()->toPlainText().startsWith("Plainvale probe: Screen ")) << ActiveText()->toPlainText().toStdString();
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", panels[0].screens.front().GetString()));
    EXPECT_TRUE(ActiveText()->toPlainText().startsWith("Vistrel probe: Screen "));
    ASSERT_TRUE(Window().OpenPointEditor(QString()));
    EXPECT_EQ(Active()->windowTitle(), "Points: all panels");
    EXPECT_EQ(Editors().Count(), 3);
    // A screen editor answers APPC_SAVE at once, modified or not.
    Window().MdiArea()->setActiveSubWindow(Window().MdiArea()->subWindowList().at(1));
    EXPECT_TRUE(Editors().SaveActive());
    EXPECT_EQ(Log().back().rfind("APPN_SAVED Screen ", 0), 0u) << Log().back();
    // Read-only and back: the editor's view follows.
    EXPECT_TRUE(Editors().SetActiveReadOnly(true));
    EXPECT_TRUE(ActiveText()->isReadOnly());
    EXPECT_TRUE(Editors().IsActiveReadOnly());
    EXPECT_TRUE(Editors().SetActiveReadOnly(false));
    EXPECT_FALSE(ActiveText()->isReadOnly());
    // A property sheet of the editor closed; the editors' menus sit in the host's menu bar.
    Active()->widget()->findChild<QAction*>("probe-sheet")->trigger();
    EXPECT_EQ(Log().back(), "APPN_SHEETCLOSED");
    auto probeMenus = [this] {
        int count = 0;
        for (QAction* menu : Window().menuBar()->actions())
            count += menu->text() == "&Probe" ? 1 : 0;
        return count;
    };
    EXPECT_GE(probeMenus(), 1);

    Window().MdiArea()->tileSubWindows();
    EXPECT_FALSE(kstest::SaveScreenshot(&Window(), KS_TEST_BINARY_DIR, "host_editors").isEmpty());
    EXPECT_TRUE(Window().CloseProject());
    EXPECT_EQ(Editors().Count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(probeMenus(), 0);
}

TEST_F(EditorHostTest, AMissingEditorIsNamedAndNothingOpens)
{
    TempFolder empty;
    setenv("KS_PLUGIN_DIR", empty.Path().c_str(), 1);
    EXPECT_FALSE(Window().OpenPointEditor("TextPanel"));
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(std::string(m_ui.Texts()[0].GetString()).rfind("The editor 'Gridella' is not installed: ", 0), 0u)
        << m_ui.Texts()[0].GetString();
    EXPECT_EQ(Editors().Count(), 0);
    EXPECT_TRUE(Window().MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(Log().empty());
}

TEST_F(EditorHostTest, UnsavedEditsAreOfferedForSavingBeforeADownloadAndBlockAnUpload)
{
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    ActiveText()->appendPlainText("an edit");
    STransferTarget target;
    target.port = "COM250";
    // Cancel at the question: nothing is prepared or sent.
    m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Window().DownloadPanel("TextPanel", &target));
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], "Save changes to Points: TextPanel?");
    EXPECT_FALSE(std::filesystem::exists(m_work / "TextPanel"));
    // Yes saves the editors, then the panel is prepared (the port is not there).
    m_ui.QueueAnswer(IDYES);
    EXPECT_FALSE(Window().DownloadPanel("TextPanel", &target));
    EXPECT_NE(std::find(Log().begin(), Log().end(), "APPN_SAVED Points: TextPanel"), Log().end());
    EXPECT_TRUE(std::filesystem::exists(m_work / "TextPanel/SUCCESS.OK"));

    m_ui.Clear();
    EXPECT_FALSE(Window().UploadPanel("TextPanel", &target));
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], "Close the editors before an upload: it replaces records they may show.");
}

// The screen editors save nothing themselves: the host stores the record it lent
// when the editor says it saved, on every way a save is asked for.
TEST_F(EditorHostTest, TheHostStoresTheScreenItLentWhenItsEditorSaved)
{
    const struct {
        const char* way;
        std::function<void(CHostMainWindow&, ScriptedUiServices&)> save;
        bool closes;
    } ways[] = {
        {"Save Editor", [](CHostMainWindow& w, ScriptedUiServices&) { w.findChild<QAction*>("57603")->trigger(); }, false},
        {"Save All", [](CHostMainWindow& w, ScriptedUiServices&) { w.findChild<QAction*>("34002")->trigger(); }, false},
        {"close answered Yes",
         [](CHostMainWindow& w, ScriptedUiServices& ui) {
             ui.QueueAnswer(IDYES);
             w.MdiArea()->currentSubWindow()->close();
         },
         true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const DWORD edited = OpenAndEdit();
        EXPECT_NE(StoredValue(), edited);
        way.save(Window(), m_ui);
        EXPECT_EQ(StoredValue(), edited);
        EXPECT_FALSE(Editors().AnyModified());
        EXPECT_EQ(Editors().Count(), way.closes ? 0 : 1);
        EXPECT_TRUE(HasReport(Window().Reports(), "information: " + Title() + " saved"));
        QApplication::processEvents();
        if (!way.closes) {
            EXPECT_EQ(Active()->windowTitle().toStdString(), Title());
            EXPECT_TRUE(Window().CloseProject());
            ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
        }
        EXPECT_TRUE(m_ui.TakeTexts().size() == (way.closes ? 1u : 0u));
    }
}

TEST_F(EditorHostTest, AScreenThatCannotBeStoredKeepsItsMarkAndItsWindow)
{
    const DWORD before = StoredValue();
    const DWORD edited = OpenAndEdit();
    ASSERT_NO_FATAL_FAILURE(RefuseScreenWrites(true));
    // Save Editor: the reason is told, the mark stays.
    EXPECT_FALSE(Editors().SaveActive());
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(std::string(m_ui.Texts()[0].GetString()).rfind(Title() + " could not be saved: ", 0), 0u)
        << m_ui.Texts()[0].GetString();
    EXPECT_TRUE(HasReport(Window().Reports(), "error: " + Title() + " could not be saved"));
    EXPECT_TRUE(Editors().AnyModified());
    QApplication::processEvents();
    EXPECT_EQ(Active()->windowTitle().toStdString(), Title() + " *");
    // Save All and a close answered Yes fail alike; the window stays open.
    EXPECT_FALSE(Editors().SaveAll());
    m_ui.QueueAnswer(IDYES);
    EXPECT_FALSE(Active()->close());
    m_ui.QueueAnswer(IDYES);
    EXPECT_FALSE(Window().close());
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_EQ(StoredValue(), before);
    // Once the project takes writes again, the edits are all there.
    m_ui.Clear();
    ASSERT_NO_FATAL_FAILURE(RefuseScreenWrites(false));
    EXPECT_TRUE(Editors().SaveAll());
    EXPECT_EQ(StoredValue(), edited);
    EXPECT_TRUE(m_ui.Texts().empty());
}

// Every way out of a modified screen editor asks; No leaves the stored screen as it
// was, Cancel keeps the window with its changes.
TEST_F(EditorHostTest, EveryWayOutOfAModifiedScreenAsks)
{
    const struct {
        const char* way;
        std::function<bool(CHostMainWindow&)> close;
    } ways[] = {
        {"its close box", [](CHostMainWindow& w) { return w.MdiArea()->currentSubWindow()->close(); }},
        {"Close Project", [](CHostMainWindow& w) { return w.CloseProject(); }},
        {"opening a project", [this](CHostMainWindow& w) { return w.OpenProject(QString::fromStdString(m_project)); }},
        {"Exit", [](CHostMainWindow& w) {
             w.findChild<QAction*>("57665")->trigger();
             return w.Editors()->Count() == 0;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        if (!Window().Project().IsOpen()) {
            ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
        }
        const DWORD before = StoredValue();
        OpenAndEdit();
        m_ui.QueueAnswer(IDCANCEL);
        EXPECT_FALSE(way.close(Window()));
        EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"Save changes to " + Title() + "?"});
        EXPECT_EQ(Editors().Count(), 1);
        EXPECT_TRUE(Editors().AnyModified());
        m_ui.QueueAnswer(IDNO);
        way.close(Window());
        EXPECT_EQ(m_ui.TakeTexts().size(), 1u);
        EXPECT_EQ(Editors().Count(), 0);
        if (!Window().Project().IsOpen()) {
            ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
        }
        EXPECT_EQ(StoredValue(), before);
    }
}

// Before a panel gets the project, only the editors that show that panel are asked.
TEST_F(EditorHostTest, APreparationAsksOnlyTheEditorsOfItsPanel)
{
    const DWORD edited = OpenAndEdit();
    ASSERT_TRUE(Window().OpenPointEditor("GraphicPanel"));
    ActiveText()->appendPlainText("an edit");
    EXPECT_TRUE(Window().PreparePanel("LanguagePanel"));
    EXPECT_TRUE(m_ui.Texts().empty());
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(Window().PreparePanel("TextPanel"));
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"Save changes to " + Title() + "?"});
    EXPECT_EQ(StoredValue(), edited);
    // The points of every panel show the graphic panel too.
    ASSERT_TRUE(Window().OpenPointEditor(QString()));
    ActiveText()->appendPlainText("an edit");
    m_ui.QueueAnswer(IDNO);
    m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(Window().PreparePanel("GraphicPanel"));
    EXPECT_EQ(m_ui.TakeTexts(), (std::vector<std::string>{"Save changes to Points: GraphicPanel?",
                                                          "Save changes to Points: all panels?"}));
    // No leaves the changes in their windows.
    EXPECT_TRUE(Editors().AnyModified());
}

TEST_F(EditorHostTest, AScreenOrPointsViewOpenedAgainComesToTheFront)
{
    std::vector<SHostPanel> panels;
    ASSERT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
    ASSERT_GE(panels[0].screens.size(), 2u);
    const QString first = panels[0].screens[0].GetString();
    const QString second = panels[0].screens[1].GetString();
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", first));
    QMdiSubWindow* firstWindow = Active();
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", second));
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    QMdiSubWindow* points = Active();
    EXPECT_EQ(Editors().Count(), 3);
    // Names compare without regard to case, as the project's keys do.
    ASSERT_TRUE(Window().OpenScreenEditor("graphicpanel", first.toLower()));
    EXPECT_EQ(Active(), firstWindow);
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    EXPECT_EQ(Active(), points);
    EXPECT_EQ(Editors().Count(), 3);
    EXPECT_EQ(Window().MdiArea()->subWindowList().size(), 3);
    // The window a panel's removal closes: only that screen's, or all of the panel's.
    EXPECT_TRUE(Window().CloseScreenEditor("GraphicPanel", second));
    EXPECT_EQ(Editors().Count(), 2);
    EXPECT_TRUE(Window().ClosePanelEditors("TextPanel"));
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_EQ(Active(), firstWindow);
}

// The editors' menus stand between the host's own and Window and Help; one Help
// menu holds the editor's help entries while it is open; commands that cannot act
// are disabled.
TEST_F(EditorHostTest, TheMenuBarMergesTheEditorsMenusBeforeWindowAndHelp)
{
    auto titles = [this] {
        QStringList shown;
        for (QAction* menu : Window().menuBar()->actions())
            if (menu->isVisible())
                shown << menu->text();
        return shown;
    };
    auto enabled = [this](const char* id) { return Window().findChild<QAction*>(id)->isEnabled(); };
    const QStringList host{"&File", "P&roject", "&Panel", "&Editors", "&Window", "&Help"};
    EXPECT_EQ(titles(), host);
    // Nothing open in the tree but the project: no panel, no screen, no editor.
    EXPECT_FALSE(enabled("34023"));  // Point Wizard
    EXPECT_FALSE(enabled("34022"));  // Screen
    EXPECT_FALSE(enabled("34024"));  // Read Only
    EXPECT_FALSE(enabled("57603"));  // Save Editor
    EXPECT_TRUE(enabled("34021"));   // Points of All Panels
    QTreeWidgetItem* panel = Window().Tree()->topLevelItem(0)->child(2);
    Window().Tree()->setCurrentItem(panel);
    EXPECT_TRUE(enabled("34023"));
    EXPECT_FALSE(enabled("34022"));
    Window().Tree()->setCurrentItem(panel->child(0)->child(0));
    EXPECT_TRUE(enabled("34022"));
    // The keys of the panel commands and of Save All.
    EXPECT_EQ(Window().findChild<QAction*>("34010")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(Window().findChild<QAction*>("34011")->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(Window().findChild<QAction*>("34012")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    EXPECT_EQ(Window().findChild<QAction*>("34002")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    EXPECT_EQ(titles(), QStringList({"&File", "P&roject", "&Panel", "&Editors", "&Probe", "&Window", "&Help"}));
    EXPECT_TRUE(enabled("34024"));
    EXPECT_TRUE(enabled("57603"));
    QMenu* help = Window().menuBar()->actions().last()->menu();
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->findChild<QAction*>("57667"), nullptr);
    const QList<QAction*> entries = help->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first()->objectName(), "probe-help");
    EXPECT_TRUE(Window().CloseProject());
    QApplication::processEvents();
    EXPECT_EQ(titles(), host);
    for (QAction* entry : help->actions())
        EXPECT_NE(entry->objectName(), "probe-help");
    EXPECT_EQ(help->actions().size(), 2);
    EXPECT_FALSE(enabled("34024"));
}

}  // namespace
