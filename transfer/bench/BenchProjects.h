// What the transfer benchmarks share: a registry of their own with the sample
// project's protocols registered, and temporary folders.
#pragma once

#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string BenchFolder(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data());
}

// Points KS_REGISTRY_DIR at `folder`/registry and registers the sample's protocols there.
inline void RegisterSampleProtocols(const std::string& folder)
{
    setenv("KS_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    std::filesystem::create_directories(folder + "/registry");
    for (const SSampleProtocol& p : SampleProtocols()) {
        const CString key = CString("Software\\Kestrine Solutions\\Vantrel\\Protocols\\") + p.entry;
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", p.number);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", p.dllName);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Name", p.name);
    }
}
