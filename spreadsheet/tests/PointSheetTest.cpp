// The point sheet model over a fake grid: columns and cell texts, the tag checks in
// their order, the other cell commits, fill, paste, sort, find and tool tips.
#include "GridellaStrings.h"
#include "PointSheet.h"
#include "include/PanelInfo.h"
#include "SheetFixture.h"
#include "records/KSEvent.h"
#include "protocolinfo/ProtocolInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

namespace {

// Tests put points in the store with Add, open the global view with Open(true) or one panel's view
// with Open(false), act on the sheet, and compare cells, Rows() and Boxes(). Mind the two ways of
// counting: grid rows and columns start at 1 after the headings, as in Cell, Type, Fill,
// CommitComboCell and the column of CellMatches, while store indexes and the columns of
// ApplyCellToRecord and SortBy start at 0.
class PointSheetTest : public SheetModelTest {};

TEST_F(PointSheetTest, ColumnsOfBothViews)
{
    Open(true);
    // Twelve titled columns and the row header in column 0.
    EXPECT_EQ(13, m_grid.cols);
    EXPECT_EQ(8, m_grid.rows);
    const char* global[] = {"Tag",      "Panel",     "Device",   "Description", "Data Type",    "External Address",
                            "Bit/Len",  "Read Only", "Scaling",  "Ordering",    "Message Text", "Action"};
    for (long c = 1; c <= 12; ++c)
        EXPECT_EQ(CString(global[c - 1]), Cell(0, c)) << c;
    EXPECT_EQ(1, m_sheet.GetKeyColumn());
    EXPECT_EQ(2, m_sheet.m_nPanelColumn);
    EXPECT_TRUE(m_sheet.IsComboColumn(2));
    EXPECT_TRUE(m_sheet.IsComboColumn(5));
    EXPECT_FALSE(m_sheet.IsComboColumn(9));
    // 13 lies past the last column and must simply be no combo.
    EXPECT_FALSE(m_sheet.IsComboColumn(13));

    // Cleared so that headings of the global view cannot pass for those of the next one.
    m_grid.texts.clear();
    Open(false);
    // Panel and Device are gone, which leaves ten columns and the row header.
    EXPECT_EQ(11, m_grid.cols);
    EXPECT_EQ(CString("Description"), Cell(0, 2));
    // 0 is the row header's column, so here it means that the view has no panel column.
    EXPECT_EQ(0, m_sheet.m_nPanelColumn);
    // Read Only is column 6 here and column 8 in the global view.
    EXPECT_EQ(8, m_sheet.GlobalColumn(6));
}

TEST_F(PointSheetTest, EmptyRowsAndMovingOn)
{
    Add("A");
    Open(false);
    m_grid.row = 2;
    m_grid.texts[{2, 1}] = "Typed";
    m_grid.texts[{2, 2}] = "   ";
    // A tag just typed and a cell of blanks do not fill a row; only the row with a stored point
    // counts as filled.
    EXPECT_TRUE(m_sheet.IsRowEmpty());
    m_grid.row = 1;
    EXPECT_FALSE(m_sheet.IsRowEmpty());
    // Past the last column to the next row; past the last row a row is added first.
    m_grid.col = 10;
    m_sheet.MoveToNextCell();
    EXPECT_EQ(std::make_pair(2L, 1L), std::make_pair(m_grid.row, m_grid.col));
    // Row 7 is the last of the 8 rows, heading included. Moving on from its last column makes a
    // ninth row and lands on row 8.
    m_grid.row = 7;
    m_grid.col = 10;
    m_sheet.MoveToNextCell();
    EXPECT_EQ(9, m_grid.rows);
    EXPECT_EQ(std::make_pair(8L, 1L), std::make_pair(m_grid.row, m_grid.col));
    // Inside a row only the column moves.
    m_sheet.MoveToNextCell();
    EXPECT_EQ(2, m_grid.col);
}

TEST_F(PointSheetTest, CellTextsOfAPoint)
{
    CKSPointRec* bit = Add("Alarm");
    bit->m_DataType = CKSPointRec::eBit;
    CKSPointRec* text = Add("Name", "Line1", KS_INTERNAL_DEVICE);
    text->m_DataType = CKSPointRec::eText;
    text->m_StringLength = 12;
    text->m_ReadWriteStatus = 1;
    Open(true);
    // Cells that do not apply to a data type show this line: scaling for the bit point, and
    // scaling, message text and action for the text point. "Not Used" marks a property that could
    // be set but is not.
    const std::string dashes = "-------------------------------------------------------";
    const std::vector<std::string> alarm = {"Alarm", "Line1", "Plc1", "", "Bit", "", "", "No", dashes, "Not Used",
                                            "Not Used", "Not Used"};
    const std::vector<std::string> name = {"Name", "Line1", "Internal", "", "Text", "", "12", "Yes", dashes,
                                           "Not Used", dashes, dashes};
    for (long c = 1; c <= 12; ++c) {
        EXPECT_EQ(alarm[c - 1], Cell(1, c).str()) << c;
        EXPECT_EQ(name[c - 1], Cell(2, c).str()) << c;
    }
    // The row header repeats the tag.
    EXPECT_EQ(CString("Alarm"), Cell(1, 0));
    EXPECT_EQ(CString(), Cell(3, 1));
}

TEST_F(PointSheetTest, TagChecksInTheirOrder)
{
    // Saved only in the database and absent from this sheet's rows, so only the database check can
    // find it as a duplicate.
    WritePoint("Saved", "Line1");
    // "Saved" is reserved as well, so the message it gets tells which check runs first.
    m_host.reserved = {"Saved", "Clock"};
    Add("Pump1");
    Open(false);
    // Another open sheet of the project holds "Other" without having saved it.
    HostOwner otherHost;
    // The same record gives the second owner the same project, without which its tags would not
    // concern this sheet.
    otherHost.record = m_host.record;
    CPointStore other(&otherHost);
    other.AddPoint("Other", "Line1", &otherHost, NewPoint("Other", "Line1"), -1, 7);
    // Registering makes the unsaved "Other" visible to the check for other open spreadsheets.
    GetOpenSheetRegistry().Register(42, &other);
    struct Case {
        const char* tag;
        const char* message;  // empty: accepted
    } cases[] = {
        // In the database and reserved: the database is asked first.
        {"Saved", "Tag already exists..Choose another one"},
        {"Other", "Unable to use tag 'Other'.\nIt is already used in another spreadsheet."},
        {"Clock", "Unable to use the tag 'Clock' because it is reserved for system use."},
        {"Tag", "Unable to use the tag 'Tag' because it is reserved for system use."},
        // A row of the sheet (keys ignore case), found after the host's answer.
        {"PUMP1", "Tag already exists..Choose another one"},
        {"Valve", ""},
    };
    // A refused tag leaves its cell empty and adds no point, so all cases can use row 2; only the
    // last one, Valve, stays there.
    for (const Case& c : cases) {
        EXPECT_EQ(*c.message == 0, Type(2, c.tag) != 0) << c.tag;
        EXPECT_EQ(*c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}, Boxes()) << c.tag;
        EXPECT_EQ(CString(*c.message ? "" : c.tag), Cell(2, 1)) << c.tag;
    }
    // The registry was given the address of a local store, so the entry must go before that store
    // does.
    GetOpenSheetRegistry().Unregister(42, &other);
    EXPECT_EQ((std::vector<std::string>{"Pump1", "Valve"}), Rows());
    // The new point: the sheet's panel, the device of the last point shown, 16 bit
    // Unsigned, and its Bit/Len cell shown as dashes.
    CKSPointRec* valve = nullptr;
    // Store index 1 is grid row 2, where Valve was typed.
    Store().GetRowPoint(1, valve);
    EXPECT_EQ(CString("Line1"), valve->m_PanelName);
    EXPECT_EQ(CString("Plc1"), valve->m_DeviceName);
    EXPECT_EQ(CKSPointRec::e16Unsigned, valve->m_DataType);
    // An integer has neither a bit position nor a text length.
    EXPECT_EQ('-', Cell(2, 5)[0]);
    EXPECT_EQ(CString("Valve"), m_doc.m_strCurrentTag);
    // Renaming a stored point's tag away and back: the database still holds it.
    Type(1, "Pump2");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ((std::vector<std::string>{"Pump2", "Valve"}), Rows());
}

TEST_F(PointSheetTest, GlobalViewTagsChooseAFreePanel)
{
    Add("Pump", "Line1");
    Open(true);
    // A point is known by tag and panel together. Pump on Line1 is taken, so the new point goes to
    // Line2.
    EXPECT_TRUE(Type(2, "Pump"));
    EXPECT_EQ(CString("Line2"), Cell(2, 2));
    // The new point is internal and does not take Plc1 from the row above.
    EXPECT_EQ(CString("Internal"), Cell(2, 3));
    // Both panels now have a Pump, so nothing is left to choose: the commit fails, one box appears
    // and the cell is emptied.
    EXPECT_FALSE(Type(3, "Pump"));
    EXPECT_EQ((std::vector<std::string>{"This Tag is already used by each of the panels"}), Boxes());
    EXPECT_EQ(CString(), Cell(3, 1));
}

TEST_F(PointSheetTest, BitLenDataTypeAndDeviceCommits)
{
    CKSPointRec* point = Add("Alarm");
    point->m_DataType = CKSPointRec::eBit;
    Open(false);
    // ApplyCellToRecord writes into the selected point, so the selection comes first.
    Store().SelectIndex(0);
    CSheetCell cell;
    struct Case {
        const char* typed;
        BOOL result;
        int stored;
        const char* shown;
    } cases[] = {{"7", TRUE, 8, "7"}, {"31", TRUE, 32, "31"}, {"300", FALSE, 32, "31"},
                 {"-1", FALSE, 32, "31"}, {"x", FALSE, 32, "31"}, {"", TRUE, 0, ""}};
    // The order matters: 7 and 31 are stored as 8 and 32, then the three refused texts must each
    // leave that 32 in place, and the empty text sets 0, no bit.
    for (const Case& c : cases) {
        cell.SetText(c.typed);
        EXPECT_EQ(c.result, m_sheet.ApplyCellToRecord(4, &cell)) << c.typed;
        EXPECT_EQ(c.stored, point->m_BitOffset) << c.typed;
        // Redrawn from the record, so after a refusal the cell shows the stored 31 and not the
        // text typed.
        m_sheet.RefreshGrid();
        EXPECT_EQ(CString(c.shown), Cell(1, 5)) << c.typed;
        EXPECT_EQ(c.result ? 0u : 1u, Boxes().size()) << c.typed;
    }

    // Data Type to Text clears what a text point cannot have.
    point->m_Scaling.m_bUsed = 1;
    point->m_Messages.Add("Off");
    point->m_Events.Add(new CKSEvent);
    m_grid.row = 1;
    m_sheet.CommitComboCell(1, 3, "Text", CKSPointRec::eText);
    EXPECT_EQ(CKSPointRec::eText, point->m_DataType);
    EXPECT_EQ(0, point->m_Scaling.m_bUsed);
    EXPECT_EQ(0, point->m_Messages.GetSize());
    EXPECT_EQ(0, point->m_Events.GetSize());
    // One notice in all by now, with the cell writes above counted in.
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
    m_sheet.CommitComboCell(1, 6, "Yes", 1);
    EXPECT_EQ(1u, point->m_ReadWriteStatus);
}

TEST_F(PointSheetTest, CellsWrittenIntoThePoint)
{
    CKSPointRec* point = Add("Level");
    Open(false);
    Store().SelectIndex(0);
    // Per-panel columns from 0: Tag, Description, Data Type, Address, Bit/Len, Read
    // Only, Scaling, Ordering, Message Text, Action.
    struct Case {
        long column;
        const char* text;
        int value;
        BOOL result;
        // Looks at the point after the cell was applied, since the return value alone does not
        // tell whether the field changed.
        std::function<bool()> holds;
    } cases[] = {
        {1, "Tank level", 0, TRUE, [&] { return point->m_Description == "Tank level"; }},
        {3, "N7:12", 0, TRUE, [&] { return point->m_Address == "N7:12"; }},
        {6, "", 1, TRUE, [&] { return point->m_Scaling.m_bUsed == 1; }},
        {5, "Yes", 1, TRUE, [&] { return point->m_ReadWriteStatus == 1; }},
        {2, "Text", CKSPointRec::eText, TRUE,
         [&] { return point->m_DataType == CKSPointRec::eText && point->m_BitOffset == 0; }},
        {4, "40", 0, TRUE, [&] { return point->m_StringLength == 40; }},
        {2, "Bit", CKSPointRec::eBit, TRUE,
         [&] { return point->m_DataType == CKSPointRec::eBit && point->m_StringLength == 1; }},
        {7, "", 0, FALSE, [] { return true; }},
        {0, "Other", 0, TRUE, [&] { return point->m_TagName == "Level"; }},
    };
    // The cases share one point and build on each other. 40 becomes the string length because the
    // case before made the point a text; turning it into a bit afterwards sets the length back to
    // 1.
    for (const Case& c : cases) {
        CSheetCell cell;
        cell.SetText(c.text);
        cell.SetValue(c.value);
        // The Ordering column returns FALSE, as it is not written through its cell. The Tag column
        // returns TRUE yet leaves m_TagName alone; a tag is changed by typing it, with the checks
        // tested above.
        EXPECT_EQ(c.result, m_sheet.ApplyCellToRecord(c.column, &cell)) << c.column;
        EXPECT_TRUE(c.holds()) << c.column << " " << c.text;
    }
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(PointSheetTest, GlobalDeviceAndPanelChanges)
{
    CKSPointRec* point = Add("Level", "Line1");
    point->m_DataType = CKSPointRec::eText;
    point->m_Scaling.m_bUsed = 1;
    point->m_Messages.Add("Off");
    // The same tag on a second panel is allowed, and it blocks the move tried at the end.
    Add("Level", "Line2");
    Open(true);
    m_sheet.CommitComboCell(1, 3, "Internal", 0);
    CKSPointRec* level = nullptr;
    // Fetched again from row 0, so the checks do not rely on the commit having kept the same
    // object.
    Store().GetRowPoint(0, level);
    EXPECT_EQ(CString(KS_INTERNAL_DEVICE), level->m_DeviceName);
    // An internal point of a graphic panel keeps its text packed, and a text point
    // has no scaling and no messages.
    EXPECT_EQ(CKSPointRec::ePackedText, level->m_DataType);
    EXPECT_EQ(0, level->m_Scaling.m_bUsed);
    EXPECT_EQ(0, level->m_Messages.GetSize());
    // Onto a key that exists: refused, the point and its row keep their panel.
    m_sheet.CommitComboCell(1, 2, "Line2", 0);
    EXPECT_EQ((std::vector<std::string>{"This point already exists"}), Boxes());
    // The refusal comes before any change: the point still says Line1 and is still found under its
    // old key.
    EXPECT_EQ(CString("Line1"), level->m_PanelName);
    EXPECT_TRUE(Store().FindPoint("Level", "Line1"));
}

TEST_F(PointSheetTest, DataTypeChoicesOfAnInternalPoint)
{
    Add("A", "Line1", KS_INTERNAL_DEVICE);
    Add("B", "Line2", KS_INTERNAL_DEVICE);
    Open(true);
    // Returns the texts offered for the Data Type cell of one row and checks the selected entry on
    // the way. The store counts from 0 and the grid from 1, hence index + 1.
    const auto choices = [&](int index) {
        Store().SelectIndex(index);
        std::vector<std::pair<CString, DWORD>> entries;
        // A start value that is no expected result, so a call that leaves it untouched fails the
        // check for 1.
        int selected = -2;
        EXPECT_TRUE(m_sheet.GetComboEntries(5, index + 1, 1, "", entries, selected));
        std::vector<std::string> texts;
        for (const auto& entry : entries)
            texts.push_back(entry.first.str());
        // Entry 1 is 16 bit Unsigned in both lists; the extra entry comes last and so does not
        // shift it.
        EXPECT_EQ(1, selected);
        return texts;
    };
    const std::vector<std::string> common = {"Bit", "16 bit Unsigned", "16 bit Signed", "32 bit Unsigned",
                                             "32 bit Signed", "Floating Point"};
    std::vector<std::string> graphic = common;
    // Plain Text is not offered for an internal point. Line1 is a graphic panel and gets Packed
    // Text; Line2 is not and gets the common six.
    graphic.push_back("Packed Text");
    EXPECT_EQ(graphic, choices(0));
    EXPECT_EQ(common, choices(1));
}

TEST_F(PointSheetTest, AddressesAreCheckedByTheDevicesDriver)
{
    // A and B share panel and device, so one query serves both. Only the address tells them apart,
    // and B's is the one the driver rejects.
    Add("A")->m_Address = "N7:1";
    Add("B")->m_Address = "B3:1";
    // An internal point has no remote address to check, so whatever stands there is accepted.
    Add("C", "Line1", KS_INTERNAL_DEVICE)->m_Address = "anything";
    Open(false);
    CString output;
    EXPECT_TRUE(m_sheet.ValidatePointAddress(0, output));
    EXPECT_FALSE(m_sheet.ValidatePointAddress(1, output));
    EXPECT_TRUE(m_sheet.ValidatePointAddress(2, output));
    // An index past the last row counts as valid and adds no text.
    EXPECT_TRUE(m_sheet.ValidatePointAddress(9, output));
    EXPECT_EQ(CString("Point 'B' has an invalid remote address for protocol 'Fakebus'. File type expected\r\n"),
              output);
    // One question per panel and device until the cache is cleared.
    EXPECT_EQ(2, m_host.protocolQueries);
    m_sheet.ClearProtocolCache();
    // With the cache empty the same point costs one more query, 2 + 1 = 3.
    m_sheet.ValidatePointAddress(0, output);
    EXPECT_EQ(3, m_host.protocolQueries);
    // The help context depends on the current cell, so the grid is put on a filled row first.
    m_grid.row = 1;
    EXPECT_EQ(10017u, m_sheet.GetCellHelpContext());
}

TEST_F(PointSheetTest, FillTags)
{
    // The numbers at the ends of the selected tags give the step: 08 and 10 go on with 12, 14 and
    // 16. One tag alone has no step, and 1, 2, 4 has no constant one, so both are refused with a
    // box naming the last tag. A change of name from Pump to Valve makes no series and ends
    // without a box.
    struct Case {
        std::vector<const char*> tags;
        long lastRow;
        std::vector<std::string> rows;
        std::vector<std::string> boxes;
    } cases[] = {
        {{"Pump08", "Pump10"}, 5, {"Pump08", "Pump10", "Pump12", "Pump14", "Pump16"}, {}},
        {{"Pump9", "Pump10"}, 4, {"Pump9", "Pump10", "Pump11", "Pump12"}, {}},
        {{"Pump9", "Valve10"}, 4, {"Pump9", "Valve10"}, {}},
        {{"Pump9"}, 4, {"Pump9"}, {"Pump9: Will cause duplicates. \nOperation cancelled."}},
        {{"Pump1", "Pump2", "Pump4"}, 4, {"Pump1", "Pump2", "Pump4"}, {"Pump4: Will cause duplicates. \nOperation cancelled."}},
        // Points in the selection move down below the generated ones.
        {{"Tank1", "Tank2", "Old"}, 4, {"Tank1", "Tank2", "Tank3", "Tank4", "Old"}, {}},
        // A falling series stops at 0.
        {{"Pump4", "Pump2"}, 6, {"Pump4", "Pump2", "Pump0"},
         {"The next generated number would be below 0\nNo more replication beyond this point"}},
    };
    for (const Case& c : cases) {
        // Cleared first, so that no case sees the tags of the one before.
        Store().ClearAllRows();
        for (const char* tag : c.tags)
            Add(tag);
        Open(false);
        // The rectangle is column, first row, column, last row, with the last row included: 1 to 5
        // gives five tags.
        m_sheet.Fill(CRect(1, 1, 1, c.lastRow));
        EXPECT_EQ(c.rows, Rows()) << c.tags[0];
        EXPECT_EQ(c.boxes, Boxes()) << c.tags[0];
    }
    // The copies carry the point above them; a single cell does nothing.
    CKSPointRec* copy = nullptr;
    // The last case is still in the store. Index 2 is its one generated tag, Pump0; the next would
    // be -2, which is why the series ended there.
    Store().GetRowPoint(2, copy);
    EXPECT_EQ(CString("Line1"), copy->m_PanelName);
    // The count staying at 3 shows that a fill of one cell returns without adding a row.
    m_sheet.Fill(CRect(1, 1, 1, 1));
    EXPECT_EQ(3, Store().GetCount());
}

TEST_F(PointSheetTest, FilledNamesAreCheckedAgainstTheProjectInEveryView)
{
    // The sheets never show the panel's system points; the fill must not take their names.
    WritePoint("Pump3", "Line1", KS_SYSTEM_DEVICE);
    const std::vector<std::string> stopped{"A generated name exists in the database\nNo more replication beyond this point"};
    struct Case {
        bool global;
        std::vector<const char*> tags;
        std::vector<std::string> rows;
    } cases[] = {
        // A copy of the point above would be appended as Pump3.
        {true, {"Pump1", "Pump2"}, {"Pump1", "Pump2"}},
        // A new point would be put before the one standing in the selection.
        {true, {"Pump1", "Pump2", "Old"}, {"Pump1", "Pump2", "Old"}},
        {false, {"Pump1", "Pump2"}, {"Pump1", "Pump2"}},
        {false, {"Pump1", "Pump2", "Old"}, {"Pump1", "Pump2", "Old"}},
    };
    // The global cases first: opening a panel's sheet sets the host's filter.
    for (const Case& c : cases) {
        Store().ClearAllRows();
        for (const char* tag : c.tags)
            Add(tag);
        Open(c.global);
        // Rows 1 to 4 ask for Pump3 and Pump4. The clash on Pump3 ends the fill, so Pump4 is not
        // tried, although it is free, and Old is not moved down.
        m_sheet.Fill(CRect(1, 1, 1, 4));
        EXPECT_EQ(c.rows, Rows()) << c.global << " " << c.tags.size();
        EXPECT_EQ(stopped, Boxes()) << c.global << " " << c.tags.size();
    }
}

TEST_F(PointSheetTest, APasteNeverTakesTheNameOfAStoredSystemPoint)
{
    WritePoint("SYS__44", "Line1", KS_SYSTEM_DEVICE);
    Open(true);
    CTypedPtrList<CObList, CKSPointRec*> points;
    // The copy is on an ordinary device, but tag and panel are those of the stored system point,
    // and these two make the clash.
    points.AddTail(NewPoint("SYS__44", "Line1", "Plc1", "copied"));
    CClipboardHeader header = Header(1, 4, true);
    // A clash does not fail the paste; the point goes in under a new name.
    EXPECT_TRUE(m_sheet.Paste(points, header, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Copy 1 of SYS__44"}), Rows());
}

TEST_F(PointSheetTest, FillAddresses)
{
    for (const char* tag : {"A", "B", "C", "D"})
        Add(tag)->m_Address = "N7:0";
    CKSPointRec* second = nullptr;
    Store().GetRowPoint(1, second);
    // The rows now hold 0, 2, 0, 0, so the last two must be overwritten for the series to come
    // out.
    second->m_Address = "N7:2";
    Open(false);
    // The step of 2 comes from the first two addresses and goes on over the old texts with N7:4
    // and N7:6. Tags differ: there a third tag that breaks the series stops the fill.
    m_sheet.Fill(CRect(4, 1, 4, 4));
    std::vector<std::string> addresses;
    for (int i = 0; i < 4; ++i) {
        CKSPointRec* point = nullptr;
        Store().GetRowPoint(i, point);
        addresses.push_back(point->m_Address.str());
    }
    EXPECT_EQ((std::vector<std::string>{"N7:0", "N7:2", "N7:4", "N7:6"}), addresses);
}

TEST_F(PointSheetTest, PasteGivesUniqueNames)
{
    Add("Pump");
    // The first name a copy would get is already taken, so the count must go on to 2.
    Add("Copy 1 of Pump");
    Open(false);
    CTypedPtrList<CObList, CKSPointRec*> points;
    points.AddTail(NewPoint("Pump", "Line9", "Plc9", "copied"));
    // A second point of the same tag must also avoid the name just given to the first, and becomes
    // Copy 3.
    points.AddTail(NewPoint("Pump", "Line9", "Plc9", "again"));
    points.AddTail(NewPoint("Fresh", "Line9", "Plc9"));
    CClipboardHeader header = Header(1, 2, false);
    EXPECT_TRUE(m_sheet.Paste(points, header, 3, 1));
    // The paste takes the points out of the list, so the caller has none left to hand on or free.
    EXPECT_TRUE(points.IsEmpty());
    EXPECT_EQ((std::vector<std::string>{"Pump", "Copy 1 of Pump", "Copy 2 of Pump", "Copy 3 of Pump", "Fresh"}),
              Rows());
    CKSPointRec* pasted = nullptr;
    Store().GetRowPoint(2, pasted);
    EXPECT_EQ(CString("copied"), pasted->m_Description);
    // In one panel's view the pasted point gets the sheet's panel in place of its own Line9.
    EXPECT_EQ(CString("Line1"), pasted->m_PanelName);

    // Between the views: refused as a whole.
    points.AddTail(NewPoint("X", "Line1"));
    // Marked as copied from the global view while this sheet shows one panel.
    CClipboardHeader global = Header(1, 1, true);
    EXPECT_FALSE(m_sheet.Paste(points, global, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"You cannot Cut and Paste between the Global view and the non-Global view"}),
              Boxes());
    // Still the five rows from before: the views are compared before any point is added.
    EXPECT_EQ(5, Store().GetCount());
}

TEST_F(PointSheetTest, PasteColumnsWhereTheyMayLand)
{
    Add("A");
    Open(true);
    // Panel cells land in Description cells, never in Data Type cells.
    EXPECT_TRUE(m_sheet.IsPasteCompatible(4, Header(2, 2, true)));
    EXPECT_FALSE(m_sheet.IsPasteCompatible(5, Header(2, 2, true)));
    // Two columns, Message Text and Action, would run past the last column if they started at 12.
    EXPECT_FALSE(m_sheet.IsPasteCompatible(12, Header(11, 12, true)));
    CTypedPtrList<CObList, CKSPointRec*> points;
    // The tag differs from A's on purpose: only the copied column may be written, so this name
    // must not reach the row.
    points.AddTail(NewPoint("Z(1)", "Line2"));
    CClipboardHeader header = Header(2, 2, true);
    m_sheet.Paste(points, header, 1, 4);
    CKSPointRec* a = nullptr;
    Store().GetRowPoint(0, a);
    // The panel name arrives as plain text in the description, while A keeps its tag.
    EXPECT_EQ(CString("Line2"), a->m_Description);
    EXPECT_EQ(CString("A"), a->m_TagName);
    // Tag text pasted into a Tag cell loses the characters a name may not hold.
    EXPECT_EQ(CString("Z_1_ _a_"), SanitisePastedTag("Z(1) 'a\""));
}

// Rows with equal keys keep the order they had, so sorting by one column and then
// by another orders by the second, then by the first.
TEST_F(PointSheetTest, SortKeepsTheOrderOfEqualKeys)
{
    // 24 rows in tag order with keys mixed so that a sort which swaps across gaps
    // moves equal keys past each other.
    const auto device = [](int i) { return "Plc" + std::to_string((i * 5 + i / 4) % 3); };
    // Gives 1, 0, 0, 1, 0, 0, 1 for the first seven rows and then repeats.
    const auto readOnly = [](int i) { return (i * 5) % 7 < 3 ? 1 : 0; };
    // Evaluated from left to right: three rows of 16 bit Unsigned, then two of Bit, repeating
    // every five.
    const auto dataType = [](int i) { return (i * 7) % 5 % 2 ? CKSPointRec::eBit : CKSPointRec::e16Unsigned; };
    struct Case {
        long column;  // the Sort dialog's index in the global view
        std::function<std::string(int)> key;
    };
    const std::vector<Case> cases = {
        {2, device},
        {7, [&](int i) { return std::to_string(readOnly(i)); }},
        {4, [&](int i) { return std::to_string(dataType(i)); }},
    };
    for (const Case& c : cases) {
        Store().ClearAllRows();
        std::vector<std::pair<std::string, std::string>> expected;
        for (int i = 0; i < 24; ++i) {
            char tag[8];
            // Two digits each, so that text order is number order: T02 comes before T10.
            std::snprintf(tag, sizeof tag, "T%02d", i);
            CKSPointRec* point = Add(tag, "Line1", device(i).c_str());
            point->m_ReadWriteStatus = readOnly(i);
            point->m_DataType = dataType(i);
            // Collected in tag order, which is the order that equal keys must end up in.
            expected.emplace_back(c.key(i), tag);
        }
        Open(true);
        // Sorting by tag first sets the order that the second sort has to keep among equal keys.
        m_sheet.SortBy(0);
        m_sheet.SortBy(c.column);
        // The comparison looks at the key alone, so the standard library's stable sort leaves
        // equal keys in tag order and gives the expected rows.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> tags;
        for (const auto& row : expected)
            tags.push_back(row.second);
        EXPECT_EQ(tags, Rows()) << "column " << c.column;
    }
}

// A column that does not sort (Bit/Len) leaves the rows as they are.
TEST_F(PointSheetTest, AColumnThatDoesNotSortMovesNothing)
{
    // Out of order beforehand, so that a sort by any other column, such as the tag, would be
    // noticed.
    for (const char* tag : {"d", "B", "a", "C"})
        Add(tag);
    Open(true);
    m_sheet.SortBy(6);
    EXPECT_EQ((std::vector<std::string>{"d", "B", "a", "C"}), Rows());
}

TEST_F(PointSheetTest, SortAndFind)
{
    // a and B become read-only, C and d do not.
    for (const char* tag : {"d", "B", "a", "C"})
        Add(tag)->m_ReadWriteStatus = tag[0] == 'a' || tag[0] == 'B';
    Open(false);
    m_sheet.SortBy(0);
    // Case is ignored; by character codes the capitals B and C would come before a.
    EXPECT_EQ((std::vector<std::string>{"a", "B", "C", "d"}), Rows());
    // Read Only in a per-panel view is the dialog's index 5: read-only points last.
    m_sheet.m_sortChooser = [](const std::vector<CString>& titles, BOOL global, long& k) {
        EXPECT_EQ(10u, titles.size());
        EXPECT_FALSE(global);
        k = 5;
        return true;
    };
    m_sheet.Sort();
    const std::vector<std::string> rows = Rows();
    // The first two rows are compared as a set, so this test asks only for the grouping; the order
    // of equal keys has its own test.
    EXPECT_EQ((std::set<std::string>{"C", "d"}), std::set<std::string>(rows.begin(), rows.begin() + 2));

    CKSPointRec* point = nullptr;
    Store().GetRowPoint(0, point);
    point->m_Messages.Add("Motor Running");
    point->m_Scaling.m_bUsed = 1;
    point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{0, 1000, 0, 4095});
    // Column 9 is Message Text. By default a part of the text is enough and case is ignored. The
    // last argument asks for the same case, the one before it for the whole text, and each alone
    // makes this search fail.
    EXPECT_TRUE(m_sheet.CellMatches("RUNNING", 9, 0, FALSE, FALSE));
    EXPECT_FALSE(m_sheet.CellMatches("RUNNING", 9, 0, FALSE, TRUE));
    EXPECT_FALSE(m_sheet.CellMatches("RUNNING", 9, 0, TRUE, FALSE));
    // With scaling, each of the stored numbers counts as a text of its own, so 4095 is a whole
    // match.
    EXPECT_TRUE(m_sheet.CellMatches("4095", 7, 0, TRUE, FALSE));
    // The message text is not found through the Description column: a search looks at its own
    // column only.
    EXPECT_FALSE(m_sheet.CellMatches("Motor", 2, 0, FALSE, TRUE));
    // The poll rate of a graphic panel's point is found in its address cell.
    EXPECT_TRUE(m_sheet.CellMatches("1", 4, 0, TRUE, FALSE));

    CString searched;
    // Takes the place of the Find dialog and keeps the text it would open with.
    m_sheet.m_findRunner = [&](const CString& text) { searched = text; };
    m_grid.row = 1;
    m_grid.col = 1;
    // Find reads the current cell, so the cells are written anew after the sort and the changes to
    // the point.
    m_sheet.RefreshGrid();
    m_sheet.Find();
    EXPECT_EQ(Cell(1, 1), searched);
}

TEST_F(PointSheetTest, ToolTips)
{
    CKSPointRec* real = Add("Real");
    real->m_DataType = CKSPointRec::eFloat;
    CKSPointRec* scaled = Add("Scaled");
    scaled->m_DataType = CKSPointRec::e16Signed;
    scaled->m_FloatPrecision = 2;
    // Two of the three ordering settings: the tip reports byte swapping and BCD on, word swapping
    // off.
    scaled->m_Ordering = 3;
    scaled->m_Scaling.m_bUsed = 1;
    // The order is external low and high, then internal low and high, as the tip lists them.
    scaled->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{-10, 10, 0, 4095});
    CKSPointRec* bit = Add("Bit");
    bit->m_DataType = CKSPointRec::eBit;
    // Stored one higher than shown, so the tip says bit 4.
    bit->m_BitOffset = 5;
    Open(false);
    struct Case {
        long row, column;
        const char* tip;
    } cases[] = {
        {0, 1, "This is used for identifying the point"},
        {0, 5, "Contains text length or bit extraction position"},
        {1, 7, "Scaling not enabled\n"},
        {2, 7, "Ext-Lo: -10\nExt-Up: 10\nInt-Lo: 0\nInt-Up: 4095\nFixed Floating point\n@ 2 d.p."},
        {2, 8, "Byte swapping: On\nWord swapping: Off\nBCD mode: On"},
        {3, 5, "Used as bitmask\n@ bit 4"},
        {3, 7, "Scale property is not applicable\nfor chosen data type\n"},
        {3, 4, ""},
        {5, 7, ""},
        // No data-row tip of its own: the text stays.
        {1, 3, "unchanged"},
    };
    for (const Case& c : cases) {
        // The tip belongs to the cell under the mouse and not to the current one. Row 0 is the
        // heading, where the tip explains the column.
        m_grid.mouseRow = c.row;
        m_grid.mouseCol = c.column;
        // Tells two outcomes apart: a tip set to empty, as over a row without a point, and a text
        // the call did not touch, as over Data Type.
        CString tip = "unchanged";
        m_sheet.GetToolTipText(tip);
        EXPECT_EQ(CString(c.tip), tip) << c.row << "/" << c.column;
    }
}

TEST_F(PointSheetTest, InternalPointLimits)
{
    m_host.screenTypes["Line1"] = 1;
    Open(false);
    SPanelInfo info;
    // The limit is looked up for the same screen type the host reports for Line1, so no number is
    // fixed here.
    info.SetPanelType(static_cast<EScreenType>(1));
    EXPECT_EQ(static_cast<DWORD>(info.m_nMaxInternalPoints), m_sheet.GetInternalPointLimit());
    // Without a panel name there is no limit to look up, and the answer is 0.
    EXPECT_EQ(0u, m_sheet.GetPanelInternalPointLimit(""));
    long top = 100000;
    m_sheet.ClampTopRow(top, 10);
    // A top row far beyond the end comes back to the limit less the 10 passed in, or to 0 if the
    // limit is smaller than that.
    EXPECT_EQ(std::max(0L, static_cast<long>(info.m_nMaxInternalPoints) - 10), top);
    EXPECT_FALSE(m_sheet.IsInternalSheet());
    m_host.record.defaultDevice = "Internal";
    // The sheet is refreshed after the host's default device changes and before the question is
    // asked again.
    m_sheet.RefreshGrid();
    EXPECT_TRUE(m_sheet.IsInternalSheet());
}

}  // namespace
