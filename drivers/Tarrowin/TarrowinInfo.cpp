// The panel-to-panel slave driver and its library's exports.
#include "TarrowinInfo.h"

#include "TarrowinStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Describes the driver as two tables and hands them to the table-driven base through kForm; only
// address packing is done here. The last column is the table's code, 1 for bits and 0 for
// registers.
const SDriverTable kTables[] = {
    {"B", IDS_TARROWIN_BITS, IDS_TARROWIN_BITS_DESC, 1, 800, 3, ProtocolBaseUnit::PackedBit, 100, false, "", 1},
    {"R", IDS_TARROWIN_REGISTERS, IDS_TARROWIN_REGISTERS_DESC, 1, 500, 3, ProtocolBaseUnit::Word, 100, false, ".", 0},
};

const SDriverForm kForm = {
    .strings = TarrowinStrings(),
    .tables = kTables,
    .tooShort = IDS_TARROWIN_TOO_SHORT,
    .notValid = IDS_TARROWIN_TABLE_NOT_VALID,
};

}  // namespace

KS_DRIVER_EXPORTS(CTarrowinInfo, OtherMakerProtocol("Tarrowin.dll"))

CTarrowinInfo::CTarrowinInfo() : CTableDriverInfo(kForm) { Start(); }

void CTarrowinInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    const CString text(address ? address : "");
    // Nothing is checked and the number keeps its low 16 bits: "R70000" packs as 4464, bytes 0,
    // 0x70, 0x11.
    PackCodeAndValue(bytes, CodeOfPrefix(text, 1, 1), DecimalAt(text, 1));
}
