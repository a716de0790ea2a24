// COrvellInfo: the protocol information of the controllers behind a KF3 interface
// on a DH485 network. It has no fixed tables: each data file declared in
// CKF3Properties is one table named after the file ("N7", "B3", "T4"), written file,
// colon, element and, for bit, timer and counter files, "/" and the bit or word
// ("N7:012", "B3:004/15", "T4:001/02"); stations 1 to 31; six bytes per address
// with the KF3 node number. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/PlcProperties.h"

class KS_DRIVER_CLASS_EXPORT COrvellInfo : public CTableDriverInfo {
public:
    static constexpr int kFormLength = 6;

    COrvellInfo();

    // One table per declared file, in the order of the list.
    void TableInfo() override;
    // Node number, file type, file number, element (low byte first) and the bit or
    // word; read as written, without checking the address.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CKF3Properties* GetKF3Properties() { return &m_KF3Properties; }

    // The base conversion, and for bit, timer and counter files the bit or word in
    // its own range: it does not carry into the next element.
    bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error) override;

protected:
    // The table name is everything before the first colon.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override { return table + ":"; }

private:
    void AddFileTable(const CKF3Properties::SDataFile& file);

    CKF3Properties m_KF3Properties;
    CString m_strNames[CKF3Properties::kLastFileType + 1];
    CString m_strDescriptions[CKF3Properties::kLastFileType + 1];
};
