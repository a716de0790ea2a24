// The library's texts, exactly as the engineer sees them.
#include "AttrimonStrings.h"

#include "toolmere/StringResources.h"

namespace {
// Holds the property editors' texts in one module table and serves them by id. Both public
// functions go through this accessor: AttrimonModule hands out the table's handle, and
// AttrimonString looks a text up under that handle.
const CModuleStrings& Strings()
{
    // Being a function-local static, the table is built on the first call, even one made while
    // other globals are still being initialised, and later calls share it.
    static const CModuleStrings strings("Attrimon", {
                                                        {IDS_POINT_BROWSER, "Point Browser"},
                                                        {IDS_NO_POINT_CHOSEN, "You have not chosen a point"},
                                                        {IDS_WIDTH_ZERO, "The Width value must be more than 0"},
                                                        {IDS_WIDTH_TOO_BIG, "The Width value must be less than %d"},
                                                        {IDS_ATTRIB_VALUE, "Value"},
                                                        {IDS_ATTRIB_MESSAGE, "Message"},
                                                        {IDS_ATTRIB_TAG, "Tag"},
                                                        {IDS_SCRIPT_BROWSER, "Select a script tag"},
                                                        {IDS_IMAGE_BROWSER, "Image Browser"},
                                                        {IDS_ENTER_SOME_TEXT, "Please enter some text."},
                                                        {IDS_SELECT_BITMAP, "Please select a bitmap"},
                                                        {IDS_COLUMN_VALUE, "Value"},
                                                        {IDS_COLUMN_BITMAP, "Bitmap"},
                                                    });
    return strings;
}
}  // namespace

HINSTANCE AttrimonModule() { return Strings().Handle(); }

// Returns the text as stored: IDS_WIDTH_TOO_BIG still contains its "%d", which the caller must
// format with the limit.
CString AttrimonString(UINT nID)
{
    CString text;
    ModuleLoadString(&text, nID, AttrimonModule());
    return text;
}
