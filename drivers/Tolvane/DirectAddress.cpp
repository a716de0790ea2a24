// The direct-address tables and byte form shared by the Tolvane and Pellory drivers.
#include "DirectAddress.h"

#include "toolmere/Conversions.h"

#include <cctype>
#include <cstring>

namespace DirectAddress {

namespace {

const char kAreas[] = "MQI";
const char kSizes[] = "XBWD";

// Last number of each %M table (by size) and model.
const LONG kMemoryLast[4][kLayoutCount] = {
    {49151, 65535, 65535},
    {6143, 8191, 8191},
    {3071, 4095, 4095},
    {1535, 2047, 2047},
};
const LONG kBaseLast[kLayoutCount] = {3, 1, 0};
const LONG kSlotLast[kLayoutCount] = {7, 7, 3};
// Last point of a %Q or %I table by size: 64 bits, 8 bytes, 4 words, 2 double words.
const LONG kPointLast[4] = {63, 7, 3, 1};

const ProtocolBaseUnit kUnits[4] = {ProtocolBaseUnit::PackedBit, ProtocolBaseUnit::Byte, ProtocolBaseUnit::Word,
                                    ProtocolBaseUnit::DoubleWord};

// Base "3.", slot "7.", point "63": the number part is always six characters.
CKSLocation ImageLocation(int size, int layout)
{
    CString dot(".");
    auto base = std::make_unique<CKSLocation>(TableOffsetRange{0, kBaseLast[layout]},
                                              KSLocationDescriptor{1, RADIX_DECIMAL, 2, 2});
    base->AttatchDelimiter(&dot);
    auto slot = std::make_unique<CKSLocation>(TableOffsetRange{0, kSlotLast[layout]},
                                              KSLocationDescriptor{1, RADIX_DECIMAL, 2, 2});
    slot->AttatchDelimiter(&dot);
    // The chain runs backwards, point to slot to base, and release() means this function no longer
    // frees the parts it hands over.
    slot->AttatchFriendLocation(base.release());
    CKSLocation point(TableOffsetRange{0, kPointLast[size]}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 2});
    point.AttatchFriendLocation(slot.release());
    return point;
}

LONG BlockSize(const SBlockSizes& sizes, int size)
{
    const LONG bySize[4] = {sizes.bits, sizes.bytes, sizes.words, sizes.doubleWords};
    return bySize[size];
}

BYTE DigitAt(const CString& text, int i)
{
    return (i < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[i]))) ? static_cast<BYTE>(text[i] - '0')
                                                                                      : BYTE{0};
}

// The zero character is excluded because strchr would find the list's terminator and return 3 for
// "MQI", an area that does not exist.
int IndexIn(const char* list, char c)
{
    const char* at = c != '\0' ? std::strchr(list, c) : nullptr;
    return at ? static_cast<int>(at - list) : -1;
}

}  // namespace

void BuildTables(int model, const SBlockSizes& sizes, const CString* names, const CString* descriptions,
                 const std::function<void(std::unique_ptr<CTableDefinition>)>& add)
{
    if (model < 1 || model > kLayoutCount)
        return;
    const int layout = model - 1;
    for (int i = 0; i < kTableCount; ++i) {
        const int area = i / 4;
        const int size = i % 4;
        auto table = std::make_unique<CTableDefinition>();
        table->m_strTableName = names[i];
        table->m_strTableDescription = descriptions[i];
        // M numbers take one to five digits, so 3071 and 03071 are both accepted.
        table->m_FirstValidOffset =
            area == 0 ? CKSLocation(TableOffsetRange{0, kMemoryLast[size][layout]}, KSLocationDescriptor{1, RADIX_DECIMAL, 5, 1})
                      : ImageLocation(size, layout);
        table->m_eBaseUnit = kUnits[size];
        table->m_nMaxBlockSize = BlockSize(sizes, size);
        add(std::move(table));
    }
}

void Compress(const char* address, CByteArray& bytes)
{
    CString text(address ? address : "");
    text.MakeUpper();
    const int area = text.GetLength() > 1 ? IndexIn(kAreas, text[1]) : -1;
    const int size = text.GetLength() > 2 ? IndexIn(kSizes, text[2]) : -1;
    if (area < 0 || size < 0)
        return;
    const CString number = text.Mid(kPrefixLength);
    // Clearing comes after the letter checks, so an unknown address leaves the array unchanged
    // while a good one replaces its old contents.
    bytes.RemoveAll();
    bytes.Add(static_cast<BYTE>(area));
    bytes.Add(static_cast<BYTE>(size));
    if (area == 0) {
        ConvertLong(&number, &bytes);
        return;
    }
    // In "1.2.63" the digits sit at positions 0, 2, 4 and 5, giving 1, 2 and 63; a missing digit
    // counts as 0.
    bytes.Add(DigitAt(number, 0));
    bytes.Add(DigitAt(number, 2));
    bytes.Add(static_cast<BYTE>(DigitAt(number, 4) * 10 + DigitAt(number, 5)));
}

}  // namespace DirectAddress
