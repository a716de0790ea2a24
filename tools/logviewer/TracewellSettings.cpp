// Reads and completes the log viewer's registry settings.
#include "TracewellSettings.h"

#include "larkpost/ViewerSettings.h"

#include "registry/KSRegAccess.h"

// Starts from the struct's defaults and replaces each one for which the registry holds a usable
// value. An unusable SocketNumber or LogFileDir is overwritten with its default, while
// ListenAddress is only read.
TracewellSettings LoadTracewellSettings()
{
    TracewellSettings settings;
    CKSRegAccess reg;
    DWORD port = 0;
    // 65535 is still taken; 65536 counts as unusable, so 333 is used and stored.
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", &port) && port < 65536)
        settings.socketNumber = port;
    else
        reg.SetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", settings.socketNumber);
    CString folder;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "LogFileDir", folder) && !folder.IsEmpty())
        settings.logFileDir = folder;
    else
        reg.SetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "LogFileDir", settings.logFileDir.GetString());
    CString address;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "ListenAddress", address) && !address.IsEmpty())
        settings.listenAddress = address;
    return settings;
}
