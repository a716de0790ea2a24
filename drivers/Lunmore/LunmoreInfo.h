// CLunmoreInfo: the protocol information of a device read as numbered 16-bit
// registers: holding registers "HR00001" and floating registers "FR00001" (word
// swapped, for floating point items), the base's station addresses, and the
// three-byte form of an address.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class CLunmoreInfo : public CTableDriverInfo {
public:
    CLunmoreInfo();

    // 1 for a floating register, 0 for anything else, then the number after the two
    // letters low byte first; the address is not checked.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
