// The FX programming-port driver's texts.
#include "TessfoldStrings.h"

#include "drivers/common/TableDriverInfo.h"

#include <string>

// Builds the driver's string table on the first call and returns the handle of that one table on
// every call. The fixed texts go into the constructor's list; the names of the twelve M tables
// follow a pattern and are added in a loop. The table is a static inside the function, so it is
// ready whenever another file's start-up code asks for it, whatever the order in which files are
// initialised.
HINSTANCE TessfoldStrings()
{
    // The lambda lets the table be filled by Add after its construction and still be const from
    // then on.
    static const CModuleStrings strings = [] {
        // The driver's tests compare these model names, table names and descriptions letter by
        // letter, so a changed text needs the same change there.
        CModuleStrings texts("Tessfold", {
                                             {IDS_TESSFOLD_TABLE_NOT_VALID, kDriverTableNotValidText},
                                             {IDS_TESSFOLD_TOO_SHORT, kDriverTooShortText},
                                             {IDS_TESSFOLD_MODEL_FIRST, "FX0N"},
                                             {IDS_TESSFOLD_MODEL_FIRST + 1, "FX0S"},
                                             {IDS_TESSFOLD_MODEL_FIRST + 2, "FX1N"},
                                             {IDS_TESSFOLD_MODEL_FIRST + 3, "FX2N"},
                                             {IDS_TESSFOLD_X_TABLE, "X Table"},
                                             {IDS_TESSFOLD_Y_TABLE, "Y Table"},
                                             {IDS_TESSFOLD_M_SPECIAL_TABLE, "M Table (8000-8255)"},
                                             {IDS_TESSFOLD_S_TABLE_FIRST, "S Table (0-255)"},
                                             {IDS_TESSFOLD_S_TABLE_FIRST + 1, "S Table (256-511)"},
                                             {IDS_TESSFOLD_S_TABLE_FIRST + 2, "S Table (512-767)"},
                                             {IDS_TESSFOLD_S_TABLE_FIRST + 3, "S Table (768-1023)"},
                                             {IDS_TESSFOLD_TS_TABLE, "TS Table"},
                                             {IDS_TESSFOLD_CS_TABLE, "CS Table"},
                                             {IDS_TESSFOLD_TN_TABLE, "TN Table"},
                                             {IDS_TESSFOLD_CN_TABLE, "CN Table"},
                                             {IDS_TESSFOLD_D_TABLE, "D Table (0-7999)"},
                                             {IDS_TESSFOLD_D_SPECIAL_TABLE, "D Table (8000-8255)"},
                                             {IDS_TESSFOLD_INPUTS_DESC, "Inputs"},
                                             {IDS_TESSFOLD_OUTPUTS_DESC, "Outputs"},
                                             {IDS_TESSFOLD_RELAYS_DESC, "Auxilary Relays"},
                                             {IDS_TESSFOLD_SPECIAL_RELAYS_DESC, "Special Auxilary Relays"},
                                             {IDS_TESSFOLD_STATES_DESC, "States"},
                                             {IDS_TESSFOLD_TIMER_CONTACTS_DESC, "Timer Contacts"},
                                             {IDS_TESSFOLD_COUNTER_CONTACTS_DESC, "Counter Contacts"},
                                             {IDS_TESSFOLD_TIMER_VALUE_DESC, "Timer Current Value"},
                                             {IDS_TESSFOLD_COUNTER_VALUE_DESC, "Counter Current Value"},
                                             {IDS_TESSFOLD_DATA_DESC, "Data Registers"},
                                             {IDS_TESSFOLD_SPECIAL_DATA_DESC, "Special Data Registers"},
                                         });
        // One name for each block of 256 relays: i = 0 gives "M Table (0-255)" and i = 11 gives "M
        // Table (2816-3071)". The ids run on from the first one, so the eleven after it must stay
        // free of other texts.
        for (UINT i = 0; i < 12; ++i) {
            const std::string name = "M Table (" + std::to_string(i * 256) + "-" + std::to_string(i * 256 + 255) + ")";
            texts.Add(IDS_TESSFOLD_M_TABLE_FIRST + i, name.c_str());
        }
        return texts;
    }();
    return strings.Handle();
}
