// The PLC series driver and its library's exports.
#include "CadwellInfo.h"

#include "CadwellStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Describes the controller's tables as data and hands them to the shared table-driven base, which
// the constructor starts. The code that remains decides whether an address has a one-letter or a
// two-letter prefix, looks up its row, words the errors and passes packing on to the base.
constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr auto B = ProtocolBaseUnit::Byte;
constexpr auto W = ProtocolBaseUnit::Word;

constexpr SDriverTable Row(const char* prefix, UINT n, BYTE code, LONG first, LONG last, ProtocolBaseUnit unit, LONG block,
                           const char* bit = "")
{
    // The same n selects the name and the description, so both runs of string ids must keep one
    // order. The code is separate: WX has n 2 but code 9.
    return SDriverTable{prefix, IDS_CADWELL_TABLE_FIRST + n, IDS_CADWELL_DESC_FIRST + n, first, last, 3, unit, block, false, bit,
                        code};
}

// The list order differs from the order of the codes.
const SDriverTable kTables[] = {
    Row("X", 0, 0, 0, 199, PB, 29),        Row("BX", 1, 6, 0, 199, B, 29),       Row("WX", 2, 9, 0, 199, W, 14),
    Row("Y", 3, 1, 200, 399, PB, 29),      Row("BY", 4, 7, 200, 399, B, 29),     Row("WY", 5, 10, 200, 399, W, 14),
    Row("M", 6, 2, 400, 999, PB, 29),      Row("BM", 7, 8, 400, 999, B, 29),     Row("WM", 8, 11, 400, 999, W, 14),
    Row("TC", 9, 3, 0, 95, PB, 29),        Row("TV", 10, 4, 100, 195, W, 29, "."), Row("TP", 11, 5, 200, 295, W, 29, "."),
};

const SDriverForm kForm = {
    .strings = CadwellStrings(),
    .tables = kTables,
    .tooShort = IDS_CADWELL_TOO_SHORT,
    .notValid = IDS_CADWELL_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
};

}  // namespace

KS_DRIVER_EXPORTS(CCadwellInfo, OtherMakerProtocol("Cadwell.dll"))

CCadwellInfo::CCadwellInfo() : CTableDriverInfo(kForm) { Start(); }

bool CCadwellInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    prefixLength = 1;
    const CString first = text.Left(1);
    // These letters begin only two-letter prefixes in kTables, while X, Y and M stand alone.
    const bool needsSecond = first == "B" || first == "W" || first == "T";
    if (needsSecond)
        prefixLength = 2;
    // A null address counts as empty and stops here, as does a lone B, which has one character
    // where two are needed.
    if (text.GetLength() < prefixLength) {
        error.Format(DriverText(IDS_CADWELL_TOO_SHORT), prefixLength);
        return false;
    }
    if (const SDriverTable* row = RowOfPrefix(text.Left(prefixLength))) {
        table = Text(row->name);
        return true;
    }
    // A byte or word prefix is named by its first letter, a timer prefix by both.
    const CString named = first == "T" ? text.Left(2) : first;
    error.Format(DriverText(IDS_CADWELL_TABLE_NOT_VALID), named.GetString(), GetModelName().GetString());
    return false;
}

void CCadwellInfo::CompressAddress(const char* address, CByteArray& bytes, int) { PackCheckedAddress(address, bytes); }
