// The PPI driver's texts.
#include "HollinStrings.h"

#include "drivers/common/TableDriverInfo.h"

namespace {

// Supplies the texts of the PPI driver through a module string table. Both lists are addressed by
// position, so their order has to match the models and areas of the driver.
const char* const kModels[] = {"212", "214", "215", "216", "221", "222", "224", "Other"};

const char* const kTexts[][2] = {
    {"I Table", "Discrete Inputs"},   {"Q Table", "Discrete Outputs"}, {"M Table", "Internal Memory"},
    {"SM Table", "Special Memory"},   {"V Table", "Variable Memory"},  {"C Table", "Counters"},
    {"CS Table", "Counter Status"},   {"T Table", "Timers"},           {"TS Table", "Timer Status"},
};

}  // namespace

HINSTANCE HollinStrings()
{
    // Filled on the first call only, which also makes it ready for kForm while globals are still
    // being initialised.
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Hollin", {
                                           {IDS_HOLLIN_TABLE_NOT_VALID, kDriverTableNotValidText},
                                           {IDS_HOLLIN_TOO_SHORT, kDriverTooShortText},
                                       });
        for (UINT i = 0; i < std::size(kModels); ++i)
            texts.Add(IDS_HOLLIN_MODEL_FIRST + i, kModels[i]);
        // One pair gives two texts: at i = 4, id 204 is "V Table" and id 304 is "Variable Memory".
        for (UINT i = 0; i < std::size(kTexts); ++i) {
            texts.Add(IDS_HOLLIN_TABLE_FIRST + i, kTexts[i][0]);
            texts.Add(IDS_HOLLIN_DESC_FIRST + i, kTexts[i][1]);
        }
        return texts;
    }();
    return strings.Handle();
}
