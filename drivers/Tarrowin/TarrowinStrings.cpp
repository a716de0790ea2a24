// The panel-to-panel slave driver's texts.
#include "TarrowinStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Supplies the driver's names and descriptions, and takes both error texts from the shared table
// driver header.
HINSTANCE TarrowinStrings()
{
    // Static, so it is built once and the handle outlives the call. The error texts are shared
    // constants; changing their wording affects other users of that header too.
    static const CModuleStrings strings("Tarrowin", {
                                                        {IDS_TARROWIN_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                        {IDS_TARROWIN_TOO_SHORT, kDriverTooShortText},
                                                        {IDS_TARROWIN_REGISTERS, "Registers"},
                                                        {IDS_TARROWIN_BITS, "Bits"},
                                                        {IDS_TARROWIN_REGISTERS_DESC, "Analogue Data"},
                                                        {IDS_TARROWIN_BITS_DESC, "Digital data"},
                                                    });
    return strings.Handle();
}
