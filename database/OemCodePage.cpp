// Code page 1252 to 437 and back, by one table of the 437 upper half.
#include "OemCodePage.h"

#include <array>

namespace {

// For each byte 0x80..0xFF of code page 437, the byte of the same character in
// code page 1252, or 0 when 1252 has no such character (box drawing, Greek,
// mathematical signs). The 1252 characters that 437 lacks (the euro sign, the
// typographic quotes, most accented capitals) have no entry and so no OEM form.
constexpr std::array<BYTE, 128> kOemToAnsiHigh = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 80
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x00, 0x83,  // 90
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x00, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A0
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // B0
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // C0
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // D0
    0x00, 0xDF, 0x00, 0x00, 0x00, 0x00, 0xB5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // E0
    0x00, 0xB1, 0x00, 0x00, 0x00, 0x00, 0xF7, 0x00, 0xB0, 0x00, 0xB7, 0x00, 0x00, 0xB2, 0x00, 0xA0,  // F0
};

constexpr BYTE kNoForm = '?';

constexpr std::array<BYTE, 128> InvertHigh()
{
    std::array<BYTE, 128> ansiToOem{};
    for (size_t i = 0; i < kOemToAnsiHigh.size(); ++i) {
        if (kOemToAnsiHigh[i])
            ansiToOem[kOemToAnsiHigh[i] - 0x80] = static_cast<BYTE>(0x80 + i);
    }
    return ansiToOem;
}

constexpr std::array<BYTE, 128> kAnsiToOemHigh = InvertHigh();

CString Convert(const CString& text, const std::array<BYTE, 128>& high)
{
    CString result(text);
    for (int i = 0; i < result.GetLength(); ++i) {
        const auto byte = static_cast<BYTE>(result[i]);
        if (byte < 0x80)
            continue;
        const BYTE mapped = high[byte - 0x80];
        result.SetAt(i, static_cast<char>(mapped ? mapped : kNoForm));
    }
    return result;
}

}  // namespace

CString AnsiToOem(const CString& text) { return Convert(text, kAnsiToOemHigh); }

CString OemToAnsi(const CString& text) { return Convert(text, kOemToAnsiHigh); }
