// CTiberlyInfo: the protocol information of the host-link PLCs: the models "Single
// Link Device" and "Multi Link Device" with the same eleven memory areas, written
// as two letters ("DM00100") or, for the timer and counter values, "TCP00005";
// stations 0 to 99. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CTiberlyInfo : public CTableDriverInfo {
public:
    CTiberlyInfo();

    // A 2 x 2 matrix of zeros: the models share every table. The constructor does
    // not fill it; a caller that wants the matrix asks for it.
    void ModelChangeWarnings() override;
    // Three bytes: the area code of the prefix (0 for an unknown one) and the number
    // of the at most five characters after it, low byte first; not checked first.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    // "TC" followed by "P" is the timer and counter value table.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
};
