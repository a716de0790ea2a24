// CQuillonInfo: the protocol information of the ZEL smart relays over RS232: three
// generations, their tables of timers, counters, coils and function-block values,
// the address syntax ("T1", "TFBP1", "U05/3", "HMI0F/4") and the three-byte form
// of an address. The whole class is exported, so that other libraries can build on it.
#pragma once

#include "drivers/common/DriverInfoBase.h"

#define QUILLON_API __attribute__((visibility("default")))

struct SQuillonTableRow;

class QUILLON_API CQuillonInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 3;

    // The tables in member order; the position is the table code of the byte form.
    enum class Table : int {
        T, C, R, G, I, Q, M, N, H, X, Y, L, P, RTC, A, TFB, CFB, U, AP, TFBP, CFBP,
        CL,  // loaded, but no model has it
        HMI, PWM, RUN, Z, AS, MD, PI, MX, AR, DR, AT, AQ,
        Count
    };
    static constexpr int kTableCount = static_cast<int>(Table::Count);

    CQuillonInfo();
    ~CQuillonInfo() override;

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // Three bytes: the table code, then a 16-bit value low byte first (for U and
    // HMI: the character number, then the bit of the second component). The
    // current model decides; an address it does not accept leaves the bytes alone.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    // The table builders of the three generations.
    void TableInfoRS232();
    void TableInfoRS232_V2();
    void TableInfoRS232_V3();

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;
    bool UpperCaseAddresses() const override { return true; }

private:
    void AddTables(const SQuillonTableRow* rows, size_t count);
    // The code of a table by its name; -1 for a name that is not the driver's.
    int TableCode(const CString& table) const;

    CString m_TableNames[kTableCount];
    CString m_TableDescriptions[kTableCount];
};
