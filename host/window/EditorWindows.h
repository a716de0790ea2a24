// CEditorWindows: the host's side of the editor plug-in interface. It loads each
// editor by name once, gives every editor window its record, answers the editors'
// callback from the open project and hands the host's notices to the windows.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CEditorPluginLibrary;
class CHostMainWindow;
class CKSScreenRec;
class CMDIChildWnd;
class QMdiSubWindow;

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

    explicit CEditorWindows(CHostMainWindow& host);
    ~CEditorWindows();
    CEditorWindows(const CEditorWindows&) = delete;
    CEditorWindows& operator=(const CEditorWindows&) = delete;

    // The editor's module name: "Gridella", "Vistrel", "Plainvale".
    static const char* PluginName(EKind kind);
    // False with the reason when no window opened.
    bool Open(const SRequest& request, CString& problem);
    // Closes every editor window; each may refuse (its unsaved changes kept). False
    // when one is still open.
    bool CloseAll();
    // The windows open and not closing.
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
    // "MICREATECHILD": creates the frame's window in the host's MDI area.
    LRESULT OnCreateChild(WPARAM wParam, LPARAM lParam);

    // The host's notices to the window of a sub-window (the active one when null);
    // false when it is no editor window.
    bool Notify(int code, LPARAM param, QMdiSubWindow* window = nullptr);
    // To every open window.
    void NotifyAll(int code, LPARAM param);

    // Every callback as "<code name> <in> -> <answer>", oldest first.
    const std::vector<std::string>& CallbackLog() const { return m_log; }

private:
    struct SWindow;
    static int HostCallback(int code, SAppNotice* notice);
    int Answer(SWindow& window, int code, void* payload);
    SWindow* Find(QMdiSubWindow* subWindow) const;
    CEditorPluginLibrary* Plugin(const char* name, CString& problem);
    bool FillRecord(const SRequest& request, SWindow& window, CString& problem);
    void Forget(SWindow* window);
    void Retitle(SWindow& window);

    CHostMainWindow& m_host;
    std::map<std::string, std::unique_ptr<CEditorPluginLibrary>> m_plugins;
    std::vector<std::unique_ptr<SWindow>> m_windows;
    DWORD m_dwNextSheetKey = 1;
    std::vector<std::string> m_log;
};
