// Module string tables and the current resource handle.
#include "AfxStringTable.h"

#include <atomic>

namespace {
// One handle for the whole process, not one per thread; null until a module sets it.
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
}

CModuleStrings::CModuleStrings(const char* moduleName, std::initializer_list<std::pair<UINT, const char*>> texts)
    : m_name(moduleName)
{
    // An id given twice keeps its last text.
    for (const auto& [id, text] : texts)
        m_texts[id] = text;
}

bool CModuleStrings::Lookup(UINT nID, CString& text) const
{
    auto it = m_texts.find(nID);
    if (it == m_texts.end())
        return false;
    text = it->second;
    return true;
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle.load(); }
void AfxSetResourceHandle(HINSTANCE hModule) { g_resourceHandle.store(hModule); }

bool AfxLoadModuleString(HINSTANCE hModule, UINT nID, CString& text)
{
    if (!hModule)
        return false;
    // The handle is the address of a CModuleStrings, cast back unchecked, so that object must
    // still exist.
    return static_cast<const CModuleStrings*>(hModule)->Lookup(nID, text);
}

// Reads from whichever module is current at the moment of the call.
BOOL CString::LoadString(UINT nID) { return AfxLoadModuleString(AfxGetResourceHandle(), nID, *this) ? TRUE : FALSE; }
