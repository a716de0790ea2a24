// The drawings of ToolIcons.h: lines, shapes and a few colours on a 23 x 23
// ground, each picture a handful of painter calls.
#include "ToolIcons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Paints small pictures from vector shapes on first request and keeps them for later callers.
// CommandIcon looks up a command's picture and asks ToolIcon, which serves the stored icon or has
// DrawIcon make a transparent pixmap and hand a painter to Draw. Draw sets a thin ink pen and no
// brush, then one case paints the picture, often through the shape helpers. Helpers and cases
// mostly leave their pen and brush changes in the painter, so the order of calls decides the
// colours, and later shapes cover earlier ones.
const QColor kInk(0, 0, 96);
const QColor kFill(80, 140, 220);
const QColor kPaper(255, 255, 255);
const QColor kGrey(160, 160, 160);
const QColor kRed(200, 30, 30);
const QColor kGreen(0, 150, 0);
const QColor kYellow(250, 210, 40);

QPolygonF Points(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

// Filled boxes, each in its colour, drawn in order.
void Boxes(QPainter& p, std::initializer_list<std::pair<QColor, QRectF>> boxes)
{
    for (const auto& [colour, box] : boxes) {
        p.setBrush(colour);
        p.drawRect(box);
    }
}

// An arrow head at `to`, pointing away from `from`.
void ArrowHead(QPainter& p, QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Two equal points give no direction, and the division below would be by zero.
    if (length == 0)
        return;
    // u runs along the arrow and n across it. For (17, 3) to (17, 19), u is (0, 1) and n is (-1,
    // 0), so the head has its tip at (17, 19) and its back corners at (14, 15) and (20, 15).
    const QPointF u = d / length, n(-u.y(), u.x());
    p.save();
    // The head is filled in the pen's colour; save and restore keep that brush from filling shapes
    // drawn after it.
    p.setBrush(p.pen().color());
    p.drawPolygon(Points({to, to - 4 * u + 3 * n, to - 4 * u - 3 * n}));
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, bool both = false)
{
    p.drawLine(from, to);
    ArrowHead(p, from, to);
    if (both)
        ArrowHead(p, to, from);
}

// A sheet of paper with its corner folded.
void Page(QPainter& p, const QRectF& r)
{
    p.setBrush(kPaper);
    p.drawPolygon(Points({r.topLeft(), QPointF(r.right() - 4, r.top()), QPointF(r.right(), r.top() + 4), r.bottomRight(),
                          r.bottomLeft()}));
}

// Text lines on a page or in a field.
void Lines(QPainter& p, double left, double top, double width, int count, double step = 3)
{
    // Every second line is 3 shorter, like a ragged margin: width 6 and count 3 from x = 11 give
    // right ends at 17, 14 and 17.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(left + width - (i % 2) * 3, top + i * step));
}

void Picture(QPainter& p, const QRectF& r)
{
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(kYellow);
    // The sun keeps its size and its distance from the corner, while the hill scales with the
    // frame. In the 18 x 14 picture at (2, 4) the sun is at (16, 8) and the peak at (9.2, 10.3).
    p.drawEllipse(QPointF(r.right() - 4, r.top() + 4), 2, 2);
    p.setBrush(kGreen);
    p.drawPolygon(Points({r.bottomLeft(), QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45),
                          QPointF(r.left() + r.width() * 0.65, r.bottom() - 3), r.bottomRight()}));
}

void Printer(QPainter& p)
{
    // Back to front: the body covers the foot of the upper sheet, and the lower sheet then covers
    // the front of the body.
    Page(p, QRectF(6, 2, 11, 8));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(2, 9, 19, 8), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 14, 11, 6));
    p.setPen(QPen(kGreen, 1));
    p.drawPoint(QPointF(18, 11));
}

void Magnifier(QPainter& p, QPointF centre, double radius)
{
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kInk, 2.5));
    // 0.7 is about the cosine of 45 degrees, so the handle starts on the rim. For centre (9, 9)
    // and radius 6 it runs from 13.2 to 20.4 in both directions; the thick pen stays set.
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.9, radius * 1.9));
}

// A group's boxes and the guide lines they keep to: the alignment pictures
// (solid where the edges meet, dashed where sizes or centres agree).
void GroupPicture(QPainter& p, std::initializer_list<QRectF> boxes, std::initializer_list<QLineF> guides,
                  Qt::PenStyle style = Qt::DashLine)
{
    p.setBrush(kFill);
    for (const QRectF& box : boxes)
        p.drawRect(box);
    // Changed only after the boxes, which keep the caller's pen; the guides come last so that they
    // lie over the edges they mark.
    p.setPen(QPen(kRed, style == Qt::SolidLine ? 1.5 : 1, style));
    for (const QLineF& guide : guides)
        p.drawLine(guide);
}

void Draw(QPainter& p, EToolIcon icon)
{
    // Each picture starts from this state, and a case has to set again whatever it changed for an
    // earlier shape. A value without a case draws nothing.
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case EToolIcon::New: Page(p, QRectF(5, 2, 13, 18)); break;
    case EToolIcon::Open:
        p.setBrush(kYellow);
        p.drawPolygon(Points({{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 18}, {2, 18}}));
        p.setBrush(QColor(255, 235, 140));
        p.drawPolygon(Points({{2, 18}, {6, 11}, {21, 11}, {18, 18}}));
        break;
    case EToolIcon::Save: Boxes(p, {{kFill, {3, 3, 16, 16}}, {kPaper, {6, 3, 10, 6}}, {kGrey, {7, 12, 8, 7}}}); break;
    case EToolIcon::Cut:
        p.drawEllipse(QPointF(7, 16), 3, 3);
        p.drawEllipse(QPointF(15, 16), 3, 3);
        p.drawLine(QPointF(9, 14), QPointF(16, 3));
        p.drawLine(QPointF(13, 14), QPointF(6, 3));
        break;
    case EToolIcon::Copy:
        Page(p, QRectF(3, 2, 10, 13));
        Page(p, QRectF(9, 7, 10, 13));
        Lines(p, 11, 11, 6, 3);
        break;
    case EToolIcon::Paste:
        p.setBrush(QColor(190, 140, 80));
        p.drawRoundedRect(QRectF(3, 4, 14, 17), 1, 1);
        p.setBrush(kGrey);
        p.drawRect(QRectF(7, 2, 6, 4));
        Page(p, QRectF(9, 9, 11, 12));
        break;
    case EToolIcon::Delete:
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
        break;
    case EToolIcon::Insert:
        for (int row = 0; row < 3; ++row)
            p.drawRect(QRectF(2, 3 + row * 6, 12, 5));
        p.setPen(QPen(kGreen, 2.5));
        p.drawLine(QPointF(18, 6), QPointF(18, 16));
        p.drawLine(QPointF(13, 11), QPointF(22, 11));
        break;
    case EToolIcon::Fill:
        for (int row = 0; row < 3; ++row)
            p.drawRect(QRectF(3, 2 + row * 6, 9, 5));
        p.setPen(QPen(kGreen, 1.5));
        Arrow(p, QPointF(17, 3), QPointF(17, 19));
        break;
    case EToolIcon::Find: Magnifier(p, QPointF(9, 9), 6); break;
    case EToolIcon::Sort:
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(3, 4 + i * 5), QPointF(6 + i * 3, 4 + i * 5));
        p.setPen(QPen(kRed, 1.5));
        Arrow(p, QPointF(18, 3), QPointF(18, 19));
        break;
    case EToolIcon::Print: Printer(p); break;
    case EToolIcon::PrintPreview:
        Page(p, QRectF(3, 2, 13, 18));
        Lines(p, 5, 6, 8, 4);
        p.setPen(QPen(kInk, 1));
        Magnifier(p, QPointF(13, 12), 4);
        break;
    case EToolIcon::Help:
        p.setBrush(kFill);
        p.drawEllipse(QPointF(11, 11), 9, 9);
        p.setPen(QPen(kPaper, 2));
        // Angles count in sixteenths of a degree, counter-clockwise from three o'clock. Starting
        // at the bottom and going 270 degrees leaves the lower left quarter open, and the stem
        // starts at (11, 11), where the arc begins.
        p.drawArc(QRectF(8, 5, 6, 6), -90 * 16, 270 * 16);
        p.drawLine(QPointF(11, 11), QPointF(11, 13));
        p.drawPoint(QPointF(11, 16));
        break;
    case EToolIcon::Text:
        // A type face's upright with its serifs, in a text frame.
        p.setPen(QPen(kGrey, 1, Qt::DotLine));
        p.drawRect(QRectF(2, 2, 18, 18));
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(6, 6), QPointF(16, 6));
        p.drawLine(QPointF(11, 6), QPointF(11, 17));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(8, 17), QPointF(14, 17));
        break;
    case EToolIcon::PointValue:
        p.setBrush(QColor(20, 60, 30));
        p.drawRect(QRectF(2, 6, 18, 10));
        p.setPen(QPen(QColor(120, 255, 120), 1.5));
        for (int digit = 0; digit < 3; ++digit) {
            const double x = 4.5 + digit * 5.5;
            p.drawPolyline(Points({{x, 8.5}, {x + 3, 8.5}, {x + 3, 13.5}, {x, 13.5}, {x, 8.5}}));
        }
        break;
    case EToolIcon::Picture: Picture(p, QRectF(2, 4, 18, 14)); break;
    case EToolIcon::TwoPictures:
        Picture(p, QRectF(2, 2, 13, 10));
        Picture(p, QRectF(7, 9, 13, 10));
        break;
    case EToolIcon::ManyPictures:
        Picture(p, QRectF(1, 1, 12, 9));
        Picture(p, QRectF(5, 6, 12, 9));
        Picture(p, QRectF(9, 11, 12, 9));
        break;
    case EToolIcon::Thumbnail:
        p.setPen(QPen(kGrey, 1, Qt::DashLine));
        p.drawRect(QRectF(2, 2, 18, 18));
        p.setPen(QPen(kInk, 1));
        Picture(p, QRectF(9, 11, 10, 8));
        break;
    // The braces give the path its own scope: without them the later case labels would jump over
    // its initialisation, which C++ rejects.
    case EToolIcon::Trend: {
        QPainterPath wave(QPointF(3, 14));
        wave.cubicTo(7, 2, 11, 22, 19, 8);
        // The brush is still empty here, so the curve is only stroked; a brush would fill the area
        // between it and its chord.
        p.drawPath(wave);
        p.drawLine(3, 19, 19, 19);
        p.drawLine(3, 3, 3, 19);
        break;
    }
    case EToolIcon::Meter:
        p.setBrush(kPaper);
        p.drawPie(QRectF(2, 5, 18, 18), 0, 180 * 16);
        p.setPen(QPen(kRed, 1.5));
        p.drawLine(QPointF(11, 14), QPointF(16, 8));
        break;
    case EToolIcon::LogList:
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 3, 18, 16));
        for (int row = 0; row < 4; ++row) {
            p.setPen(QPen(row == 1 ? kRed : kGreen, 2));
            p.drawPoint(QPointF(5, 6.5 + row * 3.5));
            p.setPen(QPen(kInk, 1));
            p.drawLine(QPointF(8, 6.5 + row * 3.5), QPointF(17, 6.5 + row * 3.5));
        }
        break;
    case EToolIcon::Web:
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QPointF(11, 11), 9, 9);
        p.drawEllipse(QPointF(11, 11), 4, 9);
        p.drawLine(QPointF(2, 11), QPointF(20, 11));
        p.drawLine(QPointF(4, 6), QPointF(18, 6));
        p.drawLine(QPointF(4, 16), QPointF(18, 16));
        break;
    case EToolIcon::Button:
        p.setBrush(QColor(200, 200, 200));
        p.drawRoundedRect(QRectF(2, 6, 18, 11), 2, 2);
        p.setPen(kPaper);
        p.drawLine(QPointF(4, 8), QPointF(17, 8));
        break;
    case EToolIcon::BarGraph:
        p.setBrush(kFill);
        // Top plus height is 19 for each bar, which gives them one base line: 10 + 9, 5 + 14 and
        // 13 + 6.
        p.drawRect(4, 10, 4, 9);
        p.drawRect(10, 5, 4, 14);
        p.drawRect(16, 13, 3, 6);
        break;
    // The filled form only adds a brush and falls into the plain one, so both share one outline.
    case EToolIcon::FilledRectangle: p.setBrush(kFill); [[fallthrough]];
    case EToolIcon::Rectangle: p.drawRect(4, 6, 14, 10); break;
    case EToolIcon::FilledEllipse: p.setBrush(kFill); [[fallthrough]];
    case EToolIcon::Ellipse: p.drawEllipse(3, 6, 16, 11); break;
    case EToolIcon::Polygon:
        p.setBrush(kFill);
        p.drawPolygon(QPolygon({QPoint(3, 18), QPoint(8, 4), QPoint(19, 8), QPoint(15, 19)}));
        break;
    case EToolIcon::Arc: p.drawArc(3, 5, 16, 14, 0, 180 * 16); break;
    case EToolIcon::Line: p.drawLine(4, 18, 18, 4); break;
    case EToolIcon::TouchRegion:
        p.setPen(QPen(QColor(0, 150, 120), 1, Qt::DashLine));
        p.drawRect(QRectF(2, 3, 18, 14));
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(11, 16), 3, 3);
        p.drawLine(QPointF(11, 13), QPointF(11, 7));
        break;
    case EToolIcon::Font:
        // Two letter shapes of different sizes stand for a type face.
        p.setPen(QPen(kInk, 1.5));
        p.drawPolyline(Points({{2, 19}, {7, 4}, {12, 19}}));
        p.drawLine(QPointF(4.5, 13), QPointF(9.5, 13));
        p.drawPolyline(Points({{12, 19}, {16, 10}, {20, 19}}));
        p.drawLine(QPointF(14, 16), QPointF(18, 16));
        break;
    case EToolIcon::Colour: Boxes(p, {{kRed, {2, 3, 8, 8}}, {kGreen, {12, 3, 8, 8}}, {kFill, {7, 12, 8, 8}}}); break;
    case EToolIcon::Pen:
        p.setBrush(kYellow);
        p.drawPolygon(Points({{5, 14}, {15, 4}, {19, 8}, {9, 18}}));
        p.setBrush(kInk);
        p.drawPolygon(Points({{5, 14}, {9, 18}, {3, 20}}));
        break;
    case EToolIcon::Touch:
        p.setPen(QPen(kFill, 1));
        p.drawArc(QRectF(5, 1, 12, 12), 0, 180 * 16);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(255, 220, 180));
        p.drawRoundedRect(QRectF(9, 5, 4, 10), 2, 2);
        p.drawRoundedRect(QRectF(7, 12, 10, 9), 3, 3);
        break;
    case EToolIcon::Visible:
        p.setBrush(kPaper);
        p.drawPath([] {
            QPainterPath eye(QPointF(2, 11));
            // The control points lie 10 units off the middle, but a quadratic curve reaches only
            // half as far, so the lids pass y = 6 and y = 16 and leave room for the iris, 7.5 to
            // 14.5.
            eye.quadTo(11, 1, 20, 11);
            eye.quadTo(11, 21, 2, 11);
            return eye;
        }());
        p.setBrush(kFill);
        p.drawEllipse(QPointF(11, 11), 3.5, 3.5);
        break;
    case EToolIcon::Blink:
        p.setPen(QPen(kYellow.darker(130), 1.5));
        for (int ray = 0; ray < 8; ++ray) {
            // Eight rays 45 degrees apart, from 5 to 9.5 units out; the first runs from (16, 11)
            // to (20.5, 11), 1.5 clear of the disc.
            const double a = ray * 3.14159265 / 4;
            p.drawLine(QPointF(11 + 5 * std::cos(a), 11 + 5 * std::sin(a)),
                       QPointF(11 + 9.5 * std::cos(a), 11 + 9.5 * std::sin(a)));
        }
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(11, 11), 3.5, 3.5);
        break;
    case EToolIcon::MoveX: p.setPen(QPen(kInk, 1.5)); Arrow(p, QPointF(3, 11), QPointF(19, 11), true); break;
    case EToolIcon::MoveY: p.setPen(QPen(kInk, 1.5)); Arrow(p, QPointF(11, 3), QPointF(11, 19), true); break;
    case EToolIcon::Rotate:
        p.setPen(QPen(kInk, 1.5));
        // The arc begins at the top, (11, 4), and runs counter-clockwise to three o'clock. The
        // head sits on that beginning and points right, so the picture reads as a clockwise turn.
        p.drawArc(QRectF(4, 4, 14, 14), 90 * 16, 270 * 16);
        ArrowHead(p, QPointF(7, 4), QPointF(11, 4));
        break;
    case EToolIcon::StartTest:
        p.setBrush(kGreen);
        p.drawPolygon(Points({{6, 3}, {18, 11}, {6, 19}}));
        break;
    case EToolIcon::StopTest:
        p.setBrush(kRed);
        p.drawRect(QRectF(5, 5, 12, 12));
        break;
    case EToolIcon::Security:
        p.setPen(QPen(kGrey.darker(130), 2));
        // The arc ends at y = 8, half way down its rectangle; the two short lines carry it on to
        // the body's top edge at y = 10.
        p.drawArc(QRectF(6, 2, 10, 12), 0, 180 * 16);
        p.drawLine(QPointF(6, 8), QPointF(6, 10));
        p.drawLine(QPointF(16, 8), QPointF(16, 10));
        p.setPen(QPen(kInk, 1));
        p.setBrush(kYellow);
        p.drawRect(QRectF(3, 10, 16, 10));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(11, 14), 1.5, 1.5);
        break;
    case EToolIcon::Summary:
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 2, 18, 18));
        for (int row = 0; row < 4; ++row) {
            p.drawLine(QPointF(5, 6 + row * 4), QPointF(7, 6 + row * 4));
            p.drawLine(QPointF(9, 6 + row * 4), QPointF(17, 6 + row * 4));
        }
        break;
    case EToolIcon::Events:
        p.setBrush(kYellow);
        p.drawPolygon(Points({{13, 1}, {5, 12}, {10, 12}, {8, 21}, {17, 9}, {12, 9}}));
        break;
    case EToolIcon::Grid:
        p.setPen(QPen(kInk, 1.5));
        // Both ends are included: 3, 7, 11, 15 and 19 each way, 25 points.
        for (int x = 3; x <= 19; x += 4)
            for (int y = 3; y <= 19; y += 4)
                p.drawPoint(QPointF(x, y));
        break;
    case EToolIcon::GridSettings:
        p.setPen(QPen(kInk, 1.5));
        for (int x = 3; x <= 11; x += 4)
            for (int y = 3; y <= 19; y += 4)
                p.drawPoint(QPointF(x, y));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(17, 2), QPointF(17, 20));
        p.setBrush(kFill);
        p.drawRect(QRectF(14, 8, 6, 4));
        break;
    case EToolIcon::ShowTouch:
        p.setBrush(QColor(128, 246, 197));
        p.drawRect(QRectF(2, 4, 9, 7));
        p.drawRect(QRectF(12, 11, 8, 8));
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        // The brush is cleared because the fill of the first two areas would otherwise carry over
        // to the dashed one.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 12, 8, 7));
        break;
    case EToolIcon::ShowMovement:
        p.setPen(QPen(kInk, 1.5));
        Arrow(p, QPointF(2, 11), QPointF(20, 11), true);
        Arrow(p, QPointF(11, 2), QPointF(11, 20), true);
        break;
    case EToolIcon::AlignLeft: GroupPicture(p, {{4, 4, 11, 5}, {4, 13, 7, 5}}, {{3, 1, 3, 21}}, Qt::SolidLine); break;
    case EToolIcon::AlignRight: GroupPicture(p, {{8, 4, 11, 5}, {12, 13, 7, 5}}, {{19, 1, 19, 21}}, Qt::SolidLine); break;
    case EToolIcon::AlignTop: GroupPicture(p, {{4, 4, 5, 11}, {13, 4, 5, 7}}, {{1, 3, 21, 3}}, Qt::SolidLine); break;
    case EToolIcon::AlignBottom: GroupPicture(p, {{4, 8, 5, 11}, {13, 12, 5, 7}}, {{1, 19, 21, 19}}, Qt::SolidLine); break;
    case EToolIcon::SameHeight: GroupPicture(p, {{3, 4, 6, 14}, {13, 4, 6, 14}}, {{1, 4, 21, 4}, {1, 18, 21, 18}}); break;
    case EToolIcon::SameWidth: GroupPicture(p, {{4, 3, 14, 6}, {4, 13, 14, 6}}, {{4, 1, 4, 21}, {18, 1, 18, 21}}); break;
    case EToolIcon::Spread:
        // Without guides the call draws just the boxes, with equal gaps of 3 between them; it
        // leaves a red pen 1.5 wide, which the arrows replace.
        GroupPicture(p, {{1, 8, 5, 6}, {9, 8, 5, 6}, {17, 8, 5, 6}}, {}, Qt::SolidLine);
        p.setPen(QPen(kRed, 1));
        Arrow(p, QPointF(6, 4), QPointF(1, 4));
        Arrow(p, QPointF(16, 4), QPointF(21, 4));
        break;
    // The boxes differ in width but share the centre the guide runs through: 6 + 5 and 8 + 3 are
    // both 11.
    case EToolIcon::CentreAcross: GroupPicture(p, {{6, 4, 10, 5}, {8, 13, 6, 5}}, {{11, 1, 11, 21}}); break;
    case EToolIcon::CentreDown: GroupPicture(p, {{4, 6, 5, 10}, {13, 8, 5, 6}}, {{1, 11, 21, 11}}); break;
    }
}

}  // namespace

namespace {

QIcon DrawIcon(EToolIcon icon)
{
    QPixmap image(kToolIconSize, kToolIconSize);
    // A new pixmap holds undefined pixels, so the ground is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Draw(p, icon);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(image);
}

// The pictures drawn so far in this process. Every window's bars share them (a
// QIcon is shared by reference), so a window that opens draws none it had before.
// They go when the application does: no pixmap may outlive it.
std::array<QIcon, kToolIconCount>* g_drawnIcons = nullptr;

void ForgetDrawnIcons()
{
    delete g_drawnIcons;
    // Null again, so that a later ToolIcon call builds a new array instead of using the deleted
    // one.
    g_drawnIcons = nullptr;
}

}  // namespace

QIcon ToolIcon(EToolIcon icon)
{
    const auto index = static_cast<size_t>(icon);
    // An index outside the array is never stored: the icon is made afresh each time. A negative
    // value turns into a huge size_t and is caught here too.
    if (index >= static_cast<size_t>(kToolIconCount))
        return DrawIcon(icon);
    if (!g_drawnIcons) {
        g_drawnIcons = new std::array<QIcon, kToolIconCount>;
        // Registered together with the array, so one clean-up belongs to each array; Qt runs it as
        // the application object is destroyed.
        qAddPostRoutine(ForgetDrawnIcons);
    }
    QIcon& drawn = (*g_drawnIcons)[index];
    // A slot is null until its picture is first asked for. There is no lock around this, so calls
    // belong on the GUI thread, where pixmaps are made.
    if (drawn.isNull())
        drawn = DrawIcon(icon);
    return drawn;
}

QIcon CommandIcon(unsigned command, std::span<const SCommandIcon> table)
{
    // The first match wins when a command is listed twice; a command not in the table gets a null
    // icon.
    for (const SCommandIcon& entry : table)
        if (entry.command == command)
            return ToolIcon(entry.icon);
    return QIcon();
}
