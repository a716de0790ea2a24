// CCorranInfo: the protocol information of the V-series controllers: three models,
// relay tables addressed by word and bit (M015F), registers (D0063), timer and counter
// contacts (Y0470, X0120), and the byte form of an address. The class is exported
// whole: the Tolvane driver derives from it and uses its Corran7 mode.
#pragma once

#include "drivers/common/DriverInfoBase.h"

class CCorranInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 3;
    static constexpr int kTableTextCount = 12;

    CCorranInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    // The table's letter and the offset; the contact tables end in "0" (Y0470).
    bool GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error) override;
    // Reads the address in upper case. A contact address must end in its "0": the
    // panel reads that character as the bit, so any other would pack another point.
    bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error) override;
    void DeviceAddressInfo() override;
    // Corran7 mode builds the Corran7 tables whatever the model index says.
    void TableInfo() override;
    // Relay and contact areas: area code, word number (low, high), bit; registers:
    // area code, number (low, high). The model argument is not used; an unknown
    // area leaves the bytes as they were.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    void SetCorran7Mode(int on) { m_bCorran7Mode = on; }
    int IsCorran7Mode() const { return m_bCorran7Mode; }

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;
    bool UpperCaseAddresses() const override { return true; }

    void TableInfoV18P3() { BuildTables(0); }
    void TableInfoV52P() { BuildTables(1); }
    void TableInfoV96R() { BuildTables(2); }
    void TableInfoCorran7() { BuildTables(3); }

private:
    // The column of the table layout in use: 0..2 for the models, 3 for Corran7
    // mode, -1 when the model has no tables.
    int LayoutColumn();
    void BuildTables(int column);
    // The row of a table name in the layout; -1 when none.
    static int RowOfTable(const CString& table, const CString* names);
    // The P table of the ZEL V18P3 that an address falls in; -1 when neither.
    static int SplitPTable(const CString& address);
    bool TableNotValid(const CString& prefix, CString& error);

    CString m_TableNames[kTableTextCount];
    CString m_TableDescriptions[kTableTextCount];
    int m_bCorran7Mode = 0;
};
