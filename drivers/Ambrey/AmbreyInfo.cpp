// The compact controller driver and its library's exports.
#include "AmbreyInfo.h"

#include "AmbreyStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

#include <cctype>

namespace {

// Maps the leading letters of an address to a row of kTables, then either names that table or
// packs its code and number into bytes. Match is the one place that decides between a one-letter
// and a two-letter prefix, and both public paths use the prefix length it returns. A row's number
// ties it to its texts and to its packed code.
constexpr auto W = ProtocolBaseUnit::Word;
constexpr auto PB = ProtocolBaseUnit::PackedBit;

// The number n serves three times: as offset of the name text, as offset of the description text
// and as the packed table code. "ZW" with n = 11 has texts 211 and 311 and code 0x0B, so
// renumbering a row changes all three.
constexpr SDriverTable Row(const char* prefix, UINT n, LONG last, LONG digits, ProtocolBaseUnit unit)
{
    return SDriverTable{prefix, IDS_AMBREY_TABLE_FIRST + n, IDS_AMBREY_DESC_FIRST + n, 0, last, digits, unit, 16, false, "",
                        static_cast<BYTE>(n)};
}

const SDriverTable kTables[] = {
    Row("E", 0, 255, 3, W),   Row("A", 1, 255, 3, W),   Row("M", 2, 9999, 4, W),  Row("R", 3, 255, 3, W),
    Row("T", 4, 255, 3, PB),  Row("TA", 5, 255, 3, PB), Row("TE", 6, 255, 3, PB), Row("TV", 7, 255, 3, W),
    Row("TW", 8, 255, 3, W),  Row("Z", 9, 255, 3, PB),  Row("ZV", 10, 255, 3, W), Row("ZW", 11, 255, 3, W),
};

const SDriverForm kForm = {
    .strings = AmbreyStrings(),
    .tables = kTables,
    .tooShort = IDS_AMBREY_TOO_SHORT,
    .notValid = IDS_AMBREY_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
};

}  // namespace

KS_DRIVER_EXPORTS(CAmbreyInfo, OtherMakerProtocol("Ambrey.dll"))

CAmbreyInfo::CAmbreyInfo() : CTableDriverInfo(kForm) { Start(); }

const SDriverTable* CAmbreyInfo::Match(const CString& text, int& prefixLength) const
{
    prefixLength = 1;
    const CString first = text.Left(1);
    if (first != "T" && first != "Z")
        return RowOfPrefix(first);
    // Any second character but a digit counts as part of the prefix: "T12" is table T, while
    // "TX12" is looked up as "TX" and fails. The cast keeps isdigit defined for characters with
    // negative values.
    if (text.GetLength() < 2 || std::isdigit(static_cast<unsigned char>(text[1])))
        return RowOfPrefix(first);
    prefixLength = 2;
    return RowOfPrefix(text.Left(2));
}

bool CAmbreyInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    prefixLength = 1;
    if (text.IsEmpty()) {
        error.Format(DriverText(IDS_AMBREY_TOO_SHORT), prefixLength);
        return false;
    }
    const SDriverTable* row = Match(text, prefixLength);
    if (!row) {
        // Match sets the prefix length on failure too, so the message quotes "TX" for "TX12" and
        // "Q" for "Q1".
        error.Format(DriverText(IDS_AMBREY_TABLE_NOT_VALID), text.Left(prefixLength).GetString(), GetModelName().GetString());
        return false;
    }
    table = Text(row->name);
    return true;
}

void CAmbreyInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // Addresses are accepted in either case, so the panel gets the upper-case form.
    CString text(address ? address : "");
    text.MakeUpper();
    int prefixLength = 0;
    // A lone "T" or "Z" names a table but no element of it: no address at all.
    const bool lone = text == "T" || text == "Z";
    const SDriverTable* row = text.IsEmpty() || lone ? nullptr : Match(text, prefixLength);
    if (!row) {
        PackCodeAndValue(bytes, 0, 0);
        return;
    }
    // At most the table's own digit count is read: "M12345" packs 1234. The range is not applied,
    // so "E999" packs 999 although the table ends at 255.
    PackCodeAndValue(bytes, row->code, DecimalAt(text, prefixLength, static_cast<int>(row->digits)));
}
