// vantrel render --runtime: a screen of a prepared panel folder written as a
// picture, and the folder's errors.
#include "RuntimeTestSupport.h"
#include "screenobjects/WinObjData.h"

#include <QImage>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace ks_render_test;

class RuntimeRenderCommand : public ::testing::Test {
protected:
    RuntimeRenderCommand()
    {
        m_Folder = m_Project.Folder("panel");
        m_Screen.m_TagName = "Main";
        m_Screen.m_PanelName = "Panel1";
        m_Screen.m_PanelType = static_cast<int>(EScreenType::eGraphic320);
        m_Screen.m_BackgroundColour = RGB(0, 0, 96);
        auto rect = std::make_unique<CWinObjRect>(10, 10);
        rect->m_PropRect.m_wWidth = 50;
        rect->m_PropRect.m_wHeight = 30;
        rect->m_PropFill.m_bEnabled = rect->m_PropFill.m_bUsed = true;
        rect->m_PropFill.m_ColourA = RGB(0, 200, 0);
        m_Screen.m_Objects.AddTail(rect.release());
        m_Numbers.Assign(SRecID::eScreen, "Main", 4);
        PackInto(m_Folder, 1, {&m_Screen}, m_Numbers);
    }
    int Run(const std::string& args)
    {
        const std::string command = m_Vantrel + " " + args + " >/dev/null 2>" + m_Project.m_Dir + "/err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ErrorText() const
    {
        std::ifstream in(m_Project.m_Dir + "/err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CTempProject m_Project;
    std::string m_Folder;
    CKSScreenRec m_Screen;
    CPanelNumbers m_Numbers;
    std::string m_Vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
};

TEST_F(RuntimeRenderCommand, DrawsAScreenOfAPreparedFolder)
{
    if (!std::filesystem::exists(m_Vantrel))
        GTEST_SKIP() << "vantrel is not built";
    const std::string out = m_Project.m_Dir + "/main.png";
    ASSERT_EQ(Run("render --runtime " + m_Folder + " 4 -o " + out), 0) << ErrorText();
    QImage picture(QString::fromStdString(out));
    ASSERT_EQ(picture.size(), QSize(480, 280));
    EXPECT_EQ(picture.pixel(80 + 20, 20 + 20), qRgb(0, 200, 0));
    EXPECT_EQ(picture.pixel(80 + 200, 20 + 200), qRgb(0, 0, 96));

    ASSERT_EQ(Run("render --runtime " + m_Folder + " 4 --type 8 -o " + out), 0) << ErrorText();
    EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(800, 520));
}

TEST_F(RuntimeRenderCommand, ErrorsEndWithOneLine)
{
    if (!std::filesystem::exists(m_Vantrel))
        GTEST_SKIP() << "vantrel is not built";
    const std::string out = m_Project.m_Dir + "/x.png";
    struct SCase {
        std::string args;
        int exit;
        const char* text;
    };
    const std::vector<SCase> cases = {
        {"render --runtime " + m_Folder + " 5 -o " + out, 1, "there is no screen 5"},
        {"render --runtime " + m_Project.m_Dir + "/none 4 -o " + out, 1, "is not a folder"},
        {"render --runtime " + m_Project.m_Dir + " 4 -o " + out, 1, "holds no screens"},
        {"render --runtime " + m_Folder + " four -o " + out, 2, "not a record number"},
        {"render --runtime " + m_Folder + " 4 --type 3 -o " + out, 2, "graphic panel type"},
        {"render --runtime " + m_Folder + " 4", 2, "usage"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Run(c.args), c.exit) << c.args;
        EXPECT_NE(ErrorText().find(c.text), std::string::npos) << c.args << ": " << ErrorText();
    }
    EXPECT_EQ(Run("render --help"), 0);
}

TEST_F(RuntimeRenderCommand, ADamagedScreenGivesAMarkedPicture)
{
    if (!std::filesystem::exists(m_Vantrel))
        GTEST_SKIP() << "vantrel is not built";
    // The frame claims more bytes than the file holds.
    const std::string path = m_Folder + "/DB0001.zdb";
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4);
    const char length[4] = {0x00, 0x00, 0x10, 0x00};
    file.write(length, 4);
    file.close();

    const std::string out = m_Project.m_Dir + "/damaged.png";
    EXPECT_EQ(Run("render --runtime " + m_Folder + " 4 -o " + out), 1);
    EXPECT_NE(ErrorText().find("cannot be read"), std::string::npos) << ErrorText();
    QImage picture(QString::fromStdString(out));
    ASSERT_FALSE(picture.isNull());
    // The box's black line under its dotted red one, 8 inside the display.
    const QRgb mark = picture.pixel(80 + 20, 20 + 8);
    EXPECT_TRUE(mark == qRgb(0, 0, 0) || mark == qRgb(255, 0, 0)) << std::hex << mark;
    EXPECT_EQ(picture.pixel(80 + 20, 20 + 30), qRgb(0, 0, 0));  // the display before any screen
}

}  // namespace
