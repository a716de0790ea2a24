// The communications status dialog over a statistics object.
#include "transfer/gui/CommsStatusDlg.h"
#include "qtui/testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// The application object has to exist before any widget is made. The statistics are a member, so
// they outlive the dialogs that the tests create as locals.
class CommsStatusDlgTest : public ::testing::Test {
protected:
    void SetUp() override { kstest::App(); }
    static QString Shown(QWidget* dialog, UINT id) { return kstest::Find<QLabel>(dialog, QString::number(id))->text(); }
    CCommsStats m_stats;
};

// The counters get different values, so a value shown in the wrong control would be noticed. The
// bytes per second are compared with the object's own answer instead of a fixed number.
TEST_F(CommsStatusDlgTest, ShowsEachCounterInItsControl)
{
    m_stats.AddBytesIn(1200);
    m_stats.AddBytesOut(345);
    m_stats.AddBlockExecutionTime(250);
    m_stats.IncrementStandardErrors();
    for (int i = 0; i < 2; ++i)
        m_stats.IncrementCRCErrors();
    for (int i = 0; i < 3; ++i)
        m_stats.IncrementTimeoutErrors();
    for (int i = 0; i < 4; ++i)
        m_stats.IncrementRetryCount();
    CCommsStatusDlg dialog(&m_stats, 5, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Communications Status - Panel 5");
    // The dialog is never shown before this point, so its timer does not run and the refresh is
    // called directly.
    dialog.OnTimer();
    struct Case { UINT id; DWORD expected; };
    const Case cases[] = {
        {CCommsStatusDlg::IDC_BYTES_IN, 1200},
        {CCommsStatusDlg::IDC_BYTES_OUT, 345},
        {CCommsStatusDlg::IDC_BYTES_PER_SECOND, m_stats.GetBytesPerSecond()},
        {CCommsStatusDlg::IDC_TOTAL_TIME, 250},
        {CCommsStatusDlg::IDC_STANDARD_ERRORS, 1},
        {CCommsStatusDlg::IDC_CHECKSUM_ERRORS, 2},
        {CCommsStatusDlg::IDC_TIMEOUT_ERRORS, 3},
        {CCommsStatusDlg::IDC_RETRY_COUNT, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(&dialog, c.id), QString::number(c.expected)) << c.id;
    kstest::SaveScreenshot(&dialog, KS_TEST_BINARY_DIR, "comms_status");
}

TEST_F(CommsStatusDlgTest, CountsPastTwoGibibytesStayPositive)
{
    // 2,147,483,648 + 5 = 2,147,483,653, which a signed 32-bit format would print as -2147483643.
    m_stats.AddBytesIn(0x80000000u);
    m_stats.AddBytesIn(5);
    CCommsStatusDlg dialog(&m_stats, 1, nullptr);
    dialog.OnTimer();
    EXPECT_EQ(Shown(&dialog, CCommsStatusDlg::IDC_BYTES_IN), "2147483653");
}

TEST_F(CommsStatusDlgTest, RefreshesWhileShownAndResetClearsEveryCounter)
{
    CCommsStatusDlg dialog(&m_stats, 2, nullptr);
    // A dialog that was only constructed has no timer yet; show starts it and hide stops it.
    EXPECT_FALSE(dialog.IsRefreshing());
    dialog.show();
    EXPECT_TRUE(dialog.IsRefreshing());
    m_stats.AddBytesOut(77);
    m_stats.IncrementRetryCount();
    // The new count appears only after a tick of the timer, so the test waits for it instead of
    // reading the label at once.
    EXPECT_TRUE(kstest::WaitFor([&] { return Shown(&dialog, CCommsStatusDlg::IDC_BYTES_OUT) == "77"; }));

    // The object name of the Reset button, its control id IDC_RESET as text. The statistics are
    // cleared by the click itself, the labels follow with the next tick.
    kstest::Click(&dialog, "1063");
    EXPECT_EQ(m_stats.GetTotalBytesOut(), 0u);
    EXPECT_TRUE(kstest::WaitFor([&] {
        return Shown(&dialog, CCommsStatusDlg::IDC_BYTES_OUT) == "0" && Shown(&dialog, CCommsStatusDlg::IDC_RETRY_COUNT) == "0";
    }));

    dialog.hide();
    EXPECT_FALSE(dialog.IsRefreshing());
}

TEST_F(CommsStatusDlgTest, OpeningTwiceShowsOneWindowAndCloseOnlyHidesIt)
{
    CCommsStatusWindow holder(&m_stats, 3);
    holder.ShowStatsDlg(nullptr);
    CCommsStatusDlg* first = holder.GetDialog();
    holder.ShowStatsDlg(nullptr);
    EXPECT_EQ(holder.GetDialog(), first);
    // Counted over all top-level widgets, so that a second dialog left open beside the holder's
    // would be found too.
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += qobject_cast<CCommsStatusDlg*>(top) != nullptr;
    EXPECT_EQ(windows, 1);

    // "2" is the object name of the Close button. Escape is tried further down, since it reaches
    // the same hiding without a button.
    kstest::Click(first, "2");
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(holder.GetDialog(), first);  // hidden, not destroyed
    holder.ShowStatsDlg(nullptr);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(holder.GetDialog(), first);
}

}  // namespace
