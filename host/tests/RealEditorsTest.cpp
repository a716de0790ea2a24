// The window with the suite's own editors loaded from the build's plug-in folder:
// each opens on the sample project through the plug-in interface, answers a save as
// the interface fixes, and closes with the project; an edit made in each is stored
// by its save and asked about when the window goes without one.
#include "EditorWindows.h"
#include "HostFixture.h"
#include "ProjectDialogs.h"
#include "qtui/MDIChildWnd.h"
#include "screenobjects/TextItems.h"
#ifdef KS_HOST_TESTS_DRIVE_EDITORS
#include "spreadsheet/plugin/FWGridFrame.h"
#include "spreadsheet/plugin/GridView.h"
#include "spreadsheet/plugin/GridWidget.h"
#include "spreadsheet/gui/InPlaceEdit.h"
#include "CellSheets.h"
#include "LcdCtrl.h"
#include "protocolinfo/gui/ExternalFormatPage.h"
#include "sheetwork/gui/KSQtSheet.h"
#endif
#include "PanelTypeCheck.h"
#include "records/KSPanelRec.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>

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

// The point sheet opens at a size to work in, as the screen editors do, not as
// its sub-window's least size.
TEST_F(RealEditorsTest, ThePointSheetOpensAtAUsableSize)
{
    Window().resize(1200, 800);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    QMdiSubWindow* sub = Window().MdiArea()->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    QApplication::processEvents();
    EXPECT_GE(sub->width(), 480);
    EXPECT_GE(sub->height(), 260);
    // Within the area the host has for it.
    EXPECT_LE(sub->width(), std::max(Window().MdiArea()->viewport()->width(), 480));
    kstest::SaveScreenshot(&Window(), KS_TEST_BINARY_DIR, "host_point_sheet_opened");
}

// An editor that reports a change while it opens (the text editor clamping an item
// that stands past the display's edge) keeps the title the host gave it, marked.
TEST_F(RealEditorsTest, AChangeReportedWhileAnEditorOpensKeepsItsTitle)
{
    // A panel of 40 x 4 characters, whose items stand on the character grid: a
    // double-size text in the last column and row has no room there.
    CKSPanelRec panel;
    panel.m_TagName = "TextPanel";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
    panel.m_PanelType = static_cast<LONG>(EScreenType::eText40x4);
    ASSERT_EQ(KSDBWriteRecord(Window().Project().Database(), &panel), KSDB_OK);
    CKSScreenRec screen;
    screen.m_TagName = "Main";
    screen.m_PanelName = "TextPanel";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &screen), KSDB_OK);
    screen.m_Objects.AddTail(new CTextObjDataEx("BIG", 39, 3, 2));
    ASSERT_EQ(KSDBWriteRecord(Window().Project().Database(), &screen), KSDB_OK);
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", "Main"));
    QApplication::processEvents();
    EXPECT_TRUE(Logged("APPN_MODIFIED"));
    QMdiSubWindow* sub = Window().MdiArea()->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), "Screen Main: TextPanel *");
    EXPECT_TRUE(Editors().AnyModified());
    m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(Window().CloseProject());
}

// A panel record whose type is none of the suite's opens no editor (its screens,
// its points, every panel's points): the person hears the panel and its type, and
// the project keeps every byte.
TEST_F(RealEditorsTest, APanelOfATypeOutsideTheSuitesOpensNoEditor)
{
    for (const int type : {99, -5, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(type);
        CKSPanelRec panel;
        panel.m_TagName = "TextPanel";
        ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &panel), KSDB_OK);
        panel.m_PanelType = type;
        ASSERT_EQ(KSDBWriteRecord(Window().Project().Database(), &panel), KSDB_OK);
        std::ifstream in(m_project, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_ui.Clear();
        EXPECT_FALSE(Window().OpenScreenEditor("TextPanel", "Main"));
        EXPECT_FALSE(Window().OpenPointEditor("TextPanel"));
        EXPECT_FALSE(Window().OpenPointEditor(QString()));
        const std::string refusal = UnknownPanelTypeText("TextPanel", type).str();
        EXPECT_EQ(m_ui.TakeTexts(), (std::vector<std::string>{refusal, refusal, refusal}));
        EXPECT_EQ(Editors().Count(), 0);
        std::ifstream after(m_project, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
    }
}

// Window > Tile lays the editors out inside the area the window has: the window
// keeps its size, however large the editors' least sizes are.
TEST_F(RealEditorsTest, TileKeepsTheWindowsSize)
{
    std::vector<SHostPanel> panels;
    ASSERT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
    Window().resize(900, 640);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", panels[0].screens.front().GetString()));
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", panels[2].screens.front().GetString()));
    QApplication::processEvents();
    const QSize before = Window().size();
    Window().findChild<QAction*>(QString::number(CHostMainWindow::ID_WINDOW_TILE_HORZ))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Window().size(), before);
    const QRect room = Window().MdiArea()->viewport()->rect();
    std::set<std::pair<int, int>> corners;
    for (QMdiSubWindow* sub : Window().MdiArea()->subWindowList()) {
        EXPECT_TRUE(room.contains(sub->geometry().topLeft())) << sub->windowTitle().toStdString();
        corners.emplace(sub->x(), sub->y());
    }
    EXPECT_EQ(corners.size(), 3u) << "each window has a tile of its own";
    kstest::SaveScreenshot(&Window(), KS_TEST_BINARY_DIR, "host_tiled");
}

#ifdef KS_HOST_TESTS_DRIVE_EDITORS
// Where each object of a stored screen stands.
using SPlaces = std::vector<std::pair<int, int>>;

class RealEditsTest : public RealEditorsTest {
protected:
    SPlaces Places(const char* panel, const std::string& screen)
    {
        CKSScreenRec stored;
        stored.m_TagName = screen.c_str();
        stored.m_PanelName = panel;
        EXPECT_EQ(KSDBReadRecord(Window().Project().Database(), &stored), KSDB_OK);
        SPlaces places;
        for (POSITION pos = stored.m_Objects.GetHeadPosition(); pos;)
            if (auto* item = dynamic_cast<CGDIObjData*>(stored.m_Objects.GetNext(pos)))
                places.emplace_back(item->m_wX, item->m_wY);
        return places;
    }
    CString Description(const CString& tag)
    {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = "TextPanel";
        EXPECT_EQ(KSDBReadRecord(Window().Project().Database(), &point), KSDB_OK);
        return point.m_Description;
    }
    std::string FirstScreen(size_t panel)
    {
        std::vector<SHostPanel> panels;
        EXPECT_EQ(Window().Project().ReadTree(panels), KSDB_OK);
        return panels.at(panel).screens.at(0).GetString();
    }
    QWidget* Active() { return Window().MdiArea()->currentSubWindow()->widget(); }
    QAction* Save() { return Window().findChild<QAction*>("57603"); }
    // Where the fixed text of a stored text screen stands, in dots.
    std::pair<int, int> TextPlace(const std::string& screen, const char* text)
    {
        CKSScreenRec stored;
        stored.m_TagName = screen.c_str();
        stored.m_PanelName = "TextPanel";
        EXPECT_EQ(KSDBReadRecord(Window().Project().Database(), &stored), KSDB_OK);
        for (POSITION pos = stored.m_Objects.GetHeadPosition(); pos;)
            if (auto* item = dynamic_cast<CTextObjData*>(stored.m_Objects.GetNext(pos));
                item && item->m_strTextDisplay == text)
                return {item->m_wX, item->m_wY};
        ADD_FAILURE() << "no text " << text << " on " << screen;
        return {-1, -1};
    }

    // One object of the graphic screen selected with the mouse and moved a pixel
    // right with the arrow key.
    void MoveGraphicObject(const SPlaces& places)
    {
        auto* view = Active()->findChild<QAbstractScrollArea*>("59648");
        ASSERT_NE(view, nullptr);
        const QRect display = view->property("displayRect").toRect();
        const QPoint at(display.left() + places.front().first + 2 - view->horizontalScrollBar()->value(),
                        display.top() + places.front().second + 2 - view->verticalScrollBar()->value());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(view, Qt::Key_Right);
    }
    // The text at place (dots) selected with a click on the layout control and
    // moved a dot right with the arrow key. The control finds a text where it
    // last drew it, so the window is shown as a person sees it and the click
    // waits for the drawing.
    void MoveTextItem(std::pair<int, int> place)
    {
        auto* lcd = Active()->findChild<CLcdCtrl*>("18003");
        ASSERT_NE(lcd, nullptr);
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        const CPoint at = lcd->DotToScreen(CPoint(place.first + 1, place.second + 1));
        const auto drawnThere = [lcd, at] {
            for (int i = 0; i < lcd->TextItemCount(); ++i)
                if (lcd->TextItem(i)->m_rcPixels.PtInRect(at))
                    return true;
            return false;
        };
        ASSERT_TRUE(kstest::WaitFor(drawnThere, 60000)) << "no text drawn at " << at.x << "," << at.y;
        QTest::mouseClick(lcd, Qt::LeftButton, {}, QPoint(at.x, at.y));
        ASSERT_EQ(lcd->Group().Count(), 1);
        ASSERT_TRUE(lcd_item::IsText(lcd->CurrentItem())) << lcd->DumpText().GetString();
        QTest::keyClick(lcd, Qt::Key_Right);
    }
    // A screen editor's round on the stored screen: an edit saved, closed and opened
    // again holds; edited again, the window's close box asks: No keeps what was
    // stored, Yes stores the edit.
    void EditScreen(const char* panel, const std::string& screen, const std::function<void(const SPlaces&)>& edit)
    {
        const QString name = QString::fromStdString(screen);
        const SPlaces start = Places(panel, screen);
        ASSERT_FALSE(start.empty());
        ASSERT_TRUE(Window().OpenScreenEditor(panel, name));
        ASSERT_NO_FATAL_FAILURE(edit(start));
        ASSERT_TRUE(Editors().AnyModified());
        Save()->trigger();
        const SPlaces saved = Places(panel, screen);
        EXPECT_NE(saved, start);
        EXPECT_TRUE(Window().MdiArea()->currentSubWindow()->close());
        EXPECT_TRUE(m_ui.Texts().empty());
        ASSERT_TRUE(Window().OpenScreenEditor(panel, name));
        ASSERT_NO_FATAL_FAILURE(edit(saved));
        m_ui.QueueAnswer(IDNO);
        EXPECT_TRUE(Window().MdiArea()->currentSubWindow()->close());
        EXPECT_EQ(Places(panel, screen), saved);
        ASSERT_TRUE(Window().OpenScreenEditor(panel, name));
        ASSERT_NO_FATAL_FAILURE(edit(saved));
        m_ui.QueueAnswer(IDYES);
        EXPECT_TRUE(Window().MdiArea()->currentSubWindow()->close());
        EXPECT_NE(Places(panel, screen), saved);
        const std::string question = "Save changes to Screen " + screen + ": " + panel + "?";
        EXPECT_EQ(m_ui.TakeTexts(), (std::vector<std::string>{question, question}));
    }
    // The description of the sheet's first point typed over; its tag.
    CString TypeDescription(const char* text)
    {
        auto* frame = dynamic_cast<CFWGridFrame*>(Active());
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return CString();
        EXPECT_TRUE(kstest::WaitFor([frame] { return frame->IsLoaded() != FALSE; }, 60000));
        CGridWidget* grid = frame->GetView()->GetGrid();
        EXPECT_EQ(grid->GetTextMatrix(0, 2), CString("Description"));
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 2).center());
        QTest::keyClick(grid, static_cast<Qt::Key>(QChar(text[0]).toUpper().unicode()), Qt::NoModifier);
        // The edit just opened: one closed before may still wait for its deletion.
        CInPlaceEdit* edit = nullptr;
        for (CInPlaceEdit* open : frame->findChildren<CInPlaceEdit*>(QString::number(IDC_INPLACE_EDIT)))
            if (!open->isHidden())
                edit = open;
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return CString();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        return grid->GetTextMatrix(1, 1);
    }
};

// The graphic editor, the text editor and the point spreadsheet on the sample: edited,
// saved, closed and opened again hold the edit; edited again, closing asks (the screen's
// close box, Exit, Close Project): No keeps what was stored, Yes stores the edit.
TEST_F(RealEditsTest, EditsOfEachEditorAreStoredOrDroppedAsThePersonSays)
{
    // The graphic editor: an object moved with the mouse and a key.
    ASSERT_NO_FATAL_FAILURE(
        EditScreen("GraphicPanel", FirstScreen(0), [this](const SPlaces& places) { MoveGraphicObject(places); }));
    // The text editor: a fixed text moved with the mouse and a key; both stored moves hold.
    const std::pair<int, int> level = TextPlace("Main", "Level");
    ASSERT_NO_FATAL_FAILURE(
        EditScreen("TextPanel", "Main", [this](const SPlaces&) { MoveTextItem(TextPlace("Main", "Level")); }));
    EXPECT_EQ(TextPlace("Main", "Level"), std::make_pair(level.first + 2, level.second));

    // The point spreadsheet: a description typed and saved by the sheet itself.
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    const CString tag = TypeDescription("Edited in the window");
    ASSERT_FALSE(tag.IsEmpty());
    Save()->trigger();
    EXPECT_EQ(Description(tag), CString("Edited in the window"));
    // Edited again: Exit asks (the sheet's own question); No keeps the stored text.
    TypeDescription("Not kept");
    ASSERT_TRUE(Editors().AnyModified());
    m_ui.QueueAnswer(IDNO);
    Window().findChild<QAction*>("57665")->trigger();
    EXPECT_EQ(Editors().Count(), 0);
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"Do you want to save the changes made to the Points"});
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    EXPECT_EQ(Description(tag), CString("Edited in the window"));
    // Yes on Close Project stores it.
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    TypeDescription("Kept at last");
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(Window().CloseProject());
    ASSERT_TRUE(Window().OpenProject(QString::fromStdString(m_project)));
    EXPECT_EQ(Description(tag), CString("Kept at last"));
}

// The External Address cell of a point opens its sheet with the tables of the
// point's driver: a table chosen and an offset stepped to are stored with the save.
TEST_F(RealEditsTest, TheExternalAddressSheetStoresTheAddressChosen)
{
    // The program's window session registers the driver's address page so.
    RegisterDalmirePages();
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    auto* frame = dynamic_cast<CFWGridFrame*>(Active());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(kstest::WaitFor([frame] { return frame->IsLoaded() != FALSE; }, 60000));
    CGridWidget* grid = frame->GetView()->GetGrid();
    long row = 0;
    for (long r = 1; r < grid->GetRows() && !row; ++r)
        row = grid->GetTextMatrix(r, 1) == CString("SetSpeed") ? r : 0;
    long column = 0;
    for (long c = 1; c < grid->GetCols() && !column; ++c)
        column = grid->GetTextMatrix(0, c) == CString("External Address") ? c : 0;
    ASSERT_GT(row, 0);
    ASSERT_GT(column, 0);
    EXPECT_EQ(grid->GetTextMatrix(row, column), CString("F10"));
    grid->SetRow(row);
    grid->SetCol(column);
    frame->GetCommand(GridCommand::Properties)->trigger();
    QApplication::processEvents();
    CCellSheets* sheets = frame->GetView()->GetCellSheets();
    CPropertyCell* cell = sheets ? sheets->GetShownCell() : nullptr;
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetAssociation().GetSheet(), nullptr);
    CKSQtSheet* sheet = cell->GetAssociation().GetSheet()->GetWindow();
    ASSERT_NE(sheet, nullptr);
    auto* tables = kstest::Find<QComboBox>(sheet, "22000");
    ASSERT_GT(tables->count(), 0) << "the sheet offers no table of the point's driver";
    EXPECT_EQ(tables->currentText(), "F Table");
    const int table = tables->findText("E Table");
    ASSERT_GE(table, 0);
    tables->setCurrentIndex(table);
    emit tables->activated(table);
    EXPECT_EQ(kstest::Find<QLabel>(sheet, "22022")->text(), "E10");
    kstest::Find<QScrollBar>(sheet, "22014")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(kstest::Find<QLabel>(sheet, "22022")->text(), "E11");
    kstest::SaveScreenshot(sheet, KS_TEST_BINARY_DIR, "host_external_address");
    sheet->GetButton(IDOK)->click();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetTextMatrix(row, column), CString("E11"));
    Save()->trigger();
    CKSPointRec stored;
    stored.m_TagName = "SetSpeed";
    stored.m_PanelName = "TextPanel";
    ASSERT_EQ(KSDBReadRecord(Window().Project().Database(), &stored), KSDB_OK);
    EXPECT_EQ(stored.GetAddress(), CString("E11"));
    EXPECT_TRUE(m_ui.Texts().empty()) << m_ui.Texts().front().GetString();
}

// With the point sheet focused in the window, every key runs one command: Ctrl+S
// the sheet's Save, Ctrl+N the host's New Project, Ctrl+E the sheet's Empty, as
// their labels say; with the focus out of the sheet, Ctrl+S is the host's again.
TEST_F(RealEditsTest, EachKeyRunsOneCommandWithThePointSheetActive)
{
    CHostMainWindow& window = Window();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.OpenPointEditor("TextPanel"));
    auto* frame = dynamic_cast<CFWGridFrame*>(Active());
    ASSERT_NE(frame, nullptr);
    const CString tag = TypeDescription("Saved by its key");
    ASSERT_FALSE(tag.IsEmpty());
    CGridWidget* grid = frame->GetView()->GetGrid();
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);

    QAction* newProject = window.findChild<QAction*>(QString::number(CHostMainWindow::ID_FILE_NEW));
    EXPECT_TRUE(Save()->shortcut().isEmpty()) << "the host's Save Editor gives Ctrl+S to the sheet";
    EXPECT_EQ(newProject->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(frame->GetCommand(GridCommand::Save)->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(frame->GetCommand(GridCommand::Empty)->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_TRUE(frame->GetCommand(GridCommand::Empty)->text().endsWith("\tCtrl+E"));

    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Description(tag), CString("Saved by its key"));
    EXPECT_FALSE(Editors().AnyModified());

    m_ui.Clear();
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    std::vector<ScriptedUiServices::Request> asked = m_ui.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ScriptedUiServices::Kind::FileDialog);
    EXPECT_EQ(asked[0].text, CString("New Project"));

    m_ui.Clear();
    m_ui.QueueAnswer(IDNO);
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    asked = m_ui.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ScriptedUiServices::Kind::MessageBox);
    EXPECT_FALSE(Editors().AnyModified());

    window.Tree()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Save()->shortcut(), QKeySequence(QKeySequence::Save));
    kstest::SaveScreenshot(&window, KS_TEST_BINARY_DIR, "host_point_sheet_keys");
}

// Renaming or deleting a screen, deleting a point and removing a panel close the
// editors of what they change, and only once their own dialog is confirmed: an
// edit in another panel's editor is neither asked about nor lost.
TEST_F(RealEditsTest, ProjectCommandsCloseOnlyTheEditorsOfWhatTheyChange)
{
    const std::string graphic = FirstScreen(0);
    ASSERT_TRUE(Window().OpenScreenEditor("GraphicPanel", QString::fromStdString(graphic)));
    ASSERT_NO_FATAL_FAILURE(MoveGraphicObject(Places("GraphicPanel", graphic)));
    ASSERT_TRUE(Editors().AnyModified());
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", "Settings"));
    ASSERT_TRUE(Window().OpenScreenEditor("TextPanel", "Alarms"));
    ASSERT_TRUE(Window().OpenPointEditor("TextPanel"));
    ASSERT_TRUE(Window().OpenPointEditor("GraphicPanel"));
    const auto titles = [this] {
        QStringList shown;
        for (QMdiSubWindow* sub : Window().MdiArea()->subWindowList())
            shown << sub->windowTitle().remove(" *");
        shown.sort();
        return shown.join(", ").toStdString();
    };
    const std::string graphicTitle = "Screen " + graphic + ": GraphicPanel";
    ASSERT_EQ(Editors().Count(), 5);
    CProjectCommands& commands = *Window().ProjectCommands();

    // The rename's dialog cancelled: every editor stays.
    kstest::WhenModal([](QWidget* dialog) { kstest::Click(dialog, "2"); });
    EXPECT_FALSE(commands.RenameScreen("TextPanel", "Alarms"));
    EXPECT_EQ(Editors().Count(), 5);
    // A name the rename refuses closes nothing either.
    kstest::WhenModal([](QWidget* dialog) {
        auto* name = kstest::Find<QLineEdit>(dialog, "1420");
        ASSERT_NE(name, nullptr);
        name->setText("settings");
        kstest::Click(dialog, "1");
        EXPECT_TRUE(dialog->isVisible());
        kstest::Click(dialog, "2");
    });
    EXPECT_FALSE(commands.RenameScreen("TextPanel", "Alarms"));
    EXPECT_EQ(Editors().Count(), 5);
    EXPECT_EQ(m_ui.TakeTexts(), std::vector<std::string>{"the panel 'TextPanel' has a screen 'Settings' already"});
    // Confirmed: the screen's editor and the panel's points (a point's event prints
    // the screen) close; the rest stay.
    kstest::WhenModal([](QWidget* dialog) {
        auto* name = kstest::Find<QLineEdit>(dialog, "1420");
        ASSERT_NE(name, nullptr);
        name->setText("Alerts");
        kstest::Click(dialog, "1");
    });
    EXPECT_TRUE(commands.RenameScreen("TextPanel", "Alarms"));
    EXPECT_EQ(titles(), "Points: GraphicPanel, " + graphicTitle + ", Screen Settings: TextPanel");
    // Deleting a screen closes its own editor.
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(commands.DeleteScreen("TextPanel", "Settings"));
    EXPECT_EQ(titles(), "Points: GraphicPanel, " + graphicTitle);
    // Deleting a point closes the editors of its panel's points, not its screens.
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(commands.DeletePoint("GraphicPanel", "Flow"));
    EXPECT_EQ(titles(), graphicTitle);
    // Removing another panel closes nothing here.
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(commands.RemovePanel("LanguagePanel"));
    EXPECT_EQ(titles(), graphicTitle);
    EXPECT_TRUE(Editors().AnyModified());
    for (const std::string& text : m_ui.TakeTexts())
        EXPECT_EQ(text.find("Save changes"), std::string::npos) << text;
    // Removing its own panel closes it, asking about its change first.
    m_ui.QueueAnswer(IDYES);
    m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(commands.RemovePanel("GraphicPanel"));
    EXPECT_EQ(Editors().Count(), 0);
    EXPECT_EQ(m_ui.TakeTexts().back(), "Save changes to " + graphicTitle + "?");
}
#endif

}  // namespace
