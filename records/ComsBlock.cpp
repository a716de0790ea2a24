// CPointInfo, CKSComsBlockRec, CKSItemBlock and CKSBlockRec: unit counts, adding and
// splitting, the packed block bodies, and the block record's table and archive.
#include "ComsBlock.h"

#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"
#include "comms/KSLocation.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/ProtocolInfo.h"
#include "screenobjects/OperationObj.h"
#include "toolmere/ObjectUtils.h"

#include <algorithm>
#include <memory>

// Points that lie close together in a device are gathered into blocks and written to a file in
// packed form. A point is first resolved through its driver by Setup, then given its offset and
// added to a block, which keeps the number of units to read. A block with too wide a gap is split
// before it is packed. CKSBlockRec is separate from this: it stores one attached object in an
// archive.
IMPLEMENT_DYNAMIC(CPointInfo, CKSObject)
IMPLEMENT_DYNCREATE(CKSComsBlockRec, CKSRecord)
IMPLEMENT_DYNCREATE(CKSItemBlock, CKSComsBlockRec)
IMPLEMENT_SERIAL(CKSBlockRec, CKSRecord, 1)

DWORD CKSComsBlockRec::m_Id = 0;
// The key list is static, as is the id above, so all item blocks share it.
CStringList CKSItemBlock::m_Keys;
STableInfo CKSBlockRec::m_TableInfo;

namespace {
// The constant exists for its initialiser, which registers the table during static initialisation.
const bool kComsBlockRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSBlockRec), &CKSBlockRec::SGetTableInfo, &CKSBlockRec::SetUpTableInfo);

constexpr size_t kPointMapBuckets = 2056;

bool CountsInBits(ProtocolBaseUnit unit)
{
    return unit == ProtocolBaseUnit::Bit || unit == ProtocolBaseUnit::PackedBit;
}
}  // namespace

// ---- CPointInfo -------------------------------------------------------------------

CPointInfo::CPointInfo()
    : m_pDriver(nullptr),
      m_dwRawLocation(0),
      m_dwDeviceNum(0xFFFFFFFF),
      m_dwPortNum(0xFFFFFFFF),
      m_dwStringLength(0),
      m_nModelIndex(0),
      m_eBaseUnit(ProtocolBaseUnit::Bit),
      m_eDataType(CKSPointRec::eBit),
      m_dwId(0),
      m_dwOffset(0)
{
}

// Copies what the block needs from the point and resolves its address. The result is true only if
// the driver converted the address: a missing driver, a failed conversion and an exception all
// give false. The offset is left at 0 and must be set before AddPoint if the point does not start
// the block.
bool CPointInfo::Setup(CKSPointRec* point, CProtocolInfo* driver, DWORD id)
{
    m_nModelIndex = point->m_ModelIndex;
    m_csAddress = point->m_Address;
    m_eDataType = point->m_DataType;
    m_dwDeviceNum = point->m_DeviceNum;
    m_dwPortNum = point->m_PortNum;
    m_dwStringLength = point->m_StringLength;
    m_dwId = id;
    m_pDriver = driver;
    m_dwOffset = 0;
    CKSLocation location;
    bool converted = false;
    try {
        if (driver) {
            // The model comes first, since a driver's tables can depend on it and the address is
            // looked up in them.
            driver->SetPLCModelIndex(m_nModelIndex);
            CString error;
            converted = driver->GetOffsetFromRemoteAddress(location, m_csTable, &m_csAddress, error);
            // The table name is an output of the conversion above, so the unit cannot be asked for
            // earlier.
            m_eBaseUnit = driver->GetProtocolBaseUnit(&m_csTable);
        }
    } catch (CException* e) {
        AfxMessageBox(e->GetErrorText(), MB_ICONEXCLAMATION);
        e->Delete();
        converted = false;
    }
    // This is also stored after a failure, so the value means something only when the result is
    // true.
    m_dwRawLocation = static_cast<DWORD>(location.GetRawLocation());
    return converted;
}

void CPointInfo::Pack(CKSRecord*, CFile& file, PackCallback, void*)
{
    // Order and widths form the packed format: DWORD id, WORD type, DWORD offset. The offset
    // counts units from the start of the block, not from the start of the device table.
    PackValue(file, m_dwId);
    PackValue(file, static_cast<WORD>(m_eDataType));
    PackValue(file, m_dwOffset);
    KSLogMessage(3, "Packed Point info ID %d, type %d, Offset %d, Address %s", static_cast<int>(m_dwId),
                 static_cast<int>(m_eDataType), static_cast<int>(m_dwOffset), m_csAddress.GetString());
}

// ---- CKSComsBlockRec --------------------------------------------------------------

CKSComsBlockRec::CKSComsBlockRec() : m_dwNumOfUnits(0), m_Type(SRecID::eComsBlock)
{
    m_PointMap.reserve(kPointMapBuckets);
}

// Gives the size in bits. Server Configured counts as a byte, and bits, packed bits and unknown
// units as 1. The result is never 0, so callers may divide by it.
int CKSComsBlockRec::GetBaseTypeSize(ProtocolBaseUnit unit)
{
    switch (unit) {
    case ProtocolBaseUnit::Nibble:
        return 4;
    case ProtocolBaseUnit::Byte:
    case ProtocolBaseUnit::ServerConfigured:
        return 8;
    case ProtocolBaseUnit::Word:
        return 16;
    case ProtocolBaseUnit::DoubleWord:
        return 32;
    case ProtocolBaseUnit::LongWord:
        return 64;
    default:
        return 1;
    }
}

// Also in bits. Text types fall to the default of 1, so CalculateNumberOfUnits deals with them
// before it gets here.
int CKSComsBlockRec::GetPointTypeSize(CKSPointRec::eData type)
{
    switch (type) {
    case CKSPointRec::e16Unsigned:
    case CKSPointRec::e16Signed:
        return 16;
    case CKSPointRec::e32Unsigned:
    case CKSPointRec::e32Signed:
    case CKSPointRec::eFloat:
        return 32;
    case CKSPointRec::e8Unsigned:
        return 8;
    default:
        return 1;
    }
}

DWORD CKSComsBlockRec::GetUnitsPerValue(CKSPointRec::eData type, ProtocolBaseUnit unit)
{
    // A 32-bit value on Word units takes 32 / 16 = 2. A 16-bit value on Double Word units would
    // give 16 / 32 = 0, and the lower bound makes that 1.
    return static_cast<DWORD>(std::max(1, GetPointTypeSize(type) / GetBaseTypeSize(unit)));
}

void CKSComsBlockRec::CalculateNumberOfUnits(CPointInfo* point)
{
    // Text lengths count characters, so on bit units each one takes 8 units: 10 characters make
    // 80.
    const DWORD bitFactor = CountsInBits(point->m_eBaseUnit) ? 8 : 1;
    if (point->m_eDataType == CKSPointRec::eText) {
        m_dwNumOfUnits = point->m_dwStringLength * bitFactor;
        return;
    }
    if (point->m_eDataType == CKSPointRec::ePackedText) {
        // Packed text puts as many characters into a unit as it has bytes: 10 characters on Word
        // units make 10 / 2 = 5. For bits and nibbles the division gives 0, and the bound of 1
        // prevents a division by zero below.
        const DWORD bytesPerUnit = static_cast<DWORD>(std::max(1, GetBaseTypeSize(point->m_eBaseUnit) / 8));
        m_dwNumOfUnits = point->m_dwStringLength / bytesPerUnit * bitFactor;
        return;
    }
    // The count is the highest end seen so far. A 32-bit point at offset 4 on Word units ends at 4
    // + 2 = 6, and a later point that ends lower does not shrink it.
    const DWORD end = point->m_dwOffset + GetUnitsPerValue(point->m_eDataType, point->m_eBaseUnit);
    m_dwNumOfUnits = std::max(m_dwNumOfUnits, end);
}

bool CKSComsBlockRec::AddPoint(CPointInfo* point)
{
    // A duplicate id is refused before anything changes, so list, map and unit count stay in step.
    // The block keeps the pointer itself, so the point must outlive its use here.
    if (m_PointMap.count(point->m_dwId))
        return false;
    CalculateNumberOfUnits(point);
    m_Points.AddTail(point);
    m_PointMap[point->m_dwId] = point;
    return true;
}

// Splits the block at the first gap wider than granularity and puts the points behind it into
// remaining. Points must be in ascending order of offset. With 16-bit points at Word offsets 0, 1
// and 10 and granularity 4, the gap is 10 - 2 = 8, so the block keeps 2 units and the last point
// moves out with offset 0. Later gaps are left for the block built from the remaining points.
void CKSComsBlockRec::AdjustAccordingToGranularity(WORD granularity, CPointInfoList& remaining)
{
    if (m_Points.GetCount() <= 1)
        return;
    POSITION pos = m_Points.GetHeadPosition();
    CPointInfo* previous = m_Points.GetNext(pos);
    while (pos) {
        const POSITION at = pos;
        CPointInfo* point = m_Points.GetNext(pos);
        const DWORD previousEnd = previous->m_dwOffset + GetUnitsPerValue(previous->m_eDataType, previous->m_eBaseUnit);
        // The first comparison guards the unsigned subtraction, which would wrap to a huge gap for
        // points that overlap.
        if (point->m_dwOffset > previousEnd && point->m_dwOffset - previousEnd > granularity) {
            // The calculation only ever raises the count for numeric points, so it must start from
            // 0 to shrink to the end of the last point kept.
            m_dwNumOfUnits = 0;
            CalculateNumberOfUnits(previous);
            const DWORD base = point->m_dwOffset;
            // Taking from the tail and adding at the head keeps the order of the moved points.
            // Each leaves the map as well, and its offset is made relative to the first one moved.
            while (m_Points.GetTailPosition() != nullptr) {
                const POSITION tail = m_Points.GetTailPosition();
                CPointInfo* moved = m_Points.RemoveTail();
                m_PointMap.erase(moved->m_dwId);
                moved->m_dwOffset -= base;
                remaining.AddHead(moved);
                if (tail == at)
                    break;
            }
            return;
        }
        previous = point;
    }
}

DWORD CKSComsBlockRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type)
{
    if (type != SRecID::eScreenBlock && type != SRecID::eScriptBlock)
        type = SRecID::eComsBlock;
    if (callback) {
        CStringList keys;
        SRecID id{type, m_Id};
        callback(this, nullptr, keys, id, context);
    }
    // The block must hold at least one point. Address, unit, device and port are written once from
    // the first, so all points in a block must agree on the last three.
    CPointInfo* first = m_Points.GetHead();
    CByteArray address;
    // Without a driver the address stays empty and is written with length 0, which keeps the
    // layout the same.
    if (first->m_pDriver)
        first->m_pDriver->CompressAddress(first->m_csAddress, address, first->m_nModelIndex);
    PackBytes(file, address.GetData(), static_cast<DWORD>(address.GetSize()));
    PackValue(file, static_cast<WORD>(first->m_eBaseUnit));
    PackValue(file, first->m_dwDeviceNum);
    PackValue(file, static_cast<WORD>(first->m_dwPortNum));
    PackValue(file, m_dwNumOfUnits);
    // The count precedes the points, so a reader knows how many entries follow.
    PackValue(file, static_cast<DWORD>(m_Points.GetCount()));
    for (POSITION pos = m_Points.GetHeadPosition(); pos;)
        m_Points.GetNext(pos)->Pack(this, file, callback, context);
    KSLogMessage(2,
                 ">>>>>> Packed Block type %d, SourceType %d, Start address %s, Port Num %d, Dev Num %d, Num of "
                 "elements %d, Num of points %d",
                 static_cast<int>(type), static_cast<int>(first->m_eBaseUnit), first->m_csAddress.GetString(),
                 static_cast<int>(first->m_dwPortNum), static_cast<int>(first->m_dwDeviceNum),
                 static_cast<int>(m_dwNumOfUnits), static_cast<int>(m_Points.GetCount()));
    return m_Id;
}

// ---- CKSItemBlock -----------------------------------------------------------------

DWORD CKSItemBlock::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type)
{
    // The item's own type overrides the argument, so a screen or script item gets its matching
    // block type whatever the caller passes.
    if (m_Type == SRecID::eScreen)
        type = SRecID::eScreenBlock;
    else if (m_Type == SRecID::eScript)
        type = SRecID::eScriptBlock;
    const DWORD result = CKSComsBlockRec::Pack(file, callback, context, type);
    SRecID item{m_Type, 0};
    if (callback)
        callback(this, nullptr, m_Keys, item, context);
    // The item id follows the complete block body. It is written after the callback has run, and
    // without a callback it is 0.
    PackValue(file, item.m_Id);
    return result;
}

// ---- CKSBlockRec ------------------------------------------------------------------

CKSBlockRec::CKSBlockRec(const char* name, CObject* object) : CKSRecord(name), m_pObject(object) {}

void CKSBlockRec::SetUpTableInfo()
{
    // The base call fills in the common fields and must come first, as the next line changes the
    // size of field 0.
    CKSRecord::SetUpTableInfo(m_TableInfo);
    m_TableInfo.m_Fields[0].m_lSize = 50;
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
}

// The previous object is handed back and not deleted, so the caller decides what becomes of it.
// Detach works the same way but keeps the name.
CObject* CKSBlockRec::Attach(const char* name, CObject* object)
{
    m_TagName = name;
    CObject* before = m_pObject;
    m_pObject = object;
    return before;
}

CObject* CKSBlockRec::Detach()
{
    CObject* before = m_pObject;
    m_pObject = nullptr;
    return before;
}

bool CKSBlockRec::CanHold(const CRuntimeClass* objectClass)
{
    // Schema 0xFFFF marks a class without serialisation, and without a create function an object
    // could be written but not made again on reading. A null class is refused too.
    return objectClass && objectClass->m_wSchema != 0xFFFF && objectClass->m_pfnCreateObject &&
           !objectClass->IsDerivedFrom(RUNTIME_CLASS(CKSRecord));
}

// The object goes with its class information (or the null tag) both ways, so a
// record reads back whatever was attached when it was stored. An object attached
// before loading takes the stored state when it is of the stored class.
//
// Which objects a block holds is its users' choice: any serialisable object of the
// class library (a CStringArray as well as an event), but no record, at the top or
// anywhere inside (in a collection): a block inside a block could nest without end,
// and a record's name lives in its key column, not in its archive, so a record
// inside would come back without it. What the read refuses, the write refuses
// first, so no record is stored that cannot be read back; the archive's bound on
// nesting holds both ways.
//
// The elements of the class library's collections belong to no one while they are
// read: whatever a read does not hand over (a copy whose state the attached object
// took, or a read that failed half-way) is freed with them.
void CKSBlockRec::Serialize(CArchive& ar)
{
    CKSRecord::Serialize(ar);
    if (ar.IsStoring()) {
        // This checks the attached object itself. Records deeper inside are caught by the refused
        // class set below while the archive writes.
        if (m_pObject && !CanHold(m_pObject->GetRuntimeClass()))
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        struct SRefused {
            CArchive& ar;
            const CRuntimeClass* before;
            // The destructor puts the previous refused class back even when the write throws, so
            // the archive does not go on refusing records for its next user.
            ~SRefused() { ar.RefuseClass(before); }
        } refused{ar, ar.RefuseClass(RUNTIME_CLASS(CKSRecord))};
        ar << static_cast<const CObject*>(m_pObject);
        return;
    }
    // Taken before the read, the mark limits the later clean-up to objects that this read created.
    const size_t mark = ar.GetLoadMark();
    try {
        std::unique_ptr<CObject> read(ar.ReadOwnedObject(RUNTIME_CLASS(CObject), RUNTIME_CLASS(CKSRecord)));
        // A stored null leaves an object that is already attached in place.
        if (!read)
            return;
        if (!CanHold(read->GetRuntimeClass()))
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        // With equal classes only the state is copied, so pointers others hold to the attached
        // object stay valid. With a different class the pointer itself is replaced.
        if (m_pObject && m_pObject->GetRuntimeClass() == read->GetRuntimeClass()) {
            AssignObjects(m_pObject, read.get());
            // The copy goes first, then the elements it pointed to, which a class library
            // collection does not delete itself.
            read.reset();
            ar.DeleteUntakenObjects(mark);
            return;
        }
        m_pObject = read.release();
    } catch (...) {
        // The object read so far has already been freed by leaving the try block, so only its
        // unclaimed parts remain to be deleted.
        ar.DeleteUntakenObjects(mark);
        throw;
    }
}
