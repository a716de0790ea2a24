// CDunmarrowInfo: the protocol information of the small serial modules (device
// addresses 0 to 9): each has one data byte "D0" and one diagnostics byte "V0",
// both read-only, and the two-byte form of an address.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class CDunmarrowInfo : public CTableDriverInfo {
public:
    CDunmarrowInfo();

    void ModelChangeWarnings() override;
    // 1 for the diagnostics byte, 0 for anything else, then the digit after the
    // letter; the address is not checked.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
