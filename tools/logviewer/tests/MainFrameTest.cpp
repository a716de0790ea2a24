// The window: rows and columns, "Empty Log", the filter dialog, minimising with and
// without a tray, and a picture of the window for the build folder.
#include "FilterLevelDlg.h"
#include "qtui/QtText.h"
#include "TestSupport.h"
#include "LogDocument.h"
#include "LogView.h"
#include "MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// Creates the application on the first call and returns the same one afterwards. argc and argv are
// static because QApplication keeps referring to them for as long as it lives.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "logviewer_tests";
    static char* argv[] = {name, nullptr};
    // The tests never need a display, however they are started.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends; Qt wants exactly one.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct Sample {
    LONG level;
    const char* application;
    const char* message;
};

// RowsShowTheFiveColumnsAndAPictureIsKept checks rows by position, such as the checksum error at
// row 7, so new samples belong at the end.
const Sample kSamples[] = {
    {3, "vantrel", "Project database C:/Projects/Line4.mdb opened"},
    {3, "Storvik", "Schema version 12 is current"},
    {4, "Dalmire", "Driver Tessfold loaded from the driver folder"},
    {2, "Ferrydock", "Panel 3 did not answer; retry 1 of 3"},
    {3, "Ferrydock", "Panel 3 detected: firmware 4.12, type 7"},
    {5, "Wirekit", "COM3 opened at 38400 baud, 8 data bits, even parity"},
    {3, "Ferrydock", "Download of Database.dat started (412 KB)"},
    {1, "Ferrydock", "Checksum error in block 118; block sent again"},
    {3, "Ferrydock", "Download finished in 00:01:52"},
    {2, "Gridella", "Point PUMP_3_SPEED has no scaling; the raw value is shown"},
    {3, "Vistrel", "Screen 12 \"Boiler overview\" saved"},
};

void AddSamples(CKestrineTracewellDoc& doc)
{
    int second = 0;
    for (const auto& s : kSamples) {
        auto record = std::make_unique<CLogObject>(s.message, s.level, s.application);
        // The records are seven seconds apart, starting at 09:41:00, so row 1 shows 09:41:07
        // whatever the clock says during the test.
        record->SetTime(COleDateTime(2024, 7, 8, 9, 41, 0) + COleDateTimeSpan(0, 0, 0, second++ * 7));
        doc.AddRecord(std::move(record));
    }
}

QString Cell(LogRecordModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// Compares the full text, including the "&" that marks the shortcut letter. Returns null when no
// action matches.
QAction* FindAction(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

}  // namespace

TEST(MainFrame, RowsShowTheFiveColumnsAndAPictureIsKept)
{
    App();
    CKestrineTracewellDoc doc;
    CMainFrame frame(doc, false);
    frame.show();
    AddSamples(doc);
    // New records reach the rows through the event loop, so it has to run before the model is
    // checked.
    QApplication::processEvents();

    LogRecordModel& model = frame.GetView()->GetModel();
    const char* headers[] = {"Date", "Time", "Level", "Application", "Message"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(kSamples)));
    // The day comes before the month: this is 8 July.
    EXPECT_EQ(Cell(model, 0, 0), "08/07/2024");
    EXPECT_EQ(Cell(model, 1, 1), "09:41:07");
    EXPECT_EQ(Cell(model, 7, 2), "1");
    EXPECT_EQ(Cell(model, 7, 3), "Ferrydock");
    EXPECT_EQ(Cell(model, 7, 4), "Checksum error in block 118; block sent again");

    const QString path = QString(KS_TEST_BINARY_DIR) + "/tracewell_window.png";
    EXPECT_TRUE(frame.grab().save(path));
}

TEST(MainFrame, EmptyLogClearsRowsAndLaterRecordsShow)
{
    App();
    CKestrineTracewellDoc doc;
    CMainFrame frame(doc, false);
    AddSamples(doc);
    QApplication::processEvents();
    QAction* empty = FindAction(frame, "&Empty Log");
    ASSERT_NE(empty, nullptr);
    empty->trigger();
    // Checked without running the event loop: the rows have to be gone as soon as the action
    // returns.
    EXPECT_EQ(frame.GetView()->GetModel().rowCount(), 0);
    doc.AddRecord(std::make_unique<CLogObject>("after", 3, "tester"));
    QApplication::processEvents();
    EXPECT_EQ(frame.GetView()->GetModel().rowCount(), 1);
}

TEST(MainFrame, ListKeepsTheNewestRows)
{
    LogRecordModel model;
    std::vector<std::unique_ptr<CLogObject>> records;
    // Ten records more than the list may hold, numbered from 0. The oldest ten, 0 to 9, have to
    // go, which leaves "10" in the first row.
    for (int i = 0; i < LogRecordModel::kMaxRows + 10; ++i)
        records.push_back(std::make_unique<CLogObject>(std::to_string(i).c_str(), 3, "tester"));
    model.AppendRecords(records);
    ASSERT_EQ(model.rowCount(), LogRecordModel::kMaxRows);
    EXPECT_EQ(Cell(model, 0, 4), "10");
    // The records still hold their texts after the first append, so "0" to "4" are added again.
    // Five more old rows go, the first row becomes "15" and the last is "4".
    records.resize(5);
    model.AppendRecords(records);
    EXPECT_EQ(model.rowCount(), LogRecordModel::kMaxRows);
    EXPECT_EQ(Cell(model, 0, 4), "15");
    EXPECT_EQ(Cell(model, LogRecordModel::kMaxRows - 1, 4), "4");
}

TEST(MainFrame, TextsAreShownFromTheirCodePage)
{
    // The bytes are Windows-1252, where 0x80 is the euro sign, 0xB0 the degree sign and 0x93 and
    // 0x94 are curly quotes. The degree literal is split because C is a hex digit and would
    // otherwise be read as part of the escape.
    const struct {
        const char* bytes;
        QString text;
    } cases[] = {
        {"\x80 5", QString::fromUtf8("\u20AC 5")},
        {"25 \xB0" "C", QString::fromUtf8("25 \u00B0C")},
        {"\x93quoted\x94", QString::fromUtf8("\u201Cquoted\u201D")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToQString(c.bytes), c.text);
}

TEST(FilterLevelDlg, ListsFollowTheMaskAndOkGivesItBack)
{
    App();
    const DWORD mask = (1u << 0) | (1u << 4) | (1u << 31);  // levels 1, 5 and 32
    CFilterLevelDlg dialog(mask);
    QListWidget* show = dialog.GetShowList();
    QListWidget* source = dialog.GetSourceList();
    ASSERT_EQ(show->count(), 3);
    EXPECT_EQ(show->item(0)->text(), "Level 01");
    EXPECT_EQ(show->item(1)->text(), "Level 05");
    EXPECT_EQ(show->item(2)->text(), "Level 32");
    // The two lists share the 32 levels between them, so 3 shown leave 29.
    EXPECT_EQ(source->count(), 29);
    dialog.accept();
    EXPECT_EQ(dialog.GetLevelMask(), mask);
}

TEST(FilterLevelDlg, ButtonsMoveLevels)
{
    App();
    // Each case starts again from mask 0x1, with "Level 01" shown and the other 31 in the source
    // list. Row 0 of the source list is therefore "Level 02", and moving it gives bits 0 and 1,
    // mask 0x3.
    const struct {
        const char* button;
        int select;  // row selected in the list the button moves from, -1 none
        int shown;   // entries under "Show Levels" afterwards
        DWORD mask;
    } cases[] = {
        {"Clear", -1, 0, 0},
        {"Add All", -1, 32, 0xFFFFFFFFu},
        {">>>", 0, 2, 0x3},  // "Level 02" joins "Level 01"
        {"<<<", 0, 0, 0},    // "Level 01" leaves
    };
    for (const auto& c : cases) {
        CFilterLevelDlg dialog(0x1);
        // Only "<<<" takes levels out of the shown list, so its selection has to be made there.
        QListWidget* from = QString(c.button) == "<<<" ? dialog.GetShowList() : dialog.GetSourceList();
        if (c.select >= 0)
            from->item(c.select)->setSelected(true);
        QPushButton* button = dialog.GetButton(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        EXPECT_EQ(dialog.GetShowList()->count(), c.shown) << c.button;
        // A level must be in exactly one list. A total other than 32 means that a move lost or
        // doubled an entry.
        EXPECT_EQ(dialog.GetSourceList()->count() + dialog.GetShowList()->count(), 32);
        dialog.accept();
        EXPECT_EQ(dialog.GetLevelMask(), c.mask) << c.button;
    }
}

TEST(FilterLevelDlg, RightClickMovesTheSelection)
{
    App();
    CFilterLevelDlg dialog(0);
    // With mask 0 all 32 levels are in the source list in order, so rows 4 and 9 are levels 5 and
    // 10.
    dialog.GetSourceList()->item(4)->setSelected(true);
    dialog.GetSourceList()->item(9)->setSelected(true);
    // Raises the signal a right click would cause, so the test needs no real mouse event. The
    // selection decides what moves, not the item under the point.
    emit dialog.GetSourceList()->customContextMenuRequested(QPoint(1, 1));
    ASSERT_EQ(dialog.GetShowList()->count(), 2);
    EXPECT_EQ(dialog.GetShowList()->item(0)->text(), "Level 05");
    EXPECT_EQ(dialog.GetShowList()->item(1)->text(), "Level 10");
}

TEST(MainFrame, MinimisingHidesOnlyWhenATrayCanBringItBack)
{
    App();
    const struct {
        bool tray;
        bool hiddenWhenMinimised;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        CKestrineTracewellDoc doc;
        // The second argument tells the frame whether it has a tray. Without one, a hidden window
        // could not be brought back, so minimising has to leave it unhidden.
        CMainFrame frame(doc, c.tray);
        frame.show();
        QApplication::processEvents();
        frame.showMinimized();
        // Several passes, because handling a change of window state can post further events.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(frame.isHidden(), c.hiddenWhenMinimised) << "tray " << c.tray;
        if (!c.tray)
            continue;
        // Calls the handler directly in place of a click on a tray icon. The window then has to be
        // both visible and no longer minimised; showing it alone would not be enough.
        frame.OnTrayActivated(QSystemTrayIcon::Trigger);
        QApplication::processEvents();
        EXPECT_TRUE(frame.isVisible());
        EXPECT_FALSE(frame.isMinimized());
    }
}

TEST(MainFrame, RecordsFromSendersReachTheListThroughTheEventLoop)
{
    App();
    testsupport::TempFolder logs;
    CKestrineTracewellDoc doc;
    CMainFrame frame(doc, false);
    // Nothing in this test calls Poll. The watcher passed here ties the server's sockets to the Qt
    // event loop, which has to do all the receiving.
    ASSERT_TRUE(doc.StartServer(testsupport::LocalSettings(logs.Path()), frame.SocketWatcher()));
    LogRecordModel& model = frame.GetView()->GetModel();
    // Runs the event loop in slices of up to 20 ms until the condition holds or five seconds have
    // passed, and returns whether it holds at the end.
    auto waitFor = [&](auto done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    {
        testsupport::RawSender first(doc.GetServer()->GetPort());
        testsupport::RawSender second(doc.GetServer()->GetPort());
        first.SendRecord("from the first", 2);
        second.SendRecord("from the second", 4);
        second.Send(testsupport::RecordBytes("Exit Msg", 1, "tester", true));
        ASSERT_TRUE(waitFor([&] { return model.rowCount() == 2; }));
        // The closing record removes the second sender while its socket is still open on this
        // side. The first stays connected until the block ends.
        ASSERT_TRUE(waitFor([&] { return doc.GetServer()->GetSenderCount() == 1; }));
    }
    ASSERT_TRUE(waitFor([&] { return doc.GetServer()->GetSenderCount() == 0; }));
    // Connects after the sender count has fallen to 0, to show that the server goes on listening
    // once everyone has left.
    testsupport::RawSender third(doc.GetServer()->GetPort());
    third.SendRecord("from the third", 3);
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 3; }));
    EXPECT_EQ(Cell(model, 2, 4), "from the third");
}

TEST(MainFrame, LongTextsAreShortenedAndTheListIsBoundedByBytes)
{
    LogRecordModel model;
    const std::string longText(60000, 'm');
    std::vector<std::unique_ptr<CLogObject>> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(std::make_unique<CLogObject>(longText.c_str(), 3, longText.c_str()));
    model.AppendRecords(records);
    const QString shown = Cell(model, 0, 4);
    // A shortened text is kMaxShownText characters followed by the three dots.
    EXPECT_EQ(shown.size(), LogRecordModel::kMaxShownText + 3);
    EXPECT_TRUE(shown.endsWith("..."));

    // Rows of long texts reach the byte bound long before the row bound.
    const std::string wide(LogRecordModel::kMaxShownText, 'w');
    // Eight batches of 5000 make 40000 records. Fewer rows than that at the end, with the byte
    // total within its bound, show that old rows were dropped.
    for (int batch = 0; batch < 8; ++batch) {
        records.clear();
        for (int i = 0; i < 5000; ++i)
            records.push_back(std::make_unique<CLogObject>(wide.c_str(), 3, wide.c_str()));
        // Marks the end of each batch, so that the last row proves rows are dropped from the old
        // end and not from the new one.
        records.back() = std::make_unique<CLogObject>("newest", 3, "tester");
        model.AppendRecords(records);
    }
    EXPECT_LE(model.GetRowBytes(), LogRecordModel::kMaxRowBytes);
    EXPECT_LT(model.rowCount(), 40000);
    EXPECT_EQ(Cell(model, model.rowCount() - 1, 4), "newest");
}

TEST(MainFrame, ListenStateStaysThroughStatusTipsAndTheListFollowsNewRows)
{
    App();
    testsupport::RegistryFolder registry;
    testsupport::TempFolder logs;
    CKestrineTracewellDoc doc;
    CMainFrame frame(doc, false);
    ASSERT_TRUE(doc.StartServer(testsupport::LocalSettings(logs.Path()), frame.SocketWatcher(), frame.ResumeTimer()));
    frame.ShowListenState();
    frame.show();
    const QString state = frame.GetListenText();
    // Only the start of the text is compared, since the port number comes after it.
    EXPECT_TRUE(state.startsWith("Listening on 127.0.0.1 port ")) << state.toStdString();
    // A temporary message covers ordinary status bar text, so the listening state has to be kept
    // where a tip cannot replace it.
    frame.statusBar()->showMessage("Empties the current log");  // a menu item's tip
    QApplication::processEvents();
    EXPECT_EQ(frame.GetListenText(), state);

    CKestrineTracewellView* view = frame.GetView();
    // The event loop has to run after the records are added, so that the rows and the scroll bar's
    // range are up to date when the bar is read.
    auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i)
            doc.AddRecord(std::make_unique<CLogObject>(std::to_string(i).c_str(), 3, "tester"));
        QApplication::processEvents();
    };
    addRows(200);
    QScrollBar* bar = view->verticalScrollBar();
    // Without more rows than fit in the window the bar could not move, and the checks below would
    // pass without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    view->scrollToBottom();
    addRows(50);
    // A list standing at its end moves along with new rows.
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    addRows(50);
    // A list scrolled up stays where it is, so that new records do not pull away the rows being
    // read.
    EXPECT_EQ(bar->value(), 0);
}
