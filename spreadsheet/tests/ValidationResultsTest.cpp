// The validation results window offscreen: its texts and their order through the
// grid view's validation run, Exit and a fresh run, and its layout when resized.
#include "GridellaGuiStrings.h"
#include "SheetFixture.h"
#include "ValidationResultsDlg.h"
#include "qtui/testing/GuiTestSupport.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Runs the validation over a real sheet model with a bare widget as the view. The dialog pointer
// belongs to the fixture and starts null, so a test can tell whether a run opened a window.
class ValidationResultsTest : public SheetModelTest {
protected:
    void SetUp() override
    {
        SheetModelTest::SetUp();
        // Qt needs its application object before the first widget is constructed.
        kstest::App();
        m_view = std::make_unique<QWidget>();
        Open(false);
    }
    void TearDown() override
    {
        // The dialog goes before the view it was opened over, since a Qt parent deletes the
        // children it still has and the unique_ptr would then delete again.
        m_dialog.reset();
        m_view.reset();
        SheetModelTest::TearDown();
    }
    void AddWithAddress(const char* tag, const char* address)
    {
        Add(tag)->SetAddress(address);
    }
    // m_dialog is passed as the owning pointer itself, so a run can create the dialog and a later
    // run finds it again.
    bool Validate() { return ValidatePoints(m_sheet, m_dialog, m_view.get()); }
    // Needs a dialog, so tests check m_dialog or a failed Validate first.
    QString Findings() const { return m_dialog->GetResults()->toPlainText(); }

    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<CValidationResultsDlg> m_dialog;
};

TEST_F(ValidationResultsTest, AnEmptySheetAndASheetWhosePointsPassOpenNothing)
{
    EXPECT_TRUE(Validate());
    EXPECT_EQ(nullptr, m_dialog);
    AddWithAddress("Pump", "N7:1");
    AddWithAddress("Valve", "N7:2");
    EXPECT_TRUE(Validate());
    EXPECT_EQ(nullptr, m_dialog);
}

TEST_F(ValidationResultsTest, TheFindingsInOrderBetweenStartAndEnd)
{
    // X1 and B3 lack the "N7:" prefix FakeProtocol asks for; Valve passes and must leave no line
    // between the two findings.
    AddWithAddress("Pump", "X1");
    AddWithAddress("Valve", "N7:2");
    AddWithAddress("Fan", "B3");
    EXPECT_FALSE(Validate());
    ASSERT_NE(nullptr, m_dialog);
    EXPECT_TRUE(m_dialog->isVisible());
    // Being modeless, the window stays open after Validate has returned.
    EXPECT_FALSE(m_dialog->isModal());
    EXPECT_EQ("Validation Results", m_dialog->windowTitle());
    EXPECT_EQ("Validation Started...\n"
              "Point 'Pump' has an invalid remote address for protocol 'Fakebus'. File type expected\n"
              "Point 'Fan' has an invalid remote address for protocol 'Fakebus'. File type expected\n"
              "Validation Finished.\n",
              Findings());
    QProgressBar* bar = m_dialog->GetProgressBar();
    EXPECT_EQ(QString::number(IDC_VALIDATION_PROGRESS), bar->objectName());
    EXPECT_EQ(0, bar->minimum());
    // One step for each point, passing or not: three points give 3, although only two have
    // findings.
    EXPECT_EQ(3, bar->maximum());
    EXPECT_EQ(3, bar->value());
    kstest::SaveScreenshot(m_dialog.get(), KS_TEST_BINARY_DIR, "validation_results");
}

TEST_F(ValidationResultsTest, ALongFindingWrapsSoItsReasonCanBeRead)
{
    AddWithAddress("A_rather_long_tag_1", "X1 with a long and detailed address text");
    ASSERT_FALSE(Validate());
    ASSERT_NE(nullptr, m_dialog);
    // Lets pending layout and paint events run, so the scroll range and cursor position measured
    // below are final.
    QApplication::processEvents();
    auto* results = m_dialog->GetResults();
    // Nothing lies beyond the right edge: the window never scrolls sideways, and the
    // end of the finding (the driver's reason) lies inside the visible width.
    EXPECT_EQ(0, results->horizontalScrollBar()->maximum());
    // find selects the match and leaves the cursor at its end, so cursorRect measures the last
    // letter of the reason. A null cursor means the text was not found.
    const QTextCursor reason = results->document()->find("File type expected");
    ASSERT_FALSE(reason.isNull());
    EXPECT_LE(results->cursorRect(reason).right(), results->viewport()->width());
    kstest::SaveScreenshot(m_dialog.get(), KS_TEST_BINARY_DIR, "validation_results_wrapped");
}

TEST_F(ValidationResultsTest, ExitThenAFreshRunShowsOnlyTheNewFindings)
{
    AddWithAddress("Pump", "X1");
    ASSERT_FALSE(Validate());
    // Kept only to compare addresses after the second run.
    CValidationResultsDlg* first = m_dialog.get();
    auto* exit = kstest::Find<QPushButton>(m_dialog.get(), QString::number(IDCANCEL));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ("Exit", exit->text());
    exit->click();
    QApplication::processEvents();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->HasWindow());
    // The object outlives its window, but its text is gone.
    EXPECT_EQ("", Findings());

    // Pump is still wrong, so the second run reports it again. Its line must appear once, which
    // shows that nothing of the first run was kept.
    AddWithAddress("Fan", "B3");
    ASSERT_FALSE(Validate());
    EXPECT_EQ(first, m_dialog.get());  // the same object, a new window
    EXPECT_TRUE(m_dialog->HasWindow());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ("Validation Started...\n"
              "Point 'Pump' has an invalid remote address for protocol 'Fakebus'. File type expected\n"
              "Point 'Fan' has an invalid remote address for protocol 'Fakebus'. File type expected\n"
              "Validation Finished.\n",
              Findings());
}

TEST_F(ValidationResultsTest, ResizingKeepsTheButtonInTheCornerAndStretchesTheRest)
{
    // A dialog of its own, without a validation run, as only the geometry matters here.
    CValidationResultsDlg dialog(m_view.get());
    dialog.show();
    QApplication::processEvents();
    QWidget* results = dialog.GetResults();
    QWidget* bar = dialog.GetProgressBar();
    auto* exit = kstest::Find<QPushButton>(&dialog, QString::number(IDCANCEL));
    const QSize buttonSize = exit->size();
    const QRect barBefore = bar->geometry(), resultsBefore = results->geometry();
    // Grows the window first and then shrinks it, so positions must follow the current size in
    // both directions.
    for (QSize size : {QSize(700, 500), QSize(320, 240)}) {
        dialog.resize(size);
        QApplication::processEvents();
        // Had the window refused the size, the expected positions below would be computed from the
        // wrong numbers.
        ASSERT_EQ(size, dialog.size());
        const int cx = size.width(), cy = size.height();
        // The button keeps its size, 10 pixels from both edges: at 700 by 500, a 75 by 23 button
        // would sit at 615, 467.
        EXPECT_EQ(QRect(cx - 10 - buttonSize.width(), cy - 10 - buttonSize.height(), buttonSize.width(),
                        buttonSize.height()),
                  exit->geometry());
        EXPECT_EQ(barBefore.left(), bar->x());
        EXPECT_EQ(barBefore.height(), bar->height());
        // QRect::right() is left + width - 1, so the 1 is added to get the true edge, 690 in a
        // window 700 wide. The same holds for bottom().
        EXPECT_EQ(cx - 10, bar->geometry().right() + 1);
        EXPECT_EQ(exit->y() - 20, bar->geometry().bottom() + 1);
        EXPECT_EQ(resultsBefore.topLeft(), results->pos());
        EXPECT_EQ(cx - 10, results->geometry().right() + 1);
        // Stacked from the bottom up: the bar ends 20 pixels above the button, and the results end
        // 10 above the bar.
        EXPECT_EQ(bar->y() - 10, results->geometry().bottom() + 1);
    }
    // The loop ended at 320 by 240, so the large size is set again for the screenshot.
    dialog.resize(700, 500);
    dialog.AppendText("Validation Started...\r\n");
    dialog.AppendText("Point 'Pump' has an invalid remote address for protocol 'Fakebus'. File type expected\r\n");
    kstest::SaveScreenshot(&dialog, KS_TEST_BINARY_DIR, "validation_results_large");
}

}  // namespace
