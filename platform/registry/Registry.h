// The registry stand-in: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each kept in one
// REGEDIT4 text file ("HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg") in the
// folder named by KS_REGISTRY_DIR, else $XDG_CONFIG_HOME/kestrine (~/.config/kestrine).
//
// Keys are paths with "\" separators below a root; key and value names compare
// without regard to case and keep the case they were first written with. Every
// write re-reads the file under an advisory lock, applies the change and renames a
// synced temporary file over it, so concurrent writers never lose each other's
// values and a crash never leaves half a file. Reads reload a file that another
// process has replaced.
#pragma once

#include "afx/Collections.h"
#include "afx/CString.h"

#include <functional>
#include <vector>

using HKEY = struct HKEY__*;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_CURRENT_USER;

namespace Registry {

enum class ValueKind { String, Dword, Other };

struct ValueInfo {
    CString name;      // empty for the key's default value ("@")
    ValueKind kind = ValueKind::Other;
    CString text;      // String: the text; Other: the data as written after "="
    DWORD number = 0;  // Dword
};

// Keys nest at most this many levels below their root. A file's section deeper
// than that is left out (kept in the file as it stands, and logged), and writes
// below it are refused: a key thousands of levels deep would cost every program
// that reads the file time and memory that grow with the square of its depth.
constexpr size_t kMaxKeyDepth = 512;
// A key's name holds at most 255 characters, as on Windows, and its whole path
// below the root at most 4,096: a file lists every key with its whole path, so a
// chain of deep keys with long names made the file, and every start that reads
// it, grow with the square of the chain (510 levels of 200 characters: 26 MB).
// Keys beyond either bound are left out and refused as the deep ones are.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyPathLength = 4096;

// Where the registry's own log lines go (a key left out of a file); standard
// error until the logging library installs itself. Null puts standard error back.
void SetLogSink(std::function<void(const char* line)> sink);

// The folder of the two files, without a trailing "/".
CString Folder();
// The file of a root; empty for anything but the two roots.
CString FilePath(HKEY root);
// A token of a root's file as it stands now (its path, identity, size and time):
// while the token stays the same, so does everything read from that root.
CString FileState(HKEY root);
// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER"; null for anything else.
const char* RootName(HKEY root);

// Reads: false (and `out` untouched) when the key or value is missing or of another kind.
bool GetString(HKEY root, const char* key, const char* value, CString& out);
bool GetDword(HKEY root, const char* key, const char* value, DWORD& out);

// Writes create the key and its parents. Names holding control characters are
// refused; a text holding line breaks is stored in the hex(1) form, so that no
// value can break the file's lines.
bool SetString(HKEY root, const char* key, const char* value, const char* text);
bool SetDword(HKEY root, const char* key, const char* value, DWORD number);
bool CreateKey(HKEY root, const char* key);
// Several values of one key (each named by its `name`) set and the `deleted` names
// removed in one change of the file, which is rewritten only when something differs
// from what it holds; a settings group costs one synced write, not one per value.
bool SetValues(HKEY root, const char* key, const std::vector<ValueInfo>& values,
               const std::vector<CString>& deleted = {});

// Told of every value write (SetString, SetDword) with what was meant and whether it
// reached the file; a registration tool reads each one back. Null stops it.
using WriteObserver = std::function<void(HKEY root, const CString& key, const CString& value,
                                         const ValueInfo& info, bool written)>;
void ObserveWrites(WriteObserver observer);

bool KeyExists(HKEY root, const char* key);
// The names of the direct subkeys, sorted without regard to case (as Windows lists
// them); false when the key does not exist. "" is the root itself.
bool ListSubKeys(HKEY root, const char* key, CStringArray& names);
// The value names of a key in the order they were first written.
bool ListValues(HKEY root, const char* key, CStringArray& names);
bool ReadValues(HKEY root, const char* key, std::vector<ValueInfo>& values);

// False when there was nothing to delete.
bool DeleteValue(HKEY root, const char* key, const char* value);
// Deletes the key with all its subkeys and values.
bool DeleteKey(HKEY root, const char* key);

// Serial ports. HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM maps device paths
// to port names ("/dev/ttyUSB0"="COM3"); a "COMn" without an entry is /dev/ttyS(n-1).
extern const char* const kSerialCommKey;
// The device path of a port name; empty when the name is neither registered nor "COMn".
CString PortDevicePath(const char* portName);

}  // namespace Registry
