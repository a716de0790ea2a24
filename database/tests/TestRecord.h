// Small stored record classes for the tests and the benchmark: one shaped like the
// point table (TagName, PanelName, DeviceName; indexes A and B) with a few blob
// fields, and one with the name as its only key column.
#pragma once

#include "database/KSRecord.h"

class CKSTestRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSTestRec)
public:
    CKSTestRec(const char* name = nullptr, const char* panel = nullptr, const char* device = nullptr);

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void UpdateKeyFields(int direction) override;
    void Serialize(CArchive& ar) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    CString m_DeviceName;
    LONG m_Value = 0;
    CString m_Payload;

private:
    static STableInfo m_TableInfo;
};

class CKSTestNameRec : public CKSRecord {
    DECLARE_SERIAL(CKSTestNameRec)
public:
    CKSTestNameRec(const char* name = nullptr) : CKSRecord(name) {}

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

private:
    static STableInfo m_TableInfo;
};
