// The common properties: archive forms, packed forms, dump lines and copies.
#include "CommonProperties.h"

using namespace winprop;

// Carries display element properties (font, fill, pen, buttons, visibility, blink, movement,
// rotation) between memory and an MFC archive, a packed binary file, text dump lines or another
// object of the same class. The overrides call their CWinElementProperty counterpart first and
// then handle their own fields; the archive and packed forms stop after the base part when m_bUsed
// is false. Fields are told apart by position alone, so the order of the calls is the stored
// layout. Properties tied to a point hold its tag as text, which passes through PackRef and
// UnPackRef with the owner record and the caller's callback.
IMPLEMENT_SERIAL(CWinPropFont, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropFill, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropPen, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropEmbeddedBtn, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropButton, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropVisible, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropBlink, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropMove_X, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropMove_Y, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropRotate, CWinElementProperty, 1)

namespace {
// A COLORREF is laid out as 0x00BBGGRR, so this is red, green and blue all at 255. It is the
// starting value of both pen colours and the fill-in for the 3D colour when an old archive lacks
// one.
constexpr COLORREF kWhite = 0xFFFFFF;
// Size of the empty reference slot that CWinPropFill::Pack writes when the fill is not dynamic: a
// WORD and a DWORD, 2 + 4 = 6 bytes. UnPack skips exactly this many, so the two must change
// together.
constexpr int kRefBytes = 6;
}  // namespace

// ---- CWinPropFont -----------------------------------------------------------------

CWinPropFont::CWinPropFont()
    : CWinElementProperty(EPropType::Font), m_nHeight(0), m_bBold(false), m_bItalic(false), m_bUnderline(false)
{
}

// Copies the base state first, then each field by hand. A field added to the class has to be added
// here too, or an assignment leaves the target's old value in place.
CWinPropFont& CWinPropFont::operator=(const CWinPropFont& other)
{
    CWinElementProperty::operator=(other);
    m_strFaceName = other.m_strFaceName;
    m_nHeight = other.m_nHeight;
    m_bBold = other.m_bBold;
    m_bItalic = other.m_bItalic;
    m_bUnderline = other.m_bUnderline;
    return *this;
}

// One routine serves both directions: Archive stores or loads each member according to the
// archive's mode, so the order cannot drift apart between saving and loading.
void CWinPropFont::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    // This has to follow the base call: on loading, the flag must already be the stored one when
    // it decides whether font fields come next. Loading an unused font leaves the members below as
    // they were.
    if (!m_bUsed)
        return;
    Archive(ar, m_strFaceName);
    Archive(ar, m_nHeight);
    Archive(ar, m_bBold);
    Archive(ar, m_bItalic);
    Archive(ar, m_bUnderline);
}

// Owner, callback and context serve only the base call, since a font refers to no point. UnPack
// reads the same sequence; a field inserted in just one of the two shifts everything after it.
void CWinPropFont::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackString(file, m_strFaceName);
    PackValue(file, m_nHeight);
    PackFlag(file, m_bBold);
    PackFlag(file, m_bItalic);
    PackFlag(file, m_bUnderline);
}

bool CWinPropFont::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    // An unused property has no fields of its own in the file, so stopping here counts as success.
    if (!m_bUsed)
        return true;
    m_strFaceName = UnPackString(file);
    // The type is spelled out here, while PackValue deduces it from m_nHeight. If the member's
    // type changes, this argument has to follow, or the read takes a different number of bytes
    // than were written.
    m_nHeight = UnPackValue<LONG>(file);
    m_bBold = UnPackFlag(file);
    m_bItalic = UnPackFlag(file);
    m_bUnderline = UnPackFlag(file);
    return true;
}

// Lists the fields even when m_bUsed is false, unlike the archive and packed forms, so a dump can
// show values that would not be stored.
void CWinPropFont::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Face Name='%s'", m_strFaceName.GetString());
    AddLine(lines, "Height='%d'", m_nHeight);
    AddLine(lines, "Bold='%d'", m_bBold ? 1 : 0);
    AddLine(lines, "Italic='%d'", m_bItalic ? 1 : 0);
    AddLine(lines, "Underline='%d'", m_bUnderline ? 1 : 0);
}

// ---- CWinPropFill -----------------------------------------------------------------

CWinPropFill::CWinPropFill()
    : CWinElementProperty(EPropType::Fill),
      m_ColourA(0x00C000),
      m_ColourB(0x0000C0),
      m_ColourC(0xC00000),
      m_ColourD(0xC0C000),
      m_bDynamic(false),
      m_bDigital2(false),
      m_bDigital4(false),
      m_bAnalogue(false),
      m_nRef(0),
      m_Values{},
      m_ColourRefs{}
{
}

CWinPropFill& CWinPropFill::operator=(const CWinPropFill& other)
{
    CWinElementProperty::operator=(other);
    m_strPointTag = other.m_strPointTag;
    m_ColourA = other.m_ColourA;
    m_ColourB = other.m_ColourB;
    m_ColourC = other.m_ColourC;
    m_ColourD = other.m_ColourD;
    m_bDynamic = other.m_bDynamic;
    m_bDigital2 = other.m_bDigital2;
    m_bDigital4 = other.m_bDigital4;
    m_bAnalogue = other.m_bAnalogue;
    m_nRef = other.m_nRef;
    m_Values = other.m_Values;
    m_ColourRefs = other.m_ColourRefs;
    return *this;
}

void CWinPropFill::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    // The pointers let the same loop load into the members as well as store them. The list order,
    // A to D, is the stored order.
    for (COLORREF* colour : {&m_ColourA, &m_ColourB, &m_ColourC, &m_ColourD})
        Archive(ar, *colour);
    for (bool* flag : {&m_bDynamic, &m_bDigital2, &m_bDigital4, &m_bAnalogue})
        Archive(ar, *flag);
    // The tag is archived whether or not m_bDynamic is set, whereas the packed form puts zeros in
    // its place when the fill is not dynamic.
    Archive(ar, m_strPointTag);
    Archive(ar, m_nRef);
    // The whole table is stored whatever m_nRef says, with value and colour alternating. Changing
    // kTableSize therefore changes the length of both the archive and the packed form.
    for (int i = 0; i < kTableSize; ++i) {
        Archive(ar, m_Values[i]);
        Archive(ar, m_ColourRefs[i]);
    }
}

void CWinPropFill::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    for (COLORREF colour : {m_ColourA, m_ColourB, m_ColourC, m_ColourD})
        PackValue(file, colour);
    for (bool flag : {m_bDynamic, m_bDigital2, m_bDigital4, m_bAnalogue})
        PackFlag(file, flag);
    // Only a dynamic fill packs its point reference. Otherwise a zero WORD and a zero DWORD stand
    // in for it, so that UnPack finds a slot of known length before m_nRef.
    if (m_bDynamic) {
        PackRef(m_strPointTag, IDS_FILL_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    } else {
        PackValue<WORD>(file, 0);
        PackValue<DWORD>(file, 0);
    }
    PackValue(file, m_nRef);
    for (int i = 0; i < kTableSize; ++i) {
        PackFloat(file, m_Values[i]);
        PackValue(file, m_ColourRefs[i]);
    }
}

// The flags are read before the reference because m_bDynamic decides how the bytes after them are
// taken. The result is that of UnPackRef for a dynamic fill, and true for an unused or non-dynamic
// one.
bool CWinPropFill::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    for (COLORREF* colour : {&m_ColourA, &m_ColourB, &m_ColourC, &m_ColourD})
        *colour = UnPackValue<COLORREF>(file);
    for (bool* flag : {&m_bDynamic, &m_bDigital2, &m_bDigital4, &m_bAnalogue})
        *flag = UnPackFlag(file);
    bool result = true;
    if (m_bDynamic) {
        // A false result is kept rather than returned at once: m_nRef and the table still have to
        // be read, or the next reader would start in the middle of this property.
        result = UnPackRef(m_strPointTag, IDS_FILL_PROPERTIES, owner, file, callback, context);
    } else {
        BYTE unused[kRefBytes];
        // Steps over the placeholder. m_strPointTag is not touched, so it keeps the value it had
        // before the call.
        ReadExact(file, unused, sizeof unused);
    }
    m_nRef = UnPackValue<LONG>(file);
    for (int i = 0; i < kTableSize; ++i) {
        m_Values[i] = UnPackFloat(file);
        m_ColourRefs[i] = UnPackValue<COLORREF>(file);
    }
    return result;
}

// Colours print as hexadecimal COLORREF values without leading zeros, red in the lowest byte: the
// default m_ColourB, 0x0000C0, appears as 'C0' and the default m_ColourA, 0x00C000, as 'C000'.
void CWinPropFill::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Colour A='%X'", m_ColourA);
    AddLine(lines, "Colour B='%X'", m_ColourB);
    AddLine(lines, "Colour C='%X'", m_ColourC);
    AddLine(lines, "Colour D='%X'", m_ColourD);
    AddLine(lines, "Dynamic='%d'", m_bDynamic ? 1 : 0);
    AddLine(lines, "Dig stat 2='%d'", m_bDigital2 ? 1 : 0);
    AddLine(lines, "Dig stat 4='%d'", m_bDigital4 ? 1 : 0);
    AddLine(lines, "m_bAnalogue='%d'", m_bAnalogue ? 1 : 0);
    AddLine(lines, "Point Ref='%s'", m_strPointTag.GetString());
    AddLine(lines, "number of Ref='%d'", m_nRef);
    for (int i = 0; i < kTableSize; ++i) {
        // Fixed notation with seven decimals, so 0.5 appears as '0.5000000'. The limits of the
        // condition and move properties use %.7g and would show '0.5'.
        AddLine(lines, "Value %d='%.7f'", i, static_cast<double>(m_Values[i]));
        AddLine(lines, "Colour ref %d='%X'", i, m_ColourRefs[i]);
    }
}

// The int argument is ignored, as a fill holds a single point tag. m_bDynamic is not consulted
// either.
void CWinPropFill::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

// Works on the tag alone and leaves m_bDynamic as it is, so a tag set on a non-dynamic fill is
// archived but not packed.
void CWinPropFill::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

// ---- CWinPropPen ------------------------------------------------------------------

CWinPropPen::CWinPropPen()
    : CWinElementProperty(EPropType::Pen),
      m_Colour(kWhite),
      m_Colour3D(kWhite),
      m_bAllow3D(false),
      m_nStyle(0),
      m_nThickness(1)
{
    // Version 2 is the layout that ends with m_Colour3D and m_bAllow3D. Serialize checks the
    // loaded version against this number to recognise the shorter, older layout.
    SetCurrentVersion(2);
}

CWinPropPen& CWinPropPen::operator=(const CWinPropPen& other)
{
    CWinElementProperty::operator=(other);
    m_Colour = other.m_Colour;
    m_Colour3D = other.m_Colour3D;
    m_bAllow3D = other.m_bAllow3D;
    m_nStyle = other.m_nStyle;
    m_nThickness = other.m_nThickness;
    return *this;
}

void CWinPropPen::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_Colour);
    Archive(ar, m_nStyle);
    Archive(ar, m_nThickness);
    // Older archives end after the thickness, and reading on would consume bytes that belong to
    // whatever follows. The 3D fields are set explicitly because the object may have held other
    // values before loading. A version 1 pen of colour 0x0000FF thus loads with that colour, a
    // white 3D colour and 3D off. When storing, IsLoading is false and the full layout is written.
    if (ar.IsLoading() && GetLoadedVersion() < 2) {
        m_Colour3D = kWhite;
        m_bAllow3D = false;
        return;
    }
    Archive(ar, m_Colour3D);
    Archive(ar, m_bAllow3D);
}

// There is no version branch here as there is in Serialize: a used pen writes its 3D fields and
// UnPack expects them. A new field would change the packed layout with no fallback for older data.
void CWinPropPen::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_Colour);
    PackValue(file, m_nStyle);
    PackValue(file, m_nThickness);
    PackValue(file, m_Colour3D);
    PackFlag(file, m_bAllow3D);
}

bool CWinPropPen::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_Colour = UnPackValue<COLORREF>(file);
    m_nStyle = UnPackValue<LONG>(file);
    m_nThickness = UnPackValue<LONG>(file);
    m_Colour3D = UnPackValue<COLORREF>(file);
    m_bAllow3D = UnPackFlag(file);
    return true;
}

void CWinPropPen::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Colour='%X'", m_Colour);
    AddLine(lines, "Style='%d'", m_nStyle);
    AddLine(lines, "Thickness='%d'", m_nThickness);
    AddLine(lines, "Colour3D='%X'", m_Colour3D);
    AddLine(lines, "Allow3D='%d'", m_bAllow3D ? 1 : 0);
}

// ---- CWinPropEmbeddedBtn ----------------------------------------------------------

CWinPropEmbeddedBtn::CWinPropEmbeddedBtn() : CWinElementProperty(EPropType::Pen), m_Colour(0xC0C0C0) {}

CWinPropEmbeddedBtn& CWinPropEmbeddedBtn::operator=(const CWinPropEmbeddedBtn& other)
{
    CWinElementProperty::operator=(other);
    m_Colour = other.m_Colour;
    m_Position = other.m_Position;
    return *this;
}

void CWinPropEmbeddedBtn::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_Colour);
    // The rectangle is stored edge by edge as left, top, right, bottom. Pack and UnPack repeat
    // this order, and swapping two edges in one of them would distort the button's position.
    for (LONG* edge : {&m_Position.left, &m_Position.top, &m_Position.right, &m_Position.bottom})
        Archive(ar, *edge);
}

void CWinPropEmbeddedBtn::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_Colour);
    for (LONG edge : {m_Position.left, m_Position.top, m_Position.right, m_Position.bottom})
        PackValue(file, edge);
}

bool CWinPropEmbeddedBtn::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_Colour = UnPackValue<COLORREF>(file);
    // Writes the four LONG edges through pointers straight into m_Position. They are taken as
    // stored, with no check that left is below right or top below bottom.
    for (LONG* edge : {&m_Position.left, &m_Position.top, &m_Position.right, &m_Position.bottom})
        *edge = UnPackValue<LONG>(file);
    return true;
}

// The position prints as left,top to right,bottom, not as a size: a button at 10,20 that is 30
// wide and 40 high gives '10,20 to 40,60'.
void CWinPropEmbeddedBtn::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Colour='%X'", m_Colour);
    AddLine(lines, "Position='%d,%d to %d,%d'", m_Position.left, m_Position.top, m_Position.right,
            m_Position.bottom);
}

// ---- CWinPropButton ---------------------------------------------------------------

CWinPropButton::CWinPropButton()
    : CWinElementProperty(EPropType::Button),
      m_wWidth(0),
      m_wHeight(0),
      m_wBevelSize(0),
      m_bBorder(false),
      m_bTextColour(false),
      m_bButtonColour(false),
      m_bBusyColour(false),
      m_ColourText(0),
      m_ColourButton(0),
      m_ColourBusy(0)
{
}

CWinPropButton& CWinPropButton::operator=(const CWinPropButton& other)
{
    CWinElementProperty::operator=(other);
    m_strText = other.m_strText;
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    m_wBevelSize = other.m_wBevelSize;
    m_bBorder = other.m_bBorder;
    m_bTextColour = other.m_bTextColour;
    m_bButtonColour = other.m_bButtonColour;
    m_bBusyColour = other.m_bBusyColour;
    m_ColourText = other.m_ColourText;
    m_ColourButton = other.m_ColourButton;
    m_ColourBusy = other.m_ColourBusy;
    return *this;
}

void CWinPropButton::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strText);
    for (WORD* size : {&m_wWidth, &m_wHeight, &m_wBevelSize})
        Archive(ar, *size);
    for (bool* flag : {&m_bBorder, &m_bTextColour, &m_bButtonColour, &m_bBusyColour})
        Archive(ar, *flag);
    // The colours are archived whatever the flags above hold, so no flag value changes the length
    // of the stored data.
    for (COLORREF* colour : {&m_ColourText, &m_ColourButton, &m_ColourBusy})
        Archive(ar, *colour);
}

void CWinPropButton::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackString(file, m_strText);
    // Declaring the loop variable as WORD fixes each size at two bytes, which is what
    // UnPackValue<WORD> reads back, in the order width, height, bevel.
    for (WORD size : {m_wWidth, m_wHeight, m_wBevelSize})
        PackValue(file, size);
    for (bool flag : {m_bBorder, m_bTextColour, m_bButtonColour})
        PackFlag(file, flag);
    for (COLORREF colour : {m_ColourText, m_ColourButton, m_ColourBusy})
        PackValue(file, colour);
}

// Both paths return true, because a button has no point reference whose lookup could fail.
bool CWinPropButton::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_strText = UnPackString(file);
    for (WORD* size : {&m_wWidth, &m_wHeight, &m_wBevelSize})
        *size = UnPackValue<WORD>(file);
    for (bool* flag : {&m_bBorder, &m_bTextColour, &m_bButtonColour})
        *flag = UnPackFlag(file);
    for (COLORREF* colour : {&m_ColourText, &m_ColourButton, &m_ColourBusy})
        *colour = UnPackValue<COLORREF>(file);
    return true;
}

void CWinPropButton::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Text='%s'", m_strText.GetString());
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
    AddLine(lines, "Bevel Size='%d'", m_wBevelSize);
    AddLine(lines, "Border='%d'", m_bBorder ? 1 : 0);
    AddLine(lines, "Text Colour='%d'", m_bTextColour ? 1 : 0);
    AddLine(lines, "Button Colour='%d'", m_bButtonColour ? 1 : 0);
    AddLine(lines, "Colour Text='%X'", m_ColourText);
    AddLine(lines, "Colour Button='%X'", m_ColourButton);
    AddLine(lines, "Colour Busy='%X'", m_ColourBusy);
}

// ---- CWinPropVisible, CWinPropBlink -----------------------------------------------

CWinPropCondition::CWinPropCondition(EPropType type, UINT captionId, const char* typeLine)
    : CWinElementProperty(type),
      m_nType(0),
      m_HighLimit(0.0f),
      m_SetPoint(0.0f),
      m_LowLimit(0.0f),
      m_CaptionId(captionId),
      m_TypeLine(typeLine)
{
}

// m_CaptionId and m_TypeLine are not copied: they belong to the concrete class and come from its
// constructor. The parameter is the shared base, so a blink can be assigned from a visible
// property through it, and copying them would give the target the other class's caption and dump
// label.
CWinPropCondition& CWinPropCondition::operator=(const CWinPropCondition& other)
{
    CWinElementProperty::operator=(other);
    m_strPointTag = other.m_strPointTag;
    m_nType = other.m_nType;
    m_HighLimit = other.m_HighLimit;
    m_SetPoint = other.m_SetPoint;
    m_LowLimit = other.m_LowLimit;
    return *this;
}

// Serves both CWinPropVisible and CWinPropBlink, so a change to the fields or their order alters
// the stored form of both.
void CWinPropCondition::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strPointTag);
    Archive(ar, m_nType);
    for (float* limit : {&m_HighLimit, &m_SetPoint, &m_LowLimit})
        Archive(ar, *limit);
}

void CWinPropCondition::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    // m_CaptionId stands where the fill and rotate properties name a fixed IDS_ constant, so the
    // shared code passes on the caption of the concrete class. The reference is packed for every
    // used condition, hence no placeholder branch as in the fill.
    PackRef(m_strPointTag, m_CaptionId, SRecID::ePoint, owner, file, callback, context);
    PackValue(file, m_nType);
    for (float limit : {m_HighLimit, m_SetPoint, m_LowLimit})
        PackFloat(file, limit);
}

bool CWinPropCondition::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    // Held until the type and the three limits have been read. Returning early on false would
    // leave them in the file for the next reader to misinterpret.
    const bool result = UnPackRef(m_strPointTag, m_CaptionId, owner, file, callback, context);
    m_nType = UnPackValue<LONG>(file);
    for (float* limit : {&m_HighLimit, &m_SetPoint, &m_LowLimit})
        *limit = UnPackFloat(file);
    return result;
}

void CWinPropCondition::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Point Ref='%s'", m_strPointTag.GetString());
    CString typeLine;
    // The label comes from the constructor, so with m_nType at 2 this gives "Visible Type='2'" for
    // one class and "Blink Type='2'" for the other.
    typeLine.Format("%s='%d'", m_TypeLine, m_nType);
    lines.Add(typeLine);
    AddLine(lines, "m_HighLimit='%.7g'", static_cast<double>(m_HighLimit));
    AddLine(lines, "m_SetPoint='%.7g'", static_cast<double>(m_SetPoint));
    AddLine(lines, "m_LowLimit='%.7g'", static_cast<double>(m_LowLimit));
}

// The int argument is ignored, since a condition watches a single point.
void CWinPropCondition::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

void CWinPropCondition::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

// Supplies only the type, caption and dump label; storing, packing and dumping are done by
// CWinPropCondition.
CWinPropVisible::CWinPropVisible() : CWinPropCondition(EPropType::Visible, IDS_VISIBLE_PROPERTIES, "Visible Type") {}

CWinPropBlink::CWinPropBlink() : CWinPropCondition(EPropType::Blink, IDS_BLINK_PROPERTIES, "Blink Type") {}

// ---- CWinPropMove_X, CWinPropMove_Y -----------------------------------------------

CWinPropMove::CWinPropMove(EPropType type, UINT captionId)
    : CWinElementProperty(type),
      m_LowValue(0.0f),
      m_HighValue(0.0f),
      m_BasePos(0),
      m_Movement(0),
      m_bCropLow(false),
      m_bCropHigh(false),
      m_CaptionId(captionId)
{
}

// m_CaptionId stays with the target, as in CWinPropCondition, because it tells horizontal from
// vertical movement and is set by the derived constructor.
CWinPropMove& CWinPropMove::operator=(const CWinPropMove& other)
{
    CWinElementProperty::operator=(other);
    m_strPointTag = other.m_strPointTag;
    m_LowValue = other.m_LowValue;
    m_HighValue = other.m_HighValue;
    m_BasePos = other.m_BasePos;
    m_Movement = other.m_Movement;
    m_bCropLow = other.m_bCropLow;
    m_bCropHigh = other.m_bCropHigh;
    return *this;
}

// The archive takes m_BasePos and m_Movement in their member types, while Pack converts both, so
// the layout of one form cannot be used to read the other.
void CWinPropMove::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strPointTag);
    Archive(ar, m_LowValue);
    Archive(ar, m_HighValue);
    Archive(ar, m_BasePos);
    Archive(ar, m_Movement);
    Archive(ar, m_bCropLow);
    Archive(ar, m_bCropHigh);
}

void CWinPropMove::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackRef(m_strPointTag, m_CaptionId, SRecID::ePoint, owner, file, callback, context);
    PackFloat(file, m_LowValue);
    PackFloat(file, m_HighValue);
    // Written as a WORD, so UnPack has to read a WORD; a wider read would swallow the start of the
    // movement value behind it.
    PackValue(file, static_cast<WORD>(m_BasePos));
    // The whole-number movement travels as a float. Single precision holds whole numbers exactly
    // up to 16,777,216; 16,777,217 would already be rounded to its neighbour.
    PackFloat(file, static_cast<float>(m_Movement));
    PackFlag(file, m_bCropLow);
    PackFlag(file, m_bCropHigh);
}

bool CWinPropMove::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    const bool result = UnPackRef(m_strPointTag, m_CaptionId, owner, file, callback, context);
    m_LowValue = UnPackFloat(file);
    m_HighValue = UnPackFloat(file);
    m_BasePos = UnPackValue<WORD>(file);
    // Undoes the cast in Pack: a movement of 120 is written as 120.0 and becomes the whole number
    // 120 again here.
    m_Movement = TruncateFloat(UnPackFloat(file));
    m_bCropLow = UnPackFlag(file);
    m_bCropHigh = UnPackFlag(file);
    return result;
}

void CWinPropMove::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Point Ref='%s'", m_strPointTag.GetString());
    AddLine(lines, "m_LowValue='%.7g'", static_cast<double>(m_LowValue));
    AddLine(lines, "m_HighValue='%.7g'", static_cast<double>(m_HighValue));
    AddLine(lines, "m_BasePos='%d'", m_BasePos);
    AddLine(lines, "m_Movement='%d'", m_Movement);
    AddLine(lines, "m_bCropLow='%d'", m_bCropLow ? 1 : 0);
    AddLine(lines, "m_bCropHigh='%d'", m_bCropHigh ? 1 : 0);
}

// The int argument is ignored: one point drives the movement, and X and Y movement are separate
// properties with a tag each.
void CWinPropMove::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

void CWinPropMove::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

CWinPropMove_X::CWinPropMove_X() : CWinPropMove(EPropType::Move_X, IDS_MOVE_X_PROPERTIES) {}

CWinPropMove_Y::CWinPropMove_Y() : CWinPropMove(EPropType::Move_Y, IDS_MOVE_Y_PROPERTIES) {}

// ---- CWinPropRotate ---------------------------------------------------------------

CWinPropRotate::CWinPropRotate()
    : CWinElementProperty(EPropType::Rotate), m_CentOffsetX(0), m_CentOffsetY(0), m_Angle(0.0f), m_bClockwise(true)
{
}

CWinPropRotate& CWinPropRotate::operator=(const CWinPropRotate& other)
{
    CWinElementProperty::operator=(other);
    m_strPointTag = other.m_strPointTag;
    m_CentOffsetX = other.m_CentOffsetX;
    m_CentOffsetY = other.m_CentOffsetY;
    m_Angle = other.m_Angle;
    m_bClockwise = other.m_bClockwise;
    return *this;
}

void CWinPropRotate::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strPointTag);
    Archive(ar, m_CentOffsetX);
    Archive(ar, m_CentOffsetY);
    Archive(ar, m_Angle);
    Archive(ar, m_bClockwise);
}

void CWinPropRotate::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    // Rotation has no shared base with a caption member, so the caption id is named directly.
    // UnPack passes the same id for the same reference.
    PackRef(m_strPointTag, IDS_ROTATE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    PackValue(file, static_cast<WORD>(m_CentOffsetX));
    PackValue(file, static_cast<WORD>(m_CentOffsetY));
    PackFloat(file, m_Angle);
    PackFlag(file, m_bClockwise);
}

bool CWinPropRotate::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    // Kept until the offsets, angle and direction are read, so that a reference that fails still
    // leaves the file positioned after this property.
    const bool result = UnPackRef(m_strPointTag, IDS_ROTATE_PROPERTIES, owner, file, callback, context);
    // Both offsets are read as WORDs to match the casts in Pack; the angle begins right after
    // these four bytes.
    m_CentOffsetX = UnPackValue<WORD>(file);
    m_CentOffsetY = UnPackValue<WORD>(file);
    m_Angle = UnPackFloat(file);
    m_bClockwise = UnPackFlag(file);
    return result;
}

// %.7g keeps up to seven significant digits and drops trailing zeros, so an angle of 45.0 prints
// as '45' and 22.5 as '22.5'.
void CWinPropRotate::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Point Ref='%s'", m_strPointTag.GetString());
    AddLine(lines, "m_CentOffsetX='%d'", m_CentOffsetX);
    AddLine(lines, "m_CentOffsetY='%d'", m_CentOffsetY);
    AddLine(lines, "m_Angle='%.7g'", static_cast<double>(m_Angle));
    AddLine(lines, "m_bClockwise='%d'", m_bClockwise ? 1 : 0);
}

void CWinPropRotate::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

// Works on the tag alone; the offsets, angle and direction stay as they are when the point
// changes.
void CWinPropRotate::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }
