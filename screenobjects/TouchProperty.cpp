// CWinPropTouch: archive and packed forms of the five slots, and the deep copy
// that gives every copied slot a key operation of its own.
#include "TouchProperty.h"

#include "toolmere/ObjectUtils.h"

#include <memory>

IMPLEMENT_SERIAL(CWinPropTouch, CWinElementProperty, 1)

namespace {
bool IsDriveCode(COperationObj::EOpCode code)
{
    switch (code) {
    case COperationObj::eDriveKnownPoint:
    case COperationObj::eDriveValue:
    case COperationObj::eIncrement:
    case COperationObj::eDecrement:
    case COperationObj::eToggle:
    case COperationObj::eContinuousDrive:
        return true;
    default:
        return false;
    }
}

// The class a copied key operation is made as: that of the code's family.
COperationObj::EOpCode CopyClassCode(COperationObj::EOpCode code)
{
    using Op = COperationObj;
    switch (code) {
    case Op::eDriveOut:
    case Op::eDisabled:
    case Op::eCloseSoftware:
    case Op::eShutDown:
    case Op::eTransferMode:
        return Op::eDriveOut;
    case Op::eDriveValue:
    case Op::eIncrement:
    case Op::eDecrement:
    case Op::eContinuousDrive:
        return Op::eDriveValue;
    case Op::eDriveKnownPoint:
    case Op::eToggle:
    case Op::eGotoScreen:
    case Op::eRunScript:
    case Op::eRecipeActivate:
    case Op::eApplicationLoad:
    case Op::eApplicationActivate:
        return code;
    default:
        return Op::eFirstWithoutClass;
    }
}

// The operation that a touch-item copy gave the slot, replaced by one made as
// its code's class; kept when the code has no class of its own.
CFunctionKey* CopyOfKeyOperation(CFunctionKey* source)
{
    const COperationObj::EOpCode classCode = CopyClassCode(source->m_eOpCode);
    if (classCode == COperationObj::eFirstWithoutClass)
        return nullptr;
    std::unique_ptr<COperationObj> copy(COperationObj::CreateOperationObj(classCode));
    if (!copy->IsKindOf(RUNTIME_CLASS(CFunctionKey)) || !AssignObjects(copy.get(), source))
        return nullptr;
    return static_cast<CFunctionKey*>(copy.release());
}
}  // namespace

CWinPropTouch::CWinPropTouch() : CWinElementProperty(EPropType::Touch), m_SlotValues{}, m_bBusy(false)
{
    SetCurrentVersion(2);
}

CWinPropTouch::CWinPropTouch(const CWinPropTouch& other) : CWinPropTouch() { *this = other; }

CWinPropTouch& CWinPropTouch::operator=(const CWinPropTouch& other)
{
    if (this == &other)
        return *this;
    CWinElementProperty::operator=(other);
    m_bBusy = other.m_bBusy;
    for (int slot = 0; slot < kSlots; ++slot) {
        m_SlotValues[slot] = other.m_SlotValues[slot];
        delete m_TouchItems[slot].m_pKeyOperation;
        m_TouchItems[slot].m_pKeyOperation = nullptr;
        if (other.IsSlotFilled(slot))
            CopySlot(slot, other.m_TouchItems[slot]);
    }
    return *this;
}

void CWinPropTouch::CopySlot(int slot, const CTouchObjData& source)
{
    CTouchObjData& target = m_TouchItems[slot];
    // The item copy goes through the archive, so it already holds an operation
    // of its own; a copy made as the code's class takes its place. The item keeps
    // the source item's own operation code: a copy is exact, so a sheet closed
    // without a change leaves the object's archived bytes as they were.
    AssignObjects(&target, const_cast<CTouchObjData*>(&source));
    CFunctionKey* operation = CopyOfKeyOperation(source.m_pKeyOperation);
    if (!operation)
        return;
    delete target.m_pKeyOperation;
    target.m_pKeyOperation = operation;
}

bool CWinPropTouch::IsSlotFilled(int slot) const
{
    return slot >= 0 && slot < kSlots && m_TouchItems[slot].m_pKeyOperation != nullptr;
}

void CWinPropTouch::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    const int slots = ar.IsLoading() && GetLoadedVersion() < 2 ? 1 : kSlots;
    for (int slot = 0; slot < slots; ++slot)
        m_TouchItems[slot].Serialize(ar);
}

void CWinPropTouch::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    m_bUsed = false;
    for (int slot = 0; slot < kSlots; ++slot)
        m_bUsed = m_bUsed || IsSlotFilled(slot);
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    for (CTouchObjData& item : m_TouchItems) {
        if (!item.m_pKeyOperation) {
            PackValue<BYTE>(file, 0);
            continue;
        }
        PackValue<BYTE>(file, 1);
        item.m_pKeyOperation->Pack(owner, file, callback, context);
    }
}

bool CWinPropTouch::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    for (CTouchObjData& item : m_TouchItems) {
        if (UnPackValue<BYTE>(file) != 1)
            continue;
        // A code that is not a key operation is stepped over by its length: the
        // slot cannot hold it.
        bool unpacked = false;
        std::unique_ptr<COperationObj> operation =
            COperationObj::UnPackOperationObj(owner, file, callback, context, unpacked, RUNTIME_CLASS(CFunctionKey));
        if (!operation->IsKindOf(RUNTIME_CLASS(CFunctionKey)))
            continue;
        delete item.m_pKeyOperation;
        item.m_pKeyOperation = static_cast<CFunctionKey*>(operation.release());
    }
    return true;
}

void CWinPropTouch::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    for (CTouchObjData& item : m_TouchItems)
        item.DumpData(lines);
}

CFNDriveKnownPoint* CWinPropTouch::DriveOperation(int slot) const
{
    if (!IsSlotFilled(slot))
        return nullptr;
    CFunctionKey* operation = m_TouchItems[slot].m_pKeyOperation;
    if (!IsDriveCode(operation->m_eOpCode))
        return nullptr;
    return dynamic_cast<CFNDriveKnownPoint*>(operation);
}

void CWinPropTouch::GetPointTag(CString* tag, int slot)
{
    if (!tag || !IsSlotFilled(slot))
        return;
    CFNDriveKnownPoint* drive = DriveOperation(slot);
    *tag = drive ? drive->m_strPointTag : CString();
}

void CWinPropTouch::SetPointTag(CString* tag, int slot)
{
    CFNDriveKnownPoint* drive = DriveOperation(slot);
    if (tag && drive)
        drive->m_strPointTag = *tag;
}
