// CVelloranInfo: the USS drive protocol with the panel in the slave role.
#pragma once

#include "UssDriverInfo.h"

class CVelloranInfo : public CUssDriverInfo {
public:
    CVelloranInfo() : CUssDriverInfo(UssRole::Slave) {}
};
