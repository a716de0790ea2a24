// Module folders and bare module names.
#include "ModuleFolder.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

// Turns run-time locations and module names into paths. GetModuleFolder prefers a non-empty
// environment variable and otherwise builds on GetProgramFolder; GetBareModulePath then joins a
// folder with a checked name.
CString GetProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString(".");
    // readlink writes no terminating zero, so the length it returns has to bound the text.
    CString path(buffer, static_cast<int>(n));
    int slash = path.ReverseFind('/');
    return slash <= 0 ? CString("/") : path.Left(slash);
}

CString GetModuleFolder(const char* environmentVariable, const char* sibling)
{
    const char* env = std::getenv(environmentVariable);
    CString folder = (env && *env) ? CString(env) : GetProgramFolder() + "/../" + sibling;
    // The loop stops at one character, so "/" survives while "/opt/x//" becomes "/opt/x".
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

bool GetBareModulePath(const char* name, const CString& folder, const char* kind, CString& path, CString& error)
{
    CString bare(name ? name : "");
    // The suffix goes before the checks, so ".dll" alone is reported as empty.
    if (bare.GetLength() >= 4 && bare.Right(4).CompareNoCase(".dll") == 0)
        bare = bare.Left(bare.GetLength() - 4);
    if (bare.IsEmpty()) {
        error.Format("The %s name is empty", kind);
        return false;
    }
    if (bare.FindOneOf("/\\") >= 0 || bare.Find("..") >= 0 || bare[0] == '.') {
        error.Format("The %s name '%s' is not a bare library name", kind, name);
        return false;
    }
    path = folder + "/lib" + bare + ".so";
    return true;
}
