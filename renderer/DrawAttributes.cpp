// What every element drawing takes from an object's common properties: the
// font, pen and brush, the text of a point display, placeholder texts, and the
// check of point references with the error box that marks a broken one.
#include "DrawScreen.h"
#include "RuntimeReader.h"

#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The face every text is drawn in: metric-compatible with the panel's default
// face, bundled so that the pictures are the same on every machine.
constexpr const char* kBundledFont = ":/pictorum/fonts/LiberationSans-Regular.ttf";
constexpr int kScreenDpi = 96;
constexpr int kDefaultPoints = 14;

constexpr int kMaxMarks = 64;
// The moving message of a placeholder text: 49 characters, five copies long.
constexpr const char* kScrollUnit = "Text....from....the....panel....at....run....time";
static_assert(std::char_traits<char>::length(kScrollUnit) == 49);
constexpr int kScrollEnd = 64;
// Shared by every renderer of the program, so successive texts move on.
int g_ScrollPosition = 0;

constexpr const char* kErrorText = "!Error!";
constexpr unsigned short kNoType = 0xFFFF;

const QString& BundledFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kBundledFont));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

// MulDiv as the points-to-pixels conversion does it: rounded half away from zero.
int PointsToPixels(long points)
{
    const long long n = static_cast<long long>(points) * kScreenDpi;
    return static_cast<int>((n + (n >= 0 ? 36 : -36)) / 72);
}

bool IsIntegerType(unsigned short type)
{
    return type == CKSPointRec::e16Unsigned || type == CKSPointRec::e16Signed || type == CKSPointRec::e32Unsigned ||
           type == CKSPointRec::e32Signed || type == CKSPointRec::e8Unsigned;
}


// A printf format of field width w: decimals d, or a whole number; padded with
// zeros or spaces.
std::string NumberFormat(bool decimal, bool leadingZero, int w, int d, bool isUnsigned)
{
    char format[32];
    if (decimal)
        std::snprintf(format, sizeof format, leadingZero ? "%%0%d.%df" : "%%%d.%df", w, d);
    else
        std::snprintf(format, sizeof format, leadingZero ? "%%0%d%s" : "%%%d%s", w, isUnsigned ? "u" : "d");
    return format;
}

template <typename T>
CString Formatted(const std::string& format, T value)
{
    CString text;
    text.Format(format.c_str(), value);
    return text;
}

// The integer a point holds, by its data type (unsigned types stay unsigned).
long long IntegerOf(const UValue& value, unsigned short type)
{
    switch (type) {
    case CKSPointRec::e16Unsigned:
        return value.As<WORD>();
    case CKSPointRec::e16Signed:
        return value.As<int16_t>();
    case CKSPointRec::e32Unsigned:
        return value.As<DWORD>();
    case CKSPointRec::e32Signed:
        return value.As<int32_t>();
    case CKSPointRec::e8Unsigned:
        return value.As<BYTE>();
    default:
        return 0;
    }
}

CString Repeated(char ch, int count) { return CString(std::string(std::max(count, 0), ch).c_str()); }

CString Cut(const CString& text, int length) { return text.GetLength() > length ? text.Left(length) : text; }

}  // namespace

// ---------------------------------------------------------------- font, pen, brush

void CDrawScreen::SelectFont(CWinObjData* object)
{
    m_LogFont = LOGFONT{};
    if (!object || !object->IsUsedFont())
        return;
    const CWinPropFont& font = object->m_PropFont;
    // The face field holds 31 characters; a longer name is cut there.
    m_LogFont.lfFaceName = Cut(font.m_strFaceName, LOGFONT::kFaceSize - 1);
    m_LogFont.lfHeight = font.m_nHeight;
    m_LogFont.lfWeight = font.m_bBold ? 700 : 400;
    m_LogFont.lfItalic = font.m_bItalic ? 1 : 0;
    m_LogFont.lfUnderline = font.m_bUnderline ? 1 : 0;
}

bool CDrawScreen::TextAvailable() { return QGuiApplication::instance() != nullptr; }

QFont CDrawScreen::CreateObjectFont() const
{
    QFont font(BundledFamily());
    // A height of 0 asks for the default size, as the font mapper reads it.
    const long points = m_LogFont.lfHeight != 0 ? std::labs(m_LogFont.lfHeight) : kDefaultPoints;
    font.setPixelSize(std::max(1, PointsToPixels(points)));
    font.setWeight(m_LogFont.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(m_LogFont.lfItalic != 0);
    font.setUnderline(m_LogFont.lfUnderline != 0);
    font.setStrikeOut(m_LogFont.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void CDrawScreen::SetUpBrush(SCanvasBrush& brush, CWinObjData* object)
{
    brush = SCanvasBrush{};
    if (!object || !object->IsUsedFill())
        return;
    brush.m_bHollow = false;
    brush.m_Colour = GetFillColour(object);
}

void CDrawScreen::SetUpPen(SCanvasPen& pen, CWinObjData* object)
{
    pen = SCanvasPen{0, EPenStyle::Null, 0};
    if (!object || !object->IsUsedPen())
        return;
    const CWinPropPen& prop = object->m_PropPen;
    // Style 5 is the raised look: a solid pen with the edge drawn on top.
    if (prop.m_nStyle >= 0 && prop.m_nStyle <= 4)
        pen.style = static_cast<EPenStyle>(prop.m_nStyle);
    else if (prop.m_nStyle == kPenStyle3D)
        pen.style = EPenStyle::Solid;
    pen.width = static_cast<int>(prop.m_nThickness);
    pen.color = prop.m_Colour;
}

// ---------------------------------------------------------------- point texts

void CDrawScreen::GetDummyText(CString* text, int length)
{
    if (!text)
        return;
    const int n = std::clamp(length, 0, kMaxMarks);
    if (!m_bSimulate) {
        *text = Repeated('T', n);
        return;
    }
    std::string unit;
    for (int i = 0; i < 5; ++i)
        unit += kScrollUnit;
    *text = unit.substr(static_cast<size_t>(g_ScrollPosition), static_cast<size_t>(n)).c_str();
    if (++g_ScrollPosition > kScrollEnd)
        g_ScrollPosition = 0;
}

void CDrawScreen::GetStringFromFloat(CString* text, float value, int decimals)
{
    if (!text)
        return;
    decimals = std::clamp(decimals, 0, 9);
    const double scale = std::pow(10.0, decimals);
    if (!std::isfinite(value) || std::fabs(static_cast<double>(value)) * scale > 9e15) {
        // Beyond what whole units can count: the plain form.
        text->Format("%.*f", decimals, static_cast<double>(value));
        return;
    }
    const long long units = std::llround(std::fabs(static_cast<double>(value)) * scale);
    const long long whole = units / static_cast<long long>(scale);
    const long long fraction = units % static_cast<long long>(scale);
    CString result = value < 0 && units != 0 ? "-" : "";
    if (whole > 0)
        result += std::to_string(whole).c_str();
    if (decimals > 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
        result += ".";
        result += digits.c_str();
    }
    *text = result;
}

void CDrawScreen::GetPointInfoText(CWinObjPointInfo* object, CString* text, unsigned short& dataType)
{
    dataType = kNoType;
    if (!object || !text)
        return;
    CWinPropPointInfo& prop = object->m_PropPointInfo;
    UValue value;
    RuntimeQuality quality = RuntimeQuality::Bad;
    unsigned short precision = 0;
    float scaled = 0.0f;
    auto read = [&] {
        return m_pActivePoints && m_pActivePoints->GetPointValue(&prop.m_strPointTag, &value, &dataType, &quality,
                                                                 nullptr, nullptr, m_bSimulate != 0, &precision,
                                                                 &scaled);
    };
    bool found = read();
    if (!found && m_pActivePoints) {
        m_pActivePoints->AddPoint(&prop.m_strPointTag);
        found = read();
    }
    if (found)
        prop.m_Quality = quality;
    const int w = prop.m_wWidth;
    switch (prop.m_nDisplayKind) {
    case 0:
        break;
    case 1: {
        CString message;
        if (m_pActivePoints)
            m_pActivePoints->GetPointMessage(&prop.m_strPointTag, &message, m_bSimulate != 0);
        *text = Cut(message, w);
        return;
    }
    case 2:
        *text = Cut(prop.m_strPointTag, w);
        return;
    default:
        *text = kErrorText;
        return;
    }
    const bool decimal = dataType == CKSPointRec::eFloat || precision > 0;
    // An unsigned 32-bit value is shown unsigned: a signed format would show
    // large values as negative numbers.
    const std::string format =
        NumberFormat(decimal, prop.m_bLeadingZero != 0, w, prop.m_wPrecision, dataType == CKSPointRec::e32Unsigned);
    CString result;
    // A number that is not finite (scaling limits or a value that are not
    // numbers) overflows any field: it shows as the overflow marks.
    bool overflow = false;
    if (!found)
        result = decimal ? Formatted(format, 0.0) : Formatted(format, 0);
    else if (dataType == CKSPointRec::eBit)
        result = CString(value.As<BYTE>() == 1 ? "1" : "0");
    else if (IsIntegerType(dataType) && precision > 0) {
        overflow = !std::isfinite(scaled);
        result = Formatted(format, static_cast<double>(scaled));
    }
    else if (dataType == CKSPointRec::e32Unsigned)
        result = Formatted(format, value.As<DWORD>());
    else if (IsIntegerType(dataType))
        result = Formatted(format, static_cast<int>(IntegerOf(value, dataType)));
    else if (dataType == CKSPointRec::eFloat) {
        overflow = !std::isfinite(value.As<float>());
        result = Formatted(format, static_cast<double>(value.As<float>()));
    }
    else if (CKSPointRec::IsTextType(dataType)) {
        GetDummyText(&result, w);
        result = Cut(result, w);
        result += Repeated(' ', w - result.GetLength());
    } else
        result = kErrorText;
    if (prop.m_bPasswordField)
        result = Repeated('?', std::min(result.GetLength(), kMaxMarks));
    if (result.GetLength() > w || overflow)
        result = Repeated('*', std::min(w, kMaxMarks));
    if (result.IsEmpty())
        result = CString(" ");
    *text = result;
}

float CDrawScreen::UValGetFloat(UValue value, int dataType)
{
    if (dataType == CKSPointRec::eBit)
        return value.As<BYTE>();
    return static_cast<float>(ValueAsNumber(value, dataType));
}

// ---------------------------------------------------------------- point references

// A screen read from a prepared folder names the folder's points; every other name
// is a point of the project.
bool CDrawScreen::ReadPointRecord(CKSPointRec& record, const CString& tag)
{
    if (tag.IsEmpty())
        return false;
    if (m_pRuntimeDatabase && m_pRuntimeDatabase->ReadPoint(tag, record))
        return true;
    if (!m_pHost || !m_pHost->m_pDatabase)
        return false;
    record.m_TagName = tag;
    record.m_PanelName = m_pHost->m_pScreen ? m_pHost->m_pScreen->m_PanelName : CString();
    return KSDBReadRecord(m_pHost->m_pDatabase, &record) == KSDB_OK;
}

void CDrawScreen::GetPointDetails(CKSPointRec* record, CString tag)
{
    if (record)
        ReadPointRecord(*record, tag);
}

bool CDrawScreen::IsPointValid(CString tag)
{
    CKSPointRec record;
    return ReadPointRecord(record, tag);
}

bool CDrawScreen::ValidatePointInfo(CWinPropPointInfo* prop)
{
    return prop && prop->m_bEnabled && prop->m_bUsed && !IsPointValid(prop->m_strPointTag);
}

bool CDrawScreen::ValidateFill(CWinObjData* object)
{
    return object->IsUsedFill() && object->m_PropFill.m_bDynamic && !IsPointValid(object->m_PropFill.m_strPointTag);
}

bool CDrawScreen::ValidateObjTags(CWinObjPointInfo* object)
{
    const bool info = ValidatePointInfo(&object->m_PropPointInfo);
    const bool fill = ValidateFill(object);
    return info || fill || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjBitmap* object)
{
    return ValidateFill(object) || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjDyn2Bitmap* object)
{
    return ValidateFill(object) || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjDyn16Bitmap* object)
{
    return ValidateFill(object) || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjStaticText* object)
{
    return ValidateFill(object) || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjBarGraph* object)
{
    return ValidateFill(object) || ValidateVisible(object) || ValidateBlink(object);
}

bool CDrawScreen::ValidateObjTags(CWinObjMeter* object) { return ValidateVisible(object); }

bool CDrawScreen::ValidateObjTags(CWinObjTrend* object) { return ValidateVisible(object); }

bool CDrawScreen::ValidateObjTags(CWinObjButton* object) { return ValidateFill(object) || ValidateVisible(object); }

bool CDrawScreen::ValidateTags(COperationObj* object)
{
    auto* o = dynamic_cast<CWinObjData*>(object);
    if (!o)
        return false;
    switch (o->m_eOpCode) {
    case COperationObj::eWinStaticText:
        return ValidateObjTags(static_cast<CWinObjStaticText*>(o));
    case COperationObj::eWinPointInfo:
        return ValidateObjTags(static_cast<CWinObjPointInfo*>(o));
    case COperationObj::eWinBitmap:
        return ValidateObjTags(static_cast<CWinObjBitmap*>(o));
    case COperationObj::eWinDyn2Bitmap:
        return ValidateObjTags(static_cast<CWinObjDyn2Bitmap*>(o));
    case COperationObj::eWinDyn16Bitmap:
        return ValidateObjTags(static_cast<CWinObjDyn16Bitmap*>(o));
    case COperationObj::eWinBarGraph:
        return ValidateObjTags(static_cast<CWinObjBarGraph*>(o));
    case COperationObj::eWinButton:
        return ValidateObjTags(static_cast<CWinObjButton*>(o));
    default:
        return false;  // trends and meters name points the panel checks itself
    }
}

void CDrawScreen::DrawErrorBox(CWinObjData* object)
{
    if (!object || !m_pTarget)
        return;
    CRect r(object->m_Rect);
    r.DeflateRect(8, 8);
    // The box and both diagonals: a wide black line under a dotted red one, so
    // the mark shows on any background.
    const std::vector<POINT> box{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                 {r.left, r.top}};
    for (const SCanvasPen& pen : {SCanvasPen{RGB(0, 0, 0), EPenStyle::Solid, 3},
                                  SCanvasPen{RGB(255, 0, 0), EPenStyle::Dot, 1}}) {
        m_pTarget->Polyline(box, pen);
        m_pTarget->Line(r.left, r.top, r.right, r.bottom, pen);
        m_pTarget->Line(r.left, r.bottom, r.right, r.top, pen);
    }
}
