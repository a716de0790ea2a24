// CProfileFile: reads the sections of an INI file (language and font files) the
// way the panels' tools always read them: names without regard to case, values
// trimmed, one pair of surrounding quotes removed, keys in file order.
#pragma once

#include "afx/CString.h"

#include <string>
#include <utility>
#include <vector>

class CProfileFile {
public:
    // An unreadable file reads as one without sections.
    explicit CProfileFile(const char* path);

    bool IsOpen() const { return m_bOpen; }
    // The value of a key, at most `maxBytes` - 1 bytes of it; empty when missing.
    CString GetString(const char* section, const char* key, size_t maxBytes = 512) const;
    // The key names of a section in file order, as many as fit in `maxBytes` of
    // names each followed by a terminator, with one more closing the list.
    std::vector<CString> GetKeyNames(const char* section, size_t maxBytes = 10240) const;

private:
    struct SSection {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const SSection* Find(const char* section) const;

    bool m_bOpen = false;
    std::vector<SSection> m_Sections;
};
