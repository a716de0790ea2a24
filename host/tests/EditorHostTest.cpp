// The host's side of the editor plug-in interface, driven by a stand-in editor built
// under each editor's name: windows opened from the tree, every callback answered
// from the project, edits, saves through APPC_SAVE, the modified question on closing.
#include "EditorWindows.h"
#include "HostFixture.h"
#include "qtui/MDIChildWnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <cstdlib>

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
                "APPN_GETPROTOCOLNAME " + on + " -> '" + name + "'",
                "APPN_GETSCREENTYPE " + std::string(panel) + " -> " + std::to_string(project.ScreenType(panel)),
                "APPN_CHECKTAG SYS__CK_SECONDS on " + std::string(panel) + " -> reserved",
                "APPN_CHECKTAG NewTag on " + std::string(panel) + " -> free"};
    }

    QMdiSubWindow* Active() { return Window().MdiArea()->currentSubWindow(); }
    QPlainTextEdit* ActiveText() { return kstest::Find<QPlainTextEdit>(Active(), "probe-text"); }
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
    EXPECT_NE(std::string(m_ui.Texts()[0].GetString()).find("not saved"), std::string::npos);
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

}  // namespace
