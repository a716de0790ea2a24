// The drive driver's texts.
#include "OssaretStrings.h"

// Provides the driver's messages, model names, table names and descriptions from one string table
// that is built on the first call and reused later. OssaretInfo.cpp reaches the blocks by offset:
// 100 + i is model i + 1, while 200 + i and 300 + i belong to letter i of kTablePrefixes. A
// table's name and description must therefore move together with its letter, and the name must
// begin with that letter, because it is cut out again as the address prefix.
HINSTANCE OssaretStrings()
{
    // A local static is initialized only once, even when several threads make the first call
    // together.
    static const CModuleStrings strings(
        "Ossaret",
        {
            {IDS_OSSARET_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_OSSARET_TOO_SHORT, "The external address is too short, at least %d characters are needed to determin the table type"},
            {100, "QDR Inverter"},
            {101, "QDRL Inverter"},
            {102, "QDW Inverter"},
            {103, "QDN Inverter"},
            {104, "QDT Inverter"},
            {200, "F Table"}, {201, "E Table"}, {202, "C Table"}, {203, "P Table"}, {204, "H Table"},
            {205, "A Table"}, {206, "o Table"}, {207, "S Table"}, {208, "M Table"}, {209, "X Table"},
            {210, "J Table"}, {211, "y Table"}, {212, "w Table"}, {213, "x Table"}, {214, "z Table"},
            {215, "b Table"}, {216, "r Table"}, {217, "d Table"}, {218, "U Table"},
            {300, "Fundamental functions"},
            {301, "Extension terminal functions"},
            {302, "Control functions of frequency"},
            {303, "Motor parameters"},
            {304, "High performance functions"},
            {305, "Motor 2 parameters"},
            {306, "Optional functions"},
            {307, "Command data functions"},
            {308, "Monitoring data functions"},
            {309, "Extra control parameters"},
            {310, "Application functions"},
            {311, "Link functions"},
            {312, "Keypad related function codes (w codes)"},
            {313, "Keypad related function codes (x codes)"},
            {314, "Keypad related function codes (z codes)"},
            {315, "Motor 3 parameters"},
            {316, "Motor 4 parameters"},
            {317, "Application functions 2"},
            {318, "Application functions 3"},
        });
    return strings.Handle();
}
