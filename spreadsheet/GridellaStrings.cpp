// The point spreadsheet's string table.
#include "GridellaStrings.h"

#include "GridellaViewStrings.h"

#include "afx/AfxStringTable.h"

namespace {

// Holds the spreadsheet's texts in one table and hands them out by id. Each function here goes
// through this accessor, so they share a single table that is built on first use, whichever of
// them is called first. GridellaString is the usual way in: it asks this table and then falls back
// to the view's strings, so callers need not know where a text is kept.
const CModuleStrings& Table()
{
    // Being local and static, the table is built once, on the first call, and does not depend on
    // the start-up order of other source files. Many texts are printf formats, so a change to
    // their placeholders has to be matched by the arguments at the place of use: IDS_COPY_OF takes
    // the number first and then the name, and 2 with "Tank" gives "Copy 2 of Tank". The data type
    // names are found by adding to IDS_TYPE_BIT, so their order is fixed: 59423 + 5 is 59428,
    // "Floating Point".
    static const CModuleStrings table("Gridella", {
        {IDS_INTERNAL_LIMIT, "Panel ' %s' is limited to %d internal points. Limit Exceeded by %d\n"},
        {IDS_SAVE_PROBLEM, "Save Problem"},
        {IDS_SYSTEM_POINT_KEY, "The point '%s' of the panel '%s' would replace a system point of the panel.\n"},
        {IDS_NOTHING_SAVED, "Nothing was saved."},
        {IDS_SAVE_CHANGES, "Do you want to save the changes made to the Points"},
        {IDS_TAG_RESERVED, "Unable to use the tag '%s' because it is reserved for system use."},
        {IDS_COL_TAG, "Tag"},
        {IDS_COL_PANEL, "Panel"},
        {IDS_COL_DEVICE, "Device"},
        {IDS_COL_DESCRIPTION, "Description"},
        {IDS_COL_DATATYPE, "Data Type"},
        {IDS_COL_ADDRESS, "External Address"},
        {IDS_COL_BITLEN, "Bit/Len"},
        {IDS_COL_READONLY, "Read Only"},
        {IDS_COL_SCALING, "Scaling"},
        {IDS_COL_ORDERING, "Ordering"},
        {IDS_COL_MESSAGE, "Message Text"},
        {IDS_COL_ACTION, "Action"},
        {IDS_TYPE_BIT + 0, "Bit"},
        {IDS_TYPE_BIT + 1, "16 bit Unsigned"},
        {IDS_TYPE_BIT + 2, "16 bit Signed"},
        {IDS_TYPE_BIT + 3, "32 bit Unsigned"},
        {IDS_TYPE_BIT + 4, "32 bit Signed"},
        {IDS_TYPE_BIT + 5, "Floating Point"},
        {IDS_TYPE_BIT + 6, "Text"},
        {IDS_TYPE_BIT + 7, "Packed Text"},
        {IDS_TYPE_BIT + 8, "8 bit Unsigned"},
        {IDS_NO, "No"},
        {IDS_YES, "Yes"},
        {IDS_INTERNAL, "Internal"},
        {IDS_USED, "Used"},
        {IDS_NOT_USED, "Not Used"},
        {IDS_TAG_EVERY_PANEL, "This Tag is already used by each of the panels"},
        {IDS_TAG_EXISTS, "Tag already exists..Choose another one"},
        {IDS_TAG_OTHER_SHEET, "Unable to use tag '%s'.\nIt is already used in another spreadsheet."},
        {IDS_POINT_EXISTS, "This point already exists"},
        {IDS_BIT_RANGE, "The bit number must be a whole number from 0 to 31."},
        {IDS_FILL_DUPLICATES, "%s: Will cause duplicates. \nOperation cancelled."},
        {IDS_FILL_OTHER_SHEET, "A generated name has already been created\nNo more replication beyond this point"},
        {IDS_FILL_IN_DATABASE, "A generated name exists in the database\nNo more replication beyond this point"},
        {IDS_FILL_BELOW_ZERO, "The next generated number would be below 0\nNo more replication beyond this point"},
        {IDS_PASTE_VIEWS, "You cannot Cut and Paste between the Global view and the non-Global view"},
        {IDS_PASTE_LIMIT, "Internal points limit exceeded\nSome points were not pasted"},
        {IDS_COPY_OF, "Copy %d of %s"},
        {IDS_INVALID_ADDRESS, "Point '%s' has an invalid remote address for protocol '%s'. %s\r\n"},
        {IDS_TIP_TAG, "This is used for identifying the point"},
        {IDS_TIP_PANEL, "Selection of Panels configured"},
        {IDS_TIP_DEVICE, "Devices connected to panel"},
        {IDS_TIP_DESCRIPTION, "A brief description of what the point is used for"},
        {IDS_TIP_DATATYPE, "The type of data the point holds"},
        {IDS_TIP_ADDRESS, "The point's address in its device"},
        {IDS_TIP_BITLEN, "Contains text length or bit extraction position"},
        {IDS_TIP_READONLY, "Read only points cannot be modified."},
        {IDS_TIP_SCALING, "Converts between the device's and the panel's range of values"},
        {IDS_TIP_ORDERING, "This field determines if byte or word swapping is in effect.\nBCD option."},
        {IDS_TIP_MESSAGE, "Assign messages to specific values"},
        {IDS_TIP_ACTION, "Events and the actions they trigger"},
        {IDS_TIP_NO_SCALING_TYPE, "Scale property is not applicable\nfor chosen data type"},
        {IDS_TIP_SCALE_LIMITS, "Ext-Lo: %g\nExt-Up: %g\nInt-Lo: %g\nInt-Up: %g"},
        {IDS_TIP_SCALING_OFF, "Scaling not enabled"},
        {IDS_TIP_FIXED, "Fixed Floating point\n@ %d d.p."},
        {IDS_TIP_ORDER_FLAGS, "Byte swapping: %s\nWord swapping: %s\nBCD mode: %s"},
        {IDS_ON, "On"},
        {IDS_OFF, "Off"},
        {IDS_TIP_NO_ORDERING, "Ordering is not available\nfor this panel type"},
        {IDS_TIP_MAX_LENGTH, "Maximum Length = %d"},
        {IDS_TIP_BITMASK, "Used as bitmask\n@ bit %d"},
        {IDS_INCOMPATIBLE_DATA,
         "%d points contained data incompatable with their associated panels. If you save your points from this "
         "spreadsheet the incompatable data will be removed."},
    });
    // Returning a reference is sound because the static outlives the call, and it spares copying
    // the whole table for each look-up.
    return table;
}

}  // namespace

CString GridellaString(UINT id)
{
    CString text;
    // The view's strings are asked only when this table has no such id, so a text here hides one
    // with the same id there. The result of the second look-up is not checked: an unknown id
    // raises no error, and a caller such as SetupColumns tests for an empty text instead.
    if (!Table().Lookup(id, text))
        LookupGridellaViewString(id, text);
    return text;
}

// Asking for the handle goes through the accessor too, so it builds the table when no text has
// been looked up yet.
HINSTANCE GridellaStringModule() { return Table().Handle(); }

void AddGridellaString(UINT id, const char* text) { const_cast<CModuleStrings&>(Table()).Add(id, text); }
