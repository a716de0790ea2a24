// CWendleInfo: the protocol information of the serial I/O modules: 17 module types
// as models, each with one or two of the tables of digital data ("D0"), analog
// channels ("A0" to "A7") and floating analog data ("F0"), stations "00" to "FF".
// The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CWendleInfo : public CTableDriverInfo {
public:
    static constexpr int kModelCount = 17;

    CWendleInfo();

    // 0 between types with the same tables, 4 when they share some, 8 when none.
    void ModelChangeWarnings() override;
    // Three bytes: the table code of the first letter (0 for any other) and the
    // value of the second character, low byte first.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
