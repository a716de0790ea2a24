// Protocol registration of a driver library.
#include "DriverRegistration.h"

#include "registry/KSRegAccess.h"

// Writes a driver's protocol rows into the registry, each under two keys: one below the suite's
// Protocols key and one below the OPC server's. RegisterDriverProtocols walks the rows in order
// with one shared registry accessor and hands each to RegisterEntry. No write's result is looked
// at, and an empty span writes nothing and still returns 0.
const char* const KS_OPC_PROTOCOLS_KEY = "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols";

namespace {

void RegisterEntry(CKSRegAccess& reg, const SDriverProtocolEntry& e)
{
    // Values are written in this order so that the files read as the suite lists them.
    CString key;
    key.Format("%s\\%s", KS_PROTOCOLS_KEY, e.entry);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLL", e.dll);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", e.dllName);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Name", e.name);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", e.number);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Type", e.type);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Style", e.style);

    CString opcKey;
    opcKey.Format("%s\\%s", KS_OPC_PROTOCOLS_KEY, e.opcEntry);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "DLL", e.dll);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "DLLName", e.dllName);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Help", "");
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Name", e.opcName);
    // The value's data is empty, so its presence alone carries the flag; a row without writeTest
    // skips the write altogether.
    if (e.writeTest)
        reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Test", "");
    // DWORD{1} passes the number with the same type as e.number below.
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Wrapped", DWORD{1});
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Enum", e.number);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Type", e.type);
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, opcKey, "Style", e.style);
}

}  // namespace

int RegisterDriverProtocols(std::span<const SDriverProtocolEntry> entries)
{
    CKSRegAccess reg;
    for (const auto& e : entries)
        RegisterEntry(reg, e);
    return 0;
}
