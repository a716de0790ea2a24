// The USS drive drivers' texts.
#include "UssStrings.h"

#include "drivers/common/TableDriverInfo.h"

HINSTANCE UssStrings()
{
    static const CModuleStrings strings("Uss", {
                                                   {IDS_USS_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                   {IDS_USS_TOO_SHORT, kDriverTooShortText},
                                                   {IDS_USS_P_TABLE, "P Table"},
                                                   {IDS_USS_STW_TABLE, "STW Table"},
                                                   {IDS_USS_ZSW_TABLE, "ZSW Table"},
                                                   {IDS_USS_HSW_TABLE, "HSW Table"},
                                                   {IDS_USS_HIW_TABLE, "HIW Table"},
                                                   {IDS_USS_P_DESC, "Drive Parameters"},
                                                   {IDS_USS_STW_DESC, "Control Word Bits"},
                                                   {IDS_USS_ZSW_DESC, "Status Word Bits"},
                                                   {IDS_USS_HSW_DESC, "Frequency Set Point"},
                                                   {IDS_USS_HIW_DESC, "Frequency Current Value"},
                                               });
    return strings.Handle();
}
