// What the host window keeps in the current user's registry between runs: the
// recent projects, the window's placement and the last transfer target. No Qt here.
#pragma once

#include "PanelTransfer.h"

#include "afx/afx.h"

#include <vector>

// The recent projects, newest first, as "File1" ... under the host's key.
class CRecentProjects {
public:
    static constexpr int kMaxEntries = 4;

    void Load();
    void Save() const;
    // Puts the path first (an equal path already listed moves up).
    void Add(const char* path);
    void Remove(const char* path);
    const std::vector<CString>& Entries() const { return m_entries; }

private:
    std::vector<CString> m_entries;
};

// The main window's place on the screen; `valid` is false when none was kept.
struct SWindowPlacement {
    bool valid = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;

    static SWindowPlacement Load();
    void Save() const;
};

// The panel id and way of reaching it that the last transfer used.
STransferTarget LoadTransferTarget();
void SaveTransferTarget(const STransferTarget& target);
