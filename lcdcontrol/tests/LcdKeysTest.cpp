// KeyUp reports Windows virtual-key codes from one table, on every platform.
#include "LcdKeys.h"
#include "LcdTestSupport.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Only releases are sent, with no press before them, so each report has to come from the release
// alone.
TEST(LcdKeys, KeyUpReportsTheVirtualKeyOfEachKey)
{
    auto ctrl = MakeLcd(4);
    QSignalSpy spy(ctrl.get(), &CLcdCtrl::KeyUp);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        short code;
        short shift;
    } cases[] = {
        {Qt::Key_Left, {}, 0x25, 0},         {Qt::Key_Up, {}, 0x26, 0},
        {Qt::Key_Right, {}, 0x27, 0},        {Qt::Key_Down, {}, 0x28, 0},
        {Qt::Key_Delete, {}, 0x2E, 0},       {Qt::Key_Insert, {}, 0x2D, 0},
        {Qt::Key_Home, {}, 0x24, 0},         {Qt::Key_End, {}, 0x23, 0},
        {Qt::Key_PageUp, {}, 0x21, 0},       {Qt::Key_Return, {}, 0x0D, 0},
        {Qt::Key_Escape, {}, 0x1B, 0},       {Qt::Key_Backspace, {}, 0x08, 0},
        {Qt::Key_A, Qt::ShiftModifier, 0x41, 1}, {Qt::Key_Z, Qt::ControlModifier, 0x5A, 2},
        {Qt::Key_5, Qt::AltModifier, 0x35, 4},   {Qt::Key_F1, {}, 0x70, 0},
        {Qt::Key_F12, {}, 0x7B, 0},          {Qt::Key_7, Qt::KeypadModifier, 0x67, 0},
        {Qt::Key_Left, Qt::KeypadModifier, 0x25, 0}, {Qt::Key_Comma, {}, 0xBC, 0},
    };
    for (const auto& c : cases) {
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        // sendEvent delivers before it returns, so the spy can be read at once.
        QApplication::sendEvent(ctrl.get(), &release);
        ASSERT_EQ(spy.count(), 1) << c.key;
        // Taking the entry out empties the spy, so the count is 1 again for the next key and 0
        // before the unknown one.
        const QList<QVariant> args = spy.takeFirst();
        EXPECT_EQ(args[0].value<short>(), c.code) << c.key;
        EXPECT_EQ(args[1].value<short>(), c.shift) << c.key;
    }
    // A key without a virtual-key code is not reported.
    QKeyEvent unknown(QEvent::KeyRelease, Qt::Key_LaunchMail, Qt::NoModifier);
    QApplication::sendEvent(ctrl.get(), &unknown);
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace
