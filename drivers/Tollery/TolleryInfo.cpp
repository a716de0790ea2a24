// The memory-key reader driver and its library's exports.
#include "TolleryInfo.h"

#include "TolleryStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

constexpr auto B = ProtocolBaseUnit::Byte;

const SDriverTable kTables[] = {
    {"D", IDS_TOLLERY_DATA, IDS_TOLLERY_DATA_DESC, 0, 65534, 5, B, 100, false, "", 0},
    {"L", IDS_TOLLERY_LOGGED, IDS_TOLLERY_LOGGED_DESC, 0, 65534, 5, B, 100, false, "", 1},
    {"W", IDS_TOLLERY_WRITE_INDEX, IDS_TOLLERY_WRITE_INDEX_DESC, 0, 65534, 5, B, 2, false, "", 2},
    {"R", IDS_TOLLERY_READ_INDEX, IDS_TOLLERY_READ_INDEX_DESC, 0, 65534, 5, B, 2, false, "", 3},
    {"K", IDS_TOLLERY_KEY_CONTROL, IDS_TOLLERY_KEY_CONTROL_DESC, 0, 1, 5, ProtocolBaseUnit::Bit, 1, false, "", 4},
};

// Readers are numbered 0 to 255 in hexadecimal, but one digit is all that fits.
const SDriverForm kForm = {
    .strings = TolleryStrings(),
    .tables = kTables,
    .tooShort = IDS_TOLLERY_TOO_SHORT,
    .notValid = IDS_TOLLERY_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 255, 1, RADIX_HEXADECIMAL},
};

}  // namespace

KS_DRIVER_EXPORTS(CTolleryInfo, OtherMakerProtocol("Tollery.dll"))

CTolleryInfo::CTolleryInfo() : CTableDriverInfo(kForm) { Start(); }
