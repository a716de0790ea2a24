// The serial module driver's texts.
#include "DunmarrowStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the driver's texts once and returns the handle by which the driver's form finds them.
HINSTANCE DunmarrowStrings()
{
    // Created on the first call, so it is ready even when the form asks for it during static
    // initialization of another source file, and it lives until the program ends. The two model
    // names need consecutive ids, because the form gives only the first id and a count of 2.
    static const CModuleStrings strings("Dunmarrow", {
                                                         {IDS_DUNMARROW_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                         {IDS_DUNMARROW_TOO_SHORT, kDriverTooShortText},
                                                         {IDS_DUNMARROW_MODEL_FIRST, "Serial Temperature Module"},
                                                         {IDS_DUNMARROW_MODEL_FIRST + 1, "DIP Module"},
                                                         {IDS_DUNMARROW_DATA, "Data table"},
                                                         {IDS_DUNMARROW_DEVICE, "Device table"},
                                                         {IDS_DUNMARROW_DATA_DESC, "Device data"},
                                                         {IDS_DUNMARROW_DEVICE_DESC, "Device diagnostics"},
                                                     });
    return strings.Handle();
}
