// The host-link PLC driver's texts.
#include "TiberlyStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the driver's string table on the first call and returns its handle on this and later
// calls. The driver's form asks for that handle while its library's global objects are being set
// up; a static inside the function is built at that moment, so the form does not depend on the
// order in which the source files are initialised.
HINSTANCE TiberlyStrings()
{
    // The names and descriptions are found by first id plus row number, so both groups must keep
    // the order of the driver's table rows. Row 8, for example, takes "TC Table" from id 208 and
    // "Timer and counter status table" from id 308. A new row needs a text in each group, and the
    // tests compare the wording letter by letter.
    static const CModuleStrings strings("Tiberly", {
                                                       {IDS_TIBERLY_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_TIBERLY_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_TIBERLY_MODEL_FIRST, "Single Link Device"},
                                                       {IDS_TIBERLY_MODEL_FIRST + 1, "Multi Link Device"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 0, "MM Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 1, "MS Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 2, "SC Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 3, "MF Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 4, "IR Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 5, "HR Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 6, "AR Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 7, "LR Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 8, "TC Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 9, "DM Table"},
                                                       {IDS_TIBERLY_TABLE_FIRST + 10, "TCP Table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 0, "PLC type"},
                                                       {IDS_TIBERLY_DESC_FIRST + 1, "Status table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 2, "PLC status table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 3, "Error status"},
                                                       {IDS_TIBERLY_DESC_FIRST + 4, "Inputs and outputs table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 5, "Holding registers table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 6, "Auxiliary table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 7, "Link table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 8, "Timer and counter status table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 9, "Data memory table"},
                                                       {IDS_TIBERLY_DESC_FIRST + 10, "Timer and counter table"},
                                                   });
    // The handle belongs to the static table, which lives until the module's statics are
    // destroyed.
    return strings.Handle();
}
