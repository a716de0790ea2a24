// A protocol driver loaded by its registered file name for a test, freed with its
// library when the pointer goes.
#pragma once

#include "protocolinfo/ProtocolInfo.h"

#include <cstdlib>
#include <memory>

namespace driver_test {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

// Run by hand a test program finds the build's drivers; CTest sets the folder.
inline DriverPtr LoadDriver(const char* dllName)
{
    setenv("KS_DRIVER_DIR", KS_TEST_DRIVER_DIR, 0);
    CString name(dllName);
    return DriverPtr(CProtocolInfo::CreateProtocolInfo(&name));
}

}  // namespace driver_test
