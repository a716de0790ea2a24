// The string-list forms of the settings objects' members.
#include "PropertyFields.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace {

// Whole decimal numbers only: a list edited by hand must not turn "12abc" into 12,
// and the C library's leading blanks and signs (" 5", "+5", " -5" read as a huge
// unsigned number) are refused with it. A "-" is taken by signed members only.
bool WholeDecimal(const CString& text, bool signedMember)
{
    const std::string& s = text.str();
    size_t i = signedMember && !s.empty() && s[0] == '-' ? 1 : 0;
    // Empty text and a lone "-" have no digit and are refused here; the loop below would let them
    // through.
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

bool ParseSigned(const CString& text, long long low, long long high, long long& out)
{
    if (!WholeDecimal(text, true))
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // A number too long for 64 bits comes back clamped, and errno tells it from a real limit
    // value. On refusal out keeps its old value.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool ParseUnsigned(const CString& text, unsigned long long high, unsigned long long& out)
{
    if (!WholeDecimal(text, false))
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > high)
        return false;
    out = v;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

void CDumpFieldVisitor::Add(const char* name, const CString& text) { m_list.AddTail(m_prefix + name + "=" + text); }

// to_string widens a BYTE to int, so 65 is written as "65" and not as the letter A.
void CDumpFieldVisitor::Field(const char* name, BYTE& value) { Add(name, CString(std::to_string(value))); }
void CDumpFieldVisitor::Field(const char* name, WORD& value) { Add(name, CString(std::to_string(value))); }
void CDumpFieldVisitor::Field(const char* name, LONG& value) { Add(name, CString(std::to_string(value))); }
void CDumpFieldVisitor::Field(const char* name, DWORD& value) { Add(name, CString(std::to_string(value))); }
void CDumpFieldVisitor::Field(const char* name, ULONGLONG& value) { Add(name, CString(std::to_string(value))); }
void CDumpFieldVisitor::Field(const char* name, CString& value) { Add(name, value); }

void CDumpFieldVisitor::Field(const char* name, CByteArray& value)
{
    static const char digits[] = "0123456789ABCDEF";
    CString text;
    for (BYTE b : value) {
        // The high half goes first: the bytes 0x0A, 0xFF become "0AFF". An empty array gives
        // "Name=" with nothing behind it, which the update reads back as an empty array.
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    Add(name, text);
}

namespace {
// Comma-separated decimal numbers: "1,10,200".
template <class Array>
CString JoinNumbers(const Array& value)
{
    CString text;
    for (INT_PTR i = 0; i < value.GetSize(); ++i) {
        // The comma goes before every number but the first, since NumberList refuses a list that
        // ends in a comma.
        if (i)
            text += ',';
        text += CString(std::to_string(value[i]));
    }
    return text;
}
}  // namespace

void CDumpFieldVisitor::Field(const char* name, CWordArray& value) { Add(name, JoinNumbers(value)); }
void CDumpFieldVisitor::Field(const char* name, CDWordArray& value) { Add(name, JoinNumbers(value)); }

bool CUpdateFieldVisitor::Find(const char* name, CString& text) const
{
    // The "=" belongs to the key, so that a name does not match a longer one that begins with it.
    // The comparison is exact in case, and of two lines with the same key the first wins.
    CString key = m_prefix + name + "=";
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        const CString& line = m_list.GetNext(pos);
        if (line.GetLength() >= key.GetLength() && line.Left(key.GetLength()) == key) {
            text = line.Mid(key.GetLength());
            return true;
        }
    }
    return false;
}

template <class T, class Parse>
void CUpdateFieldVisitor::Take(const char* name, T& value, Parse parse)
{
    CString text;
    // A missing line is no error: m_ok and the member both stay as they are.
    if (!Find(name, text))
        return;
    T parsed{};
    if (!parse(text, parsed)) {
        // Nothing sets m_ok back to true, so after a whole walk Ok() tells whether every line that
        // was looked up could be parsed.
        m_ok = false;
        return;
    }
    // In an applying walk the members before a bad line are already written by the time it is met,
    // which is why a check with apply false has to come first.
    if (m_apply)
        value = parsed;
}

namespace {
// An unsigned member from its decimal text, refused when it does not fit.
template <class T>
bool ParseUnsignedAs(const CString& text, T& value)
{
    unsigned long long n = 0;
    // The limit comes from the member's type, so 65535 fits a WORD and 65536 is refused; the cast
    // below therefore loses no bits.
    if (!ParseUnsigned(text, std::numeric_limits<T>::max(), n))
        return false;
    value = static_cast<T>(n);
    return true;
}
}  // namespace

void CUpdateFieldVisitor::Field(const char* name, BYTE& value) { Take(name, value, ParseUnsignedAs<BYTE>); }
void CUpdateFieldVisitor::Field(const char* name, WORD& value) { Take(name, value, ParseUnsignedAs<WORD>); }
void CUpdateFieldVisitor::Field(const char* name, DWORD& value) { Take(name, value, ParseUnsignedAs<DWORD>); }
void CUpdateFieldVisitor::Field(const char* name, ULONGLONG& value) { Take(name, value, ParseUnsignedAs<ULONGLONG>); }

void CUpdateFieldVisitor::Field(const char* name, LONG& value)
{
    Take(name, value, [](const CString& t, LONG& v) {
        long long n = 0;
        bool ok = ParseSigned(t, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), n);
        // After a refusal n is still 0, and Take discards the result because ok is false.
        v = static_cast<LONG>(n);
        return ok;
    });
}

void CUpdateFieldVisitor::Field(const char* name, CString& value)
{
    // Any text is taken, the empty one included: a line "Name=" clears the string.
    Take(name, value, [](const CString& t, CString& v) {
        v = t;
        return true;
    });
}

void CUpdateFieldVisitor::Field(const char* name, CByteArray& value)
{
    CString text;
    if (!Find(name, text))
        return;
    // Each byte takes two digits, so "0AF" is refused; the even length also lets the loop read
    // text[i + 1] without passing the end.
    if (text.GetLength() % 2 != 0) {
        m_ok = false;
        return;
    }
    CByteArray parsed;
    for (int i = 0; i < text.GetLength(); i += 2) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            m_ok = false;
            return;
        }
        // "0AFF" gives 0 * 16 + 10 = 10, then 15 * 16 + 15 = 255.
        parsed.Add(static_cast<BYTE>(hi * 16 + lo));
    }
    if (m_apply)
        value.Copy(parsed);
}

template <class Array>
void CUpdateFieldVisitor::NumberList(const char* name, Array& value)
{
    CString text;
    if (!Find(name, text))
        return;
    using Number = std::remove_reference_t<decltype(value[0])>;
    Array parsed;
    int start = 0;
    // Empty text skips the loop and yields an empty list. The "<=" lets start reach the end after
    // a final comma: "1," then reads an empty second item, which is refused. For "1,10" the first
    // comma is at 1, start becomes 2, and the last item runs to the end.
    while (!text.IsEmpty() && start <= text.GetLength()) {
        int comma = text.Find(',', start);
        CString item = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
        Number n = 0;
        if (!ParseUnsignedAs(item, n)) {
            m_ok = false;
            return;
        }
        parsed.Add(n);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    // The member is replaced as a whole, and only once every item has parsed.
    if (m_apply)
        value.Copy(parsed);
}

void CUpdateFieldVisitor::Field(const char* name, CWordArray& value) { NumberList(name, value); }
void CUpdateFieldVisitor::Field(const char* name, CDWordArray& value) { NumberList(name, value); }
