// CKSRegAccess: the general library's registry access as the suite calls it: values
// of the two roots, the serial ports and the registered protocol drivers.
#pragma once

#include "Registry.h"
#include "afx/Collections.h"
#include "afx/CString.h"
#include "toolmere/AutoPtr.h"

// One registered protocol, read from
// HKEY_LOCAL_MACHINE\Software\Kestrine Solutions\Vantrel\Protocols\<entry>.
struct SProtocolInfo {
    CString m_strEntry;     // the subkey name
    CString m_strName;      // value "Name", the display name
    DWORD m_dwProtocol = 0; // value "Enum", the protocol number
    CString m_strDLLName;   // value "DLLName", the driver's file name
};

class CKSRegAccess {
public:
    // Nonzero when the value exists with that type; `out` is untouched otherwise,
    // so callers preset their default.
    int GetKeyValue(HKEY root, const char* key, const char* value, CString& out);
    int GetKeyValue(HKEY root, const char* key, const char* value, DWORD* out);
    // Windows' unsigned long is 32 bits: callers that declare one get the same DWORD.
    int GetKeyValue(HKEY root, const char* key, const char* value, unsigned long* out);
    // Creates missing keys; FALSE when the file cannot be written or a name holds
    // control characters.
    BOOL SetKeyValue(HKEY root, const char* key, const char* value, const char* text);
    BOOL SetKeyValue(HKEY root, const char* key, const char* value, DWORD number);

    // The serial port names, "COM1" first (see Registry::PortDevicePath for what a
    // name means): every name registered under HARDWARE\DEVICEMAP\SERIALCOMM, plus
    // "COMn" for each real /dev/ttyS(n-1) of this machine that no entry already
    // names. FALSE when there is none.
    BOOL EnumeratePorts(CStringArray* ports);

    // Appends one record per registered protocol, in entry-name order, skipping
    // entries without "Enum" or "DLLName"; the caller owns the records (the list
    // deletes what it still holds). The int argument is accepted and not used.
    // False when the Protocols key does not exist.
    static bool EnumVantrelProtocols(CAuTypedPtrList<CPtrList, SProtocolInfo*>& list, int reserved);
    // Whether EnumVantrelProtocols would list any protocol. The answer is kept
    // while the registry file stays as it is, so that making many ports (each
    // asks) costs one enumeration rather than one each.
    static bool AnyVantrelProtocol();
    // One protocol by its entry name; false when it is not registered or lacks
    // "Enum" or "DLLName". A missing "Name" reads as the entry name.
    static bool ReadProtocolInfo(const char* entry, SProtocolInfo& info, int reserved);
    // The two files of a protocol, given by its number ("18") or its entry name:
    // the run-time module (value "DLL") and the driver file (value "DLLName").
    BOOL GetProtocolFiles(const char* protocol, CString* first, CString* second);
};

// Where the protocol registrations live below HKEY_LOCAL_MACHINE.
extern const char* const KS_PROTOCOLS_KEY;
