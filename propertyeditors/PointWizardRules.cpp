// The display-free rules of the point wizard and the point's event pages.
#include "PointWizardRules.h"

#include "protocolinfo/ProtocolInfo.h"
#include "toolmere/ObjectUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace {
// The largest finite single-precision value, held as a double so that a parsed number can be
// compared before it is narrowed.
constexpr double kFloatLimit = 3.4028234663852886e+38;

template <class T>
T* Clone(const T* object)
{
    return static_cast<T*>(CloneObject(object));
}
}  // namespace

const char* MessageAlarmText(DWORD state)
{
    static const char* const texts[] = {"No Alarm", "Alarm", "Alarm+Print", "Event"};
    // DWORD is unsigned, so one bound is enough; the LONG lookups below also have to refuse
    // negative values.
    return state < 4 ? texts[state] : "";
}

const char* ConditionText(LONG type)
{
    static const char* const texts[] = {"equal to", "changed", "greater than", "less than"};
    return type >= 0 && type < 4 ? texts[type] : "";
}

const char* ActionText(LONG type)
{
    static const char* const texts[] = {"Screen",     "Screen + Print", "Drive out",
                                        "Raise Alarm", "Raise and Print Alarm", "Log Event",
                                        "Run Script", "Drive out Condition Status", "Copy Value",
                                        "Poll Always", "Poll Once"};
    return type >= 0 && type < 11 ? texts[type] : "";
}

const char* DataTypeEntry(CKSPointRec::eData type)
{
    // The enum value is the index, so the order of these texts must follow eData.
    static const char* const entries[] = {"Bit",           "16 bit Unsigned", "16 bit Signed",
                                          "32 bit Unsigned", "32 bit Signed",   "Floating point",
                                          "Text",          "Packed Text",     "8 bit Unsigned"};
    return type >= CKSPointRec::eBit && type <= CKSPointRec::e8Unsigned ? entries[type] : "";
}

bool ValidateTagText(const CString& tag, CString& reason)
{
    if (tag.IsEmpty()) {
        reason = pointwiz::kTagBlank;
        return false;
    }
    // The leftmost offender is reported: for a[1]* the index is 1 and the message names [.
    const int bad = tag.FindOneOf("\\'\"[]()*");
    if (bad < 0)
        return true;
    reason.Format(pointwiz::kInvalidCharacter, CString(tag[bad]).GetString());
    return false;
}

bool IsInternalDevice(const CString& device) { return device.IsEmpty() || device == KS_INTERNAL_DEVICE; }

std::vector<CKSPointRec::eData> OfferedDataTypes(EScreenType panelType, bool internalDevice)
{
    using D = CKSPointRec;
    std::vector<D::eData> types = {D::eBit, D::e16Unsigned, D::e16Signed, D::e32Unsigned, D::e32Signed, D::eFloat};
    if (!internalDevice) {
        types.insert(types.end(), {D::eText, D::ePackedText, D::e8Unsigned});
        return types;
    }
    const auto index = static_cast<LONG>(panelType);
    // Internal points on panel types 0 and 1 keep to the six types above; type 2 and up, and
    // negative values, get Packed Text as a seventh.
    if (index >= 2 || index < 0)
        types.push_back(D::ePackedText);
    return types;
}

bool ValidatePointAddress(ProtocolInfoCreator creator, void* context, const char* panel, const char* device,
                          const CString& address, CString& error, SProtocolInfo* info)
{
    SProtocolInfo protocol;
    int model = 0;
    CProtocolInfo* driver = creator ? creator(panel, device, context, &protocol, &model) : nullptr;
    // Copied before the driver is tested, so the caller gets whatever the creator filled in even
    // when this call fails.
    if (info)
        *info = protocol;
    if (!driver) {
        // The DLL name is preferred over the protocol name; when both are empty the message can
        // name only the device.
        const CString& driverName = protocol.m_strDLLName.IsEmpty() ? protocol.m_strName : protocol.m_strDLLName;
        if (driverName.IsEmpty())
            error.Format(pointwiz::kNoDriverUnnamed, device ? device : "");
        else
            error.Format(pointwiz::kNoDriver, driverName.GetString(), device ? device : "");
        return false;
    }
    return driver->ValidateAddress(address, error, model);
}

void ResetToNewPoint(CKSPointRec& point)
{
    // The fields are reset one by one, so a field added to the record must be added here as well.
    const CKSPointRec fresh;
    point.m_TagName = fresh.m_TagName;
    point.m_PanelName = fresh.m_PanelName;
    point.m_PanelType = fresh.m_PanelType;
    point.m_DataType = fresh.m_DataType;
    point.m_Address = fresh.m_Address;
    point.m_Description = fresh.m_Description;
    point.m_DeviceName = fresh.m_DeviceName;
    point.m_PollAlways = fresh.m_PollAlways;
    point.m_PollRate = fresh.m_PollRate;
    point.m_ReadWriteStatus = fresh.m_ReadWriteStatus;
    point.m_StringLength = fresh.m_StringLength;
    point.m_FloatPrecision = fresh.m_FloatPrecision;
    point.m_BitOffset = fresh.m_BitOffset;
    point.m_Events.RemoveAll();
    point.m_Messages.RemoveAll();
    point.m_MessageAlarms.RemoveAll();
    point.m_Scaling.m_bUsed = 0;
    // The block is dropped along with the flag; StoreScaling makes a new one when it finds none.
    point.m_Scaling.m_pScaling.reset();
    point.m_Ordering = fresh.m_Ordering;
}

bool ScalingPossible(CKSPointRec::eData type)
{
    // The range test also turns away values that lie outside the enumeration.
    return type != CKSPointRec::eBit && type != CKSPointRec::eText && type != CKSPointRec::ePackedText &&
           type >= CKSPointRec::eBit && type <= CKSPointRec::e8Unsigned;
}

int StoreScaling(CKSPointRec& point, const std::array<CString, 4>& texts)
{
    if (!point.m_Scaling.m_pScaling)
        point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
    SPointScaling& block = *point.m_Scaling.m_pScaling;
    // Same order as the texts, so the returned index points to the field at fault. With 0, 100,
    // 1e39 and 5 the result is 2: the first two values are stored, the last two keep what they
    // had.
    double* values[] = {&block.m_EL, &block.m_EU, &block.m_IL, &block.m_IU};
    for (int i = 0; i < 4; ++i) {
        const double value = std::strtod(texts[static_cast<size_t>(i)].GetString(), nullptr);
        // Written as a negated range because comparisons with NaN are false; this way the text
        // "nan" is refused too.
        if (!(value >= -kFloatLimit && value <= kFloatLimit))
            return i;
        *values[i] = value;
    }
    return -1;
}

int MessageRowCount(CKSPointRec::eData type)
{
    if (CKSPointRec::IsTextType(type))
        return 0;
    return type == CKSPointRec::eBit ? 2 : 16;
}

void StoreMessageRows(CKSPointRec& point, const std::vector<CString>& texts, const std::vector<DWORD>& states)
{
    const int rows = std::min<int>(MessageRowCount(point.m_DataType), static_cast<int>(texts.size()));
    // Stays -1 when all texts are empty, and both arrays then end up empty.
    int last = -1;
    for (int i = 0; i < rows; ++i) {
        if (!texts[static_cast<size_t>(i)].IsEmpty())
            last = i;
    }
    point.m_Messages.RemoveAll();
    point.m_MessageAlarms.RemoveAll();
    const bool withStates = static_cast<LONG>(point.m_PanelType) >= 2;
    // Blank rows before the last message are kept so that each text stays at its row number: "",
    // "Run", "" stores two rows, the blank one and "Run".
    for (int i = 0; i <= last; ++i) {
        point.m_Messages.Add(texts[static_cast<size_t>(i)]);
        // A missing state counts as 0, which keeps the alarm array as long as the message array.
        if (withStates)
            point.m_MessageAlarms.Add(static_cast<size_t>(i) < states.size() ? states[static_cast<size_t>(i)] : 0);
    }
}

std::optional<double> ReadNumber(const CString& text, double low, double high)
{
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(trimmed.GetString(), &end);
    // The end test refuses trailing text such as 12abc. The finite test is needed because strtod
    // accepts "inf" and "nan" without a range error.
    if (errno == ERANGE || !end || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> ReadSingleNumber(const CString& text) { return ReadNumber(text, -kFloatLimit, kFloatLimit); }

bool CommitSimpleAction(CKSPointRec& point, const SSimpleActionInput& input)
{
    // Choosing no action counts as success and clears all the point's events, not just the first,
    // and its polling.
    if (input.type < 0 || input.type > 2) {
        point.m_Events.RemoveAll();
        point.m_PollAlways = 0;
        return true;
    }
    double low = 0, high = 0;
    // The activation value must fit the range of the point's own data type, whereas the drive
    // value is held only to the single-precision range.
    CKSPointRec::GetRange(point.m_DataType, low, high);
    const std::optional<double> activation = ReadNumber(input.activation, low, high);
    std::optional<double> raw;
    // Other action types leave `raw` empty without being refused, and the action then gets no
    // drive value.
    if (input.type == CAction::eDriveOut)
        raw = ReadSingleNumber(input.raw);
    // Stored only once every value is accepted: a refused value keeps the step and
    // the point's action as it was.
    if (!activation || (input.type == CAction::eDriveOut && !raw))
        return false;
    SAction action;
    action.m_Type = input.type;
    action.m_Name = input.tag;
    action.m_Value = *activation;
    if (raw)
        action.m_pDriveValue = std::make_unique<double>(*raw);
    point.m_PollAlways = 1;
    point.SetAction(&action);
    return true;
}

bool CommitFirstEvent(CKSPointRec& point, const std::vector<const CThreshHold*>& conditions,
                      const std::vector<const CAction*>& actions)
{
    auto dropFirst = [&point] {
        if (point.m_Events.GetSize() > 0)
            point.m_Events.RemoveAt(0);
    };
    if (conditions.empty() && actions.empty()) {
        dropFirst();
        return true;
    }
    // A polling action needs no condition: Poll Once alone is accepted, while Drive out alone is
    // refused.
    bool polls = false;
    for (const CAction* action : actions)
        polls = polls || action->m_Type == CAction::ePollAlways || action->m_Type == CAction::ePollOnce;
    // Refused: the point keeps its events; the page stays open with its rows.
    if (!polls && (conditions.empty() || actions.empty()))
        return false;
    // The event is built completely before the point is touched, and the smart pointer frees it if
    // a copy throws. release() then hands it to the point's list.
    auto event = std::make_unique<CKSEvent>();
    for (const CThreshHold* condition : conditions)
        event->m_Thresholds.Add(Clone(condition));
    for (const CAction* action : actions)
        event->m_Actions.Add(Clone(action));
    if (point.m_Events.GetSize() > 0) {
        point.m_Events.SetAt(0, event.release());
    } else {
        point.m_Events.Add(event.release());
    }
    return true;
}
