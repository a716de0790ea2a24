// CEditorWindows: the host's side of the editor plug-in interface. It loads an
// editor by name, gives each editor window its record, answers the editors'
// callback and hands the host's notices to them.
#pragma once

#include "afx/afx.h"

class CHostMainWindow;

class CEditorWindows {
public:
    enum class EKind { Points, TextScreen, GraphicScreen };
    // What one editor window edits.
    struct SRequest {
        EKind kind = EKind::Points;
        CString panel;   // empty: every panel (points only)
        CString screen;  // screens only
        int screenType = -1;
    };

    explicit CEditorWindows(CHostMainWindow& host) : m_host(host) {}
    ~CEditorWindows();
    CEditorWindows(const CEditorWindows&) = delete;
    CEditorWindows& operator=(const CEditorWindows&) = delete;

    // The editor's module name: "Gridella", "Vistrel", "Plainvale".
    static const char* PluginName(EKind kind);
    // False with the reason when no window opened.
    bool Open(const SRequest& request, CString& problem);
    // Closes every editor window; each may refuse (unsaved changes kept). False
    // when one is still open.
    bool CloseAll();
    int Count() const;
    // The host's commands on the editor windows: save the active one (APPC_SAVE), or
    // every one; switch the active one between read-only and editable
    // (APPC_SETACCESS). False when there is no editor window to do it to.
    bool SaveActive();
    void SaveAll();
    bool SetActiveReadOnly(bool readOnly);
    bool IsActiveReadOnly() const;
    // Whether an editor holds changes it has not saved (APPC_QUERYMODIFIED, and the
    // editors' own reports).
    bool AnyModified();
    // "MICREATECHILD".
    LRESULT OnCreateChild(WPARAM wParam, LPARAM lParam);

private:
    CHostMainWindow& m_host;
};
