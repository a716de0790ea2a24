// CCadwellInfo: the protocol information of the PLC series: external inputs and
// outputs and internal memory as bits, bytes and words ("X012", "BY200", "WM999"),
// timer and counter contacts, values and presets, the only device address "0", and
// the three-byte form of a checked address. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CCadwellInfo : public CTableDriverInfo {
public:
    CCadwellInfo();

    // Table code and offset of an address the driver accepts; the bytes stay as
    // they were for one it refuses.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    // "B" and "W" take "X", "Y" or "M"; "T" takes "C", "V" or "P".
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
};
