// Values from outside (the interface, a saved state, an items file) far beyond
// what a panel face shows: the grid, pens and expanded texts are held to their
// bounds, and painting costs what the face costs.
#include "LcdTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Far more than a healthy paint takes, far less than the unbounded paint took.
constexpr qint64 kBoundMs = 5000;

qint64 PaintTime(CLcdCtrl& ctrl, QImage* picture = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    const QImage image = ctrl.Picture();
    if (picture)
        *picture = image;
    return clock.elapsed();
}

TEST(LcdStoredData, ColumnsAndRowsAreHeldToTheGridBounds)
{
    const struct {
        short col, row;
        short heldCol, heldRow;
    } cases[] = {
        {40, 4, 40, 4},
        {32767, 32767, kMaxLcdColumns, kMaxLcdRows},
        {-5, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "x" + std::to_string(c.row));
        auto ctrl = MakeLcd(3);
        ctrl->SetCol(c.col);
        ctrl->SetRow(c.row);
        EXPECT_EQ(ctrl->GetCol(), c.heldCol);
        EXPECT_EQ(ctrl->GetRow(), c.heldRow);
        EXPECT_LT(PaintTime(*ctrl), kBoundMs);
        // A saved state holding the same values is held the same way.
        CLcdCtrl saved;
        saved.SetCol(c.col);
        saved.SetRow(c.row);
        QByteArray state = saved.SaveState();
        auto loaded = MakeLcd(3);
        ASSERT_TRUE(loaded->LoadState(state));
        EXPECT_EQ(loaded->GetCol(), c.heldCol);
        EXPECT_EQ(loaded->GetRow(), c.heldRow);
    }
    // A state written with values beyond the bounds (as a damaged or foreign file holds them).
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4C434443) << quint16(1) << quint16(0) << qint16(32767) << qint16(32767) << qint16(1)
            << QString() << quint32(0) << quint32(0);
    }
    auto loaded = MakeLcd(3);
    ASSERT_TRUE(loaded->LoadState(raw));
    EXPECT_EQ(loaded->GetCol(), kMaxLcdColumns);
    EXPECT_EQ(loaded->GetRow(), kMaxLcdRows);
    EXPECT_LT(PaintTime(*loaded), kBoundMs);
}

TEST(LcdStoredData, ABoxPenIsDrawnAtMostTheBoundWide)
{
    for (short pen : {short(3000), short(30000)}) {
        SCOPED_TRACE(pen);
        auto ctrl = MakeLcd(4);
        ctrl->AddBoxShape(10, 10, 60, 60, pen, 0);
        QImage picture;
        EXPECT_LT(PaintTime(*ctrl, &picture), kBoundMs);
        // The box's top edge is a nib of kMaxPenWidth rows, centred on the edge.
        const CPoint corner = ctrl->DotToScreen({10, 10});
        const int x = ctrl->DotToScreen({35, 10}).x, from = -(kMaxPenWidth - 1) / 2;
        const CRect display = ctrl->DisplayRect();
        const int inside = std::max<int>(corner.y + from, display.top);
        EXPECT_EQ(PixelAt(picture, x, inside), RGB(255, 255, 30));
        if (corner.y + from + kMaxPenWidth < display.bottom)
            EXPECT_NE(PixelAt(picture, x, corner.y + from + kMaxPenWidth), RGB(255, 255, 30));
    }
}

TEST(LcdStoredData, ExpandedTextSizesAreHeldToOneToRow)
{
    const struct {
        short type;
        int expand;
        int held;
    } cases[] = {
        {2, 2, 2}, {2, 32767, 4}, {2, 0, 1}, {2, -7, 1}, {4, 32767, 8}, {5, 32767, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.expand));
        auto ctrl = MakeLcd(c.type);
        ctrl->AddExText(0, 0, c.expand, "Big", 0);
        ASSERT_EQ(ctrl->TextItemCount(), 1);
        EXPECT_EQ(ctrl->TextItem(0)->Size(), c.held);
    }
}

// A long expanded text costs only the characters the display shows.
TEST(LcdStoredData, LongExpandedTextsStopAtTheDisplay)
{
    const CString text(std::string(200000, 'W').c_str());
    for (short type : {short(2), short(4), short(5)}) {
        SCOPED_TRACE(type);
        for (int align : {0, 1, 2}) {
            auto ctrl = MakeLcd(type);
            ctrl->AddExText(0, 0, 32767, text, static_cast<short>(align));
            ctrl->AddExText(-1000000, 3, 2, text, static_cast<short>(align));
            EXPECT_LT(PaintTime(*ctrl), kBoundMs) << align;
        }
    }
}

}  // namespace
