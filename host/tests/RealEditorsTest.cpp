// The window with the suite's own editors loaded from the build's plug-in folder:
// each opens on the sample project through the plug-in interface, answers a save as
// the interface fixes, and closes with the project.
#include "EditorWindows.h"
#include "HostFixture.h"
#include "qtui/MDIChildWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

class RealEditorsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        const std::string plugins = std::string(KS_TEST_BINARY_DIR) + "/plugins";
        for (const char* name : {"libGridella.so", "libVistrel.so", "libPlainvale.so"})
            if (!std::filesystem::exists(plugins + "/" + name))
                GTEST_SKIP() << name << " is not built";
        setenv("KS_PLUGIN_DIR", plugins.c_str(), 1);
        ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    }

    CEditorWindows& Editors() { return *Window().Editors(); }
    bool Logged(const std::string& start)
    {
        const std::vector<std::string>& log = Editors().CallbackLog();
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

TEST_F(RealEditorsTest, EachEditorOpensOnTheSampleProjectAndClosesWithIt)
{
    std::vector<SHostPanel> panels;
    ASSERT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
    ASSERT_FALSE(panels[0].screens.empty());
    ASSERT_FALSE(panels[2].screens.empty());

    ASSERT_TRUE(Window().OpenPointEditor("TextPanel")) << (m_ui.Texts().empty() ? "" : m_ui.Texts().back().GetString());
    // The spreadsheet loads its points once its window is up, asking the panels' types.
    for (int i = 0; i < 50 && !Logged("APPN_GETSCREENTYPE"); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(Logged("APPN_GETSCREENTYPE TextPanel"));
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", panels[0].screens.front().GetString()));
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", panels[2].screens.front().GetString()));
    EXPECT_EQ(Editors().Count(), 3);
    EXPECT_FALSE(Editors().AnyModified());
    // Each window shows the title the host gave it.
    QStringList titles;
    for (QMdiSubWindow* sub : Window().MdiArea()->subWindowList()) {
        EXPECT_NE(dynamic_cast<CMDIChildWnd*>(sub->widget()), nullptr) << sub->windowTitle().toStdString();
        titles << sub->windowTitle();
    }
    EXPECT_EQ(titles, QStringList({"Points: TextPanel",
                                   "Screen " + QString(panels[0].screens.front().GetString()) + ": GraphicPanel",
                                   "Screen " + QString(panels[2].screens.front().GetString()) + ": TextPanel"}));

    // A screen editor answers APPC_SAVE with APPN_SAVED at once.
    Window().MdiArea()->setActiveSubWindow(Window().MdiArea()->subWindowList().at(1));
    EXPECT_TRUE(Editors().SaveActive());
    EXPECT_EQ(Editors().CallbackLog().back().rfind("APPN_SAVED", 0), 0u) << Editors().CallbackLog().back();

    Window().MdiArea()->tileSubWindows();
    QApplication::processEvents();
    EXPECT_FALSE(kstest::SaveScreenshot(&Window(), KS_TEST_BINARY_DIR, "host_real_editors").isEmpty());
    // Nothing was changed, so closing asks nothing.
    EXPECT_TRUE(Window().CloseProject());
    EXPECT_EQ(Editors().Count(), 0);
    EXPECT_TRUE(m_ui.Texts().empty());
}

}  // namespace
