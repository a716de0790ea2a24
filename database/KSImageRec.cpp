// CKSImageRec: archive, packed body, diagnostic lines and the image table.
#include "KSImageRec.h"

#include "PackPrimitives.h"

// Moves a picture's size, depth and bytes between memory, the project archive and the packed image
// file. Serialize and the Pack/UnPack pair are separate formats, and in each the reading order
// must match the writing order, since the fields carry no tags. Neither path calls HasValidLayout;
// it is a separate test for a caller to make before walking the rows.
IMPLEMENT_SERIAL(CKSImageRec, CKSPanelBasedRec, 1)

STableInfo CKSImageRec::m_TableInfo;

namespace {
const bool kImageRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSImageRec), &CKSImageRec::SGetTableInfo, &CKSImageRec::SetUpTableInfo);
}

CKSImageRec::CKSImageRec() = default;

void CKSImageRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dwCx << m_dwCy << m_BitsPerPixel;
        m_ImageBytes.Serialize(ar);
        return;
    }
    m_ImageBytes.RemoveAll();
    ar >> m_dwCx >> m_dwCy >> m_BitsPerPixel;
    m_ImageBytes.Serialize(ar);
}

DWORD CKSImageRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    // The type handed in is ignored: a picture goes out as eImage. The call names CKSRecord and so
    // passes over CKSPanelBasedRec; UnPack must do the same to stay in step.
    const DWORD id = CKSRecord::Pack(file, callback, context, SRecID::eImage);
    file.Write(&m_dwCx, sizeof m_dwCx);
    file.Write(&m_dwCy, sizeof m_dwCy);
    file.Write(&m_BitsPerPixel, sizeof m_BitsPerPixel);
    PackBytes(file, m_ImageBytes.GetData(), static_cast<DWORD>(m_ImageBytes.GetSize()));
    return id;
}

void CKSImageRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSRecord::UnPack(file, callback, context);
    ReadExact(file, &m_dwCx, sizeof m_dwCx);
    ReadExact(file, &m_dwCy, sizeof m_dwCy);
    ReadExact(file, &m_BitsPerPixel, sizeof m_BitsPerPixel);
    UnPackBytes(file, m_ImageBytes);
}

void CKSImageRec::DumpData(CStringArray& lines)
{
    CKSPanelBasedRec::DumpData(lines);
    CString line;
    line.Format("m_dwCx='%d'", static_cast<int>(m_dwCx));
    lines.Add(line);
    line.Format("m_dwCy='%d'", static_cast<int>(m_dwCy));
    lines.Add(line);
    line.Format("m_BitsPerPixel='%d'", m_BitsPerPixel);
    lines.Add(line);
    line.Format("Number of Image bytes='%d'", static_cast<int>(m_ImageBytes.GetSize()));
    lines.Add(line);
}

void CKSImageRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    m_TableInfo.m_Fields[0].m_lSize = 255;
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
}

DWORD CKSImageRec::RowBytes(DWORD cx, BYTE bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 24:
    case 32:
        // Adding 7 rounds up to whole bytes: 10 pixels at 1 bit give 17 / 8 = 2 bytes. The product
        // is taken in 64 bits because 200,000,000 pixels at 32 bits are 6.4 billion bits, beyond a
        // DWORD, although the 800,000,000 bytes fit.
        return static_cast<DWORD>((static_cast<ULONGLONG>(cx) * bitsPerPixel + 7) / 8);
    default:
        return 0;
    }
}

bool CKSImageRec::HasValidLayout() const
{
    // Tested apart from RowBytes, whose 0 for an unknown depth would otherwise match an empty byte
    // array and pass.
    if (m_BitsPerPixel != 1 && m_BitsPerPixel != 24 && m_BitsPerPixel != 32)
        return false;
    const ULONGLONG row = RowBytes(m_dwCx, m_BitsPerPixel);
    return row * m_dwCy == static_cast<ULONGLONG>(m_ImageBytes.GetSize());
}
