// CTarrowinInfo: the protocol information of a panel that another panel or a PC
// reads and writes: bits "B001" to "B800" and registers "R001" to "R500", the
// base's station addresses, and the three-byte form of an address.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class CTarrowinInfo : public CTableDriverInfo {
public:
    CTarrowinInfo();

    // 0 for a register, 1 for anything else, then the number after the letter low
    // byte first; the address is not checked.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
