// Digit checks and conversions of the communications library's address texts.
// Private to the library: they stand in for the general library's helpers of the
// same names until those are available, and must keep their exact results.
#pragma once

#include "afx/CString.h"

namespace wirekit {

inline bool IsDigitOf(char ch, int radix)
{
    if (radix == 8)
        return ch >= '0' && ch <= '7';
    if (radix == 10)
        return ch >= '0' && ch <= '9';
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// True when every character is a digit of the radix (an empty text passes).
inline bool AllDigits(const char* text, int radix)
{
    for (; *text; ++text)
        if (!IsDigitOf(*text, radix))
            return false;
    return true;
}

inline bool IsNumeric(const char* text) { return AllDigits(text, 10); }
inline bool IsHexadecimal(const char* text) { return AllDigits(text, 16); }
inline bool IsOctal(const char* text) { return AllDigits(text, 8); }

// Reads the leading digits of the radix; stops at the first other character.
inline LONG DigitsToLong(const char* text, int radix)
{
    DWORD value = 0;
    for (; *text && IsDigitOf(*text, radix); ++text) {
        char ch = *text;
        int digit = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
        value = value * static_cast<DWORD>(radix) + static_cast<DWORD>(digit);
    }
    return static_cast<LONG>(value);
}

inline LONG HexToLong(const char* text) { return DigitsToLong(text, 16); }
inline LONG OctalToLong(const char* text) { return DigitsToLong(text, 8); }

}  // namespace wirekit
