// The Quarnet TCP driver's texts.
#include "SkellanStrings.h"

// Builds the driver's string table on the first call and returns the same handle on later ones.
// Being static, the table outlives the call, so the handle stays usable after the return.
HINSTANCE SkellanStrings()
{
    // Names and descriptions pair up by a distance of 100: 216 "%R Table" goes with 316 "General
    // Purpose Registers". A new table needs both entries at the same position. Texts such as "%I
    // Table" are data and must not be passed as a format string, unlike ids 1 and 2, whose %s and
    // %d take arguments.
    static const CModuleStrings strings(
        "Skellan",
        {
            {IDS_SKELLAN_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_SKELLAN_TOO_SHORT, "The external address is too short, at least %d characters are needed to determin the table type"},
            {100, "Standard Modicon"},
            {101, "Harlo"},
            {200, "Coils"}, {201, "Inputs"}, {202, "Holding registers"}, {203, "Input registers"},
            {204, "%I Table"}, {205, "%IG Table"}, {206, "%S Table"}, {207, "%K Table"},
            {208, "%Q Table"}, {209, "%M Table"}, {210, "%T Table"}, {211, "%QG Table"},
            {212, "%AI Table"}, {213, "%AIG Table"}, {214, "%SR Table"}, {215, "%AQ Table"},
            {216, "%R Table"}, {217, "%AQG Table"},
            {300, "Internal digital data"},
            {301, "Digital inputs"},
            {302, "Internal analog data"},
            {303, "Analog inputs"},
            {304, "Digital Inputs"},
            {305, "Global Digital Inputs"},
            {306, "System Bits"},
            {307, "Key Bits"},
            {308, "Digital Outputs"},
            {309, "Retentive Bits"},
            {310, "Temporary Bits"},
            {311, "Global Digital Outputs"},
            {312, "Analog Inputs"},
            {313, "Global Analog Inputs"},
            {314, "System Registers"},
            {315, "Analog Outputs"},
            {316, "General Purpose Registers"},
            {317, "Global Analog Outputs"},
        });
    return strings.Handle();
}
