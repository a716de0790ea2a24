// The two exports of every driver library: DllRegisterServer, which writes the
// driver's protocol entries into the registry, and ProtocolInfoClassFactory, which
// makes the driver object. A driver states its entries and class once:
//
//   KS_DRIVER_EXPORTS(COssaretInfo, kOssaretProtocols)
#pragma once

#include "afx/afx.h"
#include "protocolinfo/ProtocolInfo.h"

#include <new>
#include <span>

// One protocol that the library serves, as registered under both keys.
struct SDriverProtocolEntry {
    const char* entry;      // subkey below the suite's Protocols key
    const char* opcEntry;   // subkey below the OPC server's Protocols key
    const char* dll;        // the panel-side module of the protocol (a name only)
    const char* dllName;    // this driver's file name, by which the tools load it
    const char* name;       // display name under the suite's key
    const char* opcName;    // display name under the OPC server's key
    DWORD number;           // the protocol number
    const char* type;       // "Serial", "NetSerial", "Network" or "Simulation"
    const char* style;      // "Master" or "Slave"
    bool writeTest;         // whether the OPC entry carries the empty "Test" value
};

extern const char* const KS_OPC_PROTOCOLS_KEY;

// Writes every entry under HKEY_LOCAL_MACHINE; returns 0 whatever the writes did.
int RegisterDriverProtocols(std::span<const SDriverProtocolEntry> entries);

// The factory's body: null when memory runs out; an exception of the constructor
// frees the memory and passes on.
template <class TDriver>
CProtocolInfo* CreateDriverObject()
{
    return new (std::nothrow) TDriver;
}

#define KS_DRIVER_EXPORTS(DriverClass, entries)                                                            \
    extern "C" __attribute__((visibility("default"))) int DllRegisterServer()                             \
    {                                                                                                      \
        return RegisterDriverProtocols(entries);                                                           \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) CProtocolInfo* ProtocolInfoClassFactory()          \
    {                                                                                                      \
        return CreateDriverObject<DriverClass>();                                                          \
    }
