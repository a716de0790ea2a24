// The FX programming-port driver and its library's exports.
#include "TessfoldInfo.h"

#include "TessfoldStrings.h"
#include "drivers/common/OtherMakerProtocols.h"
#include "toolmere/Conversions.h"

#include <algorithm>
#include <vector>

namespace {

// Expands one compact list of tables, with a range per model, into the rows the table-driven base
// works on. Parsing then picks a table from the letter and, for M, S and D, from the number, and
// asks the base whether the current model has it. Packing to bytes goes its own way through kAreas
// and does not consult the tables. Model numbers start at 1 while the per-model arrays start at 0,
// so model m sits at index m - 1.
enum : int { kFX0N = 1, kFX0S, kFX1N, kFX2N, kModelCount = kFX2N };

constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr auto W = ProtocolBaseUnit::Word;
// Real ranges start at 0 or above, so -1 cannot be mistaken for a first number.
constexpr LONG kNone = -1;

// One table with its range on each model (first kNone: the model lacks it).
struct STessfoldTable {
    const char* prefix;
    UINT name;
    UINT description;
    BYTE code;
    ProtocolBaseUnit unit;
    LONG digits;
    LocationRadix radix;
    LONG first[kModelCount];
    LONG last[kModelCount];
    const char* excluded[kModelCount] = {};
    // Used by the bit tables as it stands; the word tables overwrite it in Tables().
    LONG block[kModelCount] = {31, 31, 31, 31};
    const char* bit[kModelCount] = {"", "", "", ""};
};

constexpr LONG kWordBlocks[kModelCount] = {13, 13, 13, 13};
constexpr LONG kDataBlocks[kModelCount] = {13, 13, 13, 31};
// Index 1 is FX0S, the only model on which the TN and CN tables have a bit delimiter.
constexpr const char* kBitOnFX0S[kModelCount] = {"", ".", "", ""};

std::vector<STessfoldTable> Tables()
{
    const LocationRadix oct = RADIX_OCTAL;
    const LocationRadix dec = RADIX_DECIMAL;
    // Limits are plain values, although X and Y addresses are written in octal: 127 is octal 177,
    // and the 13 that ends Y on FX0S is octal 15.
    std::vector<STessfoldTable> t = {
        {"X", IDS_TESSFOLD_X_TABLE, IDS_TESSFOLD_INPUTS_DESC, 0, PB, 3, oct, {0, 0, 0, 0}, {127, 15, 127, 255}},
        {"Y", IDS_TESSFOLD_Y_TABLE, IDS_TESSFOLD_OUTPUTS_DESC, 1, PB, 3, oct, {0, 0, 0, 0}, {127, 13, 127, 255}},
    };
    // The M relays in tables of 256: the first two on every model, up to 1535 on
    // FX1N, up to 3071 on FX2N.
    for (LONG i = 0; i < 12; ++i) {
        // For i = 5 this gives 1280 to 1535, the last table of FX1N; for i = 11 it gives 2816 to
        // 3071, the last of FX2N.
        const LONG a = i * 256;
        const LONG b = a + 255;
        const bool small = i < 2;
        const bool fx1n = i < 6;
        // The upper limit is filled in even for models without the table, as only the first number
        // decides whether a row is made.
        t.push_back({"M", IDS_TESSFOLD_M_TABLE_FIRST + static_cast<UINT>(i), IDS_TESSFOLD_RELAYS_DESC, 2, PB, 4, dec,
                     {small ? a : kNone, small ? a : kNone, fx1n ? a : kNone, a},
                     {b, b, b, b}});
    }
    t.push_back({"M", IDS_TESSFOLD_M_SPECIAL_TABLE, IDS_TESSFOLD_SPECIAL_RELAYS_DESC, 2, PB, 4, dec,
                 {8000, kNone, 8000, 8000}, {8255, 8255, 8255, 8255}});
    t.push_back({"S", IDS_TESSFOLD_S_TABLE_FIRST, IDS_TESSFOLD_STATES_DESC, 3, PB, 3, dec, {0, 0, 0, 0}, {127, 63, 255, 255}});
    for (UINT i = 1; i < 4; ++i) {
        const LONG a = static_cast<LONG>(i) * 256;
        // The fourth S table would end at 1023 but stops at 999, the largest number three digits
        // can hold.
        const LONG b = i == 3 ? 999 : a + 255;
        t.push_back({"S", IDS_TESSFOLD_S_TABLE_FIRST + i, IDS_TESSFOLD_STATES_DESC, 3, PB, 3, dec, {kNone, kNone, a, a}, {b, b, b, b}});
    }
    // Counters on the first two models run to 254 with a gap in the middle, given as an excluded
    // range; null means no gap.
    const char* const countersExcluded[kModelCount] = {"32-234", "16-234", nullptr, nullptr};
    STessfoldTable ts{"TS", IDS_TESSFOLD_TS_TABLE, IDS_TESSFOLD_TIMER_CONTACTS_DESC, 4, PB, 3, dec, {0, 0, 0, 0}, {63, 55, 255, 199}};
    STessfoldTable cs{"CS", IDS_TESSFOLD_CS_TABLE, IDS_TESSFOLD_COUNTER_CONTACTS_DESC, 5, PB, 3, dec, {0, 0, 0, 0}, {254, 254, 255, 255}};
    std::copy(std::begin(countersExcluded), std::end(countersExcluded), cs.excluded);
    STessfoldTable tn = ts;
    tn.prefix = "TN";
    tn.name = IDS_TESSFOLD_TN_TABLE;
    tn.description = IDS_TESSFOLD_TIMER_VALUE_DESC;
    tn.code = 6;
    // Copied only after cs has received its excluded ranges, so the counter values get the same
    // gaps as the counter contacts.
    STessfoldTable cn = cs;
    cn.prefix = "CN";
    cn.name = IDS_TESSFOLD_CN_TABLE;
    cn.description = IDS_TESSFOLD_COUNTER_VALUE_DESC;
    cn.code = 7;
    // The loop works through pointers to change tn and cn themselves. It has to run before the
    // insert below, which stores copies.
    for (STessfoldTable* words : {&tn, &cn}) {
        words->unit = W;
        std::copy(std::begin(kWordBlocks), std::end(kWordBlocks), words->block);
        std::copy(std::begin(kBitOnFX0S), std::end(kBitOnFX0S), words->bit);
    }
    t.insert(t.end(), {ts, cs, tn, cn});
    // D is split at 8000: the ordinary table ends at 7999 at most and the special one starts at
    // 8000, matching the split in TableOfNumber.
    STessfoldTable d{"D", IDS_TESSFOLD_D_TABLE, IDS_TESSFOLD_DATA_DESC, 8, W, 4, dec, {0, 0, 0, 0}, {255, 31, 255, 7999}};
    STessfoldTable special{"D", IDS_TESSFOLD_D_SPECIAL_TABLE, IDS_TESSFOLD_SPECIAL_DATA_DESC, 8, W, 4, dec,
                           {8000, 8000, 8000, 8000}, {8255, 8069, 8255, 8255}};
    for (STessfoldTable* data : {&d, &special})
        std::copy(std::begin(kDataBlocks), std::end(kDataBlocks), data->block);
    t.insert(t.end(), {d, special});
    return t;
}

// One row per table and model, in table order.
const std::vector<SDriverTable> kRows = [] {
    std::vector<SDriverTable> rows;
    // The list is a temporary that lives until the loop ends. The rows can outlast it because the
    // texts they point to are string literals.
    for (const STessfoldTable& t : Tables()) {
        for (int m = 0; m < kModelCount; ++m) {
            if (t.first[m] == kNone)
                continue;
            // A table gets one row per model that has it, since range, block and delimiter may
            // differ. M512 to M767, for example, gives two rows, for FX1N and FX2N.
            SDriverTable row{t.prefix, t.name, t.description, t.first[m], t.last[m], t.digits, t.unit, t.block[m], false,
                             t.bit[m], t.code, ModelsOf({m + 1}), t.radix};
            row.excludedRanges = t.excluded[m];
            rows.push_back(row);
        }
    }
    return rows;
}();

// Must stay below kRows: objects in one source file are initialized from top to bottom, so the
// rows are filled by the time they are used here.
const SDriverForm kForm = {
    .strings = TessfoldStrings(),
    .tables = kRows,
    .tooShort = IDS_TESSFOLD_TOO_SHORT,
    .notValid = IDS_TESSFOLD_TABLE_NOT_VALID,
    .firstModel = IDS_TESSFOLD_MODEL_FIRST,
    .modelCount = kModelCount,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
};

// Area codes of the byte form in the order the prefixes are tested.
struct SArea {
    const char* prefix;
    BYTE code;
    // The most characters read after the prefix; anything beyond is ignored.
    int digits;
    bool octal;
};
// The codes repeat those in Tables() and must be kept equal to them. No prefix here is the start
// of another, so at most one entry matches an address.
const SArea kAreas[] = {
    {"X", 0, 3, true},  {"Y", 1, 3, true},  {"M", 2, 4, false}, {"S", 3, 3, false}, {"TS", 4, 3, false},
    {"CS", 5, 3, false}, {"TN", 6, 3, false}, {"CN", 7, 3, false}, {"D", 8, 4, false},
};

}  // namespace

KS_DRIVER_EXPORTS(CTessfoldInfo, OtherMakerProtocol("Tessfold.dll"))

CTessfoldInfo::CTessfoldInfo() : CTableDriverInfo(kForm) { Start(&m_MitsubishiProperties); }

void CTessfoldInfo::ModelChangeWarnings()
{
    // A 4 x 4 matrix stored flat, one entry per pair of models. The zeros at 0, 5, 10 and 15 are
    // the diagonal, where the model does not change.
    SetWarningMatrix({0, 6, 6, 6, 6, 0, 6, 6, 6, 6, 0, 6, 6, 6, 6, 0});
}

// Maps a number to a table name by arithmetic alone, without regard to the model; the caller must
// still look the name up. An empty result means that no table covers the number.
CString CTessfoldInfo::TableOfNumber(char letter, long number) const
{
    if (number < 0)
        return CString();
    switch (letter) {
    case 'M':
        if (number >= 8000)
            return Text(IDS_TESSFOLD_M_SPECIAL_TABLE);
        // M1535 / 256 = 5 selects the sixth table. Numbers from 3072 to 7999 lie between the last
        // ordinary table and the special one and give an empty name.
        return number < 12 * 256 ? Text(IDS_TESSFOLD_M_TABLE_FIRST + static_cast<UINT>(number / 256)) : CString();
    case 'S':
        // The cap keeps the id within the four S tables: 1024 / 256 = 4 would otherwise step past
        // the last one. The number's upper limit is not checked here.
        return Text(IDS_TESSFOLD_S_TABLE_FIRST + static_cast<UINT>(std::min(number / 256, 3L)));
    case 'D':
        return Text(number < 8000 ? IDS_TESSFOLD_D_TABLE : IDS_TESSFOLD_D_SPECIAL_TABLE);
    default:
        return CString();
    }
}

// Sets the table only on success, but the prefix length on failure too, where it also serves as
// the minimum length in the "too short" message.
bool CTessfoldInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    prefixLength = 1;
    if (text.IsEmpty()) {
        error.Format(DriverText(IDS_TESSFOLD_TOO_SHORT), prefixLength);
        return false;
    }
    const CString notValid = DriverText(IDS_TESSFOLD_TABLE_NOT_VALID);
    const char letter = text[0];
    CString name;
    if (letter == 'X' || letter == 'Y') {
        name = Text(letter == 'X' ? IDS_TESSFOLD_X_TABLE : IDS_TESSFOLD_Y_TABLE);
    } else if (letter == 'M' || letter == 'S' || letter == 'D') {
        // Only a number the device has chooses a table; one that names none, or a
        // table the model lacks, is refused with that name.
        name = TableOfNumber(letter, DecimalAt(text, 1));
        // M600 maps to the third M table, which FX0N and FX0S lack, so the lookup fails there and
        // the message names that table. M5000 has no table on any model, so the name in the
        // message is empty.
        if (name.IsEmpty() || !FindTableDefinition(&name)) {
            error.Format(notValid, name.GetString(), GetModelName().GetString());
            return false;
        }
    } else if (letter == 'T' || letter == 'C') {
        prefixLength = 2;
        if (text.GetLength() < prefixLength) {
            error.Format(DriverText(IDS_TESSFOLD_TOO_SHORT), prefixLength);
            return false;
        }
        // Looking across all models is enough, because TS, CS, TN and CN have a range on each of
        // the four.
        const SDriverTable* row = RowOfAnyModel(text.Left(2));
        if (!row) {
            error.Format(notValid, text.Left(2).GetString(), GetModelName().GetString());
            return false;
        }
        name = Text(row->name);
    } else {
        error.Format(notValid, text.Left(1).GetString(), GetModelName().GetString());
        return false;
    }
    table = name;
    return true;
}

// Takes the first matching area and packs its code and number without a range check: "Y15" is read
// as octal and gives code 1 and value 13. An address that matches no area keeps code 0 and value
// 0, the same as X0.
void CTessfoldInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    BYTE code = 0;
    long value = 0;
    for (const SArea& area : kAreas) {
        const int n = static_cast<int>(std::char_traits<char>::length(area.prefix));
        if (text.Left(n) != area.prefix)
            continue;
        // Cuts the number to the area's width, so "M12345" is packed as 1234.
        const CString digits = text.Mid(n, area.digits);
        code = area.code;
        value = area.octal ? OctalToLong(digits) : DecimalAt(digits, 0);
        break;
    }
    PackCodeAndValue(bytes, code, value);
    // Resized only after the code and number are packed, to make room for the two bytes below;
    // growing the array keeps what it holds.
    bytes.SetSize(kFormLength);
    // This byte and the next come from the driver's properties, not from the address, and carry
    // only the low 8 bits of each setting.
    bytes[3] = static_cast<BYTE>(m_MitsubishiProperties.m_dwPcNumber & 0xFF);
    bytes[4] = static_cast<BYTE>(m_MitsubishiProperties.m_dwStationNumber & 0xFF);
}
