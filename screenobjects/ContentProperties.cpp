// The content properties: archive forms (with the defaults of older object
// versions), packed forms, dump lines, copies and the point display's preview.
#include "ContentProperties.h"

#include "CommonProperties.h"

using namespace winprop;

// Carries the content properties between memory, an archive and a packed file, and turns them into
// dump lines. The base class method runs first; in the archive and packed forms m_bUsed then
// decides whether the fields of the class follow, while dump lines are added regardless. The
// schema number stays 1 for the whole set: layout changes are tracked by SetCurrentVersion in the
// constructors and GetLoadedVersion tests while loading. The unpacking code has no such tests, so
// a Pack and its UnPack must agree on order and size field by field. Points and images travel as
// references, through PackRef and UnPackRef.
IMPLEMENT_SERIAL(CWinPropStaticText, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropPointInfo, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropBitmap, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropDyn2Bitmap, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropDyn16Bitmap, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropThumbnail, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropWebBrowser, CWinElementProperty, 1)

// ---- CWinPropStaticText -----------------------------------------------------------

CWinPropStaticText::CWinPropStaticText() : CWinElementProperty(EPropType::StaticText), m_strText("No Text") {}

// The copy constructor builds a default object and then assigns, so a field left out here would
// keep its default in a copy.
CWinPropStaticText& CWinPropStaticText::operator=(const CWinPropStaticText& other)
{
    CWinElementProperty::operator=(other);
    m_strText = other.m_strText;
    return *this;
}

void CWinPropStaticText::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (m_bUsed)
        Archive(ar, m_strText);
}

void CWinPropStaticText::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (m_bUsed)
        PackString(file, m_strText);
}

bool CWinPropStaticText::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (m_bUsed)
        m_strText = UnPackString(file);
    // There is no reference to resolve here, so the result is true with or without a text. When
    // the property is unused, m_strText keeps what it held before.
    return true;
}

void CWinPropStaticText::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    // Not guarded by m_bUsed: an unused property still lists its text, "No Text" if nothing
    // replaced it.
    AddLine(lines, "Text='%s'", m_strText.GetString());
}

// ---- CWinPropPointInfo ------------------------------------------------------------

CWinPropPointInfo::CWinPropPointInfo()
    : CWinElementProperty(EPropType::PointInfo),
      m_nDisplayKind(eValue),
      m_wWidth(5),
      m_wPrecision(0),
      m_bLeadingZero(0),
      m_bPasswordField(0),
      m_bDisableDriveOut(0)
{
    // Matches the highest version tested in Serialize. A new archived field needs a higher number
    // here and a default there for objects stored before it.
    SetCurrentVersion(3);
}

// The target keeps its own m_strPackedName; a copy-constructed object starts with an empty one.
CWinPropPointInfo& CWinPropPointInfo::operator=(const CWinPropPointInfo& other)
{
    CWinElementProperty::operator=(other);
    m_nDisplayKind = other.m_nDisplayKind;
    m_strPointTag = other.m_strPointTag;
    m_wWidth = other.m_wWidth;
    m_wPrecision = other.m_wPrecision;
    m_bLeadingZero = other.m_bLeadingZero;
    m_bPasswordField = other.m_bPasswordField;
    m_bDisableDriveOut = other.m_bDisableDriveOut;
    return *this;
}

void CWinPropPointInfo::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_nDisplayKind);
    Archive(ar, m_strPointTag);
    Archive(ar, m_wWidth);
    Archive(ar, m_wPrecision);
    Archive(ar, m_bLeadingZero);
    const bool loading = ar.IsLoading();
    // The password byte exists from version 2 on. Storing takes the else branch whatever version
    // was loaded, so the newest layout is written.
    if (loading && GetLoadedVersion() < 2)
        m_bPasswordField = 0;
    else
        Archive(ar, m_bPasswordField);
    // Exists from version 3 on. For a version 2 object the password byte above is read from the
    // archive and this one is set to 0; for version 1 both are set to 0 and nothing more is read.
    if (loading && GetLoadedVersion() < 3)
        m_bDisableDriveOut = 0;
    else
        Archive(ar, m_bDisableDriveOut);
}

void CWinPropPointInfo::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_nDisplayKind);
    // The reference goes first and the plain name directly after it; UnPack relies on this order.
    PackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    PackString(file, m_strPointTag);
    PackValue(file, m_wWidth);
    PackValue(file, m_wPrecision);
    PackValue(file, m_bLeadingZero);
    PackValue(file, m_bPasswordField);
    PackValue(file, m_bDisableDriveOut);
}

bool CWinPropPointInfo::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_nDisplayKind = UnPackValue<LONG>(file);
    // The result is held back until the end, so that a false one does not stop the remaining
    // fields from being read and the file position stays right for whatever follows.
    const bool result = UnPackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    // Goes to m_strPackedName and not to m_strPointTag, so the name stored as text does not
    // overwrite what UnPackRef produced.
    m_strPackedName = UnPackString(file);
    m_wWidth = UnPackValue<WORD>(file);
    m_wPrecision = UnPackValue<WORD>(file);
    m_bLeadingZero = UnPackValue<BYTE>(file);
    m_bPasswordField = UnPackValue<BYTE>(file);
    m_bDisableDriveOut = UnPackValue<BYTE>(file);
    return result;
}

void CWinPropPointInfo::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Point Ref='%s'", m_strPointTag.GetString());
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Precision='%d'", m_wPrecision);
    AddLine(lines, "Leading Zero='%d'", m_bLeadingZero);
    AddLine(lines, "Password Field='%d'", m_bPasswordField);
    AddLine(lines, "Disable Driveout='%d'", m_bDisableDriveOut);
}

// The index is ignored because there is a single point. A null tag is skipped.
void CWinPropPointInfo::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

// A null tag leaves the current point name as it is.
void CWinPropPointInfo::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

// Fills the text from the format settings alone, without reading the point's value. The DWORD
// argument is left untouched.
bool CWinPropPointInfo::GetDisplayText(CString& text, DWORD&)
{
    switch (m_nDisplayKind) {
    case eValue:
        // The width counts the decimal point and is a minimum. Width 5 and precision 2 give
        // "00.91", then "99.99"; width 5 and precision 0 round up to "00001", then "99999"; width
        // 3 and precision 4 give the longer "9.9999".
        text.Format("%0*.*f", static_cast<int>(m_wWidth), static_cast<int>(m_wPrecision), 0.91);
        // Turns the remaining digits into nines and leaves the decimal point alone. '9' is not in
        // the range since it is already right.
        for (char digit = '0'; digit <= '8'; ++digit)
            text.Replace(digit, '9');
        break;
    case eText:
        // The character and count constructor: width 3 gives "MMM", width 0 an empty text.
        text = CString('M', m_wWidth);
        break;
    case eName:
        // A name shorter than the width is taken whole, without padding.
        text = m_strPointTag.Left(m_wWidth);
        break;
    // An unknown kind leaves the caller's text unchanged.
    default:
        break;
    }
    return false;
}

// ---- CWinPropBitmap ---------------------------------------------------------------

CWinPropBitmap::CWinPropBitmap()
    : CWinElementProperty(EPropType::Bitmap),
      m_EditorValues{},
      m_dwOption(0),
      m_bTrans(false),
      m_bAlpha(false),
      m_nBackgroundShape(0),
      m_nBackgroundScale(0),
      m_bFixToBackground(false),
      m_nWidth(0),
      m_nHeight(0)
{
    // Version 2 brought m_bFixToBackground and version 3 the size, as the tests in Serialize show.
    SetCurrentVersion(3);
}

CWinPropBitmap& CWinPropBitmap::operator=(const CWinPropBitmap& other)
{
    CWinElementProperty::operator=(other);
    m_EditorValues = other.m_EditorValues;
    m_strImageName = other.m_strImageName;
    m_dwOption = other.m_dwOption;
    m_bTrans = other.m_bTrans;
    m_bAlpha = other.m_bAlpha;
    m_nBackgroundShape = other.m_nBackgroundShape;
    m_nBackgroundScale = other.m_nBackgroundScale;
    m_bFixToBackground = other.m_bFixToBackground;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    return *this;
}

void CWinPropBitmap::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strImageName);
    Archive(ar, m_dwOption);
    Archive(ar, m_bTrans);
    Archive(ar, m_bAlpha);
    Archive(ar, m_nBackgroundShape);
    Archive(ar, m_nBackgroundScale);
    const bool loading = ar.IsLoading();
    if (loading && GetLoadedVersion() < 2)
        m_bFixToBackground = false;
    else
        Archive(ar, m_bFixToBackground);
    // Older objects get 0 by 0, which stands for the image's own size. The early return works
    // because the size is last; a field archived after it would be skipped for these objects.
    if (loading && GetLoadedVersion() < 3) {
        m_nWidth = m_nHeight = 0;
        return;
    }
    Archive(ar, m_nHeight);
    Archive(ar, m_nWidth);
}

void CWinPropBitmap::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackRef(m_strImageName, IDS_IMAGE_PROPERTIES, SRecID::eImage, owner, file, callback, context);
    PackValue(file, m_dwOption);
    PackFlag(file, m_bTrans);
    PackFlag(file, m_bAlpha);
    // The archive keeps shape and scale as LONG, but here just the low byte is stored, so values
    // must lie within 0 to 255 to survive packing.
    PackValue(file, static_cast<BYTE>(m_nBackgroundShape));
    PackValue(file, static_cast<BYTE>(m_nBackgroundScale));
    PackFlag(file, m_bFixToBackground);
    PackValue(file, m_nHeight);
    PackValue(file, m_nWidth);
}

bool CWinPropBitmap::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    // As with the point display, the remaining fields are read even when the reference gives
    // false, to keep the file position in step.
    const bool result = UnPackRef(m_strImageName, IDS_IMAGE_PROPERTIES, owner, file, callback, context);
    m_dwOption = UnPackValue<DWORD>(file);
    m_bTrans = UnPackFlag(file);
    m_bAlpha = UnPackFlag(file);
    m_nBackgroundShape = UnPackValue<BYTE>(file);
    m_nBackgroundScale = UnPackValue<BYTE>(file);
    m_bFixToBackground = UnPackFlag(file);
    m_nHeight = UnPackValue<LONG>(file);
    m_nWidth = UnPackValue<LONG>(file);
    return result;
}

void CWinPropBitmap::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "File name='%s'", m_strImageName.GetString());
    AddLine(lines, "m_bTrans='%d'", m_bTrans ? 1 : 0);
    AddLine(lines, "m_bAlpha='%d'", m_bAlpha ? 1 : 0);
}

// ---- CWinPropDyn2Bitmap, CWinPropDyn16Bitmap --------------------------------------

CWinPropDynBitmap::CWinPropDynBitmap(EPropType type, const char* nameLine)
    : CWinElementProperty(type), m_nWidth(0), m_nHeight(0), m_NameLine(nameLine)
{
    // The version of the container alone. The images inside have their own, set by the
    // CWinPropBitmap constructor.
    SetCurrentVersion(2);
}

// Must be called from the derived constructors: while the base constructor runs, the image array
// does not exist yet and Images is still pure virtual.
void CWinPropDynBitmap::UseImages()
{
    for (CWinPropBitmap& image : Images())
        image.m_bUsed = true;
}

CWinPropDynBitmap& CWinPropDynBitmap::operator=(const CWinPropDynBitmap& other)
{
    CWinElementProperty::operator=(other);
    m_strPointTag = other.m_strPointTag;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    std::span<CWinPropBitmap> mine = Images();
    // Images has no const form, so the cast is needed to reach the source's array; the images are
    // only read through it.
    std::span<CWinPropBitmap> theirs = const_cast<CWinPropDynBitmap&>(other).Images();
    // Both limits matter because the operands are known just as the base class: assigning a
    // sixteen-state object to a two-state one through base references copies the first two images.
    // m_NameLine is not assigned, so the target keeps its own dump label.
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        mine[i] = theirs[i];
    return *this;
}

void CWinPropDynBitmap::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strPointTag);
    // Version 1 objects hold no size between the point and the images. Reading one there would
    // consume the start of the first image.
    if (ar.IsLoading() && GetLoadedVersion() < 2) {
        m_nWidth = m_nHeight = 0;
    } else {
        Archive(ar, m_nHeight);
        Archive(ar, m_nWidth);
    }
    // Runs the complete archive form of an image, its own used flag and version tests included. No
    // count is stored, so the number of images is fixed by the class.
    for (CWinPropBitmap& image : Images())
        image.Serialize(ar);
}

void CWinPropDynBitmap::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    // The images come before the size here, unlike in the archive, so the two orders must not be
    // aligned without changing the file format.
    for (CWinPropBitmap& image : Images())
        image.Pack(owner, file, callback, context);
    PackValue(file, m_nHeight);
    PackValue(file, m_nWidth);
}

bool CWinPropDynBitmap::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    // The returned result is that of the point reference; images and size are read whatever it is.
    const bool result = UnPackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    for (CWinPropBitmap& image : Images())
        image.UnPack(owner, file, callback, context);
    m_nHeight = UnPackValue<LONG>(file);
    m_nWidth = UnPackValue<LONG>(file);
    return result;
}

void CWinPropDynBitmap::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    CString line;
    // The label comes from the derived class, giving for example Dyn2Bitmap='name', followed by
    // the lines of the images in state order.
    line.Format("%s='%s'", m_NameLine, m_strPointTag.GetString());
    lines.Add(line);
    for (CWinPropBitmap& image : Images())
        image.DumpData(lines);
}

void CWinPropDynBitmap::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

void CWinPropDynBitmap::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

CWinPropDyn2Bitmap::CWinPropDyn2Bitmap() : CWinPropDynBitmap(EPropType::Dyn2Bitmap, "Dyn2Bitmap") { UseImages(); }

// The array is not named here because the base operator already copies it through Images.
CWinPropDyn2Bitmap& CWinPropDyn2Bitmap::operator=(const CWinPropDyn2Bitmap& other)
{
    CWinPropDynBitmap::operator=(other);
    return *this;
}

CWinPropDyn16Bitmap::CWinPropDyn16Bitmap() : CWinPropDynBitmap(EPropType::Dyn16Bitmap, "Dyn16Bitmap")
{
    UseImages();
}

CWinPropDyn16Bitmap& CWinPropDyn16Bitmap::operator=(const CWinPropDyn16Bitmap& other)
{
    CWinPropDynBitmap::operator=(other);
    return *this;
}

// ---- CWinPropThumbnail ------------------------------------------------------------

CWinPropThumbnail::CWinPropThumbnail() : CWinElementProperty(EPropType::Thumbnail) {}

CWinPropThumbnail& CWinPropThumbnail::operator=(const CWinPropThumbnail& other)
{
    CWinElementProperty::operator=(other);
    m_strPageName = other.m_strPageName;
    return *this;
}

void CWinPropThumbnail::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (m_bUsed)
        Archive(ar, m_strPageName);
}

void CWinPropThumbnail::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    // Uses the same caption and record kind as the image name of CWinPropBitmap, so the page name
    // is packed as a reference to an image record.
    if (m_bUsed)
        PackRef(m_strPageName, IDS_IMAGE_PROPERTIES, SRecID::eImage, owner, file, callback, context);
}

bool CWinPropThumbnail::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    // The reference is the last thing read, so its result can be returned directly.
    return UnPackRef(m_strPageName, IDS_IMAGE_PROPERTIES, owner, file, callback, context);
}

void CWinPropThumbnail::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Page name='%s'", m_strPageName.GetString());
}

// ---- CWinPropWebBrowser -----------------------------------------------------------

CWinPropWebBrowser::CWinPropWebBrowser() : CWinElementProperty(EPropType::WebBrowser) {}

// Assignment and copying are the ways this class itself passes the text on, as it adds no archive
// or packed form of its own.
CWinPropWebBrowser& CWinPropWebBrowser::operator=(const CWinPropWebBrowser& other)
{
    CWinElementProperty::operator=(other);
    m_strText = other.m_strText;
    return *this;
}
