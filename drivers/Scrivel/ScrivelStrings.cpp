// The text-file data source driver's texts.
#include "ScrivelStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the driver's string table once, on the first call, and returns its handle, which the
// driver's form keeps as the source of its texts.
HINSTANCE ScrivelStrings()
{
    // The model names take consecutive ids, because the form gives only the first id and a count
    // of 2; a further model needs the next id here and a higher count there. "Schedule HH:MM" is
    // both name and description of its table, so it has no description entry of its own.
    static const CModuleStrings strings(
        "Scrivel", {
                       {IDS_SCRIVEL_TABLE_NOT_VALID, kDriverTableNotValidText},
                       {IDS_SCRIVEL_TOO_SHORT, kDriverTooShortText},
                       {IDS_SCRIVEL_MODEL_FIRST, "CSV File"},
                       {IDS_SCRIVEL_MODEL_FIRST + 1, "XML File"},
                       {IDS_SCRIVEL_D_TABLE, "D Table"},
                       {IDS_SCRIVEL_HHMM_TABLE, "HH:MM"},
                       {IDS_SCRIVEL_SCHEDULE_HHMM_TABLE, "Schedule HH:MM"},
                       {IDS_SCRIVEL_HHMMSS_TABLE, "HH:MM:SS"},
                       {IDS_SCRIVEL_SCHEDULE_HHMMSS_TABLE, "Schedule HH:MM:SS"},
                       {IDS_SCRIVEL_X_TABLE, "X Table"},
                       {IDS_SCRIVEL_D_DESC, "Data Elements"},
                       {IDS_SCRIVEL_HHMM_DESC, "Two fields combined as a time, HH:MM"},
                       {IDS_SCRIVEL_HHMMSS_DESC, "Three fields combined as a time, HH:MM:SS"},
                       {IDS_SCRIVEL_SCHEDULE_HHMMSS_DESC, "Bit data, true when HH:MM:SS is now"},
                       {IDS_SCRIVEL_X_DESC, "Control Data"},
                   });
    return strings.Handle();
}
