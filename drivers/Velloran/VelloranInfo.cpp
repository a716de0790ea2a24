// The exports of the USS slave driver's library.
#include "VelloranInfo.h"

#include "drivers/common/OtherMakerProtocols.h"

KS_DRIVER_EXPORTS(CVelloranInfo, OtherMakerProtocol("Velloran.dll"))
