// The V-series driver and its library's exports.
#include "CorranInfo.h"

#include "CorranStrings.h"
#include "drivers/common/DriverRegistration.h"

#include <cctype>
#include <cstring>

namespace {

// Drives everything from one layout table with a column per controller model and a fourth for
// Corran7 mode. The current model or mode selects the column, from which the table definitions are
// built; address parsing uses the same rows, so an address is accepted only for a table that
// column has. Parsing upper-cases the text, finds the table and then reads the offset against its
// range. Packing is independent of this: it goes by the first letter and checks neither model nor
// range.
const SDriverProtocolEntry kCorranProtocols[] = {
    {"ZEL V18P3, V52P, V96R", "ZEL V18P3, V52P, V96R", "V18P3 and V52P.dll", "Corran.dll", "ZEL V18P3, V52P, V96R",
     "ZEL V18P3, V52P, V96R", 2, "Serial", "Master", true},
};

// Text members in string-table order.
enum Text : int { M, P, PInputs, POutputs, K, L, F, C0, T0, D, T, C };

// The kind decides the shape of the offset, the base unit and block size, and whether an address
// carries a closing "0".
enum class Kind {
    Relays,    // word number (3 decimal digits) and bit (one hex digit)
    Register,  // one 4-digit decimal number
    Contacts,  // one 3-digit decimal number and a closing "0"
};

// Must match the position of the Corran7 value in each row's last array; the model columns 0 to 2
// come before it.
constexpr int kColumnCorran7 = 3;

// One row describes a table for all four columns. The text member indexes both the name and
// description arrays, and firstWord and lastBit matter only for relays.
struct SCorranTable {
    char letter;
    Text text;
    Kind kind;
    bool readOnly;
    bool twoDigits;  // written with at least two digits on the three models (not Corran7)
    LONG firstWord;
    LONG lastBit;
    LONG last[4];  // last word or number per column (V18P3, V52P, V96R, Corran7); -1: no table
};

// Rows in creation order; a column skips the rows it has no table for.
const SCorranTable kTables[] = {
    {'M', M, Kind::Relays, false, false, 0, 15, {15, 31, 31, 191}},
    {'P', PInputs, Kind::Relays, true, false, 0, 7, {0, -1, -1, -1}},
    {'P', POutputs, Kind::Relays, false, false, 1, 5, {1, -1, -1, -1}},
    {'P', P, Kind::Relays, false, false, 0, 15, {-1, 2, 5, 31}},
    {'K', K, Kind::Relays, false, false, 0, 15, {7, 15, 15, 31}},
    {'L', L, Kind::Relays, false, false, 0, 15, {7, 15, 15, 63}},
    {'F', F, Kind::Relays, true, false, 0, 15, {15, 15, 15, 63}},
    {'D', D, Kind::Register, false, false, 0, 0, {63, 255, 255, 4999}},
    {'T', T, Kind::Register, false, true, 0, 0, {47, 127, 127, 255}},
    {'Y', T0, Kind::Contacts, true, true, 0, 0, {47, 127, 127, 255}},
    {'C', C, Kind::Register, false, false, 0, 0, {15, 127, 127, 255}},
    {'X', C0, Kind::Contacts, true, false, 0, 0, {15, 127, 127, 255}},
};

// Area codes of the byte form, by first letter; the first seven are bit areas.
const char kAreaLetters[] = "MPKLFXYDTC";
// Splits the letters above: codes 0 to 6 pack a word and a bit, 7 to 9 a number. Moving a letter
// changes its area code and possibly its byte form.
constexpr int kBitAreaCount = 7;

// Requires a column the row has a table for, because the row's last value becomes the upper limit.
// Registers and contacts are a single decimal number, while a relay offset has two parts.
CKSLocation TableLocation(const SCorranTable& row, int column)
{
    const LONG shortest = (row.twoDigits && column != kColumnCorran7) ? 2 : 1;
    switch (row.kind) {
    case Kind::Register:
        return CKSLocation(TableOffsetRange{0, row.last[column]}, KSLocationDescriptor{1, RADIX_DECIMAL, 4, shortest});
    case Kind::Contacts:
        return CKSLocation(TableOffsetRange{0, row.last[column]}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, shortest});
    case Kind::Relays:
        break;
    }
    // The bit is the main location and the word is attached to it. For the V18P3 outputs this
    // allows only word 1 with bits 0 to 5, so P0010 to P0015.
    CKSLocation bit(TableOffsetRange{0, row.lastBit}, KSLocationDescriptor{1, RADIX_HEXADECIMAL, 1, 1});
    bit.AttatchFriendLocation(
        new CKSLocation(TableOffsetRange{row.firstWord, row.last[column]}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, 1}));
    return bit;
}

// The low 16 bits of the decimal number that starts the text (up to `count`
// characters, stopping at the first that is not a digit); wraps instead of overflowing.
WORD LowWordOfDecimal(const char* text, int count)
{
    unsigned value = 0;
    // Masking at each step keeps the value small however many digits follow: "70000" gives 70000 -
    // 65536 = 4464. A count of zero or less reads nothing and yields 0.
    for (int i = 0; i < count && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFFFu;
    return static_cast<WORD>(value);
}

BYTE HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<BYTE>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<BYTE>(c - 'A' + 10);
    // Other characters count as 0, including lower-case letters, so the caller converts to upper
    // case first.
    return 0;
}

}  // namespace

KS_DRIVER_EXPORTS(CCorranInfo, kCorranProtocols)

CCorranInfo::CCorranInfo()
{
    for (int i = 0; i < kTableTextCount; ++i) {
        m_TableNames[i] = DriverString(CorranStrings(), IDS_CORRAN_TABLE_NAME_FIRST + i);
        m_TableDescriptions[i] = DriverString(CorranStrings(), IDS_CORRAN_TABLE_DESC_FIRST + i);
    }
    // The model index is set before the tables are built, because it selects their column. Corran7
    // mode is still off here, so construction starts with the V18P3 layout; switching the mode
    // only stores a flag, and TableInfo must run again for it to take effect.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(CorranStrings(), IDS_CORRAN_MODEL_FIRST);
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

void CCorranInfo::EnumeratePLCModels(CStringArray& models)
{
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(CorranStrings(), IDS_CORRAN_MODEL_FIRST + i));
}

void CCorranInfo::ModelChangeWarnings()
{
    SetModelWarnings({
        0, 4, 4,
        6, 0, 0,
        6, 2, 0,
    });
}

void CCorranInfo::DeviceAddressInfo()
{
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 255}, KSLocationDescriptor{1, RADIX_HEXADECIMAL, 2, 1});
}

int CCorranInfo::LayoutColumn()
{
    if (m_bCorran7Mode)
        return kColumnCorran7;
    const int model = GetPLCModelIndex();
    // Model indexes start at 1 and columns at 0. Index 0 or one above 3 yields -1, which callers
    // must test before indexing a row.
    return (model >= 1 && model <= kModelCount) ? model - 1 : -1;
}

void CCorranInfo::TableInfo()
{
    // The old tables go first even when no column applies, so an unknown model ends up with none.
    DestroyTableDefinitions();
    switch (LayoutColumn()) {
    case 0: TableInfoV18P3(); break;
    case 1: TableInfoV52P(); break;
    case 2: TableInfoV96R(); break;
    case kColumnCorran7: TableInfoCorran7(); break;
    default: break;
    }
}

void CCorranInfo::BuildTables(int column)
{
    for (const SCorranTable& row : kTables) {
        // A negative limit means no table, whereas 0 is a real one: the V18P3 inputs have the
        // single word 0.
        if (row.last[column] < 0)
            continue;
        auto table = std::make_unique<CTableDefinition>();
        table->m_strTableName = m_TableNames[row.text];
        table->m_strTableDescription = m_TableDescriptions[row.text];
        table->m_FirstValidOffset = TableLocation(row, column);
        const bool words = row.kind == Kind::Register;
        table->m_eBaseUnit = words ? ProtocolBaseUnit::Word : ProtocolBaseUnit::PackedBit;
        table->m_nMaxBlockSize = words ? (column == kColumnCorran7 ? 29 : 30) : 16;
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        AddTableDefinition(std::move(table));
    }
}

int CCorranInfo::RowOfTable(const CString& table, const CString* names)
{
    for (int i = 0; i < static_cast<int>(std::size(kTables)); ++i) {
        if (names[kTables[i].text] == table)
            return i;
    }
    return -1;
}

CString CCorranInfo::TablePrefix(const CString& table)
{
    int row = RowOfTable(table, m_TableNames);
    return row < 0 ? CString() : CString(kTables[row].letter);
}

// Decides by the last two characters: the final word digit and the bit. "P0007" is an input,
// "P0013" an output, and "P0008" neither. Higher word digits are not examined here; the later
// range check deals with them.
int CCorranInfo::SplitPTable(const CString& address)
{
    const int n = address.GetLength();
    // With at most one character after the letter there is no word digit, so the word counts as 0
    // and the address goes to the inputs.
    if (n < 3)
        return PInputs;
    const char tens = address[n - 2];
    const char last = address[n - 1];
    if (tens == '0' && last >= '0' && last <= '7')
        return PInputs;
    if (tens == '1' && last >= '0' && last <= '5')
        return POutputs;
    return -1;
}

// Returns false in every case so that a caller can set the error and fail in one statement.
bool CCorranInfo::TableNotValid(const CString& prefix, CString& error)
{
    error.Format(DriverString(CorranStrings(), IDS_CORRAN_TABLE_NOT_VALID), prefix.GetString(), GetModelName().GetString());
    return false;
}

bool CCorranInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    prefixLength = 1;
    if (!address || address->GetLength() < prefixLength) {
        error.Format(DriverString(CorranStrings(), IDS_CORRAN_TOO_SHORT), prefixLength);
        return false;
    }
    const char letter = address->GetAt(0);
    const int column = LayoutColumn();
    int text = -1;
    // Only the V18P3 layout has two tables with the same letter. In the other columns a letter
    // matches at most one row, so the loop below cannot pick between two.
    if (letter == 'P' && column == 0) {
        text = SplitPTable(*address);
        if (text < 0) {
            error = DriverString(CorranStrings(), IDS_CORRAN_TWO_P_TABLES);
            return false;
        }
    } else {
        for (const SCorranTable& row : kTables) {
            if (row.letter == letter && column >= 0 && row.last[column] >= 0)
                text = row.text;
        }
    }
    // Only a table the current model has: a model without tables takes no address.
    if (text < 0 || !FindTableDefinition(&m_TableNames[text]))
        return TableNotValid(address->Left(1), error);
    if (letter == 'X' || letter == 'Y')
        prefixLength = 2;  // the closing "0" counts with the letter
    table = m_TableNames[text];
    return true;
}

bool CCorranInfo::GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error)
{
    if (!address)
        return false;
    CString text(*address);
    // Table letters are compared in upper case, so this has to come before the base call that
    // determines the table.
    text.MakeUpper();
    if (!CProtocolInfo::GetOffsetFromRemoteAddress(offset, table, &text, error))
        return false;
    CString digits = text.Mid(1);
    const int row = RowOfTable(table, m_TableNames);
    if (row >= 0 && kTables[row].kind == Kind::Contacts) {
        // The closing "0" is checked and then cut off, leaving only the number: "Y0470" gives
        // "047", which is contact 47.
        if (text.Right(1) != "0") {
            error.Format(DriverString(CorranStrings(), IDS_CORRAN_CONTACT_CLOSING), "0");
            return false;
        }
        digits = text.Mid(1, text.GetLength() - 2);
    }
    // The offset must take on the table's range and digit format before the digits are read, since
    // Update checks against them.
    offset.UpdateDefinition(GetFirstValidOffset(&table));
    if (!offset.Update(&digits)) {
        offset.FormatError(error);
        return false;
    }
    return true;
}

bool CCorranInfo::GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error)
{
    // The base class writes the letter and number; contact tables then get their closing "0",
    // turning "Y047" into "Y0470".
    if (!CDriverInfoBase::GetRemoteAddressFromOffset(address, offset, table, error))
        return false;
    const int row = RowOfTable(*table, m_TableNames);
    if (row >= 0 && kTables[row].kind == Kind::Contacts)
        address += "0";
    return true;
}

void CCorranInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    // Both early returns come before RemoveAll, so the caller's bytes survive an empty address or
    // an unknown letter.
    if (text.IsEmpty())
        return;
    const char* area = std::strchr(kAreaLetters, text[0]);
    if (!area)
        return;
    const BYTE code = static_cast<BYTE>(area - kAreaLetters);
    const int n = text.GetLength();
    bytes.RemoveAll();
    bytes.Add(code);
    // "M015F" packs as 0, 15, 0, 15: area, word low, word high, bit. A contact takes the same
    // path, its closing "0" becoming bit 0, so "Y0470" gives 6, 47, 0, 0.
    if (code < kBitAreaCount) {
        // The number between the letter and the last character, then that character as the bit.
        const WORD word = LowWordOfDecimal(text.GetString() + 1, n - 2);
        bytes.Add(static_cast<BYTE>(word & 0xFF));
        bytes.Add(static_cast<BYTE>(word >> 8));
        // With the letter alone, the last character would be the letter itself, and "F" would read
        // as bit 15.
        bytes.Add(n > 1 ? HexDigitValue(text[n - 1]) : BYTE{0});
        return;
    }
    // At most four digits are read. "D4999" is 0x1387 and packs as 7, 0x87, 0x13.
    const WORD number = LowWordOfDecimal(text.GetString() + 1, 4);
    bytes.Add(static_cast<BYTE>(number & 0xFF));
    bytes.Add(static_cast<BYTE>(number >> 8));
}
