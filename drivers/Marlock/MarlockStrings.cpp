// The node-box driver's texts.
#include "MarlockStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Creates the driver's text table on first use and returns its handle from then on. The static
// keeps the table alive after the call, so the handle stored in the driver's table form remains
// usable.
HINSTANCE MarlockStrings()
{
    static const CModuleStrings strings("Marlock", {
                                                       {IDS_MARLOCK_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_MARLOCK_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_MARLOCK_DATA_TABLE, "Data Table"},
                                                       {IDS_MARLOCK_DATA_DESC, "Node Box Data"},
                                                   });
    return strings.Handle();
}
