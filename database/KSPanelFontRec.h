// CKSPanelFontRec: one font of a panel (a language's glyph data and metrics), made
// by the download and packed into the panel's font file. Never stored.
#pragma once

#include "KSRecord.h"

class CKSPanelFontRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSPanelFontRec)
public:
    CKSPanelFontRec();
    ~CKSPanelFontRec() override = default;

    // An empty description: the database never stores fonts.
    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void Serialize(CArchive& ar) override;
    // Returns m_dwFontId, which keys the font file's index.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void UnPack(CFile& file, PackCallback callback, void* context) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }

    // A language file whose font the producer is to pack; neither archived nor packed.
    void AddFont(CString& name);

    CStringList m_FontNames;
    DWORD m_dwFontId = 0;
    BYTE m_bHasFont = 0;
    BYTE m_byBpp = 1;
    WORD m_wChars = 0;
    BYTE m_byWidth = 0;
    BYTE m_byHeight = 0;
    WORD m_wCountry = 0;
    CByteArray m_FontData;  // carried unchanged: the panel's glyph format

private:
    static STableInfo m_TableInfo;
};
