// The grid view through a host that knows only the plug-in interface: the sample
// project's points, paging and selection by keys, mouse and scroll bar, read-only
// mode, the close rule, Find, Sort, printing and the screenshots of them.
#include "FWGridDoc.h"
#include "PointSheet.h"
#include "SheetFixture.h"
#include "plugin/FWGridFrame.h"
#include "plugin/GridFindDlg.h"
#include "plugin/GridPrint.h"
#include "plugin/GridSortDlg.h"
#include "plugin/GridView.h"
#include "plugin/GridWidget.h"
#include "CellSheets.h"
#include "InPlaceEdit.h"
#include "ValidationResultsDlg.h"
#include "protocolinfo/ProtocolInfo.h"
#include "sheetwork/gui/KSPinableSheet.h"
#include "sheetwork/gui/KSQtSheet.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "sample/SampleProject.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Drives the plug-in as a host would: the fixture loads it into a scripted host, Open asks for a
// window and waits for its points, and the tests send keys, mouse events and commands to the real
// grid. Results are read from the grid's texts, the document's page top and current tag, the
// host's log and the database after a save. The grid's fixed rows are a window over a longer list,
// so page top plus grid row gives the point's number. A modal dialog is handled by a callback
// registered before the command that opens it.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

CString TagName(long i)
{
    CString tag;
    // Zeros fill the number to three digits, so text order is number order up to Tag999; the
    // sheets here are sorted by tag.
    tag.Format("Tag%03ld", i);
    return tag;
}

// Whether the words stand in this order on one line of the text.
bool WordsInOrderOnOneLine(const std::string& text, std::initializer_list<const char*> words)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may have no line break and then ends with the text.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        size_t at = 0;
        bool all = true;
        for (const char* word : words) {
            at = line.find(word, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            // The next search starts behind the word just found, so words cannot overlap: "-"
            // asked for four times needs four dashes.
            at += std::string(word).size();
        }
        if (all)
            return true;
        start = end + 1;
    }
    return false;
}

// The host is held by a pointer so that a test can end it early, as the sample project test does;
// the reset in TearDown then finds nothing left to do.
class GridViewTest : public SheetTest {
protected:
    void SetUp() override
    {
        // The application object comes first, since the host's windows are Qt widgets.
        kstest::App();
        SheetTest::SetUp();
        m_host = std::make_unique<CScriptedHost>();
        CString error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // host that has no plug-in.
        ASSERT_TRUE(m_host->LoadPlugin("Gridella", &error)) << error.GetString();
        // A fixed size for the area, and for each sheet in Open, keeps the number of visible rows
        // from depending on the desktop.
        m_host->Area()->resize(1000, 700);
        m_host->Area()->show();
        m_record.title = "Points - Line1";
        m_record.database = m_db;
        m_record.pointFilter = "PanelName='Line1'";
        m_record.sortOrder = "TagName";
        m_record.defaultPanel = "Line1";
        m_record.defaultDevice = "Plc1";
        m_record.sheetKey = 7;
        // The host answers panel types by name, and the limit of 50 internal points in the last
        // test rests on this 6.
        m_host->answers.screenTypes["Line1"] = 6;
    }
    void TearDown() override
    {
        // The host and its windows go before the base fixture takes away the database they work
        // on.
        m_host.reset();
        SheetTest::TearDown();
    }
    // n points Tag000 .. of the panel Line1, descriptions counting down.
    void WritePoints(int n)
    {
        for (int i = 0; i < n; ++i) {
            char tag[16], description[16];
            std::snprintf(tag, sizeof tag, "Tag%03d", i);
            // With 40 points Tag000 gets D039 and Tag039 gets D000, so sorting by description
            // turns the tags round.
            std::snprintf(description, sizeof description, "D%03d", n - 1 - i);
            WritePoint(tag, "Line1", "Plc1", description);
        }
    }
    CFWGridFrame* Open(CZELSimple& record)
    {
        auto* frame = dynamic_cast<CFWGridFrame*>(m_host->OpenWindow(record, 42));
        if (!frame)
            return nullptr;
        // The points arrive after the window is made, so texts and counts are valid only from
        // here. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(kstest::WaitFor([frame] { return frame->IsLoaded() != FALSE; }));
        frame->GetSubWindow()->resize(900, 600);
        frame->GetSubWindow()->show();
        // Lets the new size reach the view, because the visible rows and the scroll range depend
        // on it.
        QApplication::processEvents();
        return frame;
    }
    CFWGridFrame* Open() { return Open(m_record); }
    static CFWGridDlgView* View(CFWGridFrame* frame) { return frame->GetView(); }
    static CGridWidget* Grid(CFWGridFrame* frame) { return frame->GetView()->GetGrid(); }
    // Counts from 0: with page top 12, grid row 1 shows the thirteenth point.
    static long Top(CFWGridFrame* frame) { return frame->GetDocument()->m_nPageTop; }
    static void Key(CFWGridFrame* frame, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Grid(frame), key, modifiers);
    }
    static std::vector<long> Selection(CFWGridFrame* frame)
    {
        // First point, last point, first column, last column. Points count from 1 over the whole
        // list and not within the window.
        long a, b, c, d;
        View(frame)->GetSelection(a, b, c, d);
        return {a, b, c, d};
    }
    // The tag of the store's current point.
    static CString CurrentTag(CFWGridFrame* frame) { return frame->GetDocument()->m_strCurrentTag; }

    std::unique_ptr<CScriptedHost> m_host;
    CZELSimple m_record;
};

// The view's progress bar: steps, positions and ranges are drawn at most once a frame
// (a load steps it every hundred points), and what is left undrawn a frame after the
// last drawing; a step goes on from the last one, drawn or not, and wraps round at the
// end. The next step is seen once a frame has passed since the bar was drawn.
TEST(SheetProgressTest, TheBarIsDrawnAtMostOnceAFrame)
{
    kstest::App();
    QProgressBar bar;
    CQtSheetProgress progress(&bar);
    progress.SetRange32(0, 100000);
    progress.SetStep(1);
    int drawn = 0;
    // Started as the bar takes a value, just before the progress notes its drawing.
    QElapsedTimer sinceDrawn;
    // valueChanged comes only when the bar really takes another value, so this counts drawings and
    // not steps.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&] {
        ++drawn;
        sinceDrawn.start();
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5000; ++i)
        progress.StepIt();
    progress.SetPos(7000);
    const qint64 elapsed = clock.elapsed();
    // The progress knows its position at once, whether or not the bar has been drawn with it.
    EXPECT_EQ(7000, progress.GetPos());
    // One drawing may come at once and one more for each full frame that passed: after two and a
    // half frames at most 1 + 2 = 3.
    EXPECT_LE(drawn, 1 + elapsed / CQtSheetProgress::kFrameMs);
    // Nothing calls the progress any more, so the bar can reach 7000 only by the delayed drawing,
    // which needs the event loop that WaitFor runs.
    ASSERT_TRUE(kstest::WaitFor([&] { return bar.value() == 7000; }, 10000));
    // Within a frame of the drawing no step is shown. A busy machine may hold the test
    // past that frame: the answer is then not this check's to judge.
    const bool shows = progress.ShowsNextStep();
    if (sinceDrawn.elapsed() < CQtSheetProgress::kFrameMs)
        EXPECT_FALSE(shows);
    EXPECT_TRUE(kstest::WaitFor([&] { return progress.ShowsNextStep(); }, 10000));

    progress.SetRange32(0, 10);
    // The wait above let a frame pass since the last drawing, so the new range shows at once and
    // starts at 0.
    EXPECT_EQ(0, bar.value());
    progress.SetStep(4);
    for (int i = 0; i < 3; ++i)
        progress.StepIt();
    // Three steps of 4 make 12, which is 2 beyond the end at 10, so the position wraps round to 2.
    EXPECT_EQ(2, progress.GetPos());
    EXPECT_TRUE(kstest::WaitFor([&] { return bar.value() == 2; }, 10000));
}

TEST_F(GridViewTest, TheSampleProjectGloballyAndForOnePanel)
{
    const std::string sample = m_dir + "/sample.mdb";
    ASSERT_EQ(KSDB_OK, CreateSampleProject(sample.c_str()));
    CDaoDatabase* db = nullptr;
    // The sample has a connection of its own beside the fixture's database, and this test has to
    // end it itself.
    ASSERT_EQ(KSDB_OK, KSDBConnectToDatabase(db, sample.c_str()));
    UINT all = 0, text = 0;
    // The count leaves out the points of the device __System__, and it has to equal what the
    // global sheet loads.
    ASSERT_EQ(KSDB_OK, KSDBCountRecords(db, all, RUNTIME_CLASS(CKSPointRec), "DeviceName<>'__System__'"));
    ASSERT_EQ(KSDB_OK, KSDBCountRecords(db, text, RUNTIME_CLASS(CKSPointRec), "PanelName='TextPanel'"));
    // Without this, a sample without text panel points would let the second sheet pass with
    // nothing in it.
    ASSERT_GT(text, 0u);
    m_host->answers.screenTypes["TextPanel"] = 4;
    m_host->answers.screenTypes["GraphicPanel"] = 8;
    m_host->answers.screenTypes["LanguagePanel"] = 9;

    CZELSimple global;
    global.title = "Points - Sample";
    global.database = db;
    global.sortOrder = "PanelName, TagName";
    global.sheetKey = 9;
    CFWGridFrame* frame = Open(global);
    ASSERT_NE(nullptr, frame);
    CPointStore* store = frame->GetDocument()->GetPointStore();
    EXPECT_EQ(static_cast<int>(all), store->GetCount());
    CGridWidget* grid = Grid(frame);
    // The header and 72 rows of the window, however many points the store holds.
    EXPECT_EQ(73, grid->GetRows());
    EXPECT_EQ(13, grid->GetCols());
    EXPECT_EQ(CString("Panel"), grid->GetTextMatrix(0, 2));
    CKSPointRec* first = nullptr;
    ASSERT_TRUE(store->GetRowPoint(0, first));
    EXPECT_EQ(first->m_TagName, grid->GetTextMatrix(1, 1));
    EXPECT_EQ(first->m_PanelName, grid->GetTextMatrix(1, 2));
    EXPECT_EQ(first->m_TagName, grid->GetTextMatrix(1, 0));
    // Opening makes the first point the current one before any key or click.
    EXPECT_EQ(first->m_TagName, CurrentTag(frame));
    EXPECT_NE(nullptr, frame->findChild<QScrollBar*>("11034"));
    EXPECT_NE(nullptr, frame->findChild<QProgressBar*>("16014"));
    EXPECT_NE(nullptr, frame->findChild<CGridWidget*>("16013"));
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_global");

    CZELSimple panel = global;
    panel.title = "Points - TextPanel";
    panel.pointFilter = "PanelName='TextPanel'";
    panel.sortOrder = "TagName";
    panel.defaultPanel = "TextPanel";
    // With a type set, the plug-in checks it against the suite's panel types before it makes a
    // frame, so it has to be one of them.
    panel.screenType = static_cast<EScreenType>(4);
    CFWGridFrame* second = Open(panel);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(static_cast<int>(text), second->GetDocument()->GetPointStore()->GetCount());
    // Two columns fewer than in the global sheet. Panel is not among them, so Description moves up
    // to column 2.
    EXPECT_EQ(11, Grid(second)->GetCols());
    EXPECT_EQ(CString("Description"), Grid(second)->GetTextMatrix(0, 2));
    m_host->Area()->setActiveSubWindow(second->GetSubWindow());
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_panel");
    // The host is ended before the disconnect because its open sheets still hold this database.
    m_host.reset();
    KSDBDisconnectFromDatabase(db);
}

TEST_F(GridViewTest, PagingByKeysAndTheScrollBar)
{
    WritePoints(200);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CFWGridDlgView* view = View(frame);
    const long visible = view->VisibleRows();
    // The numbers below hold only for a window that shows more than five rows and fewer than the
    // grid's 72; a failure here points to the sizes and not to the paging.
    ASSERT_GT(visible, 5);
    ASSERT_LT(visible, 72);
    EXPECT_EQ(200, view->ScrollMax());
    EXPECT_EQ(visible, view->ScrollPage());
    EXPECT_EQ(0, view->ScrollPos());

    // Down past the last visible row moves the window by one point.
    for (long i = 1; i < visible; ++i)
        Key(frame, Qt::Key_Down);
    // Starting from row 1, visible - 1 presses reach the last visible row without moving the
    // window.
    EXPECT_EQ(0, Top(frame));
    EXPECT_EQ(visible, Grid(frame)->GetRow());
    Key(frame, Qt::Key_Down);
    EXPECT_EQ(1, Top(frame));
    EXPECT_EQ(visible, Grid(frame)->GetRow());
    // With 20 visible rows, row 20 under page top 1 is the point with index 1 + 20 - 1 = 20,
    // Tag020.
    EXPECT_EQ(TagName(visible), CurrentTag(frame));
    EXPECT_EQ(1, view->ScrollPos());

    // Page Up on row 1 pages; Up on row 1 goes back one point.
    Key(frame, Qt::Key_PageUp);
    EXPECT_EQ(1, Grid(frame)->GetRow());
    // From a lower row, Page Up only takes the cursor to row 1, and the page top stays at 1.
    EXPECT_EQ(1, Top(frame));
    Key(frame, Qt::Key_Up);
    EXPECT_EQ(0, Top(frame));
    EXPECT_EQ(CString("Tag000"), CurrentTag(frame));

    // Ctrl+End: the window's last row makes the last point the page top.
    Key(frame, Qt::Key_End, Qt::ControlModifier);
    // 199 is the last of 200 points counted from 0. It stands in row 1 and the rows below it are
    // empty.
    EXPECT_EQ(199, Top(frame));
    EXPECT_EQ(CString("Tag199"), CurrentTag(frame));
    EXPECT_EQ(CString(), Grid(frame)->GetTextMatrix(2, 1));
    Key(frame, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(0, Top(frame));
    EXPECT_EQ(CString("Tag000"), CurrentTag(frame));

    // The scroll bar: a page, a line, the thumb (not beyond count - visible rows).
    view->GetScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(visible, Top(frame));
    EXPECT_EQ(TagName(visible), Grid(frame)->GetTextMatrix(1, 1));
    // triggerAction sends the bar's action signal as a person's click does; setting the value
    // would not.
    view->GetScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(visible - 1, Top(frame));
    // The thumb stops where the last window is still full: with 20 visible rows, 190 is held to
    // 180. eBottom below goes on to 199.
    view->Scroll(CFWGridDlgView::eThumb, 190);
    EXPECT_EQ(200 - visible, Top(frame));
    view->Scroll(CFWGridDlgView::eBottom);
    EXPECT_EQ(199, Top(frame));
    // At the last point another page has nowhere to go, and the page top must not run past the
    // list.
    view->Scroll(CFWGridDlgView::ePageDown);
    EXPECT_EQ(199, Top(frame));
    view->Scroll(CFWGridDlgView::eTop);
    EXPECT_EQ(0, Top(frame));

    // The wheel moves by lines.
    QWheelEvent wheel(QPointF(50, 50), Grid(frame)->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid(frame), &wheel);
    // A delta of -120 is one notch of the wheel towards the person, and one notch moves three
    // points.
    EXPECT_EQ(3, Top(frame));
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_paged");
}

TEST_F(GridViewTest, TheSelectionIsKeptInPointNumbers)
{
    WritePoints(150);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CFWGridDlgView* view = View(frame);
    CGridWidget* grid = Grid(frame);
    const long visible = view->VisibleRows();

    // Keys: Shift+Down three times from point 1.
    for (int i = 0; i < 3; ++i)
        Key(frame, Qt::Key_Down, Qt::ShiftModifier);
    // Three presses extend the selection from point 1 to point 4 and leave the column alone.
    EXPECT_EQ((std::vector<long>{1, 4, 1, 1}), Selection(frame));
    Key(frame, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<long>{1, 4, 1, 2}), Selection(frame));
    // Shift+Page Down goes on beyond the window and keeps the first point.
    Key(frame, Qt::Key_PageDown, Qt::ShiftModifier);
    std::vector<long> selection = Selection(frame);
    EXPECT_EQ(1, selection[0]);
    // The end lies beyond the visible rows, which shows that the selection is not cut to what the
    // window holds.
    EXPECT_GT(selection[1], visible);
    EXPECT_GT(Top(frame), 0);
    // Shift+Down on the last visible row with a selection of many rows moves a line.
    const long before = Top(frame);
    // The loop makes one press more than is needed to reach the last visible row, and that press
    // has to move the window.
    for (long i = grid->GetRowSel(); i <= visible; ++i)
        Key(frame, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_GT(Top(frame), before);
    // Page top plus the last visible row is that row's point number, counted from 1.
    EXPECT_EQ(Top(frame) + visible, Selection(frame)[1]);
    EXPECT_EQ(1, Selection(frame)[0]);
    EXPECT_FALSE(grid->GetHighLight());  // its anchor is out of sight

    // The mouse: a click takes one cell and its point.
    Key(frame, Qt::Key_Home, Qt::ControlModifier);
    // Under page top 0, grid row 3 is point 3, and that is Tag002 because the tags count from 0.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(3, 2).center());
    EXPECT_EQ((std::vector<long>{3, 3, 2, 2}), Selection(frame));
    EXPECT_EQ(CString("Tag002"), CurrentTag(frame));
    EXPECT_TRUE(grid->GetHighLight());
    // Dragging below the grid pages every 100 ms and moves the selection's end.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 1).center());
    // The button is still down from the press, so this move is a drag and extends the selection in
    // both directions.
    QTest::mouseMove(grid, grid->CellRect(5, 3).center());
    EXPECT_EQ((std::vector<long>{2, 5, 1, 3}), Selection(frame));
    // 40 pixels below the last visible row but still over column 3, so only the row end of the
    // selection may change.
    const QPoint below(grid->CellRect(5, 3).center().x(), (visible + 1) * grid->RowHeight() + 40);
    QTest::mouseMove(grid, below);
    // Two full pages are asked for, so that a single page caused by the move alone would not be
    // enough; the rest has to come from the timer.
    EXPECT_TRUE(kstest::WaitFor([&] { return Top(frame) >= 2 * visible; }));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, below);
    const long top = Top(frame);
    // 250 ms is longer than two of the 100 ms periods, so a timer still running would have moved
    // the page top.
    QTest::qWait(250);
    EXPECT_EQ(top, Top(frame));  // the button is up: no more paging
    selection = Selection(frame);
    EXPECT_EQ(2, selection[0]);
    // The end followed the paging while the first point stayed at 2, far out of sight.
    EXPECT_EQ(top + visible, selection[1]);

    // The header corner means every point, not only those in the window.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // 150 comes from the list, although the grid has only 72 rows; the columns run from 1 to 10.
    EXPECT_EQ((std::vector<long>{1, 150, 1, 10}), Selection(frame));

    // The view tells the host's status bar what it offers.
    m_host->ClearLog();
    QTest::mouseMove(grid, grid->CellRect(2, 2).center());
    // A move may send more than one message, so at least one is asked for and the last is read.
    ASSERT_GE(m_host->CountOfMessage(CMUPDATESTATUSBAR), 1);
    EXPECT_EQ(CString("For help, press F1. For context menu, right click on cell or selected cells."),
              m_host->Messages().back().text);
}

TEST_F(GridViewTest, ReadOnlyGreysTheEditingCommands)
{
    WritePoints(5);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CGridWidget* grid = Grid(frame);
    // Kept so that the test can tell both that read-only changes the colour and that the switch
    // back restores this very one.
    const COLORREF editableBack = grid->GetBackColor();
    // The notice finds the frame through the record, and an open sheet has to change at once.
    m_host->Notify(APPC_SETACCESS, APPA_READONLY, &m_record);
    // These eight are the commands that must go grey, while the seven below must stay usable. The
    // id is printed on failure to tell which one was wrong.
    for (UINT id : {32778u, 32779u, 32802u, 11009u, 11008u, 32783u, 32795u, 32797u})
        EXPECT_FALSE(frame->GetCommand(id)->isEnabled()) << id;
    for (UINT id : {11006u, 32799u, 32789u, 32791u, 32792u, 32804u, 32785u})
        EXPECT_TRUE(frame->GetCommand(id)->isEnabled()) << id;
    EXPECT_NE(editableBack, grid->GetBackColor());
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_readonly");
    // Del deletes nothing in a read-only sheet.
    Key(frame, Qt::Key_Delete);
    EXPECT_EQ(5, frame->GetDocument()->GetPointStore()->GetCount());
    // This call goes past the greyed action, so the command itself has to refuse as well.
    frame->OnCommand(GridCommand::Delete);
    EXPECT_EQ(5, frame->GetDocument()->GetPointStore()->GetCount());
    EXPECT_FALSE(frame->GetDocument()->IsModified());

    m_host->Notify(APPC_SETACCESS, 0, &m_record);
    EXPECT_EQ(editableBack, grid->GetBackColor());
    EXPECT_TRUE(frame->GetCommand(11009)->isEnabled());
    // Whole rows: the header column's row, then Del.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->CellRect(2, 0).center().y()));
    // A click on the row header takes the whole row, and for whole rows Del removes the point
    // instead of emptying cells.
    EXPECT_EQ((std::vector<long>{2, 2, 1, 10}), Selection(frame));
    m_host->ClearLog();
    Key(frame, Qt::Key_Delete);
    EXPECT_EQ(4, frame->GetDocument()->GetPointStore()->GetCount());
    // The point below has moved up into row 2, so the grid was filled again after the deletion.
    EXPECT_EQ(CString("Tag002"), grid->GetTextMatrix(2, 1));
    EXPECT_EQ(1, m_host->CountOf(APPN_MODIFIED));
    EXPECT_TRUE(frame->GetDocument()->IsModified());
}

TEST_F(GridViewTest, DeletingCellsKeepsTagsAndSaysSo)
{
    WritePoints(3);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CGridWidget* grid = Grid(frame);
    // Tag and Description of two rows: tags cannot be erased.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 1).center());
    // The Shift click extends the selection from the first click to a block of two rows and two
    // columns.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, grid->CellRect(2, 2).center());
    EXPECT_EQ((std::vector<long>{1, 2, 1, 2}), Selection(frame));
    frame->OnCommand(GridCommand::Delete);
    ASSERT_EQ(1u, m_ui.Texts().size());
    EXPECT_EQ(CString("Tags cannot be erased"), m_ui.Texts()[0]);
    // The refusal holds for the whole selection: the description beside the tag is kept too.
    EXPECT_EQ(CString("D002"), grid->GetTextMatrix(1, 2));
    // The descriptions alone go, and the save writes them.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 2).center());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, grid->CellRect(2, 2).center());
    frame->OnCommand(GridCommand::Delete);
    EXPECT_EQ(CString(), grid->GetTextMatrix(1, 2));
    EXPECT_EQ(CString("D000"), grid->GetTextMatrix(3, 2));
    m_host->Notify(APPC_SAVE, 0, &m_record);
    // The lines read panel, tag, device and description. The first two end in a slash because
    // their descriptions are empty, and the row outside the selection keeps D000.
    EXPECT_EQ((std::vector<std::string>{"Line1/Tag000/Plc1/", "Line1/Tag001/Plc1/", "Line1/Tag002/Plc1/D000"}),
              Stored());
}

TEST_F(GridViewTest, TheCloseRuleAnswersThroughTheView)
{
    WritePoints(3);
    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // window is gone.
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    CGridWidget* grid = Grid(frame);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->CellRect(1, 0).center().y()));
    Key(frame, Qt::Key_Delete);
    ASSERT_EQ(2, frame->GetDocument()->GetPointStore()->GetCount());

    // Cancel keeps the window.
    m_ui.QueueAnswer(IDCANCEL);
    // The question is asked while the command runs, so its answer had to be queued before.
    frame->GetCommand(GridCommand::Exit)->trigger();
    // Events are run before the frame is examined, so that a closing that waits for the event loop
    // would have happened by now.
    CScriptedHost::ProcessEvents();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(CString("Do you want to save the changes made to the Points"), m_ui.Texts().back());
    EXPECT_EQ(0, m_host->CountOf(APPN_CLOSING));
    // Yes saves, then the window goes with APPN_CLOSING as the last word.
    m_ui.QueueAnswer(IDYES);
    frame->GetCommand(GridCommand::Exit)->trigger();
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    const std::vector<int> codes = m_host->CallbackCodes();
    ASSERT_GE(codes.size(), 2u);
    // The order matters to the host: it hears of the save first, and APPN_CLOSING must be the last
    // notice of this window.
    EXPECT_EQ(APPN_SAVED, codes[codes.size() - 2]);
    EXPECT_EQ(APPN_CLOSING, codes.back());
    EXPECT_EQ(2u, Stored().size());

    // No discards: the project keeps its points.
    m_record.frame = nullptr;
    // The record serves a second window, so its pointer to the frame just destroyed was cleared
    // first.
    frame = Open();
    ASSERT_FALSE(frame.isNull());
    grid = Grid(frame);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->CellRect(1, 0).center().y()));
    Key(frame, Qt::Key_Delete);
    // The deletion has already reported a modification. With the log cleared, closing without
    // saving must leave APPN_CLOSING alone in it.
    m_host->ClearLog();
    m_ui.QueueAnswer(IDNO);
    frame->GetCommand(GridCommand::Exit)->trigger();
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ((std::vector<int>{APPN_CLOSING}), m_host->CallbackCodes());
    // Two points are still stored: those of the first save, without the deletion made in the
    // second window.
    EXPECT_EQ(2u, Stored().size());
}

TEST_F(GridViewTest, FindWithItsOptionsAndMessages)
{
    WritePoints(30);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CFWGridDlgView* view = View(frame);
    CGridWidget* grid = Grid(frame);
    {
        // A message text behind the Message Text column is found with the properties.
        CKSPointRec* point = nullptr;
        // Store row 20 is Tag020, so the search for this text has to end with page top 20.
        ASSERT_TRUE(frame->GetDocument()->GetPointStore()->GetRowPoint(20, point));
        point->m_Messages.Add("Overflow");
    }
    bool opened = false;
    // Only registered here; it runs while the Find command further down has its dialog open. A
    // failed ASSERT in it leaves the callback and not the test.
    kstest::WhenModal([&](QWidget* modal) {
        opened = true;
        auto* dialog = qobject_cast<CGridFindDlg*>(modal);
        ASSERT_NE(nullptr, dialog);
        // The dialog starts with the text of the current cell.
        EXPECT_EQ(QString("Tag000"), kstest::Find<QLineEdit>(dialog, "16004")->text());
        EXPECT_TRUE(kstest::Find<QRadioButton>(dialog, "16011")->isChecked());
        EXPECT_FALSE(kstest::Find<QCheckBox>(dialog, "16006")->isChecked());
        EXPECT_FALSE(kstest::Find<QCheckBox>(dialog, "16005")->isChecked());
        EXPECT_TRUE(kstest::Find<QCheckBox>(dialog, "11049")->isChecked());
        kstest::SaveScreenshot(dialog, KS_TEST_BINARY_DIR, "gridella_find");

        // By column, any case: "d017" in the Description column.
        kstest::Find<QLineEdit>(dialog, "16004")->setText("d017");
        kstest::Click(dialog, "16001");
        // Of 30 points, Tag012 has the description D017, since 29 - 12 is 17. The found point
        // becomes the page top, so it stands in row 1.
        EXPECT_EQ(12, Top(frame));
        EXPECT_EQ(1, grid->GetRow());
        EXPECT_EQ(2, grid->GetCol());
        // A COLORREF keeps red in its lowest byte, so 255 is pure red, the mark of the cell that
        // was found.
        EXPECT_EQ(COLORREF(255), grid->GetCellBackColorAt(1, 2));
        // Case sensitive: not found, and the message says so.
        kstest::Click(dialog, "16005");
        kstest::Click(dialog, "16001");
        EXPECT_EQ(CString("The text was not found."), m_ui.Texts().back());
        // The second click takes the case option off again; "overflow" below would not match
        // "Overflow" with it.
        kstest::Click(dialog, "16005");
        // Only in a point's properties: the message text.
        kstest::Find<QLineEdit>(dialog, "16004")->setText("overflow");
        kstest::Click(dialog, "16001");
        EXPECT_EQ(20, Top(frame));
        // Column 9 is Message Text. The words are in the record's messages and need not stand in
        // the cell itself.
        EXPECT_EQ(9, grid->GetCol());
        // Only one cell may be marked, so the mark of the search before has to be gone although
        // the window has moved.
        EXPECT_EQ(kGridNoColour, grid->GetCellBackColorAt(1, 2));
        EXPECT_EQ(COLORREF(255), grid->GetCellBackColorAt(1, 9));
        // By rows from the last point's last cell: no wrapping round.
        view->Scroll(CFWGridDlgView::eBottom);
        // From the last cell of the last point there is no next cell, so even an empty text, which
        // matches any cell, is not found.
        grid->SetCol(grid->GetCols() - 1);
        kstest::Click(dialog, "16010");
        kstest::Find<QLineEdit>(dialog, "16004")->setText("");
        const size_t messages = m_ui.Texts().size();
        kstest::Click(dialog, "16001");
        // The message has the same words as the earlier one, so the count is what proves that a
        // new one came.
        EXPECT_EQ(messages + 1, m_ui.Texts().size());
        EXPECT_EQ(CString("The text was not found."), m_ui.Texts().back());
        // Help goes to the host with the dialog's context.
        m_host->ClearLog();
        kstest::Click(dialog, "11050");
        CScriptedHost::ProcessEvents();
        ASSERT_EQ(1, m_host->CountOfMessage(NMLAUNCHHELP));
        EXPECT_EQ(1505, m_host->Messages().back().lParam);
        // An empty text matches the next cell: backwards by rows, the cell before.
        kstest::Click(dialog, "16008");
        EXPECT_EQ(29, Top(frame));
        // The last column is GetCols() - 1, so one cell back is GetCols() - 2, still on the last
        // point.
        EXPECT_EQ(grid->GetCols() - 2, grid->GetCol());
        // Closes the dialog, which lets the command that opened it return.
        kstest::Click(dialog, "16016");
    });
    frame->GetCommand(GridCommand::Find)->trigger();
    // Shows that the callback ran; without it, a dialog that never came would pass with none of
    // the checks made.
    EXPECT_TRUE(opened);
    // Closing the dialog takes the red mark away.
    EXPECT_EQ(kGridNoColour, grid->GetCellBackColorAt(1, grid->GetCols() - 2));
}

TEST_F(GridViewTest, SortOrdersTheRowsAndTheSaveKeepsEveryPoint)
{
    WritePoints(40);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CPointStore* store = frame->GetDocument()->GetPointStore();
    // A read-only point: sorting by Read Only (index 5 here) puts it last.
    CKSPointRec* point = nullptr;
    ASSERT_TRUE(store->GetRowPoint(3, point));
    point->m_ReadWriteStatus = 1;
    // The record was changed without the sheet's editing code, so the stored mark and the modified
    // flag are set by hand for the save to take notice.
    store->ClearStoredMark(point->m_TagName, point->m_PanelName);
    frame->GetDocument()->SetModifiedFlag();

    const auto sortBy = [&](int index) {
        kstest::WhenModal([&](QWidget* modal) {
            auto* list = kstest::Find<QComboBox>(modal, "11048");
            ASSERT_NE(nullptr, list);
            // The list has the ten data columns and starts with Tag, so index 1 is Description,
            // grid column 2.
            EXPECT_EQ(10, list->count());
            EXPECT_EQ(QString("Tag"), list->itemText(0));
            EXPECT_EQ(0, list->currentIndex());
            if (index == 1)
                kstest::SaveScreenshot(modal, KS_TEST_BINARY_DIR, "gridella_sort");
            list->setCurrentIndex(index);
            // The button named "1" is IDOK, and "2" in the cancelled sort below is IDCANCEL.
            kstest::Click(modal, "1");
        });
        // The trigger comes after the callback is registered, because it does not return until the
        // dialog is closed.
        frame->GetCommand(GridCommand::Sort)->trigger();
    };
    // Description counts down as the tags count up.
    sortBy(1);
    std::vector<std::string> tags = Tags(*store);
    ASSERT_EQ(40u, tags.size());
    // Tag039 has the lowest description, D000, and so comes first.
    EXPECT_EQ("Tag039", tags.front());
    EXPECT_EQ("Tag000", tags.back());
    EXPECT_EQ(CString("Tag039"), Grid(frame)->GetTextMatrix(1, 1));
    EXPECT_EQ(0, Top(frame));
    sortBy(5);
    // Its status is 1 while the other points keep the one they were written with, which puts
    // Tag003 behind them all.
    EXPECT_EQ("Tag003", Tags(*store).back());
    // Cancel sorts nothing.
    tags = Tags(*store);
    m_host->ClearLog();
    kstest::WhenModal([](QWidget* modal) {
        kstest::Click(modal, "11051");
        kstest::Click(modal, "2");
    });
    frame->GetCommand(GridCommand::Sort)->trigger();
    // Help was asked for and the dialog then cancelled; neither may change the order.
    EXPECT_EQ(tags, Tags(*store));
    CScriptedHost::ProcessEvents();
    ASSERT_EQ(1, m_host->CountOfMessage(NMLAUNCHHELP));
    EXPECT_EQ(1506, m_host->Messages().back().lParam);

    m_host->Notify(APPC_SAVE, 0, &m_record);
    EXPECT_EQ(1, m_host->CountOf(APPN_SAVED));
    // All 40 points are still there, so saving rows in a new order loses none of them.
    EXPECT_EQ(40u, Stored().size());
}

TEST_F(GridViewTest, ThePrintedPagesAndThePreview)
{
    WritePoints(150);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CFWGridDlgView* view = View(frame);
    const std::string pdf = m_dir + "/points.pdf";
    long pages = 0;
    CString error;
    ASSERT_TRUE(PrintGridToPdf(*view->GetSheet(), *frame->GetDocument(), pdf.c_str(), error, &pages))
        << error.GetString();
    EXPECT_GT(frame->GetDocument()->m_nCharsPerPrintLine, 60);
    // At least two pages are needed, or the check that the second one has no header would mean
    // nothing.
    ASSERT_GE(pages, 2);
    // Where the search for the tools prints nothing, the checks on the contents of the PDF are
    // skipped and the page count from the printing stands alone.
    if (!Shell("command -v pdftotext pdfinfo").empty()) {
        const std::string info = Shell("pdfinfo '" + pdf + "'");
        const size_t at = info.find("Pages:");
        ASSERT_NE(std::string::npos, at) << info;
        // The number starts six characters on, behind "Pages:", and stol passes over the blanks
        // before it.
        EXPECT_EQ(pages, std::stol(info.substr(at + 6))) << info;
        const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
        EXPECT_NE(std::string::npos, text.find("Panel")) << text;
        EXPECT_NE(std::string::npos, text.find("Line1"));
        EXPECT_TRUE(WordsInOrderOnOneLine(
            text, {"Point", "Type", "Address", "B/L", "R/W", "Scale", "Order", "MsgTxt", "Action"}))
            << text.substr(0, 600);
        // The words have to stand on one line in this order, so the four dashes are the point's
        // last unused columns.
        EXPECT_TRUE(WordsInOrderOnOneLine(text, {"Tag077", "U16", "R/W", "-", "-", "-", "-"}));
        // Every point once: the pages show separate bands of one listing.
        for (long i = 0; i < 150; ++i) {
            const std::string tag = TagName(i).GetString();
            // The first place is kept, so that the second search can start one character later.
            // All tags have three digits, so none is part of another.
            const size_t at = text.find(tag);
            EXPECT_NE(std::string::npos, at) << tag;
            EXPECT_EQ(std::string::npos, text.find(tag, at + 1)) << tag;
        }
        // The header stands on the first page only.
        const std::string second = Shell("pdftotext -layout -f 2 -l 2 '" + pdf + "' -");
        EXPECT_EQ(std::string::npos, second.find("Panel"));
    }

    // Print: the print dialog, then the pages into the file it names (without a
    // printer, "Points.pdf" in the current folder).
    const QString printed = QString::fromStdString(m_dir + "/Points.pdf");
    // Remembered because a print without a printer writes into the current folder, which is moved
    // to the test's own folder for the command.
    const QString folder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(m_dir));
    m_host->ClearLog();
    kstest::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(nullptr, dialog);
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
        dialog->accept();
    });
    frame->GetCommand(GridCommand::Print)->trigger();
    // Restored right after the command and before the checks, so that a failed one cannot leave
    // the process in the wrong folder.
    QDir::setCurrent(folder);
    EXPECT_TRUE(QFileInfo(printed).size() > 0);
    EXPECT_EQ(1, m_host->CountOfMessage(PRINTPREVIEW));
    // Printing tells the host 0 only; the preview further down sends 1 when it opens and 0 when it
    // is closed.
    EXPECT_EQ(WPARAM(0), m_host->Messages().back().wParam);
    if (!Shell("command -v pdfinfo").empty()) {
        const std::string info = Shell("pdfinfo '" + printed.toStdString() + "'");
        EXPECT_NE(std::string::npos, info.find("Pages:")) << info;
        // The file printed by the command has to have as many pages as the one written directly.
        EXPECT_EQ(pages, std::stol(info.substr(info.find("Pages:") + 6)));
    }

    m_host->ClearLog();
    frame->GetCommand(GridCommand::PrintPreview)->trigger();
    // The command returns with the preview still open, unlike the print dialog, so the window is
    // found by its object name and not through a modal callback.
    auto* preview = frame->findChild<QPrintPreviewDialog*>("32785");
    ASSERT_NE(nullptr, preview);
    // The flag stays set for as long as the preview is open and is cleared after it closes.
    EXPECT_TRUE(frame->GetDocument()->m_bPrinting);
    EXPECT_EQ(1, m_host->CountOfMessage(PRINTPREVIEW));
    EXPECT_EQ(WPARAM(1), m_host->Messages().back().wParam);
    preview->resize(900, 700);
    // Gives the preview time to paint its pages before the screenshot.
    QTest::qWait(50);
    kstest::SaveScreenshot(preview, KS_TEST_BINARY_DIR, "gridella_print_preview");
    preview->reject();
    CScriptedHost::ProcessEvents();
    EXPECT_FALSE(frame->GetDocument()->m_bPrinting);
    EXPECT_EQ(WPARAM(0), m_host->Messages().back().wParam);
}

TEST_F(GridViewTest, InPlaceEditingAndCellSheetsThroughTheGrid)
{
    WritePoints(3);
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    CFWGridDlgView* view = View(frame);
    CGridWidget* grid = Grid(frame);
    CInPlaceEditing* editing = view->GetEditing();
    ASSERT_NE(nullptr, editing);
    CPointStore* store = frame->GetDocument()->GetPointStore();
    // Store index 0 is grid row 1 while the page top is 0; the record is fetched anew for each
    // check.
    const auto point = [store](int index) {
        CKSPointRec* p = nullptr;
        store->GetRowPoint(index, p);
        return p;
    };
    // The key goes to the edit and not to the grid. The events run afterwards let it close before
    // the caller asks for it again.
    const auto finish = [&](Qt::Key key) {
        ASSERT_NE(nullptr, editing->GetEdit());
        QTest::keyClick(editing->GetEdit(), key);
        QApplication::processEvents();
    };

    // Typing into a Description cell opens the edit over the cell; Enter commits.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 2).center());
    m_host->ClearLog();
    // The first key typed replaces the cell's text, so the edit starts with "x" and not with the
    // old description.
    QTest::keyClick(grid, Qt::Key_X);
    CInPlaceEdit* edit = editing->GetEdit();
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(QString("x"), edit->text());
    EXPECT_EQ(view, edit->parentWidget());
    // The edit is a child of the view, so the cell's rectangle has to be moved by the grid's own
    // position. The list further down is a child of the grid and needs no such shift.
    EXPECT_EQ(grid->CellRect(1, 2).translated(grid->pos()), edit->geometry());
    // Paging would take the cell from under the open edit, so the scroll bar is off until the edit
    // closes.
    EXPECT_FALSE(view->GetScrollBar()->isEnabled());
    // The frame's commands wait while the edit is open.
    frame->GetCommand(GridCommand::Sort)->trigger();
    // No callback waits for a dialog here, so a Sort that did run would have held the test at its
    // trigger.
    EXPECT_EQ(0u, m_ui.Texts().size());
    QTest::keyClicks(edit, "yz");
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_inplace_edit");
    finish(Qt::Key_Return);
    EXPECT_EQ(nullptr, editing->GetEdit());
    EXPECT_STREQ("xyz", point(0)->m_Description);
    EXPECT_EQ(CString("xyz"), grid->GetTextMatrix(1, 2));
    EXPECT_TRUE(view->GetScrollBar()->isEnabled());
    EXPECT_EQ(1, m_host->CountOf(APPN_MODIFIED));

    // F2 edits the cell's own text; Escape leaves it as it was.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 2).center());
    // Unlike a typed letter, F2 opens the edit with the text that is there, which the next check
    // reads as D001.
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(nullptr, editing->GetEdit());
    EXPECT_EQ(QString("D001"), editing->GetEdit()->text());
    QTest::keyClicks(editing->GetEdit(), "!!");
    finish(Qt::Key_Escape);
    // The two marks typed were dropped: neither the record nor the grid may show them after
    // Escape.
    EXPECT_STREQ("D001", point(1)->m_Description);
    EXPECT_EQ(CString("D001"), grid->GetTextMatrix(2, 2));

    // A list cell: entering it opens the list over it; a choice goes into the point.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 3).center());
    CInPlaceCombo* list = editing->GetList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(grid, list->parentWidget());
    EXPECT_EQ(QString("16 bit Unsigned"), list->currentText());
    kstest::SaveScreenshot(m_host->Area(), KS_TEST_BINARY_DIR, "gridella_grid_inplace_list");
    // The list's signal is emitted as a person's choice would; entry 2 is "16 bit Signed" and goes
    // into the record at once.
    emit list->activated(2);
    EXPECT_EQ(CKSPointRec::e16Signed, point(0)->m_DataType);
    EXPECT_EQ(CString("16 bit Signed"), grid->GetTextMatrix(1, 3));
    // Leaving the cell closes it; the read-only switch greys a list and refuses typing.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 2).center());
    EXPECT_EQ(nullptr, editing->GetList());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 3).center());
    ASSERT_NE(nullptr, editing->GetList());
    m_host->Notify(APPC_SETACCESS, APPA_READONLY, &m_record);
    // The list was open before the switch, so the change of access has to reach it and not only
    // lists opened later.
    EXPECT_FALSE(editing->GetList()->isEnabled());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 2).center());
    QTest::keyClick(grid, Qt::Key_Q);
    // With read-only set, a typed letter opens no edit at all.
    EXPECT_EQ(nullptr, editing->GetEdit());
    m_host->Notify(APPC_SETACCESS, 0, &m_record);

    // F2 outside the text columns opens the cell's property sheet.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 7).center());
    // Column 7 is Scaling, which is not a text column, so the same key leads to the property
    // sheet.
    QTest::keyClick(grid, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_TRUE(view->IsCellSheetOpen());
    CPropertyCell* shown = view->GetCellSheets()->GetShownCell();
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, shown->GetAssociation().GetSheet());
    CKSQtSheet* sheet = shown->GetAssociation().GetSheet()->GetWindow();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(QString("'Tag000'  Scaling Properties"), sheet->windowTitle());
    // Entering another tagged cell moves the open sheet there.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 7).center());
    QApplication::processEvents();
    // Cell and window are fetched again, because moving the sheet may have built a new window.
    shown = view->GetCellSheets()->GetShownCell();
    ASSERT_NE(nullptr, shown);
    sheet = shown->GetAssociation().GetSheet()->GetWindow();
    EXPECT_EQ(QString("'Tag001'  Scaling Properties"), sheet->windowTitle());
    // The sheet is closed with Cancel, so that the closing of the frame below meets an open edit
    // only.
    sheet->GetButton(IDCANCEL)->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->IsCellSheetOpen());

    // The close rule commits an edit still open before it saves.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(3, 2).center());
    QTest::keyClick(grid, Qt::Key_N);
    ASSERT_NE(nullptr, editing->GetEdit());
    // The N that opened the edit is its first letter, so the text is now "new", and no Enter has
    // committed it.
    QTest::keyClicks(editing->GetEdit(), "ew");
    m_ui.QueueAnswer(IDYES);
    frame->GetCommand(GridCommand::Exit)->trigger();
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    // "new" is stored although it was never confirmed in the cell, and D001 shows that the escaped
    // edit left nothing behind.
    EXPECT_EQ((std::vector<std::string>{"Line1/Tag000/Plc1/xyz", "Line1/Tag001/Plc1/D001", "Line1/Tag002/Plc1/new"}),
              Stored());
}

TEST_F(GridViewTest, EmptyCopyPasteAndTheGridsContextMenus)
{
    WritePoints(4);
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CGridWidget* grid = Grid(frame);
    CPointStore* store = frame->GetDocument()->GetPointStore();

    // Copy two rows, paste them below the last: they come as copies with new names.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->CellRect(2, 0).center().y()));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, grid->CellRect(3, 0).center().y()));
    // Two whole rows, points 2 and 3 over all ten columns, so Copy takes points and not single
    // cells.
    EXPECT_EQ((std::vector<long>{2, 3, 1, 10}), Selection(frame));
    frame->GetCommand(GridCommand::Copy)->trigger();
    // Row 5 is the first empty one below the four points.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(5, 1).center());
    EXPECT_TRUE(frame->GetCommand(GridCommand::Paste)->isEnabled());
    m_host->ClearLog();
    frame->GetCommand(GridCommand::Paste)->trigger();
    EXPECT_EQ(6, store->GetCount());
    // Tag001 is still in the sheet, so its copy cannot have the same name and gets the prefix.
    EXPECT_EQ(CString("Copy 1 of Tag001"), grid->GetTextMatrix(5, 1));
    // Two points were pasted, but the host hears of one change.
    EXPECT_EQ(1, m_host->CountOf(APPN_MODIFIED));
    EXPECT_TRUE(frame->GetDocument()->IsModified());

    // The cell menu 11002 and, over the header, the frame's bars menu 16001.
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, grid->CellRect(2, 2).center(),
                             grid->mapToGlobal(grid->CellRect(2, 2).center()));
    // Sent straight to the grid with its own position, so the menu does not depend on where the
    // real pointer is.
    QApplication::sendEvent(grid, &onCell);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(QString("11002"), menu->objectName());
    EXPECT_EQ(2, grid->GetRow());  // the cursor went to the cell under the mouse
    EXPECT_EQ(2, grid->GetCol());
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    // The names are the command ids in menu order; separators have none and were left out above.
    EXPECT_EQ(QStringList({"11009", "11006", "11008", "32772"}), names);
    // Closed before the next event, so that the active popup found then is the new menu and not
    // this one.
    menu->close();
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, QPoint(40, 5), grid->mapToGlobal(QPoint(40, 5)));
    QApplication::sendEvent(grid, &onHeader);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(QString("16001"), menu->objectName());
    menu->close();

    // Insert: an empty row at the current row; the window keeps its rows.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(2, 1).center());
    frame->GetCommand(GridCommand::Insert)->trigger();
    EXPECT_EQ(CString(), grid->GetTextMatrix(2, 1));
    EXPECT_EQ(CString("Tag001"), grid->GetTextMatrix(3, 1));
    // The window keeps its 73 rows: a row inserted in the middle pushes the others down and does
    // not lengthen the grid.
    EXPECT_EQ(73, grid->GetRows());
    // The inserted row has no point yet, so the store's count stays at 6.
    EXPECT_EQ(6, store->GetCount());

    // A command's status text reaches the host's status bar; its tool tip is its name.
    m_host->ClearLog();
    frame->GetCommand(GridCommand::Sort)->hover();
    // Hovering is what sends the text, and exactly one message is expected for it.
    ASSERT_EQ(1, m_host->CountOfMessage(CMUPDATESTATUSBAR));
    EXPECT_EQ(CString("Sort the points by a column"), m_host->Messages().back().text);
    EXPECT_EQ(QString("Sort"), frame->GetCommand(GridCommand::Sort)->toolTip());

    // Empty: No keeps everything and tells nobody; Yes clears the sheet.
    m_host->ClearLog();
    m_ui.QueueAnswer(IDNO);
    // Paste and Insert came before, so the flag is cleared by hand; otherwise a No that set it
    // could not be told from one that did not.
    frame->GetDocument()->SetModifiedFlag(FALSE);
    frame->GetCommand(GridCommand::Empty)->trigger();
    EXPECT_EQ(CString("Do you wish to clear all previous configuration?"), m_ui.Texts().back());
    EXPECT_EQ(6, store->GetCount());
    EXPECT_FALSE(frame->GetDocument()->IsModified());
    EXPECT_EQ(0, m_host->CountOf(APPN_MODIFIED));
    m_ui.QueueAnswer(IDYES);
    frame->GetCommand(GridCommand::Empty)->trigger();
    EXPECT_EQ(0, store->GetCount());
    EXPECT_EQ(CString(), grid->GetTextMatrix(1, 1));
    // The header row has to survive the clearing, which empties the point rows only.
    EXPECT_EQ(CString("Tag"), grid->GetTextMatrix(0, 1));
    EXPECT_EQ(1, m_host->CountOf(APPN_MODIFIED));
    m_host->Notify(APPC_SAVE, 0, &m_record);
    // Emptying reaches the database with the save, which removes every stored point of this sheet.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(GridViewTest, AnInvalidSheetIsNotSavedOnClosingAndShowsItsFindings)
{
    WritePoints(2);
    struct : CProtocolInfo {
        // Accepts an empty address and one that starts with "N7:". The error text is filled in
        // either way, so only the answer tells whether the address is good.
        bool ValidateAddress(const char* address, CString& error, int) override
        {
            error = "File type expected";
            return CString(address).IsEmpty() || CString(address).Left(3) == "N7:";
        }
    } protocol;
    // The host hands out this pointer, so the protocol object has to live as long as a sheet may
    // ask for it.
    m_host->answers.protocolInfo = &protocol;
    m_host->answers.protocolName = "Corran";
    QPointer<CFWGridFrame> frame = Open();
    ASSERT_FALSE(frame.isNull());
    CPointStore* store = frame->GetDocument()->GetPointStore();
    CKSPointRec* point = nullptr;
    ASSERT_TRUE(store->GetRowPoint(1, point));
    // "X9" does not start with "N7:", so this one point makes the whole sheet invalid.
    point->m_Address = "X9";
    // The address was written past the editing code, so the point is marked as changed here and
    // the document just below.
    store->ClearStoredMark(point->m_TagName, point->m_PanelName);
    frame->GetDocument()->SetModifiedFlag();

    m_ui.QueueAnswer(IDYES);
    frame->GetCommand(GridCommand::Exit)->trigger();
    CScriptedHost::ProcessEvents();
    ASSERT_FALSE(frame.isNull());  // invalid: the window stays
    CValidationResultsDlg* results = View(frame)->GetValidationResults();
    ASSERT_NE(nullptr, results);
    EXPECT_TRUE(results->isVisible());
    const QString findings = results->GetResults()->toPlainText();
    EXPECT_TRUE(findings.contains("Validation Started")) << findings.toStdString();
    EXPECT_TRUE(findings.contains("Tag001")) << findings.toStdString();
    EXPECT_EQ(0, m_host->CountOf(APPN_CLOSING));
    // The person answered Yes, yet neither a save nor a closing was reported: the findings stop
    // the command before both.
    EXPECT_EQ(0, m_host->CountOf(APPN_SAVED));

    // Mended, the sheet saves and the window goes.
    point->m_Address = "N7:1";
    m_ui.QueueAnswer(IDYES);
    // The document is still modified after the stopped attempt, so the question comes again and
    // needs the second answer queued above.
    frame->GetCommand(GridCommand::Exit)->trigger();
    CScriptedHost::ProcessEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(APPN_CLOSING, m_host->CallbackCodes().back());
    // The log was not cleared in between, so a count of 1 also shows that the first attempt saved
    // nothing.
    EXPECT_EQ(1, m_host->CountOf(APPN_SAVED));
}

TEST_F(GridViewTest, FillTheSelectionDownwards)
{
    WritePoint("Pump08", "Line1");
    WritePoint("Pump10", "Line1");
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CGridWidget* grid = Grid(frame);
    // The Tag column of the two points and three empty rows below them.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 1).center());
    // Four presses from row 1 reach row 5, three rows below the last point, so the selection
    // covers rows that have no point yet.
    for (int i = 0; i < 4; ++i)
        Key(frame, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<long>{1, 5, 1, 1}), Selection(frame));
    m_host->ClearLog();
    frame->GetCommand(GridCommand::Fill)->trigger();
    // The step comes from the two given tags: 10 - 8 is 2, so the empty rows get 12, 14 and 16
    // with the same text in front.
    EXPECT_EQ((std::vector<std::string>{"Pump08", "Pump10", "Pump12", "Pump14", "Pump16"}),
              Tags(*frame->GetDocument()->GetPointStore()));
    EXPECT_EQ(CString("Pump16"), grid->GetTextMatrix(5, 1));
    // Three new points came from one command, so one modification is reported.
    EXPECT_EQ(1, m_host->CountOf(APPN_MODIFIED));
    m_host->Notify(APPC_SAVE, 0, &m_record);
    EXPECT_EQ(5u, Stored().size());
}

TEST_F(GridViewTest, AnInternalSheetPagesAndFillsWithinItsPanelsLimit)
{
    // Panel type 6 allows 50 internal points.
    for (int i = 0; i < 45; ++i)
        WritePoint(TagName(i), "Line1", KS_INTERNAL_DEVICE);
    // With the internal device as default the sheet is an internal one, which is what brings the
    // point limit in; the check below makes sure of it.
    m_record.defaultDevice = KS_INTERNAL_DEVICE;
    CFWGridFrame* frame = Open();
    ASSERT_NE(nullptr, frame);
    CFWGridDlgView* view = View(frame);
    ASSERT_TRUE(view->GetSheet()->IsInternalSheet());
    const long visible = view->VisibleRows();
    view->Scroll(CFWGridDlgView::eBottom);
    // The end is set by the limit of 50 and not by the 45 points: with 20 visible rows the page
    // top stops at 30. Other sheets let the last point be the page top.
    EXPECT_EQ(50 - visible, Top(frame));
    view->Scroll(CFWGridDlgView::ePageDown);
    // A further page down changes nothing, so the rows past the limit never come into view.
    EXPECT_EQ(50 - visible, Top(frame));

    view->Scroll(CFWGridDlgView::eTop);
    QTest::mouseClick(Grid(frame), Qt::LeftButton, Qt::NoModifier, Grid(frame)->CellRect(1, 1).center());
    // Nine presses from row 1 select points 1 to 10 for the fill.
    for (int i = 0; i < 9; ++i)
        Key(frame, Qt::Key_Down, Qt::ShiftModifier);
    frame->GetCommand(GridCommand::Fill)->trigger();
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(CString("Fill will exceed Internal point limit."), m_ui.Texts().back());
    // The fill is refused as a whole: the count is still 45, so no rows were filled up to the
    // limit first.
    EXPECT_EQ(45, frame->GetDocument()->GetPointStore()->GetCount());
}

}  // namespace
