// CKSRecipeRec: a named set of values that a panel writes in one step to the
// points of the recipe's template, one value per template point.
#pragma once

#include "KSRecord.h"

// Caption of the template reference a recipe packs and reads.
constexpr UINT IDS_RECIPE_PROPERTIES = 61312;

class CKSRecipeRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSRecipeRec)
public:
    CKSRecipeRec();
    ~CKSRecipeRec() override = default;

    void Serialize(CArchive& ar) override;
    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    // Fits m_Values to m_NofPointsInTemplate (zeros appended, surplus values
    // dropped from the end) and packs exactly that many; the fitted list stays.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    CString m_TemplateName;
    CList<float, float> m_Values;
    DWORD m_NofPointsInTemplate = 0;

private:
    void FitValues();

    static STableInfo m_TableInfo;
};
