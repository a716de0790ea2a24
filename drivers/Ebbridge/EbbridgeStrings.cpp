// The tag reader driver's texts.
#include "EbbridgeStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the reader's texts once and returns the handle by which the driver's form finds them;
// there are no model names among them, since the form declares no models.
HINSTANCE EbbridgeStrings()
{
    // A local static is created on the first call, so the form can use it during static
    // initialization whichever source file is initialized first. It stays alive until the program
    // ends, and the caller gets a handle without taking over the object.
    static const CModuleStrings strings("Ebbridge", {
                                                        {IDS_EBBRIDGE_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                        {IDS_EBBRIDGE_TOO_SHORT, kDriverTooShortText},
                                                        {IDS_EBBRIDGE_T_TABLE, "T Table"},
                                                        {IDS_EBBRIDGE_C_TABLE, "C Table"},
                                                        {IDS_EBBRIDGE_S_TABLE, "S Table"},
                                                        {IDS_EBBRIDGE_N_TABLE, "N Table"},
                                                        {IDS_EBBRIDGE_T_DESC, "Tag Data"},
                                                        {IDS_EBBRIDGE_C_DESC, "Control Data"},
                                                        {IDS_EBBRIDGE_S_DESC, "String Data"},
                                                        {IDS_EBBRIDGE_N_DESC, "Unique Identifier"},
                                                    });
    return strings.Handle();
}
