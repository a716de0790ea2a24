// The message-text slave driver's texts.
#include "QuorleyStrings.h"

#include "drivers/common/TableDriverInfo.h"

// Builds the driver's string table on the first call and returns its handle. Being a
// function-local static, the table is ready even when kForm asks for it during static
// initialization.
HINSTANCE QuorleyStrings()
{
    static const CModuleStrings strings("Quorley", {
                                                       {IDS_QUORLEY_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                       {IDS_QUORLEY_TOO_SHORT, kDriverTooShortText},
                                                       {IDS_QUORLEY_M_TABLE, "M Table"},
                                                       {IDS_QUORLEY_M_DESC, "Message Texts"},
                                                   });
    return strings.Handle();
}
