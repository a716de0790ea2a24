// The host-link PLC driver and its library's exports.
#include "TiberlyInfo.h"

#include "TiberlyStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Describes the memory areas as table rows and hands them, with the model and station limits, to
// the common table driver. That driver looks up addresses by a two-letter prefix; the class adds
// the one longer prefix, "TCP", both in the lookup and in the three-byte form.
constexpr auto W = ProtocolBaseUnit::Word;
constexpr auto B = ProtocolBaseUnit::Byte;

// The row number n picks the name, the description and the area code together: row 9, "DM", uses
// ids 209 and 309 and code 9. Moving a row therefore changes the packed bytes.
constexpr SDriverTable Row(const char* prefix, UINT n, LONG last, ProtocolBaseUnit unit, LONG block, bool readOnly,
                           const char* bit, bool writeOnly = false)
{
    SDriverTable row{prefix, IDS_TIBERLY_TABLE_FIRST + n, IDS_TIBERLY_DESC_FIRST + n, 0, last, 5, unit, block, readOnly, bit,
                     static_cast<BYTE>(n)};
    row.writeOnly = writeOnly;
    return row;
}

const SDriverTable kTables[] = {
    Row("MM", 0, 0, B, 1, true, "."),
    Row("MS", 1, 17, B, 18, true, "."),
    Row("SC", 2, 0, B, 1, false, ".", true),
    Row("MF", 3, 1, W, 2, true, "."),
    Row("IR", 4, 65535, W, 29, false, "."),
    Row("HR", 5, 65535, W, 29, false, "."),
    Row("AR", 6, 65535, W, 29, false, "."),
    Row("LR", 7, 65535, W, 29, false, "."),
    Row("TC", 8, 65535, ProtocolBaseUnit::PackedBit, 88, false, ""),
    Row("DM", 9, 65535, W, 29, false, "."),
    Row("TCP", 10, 65535, W, 29, false, "."),
};

const SDriverForm kForm = {
    .strings = TiberlyStrings(),
    .tables = kTables,
    .tooShort = IDS_TIBERLY_TOO_SHORT,
    .notValid = IDS_TIBERLY_TABLE_NOT_VALID,
    .firstModel = IDS_TIBERLY_MODEL_FIRST,
    .modelCount = 2,
    .warningsAtStart = false,
    .deviceAddress = SDeviceAddressForm{0, 99, 2},
};

// The prefix an address begins with, "TCP" only when "TC" is followed by "P".
int PrefixLength(const CString& upper) { return upper.Left(3) == "TCP" ? 3 : 2; }

}  // namespace

KS_DRIVER_EXPORTS(CTiberlyInfo, OtherMakerProtocol("Tiberly.dll"))

CTiberlyInfo::CTiberlyInfo() : CTableDriverInfo(kForm) { Start(); }

void CTiberlyInfo::ModelChangeWarnings() { SetWarningMatrix({0, 0, 0, 0}); }

bool CTiberlyInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    if (!CTableDriverInfo::GetTableFromRemoteAddress(table, prefixLength, address, error))
        return false;
    // The common lookup has matched "TC"; without this step the "P" would count as part of the
    // number. PrefixLength compares capitals, so the address must be in upper case by now.
    if (prefixLength == 2 && PrefixLength(*address) == 3) {
        prefixLength = 3;
        table = Text(IDS_TIBERLY_TABLE_FIRST + 10);
    }
    return true;
}

void CTiberlyInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    const int length = PrefixLength(text);
    // At most five characters are read: "DM1234567" gives 12345, packed as 0x39, 0x30.
    PackCodeAndValue(bytes, CodeOfPrefix(text, length, 0), DecimalAt(text, length, 5));
}
