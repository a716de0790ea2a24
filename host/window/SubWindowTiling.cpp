// The host's own tiling: QMdiArea's tiles grow the top-level window until every
// sub-window's least size fits, past the screen's edge where the screen ends.
#include "SubWindowTiling.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <vector>

void TileWithin(QMdiArea* area)
{
    if (!area)
        return;
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (!sub->isHidden() && !sub->isMinimized())
            windows.push_back(sub);
    if (windows.empty())
        return;
    const int count = static_cast<int>(windows.size());
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    const int rows = (count + columns - 1) / columns;
    const QRect room = area->viewport()->rect();
    const int height = std::max(1, room.height() / rows);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = windows[static_cast<size_t>(i)];
        if (sub->isMaximized())
            sub->showNormal();
        const int row = i / columns;
        const int column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int width = std::max(1, room.width() / inRow);
        sub->setGeometry(QRect(room.left() + column * width, room.top() + row * height, width, height));
    }
}
