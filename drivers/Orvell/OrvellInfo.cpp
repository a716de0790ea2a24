// The KF3 driver and its library's exports.
#include "OrvellInfo.h"

#include "OrvellStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// A file's table as its type makes it.
struct SFileType {
    ProtocolBaseUnit unit;
    LONG block;
    bool readOnly;
    LONG lowLast;  // the bit or word after "/"; -1 for files of whole elements
};

// SDataFile::type indexes this array directly, and the same number is added to the first name and
// description ids, so the rows must stay in file-type order. Type 3 with number 3, for example,
// takes the row with 1976 and 15 and the name "B3".
const SFileType kFileTypes[] = {
    {ProtocolBaseUnit::Word, 250, false, -1},        // outputs
    {ProtocolBaseUnit::Word, 250, true, -1},         // inputs
    {ProtocolBaseUnit::PackedBit, 1976, true, 15},   // status
    {ProtocolBaseUnit::PackedBit, 1976, false, 15},  // bits
    {ProtocolBaseUnit::Word, 1, false, 2},           // timers
    {ProtocolBaseUnit::Word, 1, false, 2},           // counters
    {ProtocolBaseUnit::Word, 250, false, -1},        // integers
};

// The table list is empty because TableInfo builds the tables from the declared data files.
// Station addresses run from 1 to 31: "0" and "32" are refused.
const SDriverForm kForm = {
    .strings = OrvellStrings(),
    .tables = {},
    .tooShort = IDS_ORVELL_TOO_SHORT,
    .notValid = IDS_ORVELL_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{1, 31, 2},
};

// The file-type codes of the byte form by first letter; integer files are 7 there.
struct SFileLetter {
    char letter;
    BYTE code;
    bool hasLow;
};
// These codes are not indexes into kFileTypes: the letter N sits in row 6 there but packs as 7.
const SFileLetter kFileLetters[] = {
    {'O', 0, false}, {'I', 1, false}, {'S', 2, true}, {'B', 3, true}, {'T', 4, true}, {'C', 5, true}, {'N', 7, false},
};

}  // namespace

KS_DRIVER_EXPORTS(COrvellInfo, OtherMakerProtocol("Orvell.dll"))

COrvellInfo::COrvellInfo() : CTableDriverInfo(kForm)
{
    // Type 6, the last, loads texts 206 and 306, "N%d" and "Integers table".
    for (UINT t = 0; t <= CKF3Properties::kLastFileType; ++t) {
        m_strNames[t] = DriverText(IDS_ORVELL_NAME_FIRST + t);
        m_strDescriptions[t] = DriverText(IDS_ORVELL_DESC_FIRST + t);
    }
    // The name formats are loaded before this call because AddFileTable needs them for every table
    // it makes.
    Start(&m_KF3Properties);
}

void COrvellInfo::TableInfo()
{
    // Without this a second call would append the files again after the tables already there.
    DestroyTableDefinitions();
    for (int i = 0; i < m_KF3Properties.GetDataFileCount(); ++i)
        AddFileTable(m_KF3Properties.GetDataFile(i));
}

void COrvellInfo::AddFileTable(const CKF3Properties::SDataFile& file)
{
    if (file.type > CKF3Properties::kLastFileType)
        return;  // a type this driver does not know makes no table
    const SFileType& type = kFileTypes[file.type];
    CString name;
    // Type 6 with number 10 gives "N10". Two entries with the same type and number give two tables
    // of one name.
    name.Format(m_strNames[file.type], static_cast<int>(file.number));
    CTableDefinition* table = nullptr;
    if (type.lowLast < 0) {
        table = AddTable(name, m_strDescriptions[file.type], TableOffsetRange{0, 999}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, 3});
        table->m_strBitOffsetDelimiter = CString("/");
    } else {
        // The bit or word, with the element and its "/" as the more significant part.
        table = AddTable(name, m_strDescriptions[file.type], TableOffsetRange{0, type.lowLast},
                         KSLocationDescriptor{1, RADIX_DECIMAL, 2, 2});
        // The width of four counts the delimiter: "004/" before the two digits of "15". The
        // element weighs as much as the low part has values, so B3:004/15 is 4 x 16 + 15 = 79.
        auto element = std::make_unique<CKSLocation>(TableOffsetRange{0, 999}, KSLocationDescriptor{1, RADIX_DECIMAL, 4, 4});
        CString delimiter("/");
        element->AttatchDelimiter(&delimiter);
        // release() ends this function's ownership as the element is handed to the table's offset.
        table->m_FirstValidOffset.AttatchFriendLocation(element.release());
    }
    table->m_eBaseUnit = type.unit;
    table->m_nMaxBlockSize = type.block;
    table->m_bReadOnly = type.readOnly ? 1 : 0;
}

// On entry prefixLength is the least length to accept; on success it is the length of the name
// with its colon, 3 for "N7:012" and 4 for "N10:256".
bool COrvellInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    if (text.GetLength() < prefixLength) {
        error.Format(DriverText(IDS_ORVELL_TOO_SHORT), prefixLength);
        return false;
    }
    const int colon = text.Find(':');
    if (colon < 0) {
        error = DriverText(IDS_ORVELL_NO_COLON);
        return false;
    }
    CString name = text.Left(colon);
    prefixLength = colon + 1;
    if (!FindTableDefinition(&name)) {
        // The driver has no models, so the model name is empty and the message ends in "device ".
        error.Format(DriverText(IDS_ORVELL_TABLE_NOT_VALID), name.GetString(), GetModelName().GetString());
        return false;
    }
    table = name;
    return true;
}

bool COrvellInfo::GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error)
{
    if (!CTableDriverInfo::GetOffsetFromRemoteAddress(offset, table, address, error))
        return false;
    CKSLocation* first = GetFirstValidOffset(&table);
    // Tables of whole elements have no attached element location, so the base's result is final
    // for them.
    if (!first || !first->GetFriendLocation())
        return true;
    // The base has checked the length, so the last characters are the bit or word.
    const LONG digits = first->GetFormatLength();
    // This location has the low part's range but no element attached, so a value past the end is
    // an error. Otherwise T4:001/03 would count as 1 x 3 + 3 = 6, which is the offset of
    // T4:002/00.
    CKSLocation low(TableOffsetRange{first->GetMinLocation(), first->GetMaxLocation()},
                    KSLocationDescriptor{1, RADIX_DECIMAL, digits, digits});
    CString text = address->Right(digits);
    if (low.Update(&text))
        return true;
    low.FormatError(error);
    return false;
}

void COrvellInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // Addresses are accepted in either case, so the panel gets the upper-case form.
    CString text(address ? address : "");
    text.MakeUpper();
    const SFileLetter* letter = nullptr;
    for (const SFileLetter& l : kFileLetters) {
        // An unknown letter leaves the pointer null and packs as code 0, the same as an output
        // file.
        if (!text.IsEmpty() && text[0] == l.letter)
            letter = &l;
    }
    const int colon = text.Find(':');
    // Without a colon everything after the letter is read as the file number, and element and low
    // part are 0.
    const long file = DecimalAt(colon < 0 ? text : text.Left(colon), 1);
    const long element = colon < 0 ? 0 : DecimalAt(text, colon + 1, 3);
    // The low part starts five characters after the colon's position, past three element digits
    // and "/", so the element must be written with three digits.
    const long low = letter && letter->hasLow && colon >= 0 ? DecimalAt(text, colon + 5, 2) : 0;
    bytes.SetSize(kFormLength);
    bytes[0] = static_cast<BYTE>(m_KF3Properties.m_dwNodeNumber & 0xFF);
    bytes[1] = letter ? letter->code : 0;
    bytes[2] = static_cast<BYTE>(file & 0xFF);
    // Low byte first: element 256 becomes 0, 1.
    bytes[3] = static_cast<BYTE>(element & 0xFF);
    bytes[4] = static_cast<BYTE>((element >> 8) & 0xFF);
    bytes[5] = static_cast<BYTE>(low & 0xFF);
}
