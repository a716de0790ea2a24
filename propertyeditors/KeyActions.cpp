// The choices, field rules, checks and operations of the Action and Touch pages.
#include "KeyActions.h"

#include "AttrimonStrings.h"
#include "PointWizardRules.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Translates between key operations and the text fields that the Action and Touch pages edit.
// KeyChoices lists what a panel offers, KeyFieldRule describes the fields for a choice, and
// KeyChoiceDefaults fills them. ShowKeyOperation turns an existing operation into fields; in the
// other direction DriveOutCode settles the exact drive code, CheckKeyValues checks the numbers and
// BuildKeyOperation creates the object. The functions keep no state between calls, so a page
// passes its code and fields along itself.
IMPLEMENT_DYNAMIC(CFKeyProp1, CKSProperties)
IMPLEMENT_SERIAL(fkey_data, CKSObject, 1)

namespace {

using Op = COperationObj;

LONG Type(EScreenType type) { return static_cast<LONG>(type); }

// The limit is the width of the record's field 0; when none is reported, 20 is used.
int TagWidth(CRuntimeClass* recordClass)
{
    const long width = CKSRecord::GetFieldWidth(recordClass, 0);
    return width > 0 ? static_cast<int>(width) : 20;
}

// Seven significant digits hide the noise of widening a float: 0.1f is about 0.10000000149 as a
// double but shows as "0.1".
CString FormatG(double value)
{
    CString text;
    text.Format("%.7g", value);
    return text;
}

// The values are stored as single-precision floats: a number beyond their range
// is refused as the event's Action dialog refuses it, not stored as infinity.
bool IsNumber(const CString& text) { return ReadSingleNumber(text).has_value(); }

// Text that is no number quietly becomes 0 here, so CheckKeyValues has to pass before an operation
// is built.
float ToFloat(const CString& text) { return static_cast<float>(std::strtod(text.GetString(), nullptr)); }

}  // namespace

// The order of the vector is the order of the choices. The screen type is compared as a number, so
// types from 2 up gain scripts and recipes.
std::vector<SKeyChoice> KeyChoices(EKeyPage page, EScreenType panelType)
{
    const bool touch = page == EKeyPage::Touch;
    const bool from2 = Type(panelType) >= 2;
    const bool custom = panelType == EScreenType::eGraphicCustom;
    std::vector<SKeyChoice> choices = {{"Drive out", Op::eDriveOut},
                                       {"Display another screen", Op::eGotoScreen},
                                       {"Increment drive out", Op::eIncrement},
                                       {"Decrement drive out", Op::eDecrement},
                                       {"Toggle drive out", Op::eToggle}};
    if (from2)
        choices.push_back({"Run Script", Op::eRunScript});
    // Only the Touch page of a panel type below 2 goes without this choice.
    if (!touch || from2)
        choices.push_back({"Continuous Drive Out", Op::eContinuousDrive});
    if (from2)
        choices.push_back({"Process Recipe", Op::eRecipeActivate});
    choices.push_back({"Disabled", Op::eDisabled});
    if (touch && custom) {
        choices.insert(choices.end(), {{"Close software", Op::eCloseSoftware},
                                       {"Shutdown machine", Op::eShutDown},
                                       {"Enter transfer mode", Op::eTransferMode},
                                       {"Launch application", Op::eApplicationLoad},
                                       {"Switch applications", Op::eApplicationActivate}});
    }
    // This is the same -1 that ShowKeyOperation returns when there is nothing to show, so that
    // result selects this entry.
    choices.push_back({"Unassigned", -1});
    return choices;
}

// The list has a single "Drive out" entry for three operations, and the filled fields choose among
// them: no name gives eDriveOut, a name alone gives eDriveKnownPoint, and a name with a value
// gives eDriveValue. A value without a name is ignored.
int DriveOutCode(const SKeyFields& fields)
{
    if (fields.name.IsEmpty())
        return Op::eDriveOut;
    return fields.value.IsEmpty() ? Op::eDriveKnownPoint : Op::eDriveValue;
}

// Starts from a default rule and sets only what the code needs, so codes without fields, such as
// eDisabled or -1, return the default unchanged.
SKeyFieldRule KeyFieldRule(int code, EKeyPage page, EScreenType panelType)
{
    SKeyFieldRule rule;
    const int pointWidth = TagWidth(RUNTIME_CLASS(CKSPointRec));
    auto point = [&] {
        rule.nameCaption = "Point Tag";
        rule.nameLimit = pointWidth;
        rule.browse = true;
        rule.newPoint = true;
    };
    switch (code) {
    case Op::eDriveOut:
        point();
        break;
    case Op::eDriveKnownPoint:
    case Op::eDriveValue:
        point();
        rule.valueCaption = "Value to Drive out";
        break;
    case Op::eIncrement:
        point();
        rule.valueCaption = "Amount to Increment by";
        break;
    case Op::eDecrement:
        point();
        rule.valueCaption = "Amount to Decrement by";
        break;
    case Op::eToggle:
        point();
        rule.valueCaption = "Toggle state 1";
        rule.value2Caption = "Toggle state 2";
        break;
    case Op::eGotoScreen:
        rule.nameCaption = "Screen Tag";
        rule.nameLimit = TagWidth(RUNTIME_CLASS(CKSScreenRec));
        rule.browse = true;
        break;
    case Op::eRunScript:
        rule.nameCaption = "Script Tag";
        rule.nameLimit = TagWidth(RUNTIME_CLASS(CKSScriptRec));
        rule.browse = true;
        rule.valueCaption = "Parameters";
        rule.valueEditable = false;
        rule.parameters = true;
        break;
    case Op::eContinuousDrive:
        point();
        rule.valueCaption = "Value to Drive out";
        // The Touch page shows the reset value for every panel type, the other page only for types
        // below 5.
        if (page == EKeyPage::Touch || Type(panelType) < 5)
            rule.value2Caption = "Reset Value";
        break;
    case Op::eRecipeActivate:
        rule.nameCaption = "Optional Recipe Tag";
        rule.browse = true;
        break;
    case Op::eApplicationLoad:
        rule.nameCaption = "App Path";
        rule.browse = true;
        break;
    case Op::eApplicationActivate:
        rule.nameCaption = "App Name";
        break;
    default:
        break;
    }
    return rule;
}

// Both values are set or cleared for every code, so nothing typed for the previous choice carries
// over; the name is left alone.
void KeyChoiceDefaults(int code, SKeyFields& fields)
{
    switch (code) {
    case Op::eIncrement:
    case Op::eDecrement:
        fields.value = "1";
        fields.value2.Empty();
        break;
    case Op::eToggle:
        fields.value = "0";
        fields.value2 = "1";
        break;
    case Op::eContinuousDrive:
        fields.value = "1";
        // CheckKeyValues demands a reset value even where KeyFieldRule gives it no caption, and
        // this default satisfies it.
        fields.value2 = "0";
        break;
    default:
        fields.value.Empty();
        fields.value2.Empty();
        break;
    }
}

// Returns the operation's real code, or -1 with the fields untouched when there is no operation or
// the list does not offer it, as with eShutDown on a panel that is not custom. Otherwise only the
// fields belonging to the operation are written, so the caller should pass in empty ones.
int ShowKeyOperation(const COperationObj* operation, const std::vector<SKeyChoice>& choices, SKeyFields& fields)
{
    if (!operation)
        return -1;
    int code = static_cast<int>(operation->m_eOpCode);
    // The list holds only eDriveOut for the three drive codes, so the two others are looked up
    // under it. The value returned is still the exact code.
    const int shownAs = (code == Op::eDriveKnownPoint || code == Op::eDriveValue) ? Op::eDriveOut : code;
    bool offered = false;
    for (const SKeyChoice& choice : choices)
        offered = offered || choice.code == shownAs;
    if (!offered)
        return -1;
    // The casts are separate tests and not alternatives: an object that matches several types
    // fills its name from one and its values from another.
    if (auto* drive = dynamic_cast<const CFNDriveKnownPoint*>(operation))
        fields.name = drive->m_strPointTag;
    if (auto* screen = dynamic_cast<const CFNGotoScreen*>(operation))
        fields.name = screen->m_strScreen;
    if (auto* recipe = dynamic_cast<const CFNRecipeActivate*>(operation))
        fields.name = recipe->m_strRecipe;
    if (auto* script = dynamic_cast<const CFNRunScript*>(operation)) {
        fields.name = script->m_strScript;
        fields.parameters = script->m_strParameters;
    }
    if (auto* application = dynamic_cast<const CFNApplicationOperation*>(operation))
        fields.name = application->m_strApplication;
    if (auto* value = dynamic_cast<const CFNDriveValue*>(operation)) {
        switch (code) {
        case Op::eDriveValue:
            fields.value = FormatG(value->m_fValue);
            break;
        case Op::eIncrement:
        case Op::eDecrement:
            // Raises a stored amount to the smallest one CheckKeyValues accepts: 0.5 shows as "1".
            fields.value = FormatG(std::max(1.0, static_cast<double>(value->m_fValue)));
            break;
        case Op::eContinuousDrive:
            fields.value = FormatG(value->m_fValue);
            fields.value2 = FormatG(value->m_fResetValue);
            break;
        default:
            break;
        }
    }
    if (auto* toggle = dynamic_cast<const CFNDriveToggle*>(operation)) {
        fields.value = FormatG(toggle->m_fToggle0);
        fields.value2 = FormatG(toggle->m_fToggle1);
    }
    // A value left here would make DriveOutCode answer eDriveValue for an operation that has none.
    if (code == Op::eDriveKnownPoint)
        fields.value.Empty();
    return code;
}

// Reports the first problem found, with field 1 meaning value and 2 meaning value2; a default
// SKeyCheck means no objection. Names are not checked here.
SKeyCheck CheckKeyValues(int code, const SKeyFields& fields)
{
    auto required = [](int field) { return SKeyCheck{field, "Value required"}; };
    auto number = [](int field) { return SKeyCheck{field, "Please enter a number."}; };
    switch (code) {
    case Op::eDriveValue:
        if (!IsNumber(fields.value))
            return number(1);
        break;
    case Op::eIncrement:
    case Op::eDecrement: {
        if (fields.value.IsEmpty())
            return required(1);
        const double amount = std::strtod(fields.value.GetString(), nullptr);
        // The range applies to the parsed double, with both ends allowed: 1 and 32767 pass, 0.5
        // and 32768 do not.
        if (!IsNumber(fields.value) || amount < 1 || amount > 32767)
            return SKeyCheck{1, "Please enter a number between 1 and 32767."};
        break;
    }
    case Op::eToggle:
    case Op::eContinuousDrive:
        if (fields.value.IsEmpty())
            return required(1);
        // Both fields are tested for being empty before either is tested as a number, so "abc"
        // with an empty second field reports field 2 as required.
        if (fields.value2.IsEmpty())
            return required(2);
        if (!IsNumber(fields.value))
            return number(1);
        if (!IsNumber(fields.value2))
            return number(2);
        break;
    default:
        break;
    }
    return {};
}

// The caller owns the result. The fields are taken as they stand, so DriveOutCode and
// CheckKeyValues belong before this call.
std::unique_ptr<CFunctionKey> BuildKeyOperation(int code, LONG key, const SKeyFields& fields)
{
    const auto k = static_cast<CFunctionKey::EKey>(key);
    switch (code) {
    case Op::eDriveOut:
    case Op::eDisabled:
    case Op::eCloseSoftware:
    case Op::eShutDown:
    case Op::eTransferMode:
        return std::make_unique<CFunctionKey>(static_cast<Op::EOpCode>(code), k);
    case Op::eDriveKnownPoint:
        return std::make_unique<CFNDriveKnownPoint>(Op::eDriveKnownPoint, k, fields.name);
    case Op::eDriveValue:
        // Only a continuous drive carries a reset value; this and the step operations pass 0.
        return std::make_unique<CFNDriveValue>(Op::eDriveValue, k, fields.name, ToFloat(fields.value), 0.0f);
    case Op::eIncrement:
    case Op::eDecrement:
        return std::make_unique<CFNDriveValue>(static_cast<Op::EOpCode>(code), k, fields.name, ToFloat(fields.value), 0.0f);
    case Op::eContinuousDrive:
        return std::make_unique<CFNDriveValue>(Op::eContinuousDrive, k, fields.name, ToFloat(fields.value),
                                               ToFloat(fields.value2));
    case Op::eToggle:
        return std::make_unique<CFNDriveToggle>(Op::eToggle, k, fields.name, ToFloat(fields.value), ToFloat(fields.value2));
    case Op::eGotoScreen:
        return std::make_unique<CFNGotoScreen>(k, fields.name);
    case Op::eRunScript:
        return std::make_unique<CFNRunScript>(k, fields.name, fields.parameters);
    case Op::eRecipeActivate:
        return std::make_unique<CFNRecipeActivate>(k, fields.name);
    case Op::eApplicationLoad:
        return std::make_unique<CFNApplicationLoad>(k, fields.name);
    case Op::eApplicationActivate:
        return std::make_unique<CFNApplicationActivate>(k, fields.name);
    // Unassigned (-1) ends here: a null result means the key gets no operation.
    default:
        return nullptr;
    }
}

CFKeyProp1::CFKeyProp1() : CKSProperties(nullptr) {}

CFKeyProp1::~CFKeyProp1() = default;

CKSPage* CFKeyProp1::CreatePage()
{
    // Keeps this library's string table current until the page has been built.
    CAfxResourceScope scope(AttrimonModule());
    return CKSProperties::CreatePage();
}

fkey_data::fkey_data() : CKSObject(1) {}

fkey_data::~fkey_data() = default;

// Copies the seven fields declared here and does not call the base class's assignment.
fkey_data& fkey_data::operator=(const fkey_data& other)
{
    m_nType = other.m_nType;
    m_nKey = other.m_nKey;
    m_strName = other.m_strName;
    m_strText = other.m_strText;
    m_dwValue1 = other.m_dwValue1;
    m_dwValue2 = other.m_dwValue2;
    m_dwValue3 = other.m_dwValue3;
    return *this;
}

// Loading must read the fields in exactly the order they were stored, since nothing in the data
// names them; a change to one branch needs the same change in the other.
void fkey_data::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nType << m_nKey << m_strName << m_strText << m_dwValue1 << m_dwValue2 << m_dwValue3;
    else
        ar >> m_nType >> m_nKey >> m_strName >> m_strText >> m_dwValue1 >> m_dwValue2 >> m_dwValue3;
}
