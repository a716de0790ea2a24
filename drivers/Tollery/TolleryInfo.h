// CTolleryInfo: the protocol information of the serial memory-key reader (device
// addresses 0 to F): key data "D00000", key data in log format "L00000", the write
// and read positions in the logged data "W", "R", two key control items "K00000"
// and "K00001", and the three-byte form of an address. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CTolleryInfo : public CTableDriverInfo {
public:
    CTolleryInfo();
};
