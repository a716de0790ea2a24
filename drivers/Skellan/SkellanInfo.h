// CSkellanInfo: the protocol information of the Quarnet protocol over TCP: the plain
// four-area layout (HR00010) of model 1 and the Harlo controller's fourteen tables
// (%AQG5, %R9999), which the panel reads on the same four areas at fixed offsets.
#pragma once

#include "drivers/common/DriverInfoBase.h"

class CSkellanInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 2;
    static constexpr int kAreaCount = 4;
    static constexpr int kTableCount = 18;

    CSkellanInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // Four bytes: area code, number (low, high), 0. On the Harlo model the address is
    // parsed first (on the current model's tables) and the bytes are left as they were
    // when it does not parse.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;
    bool UpperCaseAddresses() const override { return true; }

private:
    // The Harlo table prefix an address starts with; empty with `error` set when none.
    CString HarloPrefix(const CString& address, CString& error);
    void CompressPlain(const CString& address, CByteArray& bytes);
    void CompressHarlo(const CString& address, CByteArray& bytes);
    bool TooShort(int prefixLength, CString& error);
    bool TableNotValid(const CString& prefix, CString& error);

    CString m_TableNames[kTableCount];
    CString m_TableDescriptions[kTableCount];
    CString m_Prefixes[kAreaCount];
};
