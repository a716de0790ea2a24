// Loading protocol driver libraries by their registered name. "Ossaret.dll" names
// libOssaret.so in the driver folder: $KS_DRIVER_DIR, else <program folder>/../drivers.
// Only bare names are taken, and libraries are always opened by absolute path, so
// nothing is ever picked up from the library search path.
#pragma once

#include "afx/afx.h"

// The folder drivers are loaded from (no trailing "/").
CString GetDriverFolder();

// The absolute path of a driver library; false with a reason for a name that is
// empty, holds a separator or "..", or starts with ".".
bool GetDriverLibraryPath(const char* dllName, CString& path, CString& error);

// Null when the name is refused or the library cannot be opened (the reason in
// `error` when given).
HINSTANCE LoadDriverLibrary(const char* dllName, CString* error = nullptr);
void* GetDriverProcAddress(HINSTANCE module, const char* symbol);
void FreeDriverLibrary(HINSTANCE module);
