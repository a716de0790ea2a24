// The MPI driver's texts.
#include "NorrickStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Holds the texts that the MPI driver shows and also works with, built on the first call and
// reached through one handle afterwards. The one-letter area names are the table names that
// addresses are resolved to, so changing one changes the addresses the driver writes.
HINSTANCE NorrickStrings()
{
    // The data block format has two uses: it makes the table names, and its first two characters
    // are how IsDataBlock recognises them. Its three digits must agree with the fixed prefix
    // length of six in the address parser.
    static const CModuleStrings strings("Norrick", {
                                                       {IDS_NORRICK_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_NORRICK_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_NORRICK_FULL_STOP, "The 6th character in the external address should be a full stop"},
                                                       {IDS_NORRICK_I_TABLE, "I"},
                                                       {IDS_NORRICK_Q_TABLE, "Q"},
                                                       {IDS_NORRICK_F_TABLE, "F"},
                                                       {IDS_NORRICK_C_TABLE, "C"},
                                                       {IDS_NORRICK_T_TABLE, "T"},
                                                       {IDS_NORRICK_DB_FORMAT, "DB%03d"},
                                                       {IDS_NORRICK_I_DESC, "Inputs table"},
                                                       {IDS_NORRICK_Q_DESC, "Outputs table"},
                                                       {IDS_NORRICK_F_DESC, "Flags table"},
                                                       {IDS_NORRICK_C_DESC, "Counters table"},
                                                       {IDS_NORRICK_T_DESC, "Timers table"},
                                                       {IDS_NORRICK_DB_DESC, "Data block table"},
                                                   });
    return strings.Handle();
}
