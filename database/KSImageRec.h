// CKSImageRec: one picture of a project, stored in the database and packed into
// the panel's image file; screen objects name it.
//
// The image bytes are the suite's one picture format, read alike by this record,
// the panel's image file and the screen renderer:
//   - rows from top to bottom, pixels from left to right;
//   - a row takes RowBytes(cx, bpp) = (cx * bpp + 7) / 8 bytes with no padding
//     after it, so a picture holds exactly cy * RowBytes(cx, bpp) bytes;
//   - 32 bits per pixel: the bytes B, G, R, A (alpha not premultiplied, 255 opaque);
//   - 24 bits per pixel: the bytes B, G, R, every pixel opaque;
//   - 1 bit per pixel: the leftmost pixel in the most significant bit, 1 black and
//     0 white, the unused low bits of a row's last byte 0.
// A picture comes in as 1 bit when every pixel is opaque black or opaque white, as
// 32 bits when any pixel is not opaque, and as 24 bits otherwise; BMP, PNG and JPEG
// files come in through Qt's image readers (database/image). A 32-bit picture is the
// one with an alpha channel: the renderer blends it where it is drawn transparent.
// Bytes that do not match the size and depth are a damaged picture, never read past.
#pragma once

#include "KSRecord.h"

class CKSImageRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSImageRec)
public:
    CKSImageRec();
    ~CKSImageRec() override = default;

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void Serialize(CArchive& ar) override;
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    // Bytes of one row of a picture `cx` pixels wide; 0 for a depth the format
    // does not have.
    static DWORD RowBytes(DWORD cx, BYTE bitsPerPixel);
    // True when the depth is one of the format's and the bytes are exactly the
    // picture's rows.
    bool HasValidLayout() const;

    DWORD m_dwCx = 0;
    DWORD m_dwCy = 0;
    BYTE m_BitsPerPixel = 0;
    CByteArray m_ImageBytes;

private:
    static STableInfo m_TableInfo;
};
