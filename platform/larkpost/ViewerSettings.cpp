// Reads the log viewer's address from the registry.
#include "ViewerSettings.h"

#include "registry/KSRegAccess.h"

// Starts from the loopback host and default port; each registry value replaces its own default
// only if usable: a port from 1 to 65535, a non-empty host.
LogViewerEndpoint ReadLogViewerEndpoint()
{
    LogViewerEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    CKSRegAccess reg;
    DWORD port = 0;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", &port) && port > 0 && port < 65536)
        endpoint.port = port;
    CString host;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "ViewerHost", host) && !host.IsEmpty())
        endpoint.host = host;
    return endpoint;
}
