// The register device driver and its library's exports.
#include "LunmoreInfo.h"

#include "LunmoreStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

const SDriverTable kTables[] = {
    {"HR", IDS_LUNMORE_HOLDING, IDS_LUNMORE_HOLDING_DESC, 1, 65535, 5, ProtocolBaseUnit::Word, 8, false, ".", 0},
    {"FR", IDS_LUNMORE_FLOATING, IDS_LUNMORE_FLOATING_DESC, 1, 65535, 5, ProtocolBaseUnit::Word, 8, false, ".", 1},
};

const SDriverForm kForm = {
    .strings = LunmoreStrings(),
    .tables = kTables,
    .tooShort = IDS_LUNMORE_TOO_SHORT,
    .notValid = IDS_LUNMORE_TABLE_NOT_VALID,
};

}  // namespace

KS_DRIVER_EXPORTS(CLunmoreInfo, OtherMakerProtocol("Lunmore.dll"))

CLunmoreInfo::CLunmoreInfo() : CTableDriverInfo(kForm) { Start(); }

void CLunmoreInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // The letters are read in upper case as the conversions read them: "fr1" is
    // the floating register the engineer checked, not holding register 1.
    const CString text(address ? address : "");
    PackCodeAndValue(bytes, CodeOfPrefix(text, 2, 0), DecimalAt(text, 2));
}
