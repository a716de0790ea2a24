// CWinElementProperty: flags, archive and packed base part, dump lines, and the
// value forms and references shared by every property.
#include "WinElementProperty.h"

#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

// Keeps the state that graphic properties share and moves it through two separate forms. The
// archive form carries kind and flags whatever their values, while the packed form ends after one
// zero byte when the property is not used. A derived class such as CWinPropTouch runs the base
// step first and then tests m_bUsed to decide whether its own data follows, so reading and writing
// must agree on that flag. The winprop functions fix the width of each value in both forms.
IMPLEMENT_SERIAL(CWinElementProperty, CKSObject, 1)

namespace {
// The constant exists for its initializer, which adds the caption texts during static
// initialization.
const bool added = StorvikAddStrings({
    {winprop::IDS_FILL_PROPERTIES, "Fill Properties"},
    {winprop::IDS_VISIBLE_PROPERTIES, "Visible Properties"},
    {winprop::IDS_BLINK_PROPERTIES, "Blink Properties"},
    {winprop::IDS_POINT_ATTRIBUTE_PROPERTIES, "Point Attribute Properties"},
    {winprop::IDS_IMAGE_PROPERTIES, "Image Properties"},
    {winprop::IDS_MOVE_X_PROPERTIES, "Move X Properties"},
    {winprop::IDS_MOVE_Y_PROPERTIES, "Move Y Properties"},
    {winprop::IDS_ROTATE_PROPERTIES, "Rotate Properties"},
});
}  // namespace

CWinElementProperty::CWinElementProperty(EPropType type)
    : CKSObject(1),
      m_PropType(type),
      m_bRequired(false),
      m_bUsed(false),
      m_bEnabled(false),
      m_Quality(RuntimeQuality::Good),
      m_bSpare(false)
{
}

CWinElementProperty::CWinElementProperty(const CWinElementProperty& other) : CKSObject(other)
{
    *this = other;
}

// CKSObject's assignment is not called, so the target's version words stay. CWinPropTouch's copy
// constructor relies on this: it default-constructs at version 2 first and then assigns.
CWinElementProperty& CWinElementProperty::operator=(const CWinElementProperty& other)
{
    m_PropType = other.m_PropType;
    m_bRequired = other.m_bRequired;
    m_bUsed = other.m_bUsed;
    m_bEnabled = other.m_bEnabled;
    m_Quality = other.m_Quality;
    m_bSpare = other.m_bSpare;
    return *this;
}

void CWinElementProperty::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    auto type = static_cast<LONG>(m_PropType);
    winprop::Archive(ar, type);
    winprop::Archive(ar, m_bUsed);
    winprop::Archive(ar, m_bRequired);
    winprop::Archive(ar, m_bEnabled);
    // The kind travels through a LONG because the archive operators take no scoped enum. When
    // storing, this line writes the same value back.
    m_PropType = static_cast<EPropType>(type);
}

// A used property takes 5 base bytes (1 + 1 + 1 + 2), an unused one takes 1. The order differs
// from the archive, where the kind comes first.
void CWinElementProperty::Pack(CKSRecord*, CFile& file, PackCallback, void*)
{
    winprop::PackFlag(file, m_bUsed);
    if (!m_bUsed)
        return;
    winprop::PackFlag(file, m_bRequired);
    winprop::PackFlag(file, m_bEnabled);
    PackValue<WORD>(file, static_cast<WORD>(m_PropType));
}

bool CWinElementProperty::UnPack(CKSRecord*, CFile& file, PackCallback, void*)
{
    // An unused property loses the used flag that MakeRequired may have set, but keeps its
    // required and enabled flags and its kind, since nothing more is read for it.
    m_bUsed = winprop::UnPackFlag(file);
    if (!m_bUsed)
        return true;
    m_bRequired = winprop::UnPackFlag(file);
    m_bEnabled = winprop::UnPackFlag(file);
    m_PropType = static_cast<EPropType>(UnPackValue<WORD>(file));
    return true;
}

void CWinElementProperty::AddLine(CStringArray& lines, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    CString line;
    line.FormatV(format, args);
    va_end(args);
    lines.Add(line);
}

void CWinElementProperty::DumpData(CStringArray& lines)
{
    AddLine(lines, "Property Type='%d'", static_cast<int>(m_PropType));
    AddLine(lines, "Used='%d'", m_bUsed ? 1 : 0);
    AddLine(lines, "Required='%d'", m_bRequired ? 1 : 0);
    AddLine(lines, "Enableded='%d'", m_bEnabled ? 1 : 0);
}

void CWinElementProperty::GetPointTag(CString* tag, int)
{
    if (tag)
        tag->Empty();
}

void CWinElementProperty::SetPointTag(CString*, int) {}

RuntimeQuality CWinElementProperty::GetQuality() { return m_Quality; }

void CWinElementProperty::MakeRequired() { m_bRequired = m_bUsed = m_bEnabled = true; }

void CWinElementProperty::Enable() { m_bEnabled = true; }

namespace winprop {

void Archive(CArchive& ar, CString& text)
{
    if (ar.IsStoring())
        ar << text;
    else
        ar >> text;
}

// Overload resolution prefers this to the template for a bool, so a flag takes four bytes in an
// archive against one in the packed form.
void Archive(CArchive& ar, bool& flag)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(flag ? 1 : 0);
        return;
    }
    DWORD value = 0;
    ar >> value;
    flag = value != 0;
}

void Archive(CArchive& ar, LONG& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void PackFloat(CFile& file, float value) { PackValue<float>(file, value); }

float UnPackFloat(CFile& file) { return UnPackValue<float>(file); }

LONG TruncateFloat(float value)
{
    constexpr LONG indefinite = static_cast<LONG>(0x80000000u);
    // The lower bound itself is a valid LONG and passes; the upper bound is the first float beyond
    // the range. So 12.9 gives 12 and -12.9 gives -12.
    if (std::isnan(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return indefinite;
    return static_cast<LONG>(value);
}

void PackRef(const CString& name, UINT captionId, SRecID::EType kind, CKSRecord* owner, CFile& file,
             PackCallback callback, void* context)
{
    PackRecID(name, captionId, kind, owner, file, callback, context);
}

bool UnPackRef(CString& name, UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    return UnPackRecID(name, captionId, owner, file, callback, context);
}

}  // namespace winprop
