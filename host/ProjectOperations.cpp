// Panels, devices, screens and points made and deleted by hand, each in one
// transaction of the project database.
#include "ProjectOperations.h"

#include "HostProject.h"
#include "PanelTransfer.h"
#include "dao/DaoFold.h"
#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "records/SystemPoints.h"
#include "include/PanelInfo.h"
#include "protocolinfo/ProtocolInfo.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TouchProperty.h"
#include "screenobjects/WinObjData.h"
#include "toolmere/AutoPtr.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// Panel type numbers are taken to run from 0 to this value without a gap. PanelTypeChoices walks
// that range and AddPanel and AddScreen test against it, so eGraphicCustom has to stay the last
// enumerator; a type added behind it would be refused here.
constexpr int kLastPanelType = static_cast<int>(EScreenType::eGraphicCustom);

using SOwnedRecords = CAuTypedPtrList<CObList, CKSRecord*>;

// A null name gives '' instead of a crash. The result is a temporary, so its GetString() may be
// used only inside the same Format call, where the temporary lives until the full expression ends.
CString Quoted(const char* name) { return CString("'") + (name ? name : "") + "'"; }

CString DatabaseError(UINT code) { return "the project database failed: " + CHostProject::ErrorText(code); }

// Both names go through the same fold before they are compared. Screen and device lookups use this
// and not ==, so two spellings that fold alike count as one name.
bool SameName(const char* a, const char* b) { return DaoFoldNoCase(a) == DaoFoldNoCase(b); }

// Runs `change` in one transaction: kept when it answers true, undone when it
// answers false or anything in it throws.
template <class Change>
bool InOneTransaction(CDaoDatabase* db, CString& error, Change&& change)
{
    // This check also serves the callers that use the database pointer inside their change without
    // testing it themselves.
    if (!db) {
        error = "no project is open";
        return false;
    }
    // KSDBGuard's result is tested as a plain condition, which relies on KSDB_OK being zero. When
    // BeginTrans fails there is no transaction to undo, so the function leaves before the rollback
    // below.
    if (const UINT code = KSDBGuard([&] {
            db->BeginTrans();
            return KSDB_OK;
        })) {
        error = DatabaseError(code);
        return false;
    }
    // It stays false when change() throws, because the assignment is then never reached; the
    // guard's code tells such a failure from a plain refusal.
    bool changed = false;
    UINT code = KSDBGuard([&] {
        changed = change();
        return KSDB_OK;
    });
    // The commit runs under its own guard and puts its result in the same code, so a failed commit
    // falls through to the rollback and is reported like any other database failure.
    if (changed && code == KSDB_OK)
        code = KSDBGuard([&] {
            db->CommitTrans();
            return KSDB_OK;
        });
    if (changed && code == KSDB_OK)
        return true;
    // The depth is asked first because a commit that failed may or may not have left the
    // transaction open. The rollback's own code is dropped, so the error reported stays that of
    // the step that failed first.
    if (db->GetTransactionDepth() > 0)
        KSDBGuard([&] {
            db->Rollback();
            return KSDB_OK;
        });
    // With KSDB_OK here the change itself answered false and has already put its reason in error;
    // overwriting it would lose that reason. Every change passed in must therefore set error
    // before it answers false.
    if (code != KSDB_OK)
        error = DatabaseError(code);
    return false;
}

// A database step inside a change: false with the error when it failed.
bool Stored(UINT code, CString& error)
{
    // Returning a bool lets database steps be chained with && inside a change: the first failure
    // stops the chain, leaves its message in error and makes InOneTransaction undo the steps
    // before it.
    if (code == KSDB_OK)
        return true;
    error = DatabaseError(code);
    return false;
}

// A name as the records check a tag, within its key column's width.
bool CheckName(const char* what, const CString& name, CRuntimeClass* recordClass, CString& error)
{
    return CheckProjectName(what, name, CKSRecord::GetFieldWidth(recordClass, "TagName"), error);
}

// The tag name alone is the panel's key: it is set in the record, and the read fills in the rest.
// A missing panel gets its own message, apart from a failing database. Callers go on with the
// record's m_TagName instead of the argument.
bool ReadPanel(CDaoDatabase* db, const char* name, CKSPanelRec& panel, CString& error)
{
    if (!db) {
        error = "no project is open";
        return false;
    }
    panel.m_TagName = name;
    const UINT code = KSDBReadRecord(db, &panel);
    if (code == KSDB_OK)
        return true;
    if (code == KSDB_READ_NOT_FOUND)
        error = "there is no panel " + Quoted(name);
    else
        error = DatabaseError(code);
    return false;
}

// The panel's screens and screen groups, which share one name space and one
// numbering.
bool ReadScreens(CDaoDatabase* db, const char* panel, SOwnedRecords& screens, CString& error)
{
    // Groups are appended to the same list after the screens. Their class derives from
    // CKSScreenRec, so code walking the list may cast every entry to that type and pick out the
    // groups by run-time class.
    for (CRuntimeClass* recordClass : {RUNTIME_CLASS(CKSScreenRec), RUNTIME_CLASS(CKSScreenGroupRec)}) {
        const UINT code = KSDBReadRecords(db, screens, recordClass, PanelWhere(panel), nullptr, nullptr, nullptr);
        // KSDB_NO_RECORD only means that the panel has none of this kind, so the list may come
        // back empty with the answer true.
        if (code != KSDB_OK && code != KSDB_NO_RECORD) {
            error = DatabaseError(code);
            return false;
        }
    }
    return true;
}

// The panel is read first, so an unknown panel is reported as such and not as a panel without
// screens.
bool ReadPanelScreens(CDaoDatabase* db, const char* panel, CKSPanelRec& record, SOwnedRecords& screens,
                      CString& error)
{
    return ReadPanel(db, panel, record, error) && ReadScreens(db, record.m_TagName, screens, error);
}

// The cast holds for lists filled by ReadScreens, which contain only screens and groups. The
// result points into the list and is valid only as long as the list is. A rename passes its own
// screen as besides, so that a new spelling which folds like the old one does not collide with
// itself.
CKSScreenRec* FindScreen(const SOwnedRecords& screens, const char* name, const CKSScreenRec* besides = nullptr)
{
    for (POSITION pos = screens.GetHeadPosition(); pos;) {
        auto* screen = static_cast<CKSScreenRec*>(screens.GetNext(pos));
        if (screen != besides && SameName(screen->m_TagName, name))
            return screen;
    }
    return nullptr;
}

// ---- the records that name a screen -------------------------------------------------
//
// A panel's records name its screens by name: the panel its starting screen and its
// keys' "Goto screen", a screen its keys, its touch areas and its graphic objects'
// touch operations, a group its children, a point its events' screen actions. Each
// place is handed to `visit` with a few words saying where it is.
using ScreenNameVisitor = std::function<void(CString& name, const CString& where)>;

// m_eKey counts from 0 while the keys are shown from F1, so a value of 0 gives "key F1" and 11
// gives "key F12".
CString KeyWhere(const CFunctionKey& key)
{
    CString where;
    where.Format("key F%d", static_cast<int>(key.m_eKey) + 1);
    return where;
}

// The run-time type decides where a screen name can sit: directly in a key, in the key operation
// of a touch area, or in the touch slots of a graphic object. The name is passed by reference, so
// a visitor can change it in place. A null operation fails all three casts and is passed over.
void VisitOperation(COperationObj* operation, const ScreenNameVisitor& visit)
{
    if (auto* key = dynamic_cast<CFNGotoScreen*>(operation)) {
        visit(key->m_strScreen, KeyWhere(*key));
    } else if (auto* touch = dynamic_cast<CTouchObjData*>(operation)) {
        // The operation behind a touch area may be absent or of another kind; the cast answers
        // null for both.
        if (auto* key = dynamic_cast<CFNGotoScreen*>(touch->m_pKeyOperation))
            visit(key->m_strScreen, "touch area");
    } else if (auto* object = dynamic_cast<CWinObjData*>(operation)) {
        // One object can hold several touch slots, and each may go to a different screen, so the
        // walk does not stop at the first match.
        for (CTouchObjData& slot : object->m_PropTouch.m_TouchItems)
            if (auto* key = dynamic_cast<CFNGotoScreen*>(slot.m_pKeyOperation))
                visit(key->m_strScreen, "touch operation");
    }
}

void VisitPanel(CKSPanelRec& panel, const ScreenNameVisitor& visit)
{
    // An empty starting screen means that none is set, so it is no reference and is not handed on.
    if (!panel.m_csStartingScreen.IsEmpty())
        visit(panel.m_csStartingScreen, "starting screen");
    for (INT_PTR k = 0; k < panel.m_FunctionKeys.GetSize(); ++k)
        VisitOperation(panel.m_FunctionKeys.GetAt(k), visit);
}

void VisitScreen(CKSScreenRec& screen, const ScreenNameVisitor& visit)
{
    for (POSITION pos = screen.m_Objects.GetHeadPosition(); pos;)
        VisitOperation(screen.m_Objects.GetNext(pos), visit);
    // A group is a screen too: its own objects were visited above, and its children are added
    // here. GetNext gives a reference to the stored string, so a rename changes the list itself.
    if (auto* group = dynamic_cast<CKSScreenGroupRec*>(&screen))
        for (POSITION pos = group->m_ChildScreens.GetHeadPosition(); pos;)
            visit(group->m_ChildScreens.GetNext(pos), "child screen");
}

void VisitPoint(CKSPointRec& point, const ScreenNameVisitor& visit)
{
    for (INT_PTR e = 0; e < point.m_Events.GetSize(); ++e) {
        CKSEvent* event = point.m_Events.GetAt(e);
        for (INT_PTR a = 0; a < event->m_Actions.GetSize(); ++a) {
            CAction* action = event->m_Actions.GetAt(a);
            // Only these two action types keep a screen's name in m_Name. For the others the field
            // is left alone, so a rename cannot change a name that merely has the same spelling.
            if (action->m_Type == CAction::eScreen)
                visit(action->m_Name, "event action");
            else if (action->m_Type == CAction::eScreenPrint)
                visit(action->m_Name, "event print action");
        }
    }
}

// The panel's points, which alone of its records may name a screen in their events.
bool ReadPoints(CDaoDatabase* db, const char* panel, SOwnedRecords& points, CString& error)
{
    const UINT code =
        KSDBReadRecords(db, points, RUNTIME_CLASS(CKSPointRec), PanelWhere(panel), nullptr, nullptr, nullptr);
    // A panel without points is a normal answer and leaves the list empty.
    if (code == KSDB_OK || code == KSDB_NO_RECORD)
        return true;
    error = DatabaseError(code);
    return false;
}

// One record's uses of `name`, gathered under the record's words.
class CScreenUseList {
public:
    // The name is copied but the vector is held by reference, so the vector must outlive this
    // object.
    CScreenUseList(const char* name, std::vector<SScreenUse>& uses) : m_name(name), m_uses(uses) {}
    ScreenNameVisitor For(SScreenUse::ERecord record, const CString& recordName)
    {
        // The visitor keeps a pointer to this list and its own copy of the record's name. It may
        // be passed as a temporary, but must not be called once the list is gone.
        return [this, record, recordName](CString& name, const CString& where) {
            if (SameName(name, m_name))
                m_uses.push_back({record, recordName, where});
        };
    }

private:
    CString m_name;
    std::vector<SScreenUse>& m_uses;
};

// The screen a rename takes, when the panel has it and no other screen or group
// has the new name; null with the reason otherwise.
CKSScreenRec* RenamedScreen(const CKSPanelRec& panel, const SOwnedRecords& screens, const char* name,
                            const char* newName, CString& error)
{
    CKSScreenRec* screen = FindScreen(screens, name);
    // ReadScreens returns groups as well, so a group found by that name is turned away here with
    // the same message as a missing screen.
    if (!screen || screen->IsKindOf(RUNTIME_CLASS(CKSScreenGroupRec))) {
        error = "the panel " + Quoted(panel.m_TagName) + " has no screen " + Quoted(name);
        return nullptr;
    }
    // The search covers groups too, because they share the name space. The screen itself is left
    // out, so a change of spelling alone passes.
    if (const CKSScreenRec* other = FindScreen(screens, newName, screen)) {
        error = "the panel " + Quoted(panel.m_TagName) + " has a screen " + Quoted(other->m_TagName) + " already";
        return nullptr;
    }
    return screen;
}

// Drivers come from CreateProtocolInfo and go back through DeleteProtocolInfo instead of a plain
// delete, on every way out of the callers.
struct DriverDeleter {
    void operator()(CProtocolInfo* driver) const { DeleteProtocolInfo(driver); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

// On success both results matter: the driver answers questions about models and addresses, while
// protocol is what PortFor copies into a new port. A null driver means that error is set, whether
// the registration or the loading failed.
DriverPtr LoadDriver(const char* entry, SProtocolInfo& protocol, CString& error)
{
    if (!CKSRegAccess::ReadProtocolInfo(entry, protocol, 0)) {
        error.Format("no protocol %s is registered (see 'vantrel driver list')", Quoted(entry).GetString());
        return nullptr;
    }
    DriverPtr driver(CProtocolInfo::CreateProtocolInfo(protocol));
    if (!driver)
        error.Format("the driver %s of the protocol %s cannot be loaded", Quoted(protocol.m_strDLLName).GetString(),
                     Quoted(entry).GetString());
    return driver;
}

bool CheckDeviceName(const CKSPanelRec& panel, const CString& name, CString& error)
{
    // The name is checked against the width of the points' TagName column and then, below, against
    // that of their DeviceName column; it has to fit both. A width of 0 or less sets no limit.
    if (!CheckName("device", name, RUNTIME_CLASS(CKSPointRec), error))
        return false;
    const long width = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), "DeviceName");
    if (width > 0 && name.GetLength() > width) {
        error.Format("the device name %s is longer than %ld characters", Quoted(name).GetString(), width);
        return false;
    }
    // The editors show the internal device as "Internal" and take that word back
    // as it: a device of that name would lose its points' addresses.
    if (SameName(name, KS_INTERNAL_DEVICE) || SameName(name, KS_SYSTEM_DEVICE) || SameName(name, "Internal")) {
        error.Format("the device name %s is reserved for the panel's own points", Quoted(name).GetString());
        return false;
    }
    // Every port is searched, not just the one the device goes on, so a device name is unique in
    // the whole panel. The inner loop ends when GetDeviceData answers null, and the message counts
    // ports from 1.
    for (INT_PTR p = 0; p < panel.m_Ports.GetSize(); ++p)
        for (int d = 0; const CDeviceData* device = panel.GetDeviceData(static_cast<int>(p), d); ++d)
            if (SameName(device->m_DeviceName, name)) {
                error.Format("the panel %s has a device %s already (port %d)", Quoted(panel.m_TagName).GetString(),
                             Quoted(device->m_DeviceName).GetString(), static_cast<int>(p + 1));
                return false;
            }
    return true;
}

// The port the device goes on: the panel's own, or a new one after its last.
CPortData* PortFor(CKSPanelRec& panel, const SNewDevice& device, const SProtocolInfo& protocol, CString& error)
{
    // Ports are numbered from 1 without gaps, so the only new number allowed is the one after the
    // last. With two ports and room for a third, 1 to 3 are accepted and 4 is refused; a panel
    // already at kMaxPorts can only reuse the ports it has.
    const int ports = static_cast<int>(panel.m_Ports.GetSize());
    const int most = std::min(ports + 1, static_cast<int>(CKSPanelRec::kMaxPorts));
    if (device.port < 1 || device.port > most) {
        error.Format("the panel %s has %d port%s: give a port from 1 to %d", Quoted(panel.m_TagName).GetString(), ports,
                     ports == 1 ? "" : "s", most);
        return nullptr;
    }
    // Port numbers start at 1 and the array at 0, so port 1 is GetPort(0). An existing port keeps
    // its protocol, and the device must use the same one, compared without regard to case.
    if (device.port <= ports) {
        CPortData* port = panel.GetPort(device.port - 1);
        if (port->m_Protocol.m_strEntry.CompareNoCase(protocol.m_strEntry) != 0) {
            error.Format("port %d of the panel %s speaks %s; a port speaks one protocol", device.port,
                         Quoted(panel.m_TagName).GetString(), Quoted(port->m_Protocol.m_strEntry).GetString());
            return nullptr;
        }
        return port;
    }
    // Reached only with device.port equal to ports + 1, so adding at the end gives the port the
    // index that belongs to its number.
    auto port = std::make_unique<CPortData>();
    port->m_Protocol = protocol;
    port->m_iCommNo = device.port;
    port->m_PortProperties.m_wPortNumber = static_cast<WORD>(device.port);
    // The pointer is released only after Add has returned, so a port whose Add throws is still
    // freed. From then on the panel holds it, and the caller gets a borrowed pointer.
    panel.m_Ports.Add(port.get());
    return port.release();
}

}  // namespace

// ---- names -----------------------------------------------------------------------------

bool CheckProjectName(const char* what, const CString& name, long width, CString& error)
{
    // The checks run from the records' own rule to the narrower ones of this program, and the
    // first that fails gives the message. The last argument to check is the width, where 0 or less
    // means no limit.
    CString reason;
    if (!CKSRecord::ValidateName(name, reason, false)) {
        error.Format("the %s name %s is refused: %s", what, Quoted(name).GetString(), reason.GetString());
        return false;
    }
    // The name goes on one line wherever it is shown, and a panel's name is the
    // name of its prepared folder beside the project.
    const auto isControl = [](unsigned char byte) {
        // Besides the ASCII control range and DEL, five bytes above 0x7F count as control
        // characters.
        return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
               byte == 0x9D;
    };
    // This copy is what the refusal shows, with each control character spelled out: a tab appears
    // as \x09. Printing the name itself would break the one-line message that the check is there
    // to protect.
    CString visible;
    bool control = false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // A plain char can be signed. Without the cast a byte such as 0x81 would be widened as a
        // negative number and printed by %02X as FFFFFF81.
        const auto byte = static_cast<unsigned char>(name[i]);
        // The flag is gathered and the loop runs on to the end, so the message shows the whole
        // name and not just the part up to the first control character.
        control = control || isControl(byte);
        if (isControl(byte))
            visible.AppendFormat("\\x%02X", byte);
        else
            visible += name[i];
    }
    if (control) {
        error.Format("the %s name %s is refused: it holds a control character", what, Quoted(visible).GetString());
        return false;
    }
    if (name[0] == ' ' || name[name.GetLength() - 1] == ' ') {
        error.Format("the %s name %s is refused: it begins or ends with a space", what, Quoted(name).GetString());
        return false;
    }
    if (name.Find('/') >= 0) {
        error.Format("the %s name %s is refused: invalid character /", what, Quoted(name).GetString());
        return false;
    }
    // SpanIncluding gives the leading run of dots, which equals the name only when there is
    // nothing else in it: ".." is refused, while "..a" gives ".." and passes.
    if (name.SpanIncluding(".") == name) {
        error.Format("the %s name %s is refused: a name of dots only names a folder", what, Quoted(name).GetString());
        return false;
    }
    if (width > 0 && name.GetLength() > width) {
        error.Format("the %s name %s is longer than %ld characters", what, Quoted(name).GetString(), width);
        return false;
    }
    return true;
}

// Neighbouring uses of one record are joined in one pair of brackets, as in "the panel (starting
// screen, key F1), the screen 'Main' (touch area)". Only neighbours are compared, so the uses must
// come record by record, as ScreenUses gathers them.
CString DescribeScreenUses(const std::vector<SScreenUse>& uses)
{
    using ERecord = SScreenUse::ERecord;
    const auto words = [](const SScreenUse& use) -> CString {
        switch (use.record) {
        case ERecord::Panel: return "the panel";
        case ERecord::Screen: return "the screen " + Quoted(use.name);
        case ERecord::Group: return "the group " + Quoted(use.name);
        case ERecord::Point: return "the point " + Quoted(use.name);
        }
        return CString();
    };
    CString text;
    for (size_t i = 0; i < uses.size(); ++i) {
        if (i > 0 && uses[i].record == uses[i - 1].record && uses[i].name == uses[i - 1].name) {
            text += ", " + uses[i].where;
            continue;
        }
        // The bracket of the previous record is still open at this point, since more of its uses
        // might have followed; it is closed here, and the last one after the loop.
        if (i > 0)
            text += "), ";
        text += words(uses[i]) + " (" + uses[i].where;
    }
    if (!uses.empty())
        text += ")";
    return text;
}

// ---- panel types -----------------------------------------------------------------------

CString PanelTypeDescription(int type)
{
    // An unknown type gives an empty text instead of an error, so a caller can pass a type number
    // straight from a panel record.
    if (type < 0 || type > kLastPanelType)
        return CString();
    const auto screenType = static_cast<EScreenType>(type);
    SPanelInfo model;
    model.SetPanelType(screenType);
    CString text;
    // The custom type is singled out before the general graphic case, because its size belongs to
    // each panel and not to the model.
    if (screenType == EScreenType::eGraphicCustom) {
        text = "graphic, display size of the project's choice";
    } else if (IsGraphicScreenType(screenType)) {
        // The size is the difference of the rectangle's edges: a display from 0 to 320 across and
        // 0 to 240 down reads "graphic, 320 x 240 pixels".
        text.Format("graphic, %ld x %ld pixels", static_cast<long>(model.m_rcDisplay.right - model.m_rcDisplay.left),
                    static_cast<long>(model.m_rcDisplay.bottom - model.m_rcDisplay.top));
    } else {
        const int keys = model.m_nFunctionKeys + model.m_nOtherKeys;
        text.Format("text, %d x %d characters, ", model.m_nColumns, model.m_nRows);
        if (keys == 0)
            text += "no keys";
        else
            text.AppendFormat("%d keys", keys);
    }
    return text;
}

std::vector<SPanelTypeChoice> PanelTypeChoices()
{
    std::vector<SPanelTypeChoice> choices;
    // The types are added in order from 0, so an entry's position in the list equals its type
    // number.
    for (int type = 0; type <= kLastPanelType; ++type)
        choices.push_back({type, PanelTypeDescription(type)});
    return choices;
}

// ---- panels ----------------------------------------------------------------------------

bool CProjectOperations::AddPanel(const SNewPanel& panel, CString& error)
{
    // Everything that can be judged without the database is refused before a transaction is
    // opened.
    if (!CheckName("panel", panel.name, RUNTIME_CLASS(CKSPanelRec), error))
        return false;
    if (panel.type < 0 || panel.type > kLastPanelType) {
        error.Format("%d is no panel type: the types are 0 to %d", panel.type, kLastPanelType);
        return false;
    }
    if (panel.revision != eRevA && panel.revision != eRevB) {
        error = "the hardware revision is A or B";
        return false;
    }
    return InOneTransaction(m_pDb, error, [&] {
        // This record only probes for the name. The panel that is written is a fresh one, so
        // nothing the read may have left behind gets into it.
        CKSPanelRec record;
        record.m_TagName = panel.name;
        const UINT found = KSDBReadRecord(m_pDb, &record);
        if (found == KSDB_OK) {
            error = "the project has a panel " + Quoted(record.m_TagName) + " already";
            return false;
        }
        // Not finding the panel is the good case here. Any other code is a real failure, and as
        // KSDB_OK was dealt with above, Stored always answers false on this line.
        if (found != KSDB_READ_NOT_FOUND)
            return Stored(found, error);
        const auto type = static_cast<EScreenType>(panel.type);
        SPanelInfo model;
        model.SetPanelType(type);
        CKSPanelRec made;
        made.m_TagName = panel.name;
        made.m_PanelType = panel.type;
        // The display's size in characters, as the panel models give it (a custom
        // graphic panel's size in pixels is set where its display is chosen).
        made.m_XSize = static_cast<WORD>(model.m_nColumns);
        made.m_YSize = static_cast<WORD>(model.m_nRows);
        made.m_HardwareRevision = panel.revision;
        // The panel and its system points are written in the same transaction, so a failure among
        // the points takes the panel away again.
        if (!Stored(KSDBWriteRecord(m_pDb, &made), error))
            return false;
        std::vector<std::unique_ptr<CKSPointRec>> points = KSMakeSystemPoints(panel.name, type);
        // A type without system points is complete with the panel record alone; answering true
        // commits it.
        if (points.empty())
            return true;
        // The list only borrows the pointers. The records stay owned by points, which must live
        // until the write has returned.
        KSDBRecordList list;
        for (const auto& point : points)
            list.AddTail(point.get());
        return Stored(KSDBWriteRecords(m_pDb, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr), error);
    });
}

bool CProjectOperations::RemovePanel(const char* panel, CString& error)
{
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec record;
        if (!ReadPanel(m_pDb, panel, record, error))
            return false;
        // What belongs to the panel goes first and its own record last. The second step is not
        // tried when the first fails, and the rollback then brings back whatever was already
        // deleted.
        return Stored(DeletePanelRecords(m_pDb, record.m_TagName, true), error) &&
               Stored(KSDBDeleteRecord(m_pDb, &record), error);
    });
}

bool CProjectOperations::ListPanels(std::vector<SPanelSummary>& panels, CString& error) const
{
    panels.clear();
    if (!m_pDb) {
        error = "no project is open";
        return false;
    }
    SOwnedRecords records;
    UINT code = KSDBReadRecords(m_pDb, records, RUNTIME_CLASS(CKSPanelRec), nullptr, "TagName", nullptr, nullptr);
    // A project without panels is no failure: the answer is true with an empty list.
    if (code != KSDB_OK && code != KSDB_NO_RECORD)
        return Stored(code, error);
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        const auto* record = static_cast<const CKSPanelRec*>(records.GetNext(pos));
        SPanelSummary summary;
        summary.name = record->m_TagName;
        summary.type = record->m_PanelType;
        summary.revision = record->m_HardwareRevision;
        summary.ports = static_cast<int>(record->m_Ports.GetSize());
        // Devices are kept per port and summed over the panel: ports with two and three devices
        // give five.
        for (INT_PTR p = 0; p < record->m_Ports.GetSize(); ++p)
            summary.devices += static_cast<int>(record->GetPort(static_cast<int>(p))->m_Devices.GetCount());
        const CString where = PanelWhere(record->m_TagName);
        // The assignments inside the condition keep the code of whichever count failed for the
        // message. Panels listed before the failure remain in the vector, so it is complete only
        // when the answer is true.
        if ((code = KSDBCountRecords(m_pDb, summary.screens, RUNTIME_CLASS(CKSScreenRec), where)) != KSDB_OK ||
            (code = KSDBCountRecords(m_pDb, summary.points, RUNTIME_CLASS(CKSPointRec), where)) != KSDB_OK)
            return Stored(code, error);
        panels.push_back(summary);
    }
    return true;
}

bool CProjectOperations::PanelProperties(const char* panel, SPanelProperties& now, int& type,
                                         std::vector<CString>& screens, CString& error) const
{
    CKSPanelRec record;
    SOwnedRecords records;
    if (!ReadPanelScreens(m_pDb, panel, record, records, error))
        return false;
    std::vector<const CKSScreenRec*> ordered;
    for (POSITION pos = records.GetHeadPosition(); pos;)
        ordered.push_back(static_cast<const CKSScreenRec*>(records.GetNext(pos)));
    // Screens and groups share one numbering, so they are sorted together. The sort is stable:
    // entries with the same number keep the order they were read in, screens before groups.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CKSScreenRec* a, const CKSScreenRec* b) { return a->m_Order < b->m_Order; });
    screens.clear();
    for (const CKSScreenRec* screen : ordered)
        screens.push_back(screen->m_TagName);
    type = record.m_PanelType;
    // Starting from a fresh value clears whatever the caller's struct held. With setStart on, the
    // result can be handed back to SetPanelProperties and sets the same starting screen again.
    now = SPanelProperties{};
    now.setStart = true;
    now.startingScreen = record.m_csStartingScreen;
    // For other types m_XSize and m_YSize hold what AddPanel wrote, a size in characters, so they
    // must not be passed on as pixels; width and height then keep their defaults.
    if (type == static_cast<int>(EScreenType::eGraphicCustom)) {
        now.width = record.m_XSize;
        now.height = record.m_YSize;
    }
    return true;
}

bool CProjectOperations::SetPanelProperties(const char* panel, const SPanelProperties& properties, CString& error)
{
    // A size of 0 x 0 means that the size is left as it is. As soon as one of the two is given,
    // both must be in range: for 640 x 0 the height is tested as 0 and not taken as unchanged.
    const bool sized = properties.width != 0 || properties.height != 0;
    if (sized && (properties.width < kMinDisplaySize || properties.width > kMaxDisplaySize ||
                  properties.height < kMinDisplaySize || properties.height > kMaxDisplaySize)) {
        error.Format("%d x %d is no display size: width and height are %d to %d pixels", properties.width,
                     properties.height, kMinDisplaySize, kMaxDisplaySize);
        return false;
    }
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec record;
        SOwnedRecords screens;
        if (!ReadPanelScreens(m_pDb, panel, record, screens, error))
            return false;
        // There are three cases: without setStart the starting screen is untouched, an empty name
        // clears it, and any other name must belong to a screen or group of the panel.
        if (properties.setStart) {
            if (properties.startingScreen.IsEmpty()) {
                record.m_csStartingScreen.Empty();
            } else if (const CKSScreenRec* start = FindScreen(screens, properties.startingScreen)) {
                // The spelling is taken from the screen's own record, which may differ from the
                // one the caller gave.
                record.m_csStartingScreen = start->m_TagName;
            } else {
                error = "the panel " + Quoted(record.m_TagName) + " has no screen " +
                        Quoted(properties.startingScreen);
                return false;
            }
        }
        if (sized) {
            // Only a custom graphic panel's display takes a size; the other models'
            // sizes are their hardware's.
            if (record.m_PanelType != static_cast<int>(EScreenType::eGraphicCustom)) {
                error.Format("the panel %s is of type %d, whose display size is its model's: only a custom graphic "
                             "panel (type %d) takes one",
                             Quoted(record.m_TagName).GetString(), record.m_PanelType, kLastPanelType);
                return false;
            }
            // The casts to WORD rely on the range check made before the transaction.
            record.m_XSize = static_cast<WORD>(properties.width);
            record.m_YSize = static_cast<WORD>(properties.height);
        }
        return Stored(KSDBWriteRecord(m_pDb, &record), error);
    });
}

// ---- devices ---------------------------------------------------------------------------

bool CProjectOperations::AddDevice(const SNewDevice& device, CString& error)
{
    // The driver checks the address before anything is written.
    SProtocolInfo protocol;
    const DriverPtr driver = LoadDriver(device.protocol, protocol, error);
    if (!driver)
        return false;
    // A negative model asks for the driver's own choice, which then goes through the same check as
    // a model the caller gave.
    int model = device.model < 0 ? driver->GetPLCModelIndex() : device.model;
    CStringArray models;
    // For a driver that lists three models, 1 to 3 are accepted and 0 is refused; for one that
    // lists none, only 0 is accepted.
    driver->EnumeratePLCModels(models);
    // Model 0 is a driver's "no model": the only one of a driver without models.
    const bool known = models.IsEmpty() ? model == 0 : model >= 1 && model <= models.GetSize();
    if (!known) {
        error.Format("the protocol %s has no model %d (its models are %s)", Quoted(protocol.m_strEntry).GetString(),
                     model, models.IsEmpty() ? "none" : ("1 to " + std::to_string(models.GetSize())).c_str());
        return false;
    }
    CString reason;
    // The model is passed along with the address, so it has to be settled before this call.
    if (!driver->ValidateDeviceAddress(device.address, reason, model)) {
        error.Format("the device address %s is refused by the driver of %s: %s", Quoted(device.address).GetString(),
                     Quoted(protocol.m_strEntry).GetString(), reason.GetString());
        return false;
    }
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec panel;
        // The name can be checked only now, because it must differ from those of the devices on
        // the panel as it stands in this transaction.
        if (!ReadPanel(m_pDb, device.panel, panel, error) || !CheckDeviceName(panel, device.name, error))
            return false;
        // A new port is added only to the panel in memory. If a later step fails, it disappears
        // with the record and nothing has been stored.
        CPortData* port = PortFor(panel, device, protocol, error);
        if (!port)
            return false;
        auto data = std::make_unique<CDeviceData>();
        data->m_DeviceName = device.name;
        data->m_DeviceAddress = device.address;
        data->m_DeviceType = static_cast<BYTE>(model);
        // The list takes over the device. Port and device both hang from the panel record, so the
        // one write below stores them together.
        port->m_Devices.AddTail(data.release());
        return Stored(KSDBWriteRecord(m_pDb, &panel), error);
    });
}

bool CProjectOperations::ListDevices(const char* panel, std::vector<SDeviceSummary>& devices, CString& error) const
{
    devices.clear();
    if (!m_pDb) {
        error = "no project is open";
        return false;
    }
    SOwnedRecords records;
    // A null or empty name asks for the devices of all panels; a given name must exist, or the
    // call fails.
    if (panel && *panel) {
        // The record is held by the smart pointer until it has been read, so a failed read frees
        // it; after that the list takes it over, and one loop serves both cases.
        auto record = std::make_unique<CKSPanelRec>();
        if (!ReadPanel(m_pDb, panel, *record, error))
            return false;
        records.AddTail(record.release());
    } else {
        const UINT code =
            KSDBReadRecords(m_pDb, records, RUNTIME_CLASS(CKSPanelRec), nullptr, "TagName", nullptr, nullptr);
        if (code != KSDB_OK && code != KSDB_NO_RECORD)
            return Stored(code, error);
    }
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        const auto* record = static_cast<const CKSPanelRec*>(records.GetNext(pos));
        for (INT_PTR p = 0; p < record->m_Ports.GetSize(); ++p) {
            const CPortData* port = record->GetPort(static_cast<int>(p));
            // GetDevice answers null past the last device, which ends the loop; a port without
            // devices adds no line. Ports are numbered from 1 in the result.
            for (int d = 0; const CDeviceData* device = port->GetDevice(d); ++d)
                devices.push_back({record->m_TagName, static_cast<int>(p + 1), port->m_Protocol.m_strEntry,
                                   device->m_DeviceName, device->m_DeviceAddress, device->m_DeviceType});
        }
    }
    return true;
}

bool CProjectOperations::PortProtocols(const char* panel, std::vector<CString>& protocols, CString& error) const
{
    protocols.clear();
    CKSPanelRec record;
    if (!ReadPanel(m_pDb, panel, record, error))
        return false;
    // The protocols come in port order, so entry 0 belongs to port 1. A port keeps its place in
    // the list even when another speaks the same protocol.
    for (INT_PTR p = 0; p < record.m_Ports.GetSize(); ++p)
        protocols.push_back(record.GetPort(static_cast<int>(p))->m_Protocol.m_strEntry);
    return true;
}

std::vector<SProtocolInfo> CProjectOperations::RegisteredProtocols()
{
    std::vector<SProtocolInfo> protocols;
    CAuTypedPtrList<CPtrList, SProtocolInfo*> list;
    // When the protocols cannot be enumerated the answer is an empty list, which the caller cannot
    // tell from a system where none is registered.
    if (!CKSRegAccess::EnumVantrelProtocols(list, 0))
        return protocols;
    // Each entry is copied, because the list and its pointers do not outlast this function.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        protocols.push_back(*list.GetNext(pos));
    return protocols;
}

bool CProjectOperations::ProtocolModels(const char* protocol, std::vector<CString>& models, int& firstChoice,
                                        CString& error)
{
    models.clear();
    SProtocolInfo info;
    const DriverPtr driver = LoadDriver(protocol, info, error);
    if (!driver)
        return false;
    CStringArray names;
    driver->EnumeratePLCModels(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        models.push_back(names[i]);
    // This is in the numbering that AddDevice uses, where models start at 1, and not an index into
    // the names, which start at 0.
    firstChoice = driver->GetPLCModelIndex();
    return true;
}

// ---- screens ---------------------------------------------------------------------------

LONG CProjectOperations::NextScreenNumber(const char* panel) const
{
    SOwnedRecords screens;
    CString error;
    // There is no way to report an error from here. Without a project, or when the read fails, the
    // answer is 1, the same as for a panel without screens; AddScreen makes its own checks when
    // the number is used.
    if (!m_pDb || !ReadScreens(m_pDb, panel, screens, error))
        return 1;
    // The search starts at 0, so an empty panel gives 1. Numbers 1, 2 and 7 give 8: gaps are not
    // filled. When the highest is already the largest LONG, 0 is returned, since adding 1 would
    // overflow.
    LONG highest = 0;
    for (POSITION pos = screens.GetHeadPosition(); pos;)
        highest = std::max(highest, static_cast<const CKSScreenRec*>(screens.GetNext(pos))->m_Order);
    // The number column holds a signed 32-bit value: after its highest there is none.
    return highest == std::numeric_limits<LONG>::max() ? 0 : highest + 1;
}

bool CProjectOperations::AddScreen(const char* panel, const char* name, LONG number, CString& error)
{
    if (!CheckName("screen", name, RUNTIME_CLASS(CKSScreenRec), error))
        return false;
    // Zero passes on purpose: it asks for the number after the panel's highest.
    if (number < 0) {
        error.Format("%ld is no screen number: numbers start at 1", static_cast<long>(number));
        return false;
    }
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec record;
        SOwnedRecords screens;
        if (!ReadPanelScreens(m_pDb, panel, record, screens, error))
            return false;
        // The new screen takes over the panel's type, so a panel whose type lies outside the known
        // range cannot be given one.
        if (record.m_PanelType < 0 || record.m_PanelType > kLastPanelType) {
            error = "the panel " + Quoted(record.m_TagName) + " has no panel type, so no kind of screen";
            return false;
        }
        if (const CKSScreenRec* same = FindScreen(screens, name)) {
            error = "the panel " + Quoted(record.m_TagName) + " has a screen " + Quoted(same->m_TagName) + " already";
            return false;
        }
        // One pass does both jobs: it finds the highest number for a screen that gets its number
        // here, and refuses a given number that a screen or group already has.
        LONG highest = 0;
        for (POSITION pos = screens.GetHeadPosition(); pos;) {
            const auto* screen = static_cast<const CKSScreenRec*>(screens.GetNext(pos));
            highest = std::max(highest, screen->m_Order);
            if (number != 0 && screen->m_Order == number) {
                error.Format("the screen %s of the panel %s has the number %ld already",
                             Quoted(screen->m_TagName).GetString(), Quoted(record.m_TagName).GetString(),
                             static_cast<long>(number));
                return false;
            }
        }
        // Only the automatic number can overflow. A caller who gives a free number can still add a
        // screen to such a panel.
        if (number == 0 && highest == std::numeric_limits<LONG>::max()) {
            error.Format("the panel %s has a screen numbered %ld, the highest number there is: give the new "
                         "screen a free number",
                         Quoted(record.m_TagName).GetString(), static_cast<long>(highest));
            return false;
        }
        // The panel type decides the kind: a graphic panel's screen stores the
        // graphic fields, a text panel's does not.
        CKSScreenRec screen;
        screen.m_TagName = name;
        screen.m_PanelName = record.m_TagName;
        screen.m_PanelType = record.m_PanelType;
        // With screens numbered 1 and 5, a number of 0 becomes 6, while a given 3 is used as it
        // is.
        screen.m_Order = number != 0 ? number : highest + 1;
        return Stored(KSDBWriteRecord(m_pDb, &screen), error);
    });
}

bool CProjectOperations::CanRenameScreen(const char* panel, const char* name, const char* newName,
                                         CString& error) const
{
    CKSPanelRec record;
    SOwnedRecords screens;
    // These are the checks RenameScreen makes, in the same order, but nothing is written and no
    // transaction is opened. RenameScreen reads the records and checks them again itself, as they
    // may have changed since this answer.
    return CheckName("screen", newName, RUNTIME_CLASS(CKSScreenRec), error) &&
           ReadPanelScreens(m_pDb, panel, record, screens, error) &&
           RenamedScreen(record, screens, name, newName, error) != nullptr;
}

bool CProjectOperations::RenameScreen(const char* panel, const char* name, const char* newName, CString& error)
{
    if (!CheckName("screen", newName, RUNTIME_CLASS(CKSScreenRec), error))
        return false;
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec record;
        SOwnedRecords screens, points;
        if (!ReadPanelScreens(m_pDb, panel, record, screens, error))
            return false;
        // The result points into screens, which keeps owning it; the loop below meets the same
        // object again.
        CKSScreenRec* screen = RenamedScreen(record, screens, name, newName, error);
        if (!screen || !ReadPoints(m_pDb, record.m_TagName, points, error))
            return false;
        // This has to be a copy: the screen's own name is replaced further down, and the points
        // and the panel are compared with the old name after that.
        const CString oldName = screen->m_TagName;
        // Every name of the screen in the panel's records follows it; a record that
        // named it is written back, within this transaction.
        bool renamed = false;
        // The visitor changes each matching reference in place and notes that it did so. The flag
        // is shared by all records, which is why renamedIn clears it before each one.
        const ScreenNameVisitor rename = [&](CString& reference, const CString&) {
            if (SameName(reference, oldName)) {
                reference = newName;
                renamed = true;
            }
        };
        // Visits one record and tells whether anything in it was changed, so that only the records
        // that named the screen are written back.
        const auto renamedIn = [&](auto& each, auto visit) {
            renamed = false;
            visit(each, rename);
            return renamed;
        };
        // The name is the key: the record goes under its old name and comes back
        // under the new one, with its number and objects (and its own keys renamed).
        if (!Stored(KSDBDeleteRecord(m_pDb, screen), error))
            return false;
        for (POSITION pos = screens.GetHeadPosition(); pos;) {
            auto* each = static_cast<CKSScreenRec*>(screens.GetNext(pos));
            // The order of the conditions matters. The visit comes first, so the renamed screen's
            // own references are changed as well, but its write is left out: it still carries the
            // old name here and would be stored under the key just deleted.
            if (renamedIn(*each, VisitScreen) && each != screen && !Stored(KSDBWriteRecord(m_pDb, each), error))
                return false;
        }
        // Set only after the loop has changed the screen's own references, so this single write
        // stores the new key and those references together.
        screen->m_TagName = newName;
        if (!Stored(KSDBWriteRecord(m_pDb, screen), error))
            return false;
        for (POSITION pos = points.GetHeadPosition(); pos;) {
            auto* point = static_cast<CKSPointRec*>(points.GetNext(pos));
            if (renamedIn(*point, VisitPoint) && !Stored(KSDBWriteRecord(m_pDb, point), error))
                return false;
        }
        // The panel is visited last and written only when its starting screen or one of its keys
        // named the screen. A failure here still undoes every write before it.
        return !renamedIn(record, VisitPanel) || Stored(KSDBWriteRecord(m_pDb, &record), error);
    });
}

bool CProjectOperations::ScreenUses(const char* panel, const char* name, std::vector<SScreenUse>& uses,
                                    CString& error) const
{
    uses.clear();
    CKSPanelRec record;
    SOwnedRecords screens, points;
    if (!ReadPanelScreens(m_pDb, panel, record, screens, error) || !ReadPoints(m_pDb, record.m_TagName, points, error))
        return false;
    using ERecord = SScreenUse::ERecord;
    CScreenUseList list(name, uses);
    // The panel comes first, then screens and groups, then points, each record visited once. That
    // keeps the uses of one record together, which DescribeScreenUses depends on.
    VisitPanel(record, list.For(ERecord::Panel, record.m_TagName));
    for (POSITION pos = screens.GetHeadPosition(); pos;) {
        auto* screen = static_cast<CKSScreenRec*>(screens.GetNext(pos));
        const bool group = screen->IsKindOf(RUNTIME_CLASS(CKSScreenGroupRec));
        // A screen's own keys going to itself go with it.
        if (!SameName(screen->m_TagName, name))
            VisitScreen(*screen, list.For(group ? ERecord::Group : ERecord::Screen, screen->m_TagName));
    }
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        auto* point = static_cast<CKSPointRec*>(points.GetNext(pos));
        VisitPoint(*point, list.For(ERecord::Point, point->m_TagName));
    }
    return true;
}

bool CProjectOperations::RemoveScreen(const char* panel, const char* name, CString& error, bool evenIfUsed)
{
    return InOneTransaction(m_pDb, error, [&] {
        CKSPanelRec record;
        if (!ReadPanel(m_pDb, panel, record, error))
            return false;
        // The uses are looked up inside the transaction, just before the delete they decide about.
        // The panel's starting screen counts as a use, so it too stops the removal unless
        // evenIfUsed is set.
        if (!evenIfUsed) {
            std::vector<SScreenUse> uses;
            if (!ScreenUses(record.m_TagName, name, uses, error))
                return false;
            if (!uses.empty()) {
                error = "the screen " + Quoted(name) + " is still used by " + DescribeScreenUses(uses);
                return false;
            }
        }
        // Panel and tag name are enough to identify the record for the delete, so it is not read
        // first.
        CKSScreenRec screen;
        screen.m_TagName = name;
        screen.m_PanelName = record.m_TagName;
        const UINT code = KSDBDeleteRecord(m_pDb, &screen);
        // Either code means that there was nothing to delete, which gets a plain message instead
        // of a database failure.
        if (code == KSDB_DELETE_NOT_FOUND || code == KSDB_READ_NOT_FOUND) {
            error = "the panel " + Quoted(record.m_TagName) + " has no screen " + Quoted(name);
            return false;
        }
        if (!Stored(code, error))
            return false;
        // Reached with a match only when evenIfUsed is set, as the check above refuses a starting
        // screen otherwise. Just this reference is cleared; keys, groups and events that name the
        // screen are left as they are.
        if (!record.m_csStartingScreen.IsEmpty() && SameName(record.m_csStartingScreen, name)) {
            record.m_csStartingScreen.Empty();
            return Stored(KSDBWriteRecord(m_pDb, &record), error);
        }
        return true;
    });
}

// ---- points ----------------------------------------------------------------------------

bool CProjectOperations::RemovePoint(const char* panel, const char* tag, CString& error)
{
    return InOneTransaction(m_pDb, error, [&] {
        // Panel and tag together are the key. The panel itself is not looked up, so an unknown
        // panel is reported as having no such point.
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = panel;
        // The point is read before it is deleted because IsSystem has to judge the stored record,
        // not one that holds only the key.
        const UINT code = KSDBReadRecord(m_pDb, &point);
        if (code == KSDB_READ_NOT_FOUND) {
            error = "the panel " + Quoted(panel) + " has no point " + Quoted(tag);
            return false;
        }
        if (!Stored(code, error))
            return false;
        if (point.IsSystem()) {
            error = Quoted(point.m_TagName) + " is a system point of the panel " + Quoted(panel) +
                    ": the panel's firmware keeps it, and every later point is numbered after it";
            return false;
        }
        return Stored(KSDBDeleteRecord(m_pDb, &point), error);
    });
}
