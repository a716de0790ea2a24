// The memory-key reader driver's texts.
#include "TolleryStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Supplies the driver's texts by number: one table pairs the IDS_TOLLERY identifiers with the two
// address errors, the five table names and their five descriptions, and callers load a text
// through the handle returned here.
HINSTANCE TolleryStrings()
{
    // A function-local static is built on the first call and kept until the program or library
    // ends, so the table is ready even when a constructor in another source file asks for a text
    // during start-up. Later calls return the same table's handle.
    static const CModuleStrings strings("Tollery", {
                                                       {IDS_TOLLERY_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_TOLLERY_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_TOLLERY_DATA, "Data Table"},
                                                       {IDS_TOLLERY_LOGGED, "Logged Data Table"},
                                                       {IDS_TOLLERY_WRITE_INDEX, "Write Data Index"},
                                                       {IDS_TOLLERY_READ_INDEX, "Read Data Index"},
                                                       {IDS_TOLLERY_KEY_CONTROL, "Key Control Table"},
                                                       {IDS_TOLLERY_DATA_DESC, "Key data"},
                                                       {IDS_TOLLERY_LOGGED_DESC, "Key data in log format"},
                                                       {IDS_TOLLERY_WRITE_INDEX_DESC, "Current write position in logged data"},
                                                       {IDS_TOLLERY_READ_INDEX_DESC, "Current read position in logged data"},
                                                       {IDS_TOLLERY_KEY_CONTROL_DESC, "Special Key Control Data Items"},
                                                   });
    return strings.Handle();
}
