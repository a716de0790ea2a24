// The MPI driver and its library's exports.
#include "NorrickInfo.h"

#include "NorrickStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Turns MPI addresses into tables and offsets, and packs them into eight bytes. Five areas are
// fixed rows, while data block tables are made in TableInfo from the list in m_NorrickProperties,
// so an address can name a block only once the tables have been built from a list that holds it.
// The same object supplies the panel address, slot and rack that CompressAddress appends.
constexpr auto B = ProtocolBaseUnit::Byte;

// The block limits count units of the area's own size: 218 bytes equal 109 words, and 54 double
// words are 216 bytes, since a 55th would pass 218.
constexpr SDriverTable Area(const char* prefix, UINT name, UINT description, BYTE code, ProtocolBaseUnit unit, LONG block, bool readOnly)
{
    return SDriverTable{prefix, name, description, 0, 65535, 5, unit, block, readOnly, ".", code};
}

// Each area's prefix is its name; the codes are the panel's numbers of the areas.
const SDriverTable kAreas[] = {
    Area("I", IDS_NORRICK_I_TABLE, IDS_NORRICK_I_DESC, 0, B, 218, false),
    Area("Q", IDS_NORRICK_Q_TABLE, IDS_NORRICK_Q_DESC, 1, B, 218, false),
    Area("F", IDS_NORRICK_F_TABLE, IDS_NORRICK_F_DESC, 2, B, 218, false),
    Area("C", IDS_NORRICK_C_TABLE, IDS_NORRICK_C_DESC, 5, ProtocolBaseUnit::Word, 109, true),
    Area("T", IDS_NORRICK_T_TABLE, IDS_NORRICK_T_DESC, 4, ProtocolBaseUnit::DoubleWord, 54, true),
};
constexpr BYTE kDataBlockCode = 3;
// The full stop is therefore at index 5, and the five characters before it are the table's name.
constexpr int kDataBlockPrefix = 6;  // "DB" + three digits + "."

const SDriverForm kForm = {
    .strings = NorrickStrings(),
    .tables = kAreas,
    .tooShort = IDS_NORRICK_TOO_SHORT,
    .notValid = IDS_NORRICK_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 128, 3},
};

// English and German letters of the five areas.
struct SLetter {
    char letter;
    UINT table;
};
// Both letters of a pair lead to one table name, so "E00010" is shown as "I00010". Only capitals
// are listed, so text must be in upper case before it is matched. "D" is absent because data
// blocks take their own path.
const SLetter kLetters[] = {
    {'I', IDS_NORRICK_I_TABLE}, {'E', IDS_NORRICK_I_TABLE}, {'Q', IDS_NORRICK_Q_TABLE}, {'A', IDS_NORRICK_Q_TABLE},
    {'F', IDS_NORRICK_F_TABLE}, {'M', IDS_NORRICK_F_TABLE}, {'C', IDS_NORRICK_C_TABLE}, {'Z', IDS_NORRICK_C_TABLE},
    {'T', IDS_NORRICK_T_TABLE},
};

}  // namespace

KS_DRIVER_EXPORTS(CNorrickInfo, OtherMakerProtocol("Norrick.dll"))

CNorrickInfo::CNorrickInfo()
    : CTableDriverInfo(kForm),
      m_strDataBlockFormat(DriverText(IDS_NORRICK_DB_FORMAT)),
      m_strDataBlockDescription(DriverText(IDS_NORRICK_DB_DESC))
{
    // Called from this body, when the members are constructed and virtual calls reach this class's
    // overrides; neither holds yet in the base constructor.
    Start(&m_NorrickProperties);
}

void CNorrickInfo::DeviceAddressInfo()
{
    CTableDriverInfo::DeviceAddressInfo();
    CString preset("002");
    m_DeviceAddress.Update(&preset);
}

void CNorrickInfo::TableInfo()
{
    CTableDriverInfo::TableInfo();
    const CWordArray& blocks = m_NorrickProperties.m_DataBlocks;
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
        CString name;
        // Block 10 becomes "DB010". The format pads but does not cut: 1000 would give "DB1000",
        // whose full stop would come one place too late for GetTableFromRemoteAddress.
        name.Format(m_strDataBlockFormat, static_cast<int>(blocks[i]));
        CTableDefinition* table = AddTable(name, m_strDataBlockDescription, TableOffsetRange{0, 65535},
                                           KSLocationDescriptor{1, RADIX_DECIMAL, 5, 1});
        table->m_eBaseUnit = B;
        table->m_nMaxBlockSize = 218;
        table->m_strBitOffsetDelimiter = CString(".");
    }
}

bool CNorrickInfo::IsDataBlock(const CString& table) const { return table.Left(2) == m_strDataBlockFormat.Left(2); }

CString CNorrickInfo::TablePrefix(const CString& table) { return IsDataBlock(table) ? table + "." : table; }

bool CNorrickInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    prefixLength = 1;
    if (text.IsEmpty()) {
        error.Format(DriverText(IDS_NORRICK_TOO_SHORT), prefixLength);
        return false;
    }
    for (const SLetter& l : kLetters) {
        if (text[0] == l.letter) {
            table = Text(l.table);
            return true;
        }
    }
    if (text[0] != 'D') {
        error.Format(DriverText(IDS_NORRICK_TABLE_NOT_VALID), text.Left(1).GetString(), GetModelName().GetString());
        return false;
    }
    prefixLength = kDataBlockPrefix;
    // This length check must come before the read at index 5; "DB01" stops here.
    if (text.GetLength() < prefixLength) {
        error.Format(DriverText(IDS_NORRICK_TOO_SHORT), prefixLength);
        return false;
    }
    if (text[kDataBlockPrefix - 1] != '.') {
        error = DriverText(IDS_NORRICK_FULL_STOP);
        return false;
    }
    // Only a listed block has a table, so this lookup refuses "DB011" when 11 is not listed, and
    // also a wrong second letter.
    CString name = text.Left(kDataBlockPrefix - 1);
    if (!FindTableDefinition(&name)) {
        error.Format(DriverText(IDS_NORRICK_TABLE_NOT_VALID), name.GetString(), GetModelName().GetString());
        return false;
    }
    table = name;
    return true;
}

void CNorrickInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CKSLocation offset;
    CString table;
    CString text(address ? address : "");
    CString error;
    if (!GetOffsetFromRemoteAddress(offset, table, &text, error))
        return;
    BYTE code = 0;
    long block = 0;
    if (IsDataBlock(table)) {
        code = kDataBlockCode;
        // The number is read back from the table name: "DB300" gives 300, or 0x012C, packed as
        // 0x2C, 0x01.
        block = DecimalAt(table, 2, 3);
    } else if (const SDriverTable* row = RowOf(table)) {
        code = row->code;
    }
    const long value = offset.GetRawLocation();
    bytes.SetSize(kFormLength);
    bytes[0] = code;
    bytes[1] = static_cast<BYTE>(block & 0xFF);
    bytes[2] = static_cast<BYTE>((block >> 8) & 0xFF);
    bytes[3] = static_cast<BYTE>(value & 0xFF);
    bytes[4] = static_cast<BYTE>((value >> 8) & 0xFF);
    bytes[5] = static_cast<BYTE>(m_NorrickProperties.m_dwPanelAddress & 0xFF);
    bytes[6] = static_cast<BYTE>(m_NorrickProperties.m_dwSlot & 0xFF);
    bytes[7] = static_cast<BYTE>(m_NorrickProperties.m_dwRack & 0xFF);
}
