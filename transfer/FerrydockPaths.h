// Paths of a panel's prepared folder and of the installed protocol and runtime
// files, shared by the preparation and the folder's upkeep.
#pragma once

#include "afx/CString.h"

inline constexpr const char* kProtocolLocationKey = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location";
inline constexpr const char* kRuntimeLocationKey = "Software\\Kestrine Solutions\\Vantrel\\Runtime Location";
inline constexpr const char* kLocationValue = "Location";
// The folder of the runtime below its location that holds the local panel's files.
inline constexpr const char* kLocalPanelFolder = "10";

// folder + "/" + name, with the folder's "\" read as "/".
CString JoinPath(const char* folder, const char* name);
// The "Location" value of a key under HKEY_LOCAL_MACHINE; false when unreadable.
bool ReadLocation(const char* key, CString& location);
// Copies `from` over `to`; false when it could not be copied.
bool CopyFileOver(const CString& from, const CString& to);
// The full path of a prepared file from the folder and the "\\DB%04d.zdb" name
// that StartPrepare gives.
CString PreparedPath(const CString& directory, const CString& file);
