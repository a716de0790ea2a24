// The Qt form of the platform seams: texts, message boxes, registered messages and
// the help rule, the float helpers, the menu builder and the folder chooser.
#include "qtui/DirectoryDialog.h"
#include "qtui/FloatEdit.h"
#include "qtui/HostWindow.h"
#include "qtui/MenuBuilder.h"
#include "qtui/QtText.h"
#include "qtui/QtUiServices.h"
#include "qtui/ToolIcons.h"
#include "qtui/testing/GuiTestSupport.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <limits>

#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Each test gets a new fixture, and with it an application object and an empty temporary folder
// that KS_REGISTRY_DIR names. A setting written by one test therefore lands in a folder that goes
// away with that test's fixture.
class QtUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        // An invalid temporary folder has no usable path, so the test stops here rather than pass
        // a wrong one on to the environment.
        ASSERT_TRUE(m_registry.isValid());
        setenv("KS_REGISTRY_DIR", m_registry.path().toUtf8().constData(), 1);
    }
    QTemporaryDir m_registry;
};

// A host window that keeps the number and the lParam of what reaches it, in order of arrival;
// wParam is dropped. The answer 7 is arbitrary, so that a sender can tell it got this handler's
// result back.
struct RecordingHost : CHostWindow {
    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, lParam});
        return 7;
    }
    std::vector<std::pair<UINT, LPARAM>> received;
};

TEST_F(QtUiTest, TextsKeepEveryByteOfTheCodePage)
{
    std::string all;
    // Zero is left out, so the round trip covers the 255 byte values from 1 to 255, among them
    // those above 0x7F, where the code page and Unicode differ.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(FromQString(ToQString(CString(all))).str(), all);
    // In the Windows code page 0x80 is the euro sign and 0x93 and 0x94 are the curly quotes. A
    // character the page lacks cannot be kept and comes back as a question mark.
    EXPECT_EQ(ToQString("\x80 \x93x\x94"), QString::fromUtf8("€ “x”"));
    EXPECT_EQ(FromQString(QString::fromUtf8("日")), "?");
}

// Every button picture is drawn: ink inside its square, no two alike, and a
// command a bar's table leaves out gets none.
TEST_F(QtUiTest, ToolIconsAreDrawnAndAllDiffer)
{
    std::vector<QImage> pictures;
    for (int icon = 0; icon < kToolIconCount; ++icon) {
        SCOPED_TRACE(icon);
        const QImage picture = ToolIcon(static_cast<EToolIcon>(icon)).pixmap(kToolIconSize, kToolIconSize).toImage();
        ASSERT_EQ(picture.size(), QSize(kToolIconSize, kToolIconSize));
        int ink = 0;
        // A pixel counts as ink as soon as it is not fully transparent, whatever its colour.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += qAlpha(picture.pixel(x, y)) != 0;
        EXPECT_GT(ink, 8);
        // The picture is compared with those before it and stored afterwards, so over the whole
        // loop every pair is compared once. Storing them in enum order also lets the lines below
        // use an EToolIcon value as the index.
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), picture), 0);
        pictures.push_back(picture);
    }
    constexpr SCommandIcon table[] = {{100, EToolIcon::Save}, {200, EToolIcon::Print}};
    EXPECT_TRUE(CommandIcon(100, table).pixmap(kToolIconSize).toImage() == pictures[static_cast<int>(EToolIcon::Save)]);
    EXPECT_TRUE(CommandIcon(300, table).isNull());
}

// A picture is drawn once a process: every later bar gets the same shared picture,
// so opening a window draws none again.
TEST_F(QtUiTest, ToolIconsAreDrawnOnceAndShared)
{
    constexpr SCommandIcon table[] = {{100, EToolIcon::Save}};
    const QIcon first = CommandIcon(100, table);
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean that both icons share the same data, which equal pixels would not
    // prove. The comparison with Print guards against a key that is the same for every icon.
    EXPECT_EQ(first.cacheKey(), CommandIcon(100, table).cacheKey());
    EXPECT_EQ(first.cacheKey(), ToolIcon(EToolIcon::Save).cacheKey());
    EXPECT_NE(first.cacheKey(), ToolIcon(EToolIcon::Print).cacheKey());
}

TEST_F(QtUiTest, FiltersBecomeQtFilters)
{
    struct Case { const char* filter; const char* expected; };
    // The input alternates descriptions and patterns between bars. A description that already
    // names its pattern is kept as it is, while "Points" gets its patterns added in brackets, with
    // the semicolon between them turned into a space.
    const Case cases[] = {
        {"Text (*.txt)|*.txt|All (*.*)|*.*||", "Text (*.txt);;All (*.*)"},
        {"Points|*.csv;*.txt||", "Points (*.csv *.txt)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtUiServices::QtFilter(c.filter), QString(c.expected)) << c.filter;
}

TEST_F(QtUiTest, MessageBoxAnswersWithTheButtonPressed)
{
    struct Case { UINT type; QMessageBox::StandardButton press; int expected; };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONWARNING, QMessageBox::Retry, IDRETRY},
    };
    QtUiServices services;
    for (const Case& c : cases) {
        QString shownText;
        // MessageBox does not return until the box is closed, so the press has to be arranged
        // before the call. An ASSERT inside the lambda leaves only the lambda, not the test.
        kstest::WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            box->button(c.press)->click();
        });
        // The literal is split after \x93 because a hex escape takes in every hex digit that
        // follows, and the 1 would become part of it.
        EXPECT_EQ(services.MessageBox("Pump \x93" "1\x94 stopped", "Caption", c.type), c.expected);
        EXPECT_EQ(shownText, QString::fromUtf8("Pump “1” stopped"));
    }
}

TEST_F(QtUiTest, RegisteredMessagesHaveOneNumberPerName)
{
    // The name is looked up without regard to case, so both spellings give the one number.
    // Registered numbers start at 0xC000, above the fixed message ranges, and an empty name gives
    // 0, which stands for failure.
    EXPECT_EQ(RegisterWindowMessage("NMLAUNCHHELP"), NMLAUNCHHELP);
    EXPECT_EQ(RegisterWindowMessage("nmlaunchhelp"), NMLAUNCHHELP);
    EXPECT_NE(NMLAUNCHHELP, NMWIZBUTTONPRESSED);
    EXPECT_GE(NMABOUTTOBROWSE, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(QtUiTest, PostedMessagesArriveLaterAndOnlyAtLiveWindows)
{
    RecordingHost host;
    // A sent message runs the handler at once and hands back its 7. It takes entry 0 of the list,
    // so the posted one is looked for at entry 1 once the events have run.
    EXPECT_EQ(SendHostMessage(&host, NMCRITICALSTATE, 0, 0), 7);
    ASSERT_TRUE(PostHostMessage(&host, NMUPDATEICON, 0, 5));
    EXPECT_EQ(host.received.size(), 1u);  // not yet
    QApplication::processEvents();
    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_EQ(host.received[1], std::make_pair(NMUPDATEICON, LPARAM(5)));

    auto gone = std::make_unique<RecordingHost>();
    // The post succeeds because the window is still alive at this point; it is deleted while the
    // message is waiting.
    ASSERT_TRUE(PostHostMessage(gone.get(), NMUPDATEICON, 0, 1));
    gone.reset();
    QApplication::processEvents();  // must not touch the deleted window
    EXPECT_FALSE(PostHostMessage(nullptr, NMUPDATEICON, 0, 1));
}

TEST_F(QtUiTest, HelpGoesToTheHostUnlessTheUserChoseTheHelpFile)
{
    struct Case { std::optional<DWORD> startup; bool hostShows; };
    // The case without a stored value has to come first: the later ones write to the same registry
    // folder, and their value would still be there. Of the values tried, only 16 keeps the help
    // away from the host.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {3, true}, {16, false}};
    for (const Case& c : cases) {
        if (c.startup)
            CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\Kestrine Solutions\\Vantrel\\WINDOWS", "CStartupDg", *c.startup);
        RecordingHost host;
        AfxSetMainHostWindow(&host);
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        LaunchHelp("Vantrel.chm", 1028);
        // Running the events before the checks lets a posted message arrive, and the host is then
        // unregistered before it goes out of scope at the end of the pass.
        QApplication::processEvents();
        AfxSetMainHostWindow(nullptr);
        if (c.hostShows) {
            ASSERT_EQ(host.received.size(), 1u);
            EXPECT_EQ(host.received[0], std::make_pair(NMLAUNCHHELP, LPARAM(1028)));
            EXPECT_TRUE(ui.Texts().empty());
        } else {
            EXPECT_TRUE(host.received.empty());
            ASSERT_EQ(ui.Texts().size(), 1u);
            EXPECT_NE(ui.Texts()[0].Find("No help is installed"), -1);
            EXPECT_NE(ui.Texts()[0].Find("1028"), -1);
        }
    }
}

TEST_F(QtUiTest, HelpWithoutAHostWindowSaysNoHelpIsInstalled)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    // With no main host window set, the request is refused, and LaunchHelp falls back to a single
    // message that names the help file.
    EXPECT_FALSE(RequestHostHelp(10018));
    LaunchHelp("Protocols.chm", 10018);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].Find("Protocols.chm"), -1);
}

TEST_F(QtUiTest, UpdateFloatReadsOrRefusesWithTheFocusOnTheEdit)
{
    struct Case { const char* text; bool ranged; bool ok; float value; };
    // The value starts at 1 in each case, so an expected 1 beside a refusal means it was left
    // untouched. Blanks around a number are accepted, and 1e40 is refused even without bounds
    // because a float ends near 3.4e38.
    const Case cases[] = {
        {"12.5", false, true, 12.5f},  {" -3e2 ", false, true, -300.0f}, {"abc", false, false, 1.0f},
        {"", false, false, 1.0f},      {"1e40", false, false, 1.0f},     {"50", true, true, 50.0f},
        {"100.5", true, false, 1.0f},  {"-0.1", true, false, 1.0f},
    };
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    for (const Case& c : cases) {
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        float value = 1.0f;
        edit->setText(c.text);
        const bool ok = c.ranged ? UpdateFloat(edit, value, 0.0, 100.0) : UpdateFloat(edit, value);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(ui.Texts().size(), c.ok ? 0u : 1u) << c.text;
        if (c.ranged && !c.ok)
            EXPECT_EQ(ui.Texts()[0], "Please enter a number between 0 and 100.");
    }
}

TEST_F(QtUiTest, UpdateFloatTakesItsBoundsAndWhatTheFloatEditShows)
{
    const float largest = std::numeric_limits<float>::max();
    struct Case { const char* text; double low; double high; bool ok; float value; };
    // The nearest float to 0.1 is about 0.1000000015, above the double 0.1, yet it must pass a
    // bound of 0.1, while 0.1000001 is a different float and is refused. At the top,
    // 3.40282347e+38 lies just above the largest float but rounds to it. 3.4028236e+38 is past the
    // halfway point, near 3.40282357e+38, and would round to infinity.
    const Case cases[] = {
        {"0.1", 0.0, 0.1, true, 0.1f},
        {"0", 0.0, 0.1, true, 0.0f},
        {"0.1000001", 0.0, 0.1, false, 1.0f},
        {"-0.1", -0.1, 0.0, true, -0.1f},
        {"3.40282347e+38", -1e39, 1e39, true, largest},
        {"-3.40282347e+38", -1e39, 1e39, true, -largest},
        {"3.40282347e+38", 0.0, largest, true, largest},
        {"3.4028236e+38", -1e39, 1e39, false, 1.0f},
        {"1e39", -1e40, 1e40, false, 1.0f},
    };
    QLineEdit edit;
    for (const Case& c : cases) {
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        float value = 1.0f;
        edit.setText(c.text);
        EXPECT_EQ(UpdateFloat(&edit, value, c.low, c.high), c.ok) << c.text << " in " << c.low << ".." << c.high;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The text the edit shows for the largest float reads back as that float.
    CKSFloatEdit shown;
    shown.SetValue(largest);
    float value = 0;
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    EXPECT_TRUE(UpdateFloat(&shown, value));
    EXPECT_EQ(value, largest) << shown.text().toStdString();
}

TEST_F(QtUiTest, FloatEditTakesOnlyNumbers)
{
    CKSFloatEdit edit;
    // The x and the q are dropped as they are typed, while the e stays because it begins an
    // exponent.
    QTest::keyClicks(&edit, "1x2.5e1q");
    EXPECT_EQ(edit.text(), "12.5e1");
    // The float is shown in its short form, not with the digits its exact value would have, such
    // as 0.100000001.
    edit.SetValue(0.1f);
    EXPECT_EQ(edit.text(), "0.1");
}

TEST_F(QtUiTest, MenuBuilderMergesTheEditorsMenusWhileTheFrameLives)
{
    QMainWindow host;
    host.menuBar()->addMenu("&File");
    auto* frame = new QWidget;
    host.setCentralWidget(frame);
    QMenu editorMenu;
    editorMenu.addMenu("&Edit");
    editorMenu.addMenu("&Points");
    CMenuBuilder builder;
    ASSERT_TRUE(builder.MakeMenu(&editorMenu, CWnd::FromHandle(frame)));
    // The host's own File menu plus the two of the editor.
    EXPECT_EQ(host.menuBar()->actions().size(), 3);
    host.show();
    // The index counts the editor's menus only: 0 is Edit although File stands before it in the
    // bar, and 2 is past the last one.
    EXPECT_TRUE(builder.ActivateMenu(0));
    EXPECT_EQ(host.menuBar()->activeAction()->text(), "&Edit");
    EXPECT_FALSE(builder.ActivateMenu(2));
    delete frame;
    EXPECT_EQ(host.menuBar()->actions().size(), 1);

    // A widget outside any main window has no menu bar to merge into, so MakeMenu refuses.
    QWidget loose;
    EXPECT_FALSE(CMenuBuilder().MakeMenu(&editorMenu, CWnd::FromHandle(&loose)));
}

// An editor frame holds its builder as a member: the builder is gone before the
// frame's destroyed signal, which must then reach nothing of it.
TEST_F(QtUiTest, MenuBuilderAsAMemberOfTheFrameItWatches)
{
    struct EditorFrame : QWidget {
        CMenuBuilder builder;
    };
    QMainWindow host;
    host.menuBar()->addMenu("&File");
    auto* frame = new EditorFrame;
    host.setCentralWidget(frame);
    QMenu editorMenu;
    editorMenu.addMenu("&Edit");
    ASSERT_TRUE(frame->builder.MakeMenu(&editorMenu, CWnd::FromHandle(frame)));
    EXPECT_EQ(host.menuBar()->actions().size(), 2);
    // C++ destroys the members of EditorFrame before its QWidget base, and destroyed is emitted
    // from the QObject base, later still. The Edit menu must be gone from the bar all the same,
    // which leaves only File.
    delete frame;
    EXPECT_EQ(host.menuBar()->actions().size(), 1);

    // A builder used again for another frame watches only the new one.
    auto* first = new QWidget;
    auto* second = new QWidget;
    first->setParent(&host);
    second->setParent(&host);
    CMenuBuilder builder;
    ASSERT_TRUE(builder.MakeMenu(&editorMenu, CWnd::FromHandle(first)));
    // The second call moves the watch, so deleting the first frame leaves the one menu in place
    // and deleting the second takes it away.
    ASSERT_TRUE(builder.MakeMenu(&editorMenu, CWnd::FromHandle(second)));
    delete first;
    EXPECT_EQ(builder.GetMenuCount(), 1);
    delete second;
    EXPECT_EQ(builder.GetMenuCount(), 0);
}

TEST_F(QtUiTest, DirectoryDialogReturnsTheChosenFolder)
{
    QTemporaryDir folder;
    CKSDirectoryDialog chooser(nullptr, 4, nullptr);
    chooser.SetStartDirectory(folder.path().toUtf8().constData());
    kstest::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(folder.path());
        // QFileDialog keeps accept protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_NE(chooser.DoModal(), 0);
    EXPECT_EQ(QString(chooser.GetDirectory().GetString()), folder.path());

    kstest::WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(chooser.DoModal(), 0);
}

}  // namespace

#include "qtui/QtProgram.h"
#include "toolmere/MessagePump.h"

namespace {

TEST_F(QtUiTest, ProgramScopeLetsWaitsRunTheEventLoop)
{
    bool delivered = false;
    {
        CQtProgramScope program;
        EXPECT_NE(dynamic_cast<QtUiServices*>(&GetUiServices()), nullptr);
        // A zero timer fires only when an event loop runs, so the flag shows whether
        // ProcessWindowMessages really ran one.
        QTimer::singleShot(0, [&] { delivered = true; });
        ProcessWindowMessages();
        EXPECT_TRUE(delivered);
    }
    EXPECT_EQ(dynamic_cast<QtUiServices*>(&GetUiServices()), nullptr);
    delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    ProcessWindowMessages();  // no pump installed any more
    EXPECT_FALSE(delivered);
    // The second timer is still waiting and holds a reference to the local flag. It has to fire
    // here, while the flag exists, and not in a later test's event loop.
    QApplication::processEvents();
}

}  // namespace

#include <QColorDialog>
#include <QInputDialog>

namespace {

TEST_F(QtUiTest, QuestionsAndColoursComeBackOrAreCancelled)
{
    QtUiServices services;
    // The text passed in is the dialog's starting text, and the same variable takes the answer.
    // After a cancel it keeps what it held before.
    CString answer = "Pump";
    kstest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), "Pump");
        dialog->setTextValue(QString::fromUtf8("Pümp 2"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(services.Question("Name?", "Rename", answer));
    // The answer comes back in the code page, where the u with two dots is the single byte 0xFC.
    EXPECT_EQ(answer, "P\xFCmp 2");
    kstest::WhenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_FALSE(services.Question("Name?", "Rename", answer));
    EXPECT_EQ(answer, "P\xFCmp 2");

    COLORREF colour = 0x00FF0000;  // blue: red sits in the low byte
    kstest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(0, 0, 255));
        dialog->setCurrentColor(QColor(255, 128, 0));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(services.ColourDialog(colour));
    // Red 255 fills the low byte and green 128, or 0x80, the next one, which gives 0x80FF with
    // blue at zero.
    EXPECT_EQ(colour, 0x000080FFu);
}

}  // namespace
