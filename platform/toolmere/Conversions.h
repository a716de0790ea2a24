// Number and byte conversions of the general library. Multi-byte values are
// little-endian; readers never read past the bytes they are given.
#pragma once

#include "afx/Collections.h"
#include "afx/CString.h"

// Digit strings. Reading stops at the first character that is not a digit of the
// radix; values wrap to 32 bits as on the panels' 32-bit hosts.
LONG HexToLong(const char* text);
LONG OctalToLong(const char* text);
BYTE HexToByte(const CString& text);

// Nonzero when the text is not empty and every character is a digit of the radix
// (no sign, no blanks, no "0x").
BOOL IsNumeric(const char* text);
BOOL IsHexadecimal(const char* text);
BOOL IsOctal(const char* text);

// Bit `bit` (0 = least significant) of a value; bits outside the value read 0 and
// are never written.
BOOL GetBit(DWORD value, int bit);
void SetBit(BYTE& value, int bit, BOOL on = TRUE);
void SetBit(WORD& value, int bit, BOOL on = TRUE);
void SetBit(DWORD& value, int bit, BOOL on = TRUE);

// Values to bytes: each appends its little-endian bytes to `bytes`.
void ShortToByteArray(short value, CByteArray& bytes);
void LongToByteArray(LONG value, CByteArray& bytes);
void FloatToByteArray(float value, CByteArray& bytes);
void DoubleToByteArray(double value, CByteArray& bytes);

// Bytes to values, from `start`; 0 when fewer bytes than the value needs follow.
char ByteArrayToChar(const CByteArray& bytes, int start = 0);
short ByteArrayToShort(const CByteArray& bytes, int start = 0);
LONG ByteArrayToLong(const CByteArray& bytes, int start = 0);
float ByteArrayToFloat(const CByteArray& bytes, int start = 0);
double ByteArrayToDouble(const CByteArray& bytes, int start = 0);

// Text to bytes and back: ConvertString replaces `bytes` with the text's bytes (no
// terminator); FormatString gives the bytes up to the first zero byte as text.
void ConvertString(const CString* text, CByteArray* bytes);
CString FormatString(const CByteArray* bytes);
// Appends the 4 bytes of the decimal number in `text` (read as atol reads it).
void ConvertLong(const CString* text, CByteArray* bytes);
