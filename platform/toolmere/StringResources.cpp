// Module string tables and the Windows-1252 to UTF-8 form of names.
#include "StringResources.h"

#include "afx/AfxStringTable.h"

#include <cstdio>

namespace {
// Code points of Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes keep
// their own value, as Windows' conversion does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form needed here, since the largest code point in the table is
// U+2122. For the euro sign, 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t CodePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char32_t(byte); }

// The byte of a character, the inverse of CodePoint; -1 for one the code page lacks.
int CodePageByte(char32_t cp)
{
    // Code points 0x80 to 0x9F are left to the table search, because those byte values mostly
    // stand for other characters. U+0081 is found at index 1 and gives 0x81, whereas U+0080 is not
    // in the table and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

// One UTF-8 sequence at `p` (no more than `left` bytes): its length, 0 when it is
// no well-formed sequence (overlong forms, surrogates and code points past U+10FFFF
// are not).
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& cp)
{
    const unsigned char lead = p[0];
    size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // Leads C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so
    // neither can begin a sequence. Leads above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is refused before its missing bytes are read.
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. E0 80 AF
    // decodes to 0x2F, which is below 0x800, so it is refused as overlong.
    const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < lowest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
}  // namespace

EUtf8Conversion GetFromUTF8(const char* utf8, size_t length, std::string& out, size_t& at, char32_t& codePoint)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t i = 0; i < length;) {
        char32_t cp = 0;
        const size_t taken = DecodeUtf8(p + i, length - i, cp);
        if (taken == 0) {
            // `codePoint` is left alone here, as a malformed sequence has no character to report.
            at = i;
            return EUtf8Conversion::eBadSequence;
        }
        const int byte = CodePageByte(cp);
        if (byte < 0) {
            at = i;
            codePoint = cp;
            return EUtf8Conversion::eNotHeld;
        }
        out += static_cast<char>(byte);
        // Advancing by the whole sequence keeps `i` on a lead byte, so `at` reports the offset
        // where the failing character starts.
        i += taken;
    }
    return EUtf8Conversion::eDone;
}

int ModuleLoadString(CString* out, UINT id, HINSTANCE hModule)
{
    if (!out)
        return 0;
    if (!hModule)
        hModule = AfxGetResourceHandle();
    return AfxLoadModuleString(hModule, id, *out) ? 1 : 0;
}

void GetAsUNICODE(CString& out, const char* text)
{
    std::string utf8;
    // The text ends at its first zero byte. The cast to unsigned is needed for CodePoint to see
    // bytes from 0x80 up as positive values.
    for (const char* p = text ? text : ""; *p; ++p)
        AppendUtf8(utf8, CodePoint(static_cast<unsigned char>(*p)));
    out = CString(utf8);
}

std::string GetAsTerminalText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char32_t cp = CodePoint(static_cast<unsigned char>(*p));
        // The test looks at the code point, not the byte: byte 0x80 has become U+20AC and prints
        // as the euro sign, while 0x81 stays U+0081 and is shown as "\x81". Whatever is escaped
        // lies below 0xA0, so two hex digits are enough. Line breaks and tabs are escaped too.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[cp >> 4];
            out += kHex[cp & 0xF];
        } else {
            AppendUtf8(out, cp);
        }
    }
    return out;
}

bool GetFromTerminalText(const char* text, CString& out, std::string& problem)
{
    const std::string typed = text ? text : "";
    std::string bytes;
    size_t at = 0;
    char32_t cp = 0;
    // The bytes collect in a local string, so `out` is assigned only when the whole text converts;
    // on failure it keeps its old value and `problem` is set.
    switch (GetFromUTF8(typed.data(), typed.size(), bytes, at, cp)) {
    case EUtf8Conversion::eDone:
        out = CString(bytes);
        return true;
    case EUtf8Conversion::eBadSequence:
        problem = "it is no UTF-8 text";
        return false;
    case EUtf8Conversion::eNotHeld:
        break;
    }
    // The longest result, "U+10FFFF", takes nine bytes with its terminator.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    problem = std::string("the character ") + code + " is not in the project's code page (Windows-1252)";
    return false;
}
