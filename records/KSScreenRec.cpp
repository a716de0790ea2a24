// CKSScreenRec and CKSScreenGroupRec: their table (TagName, PanelName, Order),
// archive forms, packed forms and dump lines.
#include "KSScreenRec.h"

#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"
#include "include/PanelInfo.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenObjectStrings.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Turns a screen, and a screen group with its child list, into three forms: key columns for the
// table, an archive stream and a packed body, the last also read back here. Each reader must take
// the same fields in the same order as its writer, because neither stream labels its values. Which
// fields those are depends on m_PanelType, through IsGraphicScreen, and in archives also on the
// loaded version. The group runs the screen's code first and then adds its children, so its data
// begins like a plain screen's.
IMPLEMENT_SERIAL(CKSScreenRec, CKSPanelBasedRec, 1)
IMPLEMENT_SERIAL(CKSScreenGroupRec, CKSScreenRec, 1)

STableInfo CKSScreenRec::m_TableInfo;

namespace {
// The group passes no set-up function because it shares the screen's m_TableInfo. The && keeps the
// order: the group is registered only once the screen's own registration has returned true.
const bool kScreenRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSScreenRec), &CKSScreenRec::SGetTableInfo, &CKSScreenRec::SetUpTableInfo) &&
    KSRegisterRecordTable(RUNTIME_CLASS(CKSScreenGroupRec), &CKSScreenRec::SGetTableInfo, nullptr);

// Must match the place SetUpTableInfo gives Order: after TagName (0) and PanelName (1).
constexpr int kOrderColumn = 2;

// IsKindOf also accepts derived classes, so a class derived from either bitmap type is packed in
// the bitmap pass too.
bool IsBitmapItem(const COperationObj* object)
{
    return object->IsKindOf(RUNTIME_CLASS(CStaticBitmapObjData)) ||
           object->IsKindOf(RUNTIME_CLASS(CDynamicBitmapObjData));
}

bool IsTouchOrBox(const COperationObj* object)
{
    return object->IsKindOf(RUNTIME_CLASS(CTouchObjData)) || object->IsKindOf(RUNTIME_CLASS(CBoxShapeObjData));
}

bool IsTagItem(const COperationObj* object) { return object->IsKindOf(RUNTIME_CLASS(CTagObjData)); }

// The point displays in reading order: row by row from the top, left to right
// within a row. The larger character panels group rows of 8 pixels.
std::vector<CTagObjData*> TagItemsInReadingOrder(const COperationList& objects, int panelType)
{
    std::vector<CTagObjData*> tags;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        COperationObj* object = objects.GetNext(pos);
        if (IsTagItem(object))
            tags.push_back(static_cast<CTagObjData*>(object));
    }
    // Clearing the low three bits rounds y down to a multiple of 8. With panel type 4, tags at
    // (40,17) and (8,22) both get row 16, so the one at x 8 comes first; with type 3 the rows stay
    // 17 and 22 and the one at x 40 leads.
    const auto row = [panelType](const CTagObjData* tag) -> int {
        return panelType >= 4 ? (tag->m_wY & ~7) : tag->m_wY;
    };
    // Sorting by x first and by row second works only because the second sort is stable: tags of
    // equal row keep their left-to-right order, and tags at the same place keep their list order.
    std::stable_sort(tags.begin(), tags.end(), [](const CTagObjData* a, const CTagObjData* b) {
        return a->m_wX < b->m_wX;
    });
    std::stable_sort(tags.begin(), tags.end(),
                     [&row](const CTagObjData* a, const CTagObjData* b) { return row(a) < row(b); });
    return tags;
}

// Accepts the listed integer kinds and text; text that doesn't start with a number gives 0, as
// does any other kind, an empty or null column among them.
LONG VariantToLong(const COleVariant& value)
{
    switch (value.vt) {
    case VT_I2:
        return value.iVal;
    case VT_I4:
    case VT_INT:
        return value.lVal;
    case VT_UI1:
        return value.bVal;
    case VT_BSTR:
        return std::atol(value.GetText());
    default:
        return 0;
    }
}
}  // namespace

// ---- CKSScreenRec -----------------------------------------------------------------

CKSScreenRec::CKSScreenRec()
    : m_Objects(10), m_ScreenSecurity(0), m_BackgroundColour(0), m_PosX(0), m_PosY(0), m_Order(0)
{
    // Version 5 goes with the version tests in Serialize: a new archived field needs a higher
    // number here and a test of its own there.
    SetCurrentVersion(5);
    AddKeyField();
}

void CKSScreenRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
    AddField(m_TableInfo, "Order", IDS_ORDER, dbLong, 4, 0);
}

// Direction 0 copies the member into the key column; any other value copies the column back into
// the member.
void CKSScreenRec::UpdateKeyFields(int direction)
{
    CKSPanelBasedRec::UpdateKeyFields(direction);
    if (direction == 0) {
        m_FieldValues[kOrderColumn] = COleVariant(m_Order, VT_I4);
        return;
    }
    m_Order = VariantToLong(m_FieldValues[kOrderColumn]);
}

bool CKSScreenRec::IsGraphicScreen() const { return IsGraphicScreenType(static_cast<EScreenType>(m_PanelType)); }

bool CKSScreenRec::HasFunctionKeys() const
{
    for (POSITION pos = m_Objects.GetHeadPosition(); pos;) {
        if (m_Objects.GetNext(pos)->IsKindOf(RUNTIME_CLASS(CFunctionKey)))
            return true;
    }
    return false;
}

void CKSScreenRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_ScreenSecurity;
        if (IsGraphicScreen())
            ar << m_BackgroundColour << m_PosX << m_PosY;
    } else {
        ar >> m_ScreenSecurity;
        // Archives below version 4 hold none of the three graphic values and version 4 holds only
        // the colour. Values that are absent leave their members as they were.
        if (IsGraphicScreen() && GetLoadedVersion() >= 4)
            ar >> m_BackgroundColour;
        if (IsGraphicScreen() && GetLoadedVersion() >= 5)
            ar >> m_PosX >> m_PosY;
    }
    SerializeOwnedList(ar, m_Objects, RUNTIME_CLASS(COperationObj));
}

DWORD CKSScreenRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type)
{
    // Any type but eScreenGroup becomes eScreen. This matters because CPackedFile::AddRec passes
    // ePoint whatever the record is.
    const DWORD id =
        CKSPanelBasedRec::Pack(file, callback, context, type == SRecID::eScreenGroup ? type : SRecID::eScreen);
    PackValue(file, m_ScreenSecurity);
    if (IsGraphicScreen()) {
        PackValue(file, m_BackgroundColour);
        PackValue(file, m_PosX);
        PackValue(file, m_PosY);
    }
    // This counts the whole list, while the objects follow in four separate passes. The passes
    // must together write each object exactly once, or UnPack would read too many or too few.
    PackValue(file, static_cast<DWORD>(m_Objects.GetCount()));

    const auto packWhere = [&](auto&& wanted) {
        for (POSITION pos = m_Objects.GetHeadPosition(); pos;) {
            COperationObj* object = m_Objects.GetNext(pos);
            if (wanted(object))
                object->Pack(this, file, callback, context);
        }
    };
    packWhere(IsBitmapItem);
    packWhere([](const COperationObj* object) {
        return !IsBitmapItem(object) && !IsTouchOrBox(object) && !IsTagItem(object);
    });
    for (CTagObjData* tag : TagItemsInReadingOrder(m_Objects, m_PanelType))
        tag->Pack(this, file, callback, context);
    packWhere(IsTouchOrBox);
    return id;
}

void CKSScreenRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    // Emptied before anything is read, so a record used again doesn't keep old objects, even when
    // the read throws.
    m_Objects.RemoveAll();
    CKSPanelBasedRec::UnPack(file, callback, context);
    m_ScreenSecurity = UnPackValue<DWORD>(file);
    // Nothing in the body tells whether these 12 bytes are present, so m_PanelType must already be
    // right here. CPackedFile::PrepareRecord fills it in beforehand when it is still -1.
    if (IsGraphicScreen()) {
        m_BackgroundColour = UnPackValue<DWORD>(file);
        m_PosX = UnPackValue<DWORD>(file);
        m_PosY = UnPackValue<DWORD>(file);
    }
    // Every object takes at least its code and length, so a damaged count ends at
    // the end of the data.
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        bool unpacked = false;
        std::unique_ptr<COperationObj> object =
            COperationObj::UnPackOperationObj(this, file, callback, context, unpacked);
        // Only an object that read itself passes to the list, which then owns it; otherwise the
        // unique_ptr frees it. The list ends up in packed order, not the editing order it had
        // before packing.
        if (unpacked)
            m_Objects.AddTail(object.release());
    }
}

void CKSScreenRec::DumpData(CStringArray& lines)
{
    CKSPanelBasedRec::DumpData(lines);
    CString line;
    line.Format("Security='%X'", static_cast<unsigned>(m_ScreenSecurity));
    lines.Add(line);
    line.Format("Num of Screen Obj='%d'", static_cast<int>(m_Objects.GetCount()));
    lines.Add(line);
    for (POSITION pos = m_Objects.GetHeadPosition(); pos;)
        m_Objects.GetNext(pos)->DumpData(lines);
}

// ---- CKSScreenGroupRec ------------------------------------------------------------

CKSScreenGroupRec::CKSScreenGroupRec() : m_ChildScreens(10) {}

void CKSScreenGroupRec::Serialize(CArchive& ar)
{
    CKSScreenRec::Serialize(ar);
    // Loading a CStringList appends to what it holds, so old names must go first.
    if (!ar.IsStoring())
        m_ChildScreens.RemoveAll();
    m_ChildScreens.Serialize(ar);
}

// The type argument is ignored: a group always announces itself as eScreenGroup, which
// CKSScreenRec::Pack lets through.
DWORD CKSScreenGroupRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    const DWORD id = CKSScreenRec::Pack(file, callback, context, SRecID::eScreenGroup);
    PackValue(file, static_cast<DWORD>(m_ChildScreens.GetCount()));
    const CString format = ScreenObjectText(IDS_CHILD_SCREEN);
    for (POSITION pos = m_ChildScreens.GetHeadPosition(); pos;) {
        const CString& child = m_ChildScreens.GetNext(pos);
        CString caption;
        caption.Format(format, child.GetString());
        PackOperationRef(child, SRecID::eScreen, caption, this, file, callback, context);
    }
    return id;
}

void CKSScreenGroupRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    m_ChildScreens.RemoveAll();
    CKSScreenRec::UnPack(file, callback, context);
    const CString format = ScreenObjectText(IDS_CHILD_SCREEN);
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        // The reference is read even without a callback, since the bytes must be used up:
        // CPackedFile rejects a record whose reader stops short of its frame's end.
        SRecID id = ReadRecID(file);
        if (!callback)
            continue;
        // The packed form holds the child's number, not its name, so the caption shows the number,
        // such as 12, where Pack showed the name. The callback supplies the name as the first key;
        // if it adds none, the child is skipped and later ones move up.
        CString number, caption;
        number.Format("%d", static_cast<int>(id.m_Id));
        caption.Format(format, number.GetString());
        CStringList keys;
        callback(this, caption.GetString(), keys, id, context);
        if (!keys.IsEmpty())
            m_ChildScreens.AddTail(keys.GetHead());
    }
}
