// The USS drive drivers' tables and byte form.
#include "UssDriverInfo.h"

#include "UssStrings.h"

namespace {

constexpr auto W = ProtocolBaseUnit::Word;

// The process words that the slave's master writes are read-only to a slave panel.
const SDriverTable kSlaveTables[] = {
    {"P", IDS_USS_P_TABLE, IDS_USS_P_DESC, 0, 999, 3, W, 1, false, ".", 0},
    {"STW", IDS_USS_STW_TABLE, IDS_USS_STW_DESC, 0, 0, 1, W, 1, true, "", 1},
    {"ZSW", IDS_USS_ZSW_TABLE, IDS_USS_ZSW_DESC, 0, 0, 1, W, 1, false, "", 2},
    {"HSW", IDS_USS_HSW_TABLE, IDS_USS_HSW_DESC, 1, 1, 1, W, 1, true, ".", 3},
    {"HIW", IDS_USS_HIW_TABLE, IDS_USS_HIW_DESC, 1, 1, 1, W, 1, false, ".", 4},
};

// The drive's answers are read-only to a master panel.
const SDriverTable kMasterTables[] = {
    {"P", IDS_USS_P_TABLE, IDS_USS_P_DESC, 0, 999, 3, W, 1, false, ".", 0},
    {"STW", IDS_USS_STW_TABLE, IDS_USS_STW_DESC, 0, 0, 1, W, 1, false, "", 1},
    {"ZSW", IDS_USS_ZSW_TABLE, IDS_USS_ZSW_DESC, 0, 0, 1, W, 1, true, "", 2},
    {"HSW", IDS_USS_HSW_TABLE, IDS_USS_HSW_DESC, 1, 1, 1, W, 1, false, ".", 3},
    {"HIW", IDS_USS_HIW_TABLE, IDS_USS_HIW_DESC, 1, 1, 1, W, 1, true, ".", 4},
};

SDriverForm FormOf(UssRole role)
{
    SDriverForm form{.strings = UssStrings(),
                     .tables = kSlaveTables,
                     .tooShort = IDS_USS_TOO_SHORT,
                     .notValid = IDS_USS_TABLE_NOT_VALID,
                     .deviceAddress = SDeviceAddressForm{0, 31, 2}};
    if (role == UssRole::Master)
        form.tables = kMasterTables;
    return form;
}

}  // namespace

CUssDriverInfo::CUssDriverInfo(UssRole role) : CTableDriverInfo(FormOf(role)) { Start(); }
