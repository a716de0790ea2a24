// A library whose driver factory fails with an error other than running out of memory.
#include <stdexcept>

class CProtocolInfo;

extern "C" __attribute__((visibility("default"))) CProtocolInfo* ProtocolInfoClassFactory()
{
    throw std::runtime_error("the device table is damaged");
}
