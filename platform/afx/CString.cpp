// CString operations.
#include "CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Only the 26 ASCII letters change. Accented Windows-1252 letters and the locale play no part,
// here or in AsciiLower.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

int AfxStrCmpNoCase(const char* a, const char* b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++pa, ++pb) {
        // Bytes compare as unsigned, so those from 0x80 up sort after ASCII. Folding to lower case
        // puts '_' (95) before every letter.
        int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*pa)));
        int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*pb)));
        // The terminator takes part in the comparison: "ab" against "abc" ends with 0 - 99, so the
        // shorter text sorts first. Equal bytes end the loop only at the terminator.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int CString::Compare(const char* psz) const
{
    int r = std::strcmp(m_str.c_str(), psz ? psz : "");
    // strcmp promises only a sign, which is reduced here to -1, 0 or 1. It also stops at the first
    // NUL, whereas == between two CStrings compares all bytes.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* psz) const
{
    int r = AfxStrCmpNoCase(m_str.c_str(), psz);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A negative start counts as 0, so the whole string is returned. A start past the end makes the
// count negative, which the other overload clips.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

CString CString::Mid(int nFirst, int nCount) const
{
    // Out-of-range arguments are clipped, as the class library does.
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    // This return must come before substr, which throws when the start lies beyond the end.
    if (nFirst >= GetLength())
        return CString();
    if (nFirst + nCount > GetLength() || nFirst + nCount < nFirst)
        nCount = GetLength() - nFirst;
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    return CString(m_str.substr(0, std::min<size_t>(static_cast<size_t>(nCount), m_str.size())));
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    // Besides saving work, this keeps the unsigned subtraction below from wrapping when more bytes
    // are asked for than exist.
    if (nCount >= GetLength())
        return *this;
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const
{
    // A null set matches nothing and gives an empty string. In SpanExcluding it stops nothing and
    // gives the text up to its first NUL.
    return Left(static_cast<int>(std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}

CString CString::SpanExcluding(const char* pszCharSet) const
{
    return Left(static_cast<int>(std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}

CString& CString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

// Builds the result in a second string and searches only the original text, so inserted text is
// not replaced again: "aaa" with "aa" replaced by "a" gives "aa" and returns 1. A null pszNew
// deletes the hits.
int CString::Replace(const char* pszOld, const char* pszNew)
{
    // An empty search text would match at every position without moving pos, and the loop would
    // not end.
    if (!pszOld || !*pszOld)
        return 0;
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    int n = 0;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_str.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++n;
    }
    // Without a hit the string stays untouched; otherwise the rest after the last hit is still to
    // be added.
    if (n) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    // std::remove only moves the kept bytes forward and returns their new end; erase then cuts off
    // what is left behind.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    // A negative index inserts at the front and one past the end appends.
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(m_str.begin() + nIndex, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), psz ? psz : "");
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    // The index check is needed because erase throws for a start beyond the end. Too large a count
    // is cut by erase itself.
    if (nCount > 0 && nIndex < GetLength())
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
    return GetLength();
}

CString& CString::TrimLeft()
{
    // Counting first and erasing once moves the remaining text a single time.
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* pszTargets)
{
    m_str.erase(0, std::min(m_str.size(), std::strspn(m_str.c_str(), pszTargets ? pszTargets : "")));
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(char chTarget)
{
    while (!m_str.empty() && m_str.back() == chTarget)
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* pszTargets)
{
    const char* set = pszTargets ? pszTargets : "";
    // strchr also finds the set's own terminator, so without the test for '\0' a trailing NUL
    // would be trimmed by any set.
    while (!m_str.empty() && m_str.back() != '\0' && std::strchr(set, m_str.back()))
        m_str.pop_back();
    return *this;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* pszSub, int nStart) const
{
    // A start equal to the length is allowed here, unlike in the overload for a single character:
    // an empty text is found there, at the end.
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub ? pszSub : "", static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* pszCharSet) const
{
    size_t pos = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// Formats into a separate buffer and assigns last, so an argument may point into this string's own
// text, as in s.Format("%s!", s.GetString()).
void CString::FormatV(const char* pszFormat, va_list args)
{
    va_list copy;
    // A va_list can be walked only once. The first attempt uses up the copy and leaves args for a
    // second one.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, pszFormat ? pszFormat : "", copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // vsnprintf returns the full length without the terminator, even when it had to cut. 255
    // characters still fit in small; 256 do not.
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    // pszFormat cannot be null here, since a null format has length 0 and returned above.
    std::vsnprintf(big.data(), big.size(), pszFormat, args);
    m_str.assign(big.data(), static_cast<size_t>(n));
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...)
{
    // The string itself stays unchanged while the arguments are read, and a formatting error
    // leaves tail empty, so nothing is added.
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

char* CString::GetBuffer(int nMinBufLength)
{
    // Growing pads with NULs and changes the length until ReleaseBuffer: "abc" after GetBuffer(10)
    // has length 10, and ReleaseBuffer() brings it back to 3 if nothing was written. A smaller
    // request does not shorten the string.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(nNewLength < 0 ? 0 : nNewLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
    // This can only shorten: a length beyond the current size is cut to it.
    m_str.resize(std::min(static_cast<size_t>(nNewLength), m_str.size()));
}
