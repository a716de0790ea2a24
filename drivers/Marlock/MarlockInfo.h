// CMarlockInfo: the protocol information of the node box: one table of 256 data
// words addressed "D000" to "D255", the only device address "0", and the one-byte
// form of an address. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CMarlockInfo : public CTableDriverInfo {
public:
    CMarlockInfo();

    // One byte: the word number after the "D", 0 for any other address.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
