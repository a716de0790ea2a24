// The texts of the point family in the library's string table.
#include "PointStrings.h"

#include "database/KSDBStrings.h"

namespace {
// Runs during this file's static initialization, so another file's static initializer calling
// PointText may come before the rows exist. Each %d and %s must match the type and order of the
// arguments callers format with.
const bool added = StorvikAddStrings({
    {IDS_ACTION_DRIVEOUT, "Action %d, type-Drive out"},
    {IDS_ACTION_SCREEN, "Action %d, type-Trigger screen"},
    {IDS_ACTION_SCREEN_PRINT, "Action %d, type-Trigger and print screen"},
    {IDS_DEVICE_PACK_FAILED, "Device '%s' failed to pack, address '%s' incorrect for Protocol '%s'. %s"},
    {IDS_POINT_PACK_FAILED, "Point '%s' failed to pack, address '%s' Incorrect for Protocol '%s'. %s"},
    {IDS_INTERNAL_COUNT_FAILED, "Failed to count internal points due to database error: '%s'"},
    {IDS_ACTION_DRIVEOUT_STATUS, "Action %d, type-Driveout Status"},
    {IDS_ACTION_RUN_SCRIPT, "Action %d, type-Run Script"},
    {IDS_ACTION_SCRIPT_PARAMETERS, "run script action's parameters '%s'"},
    {IDS_ACTION_COPY_VALUE, "Action %d, type-Copy value"},
    {IDS_STARTING_SCREEN, "Startup of panel properties"},
});
}  // namespace

CString PointText(UINT id)
{
    (void)added;
    // Named, so that it lives through the load below: LoadString given only an id searches the
    // current resource module.
    CAfxResourceScope resources(StorvikModule());
    CString text;
    text.LoadString(id);
    return text;
}
