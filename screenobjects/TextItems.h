// The items of a character panel's text screen: the positioned-item base
// CGDIObjData, point displays (CTagObjData, CTagObjDataEx), fixed texts
// (CTextObjData, CTextObjDataEx), fixed and value-chosen bitmaps
// (CStaticBitmapObjData, CDynamicBitmapObjData with its CDynItem entries).
#pragma once

#include "OperationObj.h"
#include "include/PanelInfo.h"

// An operation placed at X, Y (a character cell on text screens). Its own packed
// form leaves the length 0; the items built on it fill it in.
class CGDIObjData : public COperationObj {
    DECLARE_SERIAL(CGDIObjData)
public:
    explicit CGDIObjData(EOpCode code = eNoClass32, WORD x = 0, WORD y = 0);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    // The text an editor draws for the item and its size factor; 1 asks the
    // caller to draw it enlarged by `expand`.
    virtual int GetDisplayText(CString& text, DWORD& expand);

    WORD m_wX;
    WORD m_wY;

protected:
    // Whether a file of this panel type, written by the panel that the version
    // statics describe, carries the alignment and data-entry fields.
    static bool ReadsAlignment(int panelType);
};

// Shows a point: its value, its message text or its tag name, with optional data
// entry at the panel.
class CTagObjData : public CGDIObjData {
    DECLARE_SERIAL(CTagObjData)
public:
    enum ETagType : LONG { eValue = 0, eMessage = 1, eTagName = 2 };
    enum ETagAlign : LONG { eLeft = 0, eCentre = 1, eRight = 2 };

    CTagObjData(ETagType type = eValue, const char* pointTag = nullptr, WORD x = 0, WORD y = 0, WORD width = 20,
                WORD precision = 0, EOpCode code = eTag, ETagAlign align = eLeft, int dataWrite = 1,
                float lowLimit = 0.0f, float highLimit = 0.0f, BYTE leadingZero = 0);

    void Serialize(CArchive& ar) override;
    // Throws CPackingException when the data-entry limits do not fit the point's
    // data type.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    int GetDisplayText(CString& text, DWORD& expand) override;

    // Counting of the points a text panel polls for its screens; the transfer
    // library may also set the two statics directly.
    static void StartCount();
    static void EndCount();
    static DWORD GetCount();
    static bool m_bCounting;
    static DWORD m_dwNumberExPoints;

    ETagType m_eType;
    CString m_strPointTag;
    WORD m_wWidth;
    WORD m_wPrecision;
    BYTE m_byLeadingZero;
    ETagAlign m_eAlign;
    int m_bDataWrite;
    float m_fLowLimit;
    float m_fHighLimit;

private:
    bool ShowsData() const { return m_eType == eValue || m_eType == eMessage; }
    void CountExternalPoint(CKSRecord* owner, const CStringList& keys, PackCallback callback, void* context);
    void CheckLimits(CKSRecord* owner, PackCallback callback, void* context) const;
};

// A point display enlarged by a text size factor (the panels of type 4 and up).
class CTagObjDataEx : public CTagObjData {
    DECLARE_SERIAL(CTagObjDataEx)
public:
    CTagObjDataEx(ETagType type = eValue, const char* pointTag = nullptr, WORD x = 0, WORD y = 0, WORD width = 20,
                  WORD precision = 0, DWORD expand = 1, ETagAlign align = eLeft, int dataWrite = 1,
                  float lowLimit = 0.0f, float highLimit = 0.0f, BYTE leadingZero = 0);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    int GetDisplayText(CString& text, DWORD& expand) override;

    DWORD m_dwExpand;
};

// A fixed text: as shown on the PC and in the panel's own character codes.
class CTextObjData : public CGDIObjData {
    DECLARE_SERIAL(CTextObjData)
public:
    enum ETagAlign : LONG { eLeft = 0, eCentre = 1, eRight = 2 };

    CTextObjData(const char* textDisplay = nullptr, WORD x = 0, WORD y = 0, EOpCode code = eText,
                 ETagAlign align = eLeft, const char* textPanel = nullptr);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    int GetDisplayText(CString& text, DWORD& expand) override;

    // The display text of panel character codes: the character panels' own code
    // pages (types 0 to 3 and unset, and type 4); other types copy the bytes.
    void ConvertPanelStringToDisplayString(const char* panelText, CString& displayText, EScreenType type);

    ETagAlign m_eAlign;
    CString m_strTextDisplay;
    CString m_strTextPanel;
};

class CTextObjDataEx : public CTextObjData {
    DECLARE_SERIAL(CTextObjDataEx)
public:
    CTextObjDataEx(const char* textDisplay = nullptr, WORD x = 0, WORD y = 0, DWORD expand = 1,
                   ETagAlign align = eLeft, const char* textPanel = nullptr);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    int GetDisplayText(CString& text, DWORD& expand) override;

    DWORD m_dwExpand;
};

// A fixed bitmap: the image record it shows.
class CStaticBitmapObjData : public CGDIObjData {
    DECLARE_SERIAL(CStaticBitmapObjData)
public:
    CStaticBitmapObjData(const char* bitmap = nullptr, WORD x = 0, WORD y = 0, EOpCode code = eStaticBitmap);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strBitmap;
};

// One entry of a value-chosen bitmap: the image shown for one point value.
class CDynItem : public CKSObject {
    DECLARE_SERIAL(CDynItem)
public:
    CDynItem(const char* bitmap = nullptr, int value = 0);
    CDynItem(const CDynItem& other);
    CDynItem& operator=(const CDynItem& other);

    void Serialize(CArchive& ar) override;

    CString m_strBitmap;
    int m_nValue;
};

// Shows the image of the entry whose value the point holds.
class CDynamicBitmapObjData : public CGDIObjData {
    DECLARE_SERIAL(CDynamicBitmapObjData)
public:
    CDynamicBitmapObjData(const char* pointTag = nullptr, WORD x = 0, WORD y = 0, EOpCode code = eDynamicBitmap);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    void AddItem(const char* bitmap, int value);
    // Removes every entry without deleting it: the caller takes them over.
    void Clear();

    CAuTypedPtrList<CObList, CDynItem*> m_lstItems;
    CString m_strPointTag;
};
