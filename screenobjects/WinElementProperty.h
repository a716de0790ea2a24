// CWinElementProperty: the base of every property of a graphic screen object
// (what it shows, how it looks, how it follows point values), its kinds
// (EPropType), the quality of the point value behind it (RuntimeQuality), and
// the value forms that every property uses in its archive and packed forms.
#pragma once

#include "OperationObj.h"
#include "database/PackPrimitives.h"

// The quality of the point value behind a property on the panel.
enum class RuntimeQuality : LONG { Good = 0, Bad = 1, LastKnown = 2, OutOfService = 3 };

class CWinElementProperty : public CKSObject {
    DECLARE_SERIAL(CWinElementProperty)
public:
    // The kind of a property; archived, packed and dumped as a number, never
    // used to choose a class (objects hold their properties as members).
    enum class EPropType : LONG {
        Touch = 0,
        StaticText = 1,
        PointInfo = 2,
        Bitmap = 3,
        Button = 4,
        Trend = 5,
        Meter = 6,
        Alarm = 7,
        BarGraph = 8,
        Shape = 9,
        Line = 10,
        Rect = 11,
        Ellipse = 12,
        Font = 13,
        Fill = 14,
        Pen = 15,
        Visible = 16,
        Blink = 17,
        Move_X = 18,
        Move_Y = 19,
        Rotate = 20,
        Dyn2Bitmap = 21,
        Dyn16Bitmap = 22,
        Thumbnail = 23,
        WebBrowser = 24,
        Arc = 25
    };

    explicit CWinElementProperty(EPropType type = EPropType::Visible);
    CWinElementProperty(const CWinElementProperty& other);
    // Copies the kind, the flags, the quality and the spare flag, never the
    // object version: the target keeps the version its class gives it.
    CWinElementProperty& operator=(const CWinElementProperty& other);

    // CKSObject part, then kind, used, required and enabled as 32-bit values.
    void Serialize(CArchive& ar) override;
    // BYTE used; only a used property goes on: BYTE required, BYTE enabled,
    // WORD kind. Derived classes write their data after it, only when used.
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    virtual bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    // The four base lines: kind and the three flags.
    virtual void DumpData(CStringArray& lines);
    // The name of the point that drives the property; the base has none.
    virtual void GetPointTag(CString* tag, int index);
    virtual void SetPointTag(CString* tag, int index);
    virtual RuntimeQuality GetQuality();

    // Required: the object cannot do without it (so it is used and offered too).
    void MakeRequired();
    // Offered by the object; the engineer switches it on and off.
    void Enable();
    void DebugPropType(CString) {}

    EPropType m_PropType;
    bool m_bRequired;
    bool m_bUsed;
    bool m_bEnabled;
    RuntimeQuality m_Quality;
    // Copied with the property; nothing else gives it a meaning.
    bool m_bSpare;

protected:
    // Raises both version words; for the constructors of later classes.
    using CKSObject::SetCurrentVersion;
    void AddLine(CStringArray& lines, const char* format, ...) const __attribute__((format(printf, 3, 4)));
};

// The value forms of the properties' archives: BOOL is a 32-bit 0 or 1 (true
// when not zero on loading), texts are the class library's strings, numbers
// and floats their own width.
namespace winprop {

template <class T>
void Archive(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void Archive(CArchive& ar, CString& text);
void Archive(CArchive& ar, bool& flag);
// A LONG archived as a DWORD (the same four bytes).
void Archive(CArchive& ar, LONG& value);

// The packed forms: flags are one byte 0 or 1, true when not zero.
inline void PackFlag(CFile& file, bool flag) { PackValue<BYTE>(file, flag ? 1 : 0); }
inline bool UnPackFlag(CFile& file) { return UnPackValue<BYTE>(file) != 0; }
void PackFloat(CFile& file, float value);
float UnPackFloat(CFile& file);

// A float converted to an integer by truncation toward zero, as the panels'
// processors convert it: NaN and values outside the 32-bit range give the
// integer 0x80000000 instead of undefined behaviour.
LONG TruncateFloat(float value);

// The caption texts of the properties' references.
enum : UINT {
    IDS_FILL_PROPERTIES = 61315,
    IDS_VISIBLE_PROPERTIES = 61316,
    IDS_BLINK_PROPERTIES = 61317,
    IDS_POINT_ATTRIBUTE_PROPERTIES = 61318,
    IDS_IMAGE_PROPERTIES = 61319,
    IDS_MOVE_X_PROPERTIES = 61323,
    IDS_MOVE_Y_PROPERTIES = 61324,
    IDS_ROTATE_PROPERTIES = 61325,
};

// A reference to a point (kind 0) or an image (kind 10), 6 bytes.
void PackRef(const CString& name, UINT captionId, SRecID::EType kind, CKSRecord* owner, CFile& file,
             PackCallback callback, void* context);
// False (name unchanged) when the callback gives no name.
bool UnPackRef(CString& name, UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback, void* context);

}  // namespace winprop
