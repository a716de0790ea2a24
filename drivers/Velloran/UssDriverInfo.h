// CUssDriverInfo: what the USS drive drivers of both roles share: the drive
// parameters "P000" to "P999" and the four process words of a telegram ("STW0",
// "ZSW0", "HSW1", "HIW1"), device addresses 0 to 31, and the three-byte form of an
// address. The roles differ only in which process words the panel may not write:
// a slave panel only reads what the master sends it, a master only reads what the
// drive answers.
#pragma once

#include "drivers/common/TableDriverInfo.h"

enum class UssRole { Slave, Master };

// The byte form is the usual one: table code, then the offset low byte first; an
// address the driver refuses leaves the bytes as they were.
class CUssDriverInfo : public CTableDriverInfo {
protected:
    explicit CUssDriverInfo(UssRole role);
};
