// The exports of the USS master driver's library.
#include "CastimerInfo.h"

#include "drivers/common/OtherMakerProtocols.h"

KS_DRIVER_EXPORTS(CCastimerInfo, OtherMakerProtocol("Castimer.dll"))
