// The panel-to-panel master driver and its library's exports.
#include "PeerlinkInfo.h"

#include "PeerlinkStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr auto W = ProtocolBaseUnit::Word;

// The last column is the code that CompressAddress writes as its first byte. Coils and inputs are
// packed bits and have no bit delimiter; the two word tables take "." before a bit.
const SDriverTable kTables[] = {
    {"CL", IDS_PEERLINK_COILS, IDS_PEERLINK_COILS_DESC, 1, 65535, 5, PB, 100, false, "", 0},
    {"IN", IDS_PEERLINK_INPUTS, IDS_PEERLINK_INPUTS_DESC, 1, 65535, 5, PB, 100, true, "", 1},
    {"HR", IDS_PEERLINK_HOLDING, IDS_PEERLINK_HOLDING_DESC, 1, 65535, 5, W, 100, false, ".", 2},
    {"IR", IDS_PEERLINK_INPUT_REGISTERS, IDS_PEERLINK_INPUT_REGISTERS_DESC, 1, 65535, 5, W, 100, true, ".", 3},
};

const SDriverForm kForm = {
    .strings = PeerlinkStrings(),
    .tables = kTables,
    .tooShort = IDS_PEERLINK_TOO_SHORT,
    .notValid = IDS_PEERLINK_TABLE_NOT_VALID,
};

}  // namespace

KS_DRIVER_EXPORTS(CPeerlinkInfo, OtherMakerProtocol("Peerlink.dll"))

CPeerlinkInfo::CPeerlinkInfo() : CTableDriverInfo(kForm) { Start(); }

// HR40000 becomes 2, 0x40, 0x9C, since 40000 is 0x9C40. An unknown prefix yields code 0, which is
// also the code of CL, so the bytes alone cannot tell "XX9" from "CL9".
void CPeerlinkInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    const CString text(address ? address : "");
    PackCodeAndValue(bytes, CodeOfPrefix(text, 2, 0), DecimalAt(text, 2));
}
