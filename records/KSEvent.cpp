// CThreshHold, CAction and its two derivatives, CKSEvent and a point's CPointEvents:
// archive forms, packed forms, field texts and the simple form SAction.
#include "KSEvent.h"
#include "PointEvents.h"

#include "database/OwnedArrays.h"
#include "database/PackPrimitives.h"
#include "PointStrings.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/OperationObj.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Moves events through three forms: the archive, the packed stream and display texts. Storing
// writes the fields directly, while loading goes through the LoadFields templates, which serve
// both the archive, where objects are made, and CEventsWalk, which consumes the same bytes and
// makes none. CPointEvents uses the walk to keep a point's events as checked bytes and turns them
// into objects when Objects is called. Packing runs from CKSEvent to its actions and then its
// thresholds, and unpacking reads in that order. Actions share the static CAction::m_PackCount,
// which CKSEvent resets before each pack or unpack so that captions agree.
IMPLEMENT_SERIAL(CThreshHold, CKSObject, 1)
IMPLEMENT_SERIAL(CAction, CKSObject, 1)
IMPLEMENT_SERIAL(CDriveoutAction, CAction, 1)
IMPLEMENT_SERIAL(CScriptAction, CAction, 1)
IMPLEMENT_SERIAL(CKSEvent, CKSObject, 1)
IMPLEMENT_FIXED_ALLOC(CThreshHold, 256)
IMPLEMENT_FIXED_ALLOC(CAction, 256)
IMPLEMENT_FIXED_ALLOC(CDriveoutAction, 128)
IMPLEMENT_FIXED_ALLOC(CScriptAction, 64)
IMPLEMENT_FIXED_ALLOC(CKSEvent, 128)

WORD CAction::m_PackCount = 0;

namespace {
// The events' walk as a reader of the classes' LoadFields: values are read (into the
// scratch object the walk loads), a text's length and bytes are checked and stepped
// over without a copy, and an owned array's elements are walked in place of made.
class CEventsWalk {
public:
    explicit CEventsWalk(CArchive& ar) : m_ar(ar), m_scratch(Scratch()) {}

    // Loads plain values for real, which moves the archive on by exactly the size of the field's
    // type. Returning the walk rather than the archive keeps a chain such as type followed by name
    // on these overloads.
    template <class T>
    CEventsWalk& operator>>(T& value)
    {
        m_ar >> value;
        return *this;
    }
    // Being no template, this overload wins for CString, so the scratch object's texts stay as
    // they were while the archive moves past them.
    CEventsWalk& operator>>(CString&)
    {
        // The checks of the archive's string read: a length, then as many bytes.
        size_t length = 0;
        // True means the text has been dealt with here; otherwise the length is read the general
        // way and the bytes are stepped over below.
        if (m_ar.TakeShortString(length))
            return *this;
        length = AfxReadStringLength(m_ar);
        if (!m_ar.TakeBuffered(length))
            AfxThrowArchiveException(CArchiveException::endOfFile, m_ar.m_strFileName);
        return *this;
    }

    void WalkOwnedArray(const CRuntimeClass* elementClass)
    {
        WalkElements(elementClass, ReadOwnedArrayCount(m_ar, CArchive::nMaxMapCount));
    }
    // The elements of an owned array whose count is read.
    void WalkElements(const CRuntimeClass* elementClass, DWORD count);

    CArchive& m_ar;

private:
    // What the walk loads the values into, one of each class, kept by the thread: a
    // list's read walks the events of every point, and making and freeing the five
    // objects for each cost more than the walk of a short point's events. Nothing is
    // read back from them.
    struct SScratch {
        CKSEvent event;
        CAction action;
        CDriveoutAction driveout;
        CThreshHold threshold;
        CScriptAction script;
    };
    // One set per thread can be reused without clearing because the walk passes over the arrays:
    // an event's m_Actions and m_Thresholds stay empty, and its nested elements load into the
    // other members, not into the event being walked.
    static SScratch& Scratch()
    {
        thread_local SScratch scratch;
        return scratch;
    }
    SScratch& m_scratch;
};

// CKSObject's own field, for each reader.
void LoadKSObjectFields(CArchive& ar, CKSObject& object) { object.CKSObject::Serialize(ar); }
// Must consume exactly what CKSObject::Serialize reads, one LONG. If the base class gains a field,
// this overload has to follow, or the walk falls out of step with the bytes.
void LoadKSObjectFields(CEventsWalk& walk, CKSObject&)
{
    LONG version = 0;
    walk >> version;
}

// This pair of overloads lets CKSEvent::LoadFields stay the same for both readers: the archive
// fills the array with new objects, while the walk ignores the array and only passes over the
// elements.
template <class OWNING_ARRAY>
void LoadOwnedArray(CArchive& ar, OWNING_ARRAY& array, const CRuntimeClass* elementClass)
{
    SerializeOwnedArray(ar, array, elementClass);
}
template <class OWNING_ARRAY>
void LoadOwnedArray(CEventsWalk& walk, OWNING_ARRAY&, const CRuntimeClass* elementClass)
{
    walk.WalkOwnedArray(elementClass);
}

// Goes through the elements as SerializeOwnedArray would, one class tag and one set of fields at a
// time. It recurses through LoadFields: an event's fields hold two owned arrays, which come back
// here with CAction and CThreshHold as the element class.
void CEventsWalk::WalkElements(const CRuntimeClass* elementClass, DWORD count)
{
    for (DWORD i = 0; i < count; ++i) {
        bool made = false;
        const CRuntimeClass* elementType = m_ar.WalkOwnedObject(elementClass, made);
        // What SerializeOwnedArray refuses: a null element.
        if (!elementType)
            AfxThrowArchiveException(CArchiveException::generic);
        // An element that was not made has no fields of its own at this place in the stream, so
        // reading some would consume the next element's bytes.
        if (!made)
            continue;
        // Pairs each made element with one LeaveWalkedObject, also when a field read throws or the
        // class turns out to be unknown.
        struct Leave {
            CArchive& ar;
            bool done = false;
            ~Leave()
            {
                if (!done)
                    ar.LeaveWalkedObject();
            }
        } leave{m_ar};
        // The classes are compared exactly, not by derivation, because LoadFields is not virtual:
        // treating a derived class as its base would skip the fields it adds. An unknown class
        // throws before any of its fields is read.
        if (elementType == RUNTIME_CLASS(CAction))
            m_scratch.action.LoadFields(*this);
        else if (elementType == RUNTIME_CLASS(CThreshHold))
            m_scratch.threshold.LoadFields(*this);
        else if (elementType == RUNTIME_CLASS(CKSEvent))
            m_scratch.event.LoadFields(*this);
        else if (elementType == RUNTIME_CLASS(CDriveoutAction))
            m_scratch.driveout.LoadFields(*this);
        else if (elementType == RUNTIME_CLASS(CScriptAction))
            m_scratch.script.LoadFields(*this);
        else
            throw SUnwalkableEventClass{};
        // Set before the call, so that the destructor does not leave the same object a second time
        // if the call itself throws.
        leave.done = true;
        m_ar.LeaveWalkedObject();
    }
}

// Ten significant digits show the narrowing to float32 in the packed form: 0.1 prints as 0.1, but
// after a pack and unpack it prints as 0.1000000015.
CString FormatG(double value)
{
    CString text;
    text.Format("%.10g", value);
    return text;
}

struct SReferenceKind {
    SRecID::EType type;
    UINT captionId;
};

// The record kind and caption of the referencing action types.
bool ReferenceKind(CAction::EType type, SReferenceKind& kind)
{
    switch (type) {
    case CAction::eScreen:
        kind = {SRecID::eScreen, IDS_ACTION_SCREEN};
        return true;
    case CAction::eScreenPrint:
        kind = {SRecID::eScreen, IDS_ACTION_SCREEN_PRINT};
        return true;
    case CAction::eDriveOut:
        kind = {SRecID::ePoint, IDS_ACTION_DRIVEOUT};
        return true;
    case CAction::eRunScript:
        kind = {SRecID::eScript, IDS_ACTION_RUN_SCRIPT};
        return true;
    case CAction::eDriveOutStatus:
        kind = {SRecID::ePoint, IDS_ACTION_DRIVEOUT_STATUS};
        return true;
    case CAction::eCopyValue:
        kind = {SRecID::ePoint, IDS_ACTION_COPY_VALUE};
        return true;
    // The remaining types carry plain text as their target; `kind` is left untouched, so callers
    // may use it only after a true result.
    default:
        return false;
    }
}

// The caption of the next referencing action; the running number moves on.
CString NextActionCaption(UINT captionId)
{
    CString caption;
    // The number is used before it is raised, so the first reference of an event gets 0. For the
    // actions screen, raise alarm, drive out, the captions carry 0, none and 1.
    caption.Format(PointText(captionId), static_cast<int>(CAction::m_PackCount++));
    return caption;
}
}  // namespace

// ---- CThreshHold ------------------------------------------------------------------

void CThreshHold::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadFields(ar);
        return;
    }
    CKSObject::Serialize(ar);
    ar << static_cast<DWORD>(m_Type) << m_Value;
}

// Reads the fields in the order Serialize stores them; a change to either must be made in both.
// The type passes through a DWORD because it is stored as one. The template is defined in this
// file, so both readers are instantiated here.
template <class Reader>
void CThreshHold::LoadFields(Reader& ar)
{
    LoadKSObjectFields(ar, *this);
    DWORD type = 0;
    ar >> type >> m_Value;
    m_Type = static_cast<EType>(type);
}

// The packed form is narrower than the archive form: the type shrinks to a BYTE and the double to
// a float, so values beyond float precision come back rounded.
void CThreshHold::Pack(CKSRecord*, CFile& file, PackCallback, void*)
{
    PackValue(file, static_cast<BYTE>(m_Type));
    PackValue(file, static_cast<float>(m_Value));
}

bool CThreshHold::UnPack(CKSRecord*, CFile& file, PackCallback, void*)
{
    m_Value = UnPackValue<float>(file);
    return true;
}

void CThreshHold::GetFieldData(CStringArray& fields) { fields.Add(FormatG(m_Value)); }

// The test for equality is exact, with no tolerance. A "changed" threshold does no comparison and
// answers true for any value, so noticing the change is up to the caller. An unknown type answers
// false.
bool CThreshHold::IsBroken(double value) const
{
    switch (m_Type) {
    case eEqual:
        return value == m_Value;
    case eChanged:
        return true;
    case eGreater:
        return value > m_Value;
    case eLess:
        return value < m_Value;
    default:
        return false;
    }
}

// ---- CAction ----------------------------------------------------------------------

CAction::~CAction()
{
    // The type tells how m_pExtra was allocated: a CString made with new for the two alarm types,
    // a malloc block for types 5, 7 and 8. Changing m_Type while m_pExtra is set would therefore
    // free it the wrong way.
    switch (m_Type) {
    case eRaiseAlarm:
    case eRaisePrintAlarm:
        delete static_cast<CString*>(m_pExtra);
        break;
    case eLogEvent:
    case eDriveOutStatus:
    case eCopyValue:
        std::free(m_pExtra);
        break;
    default:
        break;
    }
}

// CKSEvent::UnPack relies on this choice, since the class decides which fields are read after the
// target: a float for type 2, parameters for type 6. Type 7 also refers to a point but has no such
// tail and is a plain CAction.
CAction* CAction::CreateObj(EType type)
{
    if (type == eDriveOut)
        return new CDriveoutAction(type, "", 0.0);
    if (type == eRunScript)
        return new CScriptAction(type, "", "");
    return new CAction(type, "");
}

bool CAction::IsReference() const
{
    SReferenceKind kind{};
    return ReferenceKind(m_Type, kind);
}

void CAction::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadFields(ar);
        return;
    }
    CKSObject::Serialize(ar);
    ar << static_cast<DWORD>(m_Type) << m_Name;
}

template <class Reader>
void CAction::LoadFields(Reader& ar)
{
    LoadKSObjectFields(ar, *this);
    DWORD type = 0;
    ar >> type >> m_Name;
    m_Type = static_cast<EType>(type);
}

// Writes the type first, because the event reads it to choose the class before calling UnPack.
// Only a referencing action takes a caption number; a text action leaves the count alone.
void CAction::PackBaseItems(CKSRecord* owner, CFile& file, PackCallback callback, void* context, CStringList& keys)
{
    PackValue(file, static_cast<WORD>(m_Type));
    SReferenceKind kind{};
    if (!ReferenceKind(m_Type, kind)) {
        PackString(file, m_Name);
        return;
    }
    PackOperationRef(m_Name, kind.type, NextActionCaption(kind.captionId), owner, file, callback, context, &keys);
}

void CAction::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CStringList keys;
    PackBaseItems(owner, file, callback, context, keys);
}

// Expects the WORD type to have been read already. For a reference it reads the record id and lets
// the callback turn it into keys, the first of which becomes the name. Without a callback or a key
// it returns false and keeps the old name, but the id has been consumed, so the stream stays in
// step.
bool CAction::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    SReferenceKind kind{};
    if (!ReferenceKind(m_Type, kind)) {
        m_Name = UnPackString(file);
        return true;
    }
    SRecID id = ReadRecID(file);
    // Taken even when no callback follows, so the running number moves on for each reference as it
    // did while packing.
    const CString caption = NextActionCaption(kind.captionId);
    if (!callback)
        return false;
    CStringList keys;
    callback(owner, caption.GetString(), keys, id, context);
    if (keys.IsEmpty())
        return false;
    m_Name = keys.GetHead();
    return true;
}

void CAction::GetFieldData(CStringArray& fields) { fields.Add(m_Name); }

// ---- CDriveoutAction --------------------------------------------------------------

void CDriveoutAction::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadFields(ar);
        return;
    }
    CAction::Serialize(ar);
    ar << m_DriveValue;
}

template <class Reader>
void CDriveoutAction::LoadFields(Reader& ar)
{
    CAction::LoadFields(ar);
    ar >> m_DriveValue;
}

void CDriveoutAction::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CAction::Pack(owner, file, callback, context);
    PackValue(file, static_cast<float>(m_DriveValue));
}

// The value is read even if the name was not resolved: its four bytes are in the stream either
// way, and the next action starts after them.
bool CDriveoutAction::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool named = CAction::UnPack(owner, file, callback, context);
    m_DriveValue = UnPackValue<float>(file);
    return named;
}

void CDriveoutAction::GetFieldData(CStringArray& fields)
{
    CAction::GetFieldData(fields);
    fields.Add(FormatG(m_DriveValue));
}

// ---- CScriptAction ----------------------------------------------------------------

void CScriptAction::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadFields(ar);
        return;
    }
    CAction::Serialize(ar);
    ar << m_Parameters;
}

template <class Reader>
void CScriptAction::LoadFields(Reader& ar)
{
    CAction::LoadFields(ar);
    ar >> m_Parameters;
}

// Does not go through CAction::Pack, because the script and its parameters are written together by
// one call. The type still comes first, as the event expects, and the call takes one caption
// number like the other references.
void CScriptAction::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    PackValue(file, static_cast<WORD>(m_Type));
    CString paramCaption;
    paramCaption.Format(PointText(IDS_ACTION_SCRIPT_PARAMETERS), m_Parameters.GetString());
    PackOperationScriptCall(m_Name, m_Parameters, NextActionCaption(IDS_ACTION_RUN_SCRIPT), paramCaption, owner, file,
                            callback, context);
}

// As with the drive value, the parameters are read whether or not the script was found, to leave
// the file at the next action.
bool CScriptAction::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool named = CAction::UnPack(owner, file, callback, context);
    CKSScriptRec::UnPackParamOfRecord(file, m_Parameters);
    return named;
}

void CScriptAction::GetFieldData(CStringArray& fields)
{
    CAction::GetFieldData(fields);
    fields.Add(m_Parameters);
}

// ---- CKSEvent ---------------------------------------------------------------------

CKSEvent::CKSEvent(SAction* action)
{
    if (action)
        SetAction(action);
}

// The old actions and thresholds are removed first, so the event ends up with exactly one of each.
// `action` must not be null here; the constructor checks that before calling.
void CKSEvent::SetAction(SAction* action)
{
    m_Actions.RemoveAll();
    const auto type = static_cast<CAction::EType>(action->m_Type);
    // The presence of a drive value picks the class, not the type. The value is copied, so
    // `action` keeps its own.
    if (action->m_pDriveValue)
        m_Actions.Add(new CDriveoutAction(type, action->m_Name, *action->m_pDriveValue));
    else
        m_Actions.Add(new CAction(type, action->m_Name));
    m_Thresholds.RemoveAll();
    m_Thresholds.Add(new CThreshHold(CThreshHold::eEqual, action->m_Value));
}

// The counterpart of SetAction, for events with one action of type 0 to 2 and one threshold. Both
// checks come before the first write, so `action` is unchanged when the answer is false. The
// threshold's type is not looked at; IsCompatable is the method that demands "equal to".
bool CKSEvent::GetAction(SAction* action) const
{
    if (m_Actions.GetSize() != 1 || m_Thresholds.GetSize() != 1)
        return false;
    const CAction* first = m_Actions.GetAt(0);
    if (first->m_Type > CAction::eDriveOut)
        return false;
    action->m_Type = first->m_Type;
    action->m_Name = first->m_Name;
    if (const auto* driveout = dynamic_cast<const CDriveoutAction*>(first)) {
        if (!action->m_pDriveValue)
            action->m_pDriveValue = std::make_unique<double>(0.0);
        *action->m_pDriveValue = driveout->m_DriveValue;
    }
    action->m_Value = m_Thresholds.GetAt(0)->m_Value;
    return true;
}

// Panel types above 1 take any event. Types 0 and 1 need the simple form: one action below
// eRaiseAlarm and one "equal to" threshold. An event with two actions is thus refused for type 1
// and accepted for type 2.
bool CKSEvent::IsCompatable(EScreenType panelType) const
{
    if (static_cast<LONG>(panelType) > 1)
        return true;
    return m_Actions.GetSize() == 1 && m_Thresholds.GetSize() == 1 &&
           m_Thresholds.GetAt(0)->m_Type == CThreshHold::eEqual && m_Actions.GetAt(0)->m_Type < CAction::eRaiseAlarm;
}

DWORD CKSEvent::GetAlarmCount() const
{
    DWORD count = 0;
    for (INT_PTR i = 0; i < m_Actions.GetSize(); ++i) {
        const CAction::EType type = m_Actions.GetAt(i)->m_Type;
        if (type == CAction::eRaiseAlarm || type == CAction::eRaisePrintAlarm)
            ++count;
    }
    return count;
}

void CKSEvent::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadFields(ar);
        return;
    }
    CKSObject::Serialize(ar);
    SerializeOwnedArray(ar, m_Actions, RUNTIME_CLASS(CAction));
    SerializeOwnedArray(ar, m_Thresholds, RUNTIME_CLASS(CThreshHold));
}

// Actions come before thresholds, as in Serialize and the packed form, although the class declares
// the arrays the other way round.
template <class Reader>
void CKSEvent::LoadFields(Reader& ar)
{
    LoadKSObjectFields(ar, *this);
    LoadOwnedArray(ar, m_Actions, RUNTIME_CLASS(CAction));
    LoadOwnedArray(ar, m_Thresholds, RUNTIME_CLASS(CThreshHold));
}

DWORD WalkArchivedEvents(CArchive& ar)
{
    // Most points of a project have no events: no walk to set up for them.
    const DWORD count = ReadOwnedArrayCount(ar, CArchive::nMaxMapCount);
    if (count != 0) {
        CEventsWalk walk(ar);
        walk.WalkElements(RUNTIME_CLASS(CKSEvent), count);
    }
    return count;
}

// The count restarts for each event, so one event has to be packed to its end before another
// begins. Each array is preceded by its size as a DWORD, written even when it is zero.
void CKSEvent::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CAction::m_PackCount = 0;
    PackValue(file, static_cast<DWORD>(m_Actions.GetSize()));
    for (INT_PTR i = 0; i < m_Actions.GetSize(); ++i)
        m_Actions.GetAt(i)->Pack(owner, file, callback, context);
    PackValue(file, static_cast<DWORD>(m_Thresholds.GetSize()));
    for (INT_PTR i = 0; i < m_Thresholds.GetSize(); ++i)
        m_Thresholds.GetAt(i)->Pack(owner, file, callback, context);
}

// Rebuilds the event from its packed form, dropping elements that fail to unpack. The result can
// therefore hold fewer elements than the counts in the file.
bool CKSEvent::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    m_Actions.RemoveAll();
    m_Thresholds.RemoveAll();
    CAction::m_PackCount = 0;
    bool pollAlways = false;
    // The count is tested before it is lowered, so zero runs no pass.
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        const auto type = static_cast<CAction::EType>(UnPackValue<WORD>(file));
        std::unique_ptr<CAction> action(CAction::CreateObj(type));
        // A failed action is freed by the unique_ptr and skipped, yet the loop goes on, because
        // UnPack has consumed its bytes all the same.
        if (!action->UnPack(owner, file, callback, context))
            continue;
        pollAlways = pollAlways || type == CAction::ePollAlways;
        m_Actions.Add(action.release());
    }
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        const auto type = static_cast<CThreshHold::EType>(UnPackValue<BYTE>(file));
        std::unique_ptr<CThreshHold> threshold(CThreshHold::CreateObj(type));
        if (threshold->UnPack(owner, file, callback, context))
            m_Thresholds.Add(threshold.release());
    }
    // An event normally needs at least one action and one threshold that were read. "Poll Always"
    // counts without a threshold.
    return (m_Actions.GetSize() > 0 && m_Thresholds.GetSize() > 0) || pollAlways;
}

void CKSEvent::GetFieldData(CStringArray& fields)
{
    for (INT_PTR i = 0; i < m_Actions.GetSize(); ++i)
        m_Actions.GetAt(i)->GetFieldData(fields);
    for (INT_PTR i = 0; i < m_Thresholds.GetSize(); ++i)
        m_Thresholds.GetAt(i)->GetFieldData(fields);
}

// Writes each element's type line followed by its field texts, so the entries are not of one
// shape: a drive-out action adds two lines after its type, a threshold one.
void CKSEvent::DumpData(CStringArray& lines)
{
    CString line;
    line.Format("Number Of Actions='%d'", static_cast<int>(m_Actions.GetSize()));
    lines.Add(line);
    for (INT_PTR i = 0; i < m_Actions.GetSize(); ++i) {
        line.Format("Action Type='%d'", static_cast<int>(m_Actions.GetAt(i)->m_Type));
        lines.Add(line);
        m_Actions.GetAt(i)->GetFieldData(lines);
    }
    line.Format("Number Of Threshholds='%d'", static_cast<int>(m_Thresholds.GetSize()));
    lines.Add(line);
    for (INT_PTR i = 0; i < m_Thresholds.GetSize(); ++i) {
        line.Format("Threshhold Type='%d'", static_cast<int>(m_Thresholds.GetAt(i)->m_Type));
        lines.Add(line);
        m_Thresholds.GetAt(i)->GetFieldData(lines);
    }
}

// ---- CPointEvents ------------------------------------------------------------------

namespace {
// A point's kept bytes take slots of fixed sizes (32-byte steps up to 512, most points'
// events), as the event objects they stand for did: the memory of a list read stays with
// the allocator between reads rather than going back to the system and faulting in again.
constexpr size_t kKeptStep = 32;
constexpr size_t kKeptPools = 16;

// Picks the pool by rounding up to the next step of 32: 32 bytes give index 0, 33 give 1, and 100
// give 99 / 32 = 3, a 128-byte slot. Sizes of zero or above 512, and builds with the pools
// switched off, get null, meaning the general heap.
CFixedAlloc* KeptPool(size_t bytes)
{
    if (!KS_FIXED_ALLOC_POOLS || bytes == 0 || bytes > kKeptStep * kKeptPools)
        return nullptr;
    // Made on first use and never destroyed, as a class's fixed allocator is.
    static CFixedAlloc* const* pools = [] {
        auto** made = new CFixedAlloc*[kKeptPools];
        for (size_t i = 0; i < kKeptPools; ++i)
            made[i] = new CFixedAlloc((i + 1) * kKeptStep, 64, alignof(DWORD));
        return made;
    }();
    return pools[(bytes - 1) / kKeptStep];
}
}  // namespace

// `bytes` counts the SArchived header as well as the kept data. FreeArchived works out the same
// sum from the stored size to find the pool again, so that size must not change while the block
// lives.
void* CPointEvents::AllocArchived(size_t bytes)
{
    CFixedAlloc* pool = KeptPool(bytes);
    return pool ? pool->Alloc() : ::operator new(bytes);
}

void CPointEvents::FreeArchived::operator()(SArchived* archived) const
{
    CFixedAlloc* pool = KeptPool(offsetof(SArchived, bytes) + archived->size);
    if (pool)
        pool->Free(archived);
    else
        ::operator delete(archived);
}

// Turns the kept bytes into event objects on first need and then drops them, so later changes to
// the array cannot disagree with an old copy. If the read throws, the half-filled array is emptied
// and the bytes stay, leaving the next call to start afresh.
CPointEvents::Array& CPointEvents::Objects() const
{
    if (!m_pArchived)
        return m_events;
    // The bytes were checked whole at the read, at an empty map as here: they read
    // back the same. The kept form goes only once the objects are there.
    CMemFile file(m_pArchived->bytes, m_pArchived->size);
    CArchive ar(&file, CArchive::load);
    try {
        SerializeOwnedArray(ar, m_events, RUNTIME_CLASS(CKSEvent));
    } catch (...) {
        m_events.RemoveAll();
        throw;
    }
    m_pArchived.reset();
    return m_events;
}

// Stores either by copying the kept bytes or by writing the objects. Loading tries to keep checked
// bytes and falls back to making the objects.
void CPointEvents::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The kept bytes number their classes and objects from an empty map.
        if (m_pArchived && ar.IsMapEmpty()) {
            // With entries already in the archive's map the numbers inside the bytes would point
            // at the wrong classes and objects; the events are then made and stored the normal way
            // below.
            ar.WriteMapped(m_pArchived->bytes, m_pArchived->size, m_pArchived->mapEntries);
            return;
        }
        SerializeOwnedArray(ar, Objects(), RUNTIME_CLASS(CKSEvent));
        return;
    }
    RemoveAll();
    CArchive::LoadPoint start;
    // Both conditions matter: the kept bytes must be numbered from an empty map to be read back on
    // their own, and a load point is needed to copy them or to rewind.
    if (ar.IsMapEmpty() && ar.GetLoadPoint(start)) {
        try {
            const DWORD count = WalkArchivedEvents(ar);
            size_t size = 0;
            DWORD mapEntries = 0;
            // Taken after the walk, so the span from `start` covers exactly the events. The number
            // of map entries is kept with it, for WriteMapped to pass on when the bytes are stored
            // again.
            const BYTE* bytes = ar.BytesSince(start, size, mapEntries);
            // No events: the empty array, as a read would leave it.
            if (count == 0)
                return;
            // The bytes are copied into a block of their own, with header and data in one
            // allocation. The size is filled in before the owner takes the block, since freeing
            // depends on it.
            void* block = AllocArchived(offsetof(SArchived, bytes) + size);
            auto* archived = static_cast<SArchived*>(block);
            archived->size = static_cast<UINT>(size);
            archived->mapEntries = mapEntries;
            archived->count = count;
            std::memcpy(archived->bytes, bytes, size);
            m_pArchived.reset(archived);
            return;
        } catch (const SUnwalkableEventClass&) {
            // Only the unknown-class signal is caught; archive errors found by the walk pass on to
            // the caller. After the rewind the full read below starts from the first byte of the
            // events again.
            ar.RewindTo(start);
        }
    }
    SerializeOwnedArray(ar, m_events, RUNTIME_CLASS(CKSEvent));
}
