// Address patterns: compiling, checking addresses, field values, next addresses,
// packed bytes and the archive form of a remote address.
#include "comms/EDFFormat.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// One address checked against one pattern, with the exact reason expected for a refusal.
struct ValidateCase {
    const char* pattern;
    const char* address;
    EDF_RET expected;
};

// Text outside brackets must match literally; a bracket describes a field. In N3D, N is a number,
// 3 its width and D decimal; H and O mean hexadecimal and octal, and V in place of the width makes
// it variable. T fields list keywords. D256 passes the literal and the width but fails the range.
// Ranges are written in the field's own base, so octal 20 lies above 17. An empty [] accepts just
// the empty address and ends the pattern.
const ValidateCase kValidateCases[] = {
    {"D[N3D(Word) 0 to 255]", "D007", EDF_OK},
    {"D[N3D(Word) 0 to 255]", "D7", EDF_TOO_SHORT},
    {"D[N3D(Word) 0 to 255]", "D256", EDF_OUT_OF_RANGE},
    {"D[N3D(Word) 0 to 255]", "X007", EDF_LITERAL_MISMATCH},
    {"D[N3D(Word) 0 to 255]", "D0071", EDF_TRAILING_TEXT},
    {"D[N3D(Word) 0 to 255]", "D0x7", EDF_NOT_A_NUMBER},
    {"D[N3D(Word) 0 to 255]", "", EDF_LITERAL_MISMATCH},
    {"[T2(Bank) IN OU]", "IN", EDF_OK},
    {"[T2(Bank) IN OU]", "OU", EDF_OK},
    {"[T2(Bank) IN OU]", "in", EDF_NOT_A_KEYWORD},
    {"[T2(Bank) IN OU]", "XX", EDF_NOT_A_KEYWORD},
    {"[]", "", EDF_OK},
    {"[]", "D1", EDF_TRAILING_TEXT},
    {"[]ignored[N1D 0 to 9]", "", EDF_OK},
    // Several ranges: a value inside any one of them passes.
    {"[N2D 0 to 9, 20 to 29]", "05", EDF_OK},
    {"[N2D 0 to 9, 20 to 29]", "25", EDF_OK},
    {"[N2D 0 to 9, 20 to 29]", "15", EDF_OUT_OF_RANGE},
    {"[N4H(Reg) 0 to 1FF]", "01fF", EDF_OK},
    {"[N4H(Reg) 0 to 1FF]", "0200", EDF_OUT_OF_RANGE},
    {"[N4H(Reg) 0 to 1FF]", "00G0", EDF_NOT_A_NUMBER},
    {"[N2O(Oct) 0 to 17]", "15", EDF_OK},
    {"[N2O(Oct) 0 to 17]", "18", EDF_NOT_A_NUMBER},
    {"[N2O(Oct) 0 to 17]", "20", EDF_OUT_OF_RANGE},
    // Variable width: digits up to the next literal.
    {"V[NVD(Reg) 0 to 4095].[N2D(Bit) 0 to 15]", "V4095.15", EDF_OK},
    {"V[NVD(Reg) 0 to 4095].[N2D(Bit) 0 to 15]", "V4096.15", EDF_OUT_OF_RANGE},
    {"[NVD 0 to 9]", "", EDF_TOO_SHORT},
    // Variable-width keywords: the shortest keyword that matches wins.
    {"[TVI(Area) AB ABC]X", "abX", EDF_OK},
    {"[TVI(Area) AB ABC]X", "ABCX", EDF_LITERAL_MISMATCH},
    {"[TVC(Area) AB ABC]", "ab", EDF_NO_KEYWORD},
    {"[TVC(Area) AB ABC]", "", EDF_NO_KEYWORD},
    // Free fields take their text unchecked.
    {"[T3F(Any) ABC]", "XYZ", EDF_OK},
    {"[T3F(Any) ABC]", "XY", EDF_TOO_SHORT},
    {"A[NF]B", "AB", EDF_OK},
    // A broken pattern keeps only the fields completed before the error.
    {"A[N3D(x) 0 to 9", "A", EDF_OK},
    {"[+1N1D 0 to 9][-1N1D 0 to 9]", "5", EDF_OK},
    {"[N3 0 to 9]", "001", EDF_TRAILING_TEXT},  // a numeric width must be followed by a modifier
    {"[+99999999999999N99999999999999D 0 to 9]", "1", EDF_TOO_SHORT},  // runaway numbers wrap
};

TEST(EDFFormat, ValidatesAddresses)
{
    for (const ValidateCase& c : kValidateCases) {
        // Validate compiles the pattern itself when needed, so no ValidateFormat call comes first.
        // The second argument, the device format, plays no part in checking.
        CEDFFormat format(c.pattern, "");
        EXPECT_EQ(format.Validate(c.address), c.expected) << c.pattern << " / \"" << c.address << "\"";
    }
}

// Matching a keyword looks no further than the longest keyword, so a long text
// that holds none is turned down at once.
TEST(EDFFormat, LongTextWithoutAKeywordIsRefusedQuickly)
{
    const std::string address(100000, 'Q');
    CEDFFormat format("[TVI(Area) AB ABC]X", "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(format.Validate(address.c_str()), EDF_NO_KEYWORD);
    // AB, the shorter keyword, matches first, and then the literal X meets C. The mismatch is
    // found at the third character, however long the rest is.
    EXPECT_EQ(format.Validate(("ABC" + address).c_str()), EDF_LITERAL_MISMATCH);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// In the skeleton, L is followed by one literal character and F stands for a field, so V, a field,
// a dot and a field give LVFL.F. ValidateFormat returns 0 for broken patterns too; what was kept
// shows only in the skeleton and the field count. A second stepping field, or an unknown modifier
// such as L, ends the compilation.
TEST(EDFFormat, CompilesSkeletonAndFields)
{
    struct Case {
        const char* pattern;
        const char* skeleton;
        int fields;
    } cases[] = {
        {"D[N3D(Word) 0 to 255]", "LDF", 1},
        {"[]D[N3D(Word) 0 to 255]", "", 0},
        {"V[NVD(Reg) 0 to 4095].[N2D(Bit) 0 to 15]", "LVFL.F", 2},
        {"A[N3D(x) 0 to 9", "LA", 0},
        {"[+1N1D 0 to 9][-1N1D 0 to 9]", "F", 1},
        {"[T2L(x) AB]", "", 0},
    };
    for (const Case& c : cases) {
        CEDFFormat format(c.pattern, "");
        EXPECT_EQ(format.ValidateFormat(), 0);
        EXPECT_STREQ(format.GetSkeleton(), c.skeleton) << c.pattern;
        EXPECT_EQ(format.GetFieldCount(), c.fields) << c.pattern;
    }
    CEDFFormat format("D[N3D(Word) 0 to 255]", "");
    format.ValidateFormat();
    // Compiling again must not append the fields a second time.
    format.ValidateFormat();
    EXPECT_EQ(format.GetFieldCount(), 1) << "compiling twice";
}

TEST(EDFFormat, FieldValuesByNameAndNumber)
{
    CEDFFormat format("V[NVD(Reg) 0 to 4095].[N2D 0 to 15]", "");
    CString value;
    // Values come back as text with their leading zeros. Fields are numbered from 1, and an
    // unnamed field answers to $$$ and its number. An address that does not fit gives its own
    // error even when the name exists.
    EXPECT_EQ(format.Field("V12.07", "Reg", value), EDF_OK);
    EXPECT_STREQ(value, "12");
    EXPECT_EQ(format.Field("V12.07", "$$$2", value), EDF_OK) << "a field without a name";
    EXPECT_STREQ(value, "07");
    EXPECT_EQ(format.Field("V12.07", 2, value), EDF_OK);
    EXPECT_STREQ(value, "07");
    EXPECT_EQ(format.Field("V12.07", "Nope", value), EDF_NO_SUCH_NAME);
    EXPECT_EQ(format.Field("V12.07", 3, value), EDF_NO_SUCH_NUMBER);
    EXPECT_EQ(format.Field("X12.07", "Reg", value), EDF_LITERAL_MISMATCH);

    CEDFFormat bank("[T2(Bank) IN OU]", "");
    // For a keyword field this form gives the keyword's position in the list, counted from 0.
    // Starting at -1 keeps a result that was never written apart from the first keyword.
    int index = -1;
    EXPECT_EQ(bank.Field("OU", 1, &index), EDF_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(bank.Field("IN", 1, &index), EDF_OK);
    EXPECT_EQ(index, 0);
}

TEST(EDFFormat, DeviceFormatSizesFields)
{
    // The device format is read in pairs, one for each field in order: U2 is two bytes unsigned,
    // I1 is one byte signed.
    CEDFFormat format("[N1D 0 to 9][N1D 0 to 9]", "U2I1");
    format.ValidateFormat();
    // Stops the test here if the second field is missing, since the lines below dereference the
    // pointer.
    ASSERT_NE(format.FindField(2), nullptr);
    EXPECT_EQ(format.FindField(1)->m_nDeviceSize, 2);
    EXPECT_FALSE(format.FindField(1)->m_bDeviceSigned);
    EXPECT_EQ(format.FindField(2)->m_nDeviceSize, 1);
    EXPECT_TRUE(format.FindField(2)->m_bDeviceSigned);
}

TEST(EDFFormat, CopiesAreIndependent)
{
    CEDFFormat original("D[N3D(Word) 0 to 255]", "U2");
    original.ValidateFormat();
    CEDFFormat copy(original);
    // Deleting the original's fields shows that the copy owns its own: it still checks ranges and
    // knows field names and device sizes.
    original.DeleteFields();
    EXPECT_TRUE(copy.IsParsed());
    EXPECT_EQ(copy.Validate("D256"), EDF_OUT_OF_RANGE);
    EXPECT_EQ(copy.FindField("Word")->m_nDeviceSize, 2);
    EXPECT_STREQ(copy.GetErrorString(EDF_OUT_OF_RANGE), "12");
}

TEST(RemoteAddress, NextAddress)
{
    // The signed number before N is the step. It is written in decimal even for a hexadecimal
    // field: 00F0 plus 16 is 0100. Fixed fields keep their width, a variable one may grow from V99
    // to V100, and the other fields are carried over. Without a step the same address comes back
    // with EDF_OK.
    struct Case {
        const char* pattern;
        const char* address;
        EDF_RET result;
        const char* next;
    } cases[] = {
        {"[+1N3D(Reg) 0 to 999]", "041", EDF_OK, "042"},
        {"[+16N4H(Reg) 0 to FFFF]", "00F0", EDF_OK, "0100"},
        {"[+1N2O(Reg) 0 to 77]", "07", EDF_OK, "10"},
        {"V[+1NVD(Reg) 0 to 4095].[N2D 0 to 15]", "V99.03", EDF_OK, "V100.03"},
        {"[-2N3D(Reg) 0 to 999]", "010", EDF_OK, "008"},
        {"D[N3D(Word) 0 to 255]", "D007", EDF_OK, "D007"},
        {"D[+1N3D(Word) 0 to 255]", "X007", EDF_LITERAL_MISMATCH, "unchanged"},
    };
    for (const Case& c : cases) {
        CRemoteAddress address(c.address, c.pattern, "");
        // The placeholder shows that a failed call does not touch the output address.
        CRemoteAddress next("unchanged", "", "");
        EXPECT_EQ(address.GetNextAddress(next), c.result) << c.pattern;
        EXPECT_STREQ(next.GetAddress(), c.next) << c.pattern;
    }
    EXPECT_TRUE(CRemoteAddress("041", "[+1N3D(Reg) 0 to 999]", "").IsAutoIncrementable());
    EXPECT_FALSE(CRemoteAddress("D007", "D[N3D(Word) 0 to 255]", "").IsAutoIncrementable());
}

TEST(RemoteAddress, CompressPacksByDeviceFormat)
{
    // Each field goes out low byte first in its device size: 70000 is 0x11170, so U4 gives 70 11
    // 01 00. A value too wide loses its high bytes, as 01FF in U1 leaves FF. A keyword field packs
    // its list position in one byte, and with U2 it adds nothing yet the result stays EDF_OK. A
    // size of 3 gives EDF_FAILED, but the field after it is still packed.
    struct Case {
        const char* pattern;
        const char* device;
        const char* address;
        EDF_RET result;
        commstest::Bytes bytes;
    } cases[] = {
        {"[+1N3D(Reg) 0 to 999]", "U2", "042", EDF_OK, {0x2A, 0x00}},
        {"[N4H(Reg) 0 to FFFF]", "U1", "01FF", EDF_OK, {0xFF}},
        {"[N6D(Reg) 0 to 999999]", "U4", "070000", EDF_OK, {0x70, 0x11, 0x01, 0x00}},
        {"[T2(Bank) IN OU][N2D 0 to 99]", "U1U2", "OU07", EDF_OK, {0x01, 0x07, 0x00}},
        {"[T2(Bank) IN OU][N2D 0 to 99]", "U2U1", "OU07", EDF_OK, {0x07}},
        {"[N2D 0 to 99][N2D 0 to 99]", "U3U1", "0102", EDF_FAILED, {0x02}},
        // An address that does not fit its pattern packs nothing.
        {"[N2D 0 to 99]", "U1", "1x", EDF_NOT_A_NUMBER, {}},
    };
    for (const Case& c : cases) {
        CRemoteAddress address(c.address, c.pattern, c.device);
        CByteArray bytes;
        // Compress appends to the array it is given. The byte already there must survive, and the
        // comparison below starts after it.
        bytes.Add(0xEE);
        EXPECT_EQ(address.Compress(bytes), c.result) << c.pattern;
        commstest::Bytes got(bytes.GetData() + 1, bytes.GetData() + bytes.GetSize());
        EXPECT_EQ(got, c.bytes) << c.pattern;
    }
}

TEST(RemoteAddress, ArchiveKeepsFormatAndFlag)
{
    CRemoteAddress written("041", "[+1N3D(Reg) 0 to 999]", "U2");
    commstest::Bytes bytes = commstest::Store([&](CArchive& ar) { written.Serialize(ar); });
    // The archive holds a four-byte 1, the pattern's length of 21 in one byte, its characters, and
    // a closing four-byte 1. Neither the address 041 nor the device format U2 is among them.
    commstest::Bytes expected = {1, 0, 0, 0, 21};
    for (char ch : std::string("[+1N3D(Reg) 0 to 999]"))
        expected.push_back(static_cast<BYTE>(ch));
    commstest::PutLong(expected, 1);
    EXPECT_EQ(bytes, expected);

    CRemoteAddress read;
    // The address is set before loading and is still there afterwards, because the archive does
    // not carry it. The loaded pattern then takes 998 to 999, the top of its range.
    read.SetAddress("998");
    commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read.IsAutoIncrementable());
    EXPECT_EQ(read.Validate(), EDF_OK);
    CRemoteAddress next;
    EXPECT_EQ(read.GetNextAddress(next), EDF_OK);
    EXPECT_STREQ(next.GetAddress(), "999");
}

}  // namespace
