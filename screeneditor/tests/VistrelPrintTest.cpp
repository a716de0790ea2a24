// The printed page of a graphic screen: title texts and the picture's pixels read
// back from the PDF (poppler's pdftotext and pdfimages), the factor, and the
// editor's "PRINTPREVIEW" messages to the host.
#include "DrawScreen.h"
#include "VistrelModel.h"
#include "VistrelPrint.h"
#include "sample/SampleProject.h"

#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "screeneditor/common/testing/EditorHostFixture.h"
#include "screenobjects/WinObjData.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <regex>
#include <string>

namespace {

// The sample project, once for the suite.
class VistrelPrint : public kstest::SampleProjectSuite {
protected:
    // A made-up screen: a filled rectangle across the display's top-left corner
    // and a text, so a copy from the face's corner would show.
    static std::unique_ptr<CKSScreenRec> MadeUpScreen(const char* panel, int type)
    {
        auto screen = std::make_unique<CKSScreenRec>();
        screen->m_TagName = "Drawn";
        screen->m_PanelName = panel;
        screen->m_PanelType = type;
        screen->m_BackgroundColour = RGB(0, 0, 96);
        auto* rect = new CWinObjRect(0, 0);
        rect->m_PropRect.m_wWidth = 70;
        rect->m_PropRect.m_wHeight = 30;
        rect->m_PropFill.m_bUsed = rect->m_PropFill.m_bEnabled = 1;
        rect->m_PropFill.m_ColourA = RGB(200, 40, 40);
        screen->m_Objects.AddTail(rect);
        auto* text = new CWinObjStaticText(20, 100);
        text->m_PropStaticText.m_strText = "Printed";
        screen->m_Objects.AddTail(text);
        return screen;
    }

    // The editor as a host opens it, with `folder` the current folder until the
    // test ends (the print dialog offers its file there): a fresh registry, the
    // plug-in loaded by name and a window over a made-up screen named `name`.
    CMDIChildWnd* OpenEditor(const std::string& folder, const char* name)
    {
        const std::string registry = s_dir + "/registry";
        std::filesystem::create_directories(registry);
        setenv("KS_REGISTRY_DIR", registry.c_str(), 1);
        std::filesystem::create_directories(folder);
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        m_host = std::make_unique<CScriptedHost>();
        m_host->Area()->resize(1200, 900);
        m_host->Area()->show();
        CString error;
        if (!m_host->LoadPlugin("Vistrel", &error)) {
            ADD_FAILURE() << error.GetString();
            return nullptr;
        }
        m_screen = MadeUpScreen(kSampleGraphicPanel, 8);
        m_screen->m_TagName = name;
        m_record.title = "Screen " + CString(name);
        m_record.database = s_db;
        m_record.screenType = EScreenType::eGraphic640;
        m_record.screenRecord = m_screen.get();
        return m_host->OpenWindow(m_record);
    }
    void TearDown() override
    {
        m_host.reset();
        if (!m_cwd.empty())
            std::filesystem::current_path(m_cwd);
    }

    std::filesystem::path m_cwd;
    std::unique_ptr<CScriptedHost> m_host;
    std::unique_ptr<CKSScreenRec> m_screen;
    CZELSimple m_record;
};

TEST(VistrelPrintText, PadTextAndFactor)
{
    EXPECT_EQ(PadText("Panel:", 15), CString("Panel:         "));
    EXPECT_EQ(PadText(CString('x', 60), 50), CString('x', 50));
    EXPECT_EQ(PadText(CString('y', 50), 50), CString('y', 50));
    struct Case {
        QSize page;
        int top;
        QSize picture;
        int factor;
    };
    const Case cases[] = {
        {{4800, 7000}, 300, {320, 240}, 15},  // the width decides
        {{4800, 2000}, 200, {320, 240}, 7},   // a short page: the height left decides
        {{200, 200}, 50, {320, 240}, 1},      // never less than 1
        {{4800, 100}, 200, {320, 240}, 1},    // titles fill the page
    };
    for (const Case& c : cases)
        EXPECT_EQ(VistrelPrintFactor(c.page, c.top, c.picture), c.factor) << c.page.width() << "x" << c.page.height();
}

TEST(VistrelPrintText, PrintFileNameIsOneFileOfTheFolder)
{
    const struct {
        const char* screen;
        const char* file;
    } cases[] = {
        {"Main", "Main"},        {"Plant/Main", "Plant_Main"}, {"a\\b:c*d?e", "a_b_c_d_e"},
        {"\"x\"<y>|z", "_x__y__z"}, {"tab\there", "tab_here"},  {"", "screen"},
        {"..", "screen"},        {".", "screen"},              {"Kessel \xE4", "Kessel \u00E4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintFileName(c.screen), QString::fromUtf8(c.file)) << c.screen;
}

// One screen of each graphic panel type: the titles in the PDF's text, and the
// one picture in it equal, pixel for pixel, to the renderer's display rectangle
// (trends aside: they move with the clock), at a factor that fills the page.
TEST_F(VistrelPrint, PageOfEachGraphicPanelType)
{
    if (kstest::CommandOutput("command -v pdfimages pdftotext").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        const char* panel;
        const char* screen;  // from the sample; null for a made-up screen
        int type;
        int width, height;
        QSize picture;
    };
    const Case cases[] = {
        {kSampleGraphicPanel, "Plant", 8, 0, 0, {640, 480}},
        {kSampleGraphicPanel, "Trends", 8, 0, 0, {640, 480}},
        {"Small320", nullptr, 6, 0, 0, {320, 240}},
        {"Small320B", nullptr, 7, 0, 0, {320, 240}},
        {"CustomPanelWithANameOfMoreThanFiftyCharacters_123456789", nullptr, 10, 410, 200, {400, 192}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + std::to_string(c.type));
        std::unique_ptr<CKSScreenRec> screen;
        if (c.screen) {
            screen = std::make_unique<CKSScreenRec>();
            screen->m_TagName = c.screen;
            screen->m_PanelName = c.panel;
            screen->m_PanelType = c.type;
            ASSERT_EQ(KSDBReadRecord(s_db, screen.get()), KSDB_OK);
        } else {
            screen = MadeUpScreen(c.panel, c.type);
        }
        const std::string pdf = s_dir + "/page" + std::to_string(index++) + ".pdf";
        CString error;
        ASSERT_TRUE(PrintGraphicScreenToPdf(s_db, *screen, static_cast<EScreenType>(c.type), c.width, c.height,
                                            pdf.c_str(), error))
            << error.GetString();

        const std::string text = kstest::CommandOutput("pdftotext -layout '" + pdf + "' -");
        const std::string panel = std::string(c.panel).substr(0, 50);
        EXPECT_TRUE(std::regex_search(text, std::regex("Panel:\\s+" + panel + "\\s"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("Screen:\\s+" + std::string(screen->m_TagName) + "\\s")))
            << text;
        if (panel != c.panel) {
            EXPECT_EQ(text.find(c.panel), std::string::npos) << "the name is cut to 50";
        }

        // The reference: the renderer's picture, the display rectangle of it.
        SPanelInfo info;
        info.SetPanelType(static_cast<EScreenType>(c.type));
        ApplyVistrelGeometry(info, static_cast<EScreenType>(c.type), c.width, c.height);
        SDrawScreenHost drawHost{s_db, screen.get(), CRect(info.m_rcDisplay).Width(), CRect(info.m_rcDisplay).Height()};
        CDrawScreen draw;
        draw.Init(static_cast<EScreenType>(c.type), &drawHost);
        draw.SetBackgroundColour(screen->m_BackgroundColour);
        draw.EraseBackground();
        draw.GetPointList(screen.get());
        draw.Redraw(screen.get());
        const CRect display(info.m_rcDisplay);
        const QImage reference =
            draw.PaintWindow().copy(display.left, display.top, c.picture.width(), c.picture.height());
        std::vector<CRect> trends;
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            if (auto* trend = dynamic_cast<CWinObjTrend*>(screen->m_Objects.GetNext(pos))) {
                CRect r = trend->m_Rect;
                r.OffsetRect(-display.left, -display.top);
                trends.push_back(r);
            }

        const std::string prefix = pdf + "-image";
        kstest::CommandOutput("pdfimages -png '" + pdf + "' '" + prefix + "'");
        const QImage printed =
            QImage(QString::fromStdString(prefix + "-000.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(printed.size(), c.picture);
        EXPECT_FALSE(std::filesystem::exists(prefix + "-001.png")) << "one picture";
        const QImage expected = reference.convertToFormat(QImage::Format_RGB32);
        int differing = 0, compared = 0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x) {
                bool inTrend = false;
                for (const CRect& t : trends)
                    inTrend = inTrend || t.PtInRect(CPoint(x, y));
                if (inTrend)
                    continue;
                ++compared;
                differing += printed.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        EXPECT_GT(compared, c.picture.width() * c.picture.height() / 4);  // the Trends screen is mostly trends
        EXPECT_EQ(differing, 0);

        // Printed at 1200 dots per inch on A4: the picture's dots per inch give the factor.
        const std::string list = kstest::CommandOutput("pdfimages -list '" + pdf + "'");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(list, m, std::regex("image\\s+(\\d+)\\s+(\\d+)\\s.*?\\s(\\d+)\\s+(\\d+)\\s+\\S+\\s+\\S+\\s*\\n")))
            << list;
        const int ppi = std::stoi(m[3]);
        const int k = static_cast<int>(1200.0 / ppi + 0.5);
        const QSize a4(9917 - 2 * 400, 14033 - 2 * 400);  // a rough printable area
        EXPECT_LE(k * c.picture.width(), 9917);
        EXPECT_LE(k * c.picture.height(), 14033);
        EXPECT_TRUE((k + 1) * c.picture.width() > a4.width() || (k + 1) * c.picture.height() > a4.height() - 300)
            << "factor " << k;
    }
}

TEST_F(VistrelPrint, BadCustomDisplayIsAnError)
{
    auto screen = MadeUpScreen("Huge", 10);
    CString error;
    const std::string pdf = s_dir + "/huge.pdf";
    EXPECT_FALSE(PrintGraphicScreenToPdf(s_db, *screen, EScreenType::eGraphicCustom, 1000000, 10, pdf.c_str(), error));
    EXPECT_NE(error.Find("cannot be drawn"), -1) << error.GetString();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(PrintGraphicScreenToPdf(s_db, *screen, EScreenType::eGraphicCustom, 320, 240,
                                         (s_dir + "/none/x.pdf").c_str(), error));
    EXPECT_NE(error.Find("cannot write"), -1) << error.GetString();
}

// The editor window's Print and Print Preview through the scripted host: a
// preview tells the host 1 once it is up and 0 when it closes; a print run only
// 0 at its end; a cancelled print dialog nothing.
TEST_F(VistrelPrint, EditorPrintAndPreviewTellTheHost)
{
    CMDIChildWnd* frame = OpenEditor(s_dir, "Drawn");
    ASSERT_NE(frame, nullptr);
    CScriptedHost& host = *m_host;
    const auto printPreviews = [&host] {
        std::vector<WPARAM> values;
        for (const CScriptedHost::SMessage& m : host.Messages())
            if (m.message == PRINTPREVIEW)
                values.push_back(m.wParam);
        return values;
    };
    const auto action = [frame](int command) {
        return frame->findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly);
    };
    ASSERT_NE(action(32909), nullptr);
    ASSERT_NE(action(32908), nullptr);

    host.ClearLog();
    action(32909)->trigger();
    CScriptedHost::ProcessEvents();
    auto* preview = frame->findChild<QPrintPreviewDialog*>("32909");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(printPreviews(), std::vector<WPARAM>{1});
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 1);
    preview->close();
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(printPreviews(), (std::vector<WPARAM>{1, 0}));

    // The print dialog: cancelled, then accepted with the PDF file it offers.
    for (const bool accept : {false, true}) {
        host.ClearLog();
        std::filesystem::remove(s_dir + "/Drawn.pdf");
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            accept ? dialog->accept() : dialog->reject();
        });
        action(32908)->trigger();
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(printPreviews(), accept ? std::vector<WPARAM>{0} : std::vector<WPARAM>{}) << accept;
        EXPECT_EQ(std::filesystem::exists(s_dir + "/Drawn.pdf"), accept);
    }
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// A screen name that names a folder prints to a file of the current folder, and
// a PDF that cannot be written is said through the message seam.
TEST_F(VistrelPrint, EditorPrintNamesAFileAndSaysWhenItCannotWrite)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    const std::string folder = s_dir + "/print_names";
    CMDIChildWnd* frame = OpenEditor(folder, "Plant/Main");
    ASSERT_NE(frame, nullptr);
    QAction* print = frame->findChild<QAction*>(QStringLiteral("32908"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(print, nullptr);

    const std::string missing = folder + "/no such folder/x.pdf";
    for (const bool writable : {true, false}) {
        ui.Clear();
        QString offered;
        QTimer::singleShot(0, [&offered, writable, missing] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = dialog->printer()->outputFileName();
            if (!writable) {
                // The dialog takes the file name from its own field when accepted.
                dialog->printer()->setOutputFileName(QString::fromStdString(missing));
                if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                    field->setText(QString::fromStdString(missing));
            }
            dialog->accept();
        });
        print->trigger();
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(offered, QDir(QString::fromStdString(folder)).filePath(QStringLiteral("Plant_Main.pdf")));
        if (writable) {
            EXPECT_TRUE(std::filesystem::exists(folder + "/Plant_Main.pdf"));
            EXPECT_TRUE(ui.Texts().empty());
        } else {
            ASSERT_EQ(ui.Texts().size(), 1u);
            EXPECT_NE(ui.Texts()[0].Find("cannot write"), -1) << ui.Texts()[0].GetString();
            EXPECT_NE(ui.Texts()[0].Find("no such folder"), -1) << ui.Texts()[0].GetString();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/Plant"));
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

}  // namespace
