// CAmbreyInfo: the protocol information of the compact controllers: twelve tables
// of inputs, outputs, flags, registers, timers and counters ("E012", "M0100",
// "TA012", "ZW255"), the only device address "0", and the three-byte form. The
// whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"

class KS_DRIVER_CLASS_EXPORT CAmbreyInfo : public CTableDriverInfo {
public:
    CAmbreyInfo();

    // Table code and the number after the prefix, read as written and not checked;
    // a prefix the driver does not know gives code 0 and number 0.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    // "T" and "Z" stand alone or before a digit; with one of their second letters
    // they name a timer or counter word table.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;

private:
    // The table row an address begins with and the length of its prefix; null with
    // the length of the letters that name no table.
    const SDriverTable* Match(const CString& text, int& prefixLength) const;
};
