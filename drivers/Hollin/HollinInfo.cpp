// The PPI driver and its library's exports.
#include "HollinInfo.h"

#include "HollinStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

#include <vector>

namespace {

// Expands a compact list of memory areas into one row per model and area, and gives the rows to
// the table-driven base class through one form. Typed addresses are first split into an area
// prefix and an offset, with the two-letter areas told apart from the one-letter ones. The packed
// form finds the area by its own ordered list of prefixes, takes the code from the row and ends
// with the panel address held in m_HollinProperties.
constexpr int N = CHollinInfo::kModelCount;
constexpr auto B = ProtocolBaseUnit::Byte;
constexpr auto W = ProtocolBaseUnit::Word;
constexpr auto BIT = ProtocolBaseUnit::Bit;

// One table: its last offset, digits and block size on models 1 to 8.
struct SHollinTable {
    const char* prefix;
    ProtocolBaseUnit unit;
    bool readOnly;
    // Index 0 is model 1, "212", and index 7 is model 8, "Other". The digits and block arrays are
    // indexed in the same way.
    LONG last[N];
    LONG digits[N];
    LONG block[N];
};

const SHollinTable kHollinTables[] = {
    {"I", B, false, {7, 7, 7, 7, 15, 15, 15, 65535}, {1, 1, 1, 1, 2, 2, 2, 5}, {8, 8, 8, 8, 16, 16, 16, 16}},
    {"Q", B, false, {7, 7, 7, 7, 15, 15, 15, 65535}, {1, 1, 1, 1, 2, 2, 2, 5}, {8, 8, 8, 8, 16, 16, 16, 16}},
    {"M", B, false, {15, 31, 31, 31, 31, 31, 31, 65535}, {2, 2, 2, 2, 2, 2, 2, 5}, {16, 32, 32, 32, 32, 32, 32, 32}},
    {"SM", B, true, {179, 179, 179, 179, 179, 179, 179, 65535}, {3, 3, 3, 3, 3, 3, 3, 5}, {180, 180, 180, 180, 180, 180, 180, 180}},
    {"V", B, false, {1023, 4095, 5119, 5119, 2047, 2047, 5119, 65535}, {4, 4, 4, 4, 4, 4, 4, 5}, {222, 222, 222, 222, 222, 222, 222, 222}},
    {"C", W, true, {63, 127, 255, 255, 255, 255, 255, 65535}, {2, 3, 3, 3, 3, 3, 3, 5}, {64, 64, 64, 64, 64, 64, 64, 64}},
    {"CS", BIT, true, {63, 127, 255, 255, 255, 255, 255, 65535}, {2, 3, 3, 3, 3, 3, 3, 5}, {64, 64, 64, 64, 64, 64, 64, 64}},
    {"T", W, true, {63, 127, 255, 255, 255, 255, 255, 65535}, {2, 3, 3, 3, 3, 3, 3, 5}, {64, 64, 64, 64, 64, 64, 64, 64}},
    {"TS", BIT, true, {63, 127, 255, 255, 255, 255, 255, 65535}, {2, 3, 3, 3, 3, 3, 3, 5}, {64, 64, 64, 64, 64, 64, 64, 64}},
};

// One row per model and table; each model's rows keep the table order.
const std::vector<SDriverTable> kRows = [] {
    std::vector<SDriverTable> rows;
    for (int m = 0; m < N; ++m) {
        for (UINT t = 0; t < std::size(kHollinTables); ++t) {
            const SHollinTable& h = kHollinTables[t];
            // Models count from 1 and m from 0, hence m + 1. For m = 0 and t = 4 the row is V, 0
            // to 1023, four digits, block 222, code 4, for model 1 alone.
            rows.push_back(SDriverTable{h.prefix, IDS_HOLLIN_TABLE_FIRST + t, IDS_HOLLIN_DESC_FIRST + t, 0, h.last[m],
                                        h.digits[m], h.unit, h.block[m], h.readOnly, "", static_cast<BYTE>(t),
                                        ModelsOf({m + 1})});
        }
    }
    return rows;
}();

const SDriverForm kForm = {
    .strings = HollinStrings(),
    .tables = kRows,
    .tooShort = IDS_HOLLIN_TOO_SHORT,
    .notValid = IDS_HOLLIN_TABLE_NOT_VALID,
    .firstModel = IDS_HOLLIN_MODEL_FIRST,
    .modelCount = N,
    .deviceAddress = SDeviceAddressForm{0, 128, 3},
};

// The prefixes of the byte form in the order they are tested.
const char* const kAreaOrder[] = {"I", "Q", "M", "SM", "V", "CS", "C", "TS", "T"};

}  // namespace

KS_DRIVER_EXPORTS(CHollinInfo, OtherMakerProtocol("Hollin.dll"))

CHollinInfo::CHollinInfo() : CTableDriverInfo(kForm) { Start(&m_HollinProperties); }

void CHollinInfo::ModelChangeWarnings()
{
    // Rows are the model being left, columns the chosen one. From 224 to 221 the entry is 2,
    // because V shrinks from 5119 to 2047; the way back is 0. The numbers are not computed from
    // kHollinTables, so a changed range there needs a look here.
    SetWarningMatrix({
        0, 0, 0, 0, 0, 0, 0, 0,  // 212
        2, 0, 0, 0, 2, 2, 0, 0,  // 214
        2, 2, 0, 0, 2, 2, 0, 0,  // 215
        2, 2, 0, 0, 2, 2, 0, 0,  // 216
        2, 2, 2, 2, 0, 0, 0, 0,  // 221
        2, 2, 2, 2, 0, 0, 0, 0,  // 222
        2, 2, 2, 2, 2, 2, 0, 0,  // 224
        2, 2, 2, 2, 2, 2, 2, 0,  // Other
    });
}

// Settles only which area the text names; the offset is not looked at. Letters are compared as
// capitals. On failure error is filled, table is left alone, and prefixLength holds the length
// that was tried.
bool CHollinInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    // Set before the empty check because the error text prints it as the least number of
    // characters.
    prefixLength = 1;
    if (text.IsEmpty()) {
        error.Format(DriverText(IDS_HOLLIN_TOO_SHORT), prefixLength);
        return false;
    }
    const char first = text[0];
    CString prefix = text.Left(1);
    // No area is called "S" alone, so two characters are required: "S" is too short, and "SX1"
    // goes on to be refused as table SX.
    if (first == 'S') {
        prefixLength = 2;
        if (text.GetLength() < prefixLength) {
            error.Format(DriverText(IDS_HOLLIN_TOO_SHORT), prefixLength);
            return false;
        }
        prefix = text.Left(2);
    } else if ((first == 'C' || first == 'T') && text.GetLength() >= 2 && text[1] == 'S') {
        prefixLength = 2;
        prefix = text.Left(2);
    }
    // Any model's row will do, since each prefix has the same name on all eight models and only
    // the ranges differ.
    const SDriverTable* row = RowOfAnyModel(prefix);
    if (!row) {
        error.Format(DriverText(IDS_HOLLIN_TABLE_NOT_VALID), prefix.GetString(), GetModelName().GetString());
        return false;
    }
    table = Text(row->name);
    return true;
}

void CHollinInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    // These values stay when no prefix matches, so "X1" packs area 0 and offset 0.
    BYTE code = 0;
    long value = 0;
    // The first match wins, so "CS" must come before "C" and "TS" before "T". Otherwise "CS63"
    // would be taken as C and its number read from "S63".
    for (const char* prefix : kAreaOrder) {
        const int n = static_cast<int>(std::char_traits<char>::length(prefix));
        if (text.Left(n) != prefix)
            continue;
        const SDriverTable* row = RowOfAnyModel(prefix);
        code = row ? row->code : 0;
        value = DecimalAt(text, n);
        break;
    }
    PackCodeAndValue(bytes, code, value);
    // The array needs its fourth byte before the panel address can be stored there. Only the low
    // byte is kept: 0x102 is stored as 2.
    bytes.SetSize(kFormLength);
    bytes[3] = static_cast<BYTE>(m_HollinProperties.m_dwPanelAddress & 0xFF);
}
