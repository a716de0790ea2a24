// The Tolvane driver's texts.
#include "TolvaneStrings.h"

// Holds the driver's texts in one table, built on the first call and shared by later ones. The
// driver finds model names, table names and descriptions by adding an index to the first
// identifier of a group, so numbers within a group must stay consecutive.
HINSTANCE TolvaneStrings()
{
    // The first three characters of a table name, percent sign included, serve as its address
    // prefix, whereas %s and %d in the two messages are placeholders.
    static const CModuleStrings strings(
        "Tolvane",
        {
            {IDS_TOLVANE_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_TOLVANE_TOO_SHORT, "The external address is too short, at least %d characters are needed to determin the table type"},
            {100, "Tolvane4"},
            {101, "Tolvane6"},
            {102, "Tolvane7"},
            {103, "Corran7"},
            {200, "%MX Table"}, {201, "%MB Table"}, {202, "%MW Table"}, {203, "%MD Table"},
            {204, "%QX Table"}, {205, "%QB Table"}, {206, "%QW Table"}, {207, "%QD Table"},
            {208, "%IX Table"}, {209, "%IB Table"}, {210, "%IW Table"}, {211, "%ID Table"},
            {300, "Direct variable area as bits"},
            {301, "Direct variable area as bytes"},
            {302, "Direct variable area as words"},
            {303, "Direct variable area as double words"},
            {304, "Output image area as bits"},
            {305, "Output image area as bytes"},
            {306, "Output image area as words"},
            {307, "Output image area as double words"},
            {308, "Input image area as bits"},
            {309, "Input image area as bytes"},
            {310, "Input image area as words"},
            {311, "Input image area as double words"},
        });
    return strings.Handle();
}
