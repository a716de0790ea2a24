// Editor plug-in modules: lib<Name>.so from the plug-in folder, found by bare name
// only, with their two exports.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"

// KS_PLUGIN_DIR when set, else the plugins/ folder beside the program's bin/.
CString GetPluginFolder();
// The module path of a plug-in name ("Gridella", also "Gridella.dll"); false with the
// reason when the name is not a bare library name.
bool GetPluginLibraryPath(const char* name, CString& path, CString& error);

class CEditorPluginLibrary {
public:
    CEditorPluginLibrary() = default;
    // Unloads: every window of the plug-in must be closed by then.
    ~CEditorPluginLibrary();
    CEditorPluginLibrary(const CEditorPluginLibrary&) = delete;
    CEditorPluginLibrary& operator=(const CEditorPluginLibrary&) = delete;

    // Loads the module and looks up both exports; false with the reason otherwise
    // (nothing stays loaded then).
    bool Load(const char* name, CString* error = nullptr);
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }
    const CString& GetName() const { return m_name; }

    // Null when not loaded.
    CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                  AppNotifyCallback callback) const;
    void NotifyApp(int code, LPARAM param, CZELSimple* record) const;

private:
    void* m_module = nullptr;
    CString m_name;
    CreateAppWindowFn m_create = nullptr;
    NotifyAppFn m_notify = nullptr;
};
