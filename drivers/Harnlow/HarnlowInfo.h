// CHarnlowInfo: the protocol information of a drive: its parameter menus 1 to 20 as
// twenty tables, a parameter written as two menu digits and two parameter digits
// ("1005" is parameter 5 of menu 10), the drive's read-only parameters, and a
// station written group "." unit ("1.5"). The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CHarnlowInfo : public CTableDriverInfo {
public:
    CHarnlowInfo();

    // The unit digit, with the group digit and its "." as the more significant part.
    void DeviceAddressInfo() override;
    // Two bytes: the menu number (0 when the first two characters name none) and
    // the number of the last two characters.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;
};
