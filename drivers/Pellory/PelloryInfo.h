// CPelloryInfo: the protocol information of the Tolvane controllers reached over
// Ethernet: the direct addresses of Tolvane4 and Tolvane6 (%MB8191, %QW1.7.03) with
// the larger blocks the network allows.
#pragma once

#include "drivers/common/DriverInfoBase.h"
#include "drivers/Tolvane/DirectAddress.h"

class CPelloryInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 2;

    CPelloryInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override { return table.Left(DirectAddress::kPrefixLength); }
    bool UpperCaseAddresses() const override { return true; }

private:
    CString m_TableNames[DirectAddress::kTableCount];
    CString m_TableDescriptions[DirectAddress::kTableCount];
};
