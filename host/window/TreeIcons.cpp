// The project tree's icons, painted at 16 and 32 pixels.
#include "TreeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// Every icon is drawn on a 16 x 16 grid; the painter scales it for larger sizes.
void Draw(QPainter& p, ETreeIcon kind)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x3a, 0x46);
    // The pen is one grid unit wide and scales with the painter. Outlines lie on half coordinates
    // so that they fill whole pixels: a line at 2.5 covers 2 to 3.
    p.setPen(QPen(ink, 1.0));
    // There is no default: a kind without a case here leaves its icon transparent.
    switch (kind) {
    case ETreeIcon::Project: {
        // A database: a cylinder.
        p.setBrush(QColor(0xe8, 0xc5, 0x6a));
        // The order makes the solid: body, base ellipse, then a rectangle without outline that
        // hides the base's upper half, and the lid last over the body's top edge.
        p.drawRect(QRectF(2.5, 4, 11, 9));
        p.setBrush(QColor(0xf3, 0xdc, 0x98));
        p.drawEllipse(QRectF(2.5, 11, 11, 4));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(3, 4, 10, 9));
        p.setPen(QPen(ink, 1.0));
        p.drawLine(QPointF(2.5, 4), QPointF(2.5, 13));
        p.drawLine(QPointF(13.5, 4), QPointF(13.5, 13));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // a start and span of 180 draw the lower half: the front rim of the base, then a band
        // higher up.
        p.drawArc(QRectF(2.5, 11, 11, 4), 180 * 16, 180 * 16);
        p.drawArc(QRectF(2.5, 7.5, 11, 4), 180 * 16, 180 * 16);
        p.setBrush(QColor(0xfb, 0xef, 0xc8));
        p.drawEllipse(QRectF(2.5, 2, 11, 4));
        break;
    }
    case ETreeIcon::Panel:
        // An operator panel: a case with a display and a row of keys.
        p.setBrush(QColor(0x9a, 0xa7, 0xb4));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
        p.setBrush(QColor(0x5f, 0xb3, 0x6a));
        p.drawRect(QRectF(3.5, 4.5, 9, 5));
        // The keys go without an outline, which would cover most of their 1.5 units.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The keys start at 3.5, 6, 8.5 and 11; the last ends at 12.5, level with the display's
        // right edge.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(3.5 + i * 2.5, 11, 1.5, 1.2));
        break;
    case ETreeIcon::Folder:
        p.setBrush(QColor(0xf0, 0xc8, 0x5a));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3, 5, 1.5));
        break;
    case ETreeIcon::Screen:
        // A screen page: a display with a picture on it.
        p.setBrush(QColor(0xf4, 0xf7, 0xfa));
        p.drawRect(QRectF(1.5, 2.5, 13, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4a, 0x86, 0xc8));
        p.drawRect(QRectF(3, 4, 5, 3));
        p.setBrush(QColor(0xd0, 0x5c, 0x4a));
        p.drawEllipse(QRectF(9, 7, 4, 4));
        p.setBrush(ink);
        p.drawRect(QRectF(3, 9, 4, 1));
        // The foot starts at 13, just where the case's outline ends.
        p.drawRect(QRectF(6, 13, 4, 1.5));
        break;
    case ETreeIcon::Point:
    case ETreeIcon::SystemPoint: {
        // A tag: a point's value on its label.
        QPainterPath tag;
        tag.moveTo(2.5, 5.5);
        tag.lineTo(10, 5.5);
        tag.lineTo(14, 8);
        tag.lineTo(10, 10.5);
        tag.lineTo(2.5, 10.5);
        tag.closeSubpath();
        // Both kinds of point share the shape; the colour alone tells them apart.
        p.setBrush(kind == ETreeIcon::Point ? QColor(0x6c, 0xb8, 0x6e) : QColor(0xa8, 0xb0, 0xb8));
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9.2, 7.2, 1.8, 1.8));
        break;
    }
    }
}

QIcon Make(ETreeIcon kind)
{
    QIcon icon;
    // The icon carries both sizes, each painted afresh from the grid, so the larger one is not a
    // stretched copy of the smaller.
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.scale(size / 16.0, size / 16.0);
        Draw(painter, kind);
        // Painting has to end before the icon takes the pixmap, whose pixels are shared between
        // copies.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// The icons are made at the first call, which has to come after the application object exists
// because QPixmap needs it. The array follows the order of ETreeIcon, whose value is the index, so
// a new kind needs its entry at the same place and a larger size.
const QIcon& TreeIcon(ETreeIcon kind)
{
    static const std::array<QIcon, 6> icons{Make(ETreeIcon::Project), Make(ETreeIcon::Panel), Make(ETreeIcon::Folder),
                                            Make(ETreeIcon::Screen),  Make(ETreeIcon::Point), Make(ETreeIcon::SystemPoint)};
    return icons[static_cast<size_t>(kind)];
}
