// Boxes, bar graphs and touch areas: archive forms, packed forms, and the
// conversion of old archives' touch rectangles from character cells to touch units.
#include "ShapeItems.h"

#include "ScreenObjectStrings.h"

IMPLEMENT_SERIAL(CBoxShapeObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CGraphShapeObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CTouchObjData, CGDIObjData, 1)

namespace {
// The factory's defaults: an empty rectangle, no key operation.
bool RegisterShapeItems()
{
    using Op = COperationObj;
    Op::RegisterOperationClass(Op::eBoxShape, [](Op::EOpCode) -> Op* { return new CBoxShapeObjData; });
    Op::RegisterOperationClass(Op::eGraphShape, [](Op::EOpCode) -> Op* { return new CGraphShapeObjData; });
    Op::RegisterOperationClass(Op::eTouch, [](Op::EOpCode) -> Op* { return new CTouchObjData; });
    return true;
}
const bool kShapeItemsRegistered = RegisterShapeItems();

// The bytes a touch area packs after the length word before its key operation:
// X, Y, right, bottom, and the border style where the panel writes it.
constexpr DWORD kTouchFieldsWithoutBorder = 8;
}  // namespace

// ---- CRectObjData -----------------------------------------------------------------

CRectObjData::CRectObjData(CRect rect, EOpCode code)
    : CGDIObjData(code, static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)),
      m_wRight(static_cast<WORD>(rect.right)),
      m_wBottom(static_cast<WORD>(rect.bottom))
{
}

void CRectObjData::PackCorner(CFile& file) const
{
    PackValue(file, m_wRight);
    PackValue(file, m_wBottom);
}

void CRectObjData::UnPackCorner(CFile& file)
{
    m_wRight = UnPackValue<WORD>(file);
    m_wBottom = UnPackValue<WORD>(file);
}

void CRectObjData::SerializeCorner(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wRight << m_wBottom;
    else
        ar >> m_wRight >> m_wBottom;
}

// ---- CBoxShapeObjData -------------------------------------------------------------

CBoxShapeObjData::CBoxShapeObjData(CRect rect, EOpCode code)
    : CRectObjData(rect, code),
      m_byPenSize(1),
      m_byFillStyle(0)
{
    SetCurrentVersion(2);
}

void CBoxShapeObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    // The archive keeps fill style before pen size; the packed form the reverse.
    SerializeCorner(ar);
    if (ar.IsStoring()) {
        ar << m_byFillStyle << m_byPenSize;
        return;
    }
    if (GetLoadedVersion() >= 2)
        ar >> m_byFillStyle >> m_byPenSize;
}

void CBoxShapeObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackCorner(file);
    PackValue(file, m_byPenSize);
    PackValue(file, m_byFillStyle);
    FillInLength(file);
}

bool CBoxShapeObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    UnPackCorner(file);
    m_byPenSize = UnPackValue<BYTE>(file);
    m_byFillStyle = UnPackValue<BYTE>(file);
    return true;
}

// ---- CGraphShapeObjData -----------------------------------------------------------

CGraphShapeObjData::CGraphShapeObjData(CRect rect, EOpCode code)
    : CRectObjData(rect, code),
      m_byBarType(0),
      m_byShowBorder(0)
{
}

void CGraphShapeObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    SerializeCorner(ar);
    if (ar.IsStoring())
        ar << m_byBarType << m_byShowBorder << m_strPointTag;
    else
        ar >> m_byBarType >> m_byShowBorder >> m_strPointTag;
}

void CGraphShapeObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackCorner(file);
    PackValue(file, m_byBarType);
    PackValue(file, m_byShowBorder);
    PackOperationRef(m_strPointTag, SRecID::ePoint, ScreenObjectText(IDS_BARGRAPH), owner, file, callback, context);
    FillInLength(file);
}

bool CGraphShapeObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    UnPackCorner(file);
    m_byBarType = UnPackValue<BYTE>(file);
    m_byShowBorder = UnPackValue<BYTE>(file);
    m_strPointTag.Empty();
    UnPackOperationRef(m_strPointTag, IDS_BARGRAPH, 0, owner, file, callback, context);
    return true;
}

// ---- CTouchObjData ----------------------------------------------------------------

CTouchObjData::CTouchObjData(CRect rect, CFunctionKey* keyOperation, BYTE borderStyle, EOpCode code)
    : CRectObjData(rect, code),
      m_pKeyOperation(keyOperation),
      m_byBorderStyle(borderStyle)
{
    SetCurrentVersion(3);
}

CTouchObjData::~CTouchObjData() { delete m_pKeyOperation; }

void CTouchObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    SerializeCorner(ar);
    if (ar.IsStoring()) {
        ar << m_byBorderStyle << static_cast<const CObject*>(m_pKeyOperation);
        return;
    }
    if (GetLoadedVersion() < 2)
        ConvertCellsToTouchUnits();
    if (GetLoadedVersion() >= 3)
        ar >> m_byBorderStyle;
    CObject* operation = ar.ReadOwnedObject(RUNTIME_CLASS(CFunctionKey));
    delete m_pKeyOperation;
    m_pKeyOperation = static_cast<CFunctionKey*>(operation);
}

void CTouchObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    PackCorner(file);
    PackValue(file, m_byBorderStyle);
    if (m_pKeyOperation)
        m_pKeyOperation->Pack(owner, file, callback, context);
    FillInLength(file);
}

bool CTouchObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    UnPackCorner(file);
    DWORD fields = kTouchFieldsWithoutBorder;
    if (CKSPanelBasedRec::m_dwPanelVersion > 12) {
        m_byBorderStyle = UnPackValue<BYTE>(file);
        ++fields;
    }
    // The rectangle stays in the touch units it was packed in: the record holds
    // touch units (archives from version 2 on), so what is read back packs again
    // as it was sent.
    delete m_pKeyOperation;
    m_pKeyOperation = nullptr;
    // A touch area without an operation is packed without one: its length then
    // covers its own fields only.
    if (m_dwLength != 0 && m_dwLength <= fields)
        return true;
    bool unpacked = false;
    std::unique_ptr<COperationObj> operation =
        UnPackOperationObj(owner, file, callback, context, unpacked, RUNTIME_CLASS(CFunctionKey));
    if (operation->IsKindOf(RUNTIME_CLASS(CFunctionKey)))
        m_pKeyOperation = static_cast<CFunctionKey*>(operation.release());
    return true;
}

void CTouchObjData::ConvertCellsToTouchUnits()
{
    constexpr double rowHeight = 64.0 / 3.0;
    m_wX = static_cast<WORD>(m_wX * 40);
    m_wY = static_cast<WORD>(static_cast<int>(m_wY * rowHeight));
    m_wRight = static_cast<WORD>(m_wRight * 40 + 39);
    m_wBottom = static_cast<WORD>(static_cast<int>((m_wBottom + 1) * rowHeight) - 1);
}
