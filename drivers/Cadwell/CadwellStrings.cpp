// The PLC series driver's texts.
#include "CadwellStrings.h"

#include "drivers/common/TableDriverInfo.h"

namespace {

// Holds the driver's texts in one string table, built on the first call and reached through its
// handle. Row i of the list supplies both table name 200 + i and description 300 + i, so the row
// order is part of the resource numbering: moving a row changes which text an ID yields.
const char* const kTexts[][2] = {
    {"X Table", "External inputs"},
    {"BX Table", "External inputs as bytes"},
    {"WX Table", "External inputs as words"},
    {"Y Table", "External outputs"},
    {"BY Table", "External outputs as bytes"},
    {"WY Table", "External outputs as words"},
    {"M Table", "Internal memory"},
    {"BM Table", "Internal memory as bytes"},
    {"WM Table", "Internal memory as words"},
    {"TC Table", "Timer counter contacts"},
    {"TV Table", "Timer counter current value"},
    {"TP Table", "Timer counter preset"},
};

}  // namespace

HINSTANCE CadwellStrings()
{
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Cadwell", {
                                            {IDS_CADWELL_TABLE_NOT_VALID, kDriverTableNotValidText},
                                            {IDS_CADWELL_TOO_SHORT, kDriverTooShortText},
                                        });
        // Row 4, for example, becomes text 204 "BY Table" and text 304 "External outputs as
        // bytes".
        for (UINT i = 0; i < std::size(kTexts); ++i) {
            texts.Add(IDS_CADWELL_TABLE_FIRST + i, kTexts[i][0]);
            texts.Add(IDS_CADWELL_DESC_FIRST + i, kTexts[i][1]);
        }
        return texts;
    }();
    // The static object outlives the call, so the handle stays usable.
    return strings.Handle();
}
