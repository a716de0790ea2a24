// File and folder helpers of the general library: file times, counting and listing
// files by pattern, the current folder, and the text of the last system error.
#pragma once

#include "afx/CTime.h"
#include "afx/Collections.h"
#include "afx/CString.h"

enum class ETimeType { Creation, LastAccess, LastWrite };

// One time of a file; false (and `time` untouched) when the file does not exist.
// Creation is the file's birth time where the file system records one, else its
// last status change.
bool GetFileTime(FILETIME& time, const char* path, ETimeType type);

// Files matching a pattern such as "folder/*.idx" ("\" counts as "/"). The name
// part matches without regard to case, as on Windows; only regular files count.
int CountFiles(const char* pattern);
// The same files as full paths, sorted by name without regard to case, so that a
// listing never depends on the file system's order.
int FindFiles(const char* pattern, CStringArray& paths);

// The current folder, without a trailing "/".
CString GetCurrentDirectoryAsCString();
// The folder part of a path including its last separator ("/" or "\"):
// "/opt/ks/Shiploft" gives "/opt/ks/"; a bare name gives "".
CString GetPathFromFullPath(const char* path);

// Now, as a FILETIME.
FILETIME GetCurrentFileTime();
void GetCurrentFileTime(FILETIME& time);

// The text of the calling thread's last system error (errno).
CString GetLastErrorMessage();

// What lies at a path (links followed), found without throwing. Missing: nothing
// is there (nor can be: a file stands where a folder would). Unknown: the path
// cannot be looked at (a loop of links, a folder without permission, a name too
// long); `problem` then says so in one line.
enum class EPathKind { Missing, File, Folder, Other, Unknown };
EPathKind LookAtPath(const char* path, CString& problem);
// "cannot look at '<path>': <the system's reason>"
CString CannotLookAtText(const char* path, int error);
