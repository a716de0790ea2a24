// The key operations: archive forms, packed forms with their references, and the
// factory's defaults for the key codes.
#include "FunctionKeys.h"

#include "ScreenObjectStrings.h"
#include "database/PackPrimitives.h"

// Implements the operations a key can carry: changing screens, activating a recipe, running a
// script, driving a point, loading or activating an application, and plain commands that need only
// a code and a key. Registration during static initialization ties each operation code to the
// class that the factory creates for it. The archive, packed and dump forms grow along the class
// chain, with inherited fields first and the class's own behind them. After adding packed fields a
// level calls FillInLength again, so the last call comes when the operation is complete. Names of
// screens, recipes and points share one path through CFNReferenceOperation.
IMPLEMENT_SERIAL(CFunctionKey, COperationObj, 1)
IMPLEMENT_SERIAL(CFNGotoScreen, CFunctionKey, 1)
IMPLEMENT_SERIAL(CFNRecipeActivate, CFunctionKey, 1)
IMPLEMENT_SERIAL(CFNRunScript, CFunctionKey, 1)
IMPLEMENT_SERIAL(CFNDriveKnownPoint, CFunctionKey, 1)
IMPLEMENT_SERIAL(CFNDriveToggle, CFNDriveKnownPoint, 1)
IMPLEMENT_SERIAL(CFNDriveValue, CFNDriveKnownPoint, 1)
IMPLEMENT_SERIAL(CFNApplicationLoad, CFunctionKey, 1)
IMPLEMENT_SERIAL(CFNApplicationActivate, CFunctionKey, 1)

namespace {
// The factory's defaults: key 0, no names, values 0.
bool RegisterFunctionKeys()
{
    using Op = COperationObj;
    // These five codes need no data beyond the key, so they share the base class. The code has to
    // be handed on, as it is all that tells the objects apart.
    for (Op::EOpCode code : {Op::eDriveOut, Op::eDisabled, Op::eCloseSoftware, Op::eShutDown, Op::eTransferMode})
        Op::RegisterOperationClass(code, [](Op::EOpCode c) -> Op* { return new CFunctionKey(c); });
    Op::RegisterOperationClass(Op::eDriveKnownPoint, [](Op::EOpCode c) -> Op* { return new CFNDriveKnownPoint(c); });
    // One class serves four codes because all of them hold a point and a value. The code still
    // matters later: only eContinuousDrive can pack a reset value.
    for (Op::EOpCode code : {Op::eDriveValue, Op::eIncrement, Op::eDecrement, Op::eContinuousDrive})
        Op::RegisterOperationClass(code, [](Op::EOpCode c) -> Op* { return new CFNDriveValue(c); });
    Op::RegisterOperationClass(Op::eToggle, [](Op::EOpCode c) -> Op* { return new CFNDriveToggle(c); });
    // This class and those registered below it stand for one code each, which their constructors
    // pass on themselves, so the argument is not needed.
    Op::RegisterOperationClass(Op::eGotoScreen, [](Op::EOpCode) -> Op* { return new CFNGotoScreen; });
    Op::RegisterOperationClass(Op::eRunScript, [](Op::EOpCode) -> Op* { return new CFNRunScript; });
    Op::RegisterOperationClass(Op::eRecipeActivate, [](Op::EOpCode) -> Op* { return new CFNRecipeActivate; });
    Op::RegisterOperationClass(Op::eApplicationLoad, [](Op::EOpCode) -> Op* { return new CFNApplicationLoad; });
    Op::RegisterOperationClass(Op::eApplicationActivate,
                               [](Op::EOpCode) -> Op* { return new CFNApplicationActivate; });
    return true;
}
// The constant exists for its initializer, which runs the registration. The order of static
// initialization across source files is not fixed, so static initializers elsewhere cannot count
// on these classes being registered.
const bool kFunctionKeysRegistered = RegisterFunctionKeys();

// The format must hold exactly one %s. GetString hands over a plain character pointer, as a
// variable argument list needs.
void AddLine(CStringArray& lines, const char* format, const CString& text)
{
    CString line;
    line.Format(format, text.GetString());
    lines.Add(line);
}

void AddLine(CStringArray& lines, const char* format, double value)
{
    CString line;
    line.Format(format, value);
    lines.Add(line);
}

void SerializeText(CArchive& ar, CString& text)
{
    if (ar.IsStoring())
        ar << text;
    else
        ar >> text;
}
}  // namespace

// ---- CFunctionKey -----------------------------------------------------------------

CFunctionKey::CFunctionKey(EOpCode code, EKey key) : COperationObj(code), m_eKey(key) {}

void CFunctionKey::Serialize(CArchive& ar)
{
    COperationObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_eKey);
        return;
    }
    // Read through a DWORD, the width that was stored, and then cast. The value is not checked
    // against the known keys, so an unknown number is kept as it is.
    DWORD key = 0;
    ar >> key;
    m_eKey = static_cast<EKey>(key);
}

void CFunctionKey::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::Pack(owner, file, callback, context);
    // The packed key has 16 bits, while the archive uses 32; UnPack reads a WORD accordingly.
    PackValue(file, static_cast<WORD>(m_eKey));
    FillInLength(file);
}

// Always answers true, which is why some derived classes do not look at its result.
bool CFunctionKey::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::UnPack(owner, file, callback, context);
    m_eKey = static_cast<EKey>(UnPackValue<WORD>(file));
    return true;
}

void CFunctionKey::DumpData(CStringArray& lines)
{
    COperationObj::DumpData(lines);
    CString line;
    line.Format("Function Key='%d'", static_cast<int>(m_eKey));
    lines.Add(line);
}

// Inserts the referenced name and then the key number, so the caption's text must take a string
// and a number in that order. An operation without a reference string gets an empty name. The cast
// is needed because GetRefString is not const; the string is only read.
CString CFunctionKey::KeyCaption(UINT captionId) const
{
    const CString* name = const_cast<CFunctionKey*>(this)->GetRefString();
    CString caption;
    caption.Format(ScreenObjectText(captionId), name ? name->GetString() : "", KeyNumber());
    return caption;
}

void CFunctionKey::PackKeyRef(SRecID::EType type, UINT captionId, CKSRecord* owner, CFile& file,
                              PackCallback callback, void* context, CStringList* keysLeft)
{
    const CString* name = GetRefString();
    // An operation without a reference string still packs a reference, with an empty name.
    PackOperationRef(name ? *name : CString(), type, KeyCaption(captionId), owner, file, callback, context, keysLeft);
}

bool CFunctionKey::UnPackKeyRef(UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Takes the resolved name when the operation has no string of its own, so the reference is
    // read from the file either way.
    CString ignored;
    CString* name = GetRefString();
    return UnPackOperationRef(name ? *name : ignored, captionId, KeyNumber(), owner, file, callback, context);
}

// ---- CFNReferenceOperation --------------------------------------------------------

void CFNReferenceOperation::Serialize(CArchive& ar)
{
    CFunctionKey::Serialize(ar);
    // GetRefString is dereferenced without a test, here and in DumpData, so a class derived from
    // this one must return a real string. PackKeyRef and UnPackKeyRef do allow null.
    SerializeText(ar, *GetRefString());
}

void CFNReferenceOperation::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFunctionKey::Pack(owner, file, callback, context);
    // The record type and caption come from the derived class through Reference(), so a new kind
    // of reference needs only its own table entry and string.
    PackKeyRef(Reference().type, Reference().captionId, owner, file, callback, context);
    FillInLength(file);
}

bool CFNReferenceOperation::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFunctionKey::UnPack(owner, file, callback, context);
    return UnPackKeyRef(Reference().captionId, owner, file, callback, context);
}

void CFNReferenceOperation::DumpData(CStringArray& lines)
{
    CFunctionKey::DumpData(lines);
    // The format comes from the same Reference() entry and must hold exactly one %s.
    AddLine(lines, Reference().dumpFormat, *GetRefString());
}

// ---- CFNGotoScreen ----------------------------------------------------------------

CFNGotoScreen::CFNGotoScreen(EKey key, const char* screen) : CFNReferenceOperation(eGotoScreen, key), m_strScreen(screen)
{
}

const CFNReferenceOperation::SReference& CFNGotoScreen::Reference() const
{
    // Static, because the caller receives a reference that has to outlive the call.
    static const SReference reference{SRecID::eScreen, IDS_GOTO_SCREEN_KEY, "Screen Ref='%s'"};
    return reference;
}

// ---- CFNRecipeActivate ------------------------------------------------------------

CFNRecipeActivate::CFNRecipeActivate(EKey key, const char* recipe)
    : CFNReferenceOperation(eRecipeActivate, key), m_strRecipe(recipe)
{
}

const CFNReferenceOperation::SReference& CFNRecipeActivate::Reference() const
{
    static const SReference reference{SRecID::eRecipe, IDS_RECIPE_KEY, "Recipe Ref='%s'"};
    return reference;
}

void CFNRecipeActivate::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Without a recipe name the callback is withheld and the base packs with null. With a name the
    // caller's callback passes through unchanged.
    CFNReferenceOperation::Pack(owner, file, m_strRecipe.IsEmpty() ? nullptr : callback, context);
}

bool CFNRecipeActivate::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Calls the key's form and not that of the direct parent, which would already read the
    // reference. Here the record id has to be seen first.
    const bool result = CFunctionKey::UnPack(owner, file, callback, context);
    const SRecID id = ReadRecID(file);
    // Id 0 stands for no recipe: nothing is resolved, m_strRecipe keeps its value and the result
    // is that of the key part. Other ids are looked up and can fail.
    if (id.m_Id == 0)
        return result;
    return ResolveOperationRef(m_strRecipe, IDS_RECIPE_KEY, KeyNumber(), id, owner, callback, context);
}

// ---- CFNRunScript -----------------------------------------------------------------

CFNRunScript::CFNRunScript(EKey key, const char* script, const char* parameters)
    : CFunctionKey(eRunScript, key), m_strScript(script), m_strParameters(parameters)
{
}

// Script name first, then the parameters; both directions go through SerializeText, so one
// sequence serves for loading and storing.
void CFNRunScript::Serialize(CArchive& ar)
{
    CFunctionKey::Serialize(ar);
    SerializeText(ar, m_strScript);
    SerializeText(ar, m_strParameters);
}

void CFNRunScript::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFunctionKey::Pack(owner, file, callback, context);
    CString paramCaption;
    // The text behind this caption must take the script name, the parameters and the key number in
    // that order.
    paramCaption.Format(ScreenObjectText(IDS_RUN_SCRIPT_KEY_PARAMETERS), m_strScript.GetString(),
                        m_strParameters.GetString(), KeyNumber());
    PackOperationScriptCall(m_strScript, m_strParameters, KeyCaption(IDS_RUN_SCRIPT_KEY), paramCaption, owner, file,
                            callback, context);
    FillInLength(file);
}

bool CFNRunScript::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFunctionKey::UnPack(owner, file, callback, context);
    // Reads what PackOperationScriptCall wrote, script and parameters together, and its answer
    // becomes the result of the whole operation.
    return UnPackOperationScriptCall(m_strScript, m_strParameters, IDS_RUN_SCRIPT_KEY, KeyNumber(), owner, file,
                                     callback, context);
}

void CFNRunScript::DumpData(CStringArray& lines)
{
    CFunctionKey::DumpData(lines);
    AddLine(lines, "Script Ref='%s'", m_strScript);
    AddLine(lines, "Parameters='%s'", m_strParameters);
}

// ---- CFNDriveKnownPoint -----------------------------------------------------------

CFNDriveKnownPoint::CFNDriveKnownPoint(EOpCode code, EKey key, const char* pointTag)
    : CFNReferenceOperation(code, key), m_strPointTag(pointTag)
{
}

// The toggle and value operations inherit this entry, so all point-driving keys pack, unpack and
// dump their point in the same way.
const CFNReferenceOperation::SReference& CFNDriveKnownPoint::Reference() const
{
    static const SReference reference{SRecID::ePoint, IDS_DRIVEOUT_KEY, "Point Ref='%s'"};
    return reference;
}

// ---- CFNDriveToggle ---------------------------------------------------------------

CFNDriveToggle::CFNDriveToggle(EOpCode code, EKey key, const char* pointTag, float toggle0, float toggle1)
    : CFNDriveKnownPoint(code, key, pointTag), m_fToggle0(toggle0), m_fToggle1(toggle1)
{
}

void CFNDriveToggle::Serialize(CArchive& ar)
{
    CFNDriveKnownPoint::Serialize(ar);
    if (ar.IsStoring())
        ar << m_fToggle0 << m_fToggle1;
    else
        ar >> m_fToggle0 >> m_fToggle1;
}

void CFNDriveToggle::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFNDriveKnownPoint::Pack(owner, file, callback, context);
    PackValue(file, m_fToggle0);
    PackValue(file, m_fToggle1);
    // The inherited Pack has already called this for the key and the reference; it is repeated now
    // that the two floats are behind them.
    FillInLength(file);
}

bool CFNDriveToggle::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Kept until both values are read, so that a point that cannot be named does not leave eight
    // bytes unread.
    const bool result = CFNDriveKnownPoint::UnPack(owner, file, callback, context);
    m_fToggle0 = UnPackValue<float>(file);
    m_fToggle1 = UnPackValue<float>(file);
    return result;
}

void CFNDriveToggle::DumpData(CStringArray& lines)
{
    CFNDriveKnownPoint::DumpData(lines);
    // The format pads with zeros to seven characters: 1.5 is printed as 00001.5.
    AddLine(lines, "Toggle 0='%07g'", static_cast<double>(m_fToggle0));
    AddLine(lines, "Toggle 1='%07g'", static_cast<double>(m_fToggle1));
}

// ---- CFNDriveValue ----------------------------------------------------------------

CFNDriveValue::CFNDriveValue(EOpCode code, EKey key, const char* pointTag, float value, float resetValue)
    : CFNDriveKnownPoint(code, key, pointTag), m_fValue(value), m_fResetValue(resetValue)
{
    // Archives of version 1 carry no reset value; the data held stays version 1
    // until a load says otherwise.
    m_nCurrentVersion = 2;
}

void CFNDriveValue::Serialize(CArchive& ar)
{
    CFNDriveKnownPoint::Serialize(ar);
    if (ar.IsStoring()) {
        // Storing always writes the version 2 layout with both values, whatever version the object
        // was loaded from.
        ar << m_fValue << m_fResetValue;
        return;
    }
    ar >> m_fValue;
    // Version 1 data ends with the drive value. The reset value then keeps what the object held
    // before, for a new object the one from its constructor.
    if (GetLoadedVersion() >= 2)
        ar >> m_fResetValue;
}

namespace {
// The screen record holds screen objects, so it sits above them; they know it by its
// registered class name (a screen group is a screen too).
bool OwnedByScreen(const CKSRecord* owner)
{
    // The null test must come first, as the class query needs an object; an operation without an
    // owner counts as not on a screen.
    return owner && owner->GetRuntimeClass()->IsDerivedFrom(CRuntimeClass::FromName("CKSScreenRec"));
}
}  // namespace

// Decides by operation code, owner and panel type whether the packed form has a reset value. Types
// 0 to 4, 6, 7, 8 and 10 have one, while 5 and 9 do not. Pack asks only this, without looking at a
// panel version.
bool CFNDriveValue::PacksResetValue(const CKSRecord* owner) const
{
    if (m_eOpCode != eContinuousDrive || !OwnedByScreen(owner))
        return false;
    const int panelType = OwnerPanelType(owner);
    return (panelType >= 0 && panelType <= 4) || panelType == 6 || panelType == 7 || panelType == 8 ||
           panelType == 10;
}

// Covers the same panel types as PacksResetValue but also asks for the age of the data, so the two
// lists must be changed together.
bool CFNDriveValue::ReadsResetValue(const CKSRecord* owner) const
{
    if (m_eOpCode != eContinuousDrive || !OwnedByScreen(owner))
        return false;
    const bool laterRevision = CKSPanelBasedRec::m_Revision != eRevA;
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    switch (OwnerPanelType(owner)) {
    case 0:
    case 1:
        // With revision eRevA, type 1 data of version 28 has no reset value and that of version 29
        // has one. With another revision the version number does not matter. Types 2 to 4 follow
        // the same rule with 22 as the limit.
        return laterRevision || version >= 29;
    case 2:
    case 3:
    case 4:
        return laterRevision || version >= 22;
    case 6:
    case 7:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void CFNDriveValue::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFNDriveKnownPoint::Pack(owner, file, callback, context);
    PackValue(file, m_fValue);
    // Must stay behind the drive value and before the length is filled in.
    if (PacksResetValue(owner))
        PackValue(file, m_fResetValue);
    FillInLength(file);
}

bool CFNDriveValue::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool result = CFNDriveKnownPoint::UnPack(owner, file, callback, context);
    m_fValue = UnPackValue<float>(file);
    // There are three cases. Type 2 at eRevA version 22 reads the value. At version 21 the data
    // has none although Pack would write one, so the four bytes are reported to
    // PassOverLaterFields and the member keeps its value. For type 5 neither branch runs.
    if (ReadsResetValue(owner))
        m_fResetValue = UnPackValue<float>(file);
    else if (PacksResetValue(owner))
        PassOverLaterFields(sizeof(float));
    return result;
}

void CFNDriveValue::DumpData(CStringArray& lines)
{
    CFNDriveKnownPoint::DumpData(lines);
    AddLine(lines, "Drive Value='%07g'", static_cast<double>(m_fValue));
}

// ---- CFNApplicationLoad, CFNApplicationActivate -----------------------------------

CFNApplicationOperation::CFNApplicationOperation(EOpCode code, EKey key, const char* application)
    : CFunctionKey(code, key), m_strApplication(application)
{
}

void CFNApplicationOperation::Serialize(CArchive& ar)
{
    CFunctionKey::Serialize(ar);
    SerializeText(ar, m_strApplication);
}

void CFNApplicationOperation::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CFunctionKey::Pack(owner, file, callback, context);
    // The application goes out as its own text and not as a record reference, so there is nothing
    // to resolve when it is unpacked.
    PackString(file, m_strApplication);
    FillInLength(file);
}

bool CFNApplicationOperation::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // The name still follows in the file, so the result of the key part is returned only after it
    // is read.
    const bool result = CFunctionKey::UnPack(owner, file, callback, context);
    m_strApplication = UnPackString(file);
    return result;
}

void CFNApplicationOperation::DumpData(CStringArray& lines)
{
    CFunctionKey::DumpData(lines);
    AddLine(lines, "App Name='%s'", m_strApplication);
}
