// The window's project commands: the new panel, device and screen dialogs (with
// their refusals and screenshots), renaming and deleting screens, deleting points
// and panels after their questions, and a project made by hand from an empty one
// that reaches the stand-in panel byte for byte.
#include "EditorWindows.h"
#include "HostFixture.h"
#include "PanelSimProcess.h"
#include "ProjectDialogs.h"
#include "ProjectRecords.h"
#include "propertyeditors/PointWizard.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "sheetwork/gui/SheetworkPages.h"
#include "sheetwork/gui/KSQtSheet.h"
#include "qtui/MDIChildWnd.h"
#include "screenobjects/TextItems.h"
#ifdef KS_HOST_TESTS_DRIVE_EDITORS
#include "LcdCtrl.h"
#endif

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace projectwindowtest {

using kstest::Find;
using ENode = CHostMainWindow::ENode;

void Type(QWidget* root, UINT id, const QString& text)
{
    auto* edit = Find<QLineEdit>(root, QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
    emit edit->textEdited(text);
}

void Choose(QWidget* root, UINT id, const QString& text)
{
    auto* combo = Find<QComboBox>(root, QString::number(id));
    ASSERT_NE(combo, nullptr) << id;
    const int index = combo->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class ProjectWindowTest : public HostFixture {
protected:
    // Makes the tree item of that kind, panel and name the current one.
    bool Select(ENode node, const QString& panel = QString(), const QString& name = QString())
    {
        QTreeWidget* tree = Window().Tree();
        tree->expandAll();
        std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
            tree->setCurrentItem(item);
            const CHostMainWindow::STreeSelection selected = Window().TreeSelection();
            if (selected.node == node && selected.panel == panel && (name.isEmpty() || selected.name == name))
                return item;
            for (int i = 0; i < item->childCount(); ++i)
                if (QTreeWidgetItem* found = find(item->child(i)))
                    return found;
            return nullptr;
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* found = find(tree->topLevelItem(i))) {
                tree->setCurrentItem(found);
                return true;
            }
        return false;
    }

    QAction* Action(UINT id) { return Window().findChild<QAction*>(QString::number(id)); }

    // Triggers a command whose dialog `script` fills in (and ends).
    void WithDialog(UINT command, std::function<void(QWidget*)> script)
    {
        bool shown = false;
        kstest::WhenModal([&](QWidget* dialog) {
            shown = true;
            script(dialog);
            if (dialog->isVisible())
                kstest::Click(dialog, "2");
        });
        ASSERT_NE(Action(command), nullptr) << command;
        ASSERT_TRUE(Action(command)->isEnabled()) << command;
        Action(command)->trigger();
        EXPECT_TRUE(shown) << command;
    }

    std::string Tree() { return TreeText(Window().Tree()); }
    std::string Stored() { return AllRecords(Window().Project().Database()); }
};

TEST_F(ProjectWindowTest, TheNewPanelDialogKeepsWhatWasTypedUntilThePanelIsMade)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(Select(ENode::Project));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_PANEL, [&](QWidget* dialog) {
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, "textpanel");
        Choose(dialog, CNewPanelDlg::IDC_PANEL_TYPE, "8:");
        Choose(dialog, CNewPanelDlg::IDC_REVISION, "A");
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());  // refused: the name is taken
        EXPECT_EQ(Find<QLineEdit>(dialog, "1400")->text(), "textpanel");
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, "Boiler");
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_new_panel");
        kstest::Click(dialog, "1");
    });
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], CString("the project has a panel 'TextPanel' already"));
    EXPECT_NE(Tree().find("\n  Boiler (type 8, graphic)\n"), std::string::npos) << Tree();
    EXPECT_TRUE(HasReport(Window().Reports(), "information: Panel 'Boiler' added (type 8, graphic, 640 x 480 pixels)"));
    CKSPanelRec panel;
    panel.m_TagName = "Boiler";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
    EXPECT_EQ(panel.m_HardwareRevision, 0);
    UINT points = 0;
    KSDBCountRecords(Window().Project().Database(), points, RUNTIME_CLASS(CKSPointRec), "PanelName = 'Boiler'");
    EXPECT_EQ(points, 46u);
}

TEST_F(ProjectWindowTest, DevicesScreensAndPointsAreMadeAndDeletedFromTheTree)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    CDaoDatabase* db = Window().Project().Database();

    // A device on the panel's port of its protocol: the dialog offers that port.
    ASSERT_TRUE(Select(ENode::Panel, "TextPanel"));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_DEVICE, [&](QWidget* dialog) {
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_NAME, "Drive3");
        Choose(dialog, CNewDeviceDlg::IDC_PROTOCOL, "Ossaret");
        EXPECT_EQ(Find<QSpinBox>(dialog, "1413")->value(), 2);
        EXPECT_EQ(Find<QComboBox>(dialog, "1412")->currentData().toInt(), 1);
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_ADDRESS, "5");
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_new_device");
        kstest::Click(dialog, "1");
    });
    const std::vector<CString> devices = Window().Project().DeviceNames("TextPanel");
    EXPECT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices.back(), CString("Drive3"));

    // A new text screen takes the number after the panel's highest.
    ASSERT_TRUE(Select(ENode::Panel, "TextPanel"));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_SCREEN, [&](QWidget* dialog) {
        EXPECT_EQ(Find<QLabel>(dialog, "1422")->text(), "Text screen");
        EXPECT_EQ(Find<QSpinBox>(dialog, "1421")->value(), 5);
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Start");
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_new_screen");
        kstest::Click(dialog, "1");
    });
    ASSERT_TRUE(Select(ENode::Screen, "TextPanel", "Start")) << Tree();

    // The screen's commands on its item in the tree.
    QMenu menu;
    Window().ProjectCommands()->AddTreeEntries(menu);
    QStringList entries;
    for (QAction* action : menu.actions())
        entries << action->objectName();
    EXPECT_TRUE(entries.contains("34034") && entries.contains("34035")) << entries.join(",").toStdString();
    EXPECT_FALSE(Action(CProjectCommands::ID_PROJECT_DELETE_POINT)->isEnabled());

    WithDialog(CProjectCommands::ID_PROJECT_RENAME_SCREEN, [&](QWidget* dialog) {
        EXPECT_EQ(Find<QSpinBox>(dialog, "1421"), nullptr);
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Begin");
        kstest::Click(dialog, "1");
    });
    ASSERT_TRUE(Select(ENode::Screen, "TextPanel", "Begin")) << Tree();

    // Deleting asks first: No keeps the screen, Yes deletes it.
    const std::string kept = Stored();
    m_ui.QueueAnswer(IDNO);
    Action(CProjectCommands::ID_PROJECT_DELETE_SCREEN)->trigger();
    EXPECT_EQ(Stored(), kept);
    m_ui.QueueAnswer(IDYES);
    Action(CProjectCommands::ID_PROJECT_DELETE_SCREEN)->trigger();
    EXPECT_FALSE(Select(ENode::Screen, "TextPanel", "Begin"));
    EXPECT_TRUE(HasReport(Window().Reports(), "information: Screen 'Begin' deleted from the panel 'TextPanel'"));

    // A point goes as the spreadsheet deletes one; a system point is refused.
    ASSERT_TRUE(Select(ENode::Point, "TextPanel", "Level"));
    m_ui.QueueAnswer(IDYES);
    Action(CProjectCommands::ID_PROJECT_DELETE_POINT)->trigger();
    CKSPointRec level;
    level.m_TagName = "Level";
    level.m_PanelName = "TextPanel";
    EXPECT_EQ(KSDBReadRecord(db, &level), KSDB_READ_NOT_FOUND);
    // The system points stand on their own branch, where Delete Point is off.
    ASSERT_TRUE(Select(ENode::SystemPoint, "TextPanel", "SYS__03"));
    EXPECT_FALSE(Action(CProjectCommands::ID_PROJECT_DELETE_POINT)->isEnabled());

    // A panel goes with everything it holds.
    ASSERT_TRUE(Select(ENode::Panel, "LanguagePanel"));
    m_ui.QueueAnswer(IDYES);
    Action(CProjectCommands::ID_PROJECT_REMOVE_PANEL)->trigger();
    EXPECT_EQ(Tree().find("LanguagePanel"), std::string::npos) << Tree();
    EXPECT_EQ(Stored().find("LanguagePanel"), std::string::npos);
}

// The window's dialogs refuse the names the command line refuses, with the same
// line, and keep what was typed; after the highest screen number the dialog
// offers one to be changed.
TEST_F(ProjectWindowTest, TheDialogsRefuseNamesThatCannotStand)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    const std::string kept = Stored();
    ASSERT_TRUE(Select(ENode::Project));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_PANEL, [&](QWidget* dialog) {
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, "../x");
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Find<QLineEdit>(dialog, "1400")->text(), "../x");
    });
    ASSERT_TRUE(Select(ENode::Panel, "TextPanel"));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_DEVICE, [&](QWidget* dialog) {
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_NAME, "Internal");
        Choose(dialog, CNewDeviceDlg::IDC_PROTOCOL, "Ossaret");
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_ADDRESS, "5");
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());
    });
    ASSERT_TRUE(Select(ENode::Screen, "TextPanel", "Main"));
    WithDialog(CProjectCommands::ID_PROJECT_RENAME_SCREEN, [&](QWidget* dialog) {
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Main ");
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(m_ui.TakeTexts(), (std::vector<std::string>{
                                    "the panel name '../x' is refused: invalid character /",
                                    "the device name 'Internal' is reserved for the panel's own points",
                                    "the screen name 'Main ' is refused: it begins or ends with a space",
                                }));
    EXPECT_EQ(Stored(), kept);

    CString error;
    ASSERT_TRUE(CProjectOperations(Window().Project().Database()).AddScreen("TextPanel", "Top", 2147483647, error));
    Window().RefreshTree();
    ASSERT_TRUE(Select(ENode::Panel, "TextPanel"));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_SCREEN, [&](QWidget* dialog) {
        auto* number = Find<QSpinBox>(dialog, "1421");
        ASSERT_NE(number, nullptr);
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Next");
        number->setValue(9);
        kstest::Click(dialog, "1");
    });
    EXPECT_TRUE(Select(ENode::Screen, "TextPanel", "Next")) << Tree();
}

// Deleting a screen that the panel still names says in its question which records
// name it; No leaves everything as it was.
TEST_F(ProjectWindowTest, DeletingAScreenStillUsedNamesItsUsesInTheQuestion)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(Select(ENode::Screen, "TextPanel", "Alarms")) << Tree();
    const std::string kept = Stored();
    m_ui.QueueAnswer(IDNO);
    Action(CProjectCommands::ID_PROJECT_DELETE_SCREEN)->trigger();
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts().back(),
              CString("Delete the screen 'Alarms' of the panel 'TextPanel'?\nIt is still used by the panel (key F2), "
                      "the screen 'Main' (touch area), the group 'Overview' (child screen), the point 'Level' "
                      "(event print action); the panel then refers to a screen it does not have."));
    EXPECT_EQ(Stored(), kept);
    m_ui.QueueAnswer(IDYES);
    Action(CProjectCommands::ID_PROJECT_DELETE_SCREEN)->trigger();
    EXPECT_FALSE(Select(ENode::Screen, "TextPanel", "Alarms"));
}

// A preparation that fails says why in its message box: here the screen a key of
// another screen still goes to, deleted all the same.
TEST_F(ProjectWindowTest, AFailedPreparationSaysWhyInItsMessage)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    CString error;
    ASSERT_TRUE(CProjectOperations(Window().Project().Database()).RemoveScreen("TextPanel", "Settings", error, true))
        << error.GetString();
    EXPECT_FALSE(Window().PreparePanel("TextPanel"));
    ASSERT_FALSE(m_ui.Texts().empty());
    const std::string shown = m_ui.Texts().back().GetString();
    EXPECT_EQ(shown.rfind("Prepare TextPanel failed: warning: Screen 'Main' references an unknown Screen 'Settings'", 0),
              0u)
        << shown;
}

// A rename in the window reaches every record that names the screen, as the
// command line's does.
TEST_F(ProjectWindowTest, RenamingAScreenInTheWindowRenamesItsUses)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(Select(ENode::Screen, "GraphicPanel", "Plant")) << Tree();
    WithDialog(CProjectCommands::ID_PROJECT_RENAME_SCREEN, [&](QWidget* dialog) {
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Site");
        kstest::Click(dialog, "1");
    });
    CProjectOperations operations(Window().Project().Database());
    std::vector<SScreenUse> uses;
    CString error;
    ASSERT_TRUE(operations.ScreenUses("GraphicPanel", "Plant", uses, error));
    EXPECT_TRUE(uses.empty()) << DescribeScreenUses(uses).GetString();
    ASSERT_TRUE(operations.ScreenUses("GraphicPanel", "Site", uses, error));
    EXPECT_FALSE(uses.empty());
}

// A panel made by hand gets its starting screen and, when custom graphic, its
// display size in the panel's properties.
TEST_F(ProjectWindowTest, ThePanelPropertiesDialogSetsTheStartAndTheSize)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    CProjectOperations operations(Window().Project().Database());
    CString error;
    ASSERT_TRUE(operations.AddPanel({"Wide", 10, 1}, error)) << error.GetString();
    ASSERT_TRUE(operations.AddScreen("Wide", "Home", 0, error)) << error.GetString();
    ASSERT_TRUE(operations.AddScreen("Wide", "Trend", 0, error)) << error.GetString();
    Window().RefreshTree();
    ASSERT_TRUE(Select(ENode::Panel, "Wide")) << Tree();
    WithDialog(CProjectCommands::ID_PROJECT_PANEL_PROPERTIES, [&](QWidget* dialog) {
        auto* width = Find<QSpinBox>(dialog, "1431");
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->value(), 640);
        Choose(dialog, CPanelPropertiesDlg::IDC_STARTING_SCREEN, "Trend");
        width->setValue(1024);
        Find<QSpinBox>(dialog, "1432")->setValue(768);
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "host_panel_properties");
        kstest::Click(dialog, "1");
    });
    CKSPanelRec panel;
    panel.m_TagName = "Wide";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
    EXPECT_EQ(panel.m_csStartingScreen, CString("Trend"));
    EXPECT_EQ(panel.m_XSize, 1024);
    EXPECT_EQ(panel.m_YSize, 768);
    // A text panel's display is its model's: the dialog offers the start alone.
    ASSERT_TRUE(Select(ENode::Panel, "TextPanel"));
    WithDialog(CProjectCommands::ID_PROJECT_PANEL_PROPERTIES, [&](QWidget* dialog) {
        EXPECT_EQ(Find<QSpinBox>(dialog, "1431"), nullptr);
        EXPECT_EQ(Find<QComboBox>(dialog, "1430")->currentText(), "Main");
        Choose(dialog, CPanelPropertiesDlg::IDC_STARTING_SCREEN, "(none)");
        kstest::Click(dialog, "1");
    });
    panel.m_TagName = "TextPanel";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
    EXPECT_TRUE(panel.m_csStartingScreen.IsEmpty());
}

// New Project on an existing file and Open of a file that is no project leave the
// open project open.
TEST_F(ProjectWindowTest, AFailedNewOrOpenLeavesTheOpenProjectOpen)
{
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    const std::string notes = m_work / "notes.mdb";
    WriteWhole(notes, "no project, only some notes\n");
    EXPECT_FALSE(Window().CreateProject(QString::fromStdString(notes)));
    EXPECT_EQ(ReadWhole(notes), "no project, only some notes\n");
    EXPECT_FALSE(Window().OpenProject(QString::fromStdString(notes)));
    ASSERT_EQ(m_ui.Texts().size(), 2u);
    EXPECT_NE(std::string(m_ui.Texts()[0].GetString()).find("cannot be created"), std::string::npos);
    EXPECT_NE(std::string(m_ui.Texts()[1].GetString()).find("cannot be opened"), std::string::npos);
    ASSERT_TRUE(Window().Project().IsOpen());
    EXPECT_NE(Tree().find("TextPanel"), std::string::npos) << Tree();
    // The open project itself opens again.
    EXPECT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
}

// A name typed in the window is the name the command line finds, and the other
// way round: both keep the project's code page; a character it lacks is refused.
TEST_F(ProjectWindowTest, ANameTypedInTheWindowIsTheNameTheCommandLineFinds)
{
    const std::string vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    if (!std::filesystem::exists(vantrel))
        GTEST_SKIP() << "vantrel is not built";
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    ASSERT_TRUE(Select(ENode::Project));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_PANEL, [&](QWidget* dialog) {
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, QString::fromUtf8("Kessel_\u4e2d"));
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, QString::fromUtf8("Kessel_\u00e4"));
        kstest::Click(dialog, "1");
    });
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts()[0], CString("the character U+4E2D is not in the project's code page (Windows-1252)"));
    CKSPanelRec panel;
    panel.m_TagName = "Kessel_\xE4";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
    // The commands open the project for themselves.
    ASSERT_TRUE(Window().CloseProject());
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), vantrel);
        return WaitProgram(StartProgram(args, m_work / "out.txt", m_work / "err.txt"));
    };
    ASSERT_EQ(run({"screen", "add", m_project, "Kessel_\u00e4", "Stra\u00dfe"}), 0) << ReadWhole(m_work / "err.txt");
    ASSERT_EQ(run({"panel", "add", m_project, "Kessel_\u00f6", "--type", "4"}), 0) << ReadWhole(m_work / "err.txt");
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    EXPECT_TRUE(Select(ENode::Screen, QString::fromUtf8("Kessel_\u00e4"), QString::fromUtf8("Stra\u00dfe"))) << Tree();
    EXPECT_TRUE(Select(ENode::Panel, QString::fromUtf8("Kessel_\u00f6"))) << Tree();
}

// From an empty project, by hand: a panel, a device, a point through the point
// wizard, a screen given a text in its editor and saved; then the download, which prepares the panel
// first, and every file at the panel is the file prepared.
TEST_F(ProjectWindowTest, AProjectMadeByHandReachesThePanelByteForByte)
{
    const std::string project = m_work / "road.mdb";
    ASSERT_TRUE(Window().CreateProject(QString::fromStdString(project)));
    ASSERT_TRUE(Select(ENode::Project));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_PANEL, [&](QWidget* dialog) {
        Type(dialog, CNewPanelDlg::IDC_PANEL_NAME, "Road");
        Choose(dialog, CNewPanelDlg::IDC_PANEL_TYPE, "4:");
        kstest::Click(dialog, "1");
    });
    ASSERT_TRUE(Select(ENode::Panel, "Road")) << Tree();
    WithDialog(CProjectCommands::ID_PROJECT_NEW_DEVICE, [&](QWidget* dialog) {
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_NAME, "Drive1");
        Choose(dialog, CNewDeviceDlg::IDC_PROTOCOL, "Ossaret");
        EXPECT_EQ(Find<QSpinBox>(dialog, "1413")->value(), 1);
        Type(dialog, CNewDeviceDlg::IDC_DEVICE_ADDRESS, "1");
        kstest::Click(dialog, "1");
    });

    // The wizard's pages as the program's session installs them.
    RegisterSheetworkPages();
    RegisterAttrimonPages();
    bool wizard = false;
    kstest::WhenModal([&wizard](QWidget* modal) {
        wizard = true;
        auto* sheet = qobject_cast<CKSQtSheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        Type(sheet, 19007, "Speed");
        Choose(sheet, 19006, "Drive1");
        Find<QAbstractButton>(sheet, QString::number(ID_WIZNEXT))->click();
        Choose(sheet, 19010, "16 bit Unsigned");
        Type(sheet, 19019, "F42");
        auto* finish = Find<QAbstractButton>(sheet, QString::number(ID_WIZFINISH));
        EXPECT_TRUE(finish->isEnabled());
        finish->click();
        if (sheet->isVisible())
            sheet->done(IDCANCEL);
    });
    ASSERT_TRUE(Select(ENode::Panel, "Road"));
    Action(CHostMainWindow::ID_POINT_WIZARD)->trigger();
    SetPointWizardFunction(nullptr);
    EXPECT_TRUE(wizard) << ::testing::PrintToString(m_ui.TakeTexts());
    CKSPointRec speed;
    speed.m_TagName = "Speed";
    speed.m_PanelName = "Road";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &speed), KSDB_OK) << Tree();
    EXPECT_EQ(speed.m_DeviceName, CString("Drive1"));
    EXPECT_EQ(speed.m_Address, CString("F42"));

    ASSERT_TRUE(Select(ENode::Panel, "Road"));
    WithDialog(CProjectCommands::ID_PROJECT_NEW_SCREEN, [&](QWidget* dialog) {
        Type(dialog, CScreenNameDlg::IDC_SCREEN_NAME, "Main");
        kstest::Click(dialog, "1");
    });
    // The new screen opens in the text panels' editor when the suite's editors are built.
    const std::string plugins = std::string(KS_TEST_BINARY_DIR) + "/plugins";
    if (std::filesystem::exists(plugins + "/libPlainvale.so")) {
        setenv("KS_PLUGIN_DIR", plugins.c_str(), 1);
        ASSERT_TRUE(Window().OpenScreenEditor("Road", "Main"));
#ifdef KS_HOST_TESTS_DRIVE_EDITORS
        // A text added as a person does: Add Text, its sheet, a click on the layout
        // where it goes; then File > Save Editor stores it on the screen.
        QWidget* editor = Window().MdiArea()->currentSubWindow()->widget();
        auto* lcd = editor->findChild<CLcdCtrl*>("18003");
        ASSERT_NE(lcd, nullptr);
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        ASSERT_TRUE(kstest::WaitFor([lcd] { return lcd->isVisible() && lcd->width() > 0 && lcd->height() > 0; }, 60000));
        bool sheetShown = false;
        kstest::WhenModal([&sheetShown](QWidget* modal) {
            sheetShown = true;
            Type(modal, 18017, "Pump");
            auto* finish = Find<QAbstractButton>(modal, QString::number(ID_WIZFINISH));
            ASSERT_NE(finish, nullptr);
            auto* next = Find<QAbstractButton>(modal, QString::number(ID_WIZNEXT));
            for (int page = 0; page < 16 && !finish->isEnabled() && next && next->isEnabled(); ++page)
                next->click();
            EXPECT_TRUE(finish->isEnabled());
            finish->click();
            if (modal->isVisible())
                kstest::Click(modal, "2");
        });
        QAction* addText = editor->findChild<QAction*>("32781");
        ASSERT_NE(addText, nullptr);
        addText->trigger();
        ASSERT_TRUE(sheetShown);
        const CPoint dot = lcd->DotToScreen(CPoint(16, 8));
        const QPoint at(dot.x + 1, dot.y + 1);
        QTest::mouseMove(lcd, QPoint(1, 1));  // the hover follows a move onto the place
        QTest::mouseMove(lcd, at);
        QTest::mouseClick(lcd, Qt::LeftButton, {}, at);
        ASSERT_EQ(lcd->TextItemCount(), 1) << lcd->DumpText().GetString();
        ASSERT_TRUE(Window().Editors()->AnyModified());
        QAction* save = Window().findChild<QAction*>("57603");
        ASSERT_NE(save, nullptr);
        save->trigger();
        EXPECT_TRUE(Window().MdiArea()->currentSubWindow()->close());
        EXPECT_TRUE(m_ui.Texts().empty()) << ::testing::PrintToString(m_ui.TakeTexts());
        CKSScreenRec main;
        main.m_TagName = "Main";
        main.m_PanelName = "Road";
        ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &main), KSDB_OK);
        ASSERT_EQ(main.m_Objects.GetCount(), 1);
        auto* text = dynamic_cast<CTextObjData*>(main.m_Objects.GetHead());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_strTextDisplay, CString("Pump"));
#endif
        EXPECT_TRUE(Window().Editors()->CloseAll());
    }

    TempFolder panelFiles;
    PanelSim sim({"--software", "2.4", "--revision", "B"}, 5, panelFiles.Path(), std::string());
    ASSERT_TRUE(sim.Ready());
    STransferTarget target;
    target.port = "COM5";
    EXPECT_TRUE(Window().DownloadPanel("Road", &target)) << ::testing::PrintToString(ReportLines(Window().Reports()));
    const int files = ExpectFilesArrived(m_work / "Road", std::string(panelFiles.Path()));
    EXPECT_GT(files, 4);
}

}  // namespace projectwindowtest
