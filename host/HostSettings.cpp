// The host window's settings in the current user's registry.
#include "HostSettings.h"

#include "registry/KSRegAccess.h"
#include "registry/Registry.h"

#include <algorithm>

namespace {

// Keeps three groups of values under HKEY_CURRENT_USER: a short list of paths, a window's
// placement and a transfer target. Loading reads value by value and checks the numbers, while
// saving hands a whole group to Registry::SetValues in one call. The path list lives in memory in
// between: Load fills it, Add and Remove change it, and no change reaches the registry until Save.
const char kRecentKey[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Recent File List";
const char kPlacementKey[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Main Window";
const char kTransferKey[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Transfer";

// A size that cannot be a real window is a damaged entry, not a placement.
constexpr int kMinSize = 200;
constexpr int kMaxSize = 20000;

DWORD ReadDword(const char* key, const char* value, DWORD fallback)
{
    // The result of the read is not looked at: the fallback comes back whenever GetKeyValue leaves
    // the number untouched.
    DWORD number = fallback;
    CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, key, value, &number);
    return number;
}

bool SamePath(const CString& a, const char* b) { return a == b; }

Registry::ValueInfo Dword(const char* name, DWORD number)
{
    Registry::ValueInfo info;
    info.name = name;
    info.kind = Registry::ValueKind::Dword;
    info.number = number;
    return info;
}

Registry::ValueInfo Text(const char* name, const char* text)
{
    Registry::ValueInfo info;
    info.name = name;
    info.kind = Registry::ValueKind::String;
    info.text = text;
    return info;
}

}  // namespace

void CRecentProjects::Load()
{
    m_entries.clear();
    // Gaps are closed up: with only File1 and File3 present the list holds two entries, which the
    // next Save numbers File1 and File2.
    for (int i = 1; i <= kMaxEntries; ++i) {
        CString name;
        name.Format("File%d", i);
        CString path;
        if (CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, kRecentKey, name, path) && !path.IsEmpty())
            m_entries.push_back(path);
    }
}

// The settings below are each written as one group: the file is rewritten once when
// any of them changed and not at all when none did, so that opening a project that
// is already first on the list writes nothing.
void CRecentProjects::Save() const
{
    std::vector<Registry::ValueInfo> kept;
    std::vector<CString> dropped;
    // Every name up to kMaxEntries goes into one of the two lists. With two entries, File1 and
    // File2 are kept while File3 and File4 are dropped, so a shortened list leaves no old path
    // behind.
    for (int i = 1; i <= kMaxEntries; ++i) {
        CString name;
        name.Format("File%d", i);
        if (i <= static_cast<int>(m_entries.size()))
            kept.push_back(Text(name, m_entries[i - 1]));
        else
            dropped.push_back(name);
    }
    Registry::SetValues(HKEY_CURRENT_USER, kRecentKey, kept, dropped);
}

void CRecentProjects::Add(const char* path)
{
    if (!path || !*path)
        return;
    // Removed before the insertion, so that a path already in a full list moves up without pushing
    // another out. A new path makes five entries, and the cut below drops the oldest.
    Remove(path);
    m_entries.insert(m_entries.begin(), CString(path));
    if (m_entries.size() > static_cast<size_t>(kMaxEntries))
        m_entries.resize(kMaxEntries);
}

void CRecentProjects::Remove(const char* path)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [path](const CString& entry) { return SamePath(entry, path); }),
                    m_entries.end());
}

SWindowPlacement SWindowPlacement::Load()
{
    SWindowPlacement placement;
    DWORD width = 0;
    DWORD height = 0;
    CKSRegAccess registry;
    // Both sizes are required; without either one the default placement goes back with valid still
    // false. The values read further down each have a fallback.
    if (!registry.GetKeyValue(HKEY_CURRENT_USER, kPlacementKey, "Width", &width) ||
        !registry.GetKeyValue(HKEY_CURRENT_USER, kPlacementKey, "Height", &height))
        return placement;
    placement.width = static_cast<int>(width);
    placement.height = static_cast<int>(height);
    // Left and top are kept as signed numbers: a window may sit left of a second screen.
    placement.left = static_cast<int>(ReadDword(kPlacementKey, "Left", 0));
    placement.top = static_cast<int>(ReadDword(kPlacementKey, "Top", 0));
    placement.maximized = ReadDword(kPlacementKey, "Maximized", 0) != 0;
    // Sizes may equal the limits, positions may not. A stored width too large for an int turns
    // negative and fails the minimum. The fields stay filled even when the check fails, so a
    // caller must look at valid first.
    placement.valid = placement.width >= kMinSize && placement.height >= kMinSize && placement.width <= kMaxSize &&
                      placement.height <= kMaxSize && placement.left > -kMaxSize && placement.left < kMaxSize &&
                      placement.top > -kMaxSize && placement.top < kMaxSize;
    return placement;
}

void SWindowPlacement::Save() const
{
    // A left of -200 is stored as 4294967096 and cast back to -200 by Load. The valid flag is not
    // stored, since Load works it out again.
    Registry::SetValues(HKEY_CURRENT_USER, kPlacementKey,
                        {Dword("Left", static_cast<DWORD>(left)), Dword("Top", static_cast<DWORD>(top)),
                         Dword("Width", static_cast<DWORD>(width)), Dword("Height", static_cast<DWORD>(height)),
                         Dword("Maximized", maximized ? 1u : 0u)});
}

STransferTarget LoadTransferTarget()
{
    STransferTarget target;
    const DWORD id = ReadDword(kTransferKey, "PanelId", 1);
    // Checked before narrowing to a byte: 300 would otherwise become 44, whereas here it becomes
    // 1.
    target.id = static_cast<BYTE>(id >= 1 && id <= 255 ? id : 1);
    CString text;
    if (CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, kTransferKey, "Port", text))
        target.port = text.GetString();
    text.Empty();
    if (CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, kTransferKey, "Address", text))
        target.address = text.GetString();
    const DWORD socketPort = ReadDword(kTransferKey, "SocketPort", 0);
    // Zero stands for no port given, and CPanelReach::Reach then sets none.
    target.socketPort = socketPort < 65536 ? socketPort : 0;
    const DWORD timeout = ReadDword(kTransferKey, "Timeout", 10000);
    // In milliseconds, up to ten minutes. A value outside the range is replaced, not clamped: 5
    // gives 10000, not 10.
    target.timeout = timeout >= 10 && timeout <= 600000 ? static_cast<int>(timeout) : 10000;
    return target;
}

void SaveTransferTarget(const STransferTarget& target)
{
    // Empty texts are written too. An address left from an earlier target would make IsNetwork
    // true for a serial one.
    Registry::SetValues(HKEY_CURRENT_USER, kTransferKey,
                        {Dword("PanelId", static_cast<DWORD>(target.id)), Text("Port", target.port.c_str()),
                         Text("Address", target.address.c_str()),
                         Dword("SocketPort", static_cast<DWORD>(target.socketPort)),
                         Dword("Timeout", static_cast<DWORD>(target.timeout))});
}
