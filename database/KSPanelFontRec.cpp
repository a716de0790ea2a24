// CKSPanelFontRec: archive and packed body of a panel font.
#include "KSPanelFontRec.h"

#include "PackPrimitives.h"

// Carries a font's metrics and glyph bytes through the project archive and the packed font file.
// Both forms hold the same fields in the same order but differ in the base part, and the archive
// writes its byte count and data here while the packed body leaves that to PackBytes and
// UnPackBytes. m_dwFontId is in neither form, so a font read back keeps whatever id the object
// already had.
IMPLEMENT_SERIAL(CKSPanelFontRec, CKSPanelBasedRec, 1)

STableInfo CKSPanelFontRec::m_TableInfo;

CKSPanelFontRec::CKSPanelFontRec() = default;

void CKSPanelFontRec::AddFont(CString& name) { m_FontNames.AddTail(name); }

void CKSPanelFontRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_bHasFont << m_byBpp << m_wChars << m_byWidth << m_byHeight << m_wCountry;
        const DWORD count = static_cast<DWORD>(m_FontData.GetSize());
        ar << count;
        if (count)
            ar.Write(m_FontData.GetData(), count);
        return;
    }
    ar >> m_bHasFont >> m_byBpp >> m_wChars >> m_byWidth >> m_byHeight >> m_wCountry;
    DWORD count = 0;
    ar >> count;
    m_FontData.RemoveAll();
    // Read in slices, so a damaged count costs no more memory than the archive holds.
    constexpr DWORD kSlice = 4096;
    for (DWORD done = 0; done < count;) {
        // A count of 10000 is read as 4096, 4096 and 1808 bytes, the array growing just before
        // each read. A count of 0 skips the loop and leaves the array empty.
        const DWORD n = count - done < kSlice ? count - done : kSlice;
        m_FontData.SetSize(static_cast<INT_PTR>(done + n));
        // A short read means the archive ended before the promised count. The exception leaves the
        // slices read so far in m_FontData.
        if (ar.Read(m_FontData.GetData() + done, n) != n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        done += n;
    }
}

DWORD CKSPanelFontRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    CKSRecord::Pack(file, callback, context, SRecID::eFont);
    file.Write(&m_bHasFont, sizeof m_bHasFont);
    file.Write(&m_byBpp, sizeof m_byBpp);
    file.Write(&m_wChars, sizeof m_wChars);
    file.Write(&m_byWidth, sizeof m_byWidth);
    file.Write(&m_byHeight, sizeof m_byHeight);
    file.Write(&m_wCountry, sizeof m_wCountry);
    PackBytes(file, m_FontData.GetData(), static_cast<DWORD>(m_FontData.GetSize()));
    // The id from the base Pack is dropped, unlike in the picture and recipe records, which return
    // it.
    return m_dwFontId;
}

void CKSPanelFontRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSRecord::UnPack(file, callback, context);
    ReadExact(file, &m_bHasFont, sizeof m_bHasFont);
    ReadExact(file, &m_byBpp, sizeof m_byBpp);
    ReadExact(file, &m_wChars, sizeof m_wChars);
    ReadExact(file, &m_byWidth, sizeof m_byWidth);
    ReadExact(file, &m_byHeight, sizeof m_byHeight);
    ReadExact(file, &m_wCountry, sizeof m_wCountry);
    UnPackBytes(file, m_FontData);
}
