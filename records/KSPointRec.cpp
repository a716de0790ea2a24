// CKSPointRec: its table (TagName, PanelName, DeviceName), the rules that tie the
// data type, address, events and message alarms to the panel type, the archive
// and packed forms, the export line and the dump lines.
#include "KSPointRec.h"

#include "database/KSDB.h"
#include "database/KSDBStrings.h"
#include "database/OwnedArrays.h"
#include "database/PackPrimitives.h"
#include "PointStrings.h"
#include "comms/KSLocation.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/ProtocolInfo.h"
#include "screenobjects/OperationObj.h"
#include "toolmere/KSString.h"
#include "toolmere/ObjectUtils.h"

#include <cfloat>

// Holds one point and keeps its data type, address, events and message alarms within what its
// device and panel type permit. The setters apply these rules, and loading from an archive goes
// through the same rules, so the device name and panel type must be known before the dependent
// fields are read. Types below 2 use a reduced event form throughout: one action and no message
// alarms. Packing first lets a callback resolve the device, port and driver, then encodes the
// address with that driver. Both stored forms are positional, so their readers and writers must
// change together.
IMPLEMENT_SERIAL(CKSPointRec, CKSPanelBasedRec, 1)
IMPLEMENT_FIXED_ALLOC(CKSPointRec, 128)

STableInfo CKSPointRec::m_TableInfo;

namespace {
// Initialising this constant registers the table and its set-up function at program start.
const bool kPointRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSPointRec), &CKSPointRec::SGetTableInfo, &CKSPointRec::SetUpTableInfo);

// Position of DeviceName among the key columns, behind the tag name at 0 and the panel name at 1.
constexpr int kDeviceColumn = 2;

// The character panels: the encoded address is packed for them.
bool HasEncodedAddress(int panelType) { return (panelType >= 0 && panelType <= 5) || panelType == 9; }

// The graphic panels: the poll rate is kept and packed for them.
bool HasPollRate(int panelType) { return IsGraphicScreenType(static_cast<EScreenType>(panelType)); }

// Types 0 and 1 (and the unset type) hold one simple event and no message alarms.
bool IsSimplePanel(int panelType) { return panelType < 2; }

// Whether the packed ordering byte is present in files of the panel being read.
// A type 9 panel gets the byte like every current panel (Pack always writes it),
// so its files are read with it; skipping it would read the rest one byte off.
bool HasPackedOrdering(int panelType)
{
    // The static revision and version describe the panel the files came from and must be set
    // before a point is unpacked.
    const bool revisionB = CKSPanelBasedRec::m_Revision != eRevA;
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    // For type 1 at revision A the byte is absent at version 28 and present from 29. Type 5 looks
    // at the version only.
    switch (panelType) {
    case 0:
    case 1:
        return revisionB || version >= 29;
    case 2:
    case 3:
    case 4:
        return revisionB || version >= 22;
    case 5:
        return version >= 14;
    case 9:
        return true;
    // Graphic types have the byte at any version; whatever remains, including an unset type, does
    // not.
    default:
        return HasPollRate(panelType);
    }
}

// The caption and reference type of the simple event of a character panel.
UINT SimpleEventCaption(int actionType)
{
    // Any action type other than the two screen ones gets the drive-out caption.
    if (actionType == CAction::eScreen)
        return IDS_ACTION_SCREEN;
    if (actionType == CAction::eScreenPrint)
        return IDS_ACTION_SCREEN_PRINT;
    return IDS_ACTION_DRIVEOUT;
}

// The loaded text is itself the format string and gets 0 as its single argument, so a caption must
// not call for more than one integer.
CString SimpleEventCaptionText(int actionType)
{
    CString caption;
    caption.Format(PointText(SimpleEventCaption(actionType)), 0);
    return caption;
}

// A drive-out names another point; the other simple actions name a screen. The result tells the
// callback in PackEvents which kind of record to look up.
SRecID::EType SimpleEventTarget(int actionType)
{
    return actionType == CAction::eDriveOut ? SRecID::ePoint : SRecID::eScreen;
}

// The field is taken by value because PadEntry works on the string in place. A comma follows every
// field, so the export line ends with one too.
void AddExportField(CString& line, CString field)
{
    CKSString::PadEntry(field);
    line += field;
    line += ",";
}

// The 64-bit parameter takes signed and unsigned 32-bit members alike: a DWORD of 4294967295 is
// exported as that number and not as -1.
CString Number(long long value)
{
    CString text;
    text.Format("%lld", value);
    return text;
}

// %f gives six decimals: 0.1 becomes 0.100000, and 0.0000001 is exported as 0.000000.
CString Real(double value)
{
    CString text;
    text.Format("%f", value);
    return text;
}
}  // namespace

// A new point has no device: the all-ones device and port numbers and the null driver mean
// unresolved, and EncodedAddress tests for this state.
CKSPointRec::CKSPointRec()
    : m_DataType(e16Unsigned),
      m_PollAlways(0),
      m_PollRate(1),
      m_ReadWriteStatus(0),
      m_StringLength(1),
      m_FloatPrecision(0),
      m_BitOffset(0),
      m_Ordering(0),
      m_ModelIndex(0),
      m_DeviceNum(0xFFFFFFFF),
      m_PortNum(0xFFFF),
      m_pProtocolInfo(nullptr)
{
    // m_Ordering belongs to version 3; Serialize does not look for it in older records.
    SetCurrentVersion(3);
    m_Protocol.m_dwProtocol = 0xFFFFFFFF;
    // Makes room for the device name, which UpdateKeyFields stores at kDeviceColumn behind the
    // base's two keys.
    AddKeyField();
}

// The base sets up the tag and panel columns first, which puts DeviceName at position 2, where
// kDeviceColumn expects it.
void CKSPointRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    AddIndex(m_TableInfo, "A", TRUE, 0, 2);
    AddField(m_TableInfo, "DeviceName", IDS_DEVICE_NAME, dbText, 50, 0);
    AddFieldIndexInfo(m_TableInfo, "DeviceName", FALSE);
    AddIndex(m_TableInfo, "B", FALSE, 2, 1);
}

// Direction 0 copies the member into the key values; any other direction copies the key value
// back. The base handles its own columns the same way first.
void CKSPointRec::UpdateKeyFields(int direction)
{
    CKSPanelBasedRec::UpdateKeyFields(direction);
    if (direction == 0) {
        // VT_BSTRT makes the variant hold the text in the ANSI form that DAO works with.
        m_FieldValues[kDeviceColumn] = COleVariant(m_DeviceName, VT_BSTRT);
        return;
    }
    m_DeviceName = m_FieldValues[kDeviceColumn].GetText();
}

// Gives direct access to the member behind a key column, so writing through the pointer changes
// the record itself. Callers must be ready for null when the index is not 0, 1 or 2.
CString* CKSPointRec::KeyTextMember(int index)
{
    // The three key columns are plain text members (see UpdateKeyFields).
    switch (index) {
    case 0:
        return &m_TagName;
    case 1:
        return &m_PanelName;
    case kDeviceColumn:
        return &m_DeviceName;
    default:
        return nullptr;
    }
}

// ---- rules ------------------------------------------------------------------------

void CKSPointRec::SetDataType(eData type)
{
    // A point on a real device takes whatever type is given. The limits below apply to internal
    // points and to points without a device, so set the device and panel type before the data
    // type.
    if (!m_DeviceName.IsEmpty() && !IsInternal()) {
        m_DataType = type;
        return;
    }
    // The request is ignored and the former type stays.
    if (type == e8Unsigned)
        return;
    // Text is replaced, not refused: it becomes e16Unsigned on a type 1 panel and ePackedText on a
    // type 3 panel.
    if (IsTextType(type))
        type = IsSimplePanel(m_PanelType) ? e16Unsigned : ePackedText;
    m_DataType = type;
}

// Internal points have an address on panel types 2 to 4 only, and a point without a device has
// none anywhere. Serialize asks the same question while loading.
bool CKSPointRec::TakesAddress() const
{
    if (m_DeviceName.IsEmpty())
        return false;
    const bool internalAllowed = m_PanelType >= 2 && m_PanelType <= 4;
    return !IsInternal() || internalAllowed;
}

// An address the point cannot have is dropped silently, and the former one stays.
void CKSPointRec::SetAddress(const CString& address)
{
    if (TakesAddress())
        m_Address = address;
}

// The result says whether the point lost or changed data, not whether the type changed. Going from
// type 3 to type 5 returns false although m_PanelType is now 5.
bool CKSPointRec::SetPanelType(EScreenType type)
{
    const int newType = static_cast<int>(type);
    if (newType == m_PanelType)
        return false;
    // Worked out before m_PanelType is overwritten, as it needs the old type. Only a step from
    // type 2 or above down to 1 or below costs data.
    const bool shed = newType <= 1 && m_PanelType >= 2;
    m_PanelType = newType;
    if (!shed)
        return false;
    bool changed = false;
    const eData before = m_DataType;
    // Passing the current type back in applies the rule of the new panel type: an internal point
    // with ePackedText becomes e16Unsigned.
    SetDataType(m_DataType);
    changed = before != m_DataType;
    // A single event the new type can hold survives. Two events are both removed, even if one of
    // them would fit.
    if (m_Events.GetSize() > 0 && !(m_Events.GetSize() == 1 && m_Events.GetAt(0)->IsCompatable(type))) {
        m_Events.RemoveAll();
        changed = true;
    }
    if (m_MessageAlarms.GetSize() > 0) {
        m_MessageAlarms.RemoveAll();
        return true;
    }
    return changed;
}

// Copies events into the point, reduced to what the panel type can hold. The source must be a
// different array from m_Events, which is emptied first.
bool CKSPointRec::AssignEvents(CAuTypedPtrArray<CObArray, CKSEvent*>& events)
{
    m_Events.RemoveAll();
    // Only the first event counts here, reduced to its simple action. If it has no such form the
    // result is false, and the point is left without events.
    if (IsSimplePanel(m_PanelType)) {
        if (events.GetSize() == 0)
            return true;
        SAction action;
        if (!events.GetAt(0)->GetAction(&action))
            return false;
        SetAction(&action);
        return true;
    }
    // The clones belong to this point, so the caller keeps its own events.
    for (INT_PTR i = 0; i < events.GetSize(); ++i)
        m_Events.Add(static_cast<CKSEvent*>(CloneObject(events.GetAt(i))));
    return true;
}

// Replaces the whole list, or returns false and leaves it unchanged on a panel type that has no
// message alarms.
bool CKSPointRec::AssignMessageAlarms(CDWordArray& alarms)
{
    if (IsSimplePanel(m_PanelType))
        return false;
    m_MessageAlarms.SetSize(alarms.GetSize());
    for (INT_PTR i = 0; i < alarms.GetSize(); ++i)
        m_MessageAlarms[i] = alarms[i];
    return true;
}

// Whatever events the point had are replaced by a single new one, owned by m_Events.
void CKSPointRec::SetAction(SAction* action)
{
    m_Events.RemoveAll();
    m_Events.Add(new CKSEvent(action));
}

// Looks at the first event alone. False means that there is no event or that the first one cannot
// be expressed as a simple action, so callers must check it before using the action.
bool CKSPointRec::GetAction(SAction* action) const
{
    if (m_Events.GetSize() == 0)
        return false;
    return m_Events.GetAt(0)->GetAction(action);
}

// Kinds 1 and 2 count in either mode, kind 3 only on request, and other values never. The list 0,
// 1, 3, 2 gives 2 without events and 3 with them.
DWORD CKSPointRec::GetMessageAlarmCount(bool withEvents) const
{
    DWORD count = 0;
    for (INT_PTR i = 0; i < m_MessageAlarms.GetSize(); ++i) {
        const DWORD kind = m_MessageAlarms[i];
        if (kind == 1 || kind == 2 || (withEvents && kind == 3))
            ++count;
    }
    return count;
}

// Adds up what the events report, so one event can contribute more than 1. Message alarms are
// counted separately.
DWORD CKSPointRec::GetActionAlarmCount() const
{
    DWORD count = 0;
    for (INT_PTR i = 0; i < m_Events.GetSize(); ++i)
        count += m_Events.GetAt(i)->GetAlarmCount();
    return count;
}

// Gives the raw limits of a data type, before any scaling. Types without a numeric range, such as
// text, yield 0 to 0, so a caller must not take that pair for a real limit. Doubles represent the
// 32-bit limits exactly.
void CKSPointRec::GetRange(eData type, double& min, double& max)
{
    min = max = 0;
    switch (type) {
    case eBit:
        max = 1;
        break;
    case e16Unsigned:
        max = 65535;
        break;
    case e16Signed:
        min = -32768;
        max = 32767;
        break;
    case e32Unsigned:
        max = 4294967295.0;
        break;
    case e32Signed:
        min = -2147483648.0;
        max = 2147483647.0;
        break;
    case eFloat:
        min = -3.402823466e+38;
        max = 3.402823466e+38;
        break;
    case e8Unsigned:
        max = 255;
        break;
    default:
        break;
    }
}

// The enum value is the index into the table, so the names must stay in the enum's order, and a
// new type needs both an entry here and a wider range test. Values outside the range give an empty
// string.
CString CKSPointRec::GetDataTypeName(eData type)
{
    static const char* const names[] = {"Bit",           "16 bit Unsigned", "16 bit Signed",
                                        "32 bit Unsigned", "32 bit Signed",   "Floating Point",
                                        "Text",          "Packed Text",     "8 bit Unsigned"};
    if (type < eBit || type > e8Unsigned)
        return CString();
    return names[type];
}

UINT CKSPointRec::GetInternalPointCount(CDaoDatabase* database, const char* panel, DWORD& count)
{
    // Both names go through KSDBQuoteLiteral, so that a quotation mark inside a panel name does
    // not end the literal early and break the condition.
    CString where;
    where.Format("PanelName = %s AND DeviceName = %s", KSDBQuoteLiteral(panel).GetString(),
                 KSDBQuoteLiteral(KS_INTERNAL_DEVICE).GetString());
    // DWORD and UINT are different types to the compiler, so count cannot be passed by reference
    // to a function that takes a UINT. The copy starts with the caller's value and is written back
    // whatever the status is.
    UINT counted = count;
    const UINT status = KSDBCountRecords(database, counted, RUNTIME_CLASS(CKSPointRec), where);
    count = counted;
    return status;
}

// The form for callers that want just a number: a failure is shown in a message box here and not
// returned. The result is then whatever the count holds, 0 if the failed query left it alone, so
// it does not prove that there are no internal points.
DWORD CKSPointRec::GetInternalPointCount(CDaoDatabase* database, const char* panel)
{
    DWORD count = 0;
    const UINT status = GetInternalPointCount(database, panel, count);
    if (status == KSDB_OK)
        return count;
    CString reason, message;
    KSDBGetErrCodeMessage(reason, status);
    message.Format(PointText(IDS_INTERNAL_COUNT_FAILED), reason.GetString());
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    return count;
}

// ---- archive ----------------------------------------------------------------------

void CKSPointRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    // In the database the device name is a table column, so it is left out of the record's archive
    // data. It must therefore be in m_DeviceName before such a record is loaded, because the
    // address and data type rules below depend on it.
    const bool blob = ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile));
    if (ar.IsStoring()) {
        if (!blob)
            ar << m_DeviceName;
        ar << static_cast<DWORD>(m_DataType) << m_Description << m_Address << static_cast<DWORD>(m_PollAlways);
        // Present for graphic panels alone; the loading half makes the same test on the panel
        // type.
        if (HasPollRate(m_PanelType))
            ar << m_PollRate;
        ar << m_ReadWriteStatus << m_StringLength << m_FloatPrecision << m_BitOffset;
        ar << static_cast<DWORD>(m_Scaling.m_bUsed);
        if (m_Scaling.m_bUsed) {
            const SPointScaling& s = *m_Scaling.m_pScaling;
            ar << s.m_EL << s.m_EU << s.m_IL << s.m_IU;
        }
        ar << m_Ordering;
        SerializeActions(ar);
        m_Messages.Serialize(ar);
        // Simple panels write no list at all, not even an empty one.
        if (!IsSimplePanel(m_PanelType))
            m_MessageAlarms.Serialize(ar);
        return;
    }
    if (!blob)
        ar >> m_DeviceName;
    // These three are stored as DWORDs, so they are read at that width and converted to the
    // members' types afterwards.
    DWORD type = 0, pollAlways = 0, used = 0;
    ar >> type >> m_Description;
    // SetAddress's rule (the device and panel type it asks are read already), with
    // the text read straight into the member.
    if (TakesAddress()) {
        ar >> m_Address;
    } else {
        // The text is in the archive even when the point may not keep it, and it has to be read to
        // reach the next field.
        CString address;
        ar >> address;
    }
    ar >> pollAlways;
    // Goes through the setter, so a stored type that no longer fits is adjusted: a text type on an
    // internal point of panel type 3 loads as ePackedText.
    SetDataType(static_cast<eData>(type));
    m_PollAlways = static_cast<LONG>(pollAlways);
    if (HasPollRate(m_PanelType))
        ar >> m_PollRate;
    ar >> m_ReadWriteStatus >> m_StringLength >> m_FloatPrecision >> m_BitOffset >> used;
    m_Scaling.m_bUsed = static_cast<LONG>(used);
    // Drops the scaling of a reused object first. Afterwards m_pScaling exists exactly when
    // m_bUsed is not 0, which the storing half relies on.
    m_Scaling.m_pScaling.reset();
    if (used) {
        m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
        SPointScaling& s = *m_Scaling.m_pScaling;
        ar >> s.m_EL >> s.m_EU >> s.m_IL >> s.m_IU;
    }
    // Older records lack the byte, and m_Ordering keeps the value it had.
    if (GetLoadedVersion() >= 3)
        ar >> m_Ordering;
    m_Messages.RemoveAll();
    SerializeActions(ar);
    m_Messages.Serialize(ar);
    if (!IsSimplePanel(m_PanelType))
        m_MessageAlarms.Serialize(ar);
    // Outside the database the stored poll flag stands. For a database record it is worked out
    // again below.
    if (!blob)
        return;
    // With neither an event nor a counted message alarm there is nothing to watch for. Otherwise
    // points on real devices are polled and internal or system points are not; one alarm of kind 3
    // is enough to turn polling on for a device point.
    if (m_Events.GetSize() == 0 && GetMessageAlarmCount(true) == 0)
        m_PollAlways = 0;
    else
        m_PollAlways = (!IsInternal() && !IsSystem()) ? 1 : 0;
}

// Stores the events in one of two layouts, picked by panel type: the array's own form, or a count
// of 0 or 1 followed by the parts of a single action.
void CKSPointRec::SerializeActions(CArchive& ar)
{
    // Cleared up front, as the simple branch can return without adding an event.
    if (!ar.IsStoring())
        m_Events.RemoveAll();
    if (!IsSimplePanel(m_PanelType)) {
        m_Events.Serialize(ar);
        return;
    }
    SAction action;
    if (ar.IsStoring()) {
        // One simple event at most, and only one that has the simple form: the
        // reader takes exactly one and could not step over more.
        const bool simple = GetAction(&action);
        ar << static_cast<DWORD>(simple ? 1 : 0);
        if (!simple)
            return;
        // The drive value follows for a drive-out only, so the type has to come first. A drive-out
        // without a value is written as 0.0 to keep the layout complete.
        ar << static_cast<DWORD>(action.m_Type) << action.m_Name << action.m_Value;
        if (action.m_Type == CAction::eDriveOut)
            ar << (action.m_pDriveValue ? *action.m_pDriveValue : 0.0);
        return;
    }
    DWORD count = 0;
    ar >> count;
    // With a count other than 1 nothing more is read, and the point stays without events.
    if (count != 1)
        return;
    DWORD type = 0;
    ar >> type >> action.m_Name >> action.m_Value;
    action.m_Type = static_cast<int>(type);
    if (action.m_Type == CAction::eDriveOut) {
        // Allocated before reading, because the action holds its drive value through a pointer
        // that is otherwise null.
        action.m_pDriveValue = std::make_unique<double>(0.0);
        ar >> *action.m_pDriveValue;
    }
    SetAction(&action);
}

// ---- packed form ------------------------------------------------------------------

void CKSPointRec::EncodedAddress(CByteArray& block)
{
    // The block stays empty unless a branch below fills it, and an empty block is a valid result.
    block.RemoveAll();
    if (!IsInternal() && !IsSystem() && m_DeviceNum != 0xFFFFFFFF && m_pProtocolInfo) {
        CString error;
        // Checked for any panel type, even one that gets no encoded block, so a bad address ends
        // the packing with an exception naming the point, the address, the protocol and the
        // driver's reason.
        if (!m_pProtocolInfo->ValidateAddress(m_Address, error, m_ModelIndex)) {
            CString message;
            message.Format(PointText(IDS_POINT_PACK_FAILED), m_TagName.GetString(), m_Address.GetString(),
                           m_Protocol.m_strName.GetString(), error.GetString());
            throw CPackingException(message);
        }
        if (HasEncodedAddress(m_PanelType))
            m_pProtocolInfo->CompressAddress(m_Address, block, m_ModelIndex);
        return;
    }
    // An internal point gets a single byte: 0x55 for the address U and 0x52 for any other text.
    if (IsInternal() && m_PanelType >= 2 && m_PanelType <= 4)
        block.Add(m_Address == "U" ? BYTE{0x55} : BYTE{0x52});
}

void CKSPointRec::PackRemoteAddress(CFile& file, PackCallback callback, void* context)
{
    // Reset first, so that a device resolved in an earlier run is not packed again if the callback
    // finds none this time.
    m_DeviceNum = 0xFFFFFFFF;
    m_PortNum = 0xFFFF;
    m_pProtocolInfo = nullptr;
    // The callback receives this point along with its panel name. The numbers written below and
    // the driver used by EncodedAddress are whatever the point holds once it returns.
    if (callback) {
        CStringList keys;
        keys.AddTail(m_PanelName);
        SRecID id{SRecID::ePanel, 1};
        callback(this, nullptr, keys, id, context);
    }
    PackValue(file, m_DeviceNum);
    PackValue(file, m_PortNum);
    PackString(file, m_Address);
    // Must come after the callback, since the encoding depends on the device number and driver. It
    // also runs for panels that get no block, for the sake of the address check.
    CByteArray block;
    EncodedAddress(block);
    if (HasEncodedAddress(m_PanelType))
        PackBytes(file, block.GetData(), static_cast<DWORD>(block.GetSize()));
}

WORD CKSPointRec::GetBaseUnit()
{
    // A point without a driver has no table; the panel ignores the word then, and
    // a fixed 0 keeps the packed file the same from one download to the next.
    if (!m_pProtocolInfo)
        return 0;
    // The first call derives the table from the address, and the second looks up that table's
    // unit, so the order matters.
    CKSLocation location;
    CString table, error;
    m_pProtocolInfo->GetOffsetFromRemoteAddress(location, table, &m_Address, error);
    return static_cast<WORD>(m_pProtocolInfo->GetProtocolBaseUnit(&table));
}

DWORD CKSPointRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    // The base is given ePoint whatever the caller passed; its id is returned at the end.
    const DWORD id = CKSPanelBasedRec::Pack(file, callback, context, SRecID::ePoint);
    // Comes before the rest because GetBaseUnit at the end uses the driver resolved here.
    PackRemoteAddress(file, callback, context);
    PackValue(file, static_cast<WORD>(m_DataType));
    PackValue(file, static_cast<BYTE>(m_PollAlways));
    if (HasPollRate(m_PanelType))
        PackValue(file, m_PollRate);
    PackValue(file, static_cast<BYTE>(m_ReadWriteStatus));
    PackValue(file, m_BitOffset);
    PackValue(file, m_StringLength);
    PackValue(file, static_cast<BYTE>(m_FloatPrecision));
    // Both the flag and the values are needed. A set flag without values is packed as 0, so the
    // reader does not expect four floats that are not there.
    const bool scaled = m_Scaling.m_bUsed && m_Scaling.m_pScaling;
    PackValue(file, static_cast<BYTE>(scaled ? 1 : 0));
    if (scaled) {
        const SPointScaling& s = *m_Scaling.m_pScaling;
        // The panel file holds these as floats, with about seven significant digits: 16777217 is
        // packed as 16777216.
        for (double value : {s.m_EL, s.m_EU, s.m_IL, s.m_IU})
            PackValue(file, static_cast<float>(value));
    }
    PackValue(file, m_Ordering);
    PackEvents(file, callback, context);
    PackValue(file, static_cast<WORD>(m_Messages.GetSize()));
    for (INT_PTR i = 0; i < m_Messages.GetSize(); ++i)
        PackString(file, m_Messages[i]);
    // Simple panels have no alarm section, so there the base unit follows the messages directly.
    if (!IsSimplePanel(m_PanelType)) {
        PackValue(file, static_cast<WORD>(m_MessageAlarms.GetSize()));
        for (INT_PTR i = 0; i < m_MessageAlarms.GetSize(); ++i)
            PackValue(file, m_MessageAlarms[i]);
    }
    PackValue(file, GetBaseUnit());
    return id;
}

// Writes a DWORD count with full events for types 2 and above, or a WORD count with at most one
// flattened action for simple panels. UnPackEvents depends on this difference in width.
void CKSPointRec::PackEvents(CFile& file, PackCallback callback, void* context)
{
    if (!IsSimplePanel(m_PanelType)) {
        // A lone event whose single action is one of the two poll actions is packed as no events,
        // so unpacking the file does not bring it back.
        if (m_Events.GetSize() == 1 && m_Events.GetAt(0)->m_Actions.GetSize() == 1) {
            const CAction::EType type = m_Events.GetAt(0)->m_Actions.GetAt(0)->m_Type;
            if (type == CAction::ePollAlways || type == CAction::ePollOnce) {
                PackValue<DWORD>(file, 0);
                return;
            }
        }
        PackValue(file, static_cast<DWORD>(m_Events.GetSize()));
        for (INT_PTR i = 0; i < m_Events.GetSize(); ++i)
            m_Events.GetAt(i)->Pack(this, file, callback, context);
        return;
    }
    // The panel reads one simple event; an event without the simple form counts none.
    SAction action;
    const bool simple = GetAction(&action);
    PackValue<WORD>(file, simple ? 1 : 0);
    if (!simple)
        return;
    // The action's target comes first and the panel name second, as the names to look up. The
    // callback replaces the 0 in id; without one, 0 is written.
    CStringList keys;
    keys.AddTail(action.m_Name);
    keys.AddTail(m_PanelName);
    SRecID id{SimpleEventTarget(action.m_Type), 0};
    if (callback) {
        const CString caption = SimpleEventCaptionText(action.m_Type);
        callback(this, caption.GetString(), keys, id, context);
    }
    // The value's meaning to the reader depends on the type: a drive-out has one more float at the
    // end, which UnPackEvents expects on seeing that type.
    PackValue(file, static_cast<WORD>(action.m_Type));
    PackValue(file, static_cast<WORD>(id.m_Type));
    PackValue(file, id.m_Id);
    PackValue(file, static_cast<float>(action.m_Value));
    if (action.m_Type == CAction::eDriveOut)
        PackValue(file, static_cast<float>(action.m_pDriveValue ? *action.m_pDriveValue : 0.0));
}

void CKSPointRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    // Emptied before reading because the loops below append.
    m_Events.RemoveAll();
    m_Messages.RemoveAll();
    CKSPanelBasedRec::UnPack(file, callback, context);
    m_DeviceNum = UnPackValue<DWORD>(file);
    m_PortNum = UnPackValue<WORD>(file);
    m_Address = UnPackString(file);
    // The encoded bytes are read only to get past them; the address text has already been taken
    // from the file.
    if (HasEncodedAddress(m_PanelType)) {
        CByteArray encoded;
        UnPackBytes(file, encoded);
    }
    // Assigned directly and not through SetDataType, whose rules ask for the device name, while
    // the file supplies a device number here.
    m_DataType = static_cast<eData>(UnPackValue<WORD>(file));
    m_PollAlways = UnPackValue<BYTE>(file);
    if (HasPollRate(m_PanelType))
        m_PollRate = UnPackValue<DWORD>(file);
    m_ReadWriteStatus = UnPackValue<BYTE>(file);
    m_BitOffset = UnPackValue<BYTE>(file);
    m_StringLength = UnPackValue<DWORD>(file);
    m_FloatPrecision = UnPackValue<BYTE>(file);
    m_Scaling.m_bUsed = UnPackValue<BYTE>(file);
    m_Scaling.m_pScaling.reset();
    if (m_Scaling.m_bUsed) {
        m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
        SPointScaling& s = *m_Scaling.m_pScaling;
        // The pointers let one loop fill the four members, in the order in which Pack wrote them.
        for (double* value : {&s.m_EL, &s.m_EU, &s.m_IL, &s.m_IU})
            *value = UnPackValue<float>(file);
    }
    // Where the file lacks the byte, the member keeps its former value.
    if (HasPackedOrdering(m_PanelType))
        m_Ordering = UnPackValue<BYTE>(file);
    UnPackEvents(file, callback, context);
    for (WORD count = UnPackValue<WORD>(file); count--;)
        m_Messages.Add(UnPackString(file));
    // The base unit word exists from version 12 on. It can be worked out from the address and
    // driver, so it is read and thrown away.
    const bool baseUnitPresent = CKSPanelBasedRec::m_dwPanelVersion > 11;
    if (!IsSimplePanel(m_PanelType)) {
        m_MessageAlarms.RemoveAll();
        for (WORD count = UnPackValue<WORD>(file); count--;)
            m_MessageAlarms.Add(UnPackValue<DWORD>(file));
        // Graphic panels have the word at any version, hence the second test, which the simple
        // branch below does not need.
        if (baseUnitPresent || HasPollRate(m_PanelType))
            UnPackValue<WORD>(file);
        return;
    }
    if (baseUnitPresent)
        UnPackValue<WORD>(file);
}

void CKSPointRec::UnPackEvents(CFile& file, PackCallback callback, void* context)
{
    if (!IsSimplePanel(m_PanelType)) {
        // A DWORD count here and a WORD below, as PackEvents writes them.
        for (DWORD count = UnPackValue<DWORD>(file); count--;) {
            auto event = std::make_unique<CKSEvent>();
            // An event that reports failure is freed and left out, so fewer events than the count
            // may remain.
            if (event->UnPack(this, file, callback, context))
                m_Events.Add(event.release());
        }
        return;
    }
    // Any count other than 0 is taken as one event.
    if (UnPackValue<WORD>(file) == 0)
        return;
    SAction action;
    action.m_Type = UnPackValue<WORD>(file);
    SRecID id = ReadRecID(file);
    action.m_Value = UnPackValue<float>(file);
    // The extra float is there for drive-outs only and must be read before the lookup, so that the
    // file position is right however the lookup ends.
    if (action.m_Type == CAction::eDriveOut)
        action.m_pDriveValue = std::make_unique<double>(UnPackValue<float>(file));
    if (callback) {
        // The list starts empty, and the callback supplies the name that belongs to the id.
        CStringList keys;
        const CString caption = SimpleEventCaptionText(action.m_Type);
        callback(this, caption.GetString(), keys, id, context);
        if (!keys.IsEmpty())
            action.m_Name = keys.GetHead();
    }
    // An action whose target name was not found is dropped, and without a callback this is the
    // outcome for every simple event. Its bytes have been read by then, so the fields behind it
    // are unaffected.
    if (!action.m_Name.IsEmpty())
        SetAction(&action);
}

// ---- export and dump --------------------------------------------------------------

void CKSPointRec::GetExport(CString& line) const
{
    line.Empty();
    // The first field tells a reader which event layout to expect further on: L for the simple
    // one, M for the full one.
    AddExportField(line, IsSimplePanel(m_PanelType) ? "L" : "M");
    AddExportField(line, m_TagName);
    AddExportField(line, m_PanelName);
    AddExportField(line, m_DeviceName);
    AddExportField(line, Number(m_DataType));
    AddExportField(line, m_Description);
    AddExportField(line, m_Address);
    AddExportField(line, m_PollAlways ? "1" : "0");
    // Panels without a poll rate still get a field, so the columns behind it do not shift.
    AddExportField(line, HasPollRate(m_PanelType) ? Number(m_PollRate) : CString("0"));
    AddExportField(line, Number(m_ReadWriteStatus));
    AddExportField(line, Number(m_StringLength));
    AddExportField(line, Number(m_FloatPrecision));
    AddExportField(line, Number(m_BitOffset));
    const bool scaled = m_Scaling.m_bUsed && m_Scaling.m_pScaling;
    AddExportField(line, scaled ? "1" : "0");
    const SPointScaling none;
    // The default object gives the reference something to point to when there is no scaling; its
    // values are not exported, as four fields of 0.0 are written in their place.
    const SPointScaling& s = scaled ? *m_Scaling.m_pScaling : none;
    for (double value : {s.m_EL, s.m_EU, s.m_IL, s.m_IU})
        AddExportField(line, scaled ? Real(value) : CString("0.0"));
    AddExportField(line, Number(m_Ordering));
    // Sixteen message fields are written whatever the point has: 3 messages leave 13 empty fields,
    // and a seventeenth message is not exported.
    for (INT_PTR i = 0; i < 16; ++i)
        AddExportField(line, i < m_Messages.GetSize() ? m_Messages[i] : CString());
    // From here on the length of the line varies, so a reader has to follow the counts.
    AddExportField(line, Number(m_Events.GetSize()));
    if (IsSimplePanel(m_PanelType)) {
        for (INT_PTR i = 0; i < m_Events.GetSize(); ++i) {
            SAction action;
            m_Events.GetAt(i)->GetAction(&action);
            AddExportField(line, Number(action.m_Type));
            AddExportField(line, action.m_Name);
            AddExportField(line, Real(action.m_Value));
            if (action.m_Type == CAction::eDriveOut)
                AddExportField(line, Real(action.m_pDriveValue ? *action.m_pDriveValue : 0.0));
        }
        // Stands for the number of message alarms, so that simple lines end with an alarm count
        // just as full lines do.
        AddExportField(line, "0");
        return;
    }
    for (INT_PTR i = 0; i < m_Events.GetSize(); ++i) {
        const CKSEvent* event = m_Events.GetAt(i);
        AddExportField(line, Number(event->m_Actions.GetSize()));
        for (INT_PTR a = 0; a < event->m_Actions.GetSize(); ++a) {
            const CAction* action = event->m_Actions.GetAt(a);
            AddExportField(line, Number(action->m_Type));
            AddExportField(line, action->m_Name);
            // Drive-out and script actions have a third field, the others just type and name. A
            // reader must go by the type to know where the next action begins.
            if (const auto* driveout = dynamic_cast<const CDriveoutAction*>(action))
                AddExportField(line, Real(driveout->m_DriveValue));
            else if (const auto* script = dynamic_cast<const CScriptAction*>(action))
                AddExportField(line, script->m_Parameters);
        }
        // The thresholds follow the actions of the same event, again behind their count. An event
        // with one screen action and one threshold takes 1, type, name, 1, type, value.
        AddExportField(line, Number(event->m_Thresholds.GetSize()));
        for (INT_PTR t = 0; t < event->m_Thresholds.GetSize(); ++t) {
            AddExportField(line, Number(event->m_Thresholds.GetAt(t)->m_Type));
            AddExportField(line, Real(event->m_Thresholds.GetAt(t)->m_Value));
        }
    }
    AddExportField(line, Number(m_MessageAlarms.GetSize()));
    for (INT_PTR i = 0; i < m_MessageAlarms.GetSize(); ++i)
        AddExportField(line, Number(m_MessageAlarms[i]));
}

// Lists the point for diagnosis without changing it. An unresolved device number prints as -1 and
// an unresolved port as 65535, because the port is a 16-bit value widened to int.
void CKSPointRec::DumpData(CStringArray& lines)
{
    CKSPanelBasedRec::DumpData(lines);
    AddLine(lines, "Device Num='%d'", static_cast<int>(m_DeviceNum));
    AddLine(lines, "Port Num='%d'", static_cast<int>(m_PortNum));
    AddLine(lines, "Address='%s'", m_Address.GetString());
    AddLine(lines, "DataType='%d'", static_cast<int>(m_DataType));
    AddLine(lines, "PollAlways='%d'", static_cast<int>(m_PollAlways));
    AddLine(lines, "Poll Rate='%d'", static_cast<int>(m_PollRate));
    AddLine(lines, "DataType='%d'", static_cast<int>(m_DataType));
    AddLine(lines, "Read/Write Status='%d'", static_cast<int>(m_ReadWriteStatus));
    AddLine(lines, "Bit Offset='%d'", static_cast<int>(m_BitOffset));
    AddLine(lines, "String Length='%d'", static_cast<int>(m_StringLength));
    AddLine(lines, "Float Prec='%d'", static_cast<int>(m_FloatPrecision));
    // The same double test as in Pack, so a set flag without values is shown as unused and the
    // pointer is not followed.
    const bool scaled = m_Scaling.m_bUsed && m_Scaling.m_pScaling;
    AddLine(lines, "Scaling Used='%d'", scaled ? 1 : 0);
    if (scaled) {
        const SPointScaling& s = *m_Scaling.m_pScaling;
        AddLine(lines, "EL='%f'", s.m_EL);
        AddLine(lines, "EU='%f'", s.m_EU);
        AddLine(lines, "IL='%f'", s.m_IL);
        AddLine(lines, "IU='%f'", s.m_IU);
    }
    AddLine(lines, "Num Of Events='%d'", static_cast<int>(m_Events.GetSize()));
    for (INT_PTR i = 0; i < m_Events.GetSize(); ++i)
        m_Events.GetAt(i)->DumpData(lines);
    AddLine(lines, "Number of messages='%d'", static_cast<int>(m_Messages.GetSize()));
    // The position in the array is the point value the message belongs to, so the first message is
    // for value 0.
    for (INT_PTR i = 0; i < m_Messages.GetSize(); ++i)
        AddLine(lines, "Message for value %d='%s'", static_cast<int>(i), m_Messages[i].GetString());
    AddLine(lines, "Number of message Alarms='%d'", static_cast<int>(m_MessageAlarms.GetSize()));
    // Alarm positions work the same way, with the stored number shown in hexadecimal.
    for (INT_PTR i = 0; i < m_MessageAlarms.GetSize(); ++i)
        AddLine(lines, "Status for value %d='%X'", static_cast<int>(i), static_cast<unsigned>(m_MessageAlarms[i]));
}
