// The V-series driver's texts.
#include "CorranStrings.h"

// Supplies the messages, model names, table names and descriptions of the driver from one table.
// The driver's constructor reads names from 200 and descriptions from 300 by a running index, and
// its layout rows pick them by the same index: entry 9 is "D Table" at 209 and "Data register" at
// 309. Both groups must therefore keep the same order.
HINSTANCE CorranStrings()
{
    // Built once, on the first call; later calls return the handle of the same object.
    static const CModuleStrings strings(
        "Corran",
        {
            {IDS_CORRAN_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_CORRAN_TOO_SHORT, "The external address is too short, at least %d characters are needed to determin the table type"},
            {IDS_CORRAN_TWO_P_TABLES,
             "The ZEL V18P3 has two 'P' tables, P inputs range from 0000-0007, and P outputs range from 0010-0015. "
             "The offset specified is in neither range."},
            {IDS_CORRAN_CONTACT_CLOSING, "The offset specified is missing a delimiter %s"},
            {100, "ZEL V18P3"},
            {101, "ZEL V52P"},
            {102, "ZEL V96R"},
            {200, "M Table"}, {201, "P Table"}, {202, "P Inputs Table"}, {203, "P Outputs Table"},
            {204, "K Table"}, {205, "L Table"}, {206, "F Table"}, {207, "C0 Table"},
            {208, "T0 Table"}, {209, "D Table"}, {210, "T Table"}, {211, "C Table"},
            {300, "Auxiliary relay"},
            {301, "Inputs and outputs"},
            {302, "Inputs"},
            {303, "Outputs"},
            {304, "Keep relay"},
            {305, "Link relay"},
            {306, "Special relay"},
            {307, "Counter contact bits"},
            {308, "Timer contact bits"},
            {309, "Data register"},
            {310, "Timers"},
            {311, "Counters"},
        });
    return strings.Handle();
}
