// The compact controller driver's texts.
#include "AmbreyStrings.h"

#include "drivers/common/TableDriverInfo.h"

namespace {

// Pairs each table's name with its description and builds the driver's string table from them on
// first use. A pair's position here is the offset of both its text ids, so the order must match
// the row numbers in the driver's table list.
const char* const kTexts[][2] = {
    {"E Table", "Inputs"},
    {"A Table", "Outputs"},
    {"M Table", "Flags"},
    {"R Table", "Registers"},
    {"T Table", "Pulse Timer Status"},
    {"TA Table", "Switch-Off Timer Status"},
    {"TE Table", "Switch-On Timer Status"},
    {"TV Table", "Timer Preset"},
    {"TW Table", "Timer Word"},
    {"Z Table", "Counter Status"},
    {"ZV Table", "Counter Preset"},
    {"ZW Table", "Counter Word"},
};

}  // namespace

HINSTANCE AmbreyStrings()
{
    // The local static is built once, on the first call, and later calls return the handle of the
    // same table.
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Ambrey", {
                                           {IDS_AMBREY_TABLE_NOT_VALID, kDriverTableNotValidText},
                                           {IDS_AMBREY_TOO_SHORT, kDriverTooShortText},
                                       });
        // Pair 11, for example, becomes text 211 "ZW Table" and text 311 "Counter Word".
        for (UINT i = 0; i < std::size(kTexts); ++i) {
            texts.Add(IDS_AMBREY_TABLE_FIRST + i, kTexts[i][0]);
            texts.Add(IDS_AMBREY_DESC_FIRST + i, kTexts[i][1]);
        }
        return texts;
    }();
    return strings.Handle();
}
