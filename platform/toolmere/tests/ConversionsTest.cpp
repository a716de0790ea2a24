// Digit strings, bits and the little-endian byte forms.
#include "toolmere/Conversions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Checks digit parsing, bit access and byte conversions against fixed values. Bytes and Array
// translate between CByteArray and standard containers, so that whole buffers can be compared or
// written out in place. The value tests append several types to one buffer and read them back by
// offset, so the order of the writes fixes the offsets used later.
std::vector<BYTE> Bytes(const CByteArray& a) { return std::vector<BYTE>(a.begin(), a.end()); }
CByteArray Array(std::initializer_list<BYTE> bytes)
{
    CByteArray a;
    for (BYTE b : bytes)
        a.Add(b);
    return a;
}
}  // namespace

TEST(Conversions, DigitStrings)
{
    struct Case {
        const char* text;
        LONG hex;
        LONG octal;
        BOOL numeric, hexadecimal, isOctal;
    };
    // Each parser stops at the first character outside its base and keeps what it has read:
    // "7fffffff" is 7 in octal and "89" is 0. The three checks judge the whole text instead, so
    // "12G4" fails them although it has a value. "FFFFFFFF" fills all 32 bits and reads as -1.
    const Case cases[] = {
        {"17", 0x17, 017, TRUE, TRUE, TRUE},
        {"0", 0, 0, TRUE, TRUE, TRUE},
        {"89", 0x89, 0, TRUE, TRUE, FALSE},
        {"fF", 0xFF, 0, FALSE, TRUE, FALSE},
        {"7fffffff", 0x7FFFFFFF, 7, FALSE, TRUE, FALSE},
        {"FFFFFFFF", -1, 0, FALSE, TRUE, FALSE},
        {"12G4", 0x12, 012, FALSE, FALSE, FALSE},  // reading stops at the first stranger
        {"-5", 0, 0, FALSE, FALSE, FALSE},
        {" 5", 0, 0, FALSE, FALSE, FALSE},
        {"", 0, 0, FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexToLong(c.text), c.hex) << c.text;
        EXPECT_EQ(OctalToLong(c.text), c.octal) << c.text;
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
        EXPECT_EQ(IsHexadecimal(c.text), c.hexadecimal) << c.text;
        EXPECT_EQ(IsOctal(c.text), c.isOctal) << c.text;
    }
    EXPECT_EQ(HexToByte("1a"), 0x1A);
    // Only the low byte of 0x1234 remains.
    EXPECT_EQ(HexToByte("1234"), 0x34);
    EXPECT_FALSE(IsNumeric(nullptr));
    EXPECT_EQ(HexToLong(nullptr), 0);
}

TEST(Conversions, Bits)
{
    BYTE packed = 0;
    // Bits 0, 3 and 7 add up to 1 + 8 + 128 = 0x89; clearing bit 3 below leaves 0x81.
    for (int bit : {0, 3, 7})
        SetBit(packed, bit);
    EXPECT_EQ(packed, 0x89);
    SetBit(packed, 3, FALSE);
    SetBit(packed, 8);  // outside a byte: nothing changes
    EXPECT_EQ(packed, 0x81);
    DWORD d = 0;
    SetBit(d, 31);
    EXPECT_EQ(d, 0x80000000u);
    EXPECT_TRUE(GetBit(d, 31));
    EXPECT_FALSE(GetBit(d, 30));
    EXPECT_FALSE(GetBit(d, 32));
    EXPECT_FALSE(GetBit(d, -1));
}

TEST(Conversions, ValuesToBytesAndBack)
{
    CByteArray bytes;
    ShortToByteArray(-2, bytes);
    LongToByteArray(0x12345678, bytes);
    FloatToByteArray(1.5f, bytes);
    DoubleToByteArray(-0.25, bytes);
    // The 18 bytes are the short at offset 0, the long at 2, the float at 6 and the double at 10,
    // each with its lowest byte first. 1.5f is 0x3FC00000, hence 00 00 C0 3F.
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF}));
    EXPECT_EQ(ByteArrayToShort(bytes, 0), -2);
    EXPECT_EQ(ByteArrayToLong(bytes, 2), 0x12345678);
    EXPECT_EQ(ByteArrayToFloat(bytes, 6), 1.5f);
    EXPECT_EQ(ByteArrayToDouble(bytes, 10), -0.25);
    EXPECT_EQ(ByteArrayToChar(bytes, 2), 0x78);
    // Reading past the end gives 0 instead of touching memory beyond the bytes.
    struct Short {
        int start;
    };
    // Offset 17 is the last byte, too few for even a short; 18 is just past the end, and -1 lies
    // before the start.
    for (Short s : {Short{17}, Short{18}, Short{-1}}) {
        EXPECT_EQ(ByteArrayToShort(bytes, s.start), 0) << s.start;
        EXPECT_EQ(ByteArrayToLong(bytes, s.start), 0) << s.start;
        EXPECT_EQ(ByteArrayToDouble(bytes, s.start), 0.0) << s.start;
    }
    // Offset 14 is the last at which four bytes still fit. They are the upper half of -0.25, whose
    // bits are 0xBFD0000000000000.
    EXPECT_EQ(ByteArrayToLong(bytes, 14), LONG(0xBFD00000));
}

TEST(Conversions, TextsAndNumbersAsBytes)
{
    const CString name = "DB0001.zdb";
    // The old nines must vanish: ConvertString replaces the array's contents and adds no
    // terminating zero.
    CByteArray bytes = Array({9, 9, 9});
    ConvertString(&name, &bytes);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{'D', 'B', '0', '0', '0', '1', '.', 'z', 'd', 'b'}));
    EXPECT_STREQ(FormatString(&bytes), "DB0001.zdb");
    // FormatString ends the text at the first zero byte, so the c after it is dropped.
    CByteArray withZero = Array({'a', 'b', 0, 'c'});
    EXPECT_STREQ(FormatString(&withZero), "ab");
    CByteArray empty;
    EXPECT_STREQ(FormatString(&empty), "");

    // Unlike ConvertString, ConvertLong keeps what is there and appends four bytes: 300 is 0x012C,
    // stored as 2C 01 00 00.
    CByteArray address = Array({0, 3});
    const CString number = "300";
    ConvertLong(&number, &address);
    EXPECT_EQ(Bytes(address), (std::vector<BYTE>{0, 3, 0x2C, 0x01, 0, 0}));
}
