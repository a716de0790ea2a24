// CHollinInfo: the protocol information of the compact PLCs over PPI: the CPU types
// as models, each with its ranges of inputs, outputs, internal, special and variable
// memory, counters and timers with their status bits ("V0100", "SM005", "CS012"),
// stations 0 to 128, and four bytes per address, the last the panel address of
// CHollinProperties. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/PlcProperties.h"

class KS_DRIVER_CLASS_EXPORT CHollinInfo : public CTableDriverInfo {
public:
    static constexpr int kModelCount = 8;
    static constexpr int kFormLength = 4;

    CHollinInfo();

    // 2 where some range of the model being left is not covered by the chosen one.
    void ModelChangeWarnings() override;
    // Area code, offset low byte first, the panel address; an address of no known
    // area packs area 0, offset 0.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CHollinProperties* GetHollinProperties() { return &m_HollinProperties; }

protected:
    // "S" needs "M"; "C" and "T" followed by "S" are the status bits.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;

private:
    CHollinProperties m_HollinProperties;
};
