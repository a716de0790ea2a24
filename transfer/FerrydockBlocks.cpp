// Cutting a panel's points into the communication blocks it polls.
#include "Ferrydock.h"

#include "FerrydockPaths.h"
#include "TransferStrings.h"
#include "database/KSDB.h"
#include "database/KSDBSet.h"
#include "records/KSEvent.h"
#include "database/KSPackable.h"
#include "records/KSPanelRec.h"
#include "larkpost/KSLog.h"
#include "registry/KSRegAccess.h"
#include "records/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"
#include "protocolinfo/ProtocolInfo.h"
#include "protocolinfo/TableDefinition.h"

namespace {

// Level passed with each KSLogMessage call in this file, so the progress arithmetic of the passes
// shows up under one log level.
constexpr int kBlockLogLevel = 31;

// Takes the point at `position` out of the list without deleting it.
CPointInfo* Detach(CPointInfoList& list, POSITION position)
{
    // The pointer has to be read before the removal, because the position is no longer valid once
    // its node is gone.
    CPointInfo* point = list.GetAt(position);
    // Naming the MFC base class picks its plain RemoveAt, which unlinks the node and leaves the
    // object alive. The caller owns the point from here on.
    list.CTypedPtrList<CObList, CPointInfo*>::RemoveAt(position);
    return point;
}

// Length of a point in base units of its table, rounded down but at least 1. A type size of 32
// over a base size of 16 gives 2; 1 over 16 gives 0 and is raised to 1. A base size of zero or
// less also ends up as 1, which avoids the division.
LONGLONG UnitsOf(const CPointInfo& point)
{
    const int baseBits = CKSComsBlockRec::GetBaseTypeSize(point.m_eBaseUnit);
    const int typeBits = CKSComsBlockRec::GetPointTypeSize(point.m_eDataType);
    const LONGLONG units = baseBits > 0 ? typeBits / baseBits : 0;
    return units < 1 ? 1 : units;
}

}  // namespace

// The table owns its drivers. Slots can be null because Set fills the gaps with nullptr when it
// grows the vector. Points keep plain pointers to these drivers, so the table has to outlive the
// lists and blocks built with it.
CBlockDrivers::~CBlockDrivers()
{
    for (CProtocolInfo* driver : m_Drivers)
        if (driver)
            DeleteProtocolInfo(driver);
}

// The protocol number is the index. Null means either that the number lies beyond the table or
// that no driver was stored for it; callers can't tell the two apart.
CProtocolInfo* CBlockDrivers::Get(DWORD protocol) const
{
    return protocol < m_Drivers.size() ? m_Drivers[protocol] : nullptr;
}

// Takes ownership of the driver. Storing protocol 5 in an empty table grows it to six slots, with
// 0 to 4 left null. A driver already in the slot is deleted first, so pointers to it obtained
// earlier through Get become invalid.
void CBlockDrivers::Set(DWORD protocol, CProtocolInfo* driver)
{
    if (protocol >= m_Drivers.size())
        m_Drivers.resize(protocol + 1, nullptr);
    if (m_Drivers[protocol])
        DeleteProtocolInfo(m_Drivers[protocol]);
    m_Drivers[protocol] = driver;
}

// Resolves the point's device to port, device number and protocol, then files a CPointInfo in the
// list by address. A point whose device the panel can't resolve, or whose Setup fails, is left out
// without a status, so the caller's list may grow by less than the number of calls.
void CFerrydock::AddPoint(CKSPointRec& point, CPointInfoList& list, CBlockDrivers& drivers, DWORD pointNumber)
{
    WORD port = 0;
    DWORD device = 0;
    int model = 0;
    SProtocolInfo protocol;
    CProtocolInfo* driver = nullptr;
    if (!m_pPanel || !m_pPanel->GetProtocolInfo(port, device, model, protocol, point.m_DeviceName, driver))
        return;
    // A driver is built from the registry once per protocol and shared by later points. When the
    // registry read fails the slot stays empty, so the next point on that protocol tries again and
    // reports again.
    if (!drivers.Get(protocol.m_dwProtocol)) {
        SProtocolInfo registered;
        if (CKSRegAccess::ReadProtocolInfo(protocol.m_strEntry, registered, 0))
            drivers.Set(protocol.m_dwProtocol, CProtocolInfo::CreateProtocolInfo(registered));
        else
            ReportProgress(mtSevereError, static_cast<UINT>(IDS_PROTOCOL_MISSING),
                           static_cast<const char*>(protocol.m_strName));
    }
    // A driver handed over by the panel wins over the shared one. The result can still be null if
    // neither exists; CreateBlock then works with a maximum block size of 0.
    if (!driver)
        driver = drivers.Get(protocol.m_dwProtocol);
    // The smart pointer holds the new object until InsertPoint detaches it into the list.
    CAutoObjPtr<CPointInfo> info(new CPointInfo);
    if (!info->Setup(&point, driver, pointNumber))
        return;
    // IsBlockable compares these two numbers, so they have to be in place before the point reaches
    // CreateBlock.
    info->m_dwPortNum = port;
    info->m_dwDeviceNum = device;
    InsertPoint(list, info);
}

// True for an always-polled point with exactly one event that has exactly one action, of type
// ePollOnce. A second event or action makes it an ordinary always-polled point. The two collecting
// passes use this test in opposite senses, so a point lands in one of them at most.
bool CFerrydock::IsPollOncePoint(const CKSPointRec& point)
{
    if (!point.m_PollAlways || point.m_Events.GetSize() != 1)
        return false;
    const CKSEvent* event = point.m_Events.GetAt(0);
    return event->m_Actions.GetSize() == 1 && event->m_Actions.GetAt(0)->m_Type == CAction::ePollOnce;
}

// Runs the visitor over the set in record order. Running out of records is the normal end and
// becomes KSDB_OK; other failures go back to the caller. The stop flag is tested before each read,
// so a visitor that sets it through its own reference ends the walk after the current record, also
// with KSDB_OK.
template <class Visit>
UINT CFerrydock::WalkPoints(bool& stop, CKSDBSet& points, Visit visit)
{
    bool first = true;
    while (!stop) {
        CKSPointRec point;
        const UINT status = first ? points.GetFirstRec(&point) : points.GetNextRec(&point);
        first = false;
        if (status == KSDB_NO_RECORD)
            return KSDB_OK;
        if (status != KSDB_OK)
            return status;
        // Point numbers count from 1 while set positions count from 0: the record at position 0 is
        // point 1. The screen and script lookups add 1 in the same way, so a point has the same
        // number in each pass.
        visit(point, static_cast<DWORD>(points.GetCurrentPos() + 1));
    }
    return KSDB_OK;
}

UINT CFerrydock::CopyReadOncePoints(bool& stop, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers)
{
    return WalkPoints(stop, points, [&](CKSPointRec& point, DWORD number) {
        if (IsPollOncePoint(point))
            AddPoint(point, list, drivers, number);
    });
}

UINT CFerrydock::CopyAlwaysPollPoints(bool& stop, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers)
{
    return WalkPoints(stop, points, [&](CKSPointRec& point, DWORD number) {
        if (point.m_PollAlways && !IsPollOncePoint(point))
            AddPoint(point, list, drivers, number);
        // Steps for each record read, whether or not it was collected, so progress follows the
        // size of the set. The callback's answer becomes the stop flag that WalkPoints tests next.
        stop = StepProgress();
    });
}

namespace {

// One symbol of kind eNoBlocking anywhere in the script's table is enough. The cast is unchecked
// and relies on the table holding nothing but CKSSymbols objects.
bool SuppressesBlocking(const CKSScriptRec& script)
{
    CString name;
    CObject* value = nullptr;
    for (POSITION pos = script.m_Symbols.m_Table.GetStartPosition(); pos;) {
        script.m_Symbols.m_Table.GetNextAssoc(pos, name, value);
        if (static_cast<CKSSymbols*>(value)->m_Kind == CKSSymbols::eNoBlocking)
            return true;
    }
    return false;
}

// Points read on a device of their own; the internal and system points, and those
// polled always, are read elsewhere.
bool ReadByItsOwner(const CKSPointRec& point)
{
    return !point.m_PollAlways && !point.IsInternal() && !point.IsSystem();
}

}  // namespace

namespace {

// The point a screen item shows the value of, empty for items that show none.
CString PointShownBy(const COperationObj& item)
{
    // The operation code picks the class to expect, and dynamic_cast confirms it. An object whose
    // class doesn't match its code yields an empty tag and is skipped like an item without a
    // point.
    switch (item.m_eOpCode) {
    case COperationObj::eTag:
    case COperationObj::eTagEx: {
        const auto* tag = dynamic_cast<const CTagObjData*>(&item);
        // A tag item of type eTagName counts as showing no value, so its point isn't collected on
        // its account.
        return tag && tag->m_eType != CTagObjData::eTagName ? tag->m_strPointTag : CString();
    }
    case COperationObj::eDynamicBitmap: {
        const auto* bitmap = dynamic_cast<const CDynamicBitmapObjData*>(&item);
        return bitmap ? bitmap->m_strPointTag : CString();
    }
    case COperationObj::eGraphShape: {
        const auto* graph = dynamic_cast<const CGraphShapeObjData*>(&item);
        return graph ? graph->m_strPointTag : CString();
    }
    default:
        return CString();
    }
}

}  // namespace

// Looks up each shown tag under this panel's name and adds those that ReadByItsOwner accepts. A
// tag without a record is skipped; another database status ends the collection and is returned,
// with the points found so far still in the list.
UINT CFerrydock::CopyScreenPoints(CKSScreenRec& screen, CPointInfoList& list, CKSDBSet& points,
                                  CBlockDrivers& drivers)
{
    const CString panel = PanelName();
    const int limit = m_PanelInfo.m_nMaxScreenPoints;
    for (POSITION pos = screen.m_Objects.GetHeadPosition(); pos;) {
        const CString tag = PointShownBy(*screen.m_Objects.GetNext(pos));
        if (tag.IsEmpty())
            continue;
        // The keys are bound to the lookup, never pasted into a statement.
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = panel;
        long position = 0;
        const UINT status = points.ReadRecord(&point, position);
        if (status == KSDB_NO_RECORD)
            continue;
        if (status != KSDB_OK)
            return status;
        if (!ReadByItsOwner(point))
            continue;
        // The loop goes on past the limit so that each further point gets its own warning with tag
        // and address. With a limit of 100, the point met when the list already holds 100 is the
        // first one reported.
        if (list.GetCount() >= limit) {
            ReportProgress(mtWarning, static_cast<UINT>(IDS_SCREEN_POINT_LIMIT), static_cast<const char*>(panel), limit,
                           static_cast<const char*>(point.m_TagName), static_cast<const char*>(point.m_Address),
                           static_cast<const char*>(screen.m_TagName));
            continue;
        }
        AddPoint(point, list, drivers, static_cast<DWORD>(position + 1));
    }
    return KSDB_OK;
}

// Works like CopyScreenPoints, but takes the tags from the script's symbol table. A script that
// suppresses blocking returns KSDB_OK with the list untouched, so GenerateItemBlocks writes no
// block for it and moves on to the next script.
UINT CFerrydock::CopyScriptPoints(CKSScriptRec& script, CPointInfoList& list, CKSDBSet& points,
                                  CBlockDrivers& drivers)
{
    const CString panel = m_pPanelName ? *m_pPanelName : CString();
    if (SuppressesBlocking(script)) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_SCRIPT_NO_BLOCKING),
                       static_cast<const char*>(script.m_TagName), static_cast<const char*>(panel));
        return KSDB_OK;
    }
    CString name;
    CObject* value = nullptr;
    for (POSITION pos = script.m_Symbols.m_Table.GetStartPosition(); pos;) {
        script.m_Symbols.m_Table.GetNextAssoc(pos, name, value);
        const auto* symbol = static_cast<CKSSymbols*>(value);
        // The table mixes several kinds of symbol; for ePoint the value is the tag name used as
        // lookup key.
        if (symbol->m_Kind != CKSSymbols::ePoint)
            continue;
        // The keys are bound to the lookup, never pasted into a statement.
        CKSPointRec point;
        point.m_TagName = symbol->m_Value;
        point.m_PanelName = panel;
        long position = 0;
        const UINT status = points.ReadRecord(&point, position);
        if (status == KSDB_NO_RECORD)
            continue;
        if (status != KSDB_OK)
            return status;
        if (!ReadByItsOwner(point))
            continue;
        if (list.GetCount() >= m_PanelInfo.m_nMaxScriptPoints) {
            ReportProgress(mtWarning, static_cast<UINT>(IDS_SCRIPT_POINT_LIMIT), static_cast<const char*>(panel),
                           m_PanelInfo.m_nMaxScriptPoints, static_cast<const char*>(point.m_TagName),
                           static_cast<const char*>(point.m_Address), static_cast<const char*>(script.m_TagName));
            continue;
        }
        AddPoint(point, list, drivers, static_cast<DWORD>(position + 1));
    }
    return KSDB_OK;
}

// Returns the callback's answer, which callers store as their stop flag; without a callback the
// work is never stopped from here. A count of 0 or 1 is passed on as 0, while 5 is passed as 5.
bool CFerrydock::StepProgress(long units)
{
    if (!m_pCallback)
        return false;
    return m_pCallback(mtProgressStep, nullptr, units > 1 ? units : 0, m_pUser);
}

// Tells whether two points may share a block, leaving distance and size to CreateBlock. They need
// the same port, device and table, and text points are refused as candidates. When the first
// point's base unit is ServerConfigured, the data types have to match as well.
bool CFerrydock::IsBlockable(const CPointInfo* first, const CPointInfo* candidate)
{
    if (CKSPointRec::IsTextType(candidate->m_eDataType))
        return false;
    if (candidate->m_dwPortNum != first->m_dwPortNum || candidate->m_dwDeviceNum != first->m_dwDeviceNum ||
        candidate->m_csTable != first->m_csTable)
        return false;
    if (first->m_eBaseUnit == ProtocolBaseUnit::ServerConfigured)
        return candidate->m_eDataType == first->m_eDataType;
    return true;
}

// Keeps the list in ascending order of raw location, which lets CreateBlock take the head as the
// start of a block. Equal locations keep their order of arrival: a new 20 put into 10, 20, 30 goes
// after the existing 20. Ownership moves to the list and the caller's pointer is left empty.
void CFerrydock::InsertPoint(CPointInfoList& list, CAutoObjPtr<CPointInfo>& point)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the node under test has to be remembered for InsertBefore.
        const POSITION at = pos;
        if (list.GetNext(pos)->m_dwRawLocation > point->m_dwRawLocation) {
            list.InsertBefore(at, point.Detach());
            return;
        }
    }
    list.AddTail(point.Detach());
}

// Takes the head of the list as start of a new block and pulls in later points that fit behind it.
// Points that don't fit stay in the list, in order, for the next call. An empty list gives null.
std::unique_ptr<CKSComsBlockRec> CFerrydock::CreateBlock(bool& stop, CPointInfoList& list, CRuntimeClass* blockClass,
                                                         SRecID::EType ownerType, int progressStep)
{
    if (list.IsEmpty())
        return nullptr;
    std::unique_ptr<CPointInfo> first(list.RemoveHead());
    std::unique_ptr<CKSComsBlockRec> block(static_cast<CKSComsBlockRec*>(blockClass->CreateObject()));
    block->m_Type = ownerType;
    // A plain pointer for the comparisons below. Ownership passes to the block at the release, so
    // head is usable only while the block keeps that point.
    CPointInfo* head = first.get();
    first->m_dwOffset = 0;
    block->AddPoint(first.release());

    // Without a driver the maximum is 0, so a first point of one unit or more stays alone in its
    // block. A text point stays alone too, whatever the maximum.
    const LONGLONG maxSize = head->m_pDriver ? head->m_pDriver->GetMaxBlockSize(&head->m_csTable) : 0;
    if (!CKSPointRec::IsTextType(head->m_eDataType) && static_cast<LONGLONG>(block->GetNumOfUnits()) <= maxSize) {
        for (POSITION pos = list.GetHeadPosition(); pos && !stop;) {
            // The loop variable already stands on the next node when Detach removes this one, so
            // the walk survives the removal.
            const POSITION at = pos;
            CPointInfo* candidate = list.GetNext(pos);
            if (!IsBlockable(head, candidate))
                continue;
            // Both locations are unsigned, so they are widened to signed 64-bit values first; a
            // candidate below the head gives a negative number instead of wrapping to a huge one.
            const LONGLONG position =
                static_cast<LONGLONG>(candidate->m_dwRawLocation) - static_cast<LONGLONG>(head->m_dwRawLocation);
            // The end of the candidate has to fit, not just its start. With the head at 100 and a
            // maximum of 10, a two-unit point at 108 fits (8 + 2 = 10) but one at 109 doesn't (9 +
            // 2 = 11). The search continues after a miss, since a one-unit point at 109 would
            // still fit.
            if (position < 0 || position + UnitsOf(*candidate) > maxSize)
                continue;
            std::unique_ptr<CPointInfo> taken(Detach(list, at));
            taken->m_dwOffset = static_cast<DWORD>(position);
            // The block becomes owner only if it accepts the point. Otherwise the smart pointer
            // deletes it at the end of this iteration, as it has already left the list.
            if (block->AddPoint(taken.get()))
                taken.release();
        }
    }
    block->AdjustAccordingToGranularity(m_wAddressGranularity, list);

    // A step of -1 turns progress off here, for passes that step per item. Otherwise the block
    // accounts for its points: 4 points at a step of 3 report 12 units. The count is taken after
    // the granularity adjustment.
    if (progressStep != -1) {
        const long units = static_cast<long>(block->GetPointCount()) * progressStep;
        KSLogMessage(kBlockLogLevel, "Stepping block %ld", units - 1);
        stop = StepProgress(units);
    }
    return block;
}

// Turns the whole list into blocks and appends them to the packed file. The file is opened on the
// first call that needs it and left open, so the screens or scripts of one pass share a file;
// closing it is up to the caller.
UINT CFerrydock::CreateBlockSet(bool& stop, CPackedFile& file, CPointInfoList& list, const char* directory,
                                const char* name, CRuntimeClass* blockClass, SRecID::EType ownerType,
                                int progressStep)
{
    if (!file.IsOpen()) {
        if (const UINT code = file.Open(directory, name, CPackedFile::openCreate | CPackedFile::openWithIndex))
            return code;
    }
    UINT status = 0;
    UINT packingError = 0;
    while (!list.IsEmpty() && status == 0 && !stop) {
        std::unique_ptr<CKSComsBlockRec> block = CreateBlock(stop, list, blockClass, ownerType, progressStep);
        // Memory already spent: the block cannot go in, and no message is due twice.
        if (m_dwTotalBytes >= m_dwTotalLimit || m_dwIndexBytes >= m_dwIndexLimit)
            continue;
        // The callers set this shared counter to 0 before a pass, so it reads 1 while the first
        // block is being added.
        ++CKSComsBlockRec::m_Id;
        // The cost of a record is measured as growth of file and index, so both sizes have to be
        // taken before AddRec. The totals are members and carry on from one file to the next.
        const ULONGLONG fileBefore = file.GetLength();
        const DWORD indexBefore = file.GetIndexSize();
        try {
            status = file.AddRec(block.get(), &CFerrydock::HandleCrossRef, this);
        } catch (CPackingException& e) {
            // A block that fails to pack doesn't end the loop unless the callback asks for it. The
            // code is kept aside, the remaining points are still tried, and the last such code is
            // returned if nothing worse happens.
            stop = ReportProgress(mtSevereError, "%s", static_cast<const char*>(e.m_strMessage));
            packingError = e.m_nCode;
            continue;
        }
        m_dwTotalBytes += static_cast<DWORD>(file.GetLength() - fileBefore);
        m_dwIndexBytes += file.GetIndexSize() - indexBefore;
        // Reaching a limit exactly is allowed: with a limit of 1000 and 900 used, a block of 100
        // stays and one of 101 is taken out again. The nonzero status then ends this loop and
        // keeps PrepareBlocks from starting further passes.
        if (status == 0 && (m_dwTotalBytes > m_dwTotalLimit || m_dwIndexBytes > m_dwIndexLimit)) {
            file.RemoveLast();
            stop = ReportProgress(mtSevereError, static_cast<UINT>(IDS_PANEL_TOO_SMALL));
            status = kStatusReported;
        }
    }
    if (status == 0 && packingError)
        status = packingError;
    return status;
}

// Announces the pass and fills both output strings. The file name comes from the numeric record
// type, so type 11 gives \DB0011.zdb, with the leading backslash included.
void CFerrydock::StartPrepare(SRecID::EType type, UINT startMessage, const char* folder, CString& directory,
                              CString& file)
{
    const CString panel = m_pPanelName ? *m_pPanelName : CString();
    ReportProgress(mtInformation, startMessage, static_cast<const char*>(panel));
    BuildFilePath(directory, folder, nullptr);
    file.Format("\\DB%04d.zdb", static_cast<int>(type));
}


// Holds what differs between the two passes that work directly on the point set, so that
// PreparePointBlocks can serve both.
struct CFerrydock::SPointPass {
    CollectSetPoints collect;
    SRecID::EType type;
    UINT startMessage;
    UINT doneMessage;
    // Has to take four long values in this order: records in the set, points collected, step per
    // point, remainder.
    const char* logFormat;
};

UINT CFerrydock::PreparePollOnceBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers)
{
    static const SPointPass pass{&CFerrydock::CopyReadOncePoints, SRecID::EType(11), IDS_ONCE_BLOCKS_START,
                                 IDS_ONCE_BLOCKS_DONE,
                                 "RO:Overcount(%ld), Localcount(%ld), ProgressStep(%ld), FinalStep(%ld)"};
    return PreparePointBlocks(stop, folder, points, drivers, pass);
}

UINT CFerrydock::PrepareAlwaysPollBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers)
{
    static const SPointPass pass{&CFerrydock::CopyAlwaysPollPoints, SRecID::eComsBlock, IDS_PRIORITY_BLOCKS_START,
                                 IDS_PRIORITY_BLOCKS_DONE,
                                 "Overcount(%ld), Localcount(%ld), ProgressStep(%ld), FinalStep(%ld)"};
    return PreparePointBlocks(stop, folder, points, drivers, pass);
}

// Collects the points of one pass, writes their blocks to a file of their own and reports the
// result. An empty list opens no file, yet still steps the progress and sends the closing message.
UINT CFerrydock::PreparePointBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers,
                                    const SPointPass& pass)
{
    CString directory;
    CString file;
    StartPrepare(pass.type, pass.startMessage, folder, directory, file);
    CPointInfoList list;
    UINT status = (this->*pass.collect)(stop, list, points, drivers);
    const long total = points.GetRecordCount();
    long remainder = total;
    CPackedFile packed(m_PanelInfo.m_eType);
    if (status == KSDB_OK && !list.IsEmpty()) {
        CKSComsBlockRec::m_Id = 0;
        const long count = static_cast<long>(list.GetCount());
        // Spreads the record count over the collected points. With 100 records and 30 points the
        // step is 3 and the remainder 10: the points account for 90 units and the last call adds
        // 10. A record yields at most one point, so the step is at least 1 and can't be mistaken
        // for the -1 that turns progress off.
        const long step = total / count;
        remainder = total % count;
        KSLogMessage(kBlockLogLevel, pass.logFormat, total, count, step, remainder);
        status = CreateBlockSet(stop, packed, list, directory, file, RUNTIME_CLASS(CKSComsBlockRec),
                                static_cast<SRecID::EType>(pass.type), static_cast<int>(step));
        // Closed before the status is looked at, so a failed pass doesn't leave the file open.
        packed.CloseFile();
    }
    if (status != KSDB_OK)
        return status;
    if (remainder)
        stop = StepProgress(remainder);
    ReportProgress(mtInformation, pass.doneMessage, static_cast<const char*>(*m_pPanelName),
                   static_cast<const char*>(PreparedPath(directory, file)));
    return status;
}

// Gives CopyScreenPoints the signature that GenerateItemBlocks calls through a member pointer. The
// downcast holds because PrepareScreenBlocks passes a CKSScreenRec as the item;
// CollectScriptPoints does the same for scripts.
UINT CFerrydock::CollectScreenPoints(CKSRecord& item, CPointInfoList& list, CKSDBSet& points,
                                     CBlockDrivers& drivers)
{
    return CopyScreenPoints(static_cast<CKSScreenRec&>(item), list, points, drivers);
}

// Runs the passes in fixed order: poll-once points, always-polled points, screens, scripts. Each
// later pass starts only if the status is still KSDB_OK and no stop was asked for, and a count of
// 0 skips the screens or scripts. A stop is not an error in itself, so the caller has to look at
// the flag as well as the status.
UINT CFerrydock::PrepareBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& screens, int screenCount,
                               CKSDBSet& scripts, int scriptCount)
{
    // The drivers live until every pass has ended.
    CBlockDrivers drivers;
    UINT status = PreparePollOnceBlocks(stop, folder, points, drivers);
    if (status == KSDB_OK && !stop)
        status = PrepareAlwaysPollBlocks(stop, folder, points, drivers);
    if (status == KSDB_OK && !stop && screenCount != 0)
        status = PrepareScreenBlocks(stop, folder, points, screens, drivers);
    if (status == KSDB_OK && !stop && scriptCount != 0)
        status = PrepareScriptBlocks(stop, folder, points, scripts, drivers);
    return status;
}

UINT CFerrydock::PrepareScreenBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& screens,
                                     CBlockDrivers& drivers)
{
    CString directory;
    CString file;
    StartPrepare(SRecID::eScreenBlock, IDS_SCREEN_BLOCKS_START, folder, directory, file);
    CPackedFile packed(m_PanelInfo.m_eType);
    CKSScreenRec screen;
    // Two types are in play: eScreenBlock named the file above, while eScreen is stored in the
    // blocks as the type of their owner. The script pass makes the same distinction.
    const UINT status = GenerateItemBlocks(stop, directory, file, points, screens, screen, packed, drivers,
                                           &CFerrydock::CollectScreenPoints, SRecID::eScreen);
    packed.CloseFile();
    if (status != KSDB_OK)
        return status;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_SCREEN_BLOCKS_DONE), static_cast<const char*>(PanelName()),
                   static_cast<const char*>(PreparedPath(directory, file)));
    return status;
}

UINT CFerrydock::CollectScriptPoints(CKSRecord& item, CPointInfoList& list, CKSDBSet& points,
                                     CBlockDrivers& drivers)
{
    return CopyScriptPoints(static_cast<CKSScriptRec&>(item), list, points, drivers);
}

UINT CFerrydock::PrepareScriptBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& scripts,
                                     CBlockDrivers& drivers)
{
    CString directory;
    CString file;
    StartPrepare(SRecID::eScriptBlock, IDS_SCRIPT_BLOCKS_START, folder, directory, file);
    CPackedFile packed(m_PanelInfo.m_eType);
    CKSScriptRec script;
    const UINT status = GenerateItemBlocks(stop, directory, file, points, scripts, script, packed, drivers,
                                           &CFerrydock::CollectScriptPoints, SRecID::eScript);
    packed.CloseFile();
    if (status != KSDB_OK)
        return status;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_SCRIPT_BLOCKS_DONE), static_cast<const char*>(*m_pPanelName),
                   static_cast<const char*>(PreparedPath(directory, file)));
    return status;
}

// Reads the items one after another into the same record object and writes the blocks of each one
// to the shared file. The collect pointer decides whether screens or scripts are handled, and has
// to match the real class of the item.
UINT CFerrydock::GenerateItemBlocks(bool& stop, const char* directory, const char* file, CKSDBSet& points,
                                    CKSDBSet& items, CKSRecord& item, CPackedFile& packed, CBlockDrivers& drivers,
                                    CollectItemPoints collect, SRecID::EType ownerType)
{
    // Reset once per file and not per item, so the numbering runs on from one item to the next.
    CKSComsBlockRec::m_Id = 0;
    UINT status = KSDB_OK;
    for (bool first = true; !stop; first = false) {
        status = first ? items.GetFirstRec(&item) : items.GetNextRec(&item);
        if (status != KSDB_OK)
            break;
        // A fresh list per item keeps the points of two screens or scripts out of a common block;
        // a point used by both is collected for each.
        CPointInfoList list;
        status = (this->*collect)(item, list, points, drivers);
        // The keys are static members of CKSItemBlock, shared by its objects. They have to name
        // the current item, tag first and panel second, before CreateBlockSet starts creating
        // blocks.
        CKSItemBlock::m_Keys.RemoveAll();
        CKSItemBlock::m_Keys.AddTail(item.m_TagName);
        CKSItemBlock::m_Keys.AddTail(*m_pPanelName);
        if (status != KSDB_OK)
            break;
        if (!list.IsEmpty())
            status = CreateBlockSet(stop, packed, list, directory, file, RUNTIME_CLASS(CKSItemBlock), ownerType, -1);
        if (status != KSDB_OK)
            break;
        // One step per item, with or without blocks, which is why CreateBlockSet was given -1.
        stop = StepProgress();
    }
    // Reached after a break as well, so the last item's keys don't linger in the shared list.
    CKSItemBlock::m_Keys.RemoveAll();
    // Having no further record is how the loop normally ends, so it counts as success.
    return status == KSDB_NO_RECORD ? KSDB_OK : status;
}
