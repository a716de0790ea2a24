// The texts of the point sheet's editors, property pages and validation window.
#include "GridellaGuiStrings.h"

#include <mutex>

// Fills the spreadsheet's string table with the wording that the in-place editors and the property
// pages show, pairing each id with its text. Callers look the texts up by id through
// GridellaString, so a call has to come before the first lookup. CInPlaceEditing's constructor and
// RegisterGridellaPages both make it; a once flag lets whichever comes first do the work.
void AddGridellaGuiStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Texts with %d are format strings, and the caller passes as many ints as there are %d:
        // one for IDS_INTERNAL_EDIT_LIMIT, two for the precision, text length and bit offset
        // ranges.
        const std::pair<UINT, const char*> texts[] = {
            {IDS_INTERNAL_EDIT_LIMIT, "You cannot create more than %d Internal points."},
            {IDS_PROPERTIES_SUFFIX, " Properties"},
            {IDS_NO_DEVICE_FOR_ADDRESS,
             "Unable to locate a device for this point. The address properties can not be shown."},
            {IDS_VALIDATION_STARTED, "Validation Started...\r\n"},
            {IDS_VALIDATION_FINISHED, "Validation Finished.\r\n"},
            {IDS_PRECISION_RANGE, "Fixed precision must be in the range %d to %d"},
            {IDS_TEXT_LENGTH_RANGE, "Text length must be in the range %d to %d"},
            {IDS_BIT_OFFSET_RANGE, "Bit offset must be in the range %d to %d"},
            {IDS_SCALING_RANGE, "The valid ranges for scaling are approx  -3.4E+38 to 3.4E+38"},
            {IDS_ACTIVATION_REQUIRED, "An activation value is required."},
            {IDS_NO_DRIVE_POINT, "You have not specified the drive point."},
            {IDS_NO_DRIVE_VALUE, "You have not specified the value to drive to the PLC."},
            {IDS_NO_SCREEN, "You have not specified the screen to show."},
            {IDS_DRIVE_VALUE_RANGE, "Value to Drive the PLC should be in the range -3.4E+38 to 3.4E+38"},
            {IDS_ACTION_NONE, "(None)"},
            {IDS_ACTION_DRIVE_OUT, "Drive out"},
            {IDS_ACTION_SCREEN, "Screen"},
            {IDS_LABEL_POINT_TAG, "Point Tag"},
            {IDS_LABEL_SCREEN, "Screen to show"},
            {IDS_BROWSE_SCREENS, "Browse Screens"},
            {IDS_BROWSE_POINTS, "Browse Points"},
        };
        for (const auto& [id, text] : texts)
            AddGridellaString(id, text);
    });
}
