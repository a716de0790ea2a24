// The tag reader driver and its library's exports.
#include "EbbridgeInfo.h"

#include "EbbridgeStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

constexpr auto B = ProtocolBaseUnit::Byte;

// The codes follow the reader's areas, not the list order.
const SDriverTable kTables[] = {
    {"T", IDS_EBBRIDGE_T_TABLE, IDS_EBBRIDGE_T_DESC, 0, 55, 2, B, 56, false, "", 0},
    {"S", IDS_EBBRIDGE_S_TABLE, IDS_EBBRIDGE_S_DESC, 0, 112, 3, B, 113, false, "", 1},
    {"C", IDS_EBBRIDGE_C_TABLE, IDS_EBBRIDGE_C_DESC, 0, 2, 1, B, 1, false, "", 2},
    {"N", IDS_EBBRIDGE_N_TABLE, IDS_EBBRIDGE_N_DESC, 0, 0, 1, ProtocolBaseUnit::DoubleWord, 1, true, "", 3},
};

const SDriverForm kForm = {
    .strings = EbbridgeStrings(),
    .tables = kTables,
    .tooShort = IDS_EBBRIDGE_TOO_SHORT,
    .notValid = IDS_EBBRIDGE_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 51, 2},
};

}  // namespace

KS_DRIVER_EXPORTS(CEbbridgeInfo, OtherMakerProtocol("Ebbridge.dll"))

CEbbridgeInfo::CEbbridgeInfo() : CTableDriverInfo(kForm) { Start(); }
