// The toolbars and button images of VistrelToolBar.h.
#include "VistrelToolBar.h"

#include "VistrelStrings.h"
#include "qtui/QtText.h"
#include "qtui/ToolIcons.h"

#include <QAction>

namespace {

// Describes the editor's three toolbars as lists of command ids and builds a bar from one of them.
// LoadToolBar picks a list by toolbar id and asks the caller's function for the action of each
// command, while a 0 becomes a separator. Buttons goes the other way and reads the ids back from
// the actions' object names, so each action must be named with its decimal command id.
constexpr unsigned kMain[] = {32801, 32802, 0,     32811, 32904, 32812, 32905, 32809, 32906, 32810, 32808,
                              32806, 0,     32803, 32901, 32900, 32898, 32804, 32805, 32807, 32899};
constexpr unsigned kAttributes[] = {32822, 0, 32823, 32824, 0, 32821, 0, 32825, 32826, 0, 32888, 32889, 32891};
constexpr unsigned kPage[] = {32857, 32858, 0, 32875, 32851, 32902, 0, 32866, 32867, 0, 32871, 32896, 0, 32908, 32909};

// The picture of each button of the three bars.
constexpr SCommandIcon kIcons[] = {
    {32801, EToolIcon::Text},
    {32802, EToolIcon::PointValue},
    {32811, EToolIcon::FilledRectangle},
    {32904, EToolIcon::Rectangle},
    {32812, EToolIcon::FilledEllipse},
    {32905, EToolIcon::Ellipse},
    {32809, EToolIcon::Polygon},
    {32906, EToolIcon::Arc},
    {32810, EToolIcon::Line},
    {32808, EToolIcon::BarGraph},
    {32806, EToolIcon::Button},
    {32803, EToolIcon::Picture},
    {32901, EToolIcon::TwoPictures},
    {32900, EToolIcon::ManyPictures},
    {32898, EToolIcon::Thumbnail},
    {32804, EToolIcon::Trend},
    {32805, EToolIcon::Meter},
    {32807, EToolIcon::LogList},
    {32899, EToolIcon::Web},
    {32822, EToolIcon::Font},
    {32823, EToolIcon::Colour},
    {32824, EToolIcon::Pen},
    {32821, EToolIcon::Touch},
    {32825, EToolIcon::Visible},
    {32826, EToolIcon::Blink},
    {32888, EToolIcon::MoveX},
    {32889, EToolIcon::MoveY},
    {32891, EToolIcon::Rotate},
    {32857, EToolIcon::StartTest},
    {32858, EToolIcon::StopTest},
    {32875, EToolIcon::Security},
    {32851, EToolIcon::Summary},
    {32902, EToolIcon::Events},
    {32866, EToolIcon::Grid},
    {32867, EToolIcon::GridSettings},
    {32871, EToolIcon::ShowTouch},
    {32896, EToolIcon::ShowMovement},
    {32908, EToolIcon::Print},
    {32909, EToolIcon::PrintPreview},
};

}  // namespace

ToolBarButtons ToolBarResource(unsigned toolBarId)
{
    switch (toolBarId) {
    case kMainToolBarId: return kMain;
    case kAttributesToolBarId: return kAttributes;
    case kPageToolBarId: return kPage;
    // An unknown id gives an empty span, which LoadToolBar reports as failure.
    default: return {};
    }
}

QIcon VistrelCommandIcon(unsigned command) { return CommandIcon(command, kIcons); }

CVistrelToolBar::CVistrelToolBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(kToolIconSize, kToolIconSize));
    setFloatable(true);
    setMovable(true);
}

// Appends to what the bar already holds. The `action` function must be callable, since it is
// invoked for each nonzero id.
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
        // A command without an action stops the loading; buttons added before it stay on the bar.
        if (!a)
            return false;
        addAction(a);
    }
    return true;
}

// In the untouched main bar position 2 is the first separator and 3 is command 32811. Each removal
// shifts later positions down by one, so delete several from the highest position first. A
// position out of range does nothing.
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
