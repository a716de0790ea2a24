// CKSRecipeTemplate: the ordered list of points that a recipe of a panel writes,
// with the template's security word.
#pragma once

#include "KSRecord.h"

// Caption of the references a recipe template packs and reads.
constexpr UINT IDS_RECIPE_TEMPLATE_PROPERTIES = 61313;

class CKSRecipeTemplate : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSRecipeTemplate)
public:
    CKSRecipeTemplate();
    ~CKSRecipeTemplate() override = default;

    void Serialize(CArchive& ar) override;
    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    // Each point goes out as its number only; a point the callback leaves
    // unnumbered goes out as 0.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    // Without a callback the point numbers are read past and the list stays empty.
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    CStringList m_Points;
    DWORD m_Security = 0;

private:
    static STableInfo m_TableInfo;
};
