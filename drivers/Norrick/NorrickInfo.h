// CNorrickInfo: the protocol information of the 300-series PLCs over MPI: the
// inputs, outputs, flags, counters and timers, written with their English or German
// letter ("I00010", "E10"), and one table per data block listed in
// CNorrickProperties, written with the block and a full stop ("DB010.00004");
// stations 0 to 128 (2 at first), and eight bytes per address with the data block
// and the panel address, slot and rack. The whole class is exported.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/PlcProperties.h"

class KS_DRIVER_CLASS_EXPORT CNorrickInfo : public CTableDriverInfo {
public:
    static constexpr int kFormLength = 8;

    CNorrickInfo();

    // The station form, preset to 2.
    void DeviceAddressInfo() override;
    // The five areas, then a table for each data block of the property object, in
    // the order of its list.
    void TableInfo() override;
    // Area code, data block number, offset (both low byte first), then the panel
    // address, slot and rack; an address the driver refuses leaves the bytes alone.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CNorrickProperties* GetNorrickProperties() { return &m_NorrickProperties; }

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    // A data block's offset follows a full stop.
    CString TablePrefix(const CString& table) override;

private:
    bool IsDataBlock(const CString& table) const;

    CNorrickProperties m_NorrickProperties;
    const CString m_strDataBlockFormat;
    const CString m_strDataBlockDescription;
};
