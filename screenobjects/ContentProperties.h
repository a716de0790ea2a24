// The properties of graphic objects that show content: a fixed text, a point
// value, an image, an image chosen from two or sixteen by a point, a thumbnail
// of an image, and a web browser area.
#pragma once

#include "WinElementProperty.h"

#include <array>
#include <span>

class CWinPropStaticText : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropStaticText)
public:
    CWinPropStaticText();
    CWinPropStaticText(const CWinPropStaticText& other) : CWinPropStaticText() { *this = other; }
    CWinPropStaticText& operator=(const CWinPropStaticText& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strText;
};

class CWinPropPointInfo : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropPointInfo)
public:
    enum EDisplayKind : LONG { eValue = 0, eText = 1, eName = 2 };

    CWinPropPointInfo();
    CWinPropPointInfo(const CWinPropPointInfo& other) : CWinPropPointInfo() { *this = other; }
    // The packed name is not copied.
    CWinPropPointInfo& operator=(const CWinPropPointInfo& other);

    void Serialize(CArchive& ar) override;
    // The point twice: as a reference and as a string.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;
    // The text the editor shows in place of the value: nines of the width and
    // precision, "M"s of the width, or the start of the point name. Always false.
    virtual bool GetDisplayText(CString& text, DWORD& value);

    LONG m_nDisplayKind;
    CString m_strPointTag;
    WORD m_wWidth;
    WORD m_wPrecision;
    // Single bytes in both forms, carried as read.
    BYTE m_bLeadingZero;
    BYTE m_bPasswordField;
    BYTE m_bDisableDriveOut;
    // The point name as the packed file held it; set by UnPack only.
    CString m_strPackedName;
};

class CWinPropBitmap : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropBitmap)
public:
    CWinPropBitmap();
    CWinPropBitmap(const CWinPropBitmap& other) : CWinPropBitmap() { *this = other; }
    CWinPropBitmap& operator=(const CWinPropBitmap& other);

    void Serialize(CArchive& ar) override;
    // Height before width in both forms; shape and scale packed as one byte each.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    // Kept for the property editor's image page while it is open; only copied.
    std::array<DWORD, 8> m_EditorValues;
    CString m_strImageName;
    DWORD m_dwOption;
    bool m_bTrans;
    bool m_bAlpha;
    // 0 rectangle, otherwise ellipse.
    LONG m_nBackgroundShape;
    // Percent of the image, 0 to 100.
    LONG m_nBackgroundScale;
    // While set the editor does not drag the image object.
    bool m_bFixToBackground;
    // 0: the image's own size.
    LONG m_nWidth;
    LONG m_nHeight;
};

// The two- and sixteen-state images: a point's value chooses one image.
class CWinPropDynBitmap : public CWinElementProperty {
public:
    CWinPropDynBitmap& operator=(const CWinPropDynBitmap& other);

    // Archive: point, height, width, images; packed: point, images, height, width.
    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
    LONG m_nWidth;
    LONG m_nHeight;

protected:
    CWinPropDynBitmap(EPropType type, const char* nameLine);
    CWinPropDynBitmap(const CWinPropDynBitmap& other) = default;
    // The images in state order, each constructed used.
    virtual std::span<CWinPropBitmap> Images() = 0;
    void UseImages();

private:
    const char* m_NameLine;
};

class CWinPropDyn2Bitmap : public CWinPropDynBitmap {
    DECLARE_SERIAL(CWinPropDyn2Bitmap)
public:
    CWinPropDyn2Bitmap();
    CWinPropDyn2Bitmap(const CWinPropDyn2Bitmap& other) : CWinPropDyn2Bitmap() { *this = other; }
    CWinPropDyn2Bitmap& operator=(const CWinPropDyn2Bitmap& other);

    std::array<CWinPropBitmap, 2> m_Bitmaps;

protected:
    std::span<CWinPropBitmap> Images() override { return m_Bitmaps; }
};

class CWinPropDyn16Bitmap : public CWinPropDynBitmap {
    DECLARE_SERIAL(CWinPropDyn16Bitmap)
public:
    CWinPropDyn16Bitmap();
    CWinPropDyn16Bitmap(const CWinPropDyn16Bitmap& other) : CWinPropDyn16Bitmap() { *this = other; }
    CWinPropDyn16Bitmap& operator=(const CWinPropDyn16Bitmap& other);

    std::array<CWinPropBitmap, 16> m_Bitmaps;

protected:
    std::span<CWinPropBitmap> Images() override { return m_Bitmaps; }
};

// A page shown small: the image record named by the page name.
class CWinPropThumbnail : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropThumbnail)
public:
    CWinPropThumbnail();
    CWinPropThumbnail(const CWinPropThumbnail& other) : CWinPropThumbnail() { *this = other; }
    CWinPropThumbnail& operator=(const CWinPropThumbnail& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strPageName;
};

// Its text lives in memory only: archived, packed and dumped as the base.
class CWinPropWebBrowser : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropWebBrowser)
public:
    CWinPropWebBrowser();
    CWinPropWebBrowser(const CWinPropWebBrowser& other) : CWinPropWebBrowser() { *this = other; }
    CWinPropWebBrowser& operator=(const CWinPropWebBrowser& other);

    CString m_strText;
};
