// Where the log viewer listens, as the senders find it: the viewer's registry key
// "SOFTWARE\Kestrine Solutions\Tracewell" under HKEY_LOCAL_MACHINE.
#pragma once

#include "afx/afx.h"

inline constexpr const char* kTracewellKey = "SOFTWARE\\Kestrine Solutions\\Tracewell";
inline constexpr DWORD kDefaultLogSocketNumber = 333;

struct LogViewerEndpoint {
    CString host;  // numeric IPv4 address
    DWORD port = kDefaultLogSocketNumber;
};

// `SocketNumber` (default 333) and `ViewerHost` (default the loopback address).
LogViewerEndpoint ReadLogViewerEndpoint();
