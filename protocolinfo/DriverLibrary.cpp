// Driver libraries through dlopen, by absolute path only.
#include "DriverLibrary.h"

#include "toolmere/ModuleFolder.h"

#include <dlfcn.h>

// Turns a registered driver name into an absolute path, opens it with dlopen and looks up its
// symbols.
CString GetDriverFolder() { return GetModuleFolder("KS_DRIVER_DIR", "drivers"); }

bool GetDriverLibraryPath(const char* dllName, CString& path, CString& error)
{
    return GetBareModulePath(dllName, GetDriverFolder(), "driver", path, error);
}

HINSTANCE LoadDriverLibrary(const char* dllName, CString* error)
{
    CString path;
    CString reason;
    if (!GetDriverLibraryPath(dllName, path, reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    // RTLD_NOW makes a driver with unresolved functions fail here, not at a later call. RTLD_LOCAL
    // keeps its symbols from serving libraries loaded afterwards.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* why = dlerror();
        *error = why ? CString(why) : CString("cannot open ") + path;
    }
    return handle;
}

// The null test matters: glibc takes a null handle as RTLD_DEFAULT and would search the whole
// program.
void* GetDriverProcAddress(HINSTANCE module, const char* symbol) { return module ? dlsym(module, symbol) : nullptr; }

void FreeDriverLibrary(HINSTANCE module)
{
    if (module)
        dlclose(module);
}
