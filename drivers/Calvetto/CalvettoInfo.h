// CCalvettoInfo: the protocol information of the serial command protocol of the
// temperature controllers: no models, station addresses 0 to 95 and one table of
// command codes written "C" and two hexadecimal digits (C01 to CA1).
#pragma once

#include "drivers/common/DriverInfoBase.h"

class CCalvettoInfo : public CDriverInfoBase {
public:
    CCalvettoInfo();

    // The controllers have no models: the list stays empty.
    void EnumeratePLCModels(CStringArray&) override {}
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // Two bytes: the command code, then 0. The model argument is not used.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString&) override { return "C"; }
    bool UpperCaseAddresses() const override { return true; }

private:
    CString m_strTableName;
    CString m_strTableDescription;
};
