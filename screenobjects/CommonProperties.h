// The common properties of graphic screen objects besides touch: font, fill,
// pen, visible, blink, move X, move Y and rotate; and the button and embedded
// button properties. Each writes its own data only while it is used.
#pragma once

#include "WinElementProperty.h"

#include <array>

class CWinPropFont : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropFont)
public:
    CWinPropFont();
    CWinPropFont(const CWinPropFont& other) : CWinPropFont() { *this = other; }
    CWinPropFont& operator=(const CWinPropFont& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strFaceName;
    LONG m_nHeight;
    bool m_bBold;
    bool m_bItalic;
    bool m_bUnderline;
};

// A fixed colour, or one that follows a point: two or four digital states, or
// an analogue table of values and colours.
class CWinPropFill : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropFill)
public:
    static constexpr int kTableSize = 16;

    CWinPropFill();
    CWinPropFill(const CWinPropFill& other) : CWinPropFill() { *this = other; }
    CWinPropFill& operator=(const CWinPropFill& other);

    void Serialize(CArchive& ar) override;
    // The point reference only while the colour follows the point; else six
    // zero bytes in its place.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
    COLORREF m_ColourA;
    COLORREF m_ColourB;
    COLORREF m_ColourC;
    COLORREF m_ColourD;
    bool m_bDynamic;
    bool m_bDigital2;
    bool m_bDigital4;
    bool m_bAnalogue;
    // Entries of the table in use.
    LONG m_nRef;
    std::array<float, kTableSize> m_Values;
    std::array<COLORREF, kTableSize> m_ColourRefs;
};

class CWinPropPen : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropPen)
public:
    CWinPropPen();
    CWinPropPen(const CWinPropPen& other) : CWinPropPen() { *this = other; }
    CWinPropPen& operator=(const CWinPropPen& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    COLORREF m_Colour;
    COLORREF m_Colour3D;
    bool m_bAllow3D;
    LONG m_nStyle;
    LONG m_nThickness;
};

// Only made by its run-time class; no graphic object holds one.
class CWinPropEmbeddedBtn : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropEmbeddedBtn)
public:
    CWinPropEmbeddedBtn();
    CWinPropEmbeddedBtn(const CWinPropEmbeddedBtn& other) : CWinPropEmbeddedBtn() { *this = other; }
    CWinPropEmbeddedBtn& operator=(const CWinPropEmbeddedBtn& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    COLORREF m_Colour;
    CRect m_Position;
};

class CWinPropButton : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropButton)
public:
    CWinPropButton();
    CWinPropButton(const CWinPropButton& other) : CWinPropButton() { *this = other; }
    CWinPropButton& operator=(const CWinPropButton& other);

    // The busy colour flag is archived but never packed.
    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strText;
    WORD m_wWidth;
    WORD m_wHeight;
    WORD m_wBevelSize;
    bool m_bBorder;
    bool m_bTextColour;
    bool m_bButtonColour;
    // Draw in the busy colour while the object's touch property is busy.
    bool m_bBusyColour;
    COLORREF m_ColourText;
    COLORREF m_ColourButton;
    COLORREF m_ColourBusy;
};

// Visible and blink: a condition on one point's value.
class CWinPropCondition : public CWinElementProperty {
public:
    CWinPropCondition& operator=(const CWinPropCondition& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
    LONG m_nType;
    float m_HighLimit;
    float m_SetPoint;
    float m_LowLimit;

protected:
    CWinPropCondition(EPropType type, UINT captionId, const char* typeLine);
    CWinPropCondition(const CWinPropCondition& other) = default;

private:
    UINT m_CaptionId;
    const char* m_TypeLine;
};

class CWinPropVisible : public CWinPropCondition {
    DECLARE_SERIAL(CWinPropVisible)
public:
    CWinPropVisible();
};

class CWinPropBlink : public CWinPropCondition {
    DECLARE_SERIAL(CWinPropBlink)
public:
    CWinPropBlink();
};

// Move X and move Y: a point's value between two limits moves the object.
class CWinPropMove : public CWinElementProperty {
public:
    CWinPropMove& operator=(const CWinPropMove& other);

    void Serialize(CArchive& ar) override;
    // The base position as a WORD, the movement as a float.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
    float m_LowValue;
    float m_HighValue;
    LONG m_BasePos;
    LONG m_Movement;
    bool m_bCropLow;
    bool m_bCropHigh;

protected:
    CWinPropMove(EPropType type, UINT captionId);
    CWinPropMove(const CWinPropMove& other) = default;

private:
    UINT m_CaptionId;
};

class CWinPropMove_X : public CWinPropMove {
    DECLARE_SERIAL(CWinPropMove_X)
public:
    CWinPropMove_X();
};

class CWinPropMove_Y : public CWinPropMove {
    DECLARE_SERIAL(CWinPropMove_Y)
public:
    CWinPropMove_Y();
};

class CWinPropRotate : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropRotate)
public:
    CWinPropRotate();
    CWinPropRotate(const CWinPropRotate& other) : CWinPropRotate() { *this = other; }
    CWinPropRotate& operator=(const CWinPropRotate& other);

    void Serialize(CArchive& ar) override;
    // The centre offsets as WORDs.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
    LONG m_CentOffsetX;
    LONG m_CentOffsetY;
    float m_Angle;
    bool m_bClockwise;
};

// The point-name accessors of the single-point properties.
inline void GetNamedPoint(const CString& name, CString* tag)
{
    if (tag)
        *tag = name;
}
inline void SetNamedPoint(CString& name, const CString* tag)
{
    if (tag)
        name = *tag;
}
