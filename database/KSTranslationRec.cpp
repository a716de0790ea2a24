// CKSTranslationRec: archive and packed body of a language text.
#include "KSTranslationRec.h"

#include "OemCodePage.h"
#include "PackPrimitives.h"

// Archives a text after the panel-based fields, and packs it after the tag name, converting
// between code pages on the way out and in.
IMPLEMENT_SERIAL(CKSTranslationRec, CKSPanelBasedRec, 1)

STableInfo CKSTranslationRec::m_TableInfo;

CKSTranslationRec::CKSTranslationRec(ETranslation kind) : m_eTranslation(kind) {}

void CKSTranslationRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring())
        ar << m_csText;
    else
        ar >> m_csText;
}

DWORD CKSTranslationRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    // The record kind is fixed here whatever the caller passes, and the number the callback gives
    // is dropped in favour of m_dwStringId.
    CKSRecord::Pack(file, callback, context, SRecID::eTranslation);
    PackString(file, AnsiToOem(m_csText));
    return m_dwStringId;
}

void CKSTranslationRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSRecord::UnPack(file, callback, context);
    m_csText = OemToAnsi(UnPackString(file));
}
