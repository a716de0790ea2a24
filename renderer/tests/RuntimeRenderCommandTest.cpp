// vantrel render --runtime: a screen of a prepared panel folder written as a
// picture, and the folder's errors.
#include "RuntimeTestSupport.h"
#include <sys/wait.h>
#include <cstdio>
#include "registry/KSRegAccess.h"
#include "records/KSPanelRec.h"
#include "screenobjects/WinObjData.h"

#include <QImage>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace ks_render_test;

// Runs the built vantrel program on a packed panel folder and checks its exit code, its error text
// and the picture it writes. The fixture packs one screen, "Main", as number 4 into the folder's
// DB0001.zdb; a test adds a panel record or damages that file first where its case needs it. Run
// sends the error output to err.txt and ErrorText reads it back, so the text is that of the latest
// run. The sample test uses no fixture: it prepares a panel from a sample project and compares the
// pictures drawn from folder and project.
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
        // The unique_ptr gives the rectangle up here; from now on the screen's list holds it.
        m_Screen.m_Objects.AddTail(rect.release());
        // The number has to be assigned before packing, because PackInto hands this table to the
        // resolver. The tests pass the same 4 on the command line.
        m_Numbers.Assign(SRecID::eScreen, "Main", 4);
        PackInto(m_Folder, 1, {&m_Screen}, m_Numbers);
    }
    int Run(const std::string& args)
    {
        const std::string command = m_Vantrel + " " + args + " >/dev/null 2>" + m_Project.m_Dir + "/err.txt";
        const int status = std::system(command.c_str());
        // A program ended by a signal gives -1, which matches none of the expected codes 0, 1 and
        // 2, so a crash cannot pass as an ordinary error.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ErrorText() const
    {
        std::ifstream in(m_Project.m_Dir + "/err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first, as its constructor makes the temporary folder that the panel folder is
    // created in. It also sets KS_REGISTRY_DIR, which the started program inherits.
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
    // The display starts at (80, 20), so the rectangle at (10, 10) of 50 x 30 covers x 90 to 139
    // and y 30 to 59. Pixel (100, 40) is inside it, and (280, 220) below is plain background.
    EXPECT_EQ(picture.pixel(80 + 20, 20 + 20), qRgb(0, 200, 0));
    EXPECT_EQ(picture.pixel(80 + 200, 20 + 200), qRgb(0, 0, 96));

    // The same folder drawn as type 8 gives the larger picture, although its screen was packed for
    // the 320-pixel panel.
    ASSERT_EQ(Run("render --runtime " + m_Folder + " 4 --type 8 -o " + out), 0) << ErrorText();
    EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(800, 520));
}

// The folder's panel record gives the panel's type; --type only overrides it.
TEST_F(RuntimeRenderCommand, TheFoldersPanelRecordGivesTheType)
{
    if (!std::filesystem::exists(m_Vantrel))
        GTEST_SKIP() << "vantrel is not built";
    const std::string out = m_Project.m_Dir + "/main.png";
    struct SCase {
        EScreenType type;
        // For the 640 and 320 types these are small counts such as 80 x 30, while for the custom
        // type they are the pixels of the picture itself.
        WORD columns, rows;
        std::string extra;
        QSize size;
    };
    const std::vector<SCase> cases = {
        {EScreenType::eGraphic640, 80, 30, "", QSize(800, 520)},
        {EScreenType::eGraphic320, 40, 15, "", QSize(480, 280)},
        {EScreenType::eGraphic640, 80, 30, " --type 6", QSize(480, 280)},
        {EScreenType::eGraphicCustom, 320, 200, "", QSize(320, 200)},
    };
    for (const SCase& c : cases) {
        CKSPanelRec panel;
        panel.m_TagName = "Panel1";
        panel.m_PanelType = static_cast<int>(c.type);
        panel.m_XSize = c.columns;
        panel.m_YSize = c.rows;
        CPanelNumbers numbers;
        numbers.Assign(SRecID::ePanel, "Panel1", 1);
        // Each round creates DB0002.zdb again with just this panel record. The screen file
        // DB0001.zdb stays as the fixture wrote it, so number 4 can be drawn every time.
        PackInto(m_Folder, 2, {&panel}, numbers, c.type);
        ASSERT_EQ(Run("render --runtime " + m_Folder + " 4" + c.extra + " -o " + out), 0) << ErrorText();
        EXPECT_EQ(QImage(QString::fromStdString(out)).size(), c.size) << static_cast<int>(c.type) << c.extra;
    }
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
    // Exit code 1 stands for a folder or screen that cannot be used, 2 for arguments that are not
    // accepted. The third case names the project's own folder, which exists but has its packed
    // file one level down, in "panel".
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
    // Bytes 4 to 7 hold the frame's length. Read with the low byte first, 00 00 10 00 is 0x100000,
    // or 1048576 bytes.
    file.seekp(4);
    const char length[4] = {0x00, 0x00, 0x10, 0x00};
    file.write(length, 4);
    // Closing flushes the change to disk before the program opens the file.
    file.close();

    const std::string out = m_Project.m_Dir + "/damaged.png";
    // The run reports failure and still leaves a picture, so both are checked.
    EXPECT_EQ(Run("render --runtime " + m_Folder + " 4 -o " + out), 1);
    EXPECT_NE(ErrorText().find("cannot be read"), std::string::npos) << ErrorText();
    QImage picture(QString::fromStdString(out));
    ASSERT_FALSE(picture.isNull());
    // The box's black line under its dotted red one, 8 inside the display.
    const QRgb mark = picture.pixel(80 + 20, 20 + 8);
    // Either colour is right, since the pixel may fall on a dot of the red line or in a gap
    // between dots.
    EXPECT_TRUE(mark == qRgb(0, 0, 0) || mark == qRgb(255, 0, 0)) << std::hex << mark;
    EXPECT_EQ(picture.pixel(80 + 20, 20 + 30), qRgb(0, 0, 0));  // the display before any screen
}

// The sample's graphic panel, prepared as for a download, draws every screen pixel
// for pixel as its project does: its points found by their packed numbers.
TEST(RuntimeRenderSample, APreparedPanelDrawsAsItsProject)
{
    const std::string vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    if (!std::filesystem::exists(vantrel))
        GTEST_SKIP() << "vantrel is not built";
    // Its registry folder is passed on through the environment, so the settings written below
    // reach each vantrel started here.
    CTempProject work;
    // The drivers the build registered and stand-ins for the installed protocol files.
    const std::string registered = std::string(KS_TEST_BINARY_DIR) + "/registry/HKEY_LOCAL_MACHINE.reg";
    if (std::filesystem::exists(registered))
        std::filesystem::copy_file(registered, work.m_Dir + "/registry/HKEY_LOCAL_MACHINE.reg",
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string protocols = work.Folder("protocols");
    for (int n = 0; n <= 40; ++n)
        for (int port = 0; port <= 4; ++port) {
            char name[32];
            // Port 0 stands for the name without a port: 7 and 0 give /0007.pro, 7 and 2 give
            // /0007_02.pro. In the short form printf ignores the extra argument.
            std::snprintf(name, sizeof name, port ? "/%04d_%02d.pro" : "/%04d.pro", n, port);
            std::ofstream(protocols + name) << "stand-in";
        }
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location",
                               "Location", protocols.c_str());
    // Unlike the fixture's Run, this joins both output streams, because the screen's name is taken
    // from what a successful run prints.
    const auto run = [&](const std::string& args, std::string* out = nullptr) {
        const std::string command = vantrel + " " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string text;
        char buffer[512];
        // Reading to the end before pclose keeps the program from blocking on a full pipe.
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        const int status = pipe ? ::pclose(pipe) : -1;
        if (out)
            *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string project = work.m_Dir + "/sample.mdb";
    ASSERT_EQ(run("sample " + project), 0);
    {
        // An empty screen of its own colour, last in the panel's order.
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBConnectToDatabase(db, project.c_str()), KSDB_OK);
        CKSScreenRec blank;
        blank.m_TagName = "Blank";
        blank.m_PanelName = "GraphicPanel";
        blank.m_PanelType = static_cast<int>(EScreenType::eGraphic640);
        blank.m_BackgroundColour = RGB(30, 90, 150);
        blank.m_Order = 1000;
        EXPECT_EQ(KSDBWriteRecord(db, &blank), KSDB_OK);
        KSDBDisconnectFromDatabase(db);
    }
    std::string report;
    ASSERT_EQ(run("prepare " + project + " GraphicPanel " + work.m_Dir, &report), 0) << report;

    const std::string folder = work.m_Dir + "/GraphicPanel";
    std::vector<std::string> drawn;
    // Numbers are tried from 1 until one is missing; with the four screens expected at the end,
    // number 5 ends the loop. The limit of 20 stops it if that error does not come.
    for (int number = 1; number <= 20; ++number) {
        const std::string fromFolder = work.m_Dir + "/folder.png";
        std::string said;
        if (run("render --runtime " + folder + " " + std::to_string(number) + " -o " + fromFolder, &said) != 0) {
            // Only a missing screen may end the loop quietly; another error is recorded as a
            // failure before the break.
            EXPECT_NE(said.find("there is no screen"), std::string::npos) << said;
            break;
        }
        const size_t open = said.find("('");
        // If "('" is not found, open is npos and this search fails too, so checking close covers
        // both. For ('Plant') found at 10, close is 17 and the name has 17 - 10 - 2 = 5 letters.
        const size_t close = said.find("')", open);
        ASSERT_NE(close, std::string::npos) << said;
        const std::string name = said.substr(open + 2, close - open - 2);
        const std::string fromProject = work.m_Dir + "/project.png";
        ASSERT_EQ(run("render " + project + " GraphicPanel " + name + " -o " + fromProject, &said), 0) << said;
        const QImage a(QString::fromStdString(fromFolder));
        const QImage b(QString::fromStdString(fromProject));
        ASSERT_FALSE(a.isNull());
        EXPECT_TRUE(a == b) << "screen " << number << " '" << name << "'";
        drawn.push_back(name);
    }
    // Comparing the whole list also catches a loop that ended early, which would otherwise pass
    // with fewer pictures compared.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Plant", "Trends", "Alarms", "Blank"}));
}

}  // namespace
