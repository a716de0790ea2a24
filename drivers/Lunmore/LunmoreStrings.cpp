// The register device driver's texts.
#include "LunmoreStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the driver's text table on the first call and returns the same handle on later ones. The
// driver's table form asks for it while the globals are being initialised, and a static inside the
// function is ready then, whatever the order of the source files.
HINSTANCE LunmoreStrings()
{
    static const CModuleStrings strings("Lunmore", {
                                                       {IDS_LUNMORE_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_LUNMORE_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_LUNMORE_HOLDING, "Holding registers"},
                                                       {IDS_LUNMORE_FLOATING, "Floating registers"},
                                                       {IDS_LUNMORE_HOLDING_DESC, "Internal analog data"},
                                                       {IDS_LUNMORE_FLOATING_DESC, "Word swapped analog data for floating point items"},
                                                   });
    return strings.Handle();
}
