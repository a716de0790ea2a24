// CCastimerInfo: the USS drive protocol with the panel in the master role.
#pragma once

#include "drivers/Velloran/UssDriverInfo.h"

class CCastimerInfo : public CUssDriverInfo {
public:
    CCastimerInfo() : CUssDriverInfo(UssRole::Master) {}
};
