// The log viewer's settings under "SOFTWARE\Kestrine Solutions\Tracewell" (local machine).
#pragma once

#include "afx/afx.h"

struct TracewellSettings {
    DWORD socketNumber = 333;         // `SocketNumber`: TCP port of the listening socket
    CString logFileDir = ".";         // `LogFileDir`: folder of the daily log files
    CString listenAddress = "127.0.0.1";  // `ListenAddress`: "0.0.0.0" listens on every address
};

// Reads the settings; `SocketNumber` and `LogFileDir` are written back when absent.
TracewellSettings LoadTracewellSettings();
