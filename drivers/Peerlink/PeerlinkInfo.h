// CPeerlinkInfo: the protocol information of a panel that reads and writes another
// panel or a PC: coils, inputs, holding and input registers numbered from 1
// ("CL00001", "IR65535"), the base's station addresses, and the three-byte form.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class CPeerlinkInfo : public CTableDriverInfo {
public:
    CPeerlinkInfo();

    // The code of the two letters (0 when they name no table), then the number
    // after them low byte first; the address is not checked.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
