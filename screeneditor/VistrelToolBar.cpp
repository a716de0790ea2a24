// The toolbars and button images of VistrelToolBar.h.
#include "VistrelToolBar.h"

#include "VistrelStrings.h"
#include "qtui/QtText.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr unsigned kMain[] = {32801, 32802, 0,     32811, 32904, 32812, 32905, 32809, 32906, 32810, 32808,
                              32806, 0,     32803, 32901, 32900, 32898, 32804, 32805, 32807, 32899};
constexpr unsigned kAttributes[] = {32822, 0, 32823, 32824, 0, 32821, 0, 32825, 32826, 0, 32888, 32889, 32891};
constexpr unsigned kPage[] = {32857, 32858, 0, 32875, 32851, 32902, 0, 32866, 32867, 0, 32871, 32896, 0, 32908, 32909};

constexpr int kImage = 23;

void DrawLetters(QPainter& p, const char* text)
{
    QFont font = p.font();
    font.setPixelSize(std::strlen(text) > 2 ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, kImage, kImage), Qt::AlignCenter, QString::fromLatin1(text));
}

// Shapes for the drawing commands, letters for the rest.
void DrawImage(QPainter& p, unsigned command)
{
    const QColor ink(0, 0, 96), fill(80, 140, 220);
    p.setPen(QPen(ink, 1));
    switch (command) {
    case 32811: p.setBrush(fill); p.drawRect(4, 6, 14, 10); return;
    case 32904: p.drawRect(4, 6, 14, 10); return;
    case 32812: p.setBrush(fill); p.drawEllipse(3, 6, 16, 11); return;
    case 32905: p.drawEllipse(3, 6, 16, 11); return;
    case 32809: p.setBrush(fill); p.drawPolygon(QPolygon({QPoint(3, 18), QPoint(8, 4), QPoint(19, 8), QPoint(15, 19)})); return;
    case 32906: p.drawArc(3, 5, 16, 14, 0, 180 * 16); return;
    case 32810: p.drawLine(4, 18, 18, 4); return;
    case 32808: p.setBrush(fill); p.drawRect(4, 10, 4, 9); p.drawRect(10, 5, 4, 14); p.drawRect(16, 13, 3, 6); return;
    case 32806: p.setBrush(QColor(200, 200, 200)); p.drawRoundedRect(3, 6, 17, 11, 2, 2); return;
    case 32804: {
        QPainterPath wave(QPointF(3, 14));
        wave.cubicTo(7, 2, 11, 22, 19, 8);
        p.drawPath(wave);
        p.drawLine(3, 19, 19, 19);
        return;
    }
    }
    const char* letters = "?";
    switch (command) {
    case 32801: letters = "A"; break;
    case 32802: letters = "#"; break;
    case 32803: letters = "Bm"; break;
    case 32901: letters = "B2"; break;
    case 32900: letters = "B16"; break;
    case 32898: letters = "Th"; break;
    case 32805: letters = "M"; break;
    case 32807: letters = "Log"; break;
    case 32899: letters = "W"; break;
    case 32822: letters = "F"; break;
    case 32823: letters = "C"; break;
    case 32824: letters = "P"; break;
    case 32821: letters = "To"; break;
    case 32825: letters = "V"; break;
    case 32826: letters = "Bl"; break;
    case 32888: letters = "X"; break;
    case 32889: letters = "Y"; break;
    case 32891: letters = "R"; break;
    case 32857: letters = "Go"; break;
    case 32858: letters = "St"; break;
    case 32875: letters = "Sec"; break;
    case 32851: letters = "Sum"; break;
    case 32902: letters = "Ev"; break;
    case 32866: letters = "G"; break;
    case 32867: letters = "GS"; break;
    case 32871: letters = "TA"; break;
    case 32896: letters = "Mv"; break;
    case 32908: letters = "Pr"; break;
    case 32909: letters = "PV"; break;
    }
    DrawLetters(p, letters);
}

}  // namespace

ToolBarButtons ToolBarResource(unsigned toolBarId)
{
    switch (toolBarId) {
    case kMainToolBarId: return kMain;
    case kAttributesToolBarId: return kAttributes;
    case kPageToolBarId: return kPage;
    default: return {};
    }
}

QIcon VistrelCommandIcon(unsigned command)
{
    QPixmap image(kImage, kImage);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawImage(p, command);
    p.end();
    return QIcon(image);
}

CVistrelToolBar::CVistrelToolBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(kImage, kImage));
    setFloatable(true);
    setMovable(true);
}

bool CVistrelToolBar::LoadToolBar(unsigned toolBarId, const ActionOf& action)
{
    const ToolBarButtons buttons = ToolBarResource(toolBarId);
    if (buttons.empty())
        return false;
    setObjectName(QString::number(toolBarId));
    for (unsigned command : buttons) {
        if (!command) {
            addSeparator();
            continue;
        }
        QAction* a = action(command);
        if (!a)
            return false;
        addAction(a);
    }
    return true;
}

void CVistrelToolBar::DeleteButton(int position)
{
    const QList<QAction*> all = actions();
    if (position >= 0 && position < all.size())
        removeAction(all[position]);
}

std::vector<unsigned> CVistrelToolBar::Buttons() const
{
    std::vector<unsigned> ids;
    for (QAction* a : actions())
        ids.push_back(a->isSeparator() ? 0u : a->objectName().toUInt());
    return ids;
}
