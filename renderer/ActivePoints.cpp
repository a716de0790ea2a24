// The active point set and its simulation; see ActivePoints.h.
#include "ActivePoints.h"

#include "RuntimeReader.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"
#include "toolmere/ObjectUtils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The clamps keep the double factors, the steps set at a limit the single ones:
// the ramp is the panel's and its exact series matters.
constexpr double kRiseClamp = 0.037037037037037035;
// The factors are 1/27 up and 1/37 down, so a full climb takes about 27 steps and a full fall
// about 37. Over -100..100 that is 7.41 up and 5.41 down per step.
constexpr double kFallClamp = 0.02702702702702703;
constexpr float kRise = 0.037037037f;
constexpr float kFall = 0.027027028f;

constexpr const char* kPlaceholderMessage = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";

std::string Key(const CString& tag) { return std::string(static_cast<const char*>(tag)); }

// AddPoint ignores an empty tag, so callers can walk a property's indexes without checking which
// are filled.
void AddPropTag(CActivePoints& set, CWinElementProperty& prop, int index)
{
    CString tag;
    prop.GetPointTag(&tag, index);
    set.AddPoint(&tag);
}

// The property of the object's kind that names points, with how many it names.
CWinElementProperty* PointProp(CWinObjData& object, int& count)
{
    // The count is set even when null is returned, so callers must test the pointer first.
    count = 1;
    // The static casts trust m_eOpCode to match the object's real class; a new case must pair the
    // two correctly.
    switch (object.m_eOpCode) {
    case COperationObj::eWinPointInfo:
        return &static_cast<CWinObjPointInfo&>(object).m_PropPointInfo;
    case COperationObj::eWinMeter:
        return &static_cast<CWinObjMeter&>(object).m_PropMeter;
    case COperationObj::eWinBarGraph:
        return &static_cast<CWinObjBarGraph&>(object).m_PropBarGraph;
    case COperationObj::eWinDyn2Bitmap:
        return &static_cast<CWinObjDyn2Bitmap&>(object).m_PropDyn2Bitmap;
    case COperationObj::eWinDyn16Bitmap:
        return &static_cast<CWinObjDyn16Bitmap&>(object).m_PropDyn16Bitmap;
    case COperationObj::eWinTrend:
        count = 3;
        return &static_cast<CWinObjTrend&>(object).m_PropTrend;
    default:
        return nullptr;
    }
}

void AddObjectTags(CActivePoints& set, CWinObjData& object)
{
    int count = 0;
    if (CWinElementProperty* own = PointProp(object, count))
        for (int i = 0; i < count; ++i)
            AddPropTag(set, *own, i);
    // Touch and the common properties are asked whether they are in use, unlike the object's own
    // property above. A tag named in several places is passed on once per place, which builds up
    // its use count.
    if (object.IsUsedProp(&object.m_PropTouch))
        for (int i = 0; i < 5; ++i)
            AddPropTag(set, object.m_PropTouch, i);
    CWinElementProperty* common[] = {&object.m_PropFill,   &object.m_PropPen,    &object.m_PropVisible,
                                     &object.m_PropBlink,  &object.m_PropMove_X, &object.m_PropMove_Y,
                                     &object.m_PropRotate};
    for (CWinElementProperty* prop : common)
        if (object.IsUsedProp(prop))
            AddPropTag(set, *prop, 0);
}

}  // namespace

UValue ConvertSimulated(UValue value, int dataType)
{
    // The fraction is cut towards zero, so -7.9 becomes -7. NaN and infinity are turned into 0,
    // because casting them to an integer is undefined.
    const double n = std::trunc(static_cast<double>(value.As<float>()));
    const long long whole = std::isfinite(n) ? static_cast<long long>(n) : 0;
    UValue out = value;
    switch (dataType) {
    case CKSPointRec::eBit:
        // A bit follows the parity of the whole number: 7 and -7 give 1, 8 gives 0. Without the
        // absolute value the remainder of -7 would be -1.
        out.Set<BYTE>(static_cast<BYTE>(std::llabs(whole) % 2));
        break;
    case CKSPointRec::e16Unsigned:
        // Negative numbers wrap within 16 bits, so -7 becomes 65529. The signed case below reads
        // the same bits as signed, where 40000 becomes -25536.
        out.Set<WORD>(static_cast<WORD>(whole & 0xFFFF));
        break;
    case CKSPointRec::e16Signed:
        out.Set<int16_t>(static_cast<int16_t>(static_cast<WORD>(whole & 0xFFFF)));
        break;
    case CKSPointRec::e32Unsigned:
        // Here the sign is dropped instead of wrapped: -7 becomes 7.
        out.Set<DWORD>(static_cast<DWORD>(std::llabs(whole)));
        break;
    case CKSPointRec::e32Signed:
        out.Set<int32_t>(static_cast<int32_t>(whole));
        break;
    case CKSPointRec::e8Unsigned:
        out.Set<BYTE>(static_cast<BYTE>(whole & 0xFF));
        break;
    // Floats and the remaining types keep their bytes as they came, so a float of 7.9 is not
    // truncated.
    default:
        break;
    }
    return out;
}

// Reads the bytes as the given type, so a simulated float has to pass through ConvertSimulated
// first. A bit byte above 1 counts as 1.
double ValueAsNumber(const UValue& value, int dataType)
{
    switch (dataType) {
    case CKSPointRec::eBit:
        return value.As<BYTE>() > 1 ? 1.0 : value.As<BYTE>();
    case CKSPointRec::e16Unsigned:
        return value.As<WORD>();
    case CKSPointRec::e16Signed:
        return value.As<int16_t>();
    case CKSPointRec::e32Unsigned:
        return value.As<DWORD>();
    case CKSPointRec::e32Signed:
        return value.As<int32_t>();
    case CKSPointRec::eFloat:
        return value.As<float>();
    case CKSPointRec::e8Unsigned:
        return value.As<BYTE>();
    default:
        return 0.0;
    }
}

// ---------------------------------------------------------------- CRuntimePoint

CRuntimePoint::CRuntimePoint() { m_Time = COleDateTime(0.0); }

bool CRuntimePoint::TakeRecord(CKSPointRec& record)
{
    if (!AssignObjects(&m_Record, &record))
        return false;
    double high = 0.0, low = 0.0;
    Limits(high, low);
    // The first step is positive, 1/27 of the range: 7.41 for limits -100..100.
    m_Step = static_cast<float>((high - low) * kRiseClamp);
    return true;
}

void CRuntimePoint::Limits(double& high, double& low) const
{
    const auto& scaling = m_Record.m_Scaling;
    if (scaling.m_bUsed && scaling.m_pScaling) {
        high = scaling.m_pScaling->m_IU;
        low = scaling.m_pScaling->m_IL;
        return;
    }
    high = 100.0;
    low = -100.0;
}

void CRuntimePoint::MarkChanged()
{
    // The flag stays up until as many reads have been made as the screen has uses of the tag, so
    // the places showing it can each see the change. A new change restarts the count.
    m_bChanged = true;
    m_PendingReads = m_UseCount;
}

bool CRuntimePoint::SimulatePointChange()
{
    double high = 0.0, low = 0.0;
    Limits(high, low);
    const double range = high - low;
    // Both clamps run before the step is applied, so a step of 1 or -1 set at a limit can still
    // shrink. With a range of 10 they become 0.37 and -0.27; with a range of 50 they stay.
    if (m_Step > range * kRiseClamp)
        m_Step = static_cast<float>(range * kRiseClamp);
    if (m_Step < -(range * kFallClamp))
        m_Step = static_cast<float>(-(range * kFallClamp));
    float value = m_Value.As<float>() + m_Step;
    MarkChanged();
    m_Quality = RuntimeQuality::Good;
    // At the top the value is pinned and the direction turns. From 0 with limits -100..100, the
    // 14th step would reach 103.7, so it gives 100, and the next gives about 94.6. NaN also lands
    // here, which brings the ramp back to a number.
    if (value >= high || std::isnan(value)) {
        value = static_cast<float>(high);
        m_Step = static_cast<float>(-range * kFall);
        if (m_Step == 0.0f || range < 100.0)
            m_Step = -1.0f;
    }
    // When both limits are equal this block runs after the one above and has the last word: the
    // value is the limit and the step 1.
    if (value <= low || std::isnan(value)) {
        value = static_cast<float>(low);
        m_Step = static_cast<float>(range * kRise);
        if (m_Step == 0.0f || range < 100.0)
            m_Step = 1.0f;
    }
    m_Value.Set<float>(value);
    return true;
}

bool CRuntimePoint::ResetValue()
{
    double high = 0.0, low = 0.0;
    Limits(high, low);
    const double range = high - low;
    float value = 0.0f;
    MarkChanged();
    m_Quality = RuntimeQuality::Good;
    // Zero at or above the upper limit rests there and will fall: -50..-10 gives -10 with a step
    // of about -1.08.
    if (0.0 >= high || std::isnan(high)) {
        value = static_cast<float>(high);
        m_Step = static_cast<float>(-range * kFall);
        if (m_Step == 0.0f)
            m_Step = -1.0f;
    }
    // Zero at or below the lower limit rests there and will climb: 10..50 gives 10 with a step of
    // about 1.48. When zero lies strictly between the limits, neither block runs and the old step
    // stays.
    if (value <= low) {
        value = static_cast<float>(low);
        m_Step = static_cast<float>(range * kRise);
        if (m_Step == 0.0f)
            m_Step = 1.0f;
    }
    m_Value.Set<float>(value);
    return true;
}

bool CRuntimePoint::GetCurrentValue(UValue* out, bool)
{
    *out = m_Value;
    // The guard keeps the unsigned counter from wrapping when there are more reads than uses.
    if (m_PendingReads > 0)
        --m_PendingReads;
    if (m_PendingReads == 0)
        m_bChanged = false;
    return true;
}

bool CRuntimePoint::GetPreviousValue(UValue* out)
{
    *out = m_Previous;
    return true;
}

void CRuntimePoint::SetChanged(UValue value, RuntimeQuality quality, COleDateTime time, float scaled)
{
    m_Quality = quality;
    // The old value has to be saved before it is overwritten. The simulation does not update
    // m_Previous, so it reflects live updates alone.
    m_Previous = m_Value;
    m_Value = value;
    m_Scaled = scaled;
    m_Time = time;
    MarkChanged();
}

// ---------------------------------------------------------------- CActivePoints

CActivePoints::CActivePoints(int panelType) : m_PanelType(panelType) {}

CActivePoints::~CActivePoints() { ClearList(); }

// Frees the points, so pointers handed out by Find must not be used afterwards.
void CActivePoints::ClearList() { m_Points.clear(); }

CRuntimePoint* CActivePoints::Find(const CString& tag)
{
    auto it = m_Points.find(Key(tag));
    return it == m_Points.end() ? nullptr : it->second.get();
}

void CActivePoints::BuildList(CKSScreenRec* screen)
{
    if (!screen)
        return;
    // The panel name must be set before tags are added, because AddPoint looks records up by tag
    // and panel. Existing points are not cleared, so building again raises their use counts.
    m_PanelName = screen->m_PanelName;
    POSITION pos = screen->m_Objects.GetHeadPosition();
    while (pos) {
        auto* object = dynamic_cast<CWinObjData*>(screen->m_Objects.GetNext(pos));
        if (object)
            AddObjectTags(*this, *object);
    }
}

void CActivePoints::AddPoint(CString* tag)
{
    if (!tag || tag->IsEmpty() || (!m_pDatabase && !m_pRuntime))
        return;
    // A known tag gets one more use and no second read of its record.
    if (CRuntimePoint* known = Find(*tag)) {
        ++known->m_UseCount;
        return;
    }
    CKSPointRec record;
    record.m_TagName = *tag;
    record.m_PanelName = m_PanelName;
    // A screen of a prepared folder shows the folder's points, not the project's.
    const bool read = (m_pRuntime && m_pRuntime->ReadPoint(*tag, record)) ||
                      (m_pDatabase && KSDBReadRecord(m_pDatabase, &record) == KSDB_OK);
    // A tag with no record is left out without a message; later queries for it fail as for an
    // unknown tag.
    if (!read)
        return;
    auto point = std::make_unique<CRuntimePoint>();
    if (!point->TakeRecord(record))
        return;
    point->m_UseCount = 1;
    m_Points.emplace(Key(*tag), std::move(point));
}

void CActivePoints::SimulateValueChange()
{
    for (auto& [tag, point] : m_Points)
        point->SimulatePointChange();
}

void CActivePoints::ResetValues()
{
    for (auto& [tag, point] : m_Points)
        point->ResetValue();
}

bool CActivePoints::GetPointValue(CString* tag, UValue* value, unsigned short* dataType, RuntimeQuality* quality,
                                  double* high, double* low, bool simulate, unsigned short* precision,
                                  float* scaled)
{
    *dataType = 0xFFFF;
    // For an unknown tag the data type stays 0xFFFF and the other outputs are left untouched.
    CRuntimePoint* point = tag ? Find(*tag) : nullptr;
    if (!point)
        return false;
    // This counts as one read towards dropping the change flag, so extra calls per redraw use up
    // the count early.
    point->GetCurrentValue(value, simulate);
    const int type = point->m_Record.m_DataType;
    *dataType = static_cast<unsigned short>(type);
    *quality = point->m_Quality;
    // A simulated value is still a float at this point and takes the point's type here. Live
    // values are passed on as they were set.
    if (simulate) {
        *quality = RuntimeQuality::Good;
        *value = ConvertSimulated(*value, type);
    }
    // The limits are filled only when both pointers are given. Without scaling they are 0 and 0,
    // not the -100..100 of the ramp, and RangedValue relies on that equality to refuse such
    // points.
    if (high && low) {
        const auto& scaling = point->m_Record.m_Scaling;
        const bool used = scaling.m_bUsed && scaling.m_pScaling;
        *high = used ? scaling.m_pScaling->m_IU : 0.0;
        *low = used ? scaling.m_pScaling->m_IL : 0.0;
    }
    if (precision)
        *precision = point->m_Record.m_FloatPrecision;
    if (scaled)
        *scaled = simulate ? static_cast<float>(ValueAsNumber(*value, type)) : point->m_Scaled;
    return true;
}

void CActivePoints::GetPointMessage(CString* tag, CString* text, bool simulate)
{
    if (!text)
        return;
    *text = CString(" ");
    // Outside simulation the placeholder is given for known and unknown tags alike, and no read is
    // counted.
    if (!simulate) {
        *text = kPlaceholderMessage;
        return;
    }
    CRuntimePoint* point = tag ? Find(*tag) : nullptr;
    if (!point)
        return;
    UValue value;
    point->GetCurrentValue(&value, simulate);
    const int type = point->m_Record.m_DataType;
    value = ConvertSimulated(value, type);
    const auto n = static_cast<long long>(ValueAsNumber(value, type));
    // The low four bits choose one of 16 messages: 18 gives index 2 and -1 gives 15. If the point
    // has fewer messages, the single space set at the start remains.
    const int index = static_cast<int>(n & 0x0F);
    if (point->m_Record.m_Messages.GetSize() > index)
        *text = point->m_Record.m_Messages[index];
}

void CActivePoints::SetPointValue(CString* tag, UValue value, RuntimeQuality quality, COleDateTime time,
                                  float scaled)
{
    if (CRuntimePoint* point = tag ? Find(*tag) : nullptr)
        point->SetChanged(value, quality, time, scaled);
}

bool CActivePoints::GetPointName(int index, CString* name)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The index follows the map's sorted tag order, not the order of adding, so adding a tag can
    // shift the indexes of others.
    auto it = m_Points.begin();
    std::advance(it, index);
    *name = it->first.c_str();
    return true;
}

bool CActivePoints::RangedValue(CString* tag, float low, float high, float* result, bool simulate)
{
    *result = low;
    UValue value;
    unsigned short type = 0;
    RuntimeQuality quality = RuntimeQuality::Bad;
    double rawHigh = 0.0, rawLow = 0.0;
    if (!GetPointValue(tag, &value, &type, &quality, &rawHigh, &rawLow, simulate, nullptr, nullptr))
        return false;
    // Equal target limits are refused too. Equal raw limits would make the division below one by
    // zero.
    if (quality != RuntimeQuality::Good || high == low || rawHigh == rawLow)
        return false;
    // Bits and texts are not mapped: the call succeeds with the low end as its result.
    if (type == CKSPointRec::eBit || CKSPointRec::IsTextType(type))
        return true;
    const double v = ValueAsNumber(value, type);
    // A value of 25 in 0..100 mapped onto 10..210 gives 25 * 200 / 100 + 10 = 60. Nothing is
    // clamped, so 150 gives 310, and a low above high simply reverses the direction.
    const double mapped = (v - rawLow) * (static_cast<double>(high) - low) / (rawHigh - rawLow) + low;
    // Limits or a value that are not finite numbers map nowhere: the mapping
    // fails as it does for a point without scaling, and the result stays low.
    if (!std::isfinite(mapped) || std::fabs(mapped) > std::numeric_limits<float>::max())
        return false;
    *result = static_cast<float>(mapped);
    return true;
}
