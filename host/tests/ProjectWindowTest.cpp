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
