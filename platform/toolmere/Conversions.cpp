// Number and byte conversions.
#include "Conversions.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gives 99 for a character that is no digit, which is above each radix used here, so the single
// test against the radix also turns away 'a' in decimal and '8' in octal.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Null or text without a leading digit gives 0, and so does "0x1F" in radix 16 once the x is
// reached: the 0 counts, the rest is dropped.
LONG ParseRadix(const char* text, int radix)
{
    // Unsigned, so that a long number wraps instead of overflowing a signed type; "FFFFFFFF" in
    // radix 16 comes out as -1.
    DWORD value = 0;
    for (const char* p = text; p && DigitValue(*p) < radix; ++p)
        value = value * static_cast<DWORD>(radix) + static_cast<DWORD>(DigitValue(*p));
    return static_cast<LONG>(value);
}

BOOL AllDigits(const char* text, int radix)
{
    if (!text || !*text)
        return FALSE;
    for (const char* p = text; *p; ++p)
        if (DigitValue(*p) >= radix)
            return FALSE;
    return TRUE;
}

template <class T>
void AppendBytes(const T& value, CByteArray& bytes)
{
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));  // the host is little-endian, as the panels are
    for (BYTE b : raw)
        bytes.Add(b);
}

template <class T>
T ReadBytes(const CByteArray& bytes, int start)
{
    T value{};
    // Compares what is left after start, as signed numbers, so a start beyond the end gives a
    // negative rest and fails too. With 5 bytes and start 2, a 4-byte value finds 3 left and reads
    // as 0.
    if (start < 0 || bytes.GetSize() - start < static_cast<INT_PTR>(sizeof(T)))
        return value;
    // Copied rather than read through a cast pointer, because start need not be aligned for T.
    std::memcpy(&value, bytes.GetData() + start, sizeof(T));
    return value;
}

template <class T>
void SetBitOf(T& value, int bit, BOOL on)
{
    if (bit < 0 || bit >= static_cast<int>(sizeof(T) * 8))
        return;
    const T mask = static_cast<T>(T(1) << bit);
    // BYTE and WORD operands widen to int here, and the cast drops the high bits that ~mask sets.
    // Clearing bit 3 of 0x0F: the mask is 0x08 and the result 0x07.
    value = on ? static_cast<T>(value | mask) : static_cast<T>(value & ~mask);
}

}  // namespace

LONG HexToLong(const char* text) { return ParseRadix(text, 16); }

LONG OctalToLong(const char* text) { return ParseRadix(text, 8); }

// Keeps the low 8 bits of a longer number: "1FF" gives 0xFF.
BYTE HexToByte(const CString& text) { return static_cast<BYTE>(HexToLong(text) & 0xFF); }

BOOL IsNumeric(const char* text) { return AllDigits(text, 10); }
BOOL IsHexadecimal(const char* text) { return AllDigits(text, 16); }
BOOL IsOctal(const char* text) { return AllDigits(text, 8); }

BOOL GetBit(DWORD value, int bit)
{
    if (bit < 0 || bit >= 32)
        return FALSE;
    return (value >> bit) & 1u ? TRUE : FALSE;
}

void SetBit(BYTE& value, int bit, BOOL on) { SetBitOf(value, bit, on); }
void SetBit(WORD& value, int bit, BOOL on) { SetBitOf(value, bit, on); }
void SetBit(DWORD& value, int bit, BOOL on) { SetBitOf(value, bit, on); }

void ShortToByteArray(short value, CByteArray& bytes) { AppendBytes(value, bytes); }
void LongToByteArray(LONG value, CByteArray& bytes) { AppendBytes(value, bytes); }
void FloatToByteArray(float value, CByteArray& bytes) { AppendBytes(value, bytes); }
void DoubleToByteArray(double value, CByteArray& bytes) { AppendBytes(value, bytes); }

char ByteArrayToChar(const CByteArray& bytes, int start) { return ReadBytes<char>(bytes, start); }
short ByteArrayToShort(const CByteArray& bytes, int start) { return ReadBytes<short>(bytes, start); }
LONG ByteArrayToLong(const CByteArray& bytes, int start) { return ReadBytes<LONG>(bytes, start); }
float ByteArrayToFloat(const CByteArray& bytes, int start) { return ReadBytes<float>(bytes, start); }
double ByteArrayToDouble(const CByteArray& bytes, int start) { return ReadBytes<double>(bytes, start); }

void ConvertString(const CString* text, CByteArray* bytes)
{
    if (!bytes)
        return;
    // Cleared before text is looked at, so a null text leaves an empty array, not the old bytes.
    bytes->RemoveAll();
    if (!text)
        return;
    for (char c : text->str())
        bytes->Add(static_cast<BYTE>(c));
}

CString FormatString(const CByteArray* bytes)
{
    if (!bytes || bytes->IsEmpty())
        return CString();
    const char* data = reinterpret_cast<const char*>(bytes->GetData());
    size_t size = static_cast<size_t>(bytes->GetSize());
    // The array needs no terminator: strnlen stops at size when it meets no zero byte.
    return CString(data, static_cast<int>(strnlen(data, size)));
}

void ConvertLong(const CString* text, CByteArray* bytes)
{
    if (!bytes)
        return;
    // A null text still appends four zero bytes, and what bytes already held stays in front.
    LONG value = text ? static_cast<LONG>(std::atol(*text)) : 0;
    LongToByteArray(value, *bytes);
}
