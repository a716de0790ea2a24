// The library's texts, exactly as the engineer sees them.
#include "AttrimonStrings.h"

#include "toolmere/StringResources.h"

namespace {
const CModuleStrings& Strings()
{
    static const CModuleStrings strings("Attrimon", {
                                                        {IDS_POINT_BROWSER, "Point Browser"},
                                                        {IDS_NO_POINT_CHOSEN, "You have not chosen a point"},
                                                    });
    return strings;
}
}  // namespace

HINSTANCE AttrimonModule() { return Strings().Handle(); }

CString AttrimonString(UINT nID)
{
    CString text;
    ModuleLoadString(&text, nID, AttrimonModule());
    return text;
}
