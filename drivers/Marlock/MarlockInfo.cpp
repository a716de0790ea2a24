// The node-box driver and its library's exports.
#include "MarlockInfo.h"

#include "MarlockStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

const SDriverTable kTables[] = {
    {"D", IDS_MARLOCK_DATA_TABLE, IDS_MARLOCK_DATA_DESC, 0, 255, 3, ProtocolBaseUnit::Word, 1, false, "", 0},
};

const SDriverForm kForm = {
    .strings = MarlockStrings(),
    .tables = kTables,
    .tooShort = IDS_MARLOCK_TOO_SHORT,
    .notValid = IDS_MARLOCK_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
};

}  // namespace

KS_DRIVER_EXPORTS(CMarlockInfo, OtherMakerProtocol("Marlock.dll"))

CMarlockInfo::CMarlockInfo() : CTableDriverInfo(kForm) { Start(); }

void CMarlockInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // Read in upper case as the conversions read it: "d12" is word 12, not 0.
    CString text(address ? address : "");
    text.MakeUpper();
    bytes.SetSize(1);
    bytes[0] = text.Left(1) == "D" ? static_cast<BYTE>(DecimalAt(text, 1, 3) & 0xFF) : 0;
}
