// The numbered-table device driver and its library's exports.
#include "PrestorInfo.h"

#include "PrestorStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// The number n picks the name, the description and the code byte at once, so it must match the
// order of the string table, and changing it changes the bytes sent. Offsets start at 0: last 74
// means 75 entries.
constexpr SDriverTable Row(const char* prefix, UINT n, LONG last, LONG digits, LONG block, bool readOnly)
{
    return SDriverTable{prefix, IDS_PRESTOR_TABLE_FIRST + n, IDS_PRESTOR_DESC_FIRST + n, 0, last, digits,
                        ProtocolBaseUnit::Byte, block, readOnly, "", static_cast<BYTE>(n)};
}

// The block is the whole table, capped at 16 entries: T06 runs from 0 to 12 and gets 13, T05 has
// 75 entries and gets 16.
const SDriverTable kTables[] = {
    Row("T04:", 0, 0, 1, 1, true),     Row("T05:", 1, 74, 2, 16, false),  Row("T06:", 2, 12, 2, 13, true),
    Row("T09:", 3, 15, 2, 16, true),   Row("T10:", 4, 5, 1, 6, true),     Row("T11:", 5, 240, 3, 16, false),
    Row("T12:", 6, 10, 2, 11, true),   Row("T14:", 7, 4, 1, 5, true),     Row("T15:", 8, 127, 3, 16, false),
    Row("T16:", 9, 0, 1, 1, false),    Row("T17:", 10, 1, 1, 2, true),    Row("T69:", 11, 6, 1, 7, false),
};

// The device address keeps the base's form, 1 to 255.
const SDriverForm kForm = {
    .strings = PrestorStrings(),
    .tables = kTables,
    .tooShort = IDS_PRESTOR_TOO_SHORT,
    .notValid = IDS_PRESTOR_TABLE_NOT_VALID,
};

constexpr int kPrefixLength = 4;

}  // namespace

KS_DRIVER_EXPORTS(CPrestorInfo, OtherMakerProtocol("Prestor.dll"))

CPrestorInfo::CPrestorInfo() : CTableDriverInfo(kForm) { Start(); }

void CPrestorInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // Addresses are accepted in either case, so the panel gets the upper-case form.
    CString text(address ? address : "");
    text.MakeUpper();
    const SDriverTable* row = RowOfPrefix(text.Left(kPrefixLength));
    if (!row) {
        // Code 0 is also T04's, so an unknown prefix packs to the same bytes as "T04:0".
        PackCodeAndValue(bytes, 0, 0);
        return;
    }
    // "T11:240" gives code 5 and the number 240; a fourth digit would not be read.
    PackCodeAndValue(bytes, row->code, DecimalAt(text, kPrefixLength, 3));
}
