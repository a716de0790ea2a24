// The serial module driver and its library's exports.
#include "DunmarrowInfo.h"

#include "DunmarrowStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Describes the modules as two tables of one read-only byte each and hands them, with the model
// texts and the device address range, to the shared base class, which does the parsing; only the
// warnings and the packed form are defined here.
const SDriverTable kTables[] = {
    {"V", IDS_DUNMARROW_DEVICE, IDS_DUNMARROW_DEVICE_DESC, 0, 0, 1, ProtocolBaseUnit::Byte, 1, true, ".", 1},
    {"D", IDS_DUNMARROW_DATA, IDS_DUNMARROW_DATA_DESC, 0, 0, 1, ProtocolBaseUnit::Byte, 1, true, ".", 0},
};

const SDriverForm kForm = {
    .strings = DunmarrowStrings(),
    .tables = kTables,
    .tooShort = IDS_DUNMARROW_TOO_SHORT,
    .notValid = IDS_DUNMARROW_TABLE_NOT_VALID,
    .firstModel = IDS_DUNMARROW_MODEL_FIRST,
    .modelCount = 2,
    .deviceAddress = SDeviceAddressForm{0, 9, 1},
};

}  // namespace

KS_DRIVER_EXPORTS(CDunmarrowInfo, OtherMakerProtocol("Dunmarrow.dll"))

CDunmarrowInfo::CDunmarrowInfo() : CTableDriverInfo(kForm) { Start(); }

void CDunmarrowInfo::ModelChangeWarnings()
{
    // Both module kinds have the same two bytes.
    SetWarningMatrix({0, 0, 0, 0});
}

void CDunmarrowInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // A null address is treated as empty text, which packs to 0, 0. For "D12" only the 1 after the
    // letter is used.
    const CString text(address ? address : "");
    bytes.SetSize(2);
    bytes[0] = CodeOfPrefix(text, 1, 0);
    bytes[1] = static_cast<BYTE>(DecimalAt(text, 1, 1) & 0xFF);
}
