// The test driver as a loadable library, with its factory export.
#include "../TestDriver.h"

extern "C" __attribute__((visibility("default"))) CProtocolInfo* ProtocolInfoClassFactory() { return new CTestDriverInfo; }
