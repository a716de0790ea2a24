// CTableDefinition: copies, archive form, description text, and the base-unit helpers.
#include "TableDefinition.h"

#include "DalmireStrings.h"

#include <vector>

// Keeps one address table's settings and ranges consistent through copying, archiving and
// formatting, and maps base units to names, bit limits and server type sizes. Copying and loading
// reset the three range cursors before they touch the lists, so that a cursor does not point at a
// freed node. Formatting walks the lists with those same cursors and therefore ends any walk a
// caller had in progress. The base-unit functions at the end hold no state and work from the
// numeric value of the enum.
IMPLEMENT_SERIAL(CTableDefinition, CKSObject, 3)

namespace {

// Same number as in IMPLEMENT_SERIAL above; the load branch of Serialize tests the loaded version
// for the fields added at the end of the record.
constexpr int kSchema = 3;

// The lists hold raw pointers, and removing a node does not delete the range it points to, so each
// one is deleted here.
void FreeRanges(CTableRangeList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Copies the ranges themselves, not the pointers, so each table can delete its own. The target is
// emptied first, which would destroy the source if both were the same list.
void CopyRanges(CTableRangeList& to, const CTableRangeList& from)
{
    FreeRanges(to);
    for (POSITION pos = from.GetHeadPosition(); pos;)
        to.AddTail(new TableOffsetRange(*from.GetNext(pos)));
}

// A 32-bit count, then last and first of each range.
void StoreRanges(CArchive& ar, const CTableRangeList& list)
{
    // The cast fixes the stored width, since GetCount returns a pointer-sized integer that differs
    // between 32-bit and 64-bit builds.
    ar << static_cast<DWORD>(list.GetCount());
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const TableOffsetRange* range = list.GetNext(pos);
        ar << range->last << range->first;
    }
}

// Appends what the archive holds; each range is read before it is allocated, so
// a short archive throws without leaking.
void LoadRanges(CArchive& ar, CTableRangeList& list)
{
    DWORD count = 0;
    ar >> count;
    while (count--) {
        TableOffsetRange range{};
        // Same order as StoreRanges: the range 10 to 20 is stored as 20, then 10.
        ar >> range.last >> range.first;
        list.AddTail(new TableOffsetRange(range));
    }
}

// The member pointer selects which of the table's lists to walk. The cursor must stand at the
// start on entry; the null that ends the loop also rewinds it.
void AppendRangeLines(CString& text, UINT headingId, CTableDefinition& table, TableOffsetRange* (CTableDefinition::*next)())
{
    text += DalmireString(headingId) + kCrLf + kCrLf;
    while (TableOffsetRange* range = (table.*next)()) {
        CString line;
        line.Format(DalmireString(IDS_RANGE_LINE), static_cast<int>(range->first), static_cast<int>(range->last));
        text += line + kCrLf;
    }
    text += kCrLf;
}

// Decimal and any value without a case of its own share the default text.
UINT RadixTextId(LocationRadix radix)
{
    switch (radix) {
    case RADIX_OCTAL:
        return IDS_COMPONENT_OCTAL;
    case RADIX_HEXADECIMAL:
        return IDS_COMPONENT_HEX;
    case RADIX_ALPHABETIC:
        return IDS_COMPONENT_ALPHABETIC;
    default:
        return IDS_COMPONENT_DECIMAL;
    }
}

}  // namespace

CTableDefinition::CTableDefinition()
    : CKSObject(kSchema), m_FirstValidOffset(TableOffsetRange{0, 0}, KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1})
{
}

// Delegating first means the lists are empty when CopyFrom runs, and that the destructor frees
// ranges already copied if an allocation throws.
CTableDefinition::CTableDefinition(const CTableDefinition& other) : CTableDefinition() { CopyFrom(other); }

CTableDefinition& CTableDefinition::operator=(const CTableDefinition& other)
{
    // Self-assignment has to stop here because CopyRanges frees the target's ranges before reading
    // the source's.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CTableDefinition::~CTableDefinition()
{
    FreeRanges(m_ReadOnlyRanges);
    FreeRanges(m_WriteOnlyRanges);
    FreeRanges(m_ExcludedRanges);
}

// Copies this class's own fields only; the CKSObject part is left alone. A new member has to be
// added here as well as in Serialize.
void CTableDefinition::CopyFrom(const CTableDefinition& other)
{
    m_strTableName = other.m_strTableName;
    m_strTableDescription = other.m_strTableDescription;
    m_FirstValidOffset = other.m_FirstValidOffset;
    m_eBaseUnit = other.m_eBaseUnit;
    m_nMaxBlockSize = other.m_nMaxBlockSize;
    m_bReadOnly = other.m_bReadOnly;
    m_bWriteOnly = other.m_bWriteOnly;
    m_strBitOffsetDelimiter = other.m_strBitOffsetDelimiter;
    // Must precede CopyRanges, which removes the nodes the cursors may stand on. The source's
    // cursor positions are not taken over.
    ResetCursors();
    CopyRanges(m_ReadOnlyRanges, other.m_ReadOnlyRanges);
    CopyRanges(m_WriteOnlyRanges, other.m_WriteOnlyRanges);
    CopyRanges(m_ExcludedRanges, other.m_ExcludedRanges);
}

void CTableDefinition::ResetCursors()
{
    m_ReadOnlyCursor.Reset();
    m_WriteOnlyCursor.Reset();
    m_ExcludedCursor.Reset();
}

void CTableDefinition::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    // The order of fields is the archive format, so the two branches must stay in step.
    if (ar.IsStoring()) {
        ar << m_strTableName;
        m_FirstValidOffset.Serialize(ar);
        ar << static_cast<LONG>(m_eBaseUnit) << m_nMaxBlockSize << m_bReadOnly << m_bWriteOnly;
        StoreRanges(ar, m_ReadOnlyRanges);
        StoreRanges(ar, m_WriteOnlyRanges);
        StoreRanges(ar, m_ExcludedRanges);
        ar << m_strTableDescription << m_strBitOffsetDelimiter;
        return;
    }
    LONG unit = 0;
    ar >> m_strTableName;
    m_FirstValidOffset.Serialize(ar);
    ar >> unit >> m_nMaxBlockSize >> m_bReadOnly >> m_bWriteOnly;
    // The value is not range-checked: an unknown unit such as 12 is kept, and is written back
    // unchanged on the next store.
    m_eBaseUnit = static_cast<ProtocolBaseUnit>(unit);
    ResetCursors();
    LoadRanges(ar, m_ReadOnlyRanges);
    LoadRanges(ar, m_WriteOnlyRanges);
    LoadRanges(ar, m_ExcludedRanges);
    // Older records end earlier, so reading these strings unconditionally would consume bytes of
    // whatever follows. A version 2 record has the description but no delimiter; a version 1
    // record has neither, and both members keep their values.
    if (m_nLoadedVersion >= 2)
        ar >> m_strTableDescription;
    if (m_nLoadedVersion >= 3)
        ar >> m_strBitOffsetDelimiter;
}

void CTableDefinition::FormatOffsetComponents(const CKSLocation& location, CString& text)
{
    // Collected least significant first, written the other way round, so each
    // delimiter lands after its own component's line.
    std::vector<CString> entries;
    for (const CKSLocation* part = &location; part; part = part->GetFriendLocation()) {
        CString delimiter = part->GetDelimiter();
        int d = delimiter.GetLength();
        CString line;
        // The format length includes the delimiter, so a length of 4 with a one-character
        // delimiter is reported as 3.
        line.Format(DalmireString(RadixTextId(part->GetNumberBase())), part->GetFormatLength() - d, part->GetIncrement());
        if (d > 0)
            entries.push_back(delimiter);
        entries.push_back(line);
    }
    // With a low component that has the delimiter "." and a high one without, the entries are ".",
    // low, high, and come out as high, low, ".".
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        text += *it + kCrLf;
    text += kCrLf;
}

void CTableDefinition::FormatOffsetLimits(const CKSLocation& location, CString& low, CString& high)
{
    CKSLocation lowest(location);
    CKSLocation highest(location);
    lowest.SetAsMin();
    highest.SetAsMax();
    lowest.Format(low);
    highest.Format(high);
}

CString CTableDefinition::FormatOffsetRangeLine(const CKSLocation& location)
{
    CString low;
    CString high;
    FormatOffsetLimits(location, low, high);
    CString line;
    line.Format(DalmireString(IDS_OFFSET_RANGE), low.GetString(), high.GetString());
    return line;
}

void CTableDefinition::FormatTableDefinition(CString& text)
{
    // Assigns rather than appends, so earlier contents of the text are dropped; everything after
    // this line appends.
    text = m_strTableDescription + kCrLf + kCrLf;
    text += DalmireString(IDS_OFFSET_COMPONENTS) + kCrLf;
    FormatOffsetComponents(m_FirstValidOffset, text);
    text += FormatOffsetRangeLine(m_FirstValidOffset) + kCrLf;
    CString line;
    line.Format(DalmireString(IDS_TABLE_BASE_UNIT), GetBaseUnitString(m_eBaseUnit).GetString());
    text += line + kCrLf;
    line.Format(DalmireString(IDS_MAX_BLOCK_SIZE), static_cast<int>(m_nMaxBlockSize));
    text += line + kCrLf + kCrLf;

    // A walk left half done by a caller would otherwise make the lists below start in the middle.
    ResetCursors();
    if (DoExcludedRangesExist())
        AppendRangeLines(text, IDS_RANGES_NOT_AVAILABLE, *this, &CTableDefinition::GetNextExcludedRange);
    // A table-wide flag replaces the range list: ranges of that kind are not printed when the
    // whole table has the restriction.
    if (m_bReadOnly)
        text += DalmireString(IDS_TABLE_READ_ONLY) + kCrLf + kCrLf;
    else if (DoReadOnlyRangesExist())
        AppendRangeLines(text, IDS_RANGES_READ_ONLY, *this, &CTableDefinition::GetNextReadOnlyRange);
    if (m_bWriteOnly)
        text += DalmireString(IDS_TABLE_WRITE_ONLY) + kCrLf + kCrLf;
    else if (DoWriteOnlyRangesExist())
        AppendRangeLines(text, IDS_RANGES_WRITE_ONLY, *this, &CTableDefinition::GetNextWriteOnlyRange);
}

// ---- base units -------------------------------------------------------------

namespace {
// Indexed by the enum's value, so the order must follow ProtocolBaseUnit and the length must match
// kUnitCount.
const char* const kBaseUnitNames[] = {"Bit", "Packed Bit", "Nibble", "Byte", "Word", "Double Word", "Long Word"};
constexpr LONG kUnitCount = 7;  // the named units before Server Configured

LONG UnitValue(ProtocolBaseUnit unit) { return static_cast<LONG>(unit); }
}  // namespace

CString GetBaseUnitString(ProtocolBaseUnit unit)
{
    LONG v = UnitValue(unit);
    return (v >= 0 && v < kUnitCount) ? CString(kBaseUnitNames[v]) : CString("Server Configured");
}

// The match is exact and case-sensitive: "Word" gives Word, while "word", like null, gives Server
// Configured.
ProtocolBaseUnit GetBaseUnitFromString(CString* text)
{
    if (!text)
        return ProtocolBaseUnit::ServerConfigured;
    for (LONG v = 0; v < kUnitCount; ++v) {
        if (text->Compare(kBaseUnitNames[v]) == 0)
            return static_cast<ProtocolBaseUnit>(v);
    }
    return ProtocolBaseUnit::ServerConfigured;
}

int GetMaxBitOffset(ProtocolBaseUnit unit)
{
    switch (unit) {
    case ProtocolBaseUnit::Bit:
    case ProtocolBaseUnit::PackedBit:
        return 0;
    case ProtocolBaseUnit::Nibble:
        return 3;
    case ProtocolBaseUnit::Byte:
        return 7;
    case ProtocolBaseUnit::Word:
        return 15;
    case ProtocolBaseUnit::DoubleWord:
        return 31;
    // Covers Long Word as well as Server Configured and unknown values, which get the widest
    // limit.
    default:
        return 63;
    }
}

BOOL IsValidBitOffset(ProtocolBaseUnit unit, int bitOffset)
{
    // Rejects even bit 0 for the bit units, although GetMaxBitOffset returns 0 for them. For Word,
    // 0 to 15 pass while -1 and 16 fail.
    if (unit == ProtocolBaseUnit::Bit || unit == ProtocolBaseUnit::PackedBit)
        return FALSE;
    return bitOffset >= 0 && bitOffset <= GetMaxBitOffset(unit);
}

WORD GetIdealServerType(ProtocolBaseUnit unit)
{
    switch (unit) {
    case ProtocolBaseUnit::Bit:
    case ProtocolBaseUnit::PackedBit:
        return 11;
    case ProtocolBaseUnit::Nibble:
    case ProtocolBaseUnit::Byte:
        return 17;
    case ProtocolBaseUnit::DoubleWord:
        return 3;
    case ProtocolBaseUnit::LongWord:
        return 5;
    // Word, Server Configured and unknown units are all offered as I2.
    default:
        return 2;
    }
}

int GetDefaultDataTypeSize(WORD serverType, ProtocolBaseUnit unit, int serverConfiguredIsOne)
{
    // Columns: Bit/Packed Bit, Nibble, Byte, Word, Double Word, Long Word, Server Configured.
    static const int kI2[] = {16, 4, 2, 1, 1, 1, 2};
    // Each entry is the value's bits divided by the unit's bits, but at least 1: a 32-bit I4 takes
    // 8 nibbles, 2 words or 1 long word. Server Configured is counted like Byte.
    static const int kI4[] = {32, 8, 4, 2, 1, 1, 4};
    static const int kR8[] = {64, 16, 8, 4, 2, 1, 8};
    LONG v = UnitValue(unit);
    // Keeps values from old data from indexing past the arrays.
    if (v < 0 || v > UnitValue(ProtocolBaseUnit::ServerConfigured))
        return 1;
    if (serverConfiguredIsOne && unit == ProtocolBaseUnit::ServerConfigured)
        return 1;
    // Bit and Packed Bit share column 0, so later units move down by one: Word, value 4, uses
    // column 3.
    int column = v == 0 ? 0 : v - 1;
    switch (serverType) {
    case 2:
        return kI2[column];
    case 3:
    case 4:
        return kI4[column];
    case 5:
        return kR8[column];
    case 8:
    case 17:
        // One byte's worth: 8 bits, 2 nibbles, or a single unit of anything larger.
        return column == 0 ? 8 : (column == 1 ? 2 : 1);
    default:
        return 1;
    }
}
