// The numbered-table device driver's texts.
#include "PrestorStrings.h"

#include "drivers/common/TableDriverInfo.h"

namespace {

// The first call of PrestorStrings gathers these pairs into one string module, and later calls
// return that same module's handle. A pair's position fixes both its ids, so inserting or moving a
// row renumbers the texts behind it.
const char* const kTexts[][2] = {
    {"Table 4", "Firmware"},
    {"Table 5", "Keycode"},
    {"Table 6", "Sensor Ready"},
    {"Table 9", "Switch Output"},
    {"Table 10", "Analog Output"},
    {"Table 11", "Alarm Status"},
    {"Table 12", "Control Status"},
    {"Table 14", "Stage Output Status"},
    {"Table 15", "Accumulating Run Time"},
    {"Table 16", "Machine Remote Control"},
    {"Table 17", "Keycode 2"},
    {"Table 69", "Time"},
};

}  // namespace

HINSTANCE PrestorStrings()
{
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Prestor", {
                                            {IDS_PRESTOR_TABLE_NOT_VALID, kDriverTableNotValidText},
                                            {IDS_PRESTOR_TOO_SHORT, kDriverTooShortText},
                                        });
        // Row 3, Table 9, gets id 203 for its name and 303 for its description.
        for (UINT i = 0; i < std::size(kTexts); ++i) {
            texts.Add(IDS_PRESTOR_TABLE_FIRST + i, kTexts[i][0]);
            texts.Add(IDS_PRESTOR_DESC_FIRST + i, kTexts[i][1]);
        }
        return texts;
    }();
    return strings.Handle();
}
