// CPrestorInfo: the protocol information of a device with numbered data tables:
// twelve tables written "T" + two digits + ":" and the entry ("T05:12", "T11:240"),
// device addresses 1 to 255, and the three-byte form. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CPrestorInfo : public CTableDriverInfo {
public:
    CPrestorInfo();

    // Table code and the number of the at most three characters after the prefix,
    // read as written; four characters that are no prefix give code 0 and number 0.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
