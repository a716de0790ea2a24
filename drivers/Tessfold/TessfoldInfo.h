// CTessfoldInfo: the protocol information of the FX PLCs on their programming port:
// the models FX0N, FX0S, FX1N and FX2N, each with its own relay and register tables
// (inputs and outputs in octal, "X017"; relays, states, timers, counters and data
// registers in decimal, "M0600", "TN005", "D8010"), M, S and D tables chosen by the
// number in the address, the only device address "0", and five bytes per address
// that carry the station and PC numbers of CMitsubishiProperties. The whole class
// is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/PlcProperties.h"

class KS_DRIVER_CLASS_EXPORT CTessfoldInfo : public CTableDriverInfo {
public:
    static constexpr int kFormLength = 5;

    CTessfoldInfo();

    // 6 for every change between two different models.
    void ModelChangeWarnings() override;
    // Area code, offset low byte first, the PC number and the station number;
    // an address of no known area packs area 0, offset 0.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CMitsubishiProperties* GetMitsubishiProperties() { return &m_MitsubishiProperties; }

protected:
    // The letter, and for M, S and D the number after it, choose the table.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;

private:
    // The name of the M, S or D table whose range holds `number`; empty when none.
    CString TableOfNumber(char letter, long number) const;

    CMitsubishiProperties m_MitsubishiProperties;
};
