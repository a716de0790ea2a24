// CEbbridgeInfo: the protocol information of the tag reader (device addresses 0 to
// 51): 56 bytes of tag data "T00"-"T55", 113 bytes of string data "S000"-"S112",
// three control bytes "C0"-"C2" and the tag's unique identifier "N0", and the
// three-byte form of an address (table code, offset). The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CEbbridgeInfo : public CTableDriverInfo {
public:
    CEbbridgeInfo();
};
