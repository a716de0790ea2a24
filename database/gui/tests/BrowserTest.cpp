// The record browser over a project of 40,000 point-shaped records: paging, keys,
// letter search, the selection line, results, the shown "Internal" device, help,
// the host notice and the saved placement.
#include "database/gui/Browse.h"
#include "database/gui/BrowserDlg.h"
#include "database/tests/TestRecord.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/Wnd.h"
#include "qtui/testing/GuiTestSupport.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The tests below rely on record i in name order being PointName(i), so that a selected index can
// be checked against a computed name. Changing this count moves the letter boundaries, the scroll
// shift and the template's contents together.
constexpr long kPoints = 40000;
const char kLetters[] = "ABCDEFGHIJKLMNOPRSTUVWXYZ";  // nothing begins with Q

CString PointName(long i)
{
    CString name;
    // Each of the 25 letters covers 1,600 records: i = 19,200 gives index 12, so M19200 is the
    // first M, and 39,999 gives index 24, the Z. Letters rise with i and the digits are padded, so
    // name order is number order.
    name.Format("%c%05ld", kLetters[(i * 25) / kPoints], i);
    return name;
}

// The database is shared by the whole suite and only read by the tests, while the registry folder
// and the default result array are members and therefore new for every test. Open() is the usual
// way in: it opens a set, hands it to a dialog and shows it.
class BrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kstest::App();
        char pattern[] = "/tmp/ksbrowse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        const std::string path = s_dir + "/points.mdb";
        // Each test runs in its own process: the 40,000 points are written once into
        // a template in the build folder, and every process opens its own copy.
        for (int attempt = 0; attempt < 2 && !s_db; ++attempt) {
            // The first attempt takes the template as it is; the second forces a rebuild, which
            // replaces a template that does not open or does not hold exactly 40,000 records.
            CopyTemplate(path, attempt > 0);
            UINT count = 0;
            if (KSDBConnectToDatabase(s_db, path.c_str()) == KSDB_OK &&
                KSDBCountRecords(s_db, count, RUNTIME_CLASS(CKSTestRec), nullptr) == KSDB_OK && count == kPoints)
                break;
            // The loop runs again only while s_db is null, so the second attempt depends on the
            // disconnect clearing the handle.
            if (s_db)
                KSDBDisconnectFromDatabase(s_db);
        }
        ASSERT_NE(s_db, nullptr);
        InstallRecordBrowser();
    }
    static void WritePoints(const std::string& path)
    {
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, path.c_str()), KSDB_OK);
        KSDBRecordList list;
        // Odd records are in Panel2, and every seventh has the internal device. Record 0 is thus
        // Panel1 with __Internal__, record 1 Panel2 with Drive1, and record 7 Panel2 with
        // __Internal__; the tests expect these very values.
        for (long i = 0; i < kPoints; ++i)
            list.AddTail(new CKSTestRec(PointName(i), i % 2 ? "Panel2" : "Panel1", i % 7 == 0 ? "__Internal__" : "Drive1"));
        // The code is checked only after the records are deleted and the database is closed,
        // because a failed ASSERT returns from the function at once.
        const UINT code = KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr);
        while (!list.IsEmpty())
            delete list.RemoveHead();
        KSDBDisconnectFromDatabase(db);
        ASSERT_EQ(code, KSDB_OK);
    }
    // Under a lock, so that parallel test processes write the template once.
    static void CopyTemplate(const std::string& path, bool rebuild)
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(KS_TEST_BINARY_DIR) / "storvikgui";
        fs::create_directories(folder);
        const fs::path templatePath = folder / "points-40000.mdb";
        // The lock is held on a file of its own, since the template is replaced by a rename and a
        // lock on the old file would not keep out a process that opens the new one.
        const int lock = ::open((folder / "template.lock").c_str(), O_CREAT | O_RDWR, 0600);
        ASSERT_GE(lock, 0);
        ::flock(lock, LOCK_EX);
        if (rebuild || !fs::exists(templatePath)) {
            // The points are written under a name that carries the process id and renamed when
            // complete, so a process that dies halfway never leaves a partial file under the
            // template's name.
            const fs::path scratch = folder / ("points-" + std::to_string(::getpid()) + ".mdb");
            fs::remove(scratch);
            WritePoints(scratch.string());
            fs::rename(scratch, templatePath);
        }
        // copy_file reports an error when its target exists, as it does on the second attempt, so
        // the earlier copy goes first. Removing a file that is not there is no error.
        fs::remove(path);
        fs::copy_file(templatePath, path);
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
    static void TearDownTestSuite()
    {
        KSDBDisconnectFromDatabase(s_db);
        std::filesystem::remove_all(s_dir);
    }
    // Runs before each test body, so a placement or setting stored by one test cannot reach the
    // next.
    void SetUp() override { setenv("KS_REGISTRY_DIR", m_registry.path().toUtf8().constData(), 1); }

    // A dialog over the points in name order, shown.
    std::unique_ptr<CBrowserDlg> Open(CStringArray* result = nullptr, DWORD flags = 0, const char* where = nullptr)
    {
        auto set = std::make_unique<CKSDBSet>(s_db);
        EXPECT_EQ(set->Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, where, "TagName"), KSDB_OK);
        // release() passes the set to the dialog, which deletes it. The dialog also keeps the
        // pointer to the result array, so a caller's array must outlive the dialog.
        auto dialog = std::make_unique<CBrowserDlg>("Points", result ? result : &m_result, set.release(), nullptr, flags);
        dialog->show();
        // Delivers the pending show and resize events, so that the tests count rows on a dialog
        // that has its real size.
        QApplication::processEvents();
        return dialog;
    }
    // value(0) gives an empty text when the line has no columns, where an index would fail.
    static QString Selected(CBrowserDlg& dialog) { return dialog.SelectionTexts().value(0); }

    static std::string s_dir;
    static CDaoDatabase* s_db;
    QTemporaryDir m_registry;
    CStringArray m_result;
};

std::string BrowserTest::s_dir;
CDaoDatabase* BrowserTest::s_db = nullptr;

// Stands in for the main window and notes each message with its lParam. wParam is read as a
// pointer only for the browse notice, and the title is copied during the call, since the sender's
// structure need not last beyond it.
struct RecordingHost : CHostWindow {
    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, lParam});
        if (message == NMABOUTTOBROWSE)
            title = reinterpret_cast<SAboutToBrowseInfo*>(wParam)->m_pszTitle;
        return 0;
    }
    std::vector<std::pair<UINT, LPARAM>> messages;
    CString title;
};

TEST_F(BrowserTest, OpensOnTheFirstPageWithAShiftedScrollRange)
{
    auto dialog = Open();
    CBrowserList* list = dialog->GetBrowseList();
    EXPECT_EQ(kstest::Find<QGroupBox>(dialog.get(), "19003")->title(), "40000 Items");
    EXPECT_EQ(list->Captions(), (QStringList{"Tag Name", "Panel Name", "Device Name"}));
    const int rows = list->RowsPerPage();
    EXPECT_GE(rows, 8);
    EXPECT_EQ(list->View()->rowCount(), rows);  // only one page is ever held
    EXPECT_EQ(list->RowTexts(1), (QStringList{"A00001", "Panel2", "Drive1"}));
    EXPECT_EQ(list->GetShift(), 1);  // 40,000 >> 1 fits the scroll range
    // The bar counts in steps of two records. With 10 rows a page is 5 steps, and the maximum is
    // 20,000 - 4 = 19,996; the max() keeps very short pages from raising it above 20,000.
    EXPECT_EQ(list->ScrollBar()->maximum(), 20000 - std::max(rows / 2 - 1, 0));
    EXPECT_FALSE(list->ScrollBar()->isHidden());
    // Nothing is chosen before the engineer picks a row.
    EXPECT_TRUE(dialog->SelectionTexts().isEmpty() || dialog->SelectionTexts() == QStringList({"", "", ""}));
    EXPECT_TRUE(list->View()->selectedItems().isEmpty());
    // From no selection (-1), Down goes to record 0, whose device is the internal one and is shown
    // by its display text.
    QTest::keyClick(list->View(), Qt::Key_Down);
    EXPECT_EQ(dialog->SelectionTexts(), (QStringList{"A00000", "Panel1", "Internal"}));
    kstest::SaveScreenshot(dialog.get(), KS_TEST_BINARY_DIR, "record_browser");
}

TEST_F(BrowserTest, KeysMoveTheSelectionAndThePageFollows)
{
    auto dialog = Open();
    CBrowserList* list = dialog->GetBrowseList();
    const long rows = list->RowsPerPage();
    struct Step { Qt::Key key; long selected; };
    // Each step starts where the one before ended. Up with nothing selected gives record 0, the
    // second PageUp is capped at 0 instead of going negative, and Down and PageDown stay on the
    // last record.
    const Step steps[] = {
        {Qt::Key_Up, 0},
        {Qt::Key_Down, 1},
        {Qt::Key_PageDown, 1 + rows},
        {Qt::Key_PageUp, 1},
        {Qt::Key_PageUp, 0},
        {Qt::Key_End, kPoints - 1},
        {Qt::Key_Down, kPoints - 1},
        {Qt::Key_PageDown, kPoints - 1},
        {Qt::Key_Up, kPoints - 2},
        {Qt::Key_Home, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(list->View(), step.key);
        SCOPED_TRACE(step.key);
        EXPECT_EQ(list->GetSelected(), step.selected);
        // Whatever the key, the selected record has to lie within the page on show.
        EXPECT_TRUE(list->GetSelected() >= list->GetTop() && list->GetSelected() < list->GetTop() + rows);
        EXPECT_EQ(Selected(*dialog), QString(PointName(step.selected).GetString()));
    }
}

TEST_F(BrowserTest, WheelMovesOneRecordPerNotch)
{
    auto dialog = Open();
    CBrowserList* list = dialog->GetBrowseList();
    QWidget* viewport = list->View()->viewport();
    // A notch is 120 units, negative towards the user. From no selection, three notches down reach
    // records 0, 1 and 2, and one up returns to 1. The events go to the viewport, where a scroll
    // area receives its wheel input.
    for (int delta : {-120, -120, -120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_EQ(list->GetSelected(), 1);
}

TEST_F(BrowserTest, ScrollingNearTheEndShowsAPartlyFilledPage)
{
    auto dialog = Open();
    CBrowserList* list = dialog->GetBrowseList();
    const long rows = list->RowsPerPage();
    QScrollBar* bar = list->ScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // The bar's maximum doubled would fall short of this: with 10 rows, 19,996 gives 39,992. The
    // jump to the end therefore has to go to the last record itself, leaving the other rows blank.
    EXPECT_EQ(list->GetTop(), kPoints - 1);
    EXPECT_EQ(list->RowTexts(0).value(0), QString(PointName(kPoints - 1).GetString()));
    EXPECT_EQ(list->RowTexts(1), (QStringList{"", "", ""}));
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(list->GetTop(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single step moves one record, although one position of the bar stands for two.
    EXPECT_EQ(list->GetTop(), 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // The second step back starts at record 0 and must stay there.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list->GetTop(), 0);
    for (int i = 0; i < 3; ++i)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list->GetTop(), 3 * rows);
    // The thumb moves the page only when it is let go, at twice its position.
    bar->setSliderPosition(10000);
    EXPECT_EQ(list->GetTop(), 3 * rows);
    // Setting the position in code does not release the thumb, so the signal is sent by hand;
    // 10,000 << 1 is 20,000.
    emit bar->sliderReleased();
    EXPECT_EQ(list->GetTop(), 20000);
}

TEST_F(BrowserTest, LetterSearchFindsTheFirstRecordOrLeavesTheSelection)
{
    auto dialog = Open();
    CBrowserList* list = dialog->GetBrowseList();
    // The key is lower case and the names upper case, so the search has to ignore case.
    QTest::keyClicks(list->View(), "m");
    EXPECT_TRUE(Selected(*dialog).startsWith('M')) << Selected(*dialog).toStdString();
    const long atM = list->GetSelected();
    EXPECT_EQ(atM, 19200);  // the first M
    QTest::keyClicks(list->View(), "m");  // the next M on the same page
    EXPECT_EQ(list->GetSelected(), atM + 1);
    QTest::keyClicks(list->View(), "q");  // nothing begins with Q
    EXPECT_EQ(list->GetSelected(), atM + 1);
    EXPECT_FALSE(list->View()->isHidden());
    // The B records start at 1,600, well before the current M, so the search must also find
    // records behind the selection.
    QTest::keyClicks(list->View(), "b");
    EXPECT_TRUE(Selected(*dialog).startsWith('B'));
}

TEST_F(BrowserTest, InternalDeviceIsShownAsInternalAndReturnedAsItsKey)
{
    // The array works both ways: its texts choose the record to start on, and OK replaces them
    // with the chosen keys. Record 7 is the first after 0 with the internal device.
    CStringArray result;
    result.Add("A00007");
    result.Add("Panel2");
    result.Add("__Internal__");
    auto dialog = Open(&result);
    EXPECT_EQ(dialog->GetBrowseList()->GetSelected(), 7);
    EXPECT_EQ(dialog->SelectionTexts(), (QStringList{"A00007", "Panel2", "Internal"}));
    dialog->accept();
    ASSERT_EQ(result.GetSize(), 3);
    // The display text must not leak into the result, because callers use the stored key.
    EXPECT_EQ(result[2], "__Internal__");
    EXPECT_EQ(dialog->m_nResult, KSDB_OK);
}

TEST_F(BrowserTest, BrowseReturnsTheChosenKeysOrLeavesTheCallersValueOnCancel)
{
    RecordingHost host;
    AfxSetMainHostWindow(&host);
    CStringArray result;
    // Only the first key is given, yet the dialog starts on that record and returns all three
    // columns.
    result.Add(PointName(4900));
    // The handler is set up beforehand because KSDBBrowse does not return until its dialog closes.
    // Button "1" is OK and "2" is Cancel.
    kstest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CBrowserDlg*>(modal);
        QTest::keyClick(dialog->GetBrowseList()->View(), Qt::Key_Down);
        kstest::Click(modal, "1");
    });
    EXPECT_EQ(KSDBBrowse(s_db, "Pick a point", result, RUNTIME_CLASS(CKSTestRec), nullptr, "TagName", nullptr, 0), KSDB_OK);
    EXPECT_EQ(result.GetSize(), 3);
    EXPECT_EQ(result[0], PointName(4901));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0].first, NMABOUTTOBROWSE);
    EXPECT_EQ(host.title, "Pick a point");

    // The overload for a single text: End moves the selection away from the starting record, so an
    // unchanged text shows that Cancel wrote nothing back.
    CString single = PointName(6500);
    kstest::WhenModal([](QWidget* modal) {
        QTest::keyClick(qobject_cast<CBrowserDlg*>(modal)->GetBrowseList()->View(), Qt::Key_End);
        kstest::Click(modal, "2");
    });
    EXPECT_EQ(KSDBBrowse(s_db, "Pick", single, RUNTIME_CLASS(CKSTestRec), nullptr, "TagName", nullptr, 0), KSDB_BROWSE_CANCELLED);
    EXPECT_EQ(single, PointName(6500));
    // The host is a local object, so its pointer is withdrawn before it goes out of scope.
    AfxSetMainHostWindow(nullptr);
}

TEST_F(BrowserTest, PrimaryIndexFlagShowsOnlyItsColumns)
{
    CStringArray result;
    auto dialog = Open(&result, KSDB_BROWSE_PRIMARY_ONLY);
    CBrowserList* list = dialog->GetBrowseList();
    EXPECT_EQ(list->Captions(), (QStringList{"Tag Name", "Panel Name"}));
    EXPECT_EQ(list->RowTexts(2), (QStringList{"A00002", "Panel1"}));
    // The first Down selects record 0 and the second record 1, which is in Panel2.
    QTest::keyClick(list->View(), Qt::Key_Down);
    QTest::keyClick(list->View(), Qt::Key_Down);
    dialog->accept();
    ASSERT_EQ(result.GetSize(), 2);
    EXPECT_EQ(result[1], "Panel2");
}

TEST_F(BrowserTest, AnEmptySelectionGivesOneEmptyTextPerColumn)
{
    CStringArray result;
    result.Add("left as it was");
    // No name matches the filter, so the set opens without records. Movement and letter keys must
    // then do nothing, and OK still replaces the old single text with one empty text for each of
    // the three columns.
    auto dialog = Open(&result, 0, "TagName = 'none'");
    EXPECT_EQ(kstest::Find<QGroupBox>(dialog.get(), "19003")->title(), "0 Items");
    EXPECT_TRUE(dialog->GetBrowseList()->ScrollBar()->isHidden());
    QTest::keyClick(dialog->GetBrowseList()->View(), Qt::Key_Down);
    QTest::keyClicks(dialog->GetBrowseList()->View(), "a");
    dialog->accept();
    ASSERT_EQ(result.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result[i], "");
}

TEST_F(BrowserTest, AFailedSetOpenReturnsItsCodeWithoutADialog)
{
    CStringArray result;
    // A null class and a null database each have their own code. No modal handler is set up here,
    // so a dialog that did open would hold up the test.
    EXPECT_EQ(KSDBBrowse(s_db, "Nothing", result, nullptr, nullptr, nullptr, nullptr, 0), KSDB_NULL_RECORD);
    EXPECT_EQ(KSDBBrowse(nullptr, "Nothing", result, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr, nullptr, 0), KSDB_NULL_HANDLE);
}

TEST_F(BrowserTest, HelpFollowsTheSuitesRule)
{
    RecordingHost host;
    AfxSetMainHostWindow(&host);
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    auto dialog = Open();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 1u);
    // 1028 is the dialog's kHelpContext, passed to the host as the lParam.
    EXPECT_EQ(host.messages[0], std::make_pair(NMLAUNCHHELP, LPARAM(1028)));

    // Once this value is stored, F1 shows a message that names the help file, and the host's count
    // stays at one.
    CKSRegAccess().SetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\Kestrine Solutions\\Vantrel\\WINDOWS", "CStartupDg", DWORD(16));
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(host.messages.size(), 1u);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].Find("Vantrel.chm"), -1);
    AfxSetMainHostWindow(nullptr);
}

TEST_F(BrowserTest, PlacementIsKeptBetweenRuns)
{
    {
        auto dialog = Open();
        dialog->setGeometry(40, 50, 600, 420);
        QApplication::processEvents();
        // Cancel keeps the placement as well. The block ends the first dialog before the second
        // one reads the stored edges.
        dialog->reject();
        EXPECT_EQ(dialog->m_nResult, KSDB_BROWSE_CANCELLED);
    }
    auto dialog = Open();
    EXPECT_EQ(dialog->geometry(), QRect(40, 50, 600, 420));
    const long rows = dialog->GetBrowseList()->RowsPerPage();
    dialog->resize(300, 250);  // smaller: fewer rows, the page read again
    QApplication::processEvents();
    EXPECT_LT(dialog->GetBrowseList()->RowsPerPage(), rows);
    EXPECT_EQ(dialog->GetBrowseList()->View()->rowCount(), dialog->GetBrowseList()->RowsPerPage());
    // The request is below the minimum, so the dialog stops at its smallest size instead of
    // following it.
    dialog->resize(100, 100);
    EXPECT_GE(dialog->width(), 176);
    EXPECT_GE(dialog->height(), 173);
}

// OK without choosing a row returns one empty text per column.
TEST_F(BrowserTest, OkWithoutAChoiceReturnsEmptyTexts)
{
    CStringArray result;
    auto dialog = Open(&result);
    // Unlike the test with the empty set, the table has records here; only the selection is
    // missing.
    dialog->accept();
    ASSERT_EQ(result.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result[i], "");
}

// Stored edges from anywhere (a hand-edited registry) never break the sums, and at
// its smallest the browser still shows a row and both buttons whole.
TEST_F(BrowserTest, ExtremeStoredPlacementsAndTheSmallestSize)
{
    // The edges are left, top, right and bottom, stored unsigned but reaching the signed limits.
    // In the first row right minus left is 2,147,483,647 + 2,147,483,648, far beyond an int; the
    // second has its edges reversed; the third starts at -1, which makes the width one more than
    // an int holds.
    const DWORD extremes[][4] = {
        {0x80000000u, 0x80000000u, 0x7FFFFFFFu, 0x7FFFFFFFu},
        {0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x80000000u},
        {0xFFFFFFFFu, 0, 0x7FFFFFFFu, 10},
    };
    for (const auto& values : extremes) {
        CKSRegAccess registry;
        const char* names[] = {"left", "top", "right", "bottom"};
        // All four edges are written again on every pass, since the dialog closed before may have
        // stored its own.
        for (int i = 0; i < 4; ++i)
            registry.SetKeyValue(HKEY_CURRENT_USER, "Software\\KESTRINE SOLUTIONS\\Vantrel\\Browser", names[i], values[i]);
        auto dialog = Open();
        EXPECT_GE(dialog->width(), 176);
        EXPECT_LE(dialog->width(), 100000);
        dialog->reject();
    }
    auto dialog = Open();
    dialog->resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(dialog->GetBrowseList()->RowsPerPage(), 1);
    const QRect client = dialog->rect();
    for (const char* button : {"1", "2"}) {
        // geometry() is relative to the parent, so these comparisons hold only while the buttons
        // and the list are direct children of the dialog.
        const QRect r = kstest::Find<QWidget>(dialog.get(), button)->geometry();
        EXPECT_TRUE(client.contains(r)) << button;
        EXPECT_GE(r.top(), dialog->GetBrowseList()->geometry().bottom()) << button;
    }
    EXPECT_EQ(dialog->GetBrowseList()->View()->rowCount(), dialog->GetBrowseList()->RowsPerPage());
    // At its smallest the list still shows one whole row under its header.
    const QTableWidget* view = dialog->GetBrowseList()->View();
    ASSERT_GE(view->rowCount(), 1);
    // The viewport starts below the header, so the first row's position plus its height is the
    // space that one whole row needs.
    EXPECT_GE(view->viewport()->height(), view->rowViewportPosition(0) + view->rowHeight(0))
        << "viewport " << view->viewport()->height() << " px, row " << view->rowHeight(0) << " px";
    kstest::SaveScreenshot(dialog.get(), KS_TEST_BINARY_DIR, "record_browser_smallest");
}

}  // namespace

namespace {

TEST_F(BrowserTest, AFailedPageReadEndsTheDialogWithItsCode)
{
    // This test drops its table, so it works on a database of its own and leaves the shared one
    // alone. The file lies in the suite's folder and is removed with it.
    const std::string path = s_dir + "/lost.mdb";
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBCreateDatabase(db, path.c_str()), KSDB_OK);
    KSDBRecordList list;
    // There must be more records than one page shows, so that End needs a page that has not been
    // read yet.
    for (int i = 0; i < 200; ++i)
        list.AddTail(new CKSTestRec(PointName(i), "Panel1", "Drive1"));
    ASSERT_EQ(KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr), KSDB_OK);
    while (!list.IsEmpty())
        delete list.RemoveHead();

    CStringArray result;
    result.Add("kept");
    auto set = std::make_unique<CKSDBSet>(db);
    ASSERT_EQ(set->Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
    auto dialog = std::make_unique<CBrowserDlg>("Points", &result, set.release(), nullptr, 0);
    dialog->show();
    // The table goes after the first page has been shown, so opening succeeds and the next page
    // read is the one that fails.
    ASSERT_EQ(KSDBExecuteSQL(db, "DROP TABLE CKSTestRec", 0), KSDB_OK);
    QTest::keyClick(dialog->GetBrowseList()->View(), Qt::Key_End);
    // The result has to be the read's own code, which differs from both a normal OK and a cancel
    // by the engineer.
    EXPECT_NE(dialog->m_nResult, KSDB_OK);
    EXPECT_NE(dialog->m_nResult, KSDB_BROWSE_CANCELLED);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(result.GetSize(), 1);
    // An end by error must leave the caller's array as it was.
    EXPECT_EQ(result[0], "kept");
    // The dialog owns the set that is open on this database, so it has to go before the
    // disconnect.
    dialog.reset();
    KSDBDisconnectFromDatabase(db);
}

}  // namespace
