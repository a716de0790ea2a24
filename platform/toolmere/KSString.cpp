// The export field rule and the line splitter.
#include "KSString.h"

#include <algorithm>

// Writes, splits and displays comma-separated lines so that a written field survives the round
// trip. PadEntry quotes one field for a separator-terminated line, and both ParseLineQuotes forms
// take such a line apart by calling NextField from position 0 until it returns false.
// EndsInsideQuotes applies the same quote rule without building texts, and its result can be
// passed as startsInside for the next physical line. AppendVisible stands apart from that format:
// it makes one-way display text, and Visible wraps it.
void CKSString::PadEntry(CString& field)
{
    // Most fields need no quotes: one pass over the bytes tells (an export calls this
    // for every field of every point).
    const std::string& text = field.str();
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }))
        return;
    CString quoted = "\"";
    for (char c : field.str()) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    field = quoted;
}

void CKSString::AppendVisible(std::string& line, const CString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char* bytes = text.GetString();
    for (int i = 0; i < text.GetLength(); ++i) {
        // The cast keeps bytes from 0x80 up positive; as a signed char, 0xE9 would be negative and
        // fall into the escape branch.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case '\r': line += "\\r"; break;
        case '\n': line += "\\n"; break;
        case '\t': line += "\\t"; break;
        case 0: line += "\\0"; break;
        default:
            line += "\\x";
            line += kHex[c >> 4];
            line += kHex[c & 0x0F];
        }
    }
}

CString CKSString::Visible(const CString& text)
{
    std::string line;
    line.reserve(static_cast<size_t>(text.GetLength()));
    AppendVisible(line, text);
    return CString(std::move(line));
}

bool CKSString::NextField(int& pos, CString& field, char separator) const
{
    const std::string& line = str();
    const size_t size = line.size();
    // A negative position counts as the end of the line, so the call returns false and leaves
    // `pos` and `field` as they were.
    size_t i = pos < 0 ? size : static_cast<size_t>(pos);
    if (i >= size)
        return false;
    std::string text;
    if (line[i] == '"') {
        for (++i; i < size; ++i) {
            if (line[i] == '"') {
                // A doubled quote is data: both bytes are consumed and one is kept, so "a""b" in
                // quotes gives a"b. A lone quote ends the quoted part, and an unclosed one runs to
                // the end of the line.
                if (i + 1 < size && line[i + 1] == '"') {
                    text += '"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            text += line[i];
        }
    }
    // Unquoted text, or whatever follows a closing quote, runs to the separator.
    const size_t end = std::min(line.find(separator, i), size);
    text.append(line, i, end - i);
    i = end;
    // Stepping over the separator puts `pos` at the line's size after a trailing one. That is why
    // "a,b," yields no third field, while "a,,b" yields an empty one in the middle.
    if (i < size)
        ++i;  // the separator
    pos = static_cast<int>(i);
    field = CString(std::move(text));
    return true;
}

bool CKSString::EndsInsideQuotes(bool startsInside, char separator) const
{
    const std::string& line = str();
    bool inside = startsInside;
    // A continuation line starts in the middle of a field, so once its quote closes, a new quote
    // counts only after the next separator.
    bool fieldStart = !startsInside;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inside) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                ++i;
            else if (c == '"')
                inside = false;
            continue;
        }
        // A quote opens a field only at its start, as NextField reads it.
        inside = fieldStart && c == '"';
        fieldStart = c == separator;
    }
    return inside;
}

void CKSString::ParseLineQuotes(CList<CString, CString&>* fields, char separator) const
{
    if (!fields)
        return;
    CString field;
    for (int pos = 0; NextField(pos, field, separator);)
        fields->AddTail(field);
}

void CKSString::ParseLineQuotes(CStringList* fields, char separator) const
{
    if (!fields)
        return;
    CString field;
    for (int pos = 0; NextField(pos, field, separator);)
        fields->AddTail(field);
}
