// A protocol driver loaded by name for a database test, freed with its library.
#pragma once

#include "protocolinfo/ProtocolInfo.h"

#include <memory>

namespace dbtest {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

inline DriverPtr LoadDriver(const char* dllName)
{
    CString name(dllName);
    return DriverPtr(CProtocolInfo::CreateProtocolInfo(&name));
}

}  // namespace dbtest
