// COssaretInfo: the protocol information of the ZEL inverter drives: five models,
// function-code tables addressed as one prefix letter and a two-digit number
// ("F07", "o29"), and the two-byte form of an address.
#pragma once

#include "drivers/common/DriverInfoBase.h"

class COssaretInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 5;
    static constexpr int kTableCount = 19;

    COssaretInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // Two bytes: the function-code group of the prefix on the given model (0 when
    // the model has no such table), then the number after it. The current model
    // stays as it is and the address is not validated.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override { return table.Left(1); }

private:
    // The table of a prefix letter on a model; -1 when the model has none.
    static int TableIndexOnModel(char prefix, int model);

    CString m_TableNames[kTableCount];
    CString m_TableDescriptions[kTableCount];
};
