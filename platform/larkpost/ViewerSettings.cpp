// Reads the log viewer's address from the registry; the defaults stand in while
// the registry layer is absent from a build.
#include "ViewerSettings.h"

#ifdef KS_HAVE_REGISTRY
#include "registry/KSRegAccess.h"
#endif

LogViewerEndpoint ReadLogViewerEndpoint()
{
    LogViewerEndpoint endpoint;
    endpoint.host = "127.0.0.1";
#ifdef KS_HAVE_REGISTRY
    CKSRegAccess reg;
    DWORD port = 0;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", &port) && port > 0 && port < 65536)
        endpoint.port = port;
    CString host;
    if (reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "ViewerHost", host) && !host.IsEmpty())
        endpoint.host = host;
#endif
    return endpoint;
}
