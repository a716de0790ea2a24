// The temperature controller driver's texts.
#include "CalvettoStrings.h"

// Builds the driver's four texts on the first call and returns the same handle each time, with
// table name and description kept apart at 200 and 300.
HINSTANCE CalvettoStrings()
{
    static const CModuleStrings strings(
        "Calvetto",
        {
            {IDS_CALVETTO_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_CALVETTO_TOO_SHORT, "The external address is too short, at least %d characters are needed to determin the table type"},
            {IDS_CALVETTO_TABLE_NAME, "C Table"},
            {IDS_CALVETTO_TABLE_DESC, "Command Communication Table"},
        });
    return strings.Handle();
}
