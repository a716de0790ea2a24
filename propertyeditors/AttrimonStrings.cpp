// The library's texts, exactly as the engineer sees them.
#include "AttrimonStrings.h"

#include "toolmere/StringResources.h"

namespace {
const CModuleStrings& Strings()
{
    static const CModuleStrings strings("Attrimon", {
                                                        {IDS_POINT_BROWSER, "Point Browser"},
                                                        {IDS_NO_POINT_CHOSEN, "You have not chosen a point"},
                                                        {IDS_WIDTH_TOO_SMALL, "The Width value must be more than 0"},
                                                        {IDS_WIDTH_TOO_LARGE, "The Width value must be less than %d"},
                                                        {IDS_ATTRIBUTE_VALUE, "Value"},
                                                        {IDS_ATTRIBUTE_MESSAGE, "Message"},
                                                        {IDS_ATTRIBUTE_TAG, "Tag"},
                                                        {IDS_SELECT_BITMAP, "Please select a bitmap"},
                                                        {IDS_COLUMN_VALUE, "Value"},
                                                        {IDS_COLUMN_BITMAP, "Bitmap"},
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
