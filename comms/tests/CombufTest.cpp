// Frame buffer: check values, escaping, segments and value conversion on known bytes.
#include "comms/Combuf.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using commstest::Array;
using commstest::Bytes;
using commstest::Of;

// Appends byte by byte, so zero bytes are kept; a string assignment could not carry them.
CCombuf Make(const Bytes& bytes)
{
    CCombuf buffer;
    for (BYTE b : bytes)
        buffer += b;
    return buffer;
}

// Here the end index is inclusive and -1 stands for the last byte. {0, -1} gives 10 ^ 01 ^ 02 =
// 13, {0, 0} gives the first byte alone, and {2, 1} is an empty range that gives 0.
TEST(Combuf, XorCheck)
{
    struct Case {
        int start, end;
        BYTE expected;
    } cases[] = {{0, -1, 0x13}, {2, 1, 0x00}, {1, -1, 0x03}, {0, 0, 0x10}, {1, 1, 0x01}};
    const CCombuf buffer = Make({0x10, 0x01, 0x02});
    for (const Case& c : cases)
        EXPECT_EQ(buffer.XOR_CRC(c.start, c.end), c.expected) << c.start << ".." << c.end;
}

// The end is exclusive here, unlike in XOR_CRC: {1, 1} covers no byte and returns the start value
// FFFF. For the byte 01 the value begins as FFFE and, over eight shifts that copy the sign bit,
// becomes FFFF, 5FFE, 2FFF, B7FE, DBFF, 4DFE, 26FF and B37E. An odd value is XORed with A001 after
// its shift.
TEST(Combuf, PolynomialCheckShiftsArithmetically)
{
    struct Case {
        Bytes bytes;
        int start, end;
        WORD expected;
    } cases[] = {
        {{}, 0, -1, 0xFFFF},
        {{0x01}, 0, -1, 0xB37E},  // a logical shift would give 0x807E
        {{0x01}, 0, 1, 0xB37E},
        {{0x01, 0x02}, 1, 1, 0xFFFF},
        {{0x55, 0x01}, 1, -1, 0xB37E},
    };
    for (const Case& c : cases) {
        const CCombuf buffer = Make(c.bytes);
        EXPECT_EQ(buffer.Polynomial_LRC(0xA001, c.start, c.end), c.expected);
    }
    EXPECT_EQ(CCombuf::Polynomial_LRC(Array({0x01}), 0xA001), 0xB37E);
    EXPECT_EQ(CCombuf::Polynomial_LRC(Array({}), 0xA001), 0xFFFF);
}

// Before each byte the check value is rotated right by one bit, then XORed with the byte. For 01
// 02: 01 rotates to 80, and 80 ^ 02 = 82. The end is exclusive, so (0, 2) leaves out the 04.
TEST(Combuf, RotateXorCheck)
{
    const CCombuf buffer = Make({0x01, 0x02, 0x04});
    EXPECT_EQ(Make({0x01, 0x02}).ROR_XOR_CRC(), 0x82);
    EXPECT_EQ(buffer.ROR_XOR_CRC(0, 2), 0x82);
    EXPECT_EQ(buffer.ROR_XOR_CRC(1), 0x04 ^ 0x01);  // 02 rotated is 01
    EXPECT_EQ(CCombuf::ROR_XOR_CRC(Array({0x01, 0x02})), 0x82);
}

TEST(Combuf, EscapingRoundTrip)
{
    CCombuf buffer = Make({0x10, 0x41, 0x10, 0x03});
    // The escape character is the escaped character itself, so each 0x10 is doubled and the buffer
    // grows from four bytes to six.
    buffer.AddEscapeChars(0x10, 0x10, 0, -1);
    EXPECT_EQ(Of(buffer), (Bytes{0x10, 0x10, 0x41, 0x10, 0x10, 0x03}));
    buffer.RemoveEscapeChars(0x10, 0, -1);
    EXPECT_EQ(Of(buffer), (Bytes{0x10, 0x41, 0x10, 0x03}));

    CCombuf framed = Make({0x02, 0x10, 0x10, 0x03});
    // The range is start 1 to exclusive end 3, so only the two 0x10 bytes gain an escape. The
    // positions refer to the buffer before anything is inserted.
    framed.AddEscapeChars(0x10, 0x1B, 1, 3);
    EXPECT_EQ(Of(framed), (Bytes{0x02, 0x1B, 0x10, 0x1B, 0x10, 0x03})) << "bytes outside the range stay";

    CCombuf copy;
    copy.AddEscapeChars(Array({0x7E, 0x01}), 0x7E, 0x7D);
    EXPECT_EQ(Of(copy), (Bytes{0x7D, 0x7E, 0x01}));
    // The array forms replace what the object held. The first 7D makes the second one data, 01
    // passes unchanged, and the last 7D has nothing after it and is dropped.
    copy.RemoveEscapeChars(Array({0x7D, 0x7D, 0x01, 0x7D}), 0x7D);
    EXPECT_EQ(Of(copy), (Bytes{0x7D, 0x01})) << "an escaped escape is data; a trailing escape goes";
}

TEST(Combuf, FillingAndSegments)
{
    CCombuf buffer;
    buffer = "AB";
    EXPECT_EQ(Of(buffer), (Bytes{0x41, 0x42}));
    buffer += "C";
    // The cast selects the byte form of the operator; a bare 0 is also a null pointer constant.
    // The zero is stored as data and does not end the buffer.
    buffer += static_cast<BYTE>(0);
    buffer += Make({0x09});
    EXPECT_EQ(Of(buffer), (Bytes{0x41, 0x42, 0x43, 0x00, 0x09}));

    CByteArray out;
    buffer.GetDataSegment(&out, 1, 2);
    EXPECT_EQ(Of(out), (Bytes{0x42, 0x43}));
    // The output array is reused on purpose: each call replaces its contents instead of adding to
    // them.
    buffer.GetDataSegment(&out, 3, -1);
    EXPECT_EQ(Of(out), (Bytes{0x00, 0x09}));
    buffer.GetDataSegment(&out, 3, 99);
    EXPECT_EQ(Of(out), (Bytes{0x00, 0x09})) << "a range past the end stops at the end";

    CByteArray plain = Array({0x01});
    buffer = plain;
    EXPECT_EQ(Of(buffer), (Bytes{0x01}));
}

// Lays out values as they lie in memory, in the host's byte order, so the expected bytes follow
// the machine's own number format.
template <class T>
Bytes Raw(std::initializer_list<T> values)
{
    Bytes bytes;
    for (T v : values) {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        bytes.insert(bytes.end(), b, b + sizeof v);
    }
    return bytes;
}

TEST(Combuf, ConvertsValueRuns)
{
    // Source and target are type codes, and start and end are byte offsets rather than element
    // numbers, with the end exclusive. In the sub-range row, bytes 2 and 3 hold the second SHORT,
    // so only 8 is converted. A BOOL element takes four bytes: a nonzero source becomes -1, and a
    // nonzero value converted to BOOL is written as FF 00 00 00.
    struct Case {
        const char* what;
        WORD source, target;
        Bytes input;
        int start, end;
        Bytes expected;
    } cases[] = {
        {"I2 to I4", 2, 3, Raw<SHORT>({-2, 1}), 0, -1, Raw<LONG>({-2, 1})},
        {"I4 to I2 drops high bits", 3, 2, Raw<LONG>({0x12345, -1}), 0, -1, Raw<SHORT>({0x2345, -1})},
        {"R8 to I4 truncates", 5, 3, Raw<double>({-2.7, 3.9}), 0, -1, Raw<LONG>({-2, 3})},
        {"R4 to R8", 4, 5, Raw<float>({1.5f}), 0, -1, Raw<double>({1.5})},
        {"UI1 zero-extends", 17, 2, Bytes{0xFF, 0x01}, 0, -1, Raw<SHORT>({255, 1})},
        {"I2 to UI1", 2, 17, Raw<SHORT>({0x1FF}), 0, -1, Bytes{0xFF}},
        {"sub-range", 2, 3, Raw<SHORT>({7, 8, 9}), 2, 4, Raw<LONG>({8})},
        {"partial element ignored", 2, 3, Bytes{1, 0, 2}, 0, -1, Raw<LONG>({1})},
        {"BOOL source", 11, 2, Bytes{0x01, 0, 0, 0, 0x00, 0, 0, 0}, 0, -1, Raw<SHORT>({-1, 0})},
        {"BOOL target", 17, 11, Bytes{0x00, 0x05}, 0, -1, Bytes{0x00, 0, 0, 0, 0xFF, 0, 0, 0}},
        {"huge double", 5, 3, Raw<double>({1e300}), 0, -1, Raw<LONG>({0})},
    };
    for (const Case& c : cases) {
        const CCombuf buffer = Make(c.input);
        CByteArray out;
        EXPECT_EQ(buffer.ConvertDataIntoBuffer(c.source, c.target, &out, c.start, c.end), 1) << c.what;
        EXPECT_EQ(Of(out), c.expected) << c.what;
    }
    // Marker content: an unsupported source or target type returns 0 and must leave the caller's
    // array as it was.
    CByteArray untouched = Array({0xAA});
    EXPECT_EQ(Make({1, 2}).ConvertDataIntoBuffer(7, 3, &untouched, 0, -1), 0);
    EXPECT_EQ(Make({1, 2}).ConvertDataIntoBuffer(2, 8, &untouched, 0, -1), 0);
    EXPECT_EQ(Of(untouched), (Bytes{0xAA}));
}

}  // namespace
