// The Quarnet TCP driver and its library's exports.
#include "SkellanInfo.h"

#include "SkellanStrings.h"
#include "drivers/common/DriverRegistration.h"

#include <cctype>

namespace {

// Serves one TCP protocol with two ways of writing addresses, both described by the rows of
// kTables. TableInfo builds the current model's tables from them, GetTableFromRemoteAddress finds
// a row by its prefix, and CompressHarlo finds it again by table name to get the area code and
// number offset. Both models pack to the same four bytes, the plain one by scanning the text, the
// other through the checked conversion. The constructor loads the table names first, because
// building tables and finding rows depend on them.
const SDriverProtocolEntry kSkellanProtocols[] = {
    {"Quarnet TCP", "Quarnet TCP", "Skellan Protocol.dll", "Skellan.dll", "Quarnet TCP", "Quarnet TCP", 49, "Network",
     "Master", false},
};

constexpr int kModelPlain = 1;
constexpr int kModelHarlo = 2;

// The text index serves both the name and the description array, so it must stay below
// kTableCount. The area and the added number are read for the Harlo model only; the plain one
// packs the position of its prefix in m_Prefixes.
struct SSkellanTable {
    int model;
    const char* prefix;
    int text;  // index of the name and description texts
    LONG last;
    LONG digits;
    bool words;  // Word tables (bit offsets after "."), else Packed Bit
    bool readOnly;
    BYTE area;   // area code of the byte form
    WORD added;  // number offset of the byte form
};

// Each model's tables in creation order.
const SSkellanTable kTables[] = {
    {kModelPlain, "CL", 0, 65535, 5, false, false, 0, 0},
    {kModelPlain, "IN", 1, 65535, 5, false, true, 1, 0},
    {kModelPlain, "HR", 2, 65535, 5, true, false, 2, 0},
    {kModelPlain, "IR", 3, 65535, 5, true, true, 3, 0},
    {kModelHarlo, "%I", 4, 2048, 4, false, true, 1, 0},
    {kModelHarlo, "%IG", 5, 256, 3, false, true, 1, 3000},
    {kModelHarlo, "%S", 6, 256, 3, false, true, 1, 4000},
    {kModelHarlo, "%K", 7, 256, 3, false, true, 1, 5000},
    {kModelHarlo, "%Q", 8, 2048, 4, false, false, 0, 0},
    {kModelHarlo, "%M", 9, 2048, 4, false, false, 0, 3000},
    {kModelHarlo, "%T", 10, 2048, 4, false, false, 0, 6000},
    {kModelHarlo, "%QG", 11, 256, 3, false, false, 0, 9000},
    {kModelHarlo, "%AI", 12, 512, 3, true, true, 3, 0},
    {kModelHarlo, "%AIG", 13, 32, 2, true, true, 3, 3000},
    {kModelHarlo, "%SR", 14, 32, 2, true, true, 3, 4000},
    {kModelHarlo, "%AQ", 15, 512, 3, true, false, 2, 0},
    {kModelHarlo, "%R", 16, 9999, 4, true, false, 2, 10000},
    {kModelHarlo, "%AQG", 17, 32, 2, true, false, 2, 6000},
};

// The whole prefix must match, so "%I" is not mistaken for "%IG" whatever the order of the rows.
const SSkellanTable* RowOfPrefix(int model, const CString& prefix)
{
    for (const SSkellanTable& row : kTables) {
        if (row.model == model && prefix == row.prefix)
            return &row;
    }
    return nullptr;
}

// Compares names without regard to the model and takes the first match, so a table name must not
// occur in both models.
const SSkellanTable* RowOfTable(const CString& table, const CString* names)
{
    for (const SSkellanTable& row : kTables) {
        if (names[row.text] == table)
            return &row;
    }
    return nullptr;
}

// Replaces what the array held with the area, the number low byte first and a zero. 3005 is 0x0BBD
// and gives 0xBD, 0x0B; bits above the lowest 16 are dropped.
void AddFourBytes(BYTE area, unsigned number, CByteArray& bytes)
{
    bytes.RemoveAll();
    bytes.Add(area);
    bytes.Add(static_cast<BYTE>(number & 0xFF));
    bytes.Add(static_cast<BYTE>((number >> 8) & 0xFF));
    bytes.Add(0);
}

}  // namespace

KS_DRIVER_EXPORTS(CSkellanInfo, kSkellanProtocols)

CSkellanInfo::CSkellanInfo() : m_Prefixes{"CL", "IN", "HR", "IR"}
{
    for (int i = 0; i < kTableCount; ++i) {
        m_TableNames[i] = DriverString(SkellanStrings(), IDS_SKELLAN_TABLE_NAME_FIRST + i);
        m_TableDescriptions[i] = DriverString(SkellanStrings(), IDS_SKELLAN_TABLE_DESC_FIRST + i);
    }
    // Must be set before TableInfo runs, which picks its rows by this index and builds nothing for
    // an index that no row has.
    m_DeviceProperties.m_nModelIndex = kModelPlain;
    m_DeviceProperties.m_strModelName = DriverString(SkellanStrings(), IDS_SKELLAN_MODEL_FIRST);
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

void CSkellanInfo::EnumeratePLCModels(CStringArray& models)
{
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(SkellanStrings(), IDS_SKELLAN_MODEL_FIRST + i));
}

void CSkellanInfo::ModelChangeWarnings()
{
    // A change in either direction gives 8, staying on the same model 0.
    SetModelWarnings({
        0, 8,
        8, 0,
    });
}

void CSkellanInfo::DeviceAddressInfo()
{
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 255}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, 1});
}

void CSkellanInfo::TableInfo()
{
    DestroyTableDefinitions();
    for (const SSkellanTable& row : kTables) {
        if (row.model != GetPLCModelIndex())
            continue;
        // Numbers start at 1 in every table: %AI takes 1 to 512 in three digits.
        CTableDefinition* table = AddTable(m_TableNames[row.text], m_TableDescriptions[row.text], TableOffsetRange{1, row.last},
                                           KSLocationDescriptor{1, RADIX_DECIMAL, row.digits, 1});
        table->m_eBaseUnit = row.words ? ProtocolBaseUnit::Word : ProtocolBaseUnit::PackedBit;
        table->m_nMaxBlockSize = 100;
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        // Only a word has bits to address behind a point; in the Packed Bit tables the number
        // itself names the bit.
        if (row.words)
            table->m_strBitOffsetDelimiter = CString(".");
    }
}

// The result is always false, so a caller that refuses an address can return this call directly.
bool CSkellanInfo::TooShort(int prefixLength, CString& error)
{
    error.Format(DriverString(SkellanStrings(), IDS_SKELLAN_TOO_SHORT), prefixLength);
    return false;
}

bool CSkellanInfo::TableNotValid(const CString& prefix, CString& error)
{
    error.Format(DriverString(SkellanStrings(), IDS_SKELLAN_TABLE_NOT_VALID), prefix.GetString(), GetModelName().GetString());
    return false;
}

// Picks the prefix by looking at up to four characters, so that "%AIG1" yields "%AIG" and not
// "%AI". An empty result means a refusal with error already filled in. Only upper-case letters
// match.
CString CSkellanInfo::HarloPrefix(const CString& address, CString& error)
{
    if (address.GetLength() < 2) {
        TooShort(2, error);
        return CString();
    }
    // Without a leading "%" the kind is zero and ends in the table-not-valid text. The characters
    // after it are also read as zero where the address is too short to have them.
    const char kind = address[0] == '%' ? address[1] : '\0';
    const char third = address.GetLength() > 2 ? address[2] : '\0';
    const char fourth = address.GetLength() > 3 ? address[3] : '\0';
    switch (kind) {
    case 'I': return third == 'G' ? "%IG" : "%I";
    case 'S': return third == 'R' ? "%SR" : "%S";
    case 'Q': return third == 'G' ? "%QG" : "%Q";
    case 'K': return "%K";
    case 'M': return "%M";
    case 'T': return "%T";
    case 'R': return "%R";
    case 'A':
        // "%A" alone may still become "%AI" or "%AQ", so it counts as too short; "%AX" can become
        // neither and is reported as not valid.
        if (third == '\0') {
            TooShort(2, error);
            return CString();
        }
        if (third == 'I' || third == 'Q')
            return CString("%A") + third + (fourth == 'G' ? "G" : "");
        break;
    default: break;
    }
    TableNotValid(address.Left(2), error);
    return CString();
}

bool CSkellanInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    // Set before the first check because the too-short text reports it; on success it becomes the
    // real length, 4 for "%AIG".
    prefixLength = 2;
    if (!address || address->GetLength() < prefixLength)
        return TooShort(prefixLength, error);
    CString prefix = address->Left(2);
    if (GetPLCModelIndex() == kModelHarlo) {
        prefix = HarloPrefix(*address, error);
        if (prefix.IsEmpty())
            return false;
    }
    const SSkellanTable* row = RowOfPrefix(GetPLCModelIndex(), prefix);
    // Refuses unknown letters on the plain model; the prefixes that HarloPrefix returns all have a
    // row.
    if (!row)
        return TableNotValid(address->Left(2), error);
    prefixLength = prefix.GetLength();
    table = m_TableNames[row->text];
    return true;
}

CString CSkellanInfo::TablePrefix(const CString& table)
{
    const SSkellanTable* row = RowOfTable(table, m_TableNames);
    return row ? CString(row->prefix) : CString();
}

void CSkellanInfo::CompressAddress(const char* address, CByteArray& bytes, int model)
{
    CString text(address ? address : "");
    // The prefixes are compared in upper case only, so "hr5" has to become "HR5" before either way
    // of packing reads it.
    text.MakeUpper();
    if (model == kModelHarlo)
        CompressHarlo(text, bytes);
    else
        CompressPlain(text, bytes);
}

void CSkellanInfo::CompressPlain(const CString& address, CByteArray& bytes)
{
    BYTE area = 0;
    // The position in m_Prefixes is the area code, so "HR" gives 2. A prefix that is not found
    // keeps area 0, as nothing is refused here.
    for (int i = 0; i < kAreaCount; ++i) {
        if (address.Left(2) == m_Prefixes[i])
            area = static_cast<BYTE>(i);
    }
    // The register number up to the first character that is not a digit: a bit offset
    // after "." is not packed. Only the low 16 bits travel.
    unsigned number = 0;
    // The mask at each step keeps the sum from overflowing: 65537 ends as 1. "HR12.3" stops at the
    // point and packs 12. The cast is needed because isdigit is undefined for negative char
    // values.
    for (int i = 2; i < address.GetLength() && std::isdigit(static_cast<unsigned char>(address[i])); ++i)
        number = (number * 10 + static_cast<unsigned>(address[i] - '0')) & 0xFFFFu;
    AddFourBytes(area, number, bytes);
}

void CSkellanInfo::CompressHarlo(const CString& address, CByteArray& bytes)
{
    CKSLocation offset;
    CString table;
    CString error;
    CString text(address);
    // A refused address leaves the caller's bytes as they were, while the plain model always
    // writes four.
    if (!GetOffsetFromRemoteAddress(offset, table, &text, error))
        return;
    const SSkellanTable* row = RowOfTable(table, m_TableNames);
    if (!row)
        return;
    // Location 5 of %R becomes 10005, or 0x2715, and packs as 2, 0x15, 0x27, 0.
    AddFourBytes(row->area, static_cast<unsigned>(offset.GetRawLocation()) + row->added, bytes);
}
