// CComBlock: construction with block ids, status texts, data decoding, offset
// pairs and the archive form of a communication block.
#include "ComBlock.h"

#include "ArchiveRead.h"
#include "CommsStats.h"
#include "CommsStrings.h"

#include <algorithm>

// Blocks may be built on a driver's thread while the user interface builds others.
std::atomic<DWORD> CComBlock::m_dwNextBlockId{1};

namespace {

// The unit's enumerators are not named in this code, so the size switch and the archive both work
// on its number.
LONG UnitValue(ProtocolBaseUnit unit) { return static_cast<LONG>(unit); }

// Asks bitAt for source bits first, first + 1 and so on, and puts bit i into bit i % 8 of byte i /
// 8. Ten bits take (10 + 7) / 8 = 2 bytes, the tenth landing in bit 1 of the second. The range
// must have been checked by the caller.
void PackBitsInto(CByteArray& out, int count, bool (*bitAt)(const CByteArray&, int, int), const CByteArray& data,
                  int first)
{
    out.SetSize((count + 7) / 8);
    // Bits are only ever ORed in, so whatever the caller's array held has to be cleared first;
    // this also leaves the unused high bits of the last byte at 0.
    std::fill(out.GetData(), out.GetData() + out.GetSize(), BYTE{0});
    for (int i = 0; i < count; ++i)
        if (bitAt(data, first, i))
            out[i / 8] = static_cast<BYTE>(out[i / 8] | (1u << (i % 8)));
}

}  // namespace

// ---- construction -----------------------------------------------------------

CComBlock::CComBlock() : CKSObject(2) { TakeNextBlockId(); }

// Delegating to the default constructor draws exactly one id and sets the defaults. A null address
// leaves the empty default address in place.
CComBlock::CComBlock(CRemoteAddress* first, WORD blockType, DWORD itemCount, DWORD pointCount, DWORD elementSize)
    : CComBlock()
{
    if (first)
        m_FirstAddress = *first;
    m_wBlockType = blockType;
    m_dwItemCount = itemCount;
    m_dwPointCount = pointCount;
    m_dwElementSize = elementSize;
}

// The table form sets m_bSizeFromBaseUnit, so GetBlockElement works out the element size from the
// unit or block type and ignores m_dwElementSize, which stays 1 here.
CComBlock::CComBlock(CString* table, int plcDeviceType, CKSLocation* offset, ProtocolBaseUnit unit,
                     DWORD itemCount, DWORD pointCount)
    : CComBlock()
{
    if (table)
        m_strTableName = *table;
    m_nPLCDeviceType = plcDeviceType;
    if (offset)
        m_TableOffset = *offset;
    m_eBaseUnit = unit;
    m_dwItemCount = itemCount;
    m_dwPointCount = pointCount;
    m_bSizeFromBaseUnit = TRUE;
}

// A copy starts from base version 1 and keeps that number in its archive form.
CComBlock::CComBlock(const CComBlock& other) : CKSObject(1) { *this = other; }

// The offset pairs are deleted through their unique_ptr; the objects in m_PropArray belong to
// someone else and are left alone.
CComBlock::~CComBlock() = default;

// The atomic increment gives two threads different ids without a lock. The first block gets 1, so
// 0 is not handed out until the counter wraps.
void CComBlock::TakeNextBlockId() { m_dwBlockId = m_dwNextBlockId.fetch_add(1); }

CComBlock& CComBlock::operator=(const CComBlock& other)
{
    // The id is drawn before the self-assignment test, so a block assigned to itself also comes
    // out with a new one.
    TakeNextBlockId();
    if (this == &other)
        return *this;
    m_wBlockType = other.m_wBlockType;
    m_eReadOrWrite = other.m_eReadOrWrite;
    m_ePriority = other.m_ePriority;
    m_bDisabled = other.m_bDisabled;
    m_dwComTime = other.m_dwComTime;
    m_dwStandardErrorCode = other.m_dwStandardErrorCode;
    m_dwDeviceErrorCode = other.m_dwDeviceErrorCode;
    m_strStandardError = other.m_strStandardError;
    m_strDeviceError = other.m_strDeviceError;
    m_bBad = other.m_bBad;
    m_dwItemCount = other.m_dwItemCount;
    m_dwPointCount = other.m_dwPointCount;
    m_dwElementSize = other.m_dwElementSize;
    m_FirstAddress = other.m_FirstAddress;
    m_DeviceAddress = other.m_DeviceAddress;
    m_EncodedEDF.Copy(other.m_EncodedEDF);
    m_Data.Copy(other.m_Data);
    m_nStringLength = other.m_nStringLength;
    m_nBitOffset = other.m_nBitOffset;
    m_eBaseUnit = other.m_eBaseUnit;
    m_strTableName = other.m_strTableName;
    m_TableOffset = other.m_TableOffset;
    m_DeviceLocation = other.m_DeviceLocation;
    m_bSizeFromBaseUnit = other.m_bSizeFromBaseUnit;
    m_nPLCDeviceType = other.m_nPLCDeviceType;
    for (const auto& pair : other.m_OffsetPairs)
        m_OffsetPairs.push_back(std::make_unique<BitOffsetMapping>(*pair));
    return *this;
}

// ---- setters ----------------------------------------------------------------

void CComBlock::SetDeviceLocation(CKSLocation* location)
{
    if (location)
        m_DeviceLocation = *location;
}

void CComBlock::SetDeviceAddress(CRemoteAddress* address)
{
    if (address)
        m_DeviceAddress = *address;
}

void CComBlock::SetBlockData(CByteArray* data)
{
    if (data)
        m_Data.Copy(*data);
}

void CComBlock::SetEncodedEDF(CByteArray* bytes)
{
    if (bytes)
        m_EncodedEDF.Copy(*bytes);
}

// With a null pointer the block keeps the bytes it has but still becomes a write.
void CComBlock::FillWriteBuffer(CByteArray* data)
{
    SetBlockData(data);
    m_eReadOrWrite = ReadOrWrite::Write;
}

// Looks up the text at code + 10000, so 2001 loads string 12001, and falls back to a text that
// carries the number. A time-out or checksum error is counted twice, once as a standard error and
// once under its own kind. The good or bad flag is not touched; callers set it through
// SetBlockBad.
void CComBlock::SetStandardErrorCode(DWORD code, CCommsStats* stats)
{
    m_dwStandardErrorCode = code;
    CString text;
    // A code so large that code + 10000 wraps has no text, whatever id it lands on.
    if (code > 0xFFFFFFFFu - 10000u || !WirekitLoadString(code + 10000, text))
        text.Format("Unknown standard error, code  %ld", static_cast<long>(code));
    m_strStandardError = text;
    if (!stats)
        return;
    stats->IncrementStandardErrors();
    stats->SetLastError(text);
    if (code == PROTOCOL_TIMEOUT)
        stats->IncrementTimeoutErrors();
    else if (code == PROTOCOL_CHECKSUM_ERROR)
        stats->IncrementCRCErrors();
}

// A null text clears the text of an earlier device error, so code and text always belong to the
// same call.
void CComBlock::SetDeviceError(DWORD code, CString* text, CCommsStats* stats)
{
    m_dwDeviceErrorCode = code;
    m_strDeviceError = text ? *text : CString();
    if (!stats)
        return;
    stats->IncrementDeviceErrors();
    stats->SetLastError(m_strDeviceError);
}

// ---- data -------------------------------------------------------------------

DWORD CComBlock::GetSizeFromBaseUnit() const
{
    // The unit decides first: 0 to 3 take one byte, 4 takes two, 5 four and 6 eight. Any other
    // value, such as 7, leaves the choice to the block type.
    switch (UnitValue(m_eBaseUnit)) {
    case 0:
    case 1:
    case 2:
    case 3: return 1;
    case 4: return 2;
    case 5: return 4;
    case 6: return 8;
    default: break;
    }
    // A new block has type 17 and so one-byte elements; a type not listed here counts as two
    // bytes.
    switch (m_wBlockType) {
    case 2: return 2;
    case 3:
    case 4: return 4;
    case 5: return 8;
    case 8:
    case 11:
    case 17: return 1;
    default: return 2;
    }
}

BOOL CComBlock::GetBlockData(CByteArray& out) const
{
    if (!DataUsable())
        return FALSE;
    out.Copy(m_Data);
    return TRUE;
}

BOOL CComBlock::GetBlockElement(DWORD n, CByteArray& out)
{
    // The size is settled before the range check, which counts whole elements only: 10 bytes with
    // size 4 hold elements 0 and 1, and the last 2 bytes cannot be reached.
    const DWORD size = m_bSizeFromBaseUnit ? GetSizeFromBaseUnit() : m_dwElementSize;
    // An element size of 0 would divide by zero; such a block has no elements.
    if (!DataUsable() || size == 0 || n >= static_cast<DWORD>(GetBufferSize()) / size)
        return FALSE;
    const BYTE* start = m_Data.GetData() + static_cast<size_t>(n) * size;
    out.SetSize(size);
    std::copy(start, start + size, out.GetData());
    return TRUE;
}

// Both ends are inclusive byte indexes, so 2 to 5 yields four bytes and equal ends yield one.
BOOL CComBlock::GetBlockSegment(int first, int last, CByteArray& out) const
{
    if (!DataUsable() || !InData(first, last))
        return FALSE;
    out.SetSize(last - first + 1);
    std::copy(m_Data.GetData() + first, m_Data.GetData() + last + 1, out.GetData());
    return TRUE;
}

// Any nonzero byte counts as a set bit, so 0x00, 0x01, 0x80 pack to 0x06.
BOOL CComBlock::GetBlockBitSegment(int first, int last, CByteArray& out) const
{
    if (!DataUsable() || !InData(first, last))
        return FALSE;
    PackBitsInto(out, last - first + 1, [](const CByteArray& data, int from, int i) { return data[from + i] != 0; },
                 m_Data, first);
    return TRUE;
}

// The indexes count bits here, so InData, which compares with the byte count, cannot be used: 3
// bytes allow a last index up to 23. Starting at bit 10, bit 2 of byte 1 becomes bit 0 of the
// result.
BOOL CComBlock::GetBlockPackedBitSegment(int first, int last, CByteArray& out) const
{
    if (!DataUsable() || first < 0 || first > last || last >= 8 * GetBufferSize())
        return FALSE;
    PackBitsInto(
        out, last - first + 1,
        [](const CByteArray& data, int from, int i) { return ((data[(from + i) / 8] >> ((from + i) % 8)) & 1) != 0; },
        m_Data, first);
    return TRUE;
}

BOOL CComBlock::GetBlockNibbleSegment(int first, int last, CByteArray& out) const
{
    if (!DataUsable() || !InData(first, last))
        return FALSE;
    const int count = last - first + 1;
    // An odd count rounds up, and the high half of the last byte stays 0. The bytes 0x01, 0x12,
    // 0x23 become 0x21, 0x03, since the upper nibble of the source is dropped.
    out.SetSize((count + 1) / 2);
    std::fill(out.GetData(), out.GetData() + out.GetSize(), BYTE{0});
    for (int i = 0; i < count; ++i) {
        const BYTE nibble = m_Data[first + i] & 0x0F;
        out[i / 2] = static_cast<BYTE>(out[i / 2] | (i % 2 ? nibble << 4 : nibble));
    }
    return TRUE;
}

// ---- offset pairs -----------------------------------------------------------

void CComBlock::AddNewOffsetPair(int first, int second)
{
    m_OffsetPairs.push_back(std::make_unique<BitOffsetMapping>(BitOffsetMapping{first, second}));
}

// Null entries are skipped. The list still holds its pointers afterwards, so the caller must
// neither delete the pairs nor pass the same ones again, or they would be freed twice.
void CComBlock::AddOffsetPairs(CList<BitOffsetMapping*, BitOffsetMapping*>* pairs)
{
    if (!pairs)
        return;
    for (POSITION pos = pairs->GetHeadPosition(); pos;) {
        BitOffsetMapping* pair = pairs->GetNext(pos);
        if (pair)
            m_OffsetPairs.emplace_back(pair);
    }
}

// Walks the pairs with m_nNextPair, which stays at the end once reached: a pair added later is
// handed out by the next call, while starting over takes a recycle or a load. Either pointer may
// be null.
BOOL CComBlock::GetNextOffsetPair(int* first, int* second)
{
    if (m_OffsetPairs.empty())
        m_nNextPair = 0;
    if (m_nNextPair >= m_OffsetPairs.size()) {
        if (first)
            *first = -1;
        if (second)
            *second = -1;
        return FALSE;
    }
    const BitOffsetMapping& pair = *m_OffsetPairs[m_nNextPair++];
    if (first)
        *first = pair.first;
    if (second)
        *second = pair.second;
    return TRUE;
}

// ---- recycling and the log line ---------------------------------------------

void CComBlock::RecycleBlockLeaveData()
{
    // Only the outcome of the last transaction is cleared. Direction, priority, addresses, counts
    // and offset pairs stay, so the same request can be used again.
    m_dwComTime = 0;
    m_dwStandardErrorCode = 0;
    m_dwDeviceErrorCode = 0;
    m_strStandardError.Empty();
    m_strDeviceError.Empty();
    m_bBad = FALSE;
    // The pairs themselves are kept and are handed out from the first again.
    m_nNextPair = 0;
}

// With the data gone, the data readers answer FALSE until new bytes are set.
void CComBlock::RecycleBlock()
{
    RecycleBlockLeaveData();
    m_Data.RemoveAll();
}

CString CComBlock::CreateLogString() const
{
    CString text;
    // A first address of one space suppresses the log line, and the caller gets an empty string.
    if (m_FirstAddress.GetAddress() == " ")
        return text;
    text.Format(m_eReadOrWrite == ReadOrWrite::Write
                    ? "Generated write block containing %d point(s), starting at address %s"
                    : "Generated read block containing %d point(s), starting at address %s",
                static_cast<int>(m_dwPointCount), m_FirstAddress.GetAddress().GetString());
    if (!m_DeviceAddress.GetAddress().IsEmpty())
        text += ", device " + m_DeviceAddress.GetAddress();
    return text;
}

// ---- archive ----------------------------------------------------------------

void CComBlock::Serialize(CArchive& ar)
{
    // The base part comes first in both directions; the fields after it carry no names or tags, so
    // their order is the format.
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Enums and BOOLs are written as LONG to fix their width. Any change here needs the same
        // change in the loading half below. The block id, the pair read position and the property
        // array are not stored.
        ar << UnitValue(m_eBaseUnit) << m_wBlockType << static_cast<LONG>(m_eReadOrWrite)
           << static_cast<LONG>(m_ePriority) << static_cast<LONG>(m_bDisabled) << m_dwComTime
           << m_dwStandardErrorCode << m_dwDeviceErrorCode << m_strStandardError << m_strDeviceError
           << static_cast<LONG>(m_bBad) << m_dwItemCount << m_dwPointCount << m_dwElementSize
           << m_FirstAddress.GetAddress() << m_DeviceAddress.GetAddress() << m_strTableName;
        m_TableOffset.Serialize(ar);
        m_DeviceLocation.Serialize(ar);
        ar << static_cast<LONG>(m_nStringLength) << static_cast<LONG>(m_nBitOffset)
           << static_cast<LONG>(m_nPLCDeviceType) << static_cast<LONG>(m_bSizeFromBaseUnit);
        ar << static_cast<DWORD>(m_Data.GetSize());
        ar.Write(m_Data.GetData(), static_cast<UINT>(m_Data.GetSize()));
        ar << static_cast<DWORD>(m_OffsetPairs.size());
        // The second number goes out before the first, and the loading loop reads them in that
        // same order.
        for (const auto& pair : m_OffsetPairs)
            ar << pair->second << pair->first;
        ar << static_cast<DWORD>(m_EncodedEDF.GetSize());
        ar.Write(m_EncodedEDF.GetData(), static_cast<UINT>(m_EncodedEDF.GetSize()));
        return;
    }

    // The LONG fields pass through locals of exactly the archived width before they are converted
    // to the member types.
    LONG unit, direction, priority, disabled, bad;
    CString firstAddress, deviceAddress;
    ar >> unit >> m_wBlockType >> direction >> priority >> disabled >> m_dwComTime >> m_dwStandardErrorCode
        >> m_dwDeviceErrorCode >> m_strStandardError >> m_strDeviceError >> bad >> m_dwItemCount >> m_dwPointCount
        >> m_dwElementSize >> firstAddress >> deviceAddress >> m_strTableName;
    m_eBaseUnit = static_cast<ProtocolBaseUnit>(unit);
    m_eReadOrWrite = static_cast<ReadOrWrite>(direction);
    m_ePriority = static_cast<BlockPriority>(priority);
    m_bDisabled = disabled;
    m_bBad = bad;
    m_FirstAddress.SetAddress(firstAddress);
    m_DeviceAddress.SetAddress(deviceAddress);
    m_TableOffset.Serialize(ar);
    m_DeviceLocation.Serialize(ar);
    LONG stringLength, bitOffset, deviceType, sizeFromBaseUnit;
    ar >> stringLength >> bitOffset >> deviceType >> sizeFromBaseUnit;
    m_nStringLength = stringLength;
    m_nBitOffset = bitOffset;
    m_nPLCDeviceType = deviceType;
    m_bSizeFromBaseUnit = sizeFromBaseUnit;

    DWORD count = 0;
    ar >> count;
    wirekit::ReadCountedBytes(ar, count, m_Data);
    ar >> count;
    // Loading into a block already in use replaces its pairs, and the read position must go back
    // with them.
    m_OffsetPairs.clear();
    m_nNextPair = 0;
    // Nothing is reserved from the count, so memory grows only with pairs actually read. The
    // unique_ptr owns the pair while it is being filled, so an exception from the archive does not
    // leak it.
    for (DWORD i = 0; i < count; ++i) {
        auto pair = std::make_unique<BitOffsetMapping>();
        ar >> pair->second >> pair->first;
        m_OffsetPairs.push_back(std::move(pair));
    }
    ar >> count;
    wirekit::ReadCountedBytes(ar, count, m_EncodedEDF);
}
