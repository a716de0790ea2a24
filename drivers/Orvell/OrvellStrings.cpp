// The KF3 driver's texts.
#include "OrvellStrings.h"

#include "drivers/common/TableDriverInfo.h"

namespace {

// Supplies the driver's messages and, for each file type, a name format and a description, from
// one string table that is built on the first call and reused later. Row i here becomes texts 200
// + i and 300 + i, so the rows must keep the file-type order.
const char* const kTexts[][2] = {
    {"O%d", "Outputs table"}, {"I%d", "Inputs table"},   {"S%d", "Status table"},   {"B%d", "Bits table"},
    {"T%d", "Timers table"},  {"C%d", "Counters table"}, {"N%d", "Integers table"},
};

}  // namespace

HINSTANCE OrvellStrings()
{
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Orvell", {
                                           {IDS_ORVELL_TABLE_NOT_VALID, kDriverTableNotValidText},
                                           {IDS_ORVELL_TOO_SHORT, kDriverTooShortText},
                                           {IDS_ORVELL_NO_COLON, "The external address should contain a colon after the table name"},
                                       });
        // Row 6 becomes 206, "N%d", and 306, "Integers table".
        for (UINT i = 0; i < std::size(kTexts); ++i) {
            texts.Add(IDS_ORVELL_NAME_FIRST + i, kTexts[i][0]);
            texts.Add(IDS_ORVELL_DESC_FIRST + i, kTexts[i][1]);
        }
        return texts;
    }();
    return strings.Handle();
}
