// CKSSystemRec: the system record whose row "DATABASEINFO" carries the database
// version. Used only inside the library.
#pragma once

#include "KSRecord.h"

class CKSSystemRec : public CKSRecord {
    DECLARE_SERIAL(CKSSystemRec)
public:
    CKSSystemRec(const char* name = nullptr, const char* version = nullptr);

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void UpdateKeyFields(int direction) override;
    void Serialize(CArchive& ar) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    CString m_DatabaseVersion;

private:
    static STableInfo m_TableInfo;
};
