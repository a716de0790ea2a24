// Paths of a panel's prepared folder and of the installed protocol and runtime files.
#include "FerrydockPaths.h"

#include "registry/KSRegAccess.h"

#include <filesystem>

// Builds forward-slash paths, reads install folders from the registry and copies files, with a
// failed read or copy returned as false.
CString JoinPath(const char* folder, const char* name)
{
    CString path(folder ? folder : "");
    path.Replace('\\', '/');
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += "/";
    return path + name;
}

bool ReadLocation(const char* key, CString& location)
{
    return CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, key, kLocationValue, location) != 0;
}

bool CopyFileOver(const CString& from, const CString& to)
{
    std::error_code error;
    return std::filesystem::copy_file(std::filesystem::path(from.str()), std::filesystem::path(to.str()),
                                      std::filesystem::copy_options::overwrite_existing, error) &&
           !error;
}

CString PreparedPath(const CString& directory, const CString& file)
{
    // StartPrepare's names begin with a backslash, which would leave a second separator:
    // "\DB0001.zdb" in "C:\p" becomes "C:/p/DB0001.zdb".
    return JoinPath(directory, file.Left(1) == "\\" ? file.Mid(1) : file);
}
