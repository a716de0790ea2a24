// Reading INI files: sections, keys and values as the panels' tools read them.
#include "ProfileFile.h"

#include <fstream>
#include <strings.h>

namespace {

// The file is read in binary mode, so a line ending in CR LF still carries its CR; it goes here
// with the outer blanks.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // A blank text has no first character to keep, and substr from npos would throw.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Runs after Trim, so blanks inside the quotes survive. A lone quote or a mixed pair stays as it
// is.
std::string Unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool SameName(const std::string& a, const char* b) { return b && ::strcasecmp(a.c_str(), b) == 0; }

}  // namespace

CProfileFile::CProfileFile(const char* path)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    // Taken before the loop, because reading to the end leaves the stream in a failed state.
    m_bOpen = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            m_Sections.push_back({Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        // The first equals sign splits the line: a=b=c gives key a and value b=c.
        const size_t equals = line.find('=');
        if (m_Sections.empty() || equals == std::string::npos)
            continue;
        m_Sections.back().entries.emplace_back(Trim(line.substr(0, equals)), Unquote(Trim(line.substr(equals + 1))));
    }
}

// Of several sections with the same name the first wins.
const CProfileFile::SSection* CProfileFile::Find(const char* section) const
{
    for (const SSection& s : m_Sections)
        if (SameName(s.name, section))
            return &s;
    return nullptr;
}

CString CProfileFile::GetString(const char* section, const char* key, size_t maxBytes) const
{
    const SSection* s = Find(section);
    // A limit of zero would make maxBytes - 1 wrap round to the largest size.
    if (!s || maxBytes == 0)
        return CString();
    for (const auto& [name, value] : s->entries)
        if (SameName(name, key))
            return CString(value.substr(0, maxBytes - 1).c_str());
    return CString();
}

std::vector<CString> CProfileFile::GetKeyNames(const char* section, size_t maxBytes) const
{
    std::vector<CString> names;
    const SSection* s = Find(section);
    if (!s)
        return names;
    // With maxBytes 10 and the keys Font and Size, used goes 1, 6, 11, so only Font is returned.
    size_t used = 1;  // the terminator closing the list
    for (const auto& entry : s->entries) {
        used += entry.first.size() + 1;
        if (used > maxBytes)
            break;
        names.emplace_back(entry.first.c_str());
    }
    return names;
}
