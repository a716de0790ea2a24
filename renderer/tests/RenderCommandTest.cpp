// vantrel render: a screen of a project written as a picture, and its errors.
#include "RenderFixture.h"

#include "records/KSPanelRec.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using namespace rendertest;

class RenderCommand : public RenderFixture {
protected:
    int Run(const std::string& args)
    {
        const std::string command = m_vantrel + " " + args + " >/dev/null 2>" + m_dir + "/err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ErrorText() const
    {
        std::ifstream in(m_dir + "/err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
};

TEST_F(RenderCommand, WritesTheScreenOverTheFace)
{
    if (!std::filesystem::exists(m_vantrel))
        GTEST_SKIP() << "vantrel is not built";
    for (const auto& [name, type] : std::vector<std::pair<const char*, int>>{{"Panel1", 7}, {"Text", 2}}) {
        CKSPanelRec panel;
        panel.m_TagName = name;
        panel.m_PanelType = type;
        ASSERT_EQ(KSDBWriteRecord(m_db, &panel), KSDB_OK);
    }
    CKSScreenRec stored;
    stored.m_TagName = "Main";
    stored.m_PanelName = "Panel1";
    stored.m_PanelType = 7;
    stored.m_BackgroundColour = RGB(0, 0, 128);
    auto* rect = new CWinObjRect(10, 10);
    rect->m_PropRect.m_wWidth = 40;
    rect->m_PropRect.m_wHeight = 20;
    Use(rect->m_PropFill);
    rect->m_PropFill.m_ColourA = RGB(0, 200, 0);
    stored.m_Objects.AddTail(rect);
    ASSERT_EQ(KSDBWriteRecord(m_db, &stored), KSDB_OK);
    KSDBDisconnectFromDatabase(m_db);
    m_db = nullptr;

    const std::string project = m_dir + "/project.mdb";
    const std::string out = m_dir + "/main.png";
    ASSERT_EQ(Run("render " + project + " Panel1 Main -o " + out + " --grid lines:20"), 0) << ErrorText();
    const QImage picture(QString::fromStdString(out));
    ASSERT_EQ(picture.size(), QSize(480, 280));
    EXPECT_EQ(FromQRgb(picture.pixel(100, 40)), RGB(0, 200, 0));    // the rectangle at (80 + 10, 20 + 10)
    EXPECT_EQ(FromQRgb(picture.pixel(150, 45)), RGB(0, 0, 128));    // the background
    EXPECT_EQ(FromQRgb(picture.pixel(120, 70)), RGB(128, 128, 128));  // a grid line
    ASSERT_EQ(Run("render " + project + " Panel1 Main -o " + out + " --sim 3"), 0) << ErrorText();
    EXPECT_EQ(FromQRgb(QImage(QString::fromStdString(out)).pixel(120, 70)), RGB(0, 0, 128));  // no grid in test mode

    struct Case {
        std::string args;
        int exit;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"render " + project + " Panel1 Other -o " + out, 1, "has no screen 'Other'"},
        {"render " + project + " Nobody Main -o " + out, 1, "no panel 'Nobody'"},
        {"render " + project + " Text Main -o " + out, 1, "not a graphic panel"},
        {"render " + project + " Panel1 Main -o " + m_dir + "/none/x.png", 1, "cannot write"},
        {"render " + project + " Panel1 Main", 2, "usage"},
        {"render " + project + " Panel1 Main -o " + out + " --sim 0", 2, "--sim"},
        {"render " + project + " Panel1 Main -o " + out + " --grid squares", 2, "--grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args), c.exit);
        const std::string text = ErrorText();
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        if (c.exit == 1)
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

// A static text of megabytes, and a button whose centred caption is as long: the
// screen renders in about the time of the same screen without them, since only
// what the display can show is laid out and drawn, and the picture is the one the
// texts' visible parts give.
TEST_F(RenderCommand, TextsOfMegabytesCostWhatTheDisplayShows)
{
    if (!std::filesystem::exists(m_vantrel))
        GTEST_SKIP() << "vantrel is not built";
    CKSPanelRec panel;
    panel.m_TagName = "Panel1";
    panel.m_PanelType = 7;
    ASSERT_EQ(KSDBWriteRecord(m_db, &panel), KSDB_OK);
    std::string huge;
    for (int i = 0; huge.size() < (4u << 20); ++i)
        huge += "Tank " + std::to_string(i) + " level high, check the inlet valve. ";
    // Past the display's right edge: what the display shows of the text is the same
    // as of the whole (the caption of megabytes is in both).
    const std::string middle = huge.substr(0, 600);
    const auto write = [&](const char* name, const std::string& text, const std::string& caption) {
        CKSScreenRec stored;
        stored.m_TagName = name;
        stored.m_PanelName = "Panel1";
        stored.m_PanelType = 7;
        auto* label = new CWinObjStaticText(10, 10);
        label->m_PropStaticText.m_strText = text;
        stored.m_Objects.AddTail(label);
        auto* button = new CWinObjButton(40, 120);
        button->m_PropButton.m_strText = caption;
        stored.m_Objects.AddTail(button);
        return KSDBWriteRecord(m_db, &stored);
    };
    ASSERT_EQ(write("Plain", "Tank 0", "Go"), KSDB_OK);
    ASSERT_EQ(write("Visible", middle, huge), KSDB_OK);
    ASSERT_EQ(write("Huge", huge, huge), KSDB_OK);
    KSDBDisconnectFromDatabase(m_db);
    m_db = nullptr;

    const std::string project = m_dir + "/project.mdb";
    const auto render = [&](const char* screen) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run("render " + project + " Panel1 " + screen + " -o " + m_dir + "/" + screen + ".png"), 0)
            << ErrorText();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The better of two runs each, so that a moment of load on the machine does not decide.
    double plain = 1e9, big = 1e9;
    for (int round = 0; round < 2; ++round) {
        plain = std::min(plain, render("Plain"));
        big = std::min(big, render("Huge"));
    }
    // Laying out the whole texts took about seventy times the plain screen; the bound
    // leaves room for a busy machine and still catches that.
    EXPECT_LT(big, 10 * plain + 5) << "seconds for the screen with texts of megabytes, against " << plain << " without";
    render("Visible");
    const QImage shown(QString::fromStdString(m_dir + "/Huge.png"));
    const QImage expected(QString::fromStdString(m_dir + "/Visible.png"));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, expected);
}

// A custom panel's display beyond the renderer's limit and a screen record whose
// stored data does not read back: one clear line each, naming what is wrong.
TEST_F(RenderCommand, RefusesAHugeDisplayAndNamesADamagedScreen)
{
    if (!std::filesystem::exists(m_vantrel))
        GTEST_SKIP() << "vantrel is not built";
    for (const auto& [name, side] : std::vector<std::pair<const char*, int>>{{"Wide", 20000}, {"Fits", 64}}) {
        CKSPanelRec panel;
        panel.m_TagName = name;
        panel.m_PanelType = 10;
        panel.m_XSize = static_cast<WORD>(side);
        panel.m_YSize = static_cast<WORD>(side);
        ASSERT_EQ(KSDBWriteRecord(m_db, &panel), KSDB_OK);
        CKSScreenRec stored;
        stored.m_TagName = "Main";
        stored.m_PanelName = name;
        stored.m_PanelType = 10;
        ASSERT_EQ(KSDBWriteRecord(m_db, &stored), KSDB_OK);
    }
    KSDBDisconnectFromDatabase(m_db);
    m_db = nullptr;
    const std::string project = m_dir + "/project.mdb";
    const std::string out = m_dir + "/main.png";
    EXPECT_EQ(Run("render " + project + " Wide Main -o " + out), 1);
    EXPECT_EQ(ErrorText(), "vantrel render: the panel 'Wide' has a display of 20000 x 20000 pixels; the largest drawn is " +
                               std::to_string(kMaxDisplaySide) + " x " + std::to_string(kMaxDisplaySide) + "\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(project.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE CKSScreenRec SET Blob = x'01020304'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(Run("render " + project + " Fits Main -o " + out), 1);
    EXPECT_EQ(ErrorText(), "vantrel render: " + project + ": the screen 'Main' of the panel 'Fits' is damaged and cannot be read\n");
}

}  // namespace
