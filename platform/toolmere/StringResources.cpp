// Module string tables and the Windows-1252 to UTF-8 form of names.
#include "StringResources.h"

#include "afx/AfxStringTable.h"

namespace {
// Code points of Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes keep
// their own value, as Windows' conversion does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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
}  // namespace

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
    for (const char* p = text ? text : ""; *p; ++p)
        AppendUtf8(utf8, CodePoint(static_cast<unsigned char>(*p)));
    out = CString(utf8);
}

std::string GetAsTerminalText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char32_t cp = CodePoint(static_cast<unsigned char>(*p));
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
