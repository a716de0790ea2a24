// The Windows pixel rules of the canvas.
#include "qtui/PixelCanvas.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kInk = RGB(10, 20, 30);
constexpr COLORREF kPaper = RGB(255, 255, 255);

struct PixelCanvas : ::testing::Test {
    QImage image{20, 20, QImage::Format_RGB32};
    CPixelCanvas canvas{image};
    PixelCanvas() { image.fill(Qt::white); }
    int Count() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += FromQRgb(image.pixel(x, y)) == kInk;
        return n;
    }
    bool Ink(int x, int y) const { return FromQRgb(image.pixel(x, y)) == kInk; }
};

TEST_F(PixelCanvas, FillLeavesOutRightAndBottomEdges)
{
    canvas.FillRect(RECT{2, 3, 6, 8}, kInk);
    EXPECT_EQ(Count(), 4 * 5);
    EXPECT_TRUE(Ink(2, 3));
    EXPECT_TRUE(Ink(5, 7));
    EXPECT_FALSE(Ink(6, 7));
    EXPECT_FALSE(Ink(5, 8));
    canvas.FillRect(RECT{8, 8, 4, 4}, kInk);  // unordered: nothing
    EXPECT_EQ(Count(), 20);
}

TEST_F(PixelCanvas, FrameAndRectangleOutlineTheSamePixels)
{
    canvas.FrameRect(RECT{1, 1, 5, 4}, kInk);
    EXPECT_EQ(Count(), 4 + 4 + 1 + 1);
    EXPECT_TRUE(Ink(4, 3));
    EXPECT_FALSE(Ink(5, 3));
    QImage other(20, 20, QImage::Format_RGB32);
    other.fill(Qt::white);
    CPixelCanvas second(other);
    second.Rectangle(RECT{1, 1, 5, 4}, {kInk, EPenStyle::Solid, 1});
    EXPECT_EQ(other, image);
}

TEST_F(PixelCanvas, LineLeavesOutItsLastPixel)
{
    canvas.Line(0, 0, 5, 0, {kInk, EPenStyle::Solid, 1});
    EXPECT_EQ(Count(), 5);
    EXPECT_FALSE(Ink(5, 0));
    canvas.Line(0, 2, 3, 5, {kInk, EPenStyle::Solid, 1});
    EXPECT_TRUE(Ink(2, 4));
    EXPECT_FALSE(Ink(3, 5));
}

TEST_F(PixelCanvas, DotPenRunsThreeOnThreeOff)
{
    canvas.Line(0, 0, 12, 0, {kInk, EPenStyle::Dot, 1});
    const bool expected[12] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(Ink(x, 0), expected[x]) << x;
}

TEST_F(PixelCanvas, ClipLimitsEveryOperation)
{
    canvas.SetClip(RECT{5, 5, 10, 10});
    canvas.FillRect(RECT{0, 0, 20, 20}, kInk);
    canvas.SetPixel(2, 2, kInk);
    EXPECT_EQ(Count(), 25);
    canvas.RemoveClip();
    canvas.SetPixel(2, 2, kInk);
    EXPECT_EQ(Count(), 26);
}

TEST_F(PixelCanvas, StretchOrDoublesAndTakesRowsBottomUp)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixel(0, 1, qRgb(0, 0, 255));  // the stored bottom row is the picture's top
    image.fill(Qt::black);
    canvas.StretchOr(source, RECT{0, 2, 2, 0}, RECT{4, 4, 8, 8});
    EXPECT_EQ(FromQRgb(image.pixel(4, 4)), RGB(0, 0, 255));
    EXPECT_EQ(FromQRgb(image.pixel(5, 5)), RGB(0, 0, 255));
    EXPECT_EQ(FromQRgb(image.pixel(4, 6)), RGB(0, 0, 0));
    EXPECT_EQ(FromQRgb(image.pixel(6, 4)), RGB(0, 0, 0));
}

}  // namespace
