// CEditorWindows: the host's side of the editor plug-in interface. It loads each
// editor by name once, gives every editor window its record, answers the editors'
// callback from the open project, hands the host's notices to the windows, stores
// the screen records it lent when an editor reports them saved, and asks about
// unsaved changes before a window goes.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"

#include <QPointer>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CEditorPluginLibrary;
class CHostMainWindow;
class CKSScreenRec;
class CMDIChildWnd;
class QMdiSubWindow;
class QObject;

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
    // False with the reason when no window opened. A screen or points view that is
    // open already is brought to the front instead: one window, one copy.
    bool Open(const SRequest& request, CString& problem);
    // Closes every editor window. The screen editors holding unsaved changes are
    // asked about first ("Save changes to ...?"), all before any window closes; the
    // point spreadsheet asks its own question as it closes. False when the person
    // cancelled or a save failed: the windows not closed keep their changes.
    bool CloseAll();
    // The same for the windows of one panel (a screen of it, or every window that
    // shows it when `screen` is empty).
    bool CloseEditorsOf(const CString& panel, const CString& screen);
    // The same for the windows whose request `which` takes.
    bool CloseEditorsWhere(const std::function<bool(const SRequest&)>& which);
    // The windows open and not closing.
    int Count() const;
    // The host's commands on the editor windows: save the active one (APPC_SAVE), or
    // every one; switch the active one between read-only and editable
    // (APPC_SETACCESS). False when there is no editor window to do it to, or (the
    // saves) when a save failed.
    bool SaveActive();
    bool SaveAll();
    bool SetActiveReadOnly(bool readOnly);
    bool IsActiveReadOnly() const;
    bool HasActive() const;
    // Whether an editor holds changes it has not saved (APPC_QUERYMODIFIED, and the
    // editors' own reports).
    bool AnyModified();
    // Before the project goes to a panel: each editor showing that panel and holding
    // unsaved changes is asked about. Yes saves it, No leaves its changes in the
    // window only; false when the person cancelled or a save failed.
    bool OfferToSave(const CString& panel);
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
    class CCloseGuard;
    static int HostCallback(int code, SAppNotice* notice);
    std::vector<SWindow*> OpenWindows() const;
    SWindow* FindOpen(const SRequest& request) const;
    bool AcceptsPanelTypes(const SRequest& request, CString& problem) const;
    SWindow* FindFrame(const QObject* frame) const;
    bool IsModified(SWindow& window);
    // APPC_SAVE to one window; true when it holds no unsaved changes afterwards.
    bool Save(SWindow& window);
    // "Save changes to ...?": false for Cancel, or for Yes when the save failed.
    bool AskToSave(SWindow& window);
    bool CloseWindows(const std::function<bool(const SWindow&)>& which);
    // The screen editor's record stored (APPN_SAVED), or its failure reported.
    void StoreScreen(SWindow& window);
    void Saved(SWindow& window);
    void SaveFailed(const std::vector<SWindow*>& windows, UINT code);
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
    std::unique_ptr<CCloseGuard> m_pGuard;
    // Save All: the screen editors that answered, stored together afterwards.
    std::vector<SWindow*>* m_pSaveBatch = nullptr;
};
