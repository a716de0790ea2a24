// A small driver for the tests of the driver interface: two models, one-letter
// table prefixes, decimal offsets, and on model 2 a two-component table.
#pragma once

#include "protocolinfo/ProtocolInfo.h"

// Models a device with letter-prefixed tables on top of CProtocolInfo. The constructor selects
// model 1 and builds the tables, and each later TableInfo call throws them away and builds those
// of the current model. Both address conversions let the base class check first and then handle
// the digits after the letter.
class CTestDriverInfo : public CProtocolInfo {
public:
    CTestDriverInfo()
    {
        // The index is set directly and before TableInfo, which reads it to decide on the third
        // table.
        m_DeviceProperties.m_nModelIndex = 1;
        m_DeviceProperties.m_strModelName = "Alpha";
        DeviceAddressInfo();
        TableInfo();
    }

    void EnumeratePLCModels(CStringArray& models) override
    {
        models.Add("Alpha");
        models.Add("Beta");
    }

    void TableInfo() override
    {
        ++tableInfoCalls;
        // Without this, each rebuild would add the same tables a second time.
        DestroyTableDefinitions();
        auto d = std::make_unique<CTableDefinition>();
        d->m_strTableName = "D Table";
        d->m_strTableDescription = "Data words";
        d->m_FirstValidOffset = CKSLocation(TableOffsetRange{0, 99}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
        d->m_eBaseUnit = ProtocolBaseUnit::Word;
        d->m_nMaxBlockSize = 32;
        d->AddExcludedRange(10, 19);
        d->AddReadOnlyRange(50, 59);
        // It overlaps the read-only range at 55 to 59 on purpose of testing which advice wins
        // there.
        d->AddWriteOnlyRange(55, 60);
        AddTableDefinition(std::move(d));

        auto r = std::make_unique<CTableDefinition>();
        r->m_strTableName = "R Table";
        r->m_strTableDescription = "Status";
        r->m_FirstValidOffset = CKSLocation(TableOffsetRange{0, 9}, KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1});
        r->m_bReadOnly = 1;
        // This range adds nothing to the flag above, which already covers offsets 0 to 9.
        r->AddReadOnlyRange(0, 3);
        r->AddExcludedRange(5, 5);
        r->AddWriteOnlyRange(7, 7);
        AddTableDefinition(std::move(r));

        if (GetPLCModelIndex() != 2)
            return;
        auto w = std::make_unique<CTableDefinition>();
        w->m_strTableName = "W Table";
        w->m_strTableDescription = "Word bits";
        w->m_FirstValidOffset = TwoComponentOffset();
        w->m_bWriteOnly = 1;
        w->AddWriteOnlyRange(3, 4);
        AddTableDefinition(std::move(w));
    }

    // Word 0 to 999 ("/" after it), then bit 0 to 15: "002/03" is raw 35.
    static CKSLocation TwoComponentOffset()
    {
        CKSLocation offset(TableOffsetRange{0, 15}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
        // The width 4 includes the "/" attached below, so three digits remain and 2 is written
        // "002". The bit part has 16 values, hence 2 * 16 + 3 = 35.
        auto word = std::make_unique<CKSLocation>(TableOffsetRange{0, 999}, KSLocationDescriptor{1, RADIX_DECIMAL, 4, 1});
        CString delimiter("/");
        word->AttatchDelimiter(&delimiter);
        offset.AttatchFriendLocation(word.release());
        return offset;
    }

    bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error) override
    {
        if (!CProtocolInfo::GetOffsetFromRemoteAddress(offset, table, address, error))
            return false;
        CString digits = address->Mid(1);
        // The location must have the table's layout before the digits are read, as widths and
        // limits come from it. For "D05" the digits are "05".
        offset.UpdateDefinition(GetFirstValidOffset(&table));
        if (!offset.Update(&digits)) {
            offset.FormatError(error);
            return false;
        }
        return true;
    }

    bool GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error) override
    {
        if (!CProtocolInfo::GetRemoteAddressFromOffset(address, offset, table, error))
            return false;
        CString text;
        offset->Format(text);
        // Table names begin with their prefix, so "D Table" and "07" give "D07".
        address = table->Left(1) + text;
        return true;
    }

    // It is 1 after construction, because the constructor calls TableInfo.
    int tableInfoCalls = 0;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override
    {
        prefixLength = 1;
        if (address->IsEmpty()) {
            error = "too short";
            return false;
        }
        // The name is built from the letter and then looked up, so "Q1" fails as "Q Table" and
        // "d5" fails because case counts. On failure the caller's table stays unchanged.
        CString name = address->Left(1) + " Table";
        if (!IsValidTableName(&name)) {
            error.Format("The table %s is not valid on the device %s", address->Left(1).GetString(), GetModelName().GetString());
            return false;
        }
        table = name;
        return true;
    }
};
