// The text-screen items: archive forms, packed forms, display texts and the
// character panels' code pages.
#include "TextItems.h"

#include "ScreenObjectStrings.h"
#include "database/KSPackable.h"
#include "database/PackPrimitives.h"

#include <array>
#include <cstdio>
#include <memory>

// Stores, packs, unpacks, dumps and previews the values, texts and bitmaps placed on a screen. An
// item has two stored forms: Serialize reads and writes the versioned project archive, while Pack
// and UnPack handle the panel's binary form, where names become record references resolved through
// the callback. Overrides run their base class first, so fields lie in the order of the class
// chain, and concrete items finish Pack with FillInLength so that the length covers their own
// fields. What is packed and read back depends on the owner's panel type and on the static panel
// version and revision in CKSPanelBasedRec. Tags also share a static counter that totals external
// points between StartCount and EndCount.
IMPLEMENT_SERIAL(CGDIObjData, COperationObj, 1)
IMPLEMENT_SERIAL(CTagObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CTagObjDataEx, CTagObjData, 1)
IMPLEMENT_SERIAL(CTextObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CTextObjDataEx, CTextObjData, 1)
IMPLEMENT_SERIAL(CStaticBitmapObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CDynItem, CKSObject, 1)
IMPLEMENT_SERIAL(CDynamicBitmapObjData, CGDIObjData, 1)

bool CTagObjData::m_bCounting = false;
// Shared by all tags of the process, as is m_bCounting, so one count can run at a time. Only
// CountExternalPoint raises it and only StartCount sets it back to 0.
DWORD CTagObjData::m_dwNumberExPoints = 0;

namespace {
const char kImageCaption[] = "Image";

// The factory's defaults: no names, position 0, 0, width 20, data write on.
bool RegisterTextItems()
{
    using Op = COperationObj;
    Op::RegisterOperationClass(Op::eTag, [](Op::EOpCode) -> Op* { return new CTagObjData; });
    Op::RegisterOperationClass(Op::eTagEx, [](Op::EOpCode) -> Op* { return new CTagObjDataEx; });
    Op::RegisterOperationClass(Op::eText, [](Op::EOpCode) -> Op* { return new CTextObjData; });
    Op::RegisterOperationClass(Op::eTextEx, [](Op::EOpCode) -> Op* { return new CTextObjDataEx; });
    Op::RegisterOperationClass(Op::eStaticBitmap, [](Op::EOpCode) -> Op* { return new CStaticBitmapObjData; });
    Op::RegisterOperationClass(Op::eDynamicBitmap, [](Op::EOpCode) -> Op* { return new CDynamicBitmapObjData; });
    return true;
}
// The constant exists for its initializer: it fills the operation factory during static
// initialization, before unpacking asks for an item by its operation code.
const bool kTextItemsRegistered = RegisterTextItems();

// The character panels' code pages: a panel byte shown as another byte, or as the
// placeholder 0x87 where the PC font has no such character.
using CodePage = std::array<unsigned char, 256>;
constexpr unsigned char kPlaceholder = 0x87;

// Starts from the identity mapping, then applies the placeholders, then the replacements, so a
// code named in both lists ends up with its replacement. Codes in neither list show as themselves.
CodePage MakeCodePage(std::initializer_list<unsigned char> placeholders,
                      std::initializer_list<std::pair<unsigned char, unsigned char>> map)
{
    CodePage page{};
    for (int i = 0; i < 256; ++i)
        page[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    for (unsigned char code : placeholders)
        page[code] = kPlaceholder;
    for (const auto& [from, to] : map)
        page[from] = to;
    return page;
}

// The table is a function-local static, built on the first call and then reused. This also makes
// it usable during static initialization, whatever the order of the source files.
const CodePage& CodePageA()
{
    static const CodePage page = MakeCodePage(
        {0x7E, 0x7F, 0xE0, 0xE2, 0xE3, 0xE5, 0xE6, 0xE8, 0xEA, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7},
        {{0x5C, 0xA5}, {0xA5, 0xB7}, {0xB0, 0x97}, {0xDF, 0xB0}, {0xE1, 0xE4}, {0xE4, 0xB5}, {0xEC, 0xA2},
         {0xED, 0xA3}, {0xEE, 0xF1}, {0xEF, 0xF6}, {0xF0, 0xDE}, {0xF5, 0xFC}, {0xFD, 0xF7}});
    return page;
}

const CodePage& CodePageB()
{
    static const CodePage page = MakeCodePage(
        {0x03, 0x04, 0x05, 0x06, 0x18, 0x19, 0x1A, 0x1B, 0x1D, 0x7F, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5,
         0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xEE, 0xEF, 0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xF7, 0xFB},
        {{0x0F, 0xA4}, {0x14, 0xB6}, {0x15, 0xA7}, {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE2},
         {0x84, 0xE4}, {0x85, 0xE0}, {0x86, 0xE3}, {0x87, 0xE7}, {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8},
         {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8D, 0xEC}, {0x8E, 0xC4}, {0x8F, 0xC3}, {0x90, 0xC9}, {0x91, 0xE6},
         {0x92, 0xC6}, {0x93, 0xF4}, {0x94, 0xF6}, {0x95, 0xF2}, {0x96, 0xFB}, {0x97, 0xF9}, {0x98, 0xFF},
         {0x99, 0xD6}, {0x9A, 0xDC}, {0x9B, 0xA2}, {0x9C, 0xA3}, {0x9D, 0xA5}, {0xA0, 0xE1}, {0xA1, 0xED},
         {0xA2, 0xF3}, {0xA3, 0xFA}, {0xA4, 0xF1}, {0xA5, 0xD1}, {0xAA, 0xAC}, {0xAB, 0xBD}, {0xAC, 0xBC},
         {0xAE, 0xAB}, {0xAF, 0xBB}, {0xC4, 0x97}, {0xE6, 0xB5}, {0xED, 0xD8}, {0xF1, 0xB1}, {0xF6, 0xF7},
         {0xF8, 0xB0}, {0xF9, 0xB7}, {0xFD, 0xB2}});
    return page;
}

// A value's range for the data-entry limits of a point of that data type; no
// entry means no range check.
struct SLimitRange {
    float low;
    float high;
};

// Returns false for a data type without a range and leaves range as it was, so the caller must
// test the result before using it.
bool RangeOfDataType(DWORD dataType, SLimitRange& range)
{
    switch (dataType) {
    case 0: range = {0.0f, 1.0f}; return true;
    case 1: range = {0.0f, 65535.0f}; return true;
    case 2: range = {-32768.0f, 32767.0f}; return true;
    // A float holds 24 significant bits, so 4294967295 cannot be stored and rounds to 4294967296.
    // With the rounded bound a limit entered as the largest 32-bit value still counts as inside.
    // The upper bound of type 4 is rounded up for the same reason.
    case 3: range = {0.0f, 4294967296.0f}; return true;
    case 4: range = {-2147483648.0f, 2147483648.0f}; return true;
    case 8: range = {0.0f, 255.0f}; return true;
    default: return false;
    }
}

// Both ends belong to the range. A NaN fails both comparisons and therefore counts as outside.
bool InRange(float value, const SLimitRange& range) { return value >= range.low && value <= range.high; }

bool IsTextDataType(DWORD dataType) { return dataType == 6 || dataType == 7; }
}  // namespace

// ---- CGDIObjData ------------------------------------------------------------------

CGDIObjData::CGDIObjData(EOpCode code, WORD x, WORD y) : COperationObj(code), m_wX(x), m_wY(y) {}

void CGDIObjData::Serialize(CArchive& ar)
{
    COperationObj::Serialize(ar);
    if (ar.IsStoring())
        ar << m_wX << m_wY;
    else
        ar >> m_wX >> m_wY;
}

// Writes the position straight after the operation header and does not call FillInLength. The
// derived class does that once its own fields are written, as the length has to cover them too.
void CGDIObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::Pack(owner, file, callback, context);
    PackValue(file, m_wX);
    PackValue(file, m_wY);
}

// The header must be consumed before X and Y, in the order Pack wrote them. The result is the
// base's; derived items may replace it with their own.
bool CGDIObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool result = COperationObj::UnPack(owner, file, callback, context);
    m_wX = UnPackValue<WORD>(file);
    m_wY = UnPackValue<WORD>(file);
    return result;
}

void CGDIObjData::DumpData(CStringArray& lines)
{
    COperationObj::DumpData(lines);
    CString line;
    line.Format("X='%d'", m_wX);
    lines.Add(line);
    line.Format("Y='%d'", m_wY);
    lines.Add(line);
}

// Leaves both arguments untouched, so a caller that reads them after this default must have
// initialized them.
int CGDIObjData::GetDisplayText(CString&, DWORD&) { return 0; }

// Tells whether the panel firmware in use reads the alignment field. Tags and texts both ask here,
// and the answer rests on the static revision and version, which must be set before unpacking
// starts. For example, panel type 3 at revision A reads it from version 22 on but not at 21, panel
// type 5 reads it from 14 on, and types 0 and 1 do not read it at any version.
bool CGDIObjData::ReadsAlignment(int panelType)
{
    const bool laterRevision = CKSPanelBasedRec::m_Revision != eRevA;
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    switch (panelType) {
    case 2:
    case 3:
    case 4:
        return laterRevision || version >= 22;
    case 5:
        return version >= 14;
    default:
        // The graphic panels, and the 53 x 30 text panel (type 9), whose items are
        // always packed with these fields.
        return panelType >= 6;
    }
}

// ---- CTagObjData ------------------------------------------------------------------

CTagObjData::CTagObjData(ETagType type, const char* pointTag, WORD x, WORD y, WORD width, WORD precision,
                         EOpCode code, ETagAlign align, int dataWrite, float lowLimit, float highLimit,
                         BYTE leadingZero)
    : CGDIObjData(code, x, y),
      m_eType(type),
      m_strPointTag(pointTag),
      m_wWidth(width),
      m_wPrecision(precision),
      m_byLeadingZero(leadingZero),
      m_eAlign(align),
      m_bDataWrite(dataWrite),
      m_fLowLimit(lowLimit),
      m_fHighLimit(highLimit)
{
    SetCurrentVersion(3);
}

// The archive form has its own field order and widths: the type is a DWORD here and a WORD when
// packed. A change here must keep the order of the fields already stored, and a new field needs a
// higher version and a test on loading.
void CTagObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_eType) << m_strPointTag << m_wWidth << m_wPrecision << m_byLeadingZero
           << static_cast<BYTE>(m_eAlign) << static_cast<DWORD>(m_bDataWrite) << m_fLowLimit << m_fHighLimit;
        return;
    }
    DWORD type = 0;
    ar >> type >> m_strPointTag >> m_wWidth >> m_wPrecision;
    m_eType = static_cast<ETagType>(type);
    // Archives older than a field do not contain it, so reading it regardless would consume the
    // bytes of the next object. The member then keeps the value it had before loading.
    if (GetLoadedVersion() >= 2)
        ar >> m_byLeadingZero;
    if (GetLoadedVersion() >= 3) {
        BYTE align = 0;
        DWORD dataWrite = 0;
        ar >> align >> dataWrite >> m_fLowLimit >> m_fHighLimit;
        m_eAlign = static_cast<ETagAlign>(align);
        m_bDataWrite = static_cast<int>(dataWrite);
    }
}

void CTagObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackValue(file, static_cast<WORD>(m_eType));

    // While the transfer library counts, the point's reference also asks for all
    // its keys, so that the device behind it is known.
    const bool counting = m_bCounting && m_eType != eTagName && callback;
    // The id doubles as a question to the callback: 0 asks for the plain record number, and -1,
    // which is 0xFFFFFFFF as a DWORD, asks for the full key list as well.
    SRecID id{SRecID::ePoint, counting ? static_cast<DWORD>(-1) : 0};
    CString caption;
    // The captions are consecutive string resources, picked by adding the type to the first one. A
    // type outside the known span would select an unrelated text, so it is packed with an empty
    // caption.
    if (m_eType >= eValue && m_eType <= eTagName)
        caption.Format(ScreenObjectText(IDS_TAG_VALUE_ITEM + static_cast<UINT>(m_eType)), m_strPointTag.GetString());
    CStringList keys;
    ReferenceKeys(keys, m_strPointTag, owner);
    // The same key list goes on to CountExternalPoint. ReferenceKeys supplies the point name and
    // perhaps the panel name, and the device key is there only once the callback has answered, so
    // this call has to come before the count.
    PackRecIDKeys(caption.GetString(), id, keys, owner, file, callback, context);
    if (counting)
        CountExternalPoint(owner, keys, callback, context);

    PackValue(file, m_wWidth);
    PackValue(file, m_wPrecision);
    PackValue(file, m_byLeadingZero);
    // Panel types below 2 receive none of the following fields. The write permission and the
    // limits follow only when the item shows data, and UnPack sizes these fields by the same two
    // conditions.
    if (OwnerPanelType(owner) >= 2) {
        PackValue(file, static_cast<BYTE>(m_eAlign));
        if (ShowsData()) {
            // The check needs the point's data type, which only the callback can supply. Without a
            // callback the limits are packed unchecked.
            if (callback)
                CheckLimits(owner, callback, context);
            PackValue(file, static_cast<BYTE>(m_bDataWrite));
            PackValue(file, m_fLowLimit);
            PackValue(file, m_fHighLimit);
        }
    }
    FillInLength(file);
}

// Adds one to the total when the point's third key names a real device and the callback answers
// the poll question with 0. Fewer than three keys mean that the device is unknown, and points of
// the two built-in devices are left out.
void CTagObjData::CountExternalPoint(CKSRecord* owner, const CStringList& keys, PackCallback callback, void* context)
{
    if (keys.GetCount() < 3)
        return;
    const CString& device = keys.GetAt(keys.FindIndex(2));
    if (device == "__Internal__" || device == "__System__")
        return;
    // The value -2 asks a different question from the -1 used while packing. A callback that
    // leaves it unchanged does not raise the count, as only 0 does. A fresh key list is built
    // because the first one was extended by the callback.
    SRecID pollAlways{SRecID::ePoint, static_cast<DWORD>(-2)};
    CStringList request;
    ReferenceKeys(request, m_strPointTag, owner);
    callback(owner, nullptr, request, pollAlways, context);
    if (pollAlways.m_Id == 0)
        ++m_dwNumberExPoints;
}

// Asks the callback for the point's data type with id -3 and throws CPackingException when the
// limits do not suit it. The exception leaves Pack after the width, precision and alignment are
// written but before FillInLength, so the output of that run is incomplete.
void CTagObjData::CheckLimits(CKSRecord* owner, PackCallback callback, void* context) const
{
    SRecID dataType{SRecID::ePoint, static_cast<DWORD>(-3)};
    CStringList request;
    ReferenceKeys(request, m_strPointTag, owner);
    callback(owner, nullptr, request, dataType, context);

    UINT failure = 0;
    SLimitRange range{};
    // The first failing test decides the message. With type 8, limits 0 and 300 are reported as
    // outside the type, while 200 and 100 both lie inside and are reported as low above high. Text
    // types have no range and pass only with equal limits. An unknown type is tested for order
    // alone.
    if (RangeOfDataType(dataType.m_Id, range) && !(InRange(m_fLowLimit, range) && InRange(m_fHighLimit, range)))
        failure = IDS_DRIVEOUT_RANGE_OUTSIDE_TYPE;
    else if (IsTextDataType(dataType.m_Id) && m_fLowLimit != m_fHighLimit)
        failure = IDS_DRIVEOUT_STRING_LIMITS;
    else if (m_fHighLimit < m_fLowLimit)
        failure = IDS_DRIVEOUT_LOW_ABOVE_HIGH;
    if (!failure)
        return;
    CString message;
    message.Format(ScreenObjectText(failure), OwnerTagName(owner).GetString(), m_strPointTag.GetString());
    throw CPackingException(message);
}

bool CTagObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    // The type has to be known before the later fields are read, because ShowsData decides whether
    // the write permission and limits are among them.
    m_eType = static_cast<ETagType>(UnPackValue<WORD>(file));
    const bool named = UnPackOperationRef(m_strPointTag, IDS_TAG_VALUE_ITEM, 0, owner, file, callback, context);
    m_wWidth = UnPackValue<WORD>(file);
    m_wPrecision = UnPackValue<WORD>(file);
    const int panelType = OwnerPanelType(owner);
    // The packer writes the leading-zero byte for every panel and the alignment
    // (with the write limits of a shown value) from panel type 2 on; an older
    // firmware does not read them.
    const bool readsLeadingZero = panelType >= 2 || CKSPanelBasedRec::m_dwPanelVersion > 11;
    if (readsLeadingZero)
        m_byLeadingZero = UnPackValue<BYTE>(file);
    else
        PassOverLaterFields(sizeof(BYTE));
    // One byte of alignment, plus, for a shown value, one byte of write permission and two 4-byte
    // floats: 10 bytes in all, or 1 for an item that shows no data. This has to match what Pack
    // writes from panel type 2 on.
    const DWORD alignmentFields = sizeof(BYTE) + (ShowsData() ? sizeof(BYTE) + 2 * sizeof(float) : 0);
    if (ReadsAlignment(panelType)) {
        m_eAlign = static_cast<ETagAlign>(UnPackValue<BYTE>(file));
        if (ShowsData()) {
            m_bDataWrite = UnPackValue<BYTE>(file);
            m_fLowLimit = UnPackValue<float>(file);
            m_fHighLimit = UnPackValue<float>(file);
        }
    } else if (panelType >= 2) {
        // The packer wrote these bytes although the firmware does not read them, so they must be
        // accounted for. Below panel type 2 they were not written, and there is nothing to pass
        // over.
        PassOverLaterFields(alignmentFields);
    }
    return named;
}

// Lists only part of the item: type, alignment, write permission and limits do not appear in the
// dump.
void CTagObjData::DumpData(CStringArray& lines)
{
    CGDIObjData::DumpData(lines);
    CString line;
    line.Format("Point Ref='%s'", m_strPointTag.GetString());
    lines.Add(line);
    line.Format("Width='%d'", m_wWidth);
    lines.Add(line);
    line.Format("Precision='%d'", m_wPrecision);
    lines.Add(line);
    line.Format("Leading Zero='%d'", m_byLeadingZero);
    lines.Add(line);
}

// Builds a sample as wide as the real output, for drawing the item without a live value: nines for
// a number, the letter M for a message, otherwise the point name cut to the width.
int CTagObjData::GetDisplayText(CString& text, DWORD& expand)
{
    expand = 1;
    switch (m_eType) {
    case eValue: {
        // Zero padding fills the width and the digit loop then turns each digit into 9. Width 5
        // with precision 2 gives 00.91 and then 99.99; width 5 with precision 0 rounds to 00001
        // and gives 99999.
        text.Format("%0*.*f", static_cast<int>(m_wWidth), static_cast<int>(m_wPrecision), 0.91);
        for (int i = 0; i < text.GetLength(); ++i) {
            if (text[i] >= '0' && text[i] <= '8')
                text.SetAt(i, '9');
        }
        // The decimals and the point leave no room for a leading digit, so it is dropped. Width 3
        // with precision 2 formats as 9.99 and becomes .99; width 2 with precision 2 is cut
        // further to .9.
        if (m_wPrecision > 0 && m_wPrecision + 1 >= m_wWidth)
            text = text.Mid(1).Left(m_wWidth);
        break;
    }
    case eMessage:
        text = CString('M', m_wWidth);
        break;
    default:
        text = m_strPointTag.Left(m_wWidth);
        break;
    }
    return 0;
}

// Call this before packing the items to be counted, as Pack looks at the flag while it runs. Each
// start discards the previous total.
void CTagObjData::StartCount()
{
    m_bCounting = true;
    m_dwNumberExPoints = 0;
}

// Stops the counting but keeps the total, so GetCount may be called afterwards.
void CTagObjData::EndCount() { m_bCounting = false; }

DWORD CTagObjData::GetCount() { return m_dwNumberExPoints; }

// ---- CTagObjDataEx ----------------------------------------------------------------

CTagObjDataEx::CTagObjDataEx(ETagType type, const char* pointTag, WORD x, WORD y, WORD width, WORD precision,
                             DWORD expand, ETagAlign align, int dataWrite, float lowLimit, float highLimit,
                             BYTE leadingZero)
    : CTagObjData(type, pointTag, x, y, width, precision, eTagEx, align, dataWrite, lowLimit, highLimit, leadingZero),
      m_dwExpand(expand)
{
}

void CTagObjDataEx::Serialize(CArchive& ar)
{
    CTagObjData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dwExpand;
    else
        ar >> m_dwExpand;
}

// The base has already filled in a length without the extension. The second FillInLength, after
// the DWORD, makes the length cover it as well.
void CTagObjDataEx::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CTagObjData::Pack(owner, file, callback, context);
    PackValue(file, m_dwExpand);
    FillInLength(file);
}

bool CTagObjDataEx::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool result = CTagObjData::UnPack(owner, file, callback, context);
    m_dwExpand = UnPackValue<DWORD>(file);
    return result;
}

void CTagObjDataEx::DumpData(CStringArray& lines)
{
    CTagObjData::DumpData(lines);
    CString line;
    line.Format("Extended='%d'", static_cast<int>(m_dwExpand));
    lines.Add(line);
}

// The base builds the text and sets expand to 1, which is then replaced by the item's own value.
// The order matters, since the reverse would lose it. The result 1 tells extended items from the
// plain ones, which return 0.
int CTagObjDataEx::GetDisplayText(CString& text, DWORD& expand)
{
    CTagObjData::GetDisplayText(text, expand);
    expand = m_dwExpand;
    return 1;
}

// ---- CTextObjData -----------------------------------------------------------------

CTextObjData::CTextObjData(const char* textDisplay, WORD x, WORD y, EOpCode code, ETagAlign align,
                           const char* textPanel)
    : CGDIObjData(code, x, y), m_eAlign(align), m_strTextDisplay(textDisplay), m_strTextPanel(textPanel)
{
    SetCurrentVersion(3);
}

// The archive keeps both the display text and the panel text. Before version 3 only the display
// text was stored, so it also becomes the panel text, as Pack would otherwise send whatever the
// member held before loading.
void CTextObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strTextDisplay << static_cast<BYTE>(m_eAlign) << m_strTextPanel;
        return;
    }
    ar >> m_strTextDisplay;
    if (GetLoadedVersion() >= 2) {
        BYTE align = 0;
        ar >> align;
        m_eAlign = static_cast<ETagAlign>(align);
    }
    if (GetLoadedVersion() >= 3)
        ar >> m_strTextPanel;
    else
        m_strTextPanel = m_strTextDisplay;
}

// Only the panel text travels to the panel. The display text is left out, and UnPack derives it
// again from the panel's bytes.
void CTextObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackString(file, m_strTextPanel);
    if (OwnerPanelType(owner) >= 2)
        PackValue(file, static_cast<BYTE>(m_eAlign));
    FillInLength(file);
}

bool CTextObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    const int panelType = OwnerPanelType(owner);
    m_strTextPanel = UnPackString(file);
    // The panel text must be read first, as it is the source of the conversion. Placeholders make
    // the conversion one-way, so the panel text is kept beside the display text for packing again.
    ConvertPanelStringToDisplayString(m_strTextPanel, m_strTextDisplay, static_cast<EScreenType>(panelType));
    if (ReadsAlignment(panelType))
        m_eAlign = static_cast<ETagAlign>(UnPackValue<BYTE>(file));
    return true;
}

void CTextObjData::DumpData(CStringArray& lines)
{
    CGDIObjData::DumpData(lines);
    CString line;
    line.Format("TextDisplay='%s'", m_strTextDisplay.GetString());
    lines.Add(line);
    line.Format("TextPanel='%s'", m_strTextPanel.GetString());
    lines.Add(line);
}

int CTextObjData::GetDisplayText(CString& text, DWORD& expand)
{
    text = m_strTextDisplay;
    expand = 1;
    return 0;
}

// Translates byte by byte through the page of the panel type: -1 to 3 use the first page, 4 the
// second, and other types keep the bytes. Each byte is looked up once, so on panel type 2 0x5C
// becomes 0xA5 and is not mapped further to 0xB7. A null text gives an empty result. The source
// must not be the buffer of displayText, which is emptied before reading starts.
void CTextObjData::ConvertPanelStringToDisplayString(const char* panelText, CString& displayText, EScreenType type)
{
    const auto value = static_cast<LONG>(type);
    const CodePage* page = nullptr;
    if (value >= -1 && value <= 3)
        page = &CodePageA();
    else if (value == 4)
        page = &CodePageB();
    displayText.Empty();
    for (const char* p = panelText ? panelText : ""; *p; ++p) {
        // A char may be signed, and a code from 0x80 up would then be a negative index into the
        // page.
        const auto code = static_cast<unsigned char>(*p);
        displayText += static_cast<char>(page ? (*page)[code] : code);
    }
}

// ---- CTextObjDataEx ---------------------------------------------------------------

CTextObjDataEx::CTextObjDataEx(const char* textDisplay, WORD x, WORD y, DWORD expand, ETagAlign align,
                               const char* textPanel)
    : CTextObjData(textDisplay, x, y, eTextEx, align, textPanel), m_dwExpand(expand)
{
}

void CTextObjDataEx::Serialize(CArchive& ar)
{
    CTextObjData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dwExpand;
    else
        ar >> m_dwExpand;
}

void CTextObjDataEx::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CTextObjData::Pack(owner, file, callback, context);
    PackValue(file, m_dwExpand);
    FillInLength(file);
}

bool CTextObjDataEx::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool result = CTextObjData::UnPack(owner, file, callback, context);
    m_dwExpand = UnPackValue<DWORD>(file);
    return result;
}

void CTextObjDataEx::DumpData(CStringArray& lines)
{
    CTextObjData::DumpData(lines);
    CString line;
    line.Format("Extended='%d'", static_cast<int>(m_dwExpand));
    lines.Add(line);
}

int CTextObjDataEx::GetDisplayText(CString& text, DWORD& expand)
{
    CTextObjData::GetDisplayText(text, expand);
    expand = m_dwExpand;
    return 1;
}

// ---- CStaticBitmapObjData ---------------------------------------------------------

CStaticBitmapObjData::CStaticBitmapObjData(const char* bitmap, WORD x, WORD y, EOpCode code)
    : CGDIObjData(code, x, y), m_strBitmap(bitmap)
{
}

void CStaticBitmapObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strBitmap;
    else
        ar >> m_strBitmap;
}

void CStaticBitmapObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackOperationRef(m_strBitmap, SRecID::eImage, kImageCaption, owner, file, callback, context);
    FillInLength(file);
}

// The name is emptied first, so that a reference that yields no name does not leave the previous
// bitmap in place.
bool CStaticBitmapObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    m_strBitmap.Empty();
    UnPackOperationRef(m_strBitmap, IDS_IMAGE_ITEM, 0, owner, file, callback, context);
    return true;
}

void CStaticBitmapObjData::DumpData(CStringArray& lines)
{
    CGDIObjData::DumpData(lines);
    CString line;
    line.Format("Bitmap='%s'", m_strBitmap.GetString());
    lines.Add(line);
}

// ---- CDynItem ---------------------------------------------------------------------

CDynItem::CDynItem(const char* bitmap, int value) : m_strBitmap(bitmap), m_nValue(value) {}

// The base part is constructed anew instead of copied, so the copy takes over only the bitmap name
// and the value. Assignment likewise leaves the base part of the target alone.
CDynItem::CDynItem(const CDynItem& other) : CKSObject(1), m_strBitmap(other.m_strBitmap), m_nValue(other.m_nValue) {}

CDynItem& CDynItem::operator=(const CDynItem& other)
{
    m_strBitmap = other.m_strBitmap;
    m_nValue = other.m_nValue;
    return *this;
}

void CDynItem::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The value passes through a DWORD and back, so a negative one survives the archive: -1 is
        // stored as 0xFFFFFFFF and loads as -1. The packed form has only a WORD, where just 0 to
        // 65535 come back unchanged.
        ar << m_strBitmap << static_cast<DWORD>(m_nValue);
        return;
    }
    DWORD value = 0;
    ar >> m_strBitmap >> value;
    m_nValue = static_cast<int>(value);
}

// ---- CDynamicBitmapObjData --------------------------------------------------------

CDynamicBitmapObjData::CDynamicBitmapObjData(const char* pointTag, WORD x, WORD y, EOpCode code)
    : CGDIObjData(code, x, y), m_strPointTag(pointTag)
{
}

void CDynamicBitmapObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strPointTag;
    else
        ar >> m_strPointTag;
    SerializeOwnedList(ar, m_lstItems, RUNTIME_CLASS(CDynItem));
}

// Writes the point reference, the entry count, and then an image reference and a value for each
// entry, in list order. UnPack relies on exactly this sequence.
void CDynamicBitmapObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackOperationRef(m_strPointTag, SRecID::ePoint, kImageCaption, owner, file, callback, context);
    // The count is a WORD: entries past 65535 are not packed, so that the count
    // always matches the entries that follow it.
    const WORD count = static_cast<WORD>(m_lstItems.GetCount() > 0xFFFF ? 0xFFFF : m_lstItems.GetCount());
    PackValue(file, count);
    // The type is set once for all entries; only the number starts again at 0.
    SRecID id{SRecID::eImage, 0};
    CStringList keys;
    POSITION pos = m_lstItems.GetHeadPosition();
    // The WORD index cannot run past its end: at the largest count it reaches 65535, equals count
    // and stops. GetNext moves pos along, and count does not exceed the list's length, so pos is
    // valid at every step.
    for (WORD i = 0; i < count; ++i) {
        const CDynItem* item = m_lstItems.GetNext(pos);
        id.m_Id = 0;
        ReferenceKeys(keys, item->m_strBitmap, owner);
        PackRecIDKeys(kImageCaption, id, keys, owner, file, callback, context);
        PackValue(file, static_cast<WORD>(item->m_nValue));
    }
    FillInLength(file);
}

bool CDynamicBitmapObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    m_strPointTag.Empty();
    UnPackOperationRef(m_strPointTag, IDS_IMAGE_ITEM, 0, owner, file, callback, context);
    const WORD count = UnPackValue<WORD>(file);
    // The old entries go before the new ones are read, so unpacking into an object already in use
    // replaces its list instead of extending it.
    m_lstItems.RemoveAll();
    for (WORD i = 0; i < count; ++i) {
        // The pointer owns the entry while its fields are read, so an exception from the reads
        // frees it. It is released to the list only when complete.
        auto item = std::make_unique<CDynItem>();
        UnPackOperationRef(item->m_strBitmap, IDS_IMAGE_ITEM, 0, owner, file, callback, context);
        item->m_nValue = UnPackValue<WORD>(file);
        m_lstItems.AddTail(item.release());
    }
    return true;
}

// Reports how many bitmaps there are, but not their names or values.
void CDynamicBitmapObjData::DumpData(CStringArray& lines)
{
    CGDIObjData::DumpData(lines);
    CString line;
    line.Format("Bitmap Point ='%s'", m_strPointTag.GetString());
    lines.Add(line);
    line.Format("  Number of bitmaps: %d", static_cast<int>(m_lstItems.GetCount()));
    lines.Add(line);
}

// Appends a new heap object at the tail, so the order of the calls is the order in which entries
// are archived and packed. Duplicate values are accepted without a check.
void CDynamicBitmapObjData::AddItem(const char* bitmap, int value) { m_lstItems.AddTail(new CDynItem(bitmap, value)); }

void CDynamicBitmapObjData::Clear() { m_lstItems.CObList::RemoveAll(); }
