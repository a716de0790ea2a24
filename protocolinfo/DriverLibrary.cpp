// Driver libraries through dlopen, by absolute path only.
#include "DriverLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

CString ProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString(".");
    CString path(buffer, static_cast<int>(n));
    int slash = path.ReverseFind('/');
    return slash <= 0 ? CString("/") : path.Left(slash);
}

bool EndsWithNoCase(const CString& text, const char* suffix)
{
    CString tail(suffix);
    return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

}  // namespace

CString GetDriverFolder()
{
    const char* env = std::getenv("KS_DRIVER_DIR");
    CString folder = (env && *env) ? CString(env) : ProgramFolder() + "/../drivers";
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

bool GetDriverLibraryPath(const char* dllName, CString& path, CString& error)
{
    CString name(dllName);
    if (EndsWithNoCase(name, ".dll"))
        name = name.Left(name.GetLength() - 4);
    if (name.IsEmpty()) {
        error = "The driver name is empty";
        return false;
    }
    if (name.FindOneOf("/\\") >= 0 || name.Find("..") >= 0 || name[0] == '.') {
        error.Format("The driver name '%s' is not a bare library name", dllName);
        return false;
    }
    path = GetDriverFolder() + "/lib" + name + ".so";
    return true;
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
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* why = dlerror();
        *error = why ? CString(why) : CString("cannot open ") + path;
    }
    return handle;
}

void* GetDriverProcAddress(HINSTANCE module, const char* symbol) { return module ? dlsym(module, symbol) : nullptr; }

void FreeDriverLibrary(HINSTANCE module)
{
    if (module)
        dlclose(module);
}
