// The Windows pixel rules of the canvas.
#include "qtui/PixelCanvas.h"
#include "qtui/testing/GuiTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

TEST_F(PixelCanvas, NullPenDrawsNothingAndFillsStopShortOfTheEdges)
{
    const SCanvasPen null{kInk, EPenStyle::Null, 1};
    canvas.Line(0, 0, 10, 0, null);
    canvas.Rectangle(RECT{2, 2, 8, 8}, null);
    EXPECT_EQ(Count(), 0);
    // A null-pen polygon fills its inside only: the square (2,2)-(6,6) covers
    // columns and rows 2 to 5.
    canvas.Polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}}, kInk, null);
    EXPECT_EQ(Count(), 16);
    EXPECT_TRUE(Ink(2, 2) && Ink(5, 5));
    EXPECT_FALSE(Ink(6, 5) || Ink(5, 6));
}

TEST_F(PixelCanvas, PolylineRunsItsPatternOnAcrossSegments)
{
    // Two dotted segments of 4 pixels: the pattern goes on at the corner
    // instead of starting again.
    canvas.Polyline({{0, 0}, {4, 0}, {8, 0}}, {kInk, EPenStyle::Dot, 1});
    const bool expected[8] = {1, 1, 1, 0, 0, 0, 1, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Ink(x, 0), expected[x]) << x;
    EXPECT_FALSE(Ink(8, 0));  // the last point is left out
}

TEST_F(PixelCanvas, RoundRectCutsItsCorners)
{
    const COLORREF fill = RGB(0, 200, 0);
    canvas.RoundRect(RECT{2, 2, 18, 18}, 8, 8, &fill, {kInk, EPenStyle::Solid, 1});
    EXPECT_FALSE(Ink(2, 2));                        // the corner is cut off
    EXPECT_EQ(FromQRgb(image.pixel(2, 2)), kPaper);
    EXPECT_TRUE(Ink(10, 2) && Ink(2, 10) && Ink(17, 10) && Ink(10, 17));  // straight edges
    EXPECT_EQ(FromQRgb(image.pixel(10, 10)), fill);
    EXPECT_EQ(FromQRgb(image.pixel(18, 10)), kPaper);  // right edge outside
    // Without a pen only the fill shows.
    image.fill(Qt::white);
    canvas.RoundRect(RECT{2, 2, 18, 18}, 8, 8, &fill, {kInk, EPenStyle::Null, 1});
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(FromQRgb(image.pixel(10, 2)), fill);
}

TEST_F(PixelCanvas, WidePensAreCentredOnThePath)
{
    canvas.Line(2, 5, 12, 5, {kInk, EPenStyle::Solid, 3});
    EXPECT_TRUE(Ink(2, 4) && Ink(2, 5) && Ink(2, 6) && Ink(11, 6));
    EXPECT_FALSE(Ink(5, 3) || Ink(5, 7));
    // An ellipse's wide outline reaches one pixel outside its rectangle and two
    // inside; its middle keeps the fill.
    image.fill(Qt::white);
    const COLORREF fill = RGB(0, 200, 0);
    canvas.Ellipse(RECT{2, 2, 18, 18}, &fill, SCanvasPen{kInk, EPenStyle::Solid, 3});
    EXPECT_TRUE(Ink(10, 1) && Ink(10, 2) && Ink(10, 3));
    EXPECT_FALSE(Ink(10, 0) || Ink(10, 4));
    EXPECT_EQ(FromQRgb(image.pixel(10, 10)), fill);
    image.fill(Qt::white);
    canvas.Ellipse(RECT{2, 2, 18, 18}, &fill, SCanvasPen{kInk, EPenStyle::Null, 1});
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(FromQRgb(image.pixel(10, 2)), fill);
}

TEST_F(PixelCanvas, HugeFiguresCostOnlyThePicture)
{
    // Sizes come from stored objects (up to 65535 pixels): only the visible
    // pixels may be visited, or a redraw would take minutes.
    const COLORREF fill = RGB(0, 200, 0);
    canvas.Ellipse(RECT{-70000, -70000, 70000, 70000}, &fill, kInk);
    EXPECT_EQ(FromQRgb(image.pixel(10, 10)), fill);
    canvas.RoundRect(RECT{0, 0, 65535, 65535}, 8, 8, nullptr, {kInk, EPenStyle::Solid, 1});
    EXPECT_TRUE(Ink(10, 0) && Ink(0, 10));
    EXPECT_FALSE(Ink(0, 0));
    canvas.Arc(RECT{0, 0, 65535, 65535}, POINT{65535, 0}, POINT{0, 0}, kInk);
}

TEST_F(PixelCanvas, TextIsSharpClippedAndCentred)
{
    kstest::App();
    QImage wide(60, 30, QImage::Format_RGB32);
    wide.fill(Qt::white);
    CPixelCanvas text(wide);
    QFont font;
    font.setPixelSize(20);
    const QSize size = CPixelCanvas::MeasureText(font, "WW");
    EXPECT_GT(size.width(), 10);
    EXPECT_GT(size.height(), 15);
    text.DrawText(RECT{0, 0, 60, 30}, "WW", font, kInk, eTextCenter | eTextVCenter | eTextSingleLine);
    int left = 60, right = -1, inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF c = FromQRgb(wide.pixel(x, y));
            ASSERT_TRUE(c == kInk || c == kPaper) << "a smoothed pixel at " << x << "," << y;
            if (c != kInk)
                continue;
            ++inked;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GT(inked, 0);
    EXPECT_LE(std::abs((left + right + 1) - 60), 3);  // centred within a pixel or so
    // Clipped to its rectangle unless told otherwise.
    wide.fill(Qt::white);
    text.DrawText(RECT{0, 0, 8, 30}, "WW", font, kInk, eTextInternal);
    for (int y = 0; y < 30; ++y)
        for (int x = 8; x < 60; ++x)
            ASSERT_NE(FromQRgb(wide.pixel(x, y)), kInk) << x << "," << y;
    text.DrawText(RECT{0, 0, 8, 30}, "WW", font, kInk, eTextNoClip);
    bool outside = false;
    for (int x = 8; x < 60; ++x)
        outside = outside || FromQRgb(wide.pixel(x, 10)) == kInk || FromQRgb(wide.pixel(x, 5)) == kInk;
    EXPECT_TRUE(outside);
}

// A text longer than any line shows is measured without a layout of it and drawn
// only where it can be seen, at the place the whole text would bring each
// character to: the pixels are the whole text's, wherever the visible part lies.
TEST_F(PixelCanvas, LongTextDrawsWhatCanBeSeenWhereTheWholeTextWould)
{
    kstest::App();
    QString text;
    for (int i = 0; text.size() < 6000; ++i)
        text += QString("Tank %1 level high, check the inlet valve. ").arg(i);
    QFont font;
    font.setPixelSize(13);
    QFont sharp(font);
    sharp.setStyleStrategy(QFont::NoAntialias);
    sharp.setKerning(false);
    const QFontMetrics metrics(sharp);
    EXPECT_NEAR(CPixelCanvas::MeasureText(font, text).width(), metrics.horizontalAdvance(text), 2);
    for (const int left : {0, -5000, -20000, -metrics.horizontalAdvance(text) + 50}) {
        SCOPED_TRACE(left);
        QImage drawn(240, 20, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        CPixelCanvas(drawn).DrawText(RECT{left, 0, 1 << 24, 20}, text, font, kInk, eTextInternal);
        QImage whole(240, 20, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setFont(sharp);
            painter.setPen(QColor(ToQRgb(kInk)));
            painter.drawText(QPoint(left, metrics.ascent()), text);
        }
        int differing = 0, inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                differing += drawn.pixel(x, y) != whole.pixel(x, y);
                inked += FromQRgb(drawn.pixel(x, y)) == kInk;
            }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
