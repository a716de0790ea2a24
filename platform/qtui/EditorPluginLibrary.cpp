// Loading editor plug-ins by bare name from the plug-in folder.
#include "EditorPluginLibrary.h"

#include "toolmere/ModuleFolder.h"

#include <dlfcn.h>

// Turns a bare plug-in name into a loaded module with its two entry points. Load resolves the
// path, opens the module and checks both exports before storing anything, so the members are
// either all set or all clear. CreateAppWindow and NotifyApp then call through the stored pointers
// and do nothing when those are null.
CString GetPluginFolder() { return GetModuleFolder("KS_PLUGIN_DIR", "plugins"); }

bool GetPluginLibraryPath(const char* name, CString& path, CString& error)
{
    return GetBareModulePath(name, GetPluginFolder(), "plug-in", path, error);
}

CEditorPluginLibrary::~CEditorPluginLibrary() { Unload(); }

bool CEditorPluginLibrary::Load(const char* name, CString* error)
{
    // The previous module goes first, even if the new one then fails to load, so its windows must
    // already be closed.
    Unload();
    CString path;
    CString reason;
    if (!GetPluginLibraryPath(name, path, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols out of the lookups of modules loaded later.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (error) {
            const char* why = dlerror();
            *error = why ? CString(why) : CString("cannot open ") + path;
        }
        return false;
    }
    auto create = reinterpret_cast<CreateAppWindowFn>(dlsym(module, kCreateAppWindowExport));
    auto notify = reinterpret_cast<NotifyAppFn>(dlsym(module, kNotifyAppExport));
    if (!create || !notify) {
        if (error)
            error->Format("The plug-in '%s' does not export %s", path.GetString(),
                          create ? kNotifyAppExport : kCreateAppWindowExport);
        // Closed directly, because m_module is not set yet and Unload would not see this handle.
        dlclose(module);
        return false;
    }
    m_module = module;
    m_name = name;
    m_create = create;
    m_notify = notify;
    return true;
}

void CEditorPluginLibrary::Unload()
{
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
    m_create = nullptr;
    m_notify = nullptr;
    m_name.Empty();
}

CMDIChildWnd* CEditorPluginLibrary::CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                                    AppNotifyCallback callback) const
{
    return m_create ? m_create(hostContext, record, userData, callback, 0) : nullptr;
}

void CEditorPluginLibrary::NotifyApp(int code, LPARAM param, CZELSimple* record) const
{
    if (m_notify)
        m_notify(code, param, record);
}
