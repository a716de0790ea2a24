// Per-module string tables in place of Windows resources. A module keeps one
// CModuleStrings object for its texts; its address is the module's HINSTANCE.
#pragma once

#include "CString.h"

#include <initializer_list>
#include <unordered_map>
#include <utility>

class CModuleStrings {
public:
    CModuleStrings(const char* moduleName, std::initializer_list<std::pair<UINT, const char*>> texts);
    HINSTANCE Handle() const { return const_cast<CModuleStrings*>(this); }
    const char* Name() const { return m_name; }
    // False when the module has no text under nID.
    bool Lookup(UINT nID, CString& text) const;
    void Add(UINT nID, const char* text) { m_texts[nID] = text; }

private:
    const char* m_name;
    std::unordered_map<UINT, CString> m_texts;
};

// The module whose texts CString::LoadString reads, as the class library's
// resource handle; a module makes itself current while it builds its pages.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hModule);

// Restores the previous resource handle when it goes out of scope.
class CAfxResourceScope {
public:
    explicit CAfxResourceScope(HINSTANCE hModule) : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(hModule); }
    ~CAfxResourceScope() { AfxSetResourceHandle(m_previous); }
    CAfxResourceScope(const CAfxResourceScope&) = delete;
    CAfxResourceScope& operator=(const CAfxResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

// A text of the given module; false (and `text` untouched) when it has none.
bool AfxLoadModuleString(HINSTANCE hModule, UINT nID, CString& text);
