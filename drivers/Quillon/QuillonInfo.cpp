// The smart relay driver and its library's exports.
#include "QuillonInfo.h"

#include "QuillonStrings.h"
#include "drivers/common/DriverRegistration.h"

namespace {

// Builds the table list of the selected relay generation from constant rows and packs external
// addresses into three bytes. The constructor loads the texts, selects the first model and builds
// its tables; TableInfo replaces them according to the current model index. CompressAddress parses
// an address against the tables present at that moment, then looks up the table's code by name, so
// names, tables and codes must stay in step. The code comes from the Table enumeration and not
// from a row's place in its list.
const SDriverProtocolEntry kQuillonProtocols[] = {
    {"Quillon", "Quillon", "Quillon Protocol.dll", "Quillon.dll", "Quillon", "Quillon", 34, "Serial", "Master", true},
};

}  // namespace

// One table of a generation. U and HMI have a second, decimal component after
// "/" (sub range); every other table has one hexadecimal component.
struct SQuillonTableRow {
    CQuillonInfo::Table table;
    LONG first;
    LONG last;
    // Counts the positions of the hexadecimal component. It is 3 for U and HMI because the
    // delimiter takes one position after the two digits.
    LONG digits;
    ProtocolBaseUnit unit;
    LONG maxBlock;
    bool readOnly;
    bool writeOnly;
    LONG subFirst = 0;
    // The defaults give 0 and -1, an empty range, so a row that leaves both out is built with one
    // component.
    LONG subLast = -1;  // below subFirst: no second component
};

namespace {

using T = CQuillonInfo::Table;
constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr auto BY = ProtocolBaseUnit::Byte;
constexpr auto WO = ProtocolBaseUnit::Word;
constexpr auto DW = ProtocolBaseUnit::DoubleWord;
constexpr auto SC = ProtocolBaseUnit::ServerConfigured;

// The row order is the order in which the tables are listed, and it differs from the code order:
// AP stands before TFB here, though its code is 18 and that of TFB is 15.
const SQuillonTableRow kRS232[] = {
    {T::T, 1, 15, 1, PB, 15, false, false},
    {T::C, 1, 15, 1, PB, 15, false, false},
    {T::R, 1, 15, 1, PB, 15, false, false},
    {T::G, 1, 15, 1, PB, 15, false, false},
    {T::I, 1, 12, 1, PB, 12, true, false},
    {T::Q, 1, 8, 1, PB, 8, false, false},
    {T::M, 1, 15, 1, PB, 15, false, false},
    {T::N, 1, 15, 1, PB, 15, false, false},
    {T::H, 1, 15, 1, PB, 15, false, false},
    {T::X, 1, 12, 1, PB, 12, true, false},
    {T::Y, 1, 12, 1, PB, 12, false, false},
    {T::L, 1, 8, 1, PB, 8, false, false},
    {T::P, 1, 1, 1, PB, 1, false, false},
    {T::RTC, 1, 7, 1, BY, 7, false, false},
    {T::A, 1, 8, 1, WO, 8, true, false},
    {T::AP, 1, 15, 1, SC, 1, false, true},
    {T::TFB, 1, 15, 1, WO, 1, false, false},
    {T::TFBP, 1, 15, 1, WO, 1, false, true},
    {T::CFB, 1, 15, 1, DW, 1, false, false},
    {T::CFBP, 1, 15, 1, DW, 1, false, true},
    {T::PWM, 1, 1, 1, SC, 1, false, false},
    {T::U, 5, 44, 3, SC, 1, false, false, 0, 3},
    {T::HMI, 1, 15, 3, SC, 1, false, false, 0, 4},
    {T::RUN, 1, 1, 1, PB, 1, false, false},
};

// Added behind the first generation's rows and not a list of its own. Z has a block size of 1 here
// and 4 in the third generation.
const SQuillonTableRow kRS232V2Extra[] = {
    {T::Z, 1, 4, 1, PB, 1, true, false},
};

// A complete list that replaces the earlier ones. Many offsets have two digits here, so timer 1 is
// written T01 where the first generation writes T1. The highest offset, 250, is FA and still fits
// two hexadecimal digits.
const SQuillonTableRow kRS232V3[] = {
    {T::T, 1, 31, 2, PB, 31, false, false},
    {T::C, 1, 31, 2, PB, 31, false, false},
    {T::R, 1, 31, 2, PB, 31, false, false},
    {T::G, 1, 31, 2, PB, 31, false, false},
    {T::I, 1, 12, 1, PB, 12, true, false},
    {T::Q, 1, 8, 1, PB, 8, false, false},
    {T::M, 1, 63, 2, PB, 63, false, false},
    {T::N, 1, 63, 2, PB, 63, false, false},
    {T::H, 1, 31, 2, PB, 31, false, false},
    {T::X, 1, 12, 1, PB, 12, true, false},
    {T::Y, 1, 12, 1, PB, 12, false, false},
    {T::L, 1, 8, 1, PB, 8, false, false},
    {T::P, 1, 2, 1, PB, 2, false, false},
    {T::RTC, 1, 7, 1, BY, 7, false, false},
    {T::A, 1, 8, 1, WO, 8, true, false},
    {T::AP, 1, 250, 2, WO, 1, false, false},
    {T::TFB, 1, 250, 2, WO, 1, false, false},
    {T::TFBP, 1, 250, 2, WO, 1, false, false},
    {T::CFB, 1, 250, 2, DW, 1, false, false},
    {T::CFBP, 1, 250, 2, DW, 1, false, false},
    {T::PWM, 1, 2, 1, SC, 1, false, false},
    {T::U, 5, 44, 3, SC, 1, false, false, 0, 3},
    {T::HMI, 1, 31, 3, SC, 1, false, false, 0, 4},
    {T::RUN, 1, 1, 1, PB, 1, false, false},
    {T::Z, 1, 4, 1, PB, 4, true, false},
    {T::AS, 1, 250, 2, WO, 16, false, false},
    {T::MD, 1, 250, 2, WO, 16, false, false},
    {T::PI, 1, 30, 2, WO, 16, false, false},
    {T::MX, 1, 250, 2, WO, 16, false, false},
    {T::AR, 1, 30, 2, WO, 16, false, false},
    {T::DR, 1, 240, 2, WO, 16, false, false},
    {T::AT, 1, 4, 1, WO, 4, true, false},
    {T::AQ, 1, 4, 1, WO, 4, false, false},
};

void SetThree(CByteArray& bytes, int code, unsigned value)
{
    // Sets the length to exactly three, whatever the caller's array held before.
    bytes.SetSize(3);
    bytes[0] = static_cast<BYTE>(code);
    bytes[1] = static_cast<BYTE>(value & 0xFF);
    bytes[2] = static_cast<BYTE>((value >> 8) & 0xFF);
}

}  // namespace

KS_DRIVER_EXPORTS(CQuillonInfo, kQuillonProtocols)

CQuillonInfo::CQuillonInfo()
{
    // The names and descriptions have to be loaded before TableInfo runs, since AddTables takes
    // its texts from these two arrays.
    for (int i = 0; i < kTableCount; ++i) {
        m_TableNames[i] = DriverString(QuillonStrings(), IDS_QUILLON_TABLE_NAME_FIRST + i);
        m_TableDescriptions[i] = DriverString(QuillonStrings(), IDS_QUILLON_TABLE_DESC_FIRST + i);
    }
    // TableInfo chooses its rows by the model index, so the index is set before the tables are
    // built.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(QuillonStrings(), IDS_QUILLON_MODEL_FIRST);
    // Virtual calls made during construction run this class's own versions, even when the object
    // being built is of a derived class.
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

CQuillonInfo::~CQuillonInfo() = default;

void CQuillonInfo::EnumeratePLCModels(CStringArray& models)
{
    // Model indexes start at 1 while the text ids start at 100, so the name at id 100 + i belongs
    // to model i + 1.
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(QuillonStrings(), IDS_QUILLON_MODEL_FIRST + i));
}

void CQuillonInfo::ModelChangeWarnings()
{
    // The first two generations share their tables; the third numbers them anew.
    SetModelWarnings({
        0, 4, 8,
        4, 0, 8,
        8, 8, 0,
    });
}

void CQuillonInfo::DeviceAddressInfo()
{
    // Two characters at most, so only stations 0 to 99 can be written.
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 250}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
}

void CQuillonInfo::TableInfo()
{
    switch (GetPLCModelIndex()) {
    case 1: TableInfoRS232(); break;
    case 2: TableInfoRS232_V2(); break;
    case 3: TableInfoRS232_V3(); break;
    // An index outside 1 to 3 leaves the driver without tables instead of keeping those of the
    // previous model.
    default: DestroyTableDefinitions(); break;
    }
}

void CQuillonInfo::TableInfoRS232()
{
    // Clearing first makes a repeated call rebuild the list; AddTables itself only appends.
    DestroyTableDefinitions();
    AddTables(kRS232, std::size(kRS232));
}

void CQuillonInfo::TableInfoRS232_V2()
{
    // This call also clears the list, so it must come before the extra row is added.
    TableInfoRS232();
    AddTables(kRS232V2Extra, std::size(kRS232V2Extra));
}

void CQuillonInfo::TableInfoRS232_V3()
{
    DestroyTableDefinitions();
    AddTables(kRS232V3, std::size(kRS232V3));
}

void CQuillonInfo::AddTables(const SQuillonTableRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SQuillonTableRow& row = rows[i];
        const int code = static_cast<int>(row.table);
        // For U the second range is 0 to 3, so this holds; for T it is 0 to -1, so it does not.
        const bool twoComponents = row.subLast >= row.subFirst;
        CTableDefinition* table = nullptr;
        if (!twoComponents) {
            // The description is in hexadecimal, so last = 15 appears in an address as F.
            table = AddTable(m_TableNames[code], m_TableDescriptions[code], TableOffsetRange{row.first, row.last},
                             KSLocationDescriptor{1, RADIX_HEXADECIMAL, row.digits, 1});
        } else {
            // The character number, two hex digits and "/", then one decimal digit.
            table = AddTable(m_TableNames[code], m_TableDescriptions[code], TableOffsetRange{row.subFirst, row.subLast},
                             KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1});
            // The leading component is attached to the trailing one: the table's own offset is the
            // decimal digit, and the character number is reached through GetFriendLocation.
            auto more = std::make_unique<CKSLocation>(TableOffsetRange{row.first, row.last},
                                                      KSLocationDescriptor{1, RADIX_HEXADECIMAL, row.digits, row.digits});
            CString delimiter("/");
            more->AttatchDelimiter(&delimiter);
            // After release() this function no longer owns the location and will not free it.
            table->m_FirstValidOffset.AttatchFriendLocation(more.release());
        }
        table->m_eBaseUnit = row.unit;
        table->m_nMaxBlockSize = row.maxBlock;
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        table->m_bWriteOnly = row.writeOnly ? 1 : 0;
    }
}

// Searches all names, not just those of the current model, so a table keeps its code in each
// generation.
int CQuillonInfo::TableCode(const CString& table) const
{
    for (int i = 0; i < kTableCount; ++i) {
        if (m_TableNames[i] == table)
            return i;
    }
    return -1;
}

CString CQuillonInfo::TablePrefix(const CString& table) { return WithoutTableSuffix(table); }

bool CQuillonInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    // A null address is treated as an empty one and ends in the too-short message.
    return FindTableByPrefix(table, prefixLength, address ? *address : CString(), error,
                             DriverString(QuillonStrings(), IDS_QUILLON_TOO_SHORT),
                             DriverString(QuillonStrings(), IDS_QUILLON_TABLE_NOT_VALID));
}

void CQuillonInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    CKSLocation offset;
    CString table;
    CString error;
    // The parse uses the current model's tables, which is why the model argument is unnamed. On
    // refusal the error text is dropped and the caller's array stays as it was.
    if (!GetOffsetFromRemoteAddress(offset, table, &text, error))
        return;
    const int code = TableCode(table);
    // Null for tables with one component, whose offset can be packed directly.
    const CKSLocation* character = offset.GetFriendLocation();
    if (!character) {
        // With increment 1 the raw offset is the value of its hexadecimal text.
        SetThree(bytes, code, static_cast<unsigned>(offset.GetRawLocation()));
        return;
    }
    // The raw offset counts the second component within each character.
    const int perCharacter = offset.GetMaxLocation() + 1;
    // For U05/3 there are 4 positions per character and the raw offset is 5 * 4 + 3 = 23, so first
    // is 5 and second is 23 - 20 = 3.
    const int first = character->GetRawLocation();
    const int second = offset.GetRawLocation() - first * perCharacter;
    // The second component becomes a bit, not a number: U05/3 gives 5 | 8 << 8, packed as 17, 5,
    // 8. The largest second component is 4, for HMI, so the bit stays within one byte.
    SetThree(bytes, code, static_cast<unsigned>(first & 0xFF) | ((1u << second) & 0xFF) << 8);
}
