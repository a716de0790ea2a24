// The cell objects that open property sheets, and the grid view's entry to them.
#include "CellSheets.h"

#include "FWGridDoc.h"
#include "GridellaGuiStrings.h"
#include "PointPages.h"
#include "PointSheet.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "protocolinfo/ExternalFormatProperties.h"
#include "protocolinfo/gui/ExternalFormatPage.h"
#include "registry/KSRegAccess.h"
#include "sheetwork/gui/KSQtSheet.h"

namespace {
// These panel types get the poll rate page beside the address page in CAddressCell::Show; type 9
// falls between them and gets the address page alone.
bool HasPollRatePage(int panelType) { return panelType == 6 || panelType == 7 || panelType == 8 || panelType == 10; }
}  // namespace

// ---- CPropertyCell -------------------------------------------------------------------

CPropertyCell::CPropertyCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context)
    : CSheetCell(row, owner), m_pContext(std::move(context))
{
}

CPropertyCell::~CPropertyCell()
{
    // The sheet goes before the members it shows. Derived kinds have already dropped theirs, since
    // their own property objects are gone by the time this destructor runs.
    DropSheet();
    // Cleared only when it is this cell: another cell may have been shown since, and its entry
    // must stay.
    if (m_pContext && m_pContext->shown == this)
        m_pContext->shown = nullptr;
}

// Asked of the row at each call and never kept, so a row given another point is followed. It is
// null without a row, and callers test for that.
CKSPointRec* CPropertyCell::Point() const { return m_pRow ? m_pRow->GetPoint() : nullptr; }

// The association gets the address of m_objects and this cell as callback context, so both must
// outlive it; that is why the destructors drop it first.
void CPropertyCell::ConstructAssociation() { m_pAssociation->Construct(&m_objects, &CPropertyCell::SheetCallback, this); }

// The replacement has no objects and no callback yet: ConstructAssociation must run before the
// next CreateSheet.
void CPropertyCell::DropSheet() { m_pAssociation = std::make_unique<CAssociation>(); }

void CPropertyCell::Setup()
{
    // A second Setup must not add m_rowText again, or the array would hold the same object twice.
    if (!m_bReady) {
        m_objects.Add(&m_rowText);
        m_bUsesRowText = TRUE;
        ConstructAssociation();
    }
    m_bReady = TRUE;
}

void CPropertyCell::Show(const CString& caption)
{
    if (!m_bReady)
        return;
    Rebind();
    // Kinds with their own Setup leave this flag FALSE, so only the plain columns copy the cell
    // text into the page object, and they do so afresh at each opening.
    if (m_bUsesRowText)
        m_rowText.m_strText = m_strText;
    if (m_objects.GetSize() > 0)
        m_pAssociation->CreateSheet(caption, 0);
}

void CPropertyCell::SetAccess(DWORD access)
{
    // Does nothing until a sheet is up, so the access has to be set after Show, as
    // ShowCellProperties does.
    if (!m_bReady || !m_pAssociation->ActiveAssociation() || m_objects.GetSize() == 0)
        return;
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i) {
        m_objects[i]->SetAccess(access);
        m_objects[i]->ProcessAccess();
    }
}

// The flags are asked for at each call, so a switch made while the sheet is open counts. Without a
// context or an access source the cell counts as writable.
bool CPropertyCell::IsReadOnly() const { return m_pContext && m_pContext->access && (m_pContext->access() & APPA_READONLY); }

void CPropertyCell::ShowRow()
{
    // Grid rows count from 1 while the store counts from 0: with m_nPageTop at 200, grid row 3 is
    // store index 200 + 3 - 1 = 202.
    CKSPointRec* point = Point();
    CPointSheet* sheet = m_pContext ? m_pContext->sheet : nullptr;
    CPointStore* store = m_pContext && m_pContext->document ? m_pContext->document->GetPointStore() : nullptr;
    if (!point || !sheet || !store)
        return;
    // The page may have moved since the sheet opened: only a row that still shows
    // this point is rewritten (a later refill shows it wherever it is).
    CKSPointRec* shown = nullptr;
    if (!store->GetRowPoint(m_pContext->document->m_nPageTop + m_nGridRow - 1, shown) || shown != point)
        return;
    store->SelectIndex(m_pContext->document->m_nPageTop + m_nGridRow - 1);
    sheet->ShowRecord(point, m_nGridRow);
}

void CPropertyCell::Report()
{
    if (m_pOwner)
        m_pOwner->NotifyHost(APPN_MODIFIED, nullptr);
    if (m_pContext && m_pContext->document)
        m_pContext->document->SetModifiedFlag(TRUE);
}

void CPropertyCell::SheetCallback(void* context, bool applied, bool closed)
{
    auto* cell = static_cast<CPropertyCell*>(context);
    // A closing call carries no share for the kind: `applied` is not looked at and OnSheet is not
    // called. While ShowCellProperties moves the sheet to another cell, `moving` keeps the host
    // from hearing of a close. The cell is used again below, so neither the host nor OnSheet may
    // destroy it.
    if (closed) {
        if (cell->m_pOwner && !(cell->m_pContext && cell->m_pContext->moving))
            cell->m_pOwner->NotifyHost(APPN_SHEETCLOSED, nullptr);
    } else {
        cell->OnSheet(applied);
    }
    if (cell->m_pContext && cell->m_pContext->sheetCallbackDone)
        cell->m_pContext->sheetCallbackDone();
}

// ---- External Address ----------------------------------------------------------------

CAddressCell::~CAddressCell() { DropSheet(); }

// No object is made here, because the address object depends on the protocol, which Show asks of
// the host. Until then m_objects is empty and the association is not constructed.
void CAddressCell::Setup() { m_bReady = TRUE; }

void CAddressCell::Rebind()
{
    if (m_bReady)
        m_pollRate.m_pPoint = Point();
}

BOOL CAddressCell::IsDisabled() const
{
    // A point without a device has nothing to address. The internal device is refused too, except
    // on panel types 2, 3 and 4: a type 7 point on it is disabled, a type 3 point is not.
    const CKSPointRec* point = Point();
    if (!point)
        return CSheetCell::IsDisabled();
    if (point->m_DeviceName.IsEmpty())
        return TRUE;
    const int type = point->m_PanelType;
    return type != 2 && type != 3 && type != 4 && point->m_DeviceName == KS_INTERNAL_DEVICE;
}

void CAddressCell::Show(const CString& caption)
{
    CKSPointRec* point = Point();
    if (!m_bReady || !point)
        return;
    Rebind();
    const CString device = point->m_DeviceName;
    if (!device.IsEmpty() && device != KS_INTERNAL_DEVICE && device != KS_SYSTEM_DEVICE) {
        SAppProtocolQuery query;
        query.panel = point->m_PanelName;
        query.device = device;
        if (m_pOwner)
            m_pOwner->NotifyHost(APPN_GETPROTOCOLNAME, &query);
        // The name stays empty when the host fills none in or there is no owner. The sheet is
        // dropped first, then the array emptied, then the object freed, so that nothing still
        // points at it; the empty array then keeps CreateSheet below from running.
        if (query.protocolName.IsEmpty()) {
            DropSheet();
            m_objects.RemoveAll();
            m_pAddress.reset();
            GetUiServices().MessageBox(GridellaString(IDS_NO_DEVICE_FOR_ADDRESS), kGridellaCaption, MB_OK);
        } else {
            bool driverChanged = false;
            // The registry is read here only when the protocol name differs from the last one. Two
            // protocols with the same DLL name do not count as a driver change. A failed read
            // leaves both remembered names as they were, so the next Show tries again.
            if (query.protocolName != m_strLastProtocol) {
                SProtocolInfo info;
                if (CKSRegAccess::ReadProtocolInfo(query.protocolName, info, 0)) {
                    m_strLastProtocol = query.protocolName;
                    if (info.m_strDLLName != m_strLastDriver) {
                        m_strLastDriver = info.m_strDLLName;
                        driverChanged = true;
                    }
                } else {
                    KSLogMessage(1,
                                 "Failed to start address properties, due to failure to read registry settings for "
                                 "protocol %s",
                                 query.protocolName.GetString());
                }
            }
            // The object is kept, and just given this cell's text, while flags and driver are the
            // same. m_pAddress is tested as well because the branch without a protocol frees it
            // but leaves the remembered values, which could still match.
            if (query.flags == m_nLastModel && !driverChanged && m_pAddress) {
                m_pAddress->UpdateAddress(m_strText);
            } else {
                m_nLastModel = query.flags;
                SProtocolInfo info;
                // Read again because the block above fills its own local copy, and only when the
                // name has changed. The protocol number selects the help topic: number 12 gives
                // context 10012.
                CKSRegAccess::ReadProtocolInfo(query.protocolName, info, 0);
                // The sheet showing the old object closes before the object goes.
                DropSheet();
                m_objects.RemoveAll();
                auto address = std::make_unique<CExternalFormatProperties>(m_strText, query.info, query.flags,
                                                                           "Protocols.chm", 10000 + info.m_dwProtocol);
                m_pAddress = std::move(address);
                // The array holds plain pointers and owns nothing; m_pAddress keeps the object
                // alive.
                m_objects.Add(m_pAddress.get());
                if (HasPollRatePage(point->m_PanelType))
                    m_objects.Add(&m_pollRate);
                ConstructAssociation();
            }
        }
    }
    if (m_objects.GetSize() > 0)
        m_pAssociation->CreateSheet(caption, 0);
}

void CAddressCell::OnSheet(bool applied)
{
    CKSPointRec* point = Point();
    // A read-only sheet changes no point, whichever page wrote into its object.
    if (!applied || !point || !m_pAddress || IsReadOnly())
        return;
    // The point is written before ShowRow, which fills the grid row from the point.
    point->SetAddress(m_pAddress->m_strAddress);
    ShowRow();
    SetText(m_pAddress->m_strAddress);
    Report();
}

// ---- Scaling, Ordering, Message Text ---------------------------------------------------

void CScaleCell::OnSheet(bool applied)
{
    CKSPointRec* point = m_object.m_pPoint;
    if (IsReadOnly() || !point)
        return;
    // The row is rewritten even when nothing was applied; only the report below depends on
    // `applied`. Bit and text points skip the rewrite but are still reported.
    if (point->m_DataType != CKSPointRec::eBit && !CKSPointRec::IsTextType(point->m_DataType))
        ShowRow();
    if (applied)
        Report();
}

void COrderingCell::OnSheet(bool applied)
{
    if (IsReadOnly() || !m_object.m_pPoint)
        return;
    // Unlike the scaling and message cells, this one rewrites the row for every data type.
    ShowRow();
    if (applied)
        Report();
}

void CMessageCell::OnSheet(bool applied)
{
    CKSPointRec* point = m_object.m_pPoint;
    if (IsReadOnly() || !point)
        return;
    // Only text types skip the rewrite; a bit point's row is rewritten here, though not by the
    // scaling cell.
    if (!CKSPointRec::IsTextType(point->m_DataType))
        ShowRow();
    if (applied)
        Report();
}

// ---- Action ----------------------------------------------------------------------------

CActionCell::CActionCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context)
    : CPropertyCell(row, owner, std::move(context)), m_events(nullptr, nullptr, nullptr, 1702, nullptr)
{
}

void CActionCell::Setup()
{
    if (!m_bReady) {
        // Both objects are prepared, since the panel type decides between them only in Show.
        // Rebind later renews the point and the panel, but the database and the frame stay as
        // taken here.
        CKSPointRec* point = Point();
        CZELSimple* record = m_pOwner ? m_pOwner->GetRecord() : nullptr;
        CDaoDatabase* database = record ? record->database : nullptr;
        const CString panel = point ? point->m_PanelName : CString();
        m_events.m_pPoint = point;
        m_events.m_pDatabase = database;
        m_events.m_strPanel = panel;
        m_driveOut.m_pPoint = point;
        m_driveOut.m_pDatabase = database;
        m_driveOut.m_strPanel = panel;
        m_driveOut.m_pFrame = m_pOwner;
    }
    m_bReady = TRUE;
}

void CActionCell::Rebind()
{
    if (!m_bReady)
        return;
    CKSPointRec* point = Point();
    // Done for a null point too, so neither object keeps a point the row no longer has.
    m_events.m_pPoint = point;
    m_driveOut.m_pPoint = point;
    if (point) {
        // A point moved to another panel acts on that panel's screens and points.
        m_events.m_strPanel = point->m_PanelName;
        m_driveOut.m_strPanel = point->m_PanelName;
    }
}

void CActionCell::Show(const CString& caption)
{
    CKSPointRec* point = Point();
    if (!m_bReady || !point)
        return;
    Rebind();
    // Chosen anew at each opening, because the point's panel type may have changed: types 0 and 1
    // get the drive-out page, 2 and above the events page.
    m_objects.RemoveAll();
    if (point->m_PanelType >= 2)
        m_objects.Add(&m_events);
    else
        m_objects.Add(&m_driveOut);
    ConstructAssociation();
    m_pAssociation->CreateSheet(caption, 0);
}

void CActionCell::OnSheet(bool applied)
{
    CKSPointRec* point = Point();
    // Here the rewrite needs `applied` as well, not just the report.
    if (IsReadOnly() || !point || !applied)
        return;
    if (!CKSPointRec::IsTextType(point->m_DataType))
        ShowRow();
    Report();
}

// ---- CCellSheets -----------------------------------------------------------------------

CCellSheets::CCellSheets(CPointSheet* sheet, CFWGridDoc* document, CSheetOwner* frame)
{
    RegisterGridellaPages();
    m_pContext->sheet = sheet;
    m_pContext->document = document;
    m_pContext->frame = frame;
    if (sheet)
        sheet->m_cellFactory = [this](UINT title, CAnPointContainer* row) { return MakeCell(title, row); };
}

CCellSheets::~CCellSheets()
{
    // The factory captures this object, so the sheet model must not be able to call it afterwards.
    if (m_pContext->sheet)
        m_pContext->sheet->m_cellFactory = nullptr;
    // The rows may keep their cells longer than the view: they stop reaching it.
    *m_pContext = SCellSheetContext{};
}

std::unique_ptr<CSheetCell> CCellSheets::MakeCell(UINT titleId, CAnPointContainer* row)
{
    switch (titleId) {
    case IDS_COL_ADDRESS:
        return std::make_unique<CAddressCell>(row, m_pContext->frame, m_pContext);
    case IDS_COL_SCALING:
        return std::make_unique<CScaleCell>(row, m_pContext->frame, m_pContext);
    case IDS_COL_ORDERING:
        return std::make_unique<COrderingCell>(row, m_pContext->frame, m_pContext);
    case IDS_COL_MESSAGE:
        return std::make_unique<CMessageCell>(row, m_pContext->frame, m_pContext);
    case IDS_COL_ACTION:
        return std::make_unique<CActionCell>(row, m_pContext->frame, m_pContext);
    default:
        return std::make_unique<CPropertyCell>(row, m_pContext->frame, m_pContext);
    }
}

bool CCellSheets::IsSheetOpen() { return CAssociation::IsActive() != FALSE; }

bool CCellSheets::ShowCellProperties(long row, long column)
{
    CPointSheet* sheet = m_pContext->sheet;
    if (!sheet || !sheet->m_pGrid)
        return false;
    // The cast gives null both for a missing cell and for one that is no CPropertyCell.
    auto* cell = dynamic_cast<CPropertyCell*>(sheet->RowCell(row, column));
    if (!cell || cell->IsDisabled())
        return false;
    const CString tag = sheet->m_pGrid->GetTextMatrix(row, sheet->GetKeyColumn());
    const CString caption = "'" + tag + "'  " + GridellaString(sheet->TitleAt(column)) +
                            GridellaString(IDS_PROPERTIES_SUFFIX);

    // One sheet at a time: another cell's open sheet gives way, and the new one
    // takes its place on the screen.
    QRect previous;
    bool pinned = false;
    CPropertyCell* shown = m_pContext->shown;
    if (shown && shown != cell && shown->GetAssociation().ActiveAssociation()) {
        CKSQtSheet* window = shown->GetAssociation().GetSheet()->GetWindow();
        // Position and pin are read before the close, while the window is certain to exist. A cell
        // that already shows its own sheet skips this block.
        previous = window->geometry();
        pinned = window->IsKeepOn();
        m_pContext->moving = true;
        window->close();
        m_pContext->moving = false;
    }
    // Set before the sheet opens, because ShowRow finds the store index from it when the sheet
    // calls back.
    cell->m_nGridRow = row;
    cell->Show(caption);
    m_pContext->shown = cell;
    cell->SetAccess(m_pContext->access ? m_pContext->access() : 0);
    // Show may end without a sheet, for example when an address has no protocol. By then the other
    // cell's sheet is already closed and `shown` names this cell.
    if (!cell->GetAssociation().ActiveAssociation())
        return false;
    // A default QRect is not valid, so position and pin carry over only when another cell's sheet
    // gave way.
    if (previous.isValid()) {
        cell->GetAssociation().GetSheet()->GetWindow()->setGeometry(previous);
        cell->GetAssociation().GetSheet()->SetKeepState(pinned);
    }
    return true;
}

void CCellSheets::SetAccess(DWORD access)
{
    // `shown` may name a cell whose sheet has since closed; its SetAccess then returns without
    // doing anything.
    if (m_pContext->shown)
        m_pContext->shown->SetAccess(access);
}
