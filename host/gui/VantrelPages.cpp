// The entry of vantrel's pages module: the property editors' pages (and the point
// wizard they install), registered the first time the window or a command needs them.
#include "GuiModule.h"

#include "propertyeditors/gui/AttrimonPages.h"

extern "C" __attribute__((visibility("default"))) const SVantrelPages* VantrelPagesModule()
{
    static const SVantrelPages pages = {sizeof(SVantrelPages), &RegisterAttrimonPages};
    return &pages;
}
