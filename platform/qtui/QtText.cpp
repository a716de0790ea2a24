// Windows-1252 to Unicode and back with one 256-entry table.
#include "QtText.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1. The five
// undefined codes keep their C1 control value so that every byte survives.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::array<char16_t, 256>& Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<char16_t>(c);
        return t;
    }();
    return table;
}

const std::unordered_map<char16_t, char>& Reverse()
{
    static const std::unordered_map<char16_t, char> reverse = [] {
        std::unordered_map<char16_t, char> r;
        for (int c = 0; c < 256; ++c)
            r.emplace(Table()[static_cast<size_t>(c)], static_cast<char>(c));
        return r;
    }();
    return reverse;
}

}  // namespace

QString ToQString(const char* text)
{
    QString out;
    if (!text)
        return out;
    // Sized once and filled in place: a text of megabytes costs one pass, not a
    // growing append per character.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    out.resize(static_cast<qsizetype>(length));
    const char16_t* table = Table().data();
    auto* target = reinterpret_cast<char16_t*>(out.data());
    for (size_t i = 0; i < length; ++i)
        target[i] = table[bytes[i]];
    return out;
}

QString VisibleText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

CString FromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        auto it = Reverse().find(ch.unicode());
        out.push_back(it == Reverse().end() ? '?' : it->second);
    }
    return CString(std::move(out));
}
