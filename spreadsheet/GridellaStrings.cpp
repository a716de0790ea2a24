// The point spreadsheet's string table.
#include "GridellaStrings.h"

#include "afx/AfxStringTable.h"

namespace {

const CModuleStrings& Table()
{
    static const CModuleStrings table("Gridella", {
        {IDS_INTERNAL_LIMIT, "Panel ' %s' is limited to %d internal points. Limit Exceeded by %d\n"},
        {IDS_SAVE_PROBLEM, "Save Problem"},
        {IDS_SAVE_CHANGES, "Do you want to save the changes made to the Points"},
        {IDS_TAG_RESERVED, "This tag name is reserved for system use."},
        {IDS_INCOMPATIBLE_DATA,
         "%d points contained data incompatable with their associated panels. If you save your points from this "
         "spreadsheet the incompatable data will be removed."},
    });
    return table;
}

}  // namespace

CString GridellaString(UINT id)
{
    CString text;
    Table().Lookup(id, text);
    return text;
}

HINSTANCE GridellaStringModule() { return Table().Handle(); }
