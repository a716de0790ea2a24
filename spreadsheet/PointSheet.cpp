// The point sheet model: columns, cell texts and commits, the tag checks, fill,
// paste, copy, sort and find, tool tips and the internal-point limits.
#include "PointSheet.h"

#include "GridellaStrings.h"
#include "records/KSEvent.h"
#include "records/KSPointRec.h"
#include "include/PanelInfo.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/ProtocolInfo.h"
#include "toolmere/MessagePump.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Stands in the grid for the text of a disabled cell. ShowRecord puts the real text into the cell
// object first and swaps in the dashes just for the grid, so the cell object does not hold them.
constexpr const char kDashes[] = "-------------------------------------------------------";
constexpr long kTagHeaderTwips = 1500;
// Enough tries for any sheet; a bound so that a host that finds every name taken
// cannot keep a paste going for ever.
constexpr int kMaxCopyNumber = 100000;

// Relies on the order of the enumeration: the values from e16Unsigned to e32Signed must stay one
// unbroken run of integer types. e8Unsigned lies outside that run and has its own test.
bool IsIntegerType(CKSPointRec::eData type)
{
    return (type >= CKSPointRec::e16Unsigned && type <= CKSPointRec::e32Signed) || type == CKSPointRec::e8Unsigned;
}
// Decides whether a search in the Address column also looks at the point's poll rate
// (CellMatches).
bool HasPollRate(LONG panelType) { return panelType == 6 || panelType == 7 || panelType == 8 || panelType == 10; }

// Maps the exact word "Internal" to the stored device name; any other text, an empty one included,
// comes back unchanged.
CString Internalised(const CString& device) { return device == "Internal" ? CString(KS_INTERNAL_DEVICE) : device; }

CString Formatted(UINT id, int value)
{
    CString text;
    text.Format(GridellaString(id), value);
    return text;
}

// The copy goes through the archive, whose helper takes a non-const source, hence the cast. The
// panel type is assigned separately, so the copy has it whatever the archive carries. The caller
// owns the result and can change it without touching the sheet's point.
std::unique_ptr<CKSPointRec> CopyOf(const CKSPointRec& point)
{
    auto copy = std::make_unique<CKSPointRec>();
    AssignThroughArchive(copy.get(), const_cast<CKSPointRec*>(&point));
    copy->m_PanelType = point.m_PanelType;
    return copy;
}

}  // namespace

// Replaces each character that a pasted tag may not carry by an underscore, one for one, so the
// length stays the same: "Pump[1]" becomes "Pump_1_".
CString SanitisePastedTag(const CString& text)
{
    CString tag = text;
    for (int i = 0; i < tag.GetLength(); ++i) {
        // strchr also finds the terminating NUL of its list, so a NUL inside the text is replaced
        // as well.
        if (std::strchr("\\'\"[]()*", tag[i]))
            tag.SetAt(i, '_');
    }
    return tag;
}

CPointSheet::CPointSheet(CGridControl* grid, CFWGridDoc* document) : CGridDataSource(grid, document) {}

CPointSheet::~CPointSheet() = default;

CPointStore* CPointSheet::Store() const { return m_pDocument ? m_pDocument->GetPointStore() : nullptr; }
CSheetOwner* CPointSheet::Frame() const { return m_pDocument ? m_pDocument->GetFrame() : nullptr; }
// Without a frame the host is not asked and the result is 0. A query passed as payload then keeps
// its initial values, and the callers read those as the answer.
int CPointSheet::Notify(int code, void* payload) { return Frame() ? Frame()->NotifyHost(code, payload) : 0; }
BOOL CPointSheet::IsGlobal() const { return Frame() && Frame()->IsGlobalView() ? TRUE : FALSE; }

// With an argument the resource text serves as a format string; without one it is shown as it
// stands. A text with a placeholder therefore needs a non-empty argument.
void CPointSheet::Message(UINT id, const CString& argument)
{
    CString text = GridellaString(id);
    if (!argument.IsEmpty()) {
        CString formatted;
        formatted.Format(text, argument.GetString());
        text = formatted;
    }
    GetUiServices().MessageBox(text, kGridellaCaption, MB_OK);
}

LONG CPointSheet::AskPanelType(const CString& panel)
{
    SAppScreenTypeQuery query;
    query.panel = panel;
    Notify(APPN_GETSCREENTYPE, &query);
    return query.screenType;
}

// Asks the host once per panel and device and keeps the answer, an empty one too, until
// ClearProtocolCache. The cache owns the returned query; the pointer stays good while other
// entries are added but not after the cache is cleared.
SAppProtocolQuery* CPointSheet::CachedProtocol(const CString& panel, const CString& device)
{
    auto& slot = m_protocolCache[panel + device];
    if (!slot) {
        slot = std::make_unique<SAppProtocolQuery>();
        slot->panel = panel;
        slot->device = device;
        Notify(APPN_GETPROTOCOL, slot.get());
    }
    return slot.get();
}

void CPointSheet::ClearProtocolCache() { m_protocolCache.clear(); }

// Takes a zero-based index into the whole store, not a grid row. Null comes back for a missing
// store, an index outside the rows or a row without a point, so callers can probe past the end.
// The store keeps owning the point.
CKSPointRec* CPointSheet::PointAt(long index) const
{
    CKSPointRec* point = nullptr;
    CPointStore* store = Store();
    if (!store || index < 0 || !store->GetRowPoint(static_cast<int>(index), point))
        return nullptr;
    return point;
}

// Columns count from 1. The 0 returned for the row header or a column past the end serves the
// callers as "no column".
UINT CPointSheet::TitleAt(long column) const
{
    if (column < 1 || column > static_cast<long>(m_columns.size()))
        return 0;
    return m_columns[static_cast<size_t>(column - 1)]->titleId;
}

// The column constants number the global view, which has Panel and Device as columns 2 and 3. A
// one-panel sheet lacks them, so its column 2 (Description) is global column 4 and column 1 (Tag)
// stays 1.
long CPointSheet::GlobalColumn(long column) const { return !IsGlobal() && column > 1 ? column + 2 : column; }
// The reverse of GlobalColumn: global column 9 (Scaling) is column 7 of a one-panel sheet. Panel
// and Device have no counterpart there and must not be passed for such a sheet.
long CPointSheet::SheetColumn(long globalColumn) const
{
    return !IsGlobal() && globalColumn > 1 ? globalColumn - 2 : globalColumn;
}

// In the global view the panel is read from the grid's own cell, so the row is a grid row and the
// answer is what the user sees. A one-panel sheet has the same panel for all rows.
CString CPointSheet::RowPanel(long row) const
{
    if (IsGlobal() && m_nPanelColumn && m_pGrid)
        return m_pGrid->GetTextMatrix(row, m_nPanelColumn);
    return m_strSheetPanel;
}

// Cells belong to the store's current row, so the caller must select the row first; the index is
// zero-based. The row's cells are made at their first use and kept with the row.
CSheetCell* CPointSheet::CellFor(long columnIndex)
{
    CPointStore* store = Store();
    CItemContainer* row = store ? store->GetCurrent() : nullptr;
    if (!row || columnIndex < 0 || columnIndex >= static_cast<long>(m_columns.size()))
        return nullptr;
    // A differing count means that the row has no cells yet or that they were made for another set
    // of columns. The whole row is then rebuilt, so that cell i belongs to column i.
    if (row->m_cells.size() != m_columns.size()) {
        row->m_cells.clear();
        auto* pointRow = dynamic_cast<CAnPointContainer*>(row);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const UINT title = m_columns[i]->titleId;
            std::unique_ptr<CSheetCell> cell =
                m_cellFactory ? m_cellFactory(title, pointRow) : std::make_unique<CSheetCell>(pointRow, Frame());
            if (title == IDS_COL_DATATYPE || title == IDS_COL_READONLY)
                cell->SetFirst(0);
            cell->Setup();
            row->m_cells.push_back(std::move(cell));
        }
    }
    return row->m_cells[static_cast<size_t>(columnIndex)].get();
}

CSheetCell* CPointSheet::GetCell(long columnIndex) { return CellFor(columnIndex); }

// Turns a grid row into a store index: with the page top at 40, grid row 1 is index 40. The row
// becomes the store's current one, which CellFor depends on, so a caller loses its earlier
// selection.
CSheetCell* CPointSheet::RowCell(long row, long column)
{
    CPointStore* store = Store();
    CKSPointRec* point = nullptr;
    // A store is reached through the document alone, so once it is there m_pDocument can be used
    // without a test of its own.
    if (!store || row < 1 || !store->GetRowPoint(m_pDocument->m_nPageTop + row - 1, point) || !point)
        return nullptr;
    if (!store->SelectIndex(m_pDocument->m_nPageTop + row - 1))
        return nullptr;
    return CellFor(column - 1);
}

// ---- columns and the grid ------------------------------------------------------

void CPointSheet::SetupColumns()
{
    m_columns.clear();
    m_dataTypeChoices.clear();
    // The text ids must follow the enumeration step for step, since the id is worked out as
    // IDS_TYPE_BIT plus the value. CellText uses the same sum, so a type inserted in one list and
    // not in the other shifts the names.
    for (UINT value = CKSPointRec::eBit; value <= CKSPointRec::e8Unsigned; ++value)
        m_dataTypeChoices.push_back({value, IDS_TYPE_BIT + value});
    m_yesNoChoices = {{0, IDS_NO}, {1, IDS_YES}};

    const BOOL global = IsGlobal();
    const auto add = [this](UINT title, LONG width, BOOL freeText, BOOL highlight,
                            const std::vector<CColumnChoice>* choices = nullptr) {
        // The choices pointer is borrowed from a member vector of the sheet, so those vectors have
        // to outlive the columns and stay members.
        auto column = std::make_unique<CGridColumn>();
        column->titleId = title;
        column->width = width;
        column->freeText = freeText;
        column->highlightHeader = highlight;
        column->choices = choices;
        column->isKey = title == IDS_COL_TAG;
        m_columns.push_back(std::move(column));
    };
    // The order of these calls fixes the column numbers. It has to match the column constants, and
    // GlobalColumn's shift by two holds only while Panel and Device come directly after Tag.
    add(IDS_COL_TAG, 20, TRUE, FALSE);
    if (global) {
        add(IDS_COL_PANEL, 20, FALSE, FALSE);
        add(IDS_COL_DEVICE, 20, FALSE, FALSE);
    }
    add(IDS_COL_DESCRIPTION, 25, TRUE, FALSE);
    add(IDS_COL_DATATYPE, 20, FALSE, FALSE, &m_dataTypeChoices);
    add(IDS_COL_ADDRESS, 20, TRUE, TRUE);
    add(IDS_COL_BITLEN, 10, TRUE, FALSE);
    add(IDS_COL_READONLY, 10, FALSE, FALSE, &m_yesNoChoices);
    add(IDS_COL_SCALING, 15, TRUE, TRUE);
    add(IDS_COL_ORDERING, 15, TRUE, TRUE);
    add(IDS_COL_MESSAGE, 15, TRUE, TRUE);
    add(IDS_COL_ACTION, 15, TRUE, TRUE);
    // A 0 means that the sheet has no such column; RowPanel tests for it before reading the panel
    // from the grid.
    m_nPanelColumn = global ? long{ePanel} : 0;
    m_nDeviceColumn = global ? long{eDevice} : 0;
    m_nDataTypeColumn = global ? long{eDataType} : 0;
    if (m_pGrid) {
        // The row count includes the header row, so the 2 used without a document gives the header
        // and one row for points.
        m_pGrid->SetRows(m_pDocument ? m_pDocument->m_nGridRows : 2);
        m_pGrid->SetColWidth(0, kTagHeaderTwips);
    }
    CGridDataSource::SetupColumns();
}

// Redraws the visible page from the store: grid row r shows index top + r - 1, so with the page
// top at 20 row 3 shows index 22. As each shown row is selected in turn, the store's current row
// afterwards is the last one shown, and callers must select their point again.
int CPointSheet::RefreshGrid()
{
    if (!m_pGrid || !m_pDocument)
        return 0;
    // The sheet's panel, device and type are read afresh at each redraw, so a changed record takes
    // effect here without another call.
    if (CZELSimple* record = Frame() ? Frame()->GetRecord() : nullptr) {
        m_strSheetPanel = record->defaultPanel;
        m_strSheetDevice = Internalised(record->defaultDevice);
        m_nSheetPanelType = static_cast<LONG>(record->screenType);
    }
    CPointStore* store = Store();
    const long rows = m_pDocument->m_nGridRows;
    const long top = m_pDocument->m_nPageTop;
    const long columns = static_cast<long>(m_columns.size());
    const auto blank = [&](long r) {
        for (long c = 0; c <= columns; ++c)
            m_pGrid->SetTextMatrix(r, c, CString());
    };
    // An empty store, or a page top past the last point, leaves an all-blank page; the header row
    // is not touched.
    if (!store || store->GetCount() == 0 || top >= store->GetCount()) {
        for (long r = 1; r < rows; ++r)
            blank(r);
        return 0;
    }
    for (long r = 1; r < rows; ++r) {
        // The grid may have fewer rows than the document asks for, so missing ones are added
        // before they are written to.
        if (m_pGrid->GetRows() <= r)
            m_pGrid->AddItem(CString(), r);
        const long index = top + r - 1;
        CKSPointRec* point = PointAt(index);
        if (!point) {
            blank(r);
            continue;
        }
        // Must come before ShowRecord, which writes into the cells of the store's current row
        // through CellFor.
        store->SelectIndex(static_cast<int>(index));
        // The sheet's device follows the points shown. After the loop it is the device of the last
        // point displayed, and CommitTag gives that device to a point newly typed into a one-panel
        // sheet.
        m_strSheetDevice = point->m_DeviceName;
        ShowRecord(point, r);
        m_pGrid->SetTextMatrix(r, 0, point->m_TagName);
    }
    return 0;
}

// The text of one cell, by global column number. `disabled` has three states: 1 disables the cell,
// 0 enables it and -1 leaves the cell's own flag as it is.
CString CPointSheet::CellText(const CKSPointRec& point, long globalColumn, int& disabled) const
{
    const auto type = point.m_DataType;
    const bool bit = type == CKSPointRec::eBit;
    const bool text = CKSPointRec::IsTextType(type);
    disabled = -1;
    CString out;
    switch (globalColumn) {
    case eTag:
        return point.m_TagName;
    case ePanel:
        return point.m_PanelName;
    case eDevice:
        return point.IsInternal() ? GridellaString(IDS_INTERNAL) : point.m_DeviceName;
    case eDescription:
        return point.m_Description;
    case eDataType:
        return type >= CKSPointRec::eBit && type <= CKSPointRec::e8Unsigned ? GridellaString(IDS_TYPE_BIT + type)
                                                                            : CString();
    case eAddress:
        return point.GetAddress();
    case eBitLen:
        disabled = bit || text ? 0 : 1;
        // The stored offset is the bit number plus one, with 0 for no bit chosen. An offset of 1
        // shows "0" and an offset of 0 leaves the cell empty but enabled.
        if (bit && point.m_BitOffset > 0)
            out.Format("%d", point.m_BitOffset - 1);
        else if (text)
            out.Format("%d", static_cast<int>(point.m_StringLength));
        return out;
    case eReadOnly:
        return GridellaString(point.m_ReadWriteStatus ? IDS_YES : IDS_NO);
    case eScaling:
        disabled = bit || text ? 1 : 0;
        return disabled ? CString() : GridellaString(point.m_Scaling.m_bUsed ? IDS_USED : IDS_NOT_USED);
    case eOrdering:
        // Panel types 0 and 1 have no ordering. The text is returned all the same, and ShowRecord
        // covers it with dashes because the cell is disabled.
        disabled = point.m_PanelType == 0 || point.m_PanelType == 1 ? 1 : 0;
        return GridellaString(point.m_Ordering ? IDS_USED : IDS_NOT_USED);
    case eMessage:
        disabled = text ? 1 : 0;
        return text ? CString() : GridellaString(point.m_Messages.GetSize() > 0 ? IDS_USED : IDS_NOT_USED);
    case eAction:
        disabled = text ? 1 : 0;
        return text ? CString() : GridellaString(point.m_Events.GetSize() > 0 ? IDS_USED : IDS_NOT_USED);
    default:
        return CString();
    }
}

// Expects the record's row to be the store's current one, as RefreshGrid arranges, since the cells
// come from there. The cells get text, flag and value before the grid gets its text.
void CPointSheet::ShowRecord(CKSRecord* record, long row)
{
    auto* point = dynamic_cast<CKSPointRec*>(record);
    if (!point || !m_pGrid)
        return;
    for (long c = 1; c <= static_cast<long>(m_columns.size()); ++c) {
        const long g = GlobalColumn(c);
        int disabled = -1;
        CString text = CellText(*point, g, disabled);
        if (CSheetCell* cell = CellFor(c - 1)) {
            cell->SetText(text);
            if (disabled >= 0)
                cell->m_bDisabled = static_cast<BYTE>(disabled);
            // These two columns pick from a list, so the cell needs the number behind the text as
            // well; ApplyCellToRecord reads that number back, not the text.
            if (g == eDataType)
                cell->SetValue(point->m_DataType);
            else if (g == eReadOnly)
                cell->SetValue(point->m_ReadWriteStatus ? 1 : 0);
            // Tested after the flag was set above, so a type change shows its dashes in the same
            // redraw.
            if (cell->IsDisabled())
                text = kDashes;
        }
        m_pGrid->SetTextMatrix(row, c, text);
    }
}

// The point of whichever row is selected in the store, or null. The store keeps ownership, and the
// next selection changes what this returns.
CKSRecord* CPointSheet::GetCurrentRecord()
{
    CPointStore* store = Store();
    auto* row = store ? dynamic_cast<CAnPointContainer*>(store->GetCurrent()) : nullptr;
    return row ? row->GetPoint() : nullptr;
}

// ---- cell commits ----------------------------------------------------------------

void CPointSheet::RestoreTag(long row, const CString& old)
{
    if (m_pGrid)
        m_pGrid->SetTextMatrix(row, m_nKeyColumn, old);
}

// Takes the tag typed into a row and either renames the row's point or makes a new one. A negative
// row means the grid's current row. FALSE means that the tag was refused and the old one put back;
// TRUE also covers the cases with nothing to do, such as an empty or unchanged tag.
BOOL CPointSheet::CommitTag(long row)
{
    CPointStore* store = Store();
    if (!m_pGrid || !store || !m_nKeyColumn)
        return TRUE;
    const long r = row < 0 ? m_pGrid->GetRow() : row;
    const CString newTag = m_pGrid->GetTextMatrix(r, m_nKeyColumn);
    // The tag to compare with depends on the caller: for the current row it is the document's
    // current tag, for a named row the tag remembered before the edit. An empty old tag marks a
    // row that has no point yet.
    const CString old = row < 0 ? m_pDocument->m_strCurrentTag : m_pDocument->m_strTagBeforeEdit;
    if (newTag.IsEmpty() || newTag == old)
        return TRUE;

    CString panel, device;
    LONG panelType = -1;
    if (IsGlobal()) {
        panel = m_pGrid->GetTextMatrix(r, m_nPanelColumn);
        if (panel.IsEmpty()) {
            SAppNameList panels;
            Notify(APPN_GETPANELS, &panels);
            // With no panel given, the first panel of the host's list on which the sheet lacks
            // this tag is taken. If A and B already have "T1" and the list is A, B, C, the point
            // goes to C.
            for (POSITION pos = panels.names.GetHeadPosition(); pos;) {
                const CString name = panels.names.GetNext(pos);
                if (!store->FindPoint(newTag, name)) {
                    panel = name;
                    break;
                }
            }
            if (panel.IsEmpty()) {
                Message(IDS_TAG_EVERY_PANEL);
                RestoreTag(r, old);
                return FALSE;
            }
        }
        // A panel typed or chosen before the tag gets the same device and type as a
        // panel chosen here, so that no point is left without a device.
        device = Internalised(m_pGrid->GetTextMatrix(r, m_nDeviceColumn));
        if (device.IsEmpty())
            device = KS_INTERNAL_DEVICE;
        panelType = AskPanelType(panel);
    } else {
        panel = m_strSheetPanel;
        device = m_strSheetDevice;
        panelType = m_nSheetPanelType;
    }

    // The checks run from the project's stored points over the other open sheets and the reserved
    // names to this sheet. Each refusal restores the old tag before anything in the store has
    // changed.
    if (store->ExistsInDatabase(newTag, panel)) {
        Message(IDS_TAG_EXISTS);
        RestoreTag(r, old);
        return FALSE;
    }
    if (!IsGlobal() && GetOpenSheetRegistry().IsTagUsedElsewhere(m_pDocument->m_dwSheetKey, newTag, store, panel)) {
        Message(IDS_TAG_OTHER_SHEET, newTag);
        RestoreTag(r, old);
        return FALSE;
    }
    SAppTagQuery query;
    query.tag = newTag;
    query.panel = panel;
    Notify(APPN_CHECKTAG, &query);
    // The word "Tag" is refused here whatever the host answers.
    if (query.reserved || newTag == "Tag") {
        Message(IDS_TAG_RESERVED, newTag);
        RestoreTag(r, old);
        return FALSE;
    }
    if (store->FindPoint(newTag, panel)) {
        Message(IDS_TAG_EXISTS);
        RestoreTag(r, old);
        return FALSE;
    }

    if (!old.IsEmpty()) {
        // The rename comes first because the stored mark is then cleared under the new key.
        store->RenameRowTag(old, newTag, panel);
        store->ClearStoredMark(newTag, panel);
    } else {
        if (Frame())
            Frame()->SetNewPointDefaults(panel, device);
        auto point = std::make_unique<CKSPointRec>();
        // Panel, device and type are set before ResetRecord, which leaves all three alone but sets
        // the data type and address of the point.
        point->m_PanelName = panel;
        point->m_DeviceName = device;
        point->m_PanelType = panelType;
        ResetRecord(newTag, point.get());
        // The store takes over the point only when it reports success; otherwise the unique_ptr
        // still owns it and frees it here.
        if (store->AddPoint(newTag, panel, Frame(), point.get(), m_pDocument->m_nPageTop + r - 1, panelType))
            point.release();
    }
    RefreshGrid();
    // After the redraw, a tag in row r means that the row shows a point, which becomes the current
    // one again because RefreshGrid moved the selection. A row still empty has no current tag.
    if (!m_pGrid->GetTextMatrix(r, m_nKeyColumn).IsEmpty()) {
        m_pDocument->m_strCurrentTag = newTag;
        store->SelectPoint(newTag, panel);
    } else {
        m_pDocument->m_strCurrentTag.Empty();
        // Brings the page back to the points when it starts past the last one: with 3 points and a
        // page top of 10, the top becomes 2.
        if (store->GetCount() > 0 && m_pDocument->m_nPageTop > store->GetCount() - 1) {
            m_pDocument->m_nPageTop = store->GetCount() - 1;
            RefreshGrid();
        }
    }
    return TRUE;
}

// Applies a value picked from a list to the row's point. An empty or unchanged text does nothing.
// Panel and Device need steps of their own first, because the panel is part of the row's key and
// the device depends on the panel.
void CPointSheet::CommitComboCell(long row, long column, const CString& text, DWORD value)
{
    CPointStore* store = Store();
    if (!m_pGrid || !store || text.IsEmpty() || text == m_pGrid->GetTextMatrix(row, column))
        return;
    const CString tag = m_pGrid->GetTextMatrix(row, m_nKeyColumn);
    CString panel = RowPanel(row);
    const long g = GlobalColumn(column);
    if (IsGlobal() && g == ePanel) {
        if (store->FindPoint(tag, text)) {
            Message(IDS_POINT_EXISTS);
            // The point keeps its panel and its row its key: nothing else may change.
            RefreshGrid();
            return;
        }
        store->ChangeRowKey(tag, panel, tag, text);
        store->ClearStoredMark(tag, text);
        // The lookups below use the key, so the local panel has to follow the change or they would
        // search under the old one.
        panel = text;
        if (store->SelectPoint(tag, panel)) {
            auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
            // The old device belonged to the old panel, so the point falls back to the internal
            // device until another is chosen.
            point->m_DeviceName = KS_INTERNAL_DEVICE;
            point->SetDataType(point->m_DataType);
        }
        RefreshGrid();
    } else if (IsGlobal() && g == eDevice) {
        if (store->SelectPoint(tag, panel)) {
            auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
            if (text == GridellaString(IDS_INTERNAL)) {
                point->m_DeviceName = KS_INTERNAL_DEVICE;
                point->SetDataType(point->m_DataType);
            } else {
                point->m_DeviceName = text;
            }
        }
        RefreshGrid();
    }
    m_pGrid->SetTextMatrix(row, column, text);
    // RefreshGrid above may have left another row selected, so the point is selected again by its
    // key before the cell and record are touched.
    if (!store->SelectPoint(tag, panel))
        return;
    // The cell is filled first because ApplyCellToRecord reads both number and text from it.
    if (CSheetCell* cell = CellFor(column - 1)) {
        cell->SetValue(static_cast<int>(value));
        cell->SetText(text);
        ApplyCellToRecord(column - 1, cell);
    }
    Notify(APPN_MODIFIED, nullptr);
    if (auto* point = static_cast<CKSPointRec*>(GetCurrentRecord())) {
        // A type that cannot carry scaling, messages or actions loses such data at once. Otherwise
        // it would stay in the point behind a dashed cell and come back with the next change of
        // type.
        if (CKSPointRec::IsTextType(point->m_DataType)) {
            for (long c : {eScaling, eMessage, eAction})
                ClearColumnData(SheetColumn(c), point);
        } else if (point->m_DataType == CKSPointRec::eBit) {
            ClearColumnData(SheetColumn(eScaling), point);
        }
    }
    RefreshGrid();
}

// Writes one cell into the store's current record, so the row must be selected first; the index is
// zero-based. FALSE means that the value was not taken: there was no record or cell, the bit
// number was out of range or the column is Ordering.
BOOL CPointSheet::ApplyCellToRecord(long columnIndex, CSheetCell* cell)
{
    auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
    if (!point || !cell)
        return FALSE;
    const UINT title = TitleAt(columnIndex + 1);
    const CString text = cell->GetText();
    BOOL result = TRUE;
    switch (title) {
    case IDS_COL_PANEL:
        point->m_PanelName = text;
        // The type must follow the panel, because CellText and ClearColumnData decide by it what
        // the point may hold.
        point->m_PanelType = AskPanelType(text);
        break;
    case IDS_COL_DEVICE:
        point->m_DeviceName = Internalised(text);
        break;
    case IDS_COL_DESCRIPTION:
        point->m_Description = text;
        break;
    case IDS_COL_DATATYPE:
        point->SetDataType(static_cast<CKSPointRec::eData>(cell->GetValue()));
        // Puts length and offset in step with the type: a bit keeps its offset and gets length 1,
        // a text keeps its length and loses its offset, and any other type gets length 1 and
        // offset 0.
        if (point->m_DataType == CKSPointRec::eBit) {
            point->m_StringLength = 1;
        } else if (CKSPointRec::IsTextType(point->m_DataType)) {
            point->m_BitOffset = 0;
        } else {
            point->m_StringLength = 1;
            point->m_BitOffset = 0;
        }
        break;
    case IDS_COL_ADDRESS:
        point->SetAddress(text);
        break;
    case IDS_COL_BITLEN:
        if (point->m_DataType == CKSPointRec::eBit) {
            const CString trimmed = CString(text).Trim();
            if (trimmed.IsEmpty()) {
                point->m_BitOffset = 0;
                break;
            }
            // The stored byte keeps the bit number plus one; a number outside the
            // 32 bits of a value would be stored wrapped into another bit.
            char* end = nullptr;
            const long bitNumber = std::strtol(trimmed, &end, 10);
            // The first-character test refuses signs, which strtol would accept, and *end refuses
            // trailing text such as "3x". A number too large for a long comes back as the largest
            // one and fails the limit as well. "31" passes and is stored as 32.
            if (!std::isdigit(static_cast<unsigned char>(trimmed[0])) || *end || bitNumber > 31) {
                Message(IDS_BIT_RANGE);
                result = FALSE;
                break;
            }
            point->m_BitOffset = static_cast<BYTE>(bitNumber + 1);
        } else if (CKSPointRec::IsTextType(point->m_DataType)) {
            point->m_StringLength = static_cast<DWORD>(std::atoi(text));
        }
        break;
    case IDS_COL_READONLY:
        point->m_ReadWriteStatus = cell->GetValue() != 0 ? 1 : 0;
        break;
    case IDS_COL_SCALING:
        // Only the flag changes; the limits stay in the point, so switching scaling off and on
        // again does not lose them.
        point->m_Scaling.m_bUsed = cell->GetValue() ? 1 : 0;
        break;
    case IDS_COL_ORDERING:
        result = FALSE;
        break;
    default:  // Tag, Message Text, Action: changed elsewhere
        break;
    }
    if (m_pDocument)
        m_pDocument->SetModifiedFlag();
    return result;
}

// Fills the drop-down of a list column and finds the entry to preselect, -1 for none. Panel and
// Device are matched by selectText; for the other list columns `select` is the value of the
// choice, despite its type. The record consulted is the store's current one, so the row should be
// selected beforehand.
BOOL CPointSheet::GetComboEntries(long column, long row, BOOL select, const CString& selectText,
                                  std::vector<std::pair<CString, DWORD>>& entries, int& selected)
{
    entries.clear();
    selected = -1;
    if (m_columns.empty() || !IsComboColumn(column))
        return FALSE;
    const UINT title = TitleAt(column);
    auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
    if (title == IDS_COL_PANEL || title == IDS_COL_DEVICE) {
        SAppNameList list;
        if (title == IDS_COL_PANEL) {
            if (point && (point->m_Events.GetSize() > 0 || point->m_MessageAlarms.GetSize() > 0))
                list.name = point->m_PanelName;
            Notify(APPN_GETPANELS, &list);
        } else {
            list.name = m_pGrid ? m_pGrid->GetTextMatrix(row, m_nPanelColumn) : CString();
            Notify(APPN_GETDEVICES, &list);
            // The internal device heads the list with data 0, so the host's first device gets 1:
            // each entry's data is its position in the list.
            entries.emplace_back(GridellaString(IDS_INTERNAL), 0);
        }
        for (POSITION pos = list.names.GetHeadPosition(); pos;)
            entries.emplace_back(list.names.GetNext(pos), static_cast<DWORD>(entries.size()));
        if (!selectText.IsEmpty() && !entries.empty()) {
            // The first entry is the fallback when none begins with the wanted text.
            selected = 0;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first.Left(selectText.GetLength()) == selectText) {
                    selected = static_cast<int>(i);
                    break;
                }
            }
        }
        return TRUE;
    }
    const bool internal = point && point->IsInternal();
    const bool simplePanel = point && (point->m_PanelType == 0 || point->m_PanelType == 1);
    // List columns other than Panel and Device must carry a choice list, as SetupColumns gives to
    // the data type and read-only columns; the pointer is used without a test.
    for (const CColumnChoice& choice : *m_columns[static_cast<size_t>(column - 1)]->choices) {
        // An internal point is not offered text or unsigned 8-bit, nor packed text on panel types
        // 0 and 1. Without a current point nothing is filtered.
        if (title == IDS_COL_DATATYPE && internal &&
            (choice.value == CKSPointRec::eText || choice.value == CKSPointRec::e8Unsigned ||
             (choice.value == CKSPointRec::ePackedText && simplePanel)))
            continue;
        // The index is taken from the entries added so far, not from the choice's number, because
        // skipped choices move the later ones up. A skipped choice cannot be preselected, and
        // `selected` stays -1.
        if (choice.value == static_cast<UINT>(select))
            selected = static_cast<int>(entries.size());
        entries.emplace_back(GridellaString(choice.textId), choice.value);
    }
    return TRUE;
}

// Looks at the grid's current row and leaves out the key column, so a row with nothing but a tag
// counts as empty. Blanks count as no text.
BOOL CPointSheet::IsRowEmpty()
{
    if (!m_pGrid)
        return TRUE;
    const long row = m_pGrid->GetRow();
    for (long c = 1; c <= static_cast<long>(m_columns.size()); ++c) {
        if (c != m_nKeyColumn && !CString(m_pGrid->GetTextMatrix(row, c)).Trim().IsEmpty())
            return FALSE;
    }
    return TRUE;
}

// Moves right, and from the last column to column 1 of the next row.
void CPointSheet::MoveToNextCell()
{
    if (!m_pGrid)
        return;
    const long column = m_pGrid->GetCol();
    if (column < static_cast<long>(m_columns.size())) {
        m_pGrid->SetCol(column + 1);
        return;
    }
    const long row = m_pGrid->GetRow();
    // GetRows counts the header, so the last row is one less than the count. A row is appended
    // there before the move, which would otherwise end outside the grid.
    if (row >= m_pGrid->GetRows() - 1)
        m_pGrid->AddItem(CString(), m_pGrid->GetRows());
    m_pGrid->SetRow(row + 1);
    m_pGrid->SetCol(1);
}

// ---- tool tips and help ----------------------------------------------------------

void CPointSheet::GetToolTipText(CString& text)
{
    if (m_pGrid)
        ToolTipFor(m_pGrid->GetMouseRow(), m_pGrid->GetMouseCol(), text);
}

// FALSE means that there is no tip for the place; TRUE may still come with an empty text, for
// instance for a row without a point. Asking about a point selects its row in the store.
BOOL CPointSheet::ToolTipFor(long row, long column, CString& text)
{
    const UINT title = TitleAt(column);
    if (!title)
        return FALSE;
    if (row == 0) {
        static const std::map<UINT, UINT> kHeaderTips = {
            {IDS_COL_TAG, IDS_TIP_TAG},           {IDS_COL_PANEL, IDS_TIP_PANEL},
            {IDS_COL_DEVICE, IDS_TIP_DEVICE},     {IDS_COL_DESCRIPTION, IDS_TIP_DESCRIPTION},
            {IDS_COL_DATATYPE, IDS_TIP_DATATYPE}, {IDS_COL_ADDRESS, IDS_TIP_ADDRESS},
            {IDS_COL_BITLEN, IDS_TIP_BITLEN},     {IDS_COL_READONLY, IDS_TIP_READONLY},
            {IDS_COL_SCALING, IDS_TIP_SCALING},   {IDS_COL_ORDERING, IDS_TIP_ORDERING},
            {IDS_COL_MESSAGE, IDS_TIP_MESSAGE},   {IDS_COL_ACTION, IDS_TIP_ACTION}};
        // at() throws for a title missing from the table, so a column added in SetupColumns needs
        // its entry here too.
        text = GridellaString(kHeaderTips.at(title));
        return TRUE;
    }
    if (title == IDS_COL_DATATYPE || title == IDS_COL_MESSAGE || title == IDS_COL_ACTION)
        return FALSE;
    text.Empty();
    CPointStore* store = Store();
    const CString tag = m_pGrid ? m_pGrid->GetTextMatrix(row, m_nKeyColumn) : CString();
    if (!store || tag.IsEmpty() || !store->SelectPoint(tag, RowPanel(row)))
        return TRUE;
    const auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
    const auto type = point->m_DataType;
    if (title == IDS_COL_SCALING) {
        if (type == CKSPointRec::eBit || CKSPointRec::IsTextType(type)) {
            text = GridellaString(IDS_TIP_NO_SCALING_TYPE);
        } else if (point->m_Scaling.m_bUsed && point->m_Scaling.m_pScaling) {
            // Limits are shown only with the flag set and the limits present; a point with the
            // flag but no limits is described as unscaled.
            const SPointScaling& s = *point->m_Scaling.m_pScaling;
            text.Format(GridellaString(IDS_TIP_SCALE_LIMITS), s.m_EL, s.m_EU, s.m_IL, s.m_IU);
        } else {
            text = GridellaString(IDS_TIP_SCALING_OFF);
        }
        text += "\n";
        // Integer points get a further line with their precision, whether or not they are scaled.
        if (IsIntegerType(type))
            text += Formatted(IDS_TIP_FIXED, point->m_FloatPrecision);
    } else if (title == IDS_COL_ORDERING) {
        if (point->m_PanelType >= 2) {
            // Reads one bit of the ordering value. The text takes the bits in the order 1, 2, 0,
            // so a value of 5 (bits 0 and 2) gives off, on, on. GetString passes plain pointers to
            // the format, and the temporary strings live until the call ends.
            const auto onOff = [&](int bit) { return GridellaString(point->m_Ordering & (1 << bit) ? IDS_ON : IDS_OFF); };
            text.Format(GridellaString(IDS_TIP_ORDER_FLAGS), onOff(1).GetString(), onOff(2).GetString(),
                        onOff(0).GetString());
        } else {
            text = GridellaString(IDS_TIP_NO_ORDERING);
        }
    } else if (title == IDS_COL_BITLEN) {
        if (CKSPointRec::IsTextType(type))
            text = Formatted(IDS_TIP_MAX_LENGTH, static_cast<int>(point->m_StringLength));
        else if (type == CKSPointRec::eBit && point->m_BitOffset > 0)
            text = Formatted(IDS_TIP_BITMASK, point->m_BitOffset - 1);
    }
    return TRUE;
}

// The help number is 10000 plus the protocol's id, so id 12 gives 10012. It is 0 when the row has
// no point or the host names no protocol. The row's point becomes the store's current one.
DWORD CPointSheet::GetCellHelpContext()
{
    CPointStore* store = Store();
    if (!store || !m_pGrid)
        return 0;
    const long row = m_pGrid->GetRow();
    const CString tag = m_pGrid->GetTextMatrix(row, m_nKeyColumn);
    if (tag.IsEmpty() || !store->SelectPoint(tag, RowPanel(row)))
        return 0;
    const auto* point = static_cast<CKSPointRec*>(GetCurrentRecord());
    SAppProtocolQuery query;
    query.panel = point->m_PanelName;
    query.device = point->m_DeviceName;
    Notify(APPN_GETPROTOCOL, &query);
    return query.protocolName.IsEmpty() ? 0 : 10000 + static_cast<DWORD>(query.protocolId);
}

// An address that cannot be checked counts as valid: no point at the index, no protocol name or no
// protocol information. A fault is appended to `output`, so one string can collect the lines of a
// whole pass over the sheet.
BOOL CPointSheet::ValidatePointAddress(long index, CString& output)
{
    CKSPointRec* point = PointAt(index);
    if (!point)
        return TRUE;
    // The cached answer spares a question to the host for each point when many of them share a
    // device.
    SAppProtocolQuery* answer = CachedProtocol(point->m_PanelName, point->m_DeviceName);
    if (answer->protocolName.IsEmpty() || !answer->info)
        return TRUE;
    CString error;
    if (answer->info->ValidateAddress(point->m_Address, error, answer->flags))
        return TRUE;
    CString line;
    line.Format(GridellaString(IDS_INVALID_ADDRESS), point->m_TagName.GetString(),
                answer->protocolName.GetString(), error.GetString());
    output += line;
    return FALSE;
}

// Gives a point its tag and the defaults of a new one. Panel, device and panel type are left alone
// and are the caller's to set.
void CPointSheet::ResetRecord(const CString& tag, CKSPointRec* point)
{
    if (!point)
        return;
    point->m_TagName = tag;
    point->m_Description.Empty();
    // The type is set first and length, offset and precision after it, so the defaults below stand
    // whatever SetDataType does to those fields.
    point->SetDataType(CKSPointRec::e16Unsigned);
    point->SetAddress(CString());
    point->m_PollAlways = 0;
    point->m_ReadWriteStatus = 0;
    point->m_FloatPrecision = 0;
    point->m_BitOffset = 0;
    point->m_StringLength = 1;
    point->m_Events.RemoveAll();
    point->m_Scaling.m_bUsed = 0;
    point->m_Ordering = 0;
    point->m_Messages.RemoveAll();
}

// Takes the sheet's own column number. TRUE means that the column is one that can be cleared, even
// where a rule keeps the value; FALSE comes for a null point or any other column.
BOOL CPointSheet::ClearColumnData(long column, CKSPointRec* point)
{
    if (!point)
        return FALSE;
    switch (GlobalColumn(column)) {
    case eDescription:
        point->m_Description.Empty();
        return TRUE;
    case eAddress:
        // An internal point keeps its address unless its panel type is 2 to 4; any other point
        // loses it.
        if ((point->m_PanelType >= 2 && point->m_PanelType <= 4) || !point->IsInternal())
            point->SetAddress(CString());
        return TRUE;
    case eScaling:
        point->m_Scaling.m_bUsed = 0;
        point->m_Scaling.m_pScaling.reset();
        return TRUE;
    case eMessage:
        // The alarms belong to the message texts and go with them, so that none is left without
        // its text.
        point->m_Messages.RemoveAll();
        point->m_MessageAlarms.RemoveAll();
        return TRUE;
    case eAction:
        point->m_Events.RemoveAll();
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- fill --------------------------------------------------------------------------

BOOL CPointSheet::Fill(const CRect& selection)
{
    CWaitCursor wait;
    ProcessWindowMessages();
    long firstColumn = selection.left, firstRow = selection.top;
    long lastColumn = selection.right, lastRow = selection.bottom;
    OrderPairs(firstColumn, firstRow, lastColumn, lastRow);
    if (firstColumn == lastColumn && firstRow == lastRow)
        return TRUE;
    if (CSheetProgress* progress = m_pDocument ? m_pDocument->m_pProgress : nullptr) {
        // The range is the number of rows, both ends included: rows 3 to 12 make 10.
        progress->SetRange32(0, static_cast<int>(lastRow - firstRow + 1));
        progress->SetStep(1);
    }
    CKSPointRec* first = PointAt(firstRow - 1);
    if (!first)
        return TRUE;
    CKSPointRec* second = PointAt(firstRow);
    // Columns run from left to right, so Tag comes before Address. Rows that FillTags adds
    // therefore exist by the time FillAddresses looks for their points.
    for (long c = firstColumn; c <= lastColumn; ++c) {
        const long g = GlobalColumn(c);
        if (g == eTag)
            FillTags(firstRow, lastRow, first, second);
        else if (g == eAddress)
            FillAddresses(firstRow, lastRow, first, second);
    }
    return TRUE;
}

// Makes the tags from the third row on out of the first two: "Pump01" and "Pump03" have the step 2
// and go on with 05 and 07. Both tags must split into the same text and a number, or nothing
// happens.
void CPointSheet::FillTags(long firstRow, long lastRow, CKSPointRec* first, CKSPointRec* second)
{
    CPointStore* store = Store();
    const CString firstTag = first->m_TagName;
    // Without a second point the first tag stands for both, so the split still tells a numbered
    // tag, which gets the message below, from one that cannot be continued at all.
    const CString secondTag = second ? second->m_TagName : firstTag;
    CString text1, text2;
    long number1 = 0, number2 = 0;
    int digits1 = 0, digits2 = 0;
    if (!SplitName(firstTag, text1, number1, digits1) || !SplitName(secondTag, text2, number2, digits2) ||
        text1 != text2)
        return;
    if (!second) {
        Message(IDS_FILL_DUPLICATES, firstTag);
        return;
    }
    // The longer number sets the width for the whole series, so that after "T08" and "T9" the next
    // number is formatted with two digits.
    const int width = std::max(digits1, digits2);
    const long step = number2 - number1;
    const CString panel = first->m_PanelName;

    // Every name is worked out and checked before the first is used.
    std::vector<CString> names;
    bool belowZero = false;
    long next = number2 + step;
    // From 4 and 2 the step is -2: the third name gets 0, the next would be -2, and the loop ends
    // with the names found so far. A step of 0 gives the second number again.
    for (long r = firstRow + 2; r <= lastRow; ++r, next += step) {
        // A falling series ends at 0: a number below it would carry a minus sign.
        if (next < 0) {
            belowZero = true;
            break;
        }
        CString digits;
        FormatNumber(&digits, next, width);
        const CString name = text1 + digits;
        // Leaving here changes nothing, since the names are merely collected in this loop.
        if (store->FindPoint(name, panel)) {
            Message(IDS_FILL_DUPLICATES, name);
            return;
        }
        names.push_back(name);
    }

    // From here on the sheet changes row by row. A name refused by another sheet or the database
    // ends the fill, and the rows already made stay.
    for (size_t i = 0; i < names.size(); ++i) {
        const long r = firstRow + 2 + static_cast<long>(i);
        const CString& name = names[i];
        // A generated row pushes the standing point down, so the next round meets the same point
        // again. Filling rows 1 to 4 over P1, P2, A, B puts P3 before A, then P4 before A, and
        // gives P1, P2, P3, P4, A, B.
        CKSPointRec* standing = PointAt(r - 1);
        CKSPointRec* above = standing ? nullptr : PointAt(r - 2);
        if (!standing && !above) {
            if (m_pDocument && m_pDocument->m_pProgress)
                m_pDocument->m_pProgress->StepIt();
            continue;
        }
        // The sheet does not show every stored point (never the panel's system
        // points), so a name free in the sheet may still be taken in the project.
        const CString& namePanel = standing ? standing->m_PanelName : above->m_PanelName;
        if (!IsGlobal() &&
            GetOpenSheetRegistry().IsTagUsedElsewhere(m_pDocument->m_dwSheetKey, name, store, namePanel)) {
            Message(IDS_FILL_OTHER_SHEET);
            return;
        }
        if (store->ExistsInDatabase(name, namePanel)) {
            Message(IDS_FILL_IN_DATABASE);
            return;
        }
        if (standing) {
            // A point in the way moves down below the generated ones.
            const CString standingPanel = standing->m_PanelName;
            if (Frame())
                Frame()->SetNewPointDefaults(standingPanel, standing->m_DeviceName);
            auto point = std::make_unique<CKSPointRec>();
            point->m_PanelName = standingPanel;
            point->m_DeviceName = standing->m_DeviceName;
            point->m_PanelType = standing->m_PanelType;
            ResetRecord(name, point.get());
            // The container takes the new point at once, and the store takes the container only if
            // the insertion succeeds; until then the unique_ptr keeps the row.
            auto row = std::make_unique<CAnPointContainer>(name, Frame(), point.release(), standing->m_PanelType);
            if (store->InsertRowBefore(row.get(), standing->m_TagName, standingPanel, name, standingPanel)) {
                row.release();
                store->ClearStoredMark(name, standingPanel);
            }
        } else {
            // Where no point stands, the new one is a full copy of the point above with another
            // tag, unlike the inserted ones, which start from the defaults.
            auto copy = CopyOf(*above);
            copy->m_TagName = name;
            // Taken before AddPoint, because `above` belongs to the store that is about to change.
            const CString abovePanel = above->m_PanelName;
            const LONG aboveType = above->m_PanelType;
            if (store->AddPoint(name, abovePanel, Frame(), copy.get(), -1, aboveType))
                copy.release();
        }
        if (m_pDocument && m_pDocument->m_pProgress)
            m_pDocument->m_pProgress->StepIt();
    }
    if (belowZero)
        Message(IDS_FILL_BELOW_ZERO);
}

// The first two points give the series. The protocol works out each further address from the two
// before it, since only it knows how its addresses count.
void CPointSheet::FillAddresses(long firstRow, long lastRow, CKSPointRec* first, CKSPointRec* second)
{
    SAppProtocolQuery query;
    query.panel = first->m_PanelName;
    query.device = first->m_DeviceName;
    Notify(APPN_GETPROTOCOL, &query);
    CString previous = first->GetAddress();
    CString current = second ? second->GetAddress() : CString();
    for (long r = firstRow; r <= lastRow; ++r) {
        CKSPointRec* point = PointAt(r - 1);
        if (second) {
            // The first two rows keep their addresses. Without a protocol name or its information
            // no address is changed.
            if (r >= firstRow + 2 && !query.protocolName.IsEmpty() && query.info) {
                CString next, error;
                query.info->IncAddress(next, previous, current, error, query.flags);
                // The series moves on even where a row has no point, so the later rows get the
                // address that fits their place.
                if (point)
                    point->SetAddress(next);
                previous = current;
                current = next;
            }
        } else if (r >= firstRow + 1 && point) {
            point->SetAddress(first->GetAddress());
        }
        if (m_pDocument && m_pDocument->m_pProgress)
            m_pDocument->m_pProgress->StepIt();
    }
}

// ---- paste and copy ------------------------------------------------------------------

namespace {

// May a copied column (global numbering) land in the destination column?
bool MayLand(long source, long destination)
{
    switch (source) {
    case CPointSheet::eTag:
    case CPointSheet::eDescription:
    case CPointSheet::eAddress:
        return destination == CPointSheet::eTag || destination == CPointSheet::eDescription ||
               destination == CPointSheet::eAddress;
    // Panel and Device names may become plain text in Tag, Description or Address, but they cannot
    // be swapped with each other, and no other column can be pasted into them.
    case CPointSheet::ePanel:
    case CPointSheet::eDevice:
        return destination == CPointSheet::eTag || destination == source ||
               destination == CPointSheet::eDescription || destination == CPointSheet::eAddress;
    default:
        return destination == source;
    }
}

// For the five text columns only; anything not named here is treated as Address.
CString TextOfColumn(const CKSPointRec& point, long column)
{
    switch (column) {
    case CPointSheet::eTag:
        return point.m_TagName;
    case CPointSheet::ePanel:
        return point.m_PanelName;
    case CPointSheet::eDevice:
        return point.m_DeviceName;
    case CPointSheet::eDescription:
        return point.m_Description;
    default:
        return point.GetAddress();
    }
}

}  // namespace

// Tests each copied column against the one it would land in: copied columns 2 to 4 pasted at 5
// land in 5 to 7. One that falls outside the sheet or does not fit refuses the whole paste.
BOOL CPointSheet::IsPasteCompatible(long destColumn, const CClipboardHeader& header)
{
    const long first = static_cast<long>(header.m_dwFirstColumn);
    const long last = static_cast<long>(header.m_dwLastColumn);
    for (long c = first; c <= last; ++c) {
        const long destination = destColumn + c - first;
        if (destination < 1 || destination > static_cast<long>(m_columns.size()))
            return FALSE;
        if (!MayLand(GlobalColumn(c), GlobalColumn(destination)))
            return FALSE;
    }
    return TRUE;
}

// Copies the selected columns of one point into another. A column that does not fit gives FALSE
// but does not stop the rest, so the point may be partly changed. PasteColumnsIntoRecord settles
// no key conflicts; Paste does that afterwards.
BOOL CPointSheet::PasteColumnsIntoRecord(CKSPointRec& point, const CKSPointRec& copied, long destColumn,
                                         const CClipboardHeader& header)
{
    BOOL result = TRUE;
    const long first = static_cast<long>(header.m_dwFirstColumn);
    for (long c = first; c <= static_cast<long>(header.m_dwLastColumn); ++c) {
        const long source = GlobalColumn(c);
        const long destination = GlobalColumn(destColumn + c - first);
        const bool textSource = source == eTag || source == ePanel || source == eDevice || source == eDescription ||
                                source == eAddress;
        if (textSource) {
            const CString text = TextOfColumn(copied, source);
            if (destination == eTag)
                point.m_TagName = SanitisePastedTag(text);
            else if (destination == eDescription)
                point.m_Description = text;
            else if (destination == eAddress)
                point.SetAddress(text);
            else if (destination == ePanel && source == ePanel)
                point.m_PanelName = text;
            else if (destination == eDevice && source == eDevice)
                point.m_DeviceName = text;
            else
                result = FALSE;
            // The poll rate goes with a copied address, even when the address lands in a text
            // column.
            if (source == eAddress)
                point.m_PollRate = copied.m_PollRate;
            continue;
        }
        if (source != destination) {
            result = FALSE;
            continue;
        }
        switch (source) {
        case eDataType:
            // Length, precision and offset are copied after the type is set, so the copied values
            // are the ones that remain. They travel with the data type, which is why Bit/Len has
            // no case of its own.
            point.SetDataType(copied.m_DataType);
            point.m_StringLength = copied.m_StringLength;
            point.m_FloatPrecision = copied.m_FloatPrecision;
            point.m_BitOffset = copied.m_BitOffset;
            break;
        case eReadOnly:
            point.m_ReadWriteStatus = copied.m_ReadWriteStatus;
            break;
        case eScaling:
            point.m_Scaling.m_bUsed = copied.m_Scaling.m_bUsed;
            if (copied.m_Scaling.m_bUsed) {
                // The limits are copied by value into an object of the point's own, so the two
                // points do not share them. With scaling off in the source, the target's limits
                // stay as they are.
                if (!point.m_Scaling.m_pScaling)
                    point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
                if (copied.m_Scaling.m_pScaling)
                    *point.m_Scaling.m_pScaling = *copied.m_Scaling.m_pScaling;
            }
            break;
        case eOrdering:
            point.m_Ordering = copied.m_Ordering;
            break;
        case eMessage: {
            point.m_Messages.Copy(copied.m_Messages);
            // The alarms are handed over as a copy, which keeps the copied point's own array out
            // of the assignment.
            CDWordArray alarms;
            alarms.Copy(copied.m_MessageAlarms);
            point.AssignMessageAlarms(alarms);
            break;
        }
        case eAction:
            point.m_PollAlways = copied.m_PollAlways;
            point.AssignEvents(const_cast<CKSPointRec&>(copied).m_Events);
            break;
        default:  // Bit/Len
            result = FALSE;
            break;
        }
    }
    // A point left without panel or device takes those of the copied one, since both are needed
    // for its key and its address.
    if (point.m_PanelName.IsEmpty())
        point.m_PanelName = copied.m_PanelName;
    if (point.m_DeviceName.IsEmpty())
        point.m_DeviceName = copied.m_DeviceName;
    return result;
}

// A name is taken if this sheet has it, an earlier point of the same paste has claimed it, another
// open sheet uses it (one-panel sheets only) or the project has it stored. The store must exist.
bool CPointSheet::TagTaken(const CString& tag, const CString& panel)
{
    CPointStore* store = Store();
    if (store->FindPoint(tag, panel) || m_pasteNames.count(MakeRowKey(panel, tag)))
        return true;
    if (!IsGlobal() && GetOpenSheetRegistry().IsTagUsedElsewhere(m_pDocument->m_dwSheetKey, tag, store, panel))
        return true;
    // A stored point the sheet does not show (a system point) keeps its name.
    return store->ExistsInDatabase(tag, panel) != FALSE;
}

// Tries the base name first, or starts with the numbered copies when copiesOnly is set, and takes
// the first free one. If none is free within the bound, the point keeps the tag it has.
void CPointSheet::MakeUniqueTag(CKSPointRec& point, const CString& base, bool copiesOnly)
{
    const long width = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0);
    for (int i = copiesOnly ? 1 : 0; i <= kMaxCopyNumber; ++i) {
        CString candidate = base;
        if (i > 0)
            candidate.Format(GridellaString(IDS_COPY_OF), i, base.GetString());
        // The name is cut to the width of the tag field before the test, so the name checked is
        // the one that will be used.
        if (width > 0 && candidate.GetLength() > width)
            candidate = candidate.Left(static_cast<int>(width));
        if (!TagTaken(candidate, point.m_PanelName)) {
            point.m_TagName = candidate;
            // Claimed at once: the point is not in the store yet, and the next point of this paste
            // could otherwise get the same name.
            m_pasteNames.insert(MakeRowKey(point.m_PanelName, candidate));
            return;
        }
    }
}

// Works in three passes: each copied point is merged into a working copy, then all keys are
// settled, and only then is the store changed. FALSE comes back before any change, when there is
// no store or the views differ.
BOOL CPointSheet::Paste(CTypedPtrList<CObList, CKSPointRec*>& points, CClipboardHeader& header, long firstRow,
                        long firstColumn)
{
    // The copied points are the paste's to free, whatever it does with them.
    std::vector<std::unique_ptr<CKSPointRec>> copied;
    while (!points.IsEmpty())
        copied.emplace_back(points.RemoveHead());
    CPointStore* store = Store();
    if (!store)
        return FALSE;
    // Both views number their columns differently, so columns copied in one would land wrongly in
    // the other.
    if ((header.m_dwGlobalView != 0) != (IsGlobal() != 0)) {
        Message(IDS_PASTE_VIEWS);
        return FALSE;
    }

    // One point on its way into the sheet. The kind is 0 for a standing row that keeps its key, 1
    // for a standing row whose key changes and 2 for a new row. The former tag and panel are
    // needed to find a standing row in the store.
    struct SEntry {
        CString formerTag;
        CString formerPanel;
        std::unique_ptr<CKSPointRec> point;
        bool existing = false;
        int kind = 2;
    };
    std::vector<SEntry> entries;
    for (size_t i = 0; i < copied.size(); ++i) {
        SEntry entry;
        const long destination = firstRow - 1 + static_cast<long>(i);
        if (CKSPointRec* standing = PointAt(destination)) {
            // The columns are pasted into a copy, so the standing point stays whole until the last
            // pass replaces it.
            entry.point = CopyOf(*standing);
            entry.formerTag = standing->m_TagName;
            entry.formerPanel = standing->m_PanelName;
            entry.existing = true;
        } else {
            entry.point = std::make_unique<CKSPointRec>();
            ResetRecord(CString(), entry.point.get());
            if (IsGlobal()) {
                // The copied point's panel and device stand until pasted cells say
                // otherwise, so that a pasted address has a device to belong to.
                entry.point->m_PanelName = copied[i]->m_PanelName;
                entry.point->m_DeviceName = copied[i]->m_DeviceName;
                entry.point->m_PanelType = AskPanelType(copied[i]->m_PanelName);
            } else {
                // A negative type means not known yet; the host is asked once and the answer
                // serves the rows that follow.
                if (m_nSheetPanelType < 0)
                    m_nSheetPanelType = AskPanelType(m_strSheetPanel);
                entry.point->m_PanelType = m_nSheetPanelType;
                entry.point->m_PanelName = m_strSheetPanel;
                entry.point->m_DeviceName = m_strSheetDevice;
            }
            // A new row has no former tag of its own, so the copied one is kept as the base for
            // its name if no tag is pasted.
            entry.formerTag = copied[i]->m_TagName;
        }
        PasteColumnsIntoRecord(*entry.point, *copied[i], firstColumn, header);
        entries.push_back(std::move(entry));
    }

    m_pasteNames.clear();
    for (SEntry& entry : entries) {
        CKSPointRec& point = *entry.point;
        // Panels are compared by their row keys, so two spellings that give one key count as the
        // same panel, while the tag has to be identical.
        const bool sameKey = entry.existing && point.m_TagName == entry.formerTag &&
                             MakeRowKey(point.m_PanelName, "") == MakeRowKey(entry.formerPanel, "");
        if (sameKey) {
            entry.kind = 0;
            // An unchanged name is claimed too, so that a later point of the paste cannot be given
            // it.
            m_pasteNames.insert(MakeRowKey(point.m_PanelName, point.m_TagName));
            continue;
        }
        entry.kind = entry.existing ? 1 : 2;
        // A new point without a pasted tag tries the copied tag as it stands. A pasted tag that is
        // already taken goes straight to the numbered copies, because the plain name is known to
        // be in use.
        if (!entry.existing && point.m_TagName.IsEmpty())
            MakeUniqueTag(point, entry.formerTag, false);
        else if (TagTaken(point.m_TagName, point.m_PanelName))
            MakeUniqueTag(point, point.m_TagName, true);
        else
            m_pasteNames.insert(MakeRowKey(point.m_PanelName, point.m_TagName));
    }

    const DWORD limit = IsGlobal() ? 0 : GetPanelInternalPointLimit(m_strSheetPanel);
    bool dropped = false;
    for (SEntry& entry : entries) {
        CKSPointRec* point = entry.point.get();
        const CString tag = point->m_TagName;
        const CString panel = point->m_PanelName;
        if (entry.kind == 2) {
            // Counted anew for each point, so those added by this paste count as well: with a
            // limit of 100 and 98 points there, two of five new ones go in and three are dropped.
            // Replaced points are not limited.
            if (!IsGlobal() && point->IsInternal() &&
                static_cast<DWORD>(store->CountInternalPoints(panel, false)) >= limit) {
                dropped = true;
                continue;
            }
            const LONG type = IsGlobal() ? point->m_PanelType : m_nSheetPanelType;
            if (store->AddPoint(tag, panel, Frame(), point, -1, type))
                entry.point.release();
            continue;
        }
        // The key has to change before the selection below, which looks the row up by its new key.
        if (entry.kind == 1) {
            // A pasted Panel cell moves the row to the other panel's key as well.
            if (MakeRowKey(panel, "") == MakeRowKey(entry.formerPanel, ""))
                store->RenameRowTag(entry.formerTag, tag, panel);
            else
                store->ChangeRowKey(entry.formerTag, entry.formerPanel, tag, panel);
        }
        if (!store->SelectPoint(tag, panel))
            continue;
        auto* row = dynamic_cast<CAnPointContainer*>(store->GetCurrent());
        if (!row)
            continue;
        // The old point is detached and freed before the row takes the new one over, so neither is
        // leaked or freed twice.
        delete row->DetachPoint();
        row->SetPoint(entry.point.release());
        // The cells were bound to the point just deleted and must be tied to the new one before
        // anybody uses them.
        for (auto& cell : row->m_cells)
            cell->Rebind();
        store->ClearStoredMark(tag, panel);
    }
    if (dropped)
        Message(IDS_PASTE_LIMIT);
    return TRUE;
}

// The list borrows the sheet's own points and must not free them. It cannot be given to Paste as
// it is, because Paste takes over and deletes the points of its list. Rows without a point are
// left out.
BOOL CPointSheet::CollectRecords(CTypedPtrList<CObList, CKSPointRec*>& list, long firstRow, long lastRow)
{
    for (long r = firstRow; r <= lastRow; ++r) {
        if (CKSPointRec* point = PointAt(r - 1))
            list.AddTail(point);
    }
    return TRUE;
}

// ---- sort and find -------------------------------------------------------------------

void CPointSheet::Sort()
{
    std::vector<CString> titles;
    for (const auto& column : m_columns)
        titles.push_back(GridellaString(column->titleId));
    long k = 0;
    if (m_sortChooser && m_sortChooser(titles, IsGlobal(), k))
        SortBy(k);
}

namespace {

// One column's sort keys, one per row: texts folded as CompareNoCase folds them
// (ASCII letters, up to the first NUL), so that comparing two folded texts byte by
// byte orders them as CompareNoCase does; or numbers.
struct SSortKeys {
    std::vector<std::string> texts;
    std::vector<long> numbers;
};

std::string FoldedForSort(const CString& text)
{
    std::string folded(text.GetString());
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The key of column k (the sheet's own numbering with the panel and device
// columns): a text, or a number where the column shows a choice or a yes/no.
// False for a column that does not sort.
bool SortKeyOf(long k, const CKSPointRec& point, const CString*& text, long& number)
{
    text = nullptr;
    number = 0;
    switch (k) {
    case 0:
        text = &point.m_TagName;
        return true;
    case 1:
        text = &point.m_PanelName;
        return true;
    case 2:
        text = &point.m_DeviceName;
        return true;
    case 3:
        text = &point.m_Description;
        return true;
    case 4:
        number = point.m_DataType;
        return true;
    case 5:
        text = &point.m_Address;
        return true;
    case 7:
        number = point.m_ReadWriteStatus ? 1 : 0;
        return true;
    case 8:
        number = point.m_Scaling.m_bUsed ? 1 : 0;
        return true;
    case 9:
        number = point.m_Ordering ? 1 : 0;
        return true;
    case 10:
        number = point.m_Messages.GetSize() > 0 ? 1 : 0;
        return true;
    case 11:
        number = point.m_Events.GetSize() > 0 ? 1 : 0;
        return true;
    default:  // Bit/Len does not sort
        return false;
    }
}

// Must name exactly the columns for which SortKeyOf gives a text; a column named in one place and
// not in the other would be sorted by empty keys.
bool IsTextSortColumn(long k) { return k == 0 || k == 1 || k == 2 || k == 3 || k == 5; }

}  // namespace

void CPointSheet::SortBy(long k)
{
    CPointStore* store = Store();
    if (!store)
        return;
    // A one-panel sheet has no Panel and Device, so its zero-based column 1 (Description) becomes
    // 3.
    if (!IsGlobal() && k > 0)
        k += 2;
    // Held until the rows are reordered, because the collected row numbers are right only while no
    // row comes or goes. The mutex is recursive, so store calls made meanwhile on this thread may
    // lock it again.
    std::lock_guard<std::recursive_mutex> lock(store->GetLock());
    const int n = store->GetCount();
    CSheetProgress* progress = m_pDocument ? m_pDocument->m_pProgress : nullptr;
    if (progress) {
        progress->SetRange32(0, 1);
        progress->SetStep(1);
    }
    // Each row's key is taken once, the row numbers sorted in memory by them, and
    // the rows put in that order in one go. The sort is stable: rows with equal
    // keys keep their order, so a sort by one column after another orders by the
    // last, then by the one before. A row without a point (none in a loaded sheet)
    // sorts as an empty text or 0.
    const bool byText = IsTextSortColumn(k);
    SSortKeys keys;
    if (byText)
        keys.texts.reserve(static_cast<size_t>(n));
    else
        keys.numbers.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CString* text = nullptr;
        long number = 0;
        CKSPointRec* point = PointAt(i);
        // A column that does not sort ends the call here, before any row has moved.
        if (point && !SortKeyOf(k, *point, text, number))
            return;
        if (byText)
            keys.texts.push_back(text ? FoldedForSort(*text) : std::string());
        else
            keys.numbers.push_back(number);
    }
    // Holds row numbers, not rows: after the sort order[i] is the present row that belongs at
    // place i. The tags c, a, b give 1, 2, 0.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    if (byText)
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys.texts[static_cast<size_t>(a)] < keys.texts[static_cast<size_t>(b)];
        });
    else
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys.numbers[static_cast<size_t>(a)] < keys.numbers[static_cast<size_t>(b)];
        });
    store->ReorderRows(order);
    if (progress)
        progress->StepIt();
}

void CPointSheet::Find()
{
    if (!m_pGrid || !m_findRunner)
        return;
    m_findRunner(m_pGrid->GetTextMatrix(m_pGrid->GetRow(), m_pGrid->GetCol()));
}

// Searches the values behind a cell that the grid does not show in full, such as scaling limits or
// message texts; a column without such values gives FALSE. The index is zero-based in the store.
BOOL CPointSheet::CellMatches(const CString& text, long column, long index, BOOL wholeCell, BOOL matchCase)
{
    const CKSPointRec* point = PointAt(index);
    if (!point)
        return FALSE;
    std::vector<CString> strings;
    CString value;
    switch (GlobalColumn(column)) {
    case eBitLen:
        if (point->m_DataType == CKSPointRec::eBit) {
            value.Format("%d", point->m_BitOffset - 1);
            strings.push_back(value);
        } else if (CKSPointRec::IsTextType(point->m_DataType)) {
            value.Format("%d", static_cast<int>(point->m_StringLength));
            strings.push_back(value);
        }
        break;
    case eScaling:
        if (point->m_Scaling.m_bUsed && point->m_Scaling.m_pScaling) {
            const SPointScaling& s = *point->m_Scaling.m_pScaling;
            for (double limit : {s.m_EL, s.m_EU, s.m_IL, s.m_IU}) {
                value.Format("%.7g", limit);
                strings.push_back(value);
            }
        }
        break;
    case eMessage:
        for (INT_PTR i = 0; i < point->m_Messages.GetSize(); ++i)
            strings.push_back(point->m_Messages[i]);
        break;
    case eAction:
        // Only the first event's fields are searched.
        if (point->m_Events.GetSize() > 0) {
            CStringArray fields;
            point->m_Events.GetAt(0)->GetFieldData(fields);
            for (INT_PTR i = 0; i < fields.GetSize(); ++i)
                strings.push_back(fields[i]);
        }
        break;
    case eAddress:
        // The address itself is not among the strings; just the poll rate is added, for the panel
        // types that have one.
        if (HasPollRate(point->m_PanelType)) {
            value.Format("%d", static_cast<int>(point->m_PollRate));
            strings.push_back(value);
        }
        break;
    default:
        break;
    }
    for (CString candidate : strings) {
        // Only the candidate is put into upper case, so without matchCase the caller must pass
        // `text` in upper case already.
        if (!matchCase)
            candidate.MakeUpper();
        if (wholeCell ? candidate == text : candidate.Find(text) >= 0)
            return TRUE;
    }
    return FALSE;
}

// ---- internal-point limits -------------------------------------------------------------

BOOL CPointSheet::IsInternalSheet() { return !IsGlobal() && m_strSheetDevice == KS_INTERNAL_DEVICE; }

// The limit of the sheet's own panel, asked for once and kept; a negative value means that it has
// not been asked for yet.
DWORD CPointSheet::GetInternalPointLimit()
{
    if (m_nInternalLimit < 0) {
        SPanelInfo info;
        info.SetPanelType(static_cast<EScreenType>(AskPanelType(m_strSheetPanel)));
        m_nInternalLimit = info.m_nMaxInternalPoints;
    }
    return static_cast<DWORD>(m_nInternalLimit);
}

// Keeps one limit per panel name, so a paste need not ask the host each time. An empty name gives
// 0 and is not cached.
DWORD CPointSheet::GetPanelInternalPointLimit(const CString& panel)
{
    if (panel.IsEmpty())
        return 0;
    auto it = m_limitCache.find(panel);
    if (it != m_limitCache.end())
        return it->second;
    SPanelInfo info;
    info.SetPanelType(static_cast<EScreenType>(AskPanelType(panel)));
    return m_limitCache[panel] = static_cast<DWORD>(info.m_nMaxInternalPoints);
}

// Keeps the page within the internal points: with a limit of 100 and 30 visible rows the highest
// top is 70. With a limit of 20 it would be -10, which is why the test against 0 comes last.
void CPointSheet::ClampTopRow(long& top, long visibleRows)
{
    const long highest = static_cast<long>(GetInternalPointLimit()) - visibleRows;
    if (top > highest)
        top = highest;
    if (top < 0)
        top = 0;
}
