// CScrivelInfo: the protocol information of a data source that is a text file: the
// models "CSV File" and "XML File", numbered data elements ("D0100"), on CSV files
// also times of two or three fields ("t0012", "T0012"), the schedule bits that are
// true when such a time is now ("s", "S") and the control word "X0". The letters
// are case-sensitive: "t" and "T" name different tables. Every address packs to 259
// bytes that carry the data file of CScrivelProperties. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/ScrivelProperties.h"

class KS_DRIVER_CLASS_EXPORT CScrivelInfo : public CTableDriverInfo {
public:
    static constexpr int kFormLength = 259;

    CScrivelInfo();

    void ModelChangeWarnings() override;
    // An index of 0 (as old settings may hold it) becomes 1; an index outside the
    // models builds no table.
    void TableInfo() override;
    // Table code, the offset low byte first, the data file (at most 255 characters)
    // and zeros to 259 bytes; an address the driver refuses leaves the bytes alone.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CScrivelProperties* GetScrivelProperties() { return &m_ScrivelProperties; }

protected:
    void TableInfoCSV();
    void TableInfoXML();

private:
    CScrivelProperties m_ScrivelProperties;
};
