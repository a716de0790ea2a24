// The library's texts, exactly as the engineer sees them.
#include "DalmireStrings.h"

#include "toolmere/StringResources.h"

namespace {
// Keeps the library's texts in one table and hands them out by ID. DalmireModule gives the table's
// handle, which code elsewhere makes current as a resource module, and DalmireString loads a
// single text through that same handle, so both routes read the same table. The table is a local
// static, so it is built on the first call that needs it.
const CModuleStrings& Strings()
{
    // Several texts are format strings, so callers must pass arguments in the order of the
    // placeholders: the "not valid" text takes the table and then the device, while the address
    // length texts take the number first and then the table.
    static const CModuleStrings strings(
        "Dalmire",
        {
            {IDS_EXTERNAL_DEVICE_PROPERTIES, "External Device Properties"},
            {IDS_TABLE_NOT_VALID, "The table %s is not valid on the device %s"},
            {IDS_ADDRESS_TOO_LONG,
             "The external address specified has too many characters, it should be %d characters max for the table %s"},
            {IDS_ADDRESS_TOO_SHORT,
             "The external address specified has too few characters, it should be at least %d characters for the table %s"},
            {IDS_DEVICE_TOO_LONG, "The device address specified has too many characters, it should be %d characters max"},
            {IDS_DEVICE_TOO_SHORT, "The device address specified has too few characters, it should be at least %d characters"},
            {IDS_ADDRESS_DEFAULTED,
             "The external address passed in was invalid, the table and offset parameters have been defaulted"},
            {IDS_ADDRESS_OTHER_TABLE,
             "The external address entered is on a different PLC table, the table selection is fixed so this is not allowed"},
            {IDS_MAX_BLOCK_SIZE, "Max block size:\t%d"},
            {IDS_TABLE_BASE_UNIT, "Table base unit:\t%s"},
            {IDS_COMPONENT_DECIMAL, "%d char decimal with increment %d    "},
            {IDS_COMPONENT_HEX, "%d char hex with increment %d"},
            {IDS_COMPONENT_OCTAL, "%d char octal with increment %d"},
            {IDS_OFFSET_RANGE, "Offset range:\t%s-%s"},
            {IDS_TABLE_READ_ONLY, "The whole table is read only"},
            {IDS_COMPONENT_ALPHABETIC, "%d char alphabetic with increment %d"},
            {IDS_TABLE_WRITE_ONLY, "The whole table is write only"},
            {IDS_RANGES_NOT_AVAILABLE, "The following ranges are not available:"},
            {IDS_RANGE_LINE, "\t\t%d-%d"},
            {IDS_RANGES_READ_ONLY, "The following ranges are read only:"},
            {IDS_RANGES_WRITE_ONLY, "The following ranges are write only:"},
            {IDS_OFFSET_COMPONENTS, "Offset components:"},
            {IDS_DEVICE_ADDRESS_NOT_USED, "Device address is not used by this protocol"},
        });
    return strings;
}
}  // namespace

HINSTANCE DalmireModule() { return Strings().Handle(); }

CString DalmireString(UINT nID)
{
    // A fresh CString starts out empty, and that is what the caller gets when the load stores
    // nothing.
    CString text;
    ModuleLoadString(&text, nID, DalmireModule());
    return text;
}
