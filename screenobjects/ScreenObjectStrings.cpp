// The screen objects' texts, added to the database library's string table when the
// library loads.
#include "ScreenObjectStrings.h"

#include "database/KSDBStrings.h"

namespace {
// Fills the string table as a side effect of initialising a constant and looks texts up again by
// id. Callers use most of these texts as Format strings, so the number, order and type of the
// placeholders are part of each entry: IDS_GOTO_SCREEN_KEY takes a string, then an integer. A
// lookup made from another file's static initialiser may run before the table is filled.
const bool added = StorvikAddStrings({
    {IDS_CHILD_SCREEN, "Child screen %s"},
    {IDS_GOTO_SCREEN_KEY, "Goto screen '%s' function key action, in F%d"},
    {IDS_DRIVEOUT_KEY, "Driveout to '%s' function key action, in F%d"},
    {IDS_TAG_VALUE_ITEM, "Display value for point '%s' item"},
    {IDS_TAG_MESSAGE_ITEM, "Display message text for point  '%s' item"},
    {IDS_TAG_NAME_ITEM, "Display tag for point '%s' item"},
    {IDS_IMAGE_ITEM, "Image item '%s'"},
    {IDS_DRIVEOUT_RANGE_OUTSIDE_TYPE,
     "Screen '%s' failed to pack, point '%s' is shown on the screen, with driveout ranges configured outside of "
     "the range for its point type"},
    {IDS_DRIVEOUT_LOW_ABOVE_HIGH,
     "Screen '%s' failed to pack, point '%s' is shown on the screen, its configured low driveout range exceeds its "
     "high driveout range"},
    {IDS_DRIVEOUT_STRING_LIMITS,
     "Screen '%s' failed to pack, point '%s' is shown on the screen, it has configured driveout limits which are "
     "illegal for a string point type"},
    {IDS_RUN_SCRIPT_KEY, "Run script '%s' function key action for the F%d key"},
    {IDS_RUN_SCRIPT_KEY_PARAMETERS, "Run script '%s' function key action with parameters '%s' for the F%d key"},
    {IDS_RECIPE_KEY, "Activate recipe '%s' function key action for the F%d key"},
    {IDS_BARGRAPH, "Bargraph"},
    {IDS_RUN_SCRIPT_EVENT, "Run script '%s' event for the screen"},
    {IDS_RUN_SCRIPT_EVENT_PARAMETERS, "Run script '%s' event with parameters '%s' for the screen"},
});
}  // namespace

CString ScreenObjectText(UINT id)
{
    // Starts out empty and is returned whatever the load reports, so a caller formatting with an
    // unknown id gets an empty result.
    CString text;
    StorvikLoadString(id, text);
    return text;
}
