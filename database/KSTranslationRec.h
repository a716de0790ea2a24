// CKSTranslationRec: one text of a panel's language, made by the download from a
// language file and packed into the panel's language file. Never stored.
#pragma once

#include "KSRecord.h"

class CKSTranslationRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSTranslationRec)
public:
    enum ETranslation : LONG { eFirstLanguage = 0, eSecondLanguage = 1 };

    explicit CKSTranslationRec(ETranslation kind = eFirstLanguage);
    ~CKSTranslationRec() override = default;

    // An empty description: the database never stores translations.
    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void Serialize(CArchive& ar) override;
    // The text goes out in the panel's OEM code page; the record keeps its own.
    // Returns m_dwStringId, which keys the language file's index.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void UnPack(CFile& file, PackCallback callback, void* context) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }

    CString m_csText;
    DWORD m_dwStringId = 0;  // position of the text in its language section, from 1
    ETranslation m_eTranslation;

private:
    static STableInfo m_TableInfo;
};
