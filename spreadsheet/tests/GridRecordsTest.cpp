// The clipboard block, the row records and the grid data source's helpers.
#include "ClipboardData.h"
#include "GridDataSource.h"
#include "GridRecords.h"
#include "GridellaStrings.h"
#include "SheetFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Checks the stored forms and the helpers without any grid window. Point makes a record with two
// messages, Block packs two of them into a clipboard block, and Forged writes a valid header with
// a list of the caller's making, so good and damaged input have the same archive format. The row
// tests look at a CStash's list and its key index together, and the data source tests lay columns
// out on a FakeGrid. Ownership differs: WriteClipboardData only reads through the pointers it
// gets, while a stash frees the rows it has taken.
std::unique_ptr<CKSPointRec> Point(const char* tag, const char* panel, const char* description)
{
    auto point = std::make_unique<CKSPointRec>();
    point->m_TagName = tag;
    point->m_PanelName = panel;
    point->m_DeviceName = "Plc1";
    point->m_Description = description;
    point->m_Address = "N7:1";
    point->m_Messages.Add("Off");
    point->m_Messages.Add("On");
    return point;
}

std::vector<BYTE> Block(DWORD globalView, std::vector<std::unique_ptr<CKSPointRec>>& owned)
{
    // The vector has to come in empty: the records are appended, but the block is written from
    // owned[0] and owned[1].
    owned.push_back(Point("Pump1", "Line1", "first"));
    owned.push_back(Point("Pump2", "Line1", "second"));
    CClipboardHeader header;
    // Rows 3 to 4 and columns 1 to 7 are four different numbers, so fields that changed places
    // would show in the round trip.
    header.m_dwFirstRow = 3;
    header.m_dwLastRow = 4;
    header.m_dwFirstColumn = 1;
    header.m_dwLastColumn = 7;
    header.m_dwGlobalView = globalView;
    return WriteClipboardData(header, {owned[0].get(), owned[1].get()});
}

TEST(ClipboardTest, HeaderIsTheBaseVersionThenFiveWords)
{
    CClipboardHeader header;
    header.m_dwFirstRow = 1;
    header.m_dwLastRow = 2;
    header.m_dwFirstColumn = 3;
    header.m_dwLastColumn = 4;
    header.m_dwGlobalView = 1;
    CMemFile file;
    {
        // The inner scope ends the archive before the file is measured, because an archive hands
        // over its buffered bytes only when it is closed.
        CArchive ar(&file, CArchive::store);
        header.Serialize(ar);
    }
    // Six little-endian words of 32 bits, 24 bytes in all: the leading 1, rows 1 and 2, columns 3
    // and 4, and the global view flag 1.
    const BYTE expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(sizeof expected, file.GetLength());
    EXPECT_EQ(0, std::memcmp(expected, file.GetBuffer(), sizeof expected));
}

TEST(ClipboardTest, BlockRoundTripsHeaderAndPoints)
{
    std::vector<std::unique_ptr<CKSPointRec>> owned;
    std::vector<BYTE> bytes = Block(1, owned);

    CClipboardHeader alone;
    // The header can be read by itself, so the view flag is known before any point is built from
    // the block.
    ASSERT_TRUE(ReadClipboardHeader(bytes.data(), bytes.size(), alone));
    EXPECT_EQ(1u, alone.m_dwGlobalView);

    CClipboardHeader header;
    PointRecords points;
    CString error;
    ASSERT_TRUE(ReadClipboardData(bytes.data(), bytes.size(), header, points, error)) << error.GetString();
    EXPECT_EQ(3u, header.m_dwFirstRow);
    EXPECT_EQ(4u, header.m_dwLastRow);
    EXPECT_EQ(1u, header.m_dwFirstColumn);
    EXPECT_EQ(7u, header.m_dwLastColumn);
    ASSERT_EQ(2u, points.size());
    // The second point is the one examined, because a first point read with a wrong length would
    // shift everything after it.
    EXPECT_EQ(CString("Pump2"), points[1]->m_TagName);
    EXPECT_EQ(CString("second"), points[1]->m_Description);
    EXPECT_EQ(CString("N7:1"), points[1]->m_Address);
    ASSERT_EQ(2, points[1]->m_Messages.GetSize());
    EXPECT_EQ(CString("On"), points[1]->m_Messages.GetAt(1));

    // A copy of rows without points: the header and an empty list.
    std::vector<BYTE> empty = WriteClipboardData(header, {});
    // The list still holds the two points of the read before, so a successful read has to replace
    // its contents and not add to them.
    ASSERT_TRUE(ReadClipboardData(empty.data(), empty.size(), header, points, error));
    EXPECT_TRUE(points.empty());
}

// Writes a header, then hands the archive to `rest` for the list.
template <class Rest>
std::vector<BYTE> Forged(Rest rest)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CClipboardHeader header;
        // WriteObject puts the class name before the data. Serialize, used in the header test,
        // writes the words alone.
        ar.WriteObject(&header);
        rest(ar);
        ar.Close();
    }
    // The bytes are copied out because the buffer belongs to the memory file, which ends with this
    // function.
    return std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

TEST(ClipboardTest, DamagedOrForeignBlocksPasteNothing)
{
    std::vector<std::unique_ptr<CKSPointRec>> owned;
    const std::vector<BYTE> good = Block(0, owned);
    auto point = Point("Tag", "Panel", "");
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Each entry is damaged in one way. The count 0x7FFFFFFF promises far more elements than there
    // are bytes, so a reader that believed it could try to reserve room for two thousand million
    // pointers.
    std::vector<Case> cases = {
        {"empty block", {}},
        {"random bytes", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01}},
        {"a header without its list", Forged([](CArchive&) {})},
        {"count beyond the block", Forged([](CArchive& ar) { ar.WriteCount(0x7FFFFFFF); })},
        {"a foreign record in the list",
         Forged([](CArchive& ar) {
             // The count is right and the object is whole, but it is no point, so the refusal has
             // to come from looking at the element's class.
             ar.WriteCount(1);
             CStash stash;
             ar.WriteObject(&stash);
         })},
        {"a row container in the list",
         Forged([](CArchive& ar) {
             ar.WriteCount(1);
             CItemContainer row;
             ar.WriteObject(&row);
         })},
        {"the same point twice",
         Forged([&point](CArchive& ar) {
             // The archive writes the second object as a reference to the first. The reader gets
             // one pointer twice, and a list that owns its elements would free it twice.
             ar.WriteCount(2);
             ar.WriteObject(point.get());
             ar.WriteObject(point.get());
         })},
        {"a null element",
         Forged([](CArchive& ar) {
             // Null is a valid object in an archive, so reading it succeeds and the element itself
             // has to be refused.
             ar.WriteCount(1);
             ar.WriteObject(nullptr);
         })},
    };
    // The header's own class name replaced: a foreign header.
    std::vector<BYTE> foreign = good;
    // The end is taken one short to leave out the literal's closing zero, which the archive does
    // not store with a class name.
    auto at = std::search(foreign.begin(), foreign.end(), std::begin("CClipboardHeader"), std::end("CClipboardHeader") - 1);
    ASSERT_NE(at, foreign.end());
    *at = 'X';
    // Only the first letter was changed, to "XClipboardHeader", so all lengths still fit and the
    // name alone is wrong.
    cases.push_back({"unknown header class", foreign});
    // Every cut of a good block.
    for (size_t n = 1; n < good.size(); n += 7)
        cases.push_back({"truncated", std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(n))});

    for (const Case& c : cases) {
        CClipboardHeader header;
        // 99 marks the caller's header: a read that fails half way must not have overwritten it.
        header.m_dwFirstRow = 99;
        PointRecords points;
        CString error;
        EXPECT_FALSE(ReadClipboardData(c.bytes.data(), c.bytes.size(), header, points, error)) << c.what;
        EXPECT_TRUE(points.empty()) << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        EXPECT_EQ(99u, header.m_dwFirstRow) << c.what;
    }

    // A paste of a damaged block tells the person and pastes nothing.
    ScriptedUiServices ui;
    // The messages go to ui while the scope lasts; ui is declared first and so outlives it.
    UiServicesScope scope(ui);
    CClipboardHeader header;
    PointRecords points;
    EXPECT_FALSE(ReadClipboardForPaste(good.data(), good.size() / 2, header, points));
    EXPECT_TRUE(points.empty());
    ASSERT_EQ(1u, ui.Texts().size());
    EXPECT_NE(-1, ui.Texts()[0].Find("cannot be pasted"));
}

TEST(RowRecordsTest, StashWritesItsRowsAndFreesThem)
{
    CStash stash;
    // Index -1 appends and 0 puts a row in front, so the order becomes B, A and then the row
    // without a point.
    stash.InsertAt(-1, new CAnPointContainer("A", nullptr, Point("A", "P", "a").release(), 6));
    stash.InsertAt(-1, new CItemContainer(nullptr));
    stash.InsertAt(0, new CAnPointContainer("B", nullptr, Point("B", "P", "b").release(), 6));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        stash.Serialize(ar);
    }
    file.SeekToBegin();
    CStash loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    ASSERT_EQ(3, loaded.GetCount());
    auto* first = dynamic_cast<CAnPointContainer*>(loaded.GetAt(0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CString("B"), first->GetPoint()->m_TagName);
    // Point sets no panel type, so the 6 given to the container must have reached the point and
    // been stored with it.
    EXPECT_EQ(6, first->GetPoint()->m_PanelType);
    EXPECT_EQ(RUNTIME_CLASS(CItemContainer), loaded.GetAt(2)->GetRuntimeClass());
}

// A row comes in at the end under its key, once: a key that is taken, in any case,
// leaves the row out of list and index, and the row stays the caller's.
TEST(RowRecordsTest, StashAddsARowOnlyUnderAFreeKey)
{
    CStash stash;
    // The test owns all three rows at first, because the stash takes over only those that Add
    // accepts.
    auto a = std::make_unique<CItemContainer>(nullptr);
    auto b = std::make_unique<CItemContainer>(nullptr);
    auto again = std::make_unique<CItemContainer>(nullptr);
    const struct {
        const char* tag;
        CItemContainer* row;
        bool added;
        int count;
    } steps[] = {
        {"Pump", a.get(), true, 1},
        {"Valve", b.get(), true, 2},
        {"PUMP", again.get(), false, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tag);
        EXPECT_EQ(step.added, stash.Add(MakeRowKey("Line1", step.tag), step.row));
        EXPECT_EQ(step.count, stash.GetCount());
    }
    // The lower-case key still finds the first row, so the refused "PUMP" did not take its place
    // in the index.
    EXPECT_EQ(a.get(), stash.Lookup(MakeRowKey("line1", "pump")));
    EXPECT_EQ(b.get(), stash.GetAt(1));
    EXPECT_EQ(-1, stash.IndexOf(again.get()));
    // The stash frees the two rows it accepted, so they are let go here; the refused one is freed
    // by its own pointer.
    a.release();
    b.release();
}

// A new order is taken only when it names every row once; the keyed index still
// finds each row.
TEST(RowRecordsTest, StashTakesAnOrderOnlyWhenItNamesEveryRowOnce)
{
    CStash stash;
    std::vector<CItemContainer*> rows;
    for (const char* tag : {"A", "B", "C"}) {
        rows.push_back(new CAnPointContainer(tag, nullptr, Point(tag, "P", "").release(), 6));
        stash.InsertAt(-1, rows.back());
        // The list and the key index are filled by separate calls, so a row that InsertAt placed
        // needs its key before Lookup is asked for it.
        stash.SetKey(MakeRowKey("P", tag), rows.back());
    }
    // In turn: too short, one row twice, a number beyond the three rows, a negative number, and
    // every row named but one of them again.
    const std::vector<std::vector<int>> refused = {{0, 1}, {0, 1, 1}, {0, 1, 3}, {2, -1, 0}, {0, 1, 2, 0}};
    for (const auto& order : refused) {
        EXPECT_FALSE(stash.Reorder(order)) << order.size();
        EXPECT_EQ(rows, stash.Rows());
    }
    ASSERT_TRUE(stash.Reorder({2, 0, 1}));
    // Each entry names the old row that goes to that place, so {2, 0, 1} turns A, B, C into C, A,
    // B.
    EXPECT_EQ((std::vector<CItemContainer*>{rows[2], rows[0], rows[1]}), stash.Rows());
    EXPECT_EQ(rows[0], stash.Lookup(MakeRowKey("P", "A")));
}

TEST(RowRecordsTest, AssignThroughArchiveCopiesAPointExactly)
{
    auto source = Point("Tank12", "Line1", "level");
    source->m_PanelType = 6;
    CKSPointRec target;
    AssignThroughArchive(&target, source.get());
    EXPECT_EQ(source->m_TagName, target.m_TagName);
    EXPECT_EQ(source->m_PanelName, target.m_PanelName);
    EXPECT_EQ(source->m_Description, target.m_Description);
    EXPECT_EQ(source->m_Address, target.m_Address);
    EXPECT_EQ(6, target.m_PanelType);
    EXPECT_EQ(2, target.m_Messages.GetSize());
}

TEST(RowRecordsTest, RowKeysFoldCaseAndKeepPanelAndTagApart)
{
    EXPECT_EQ(MakeRowKey("Line1", "Ab"), MakeRowKey("LINE1", "aB"));
    // Joined by an underscore both would read "a_b_c"; the length in front keeps them apart as
    // "3:a_bc" and "1:ab_c".
    EXPECT_NE(MakeRowKey("A_B", "C"), MakeRowKey("A", "B_C"));
    EXPECT_NE(MakeRowKey("AB", "C"), MakeRowKey("A", "BC"));
    // Windows-1252 letters fold as the database's keys do.
    EXPECT_EQ(MakeRowKey("P", "\xC4pfel"), MakeRowKey("P", "\xE4PFEL"));
    // The key's bytes: the panel's length in decimal, a colon, the folded names.
    const struct {
        // A null name counts as an empty one. The length counts the panel's bytes, so \xC4 and ten
        // letters give 11; that literal is split because the escape would otherwise take the
        // letters B to F as hex digits.
        const char* panel;
        const char* tag;
        const char* key;
    } bytes[] = {
        {"Line1", "Tag1", "5:line1tag1"},
        {"", "X", "0:x"},
        {nullptr, nullptr, "0:"},
        {"\xC4" "BCDEFGHIJK", "\x8A", "11:\xE4" "bcdefghijk\x9A"},
    };
    for (const auto& b : bytes)
        EXPECT_EQ(MakeRowKey(b.panel, b.tag), b.key) << (b.panel ? b.panel : "(null)");
}


TEST(GridDataSourceTest, NumbersAndNames)
{
    // The width is a minimum, so 1234 at width 2 is not cut. Zeros go before the sign too, which
    // makes -5 at width 3 "0-5".
    struct Format {
        long value;
        int width;
        const char* text;
    } formats[] = {{7, 3, "007"}, {1234, 2, "1234"}, {-5, 3, "0-5"}, {0, 0, "0"}};
    for (const Format& f : formats) {
        CString out;
        CGridDataSource::FormatNumber(&out, f.value, f.width);
        EXPECT_EQ(CString(f.text), out) << f.value;
    }
    // A null target has to be tolerated; it is enough that the call returns.
    CGridDataSource::FormatNumber(nullptr, 1, 1);

    // Only the digits at the end count, so "A1B2" gives "A1B" and 2. The digit count keeps leading
    // zeros known: "0042" is 42 with 4 digits. Without digits at the end the text is the whole
    // name and the number is 0.
    struct Split {
        const char* name;
        BOOL result;
        const char* text;
        long number;
        int digits;
    } splits[] = {{"Tank12", TRUE, "Tank", 12, 2}, {"A1B2", TRUE, "A1B", 2, 1}, {"99", TRUE, "", 99, 2},
                  {"0042", TRUE, "", 42, 4},       {"Tank12A", FALSE, "Tank12A", 0, -1}, {"Tank", FALSE, "Tank", 0, -1}};
    for (const Split& s : splits) {
        CString text = "untouched";
        long number = -7;
        int digits = -1;
        EXPECT_EQ(s.result, CGridDataSource::SplitName(s.name, text, number, digits)) << s.name;
        EXPECT_EQ(CString(s.text), text) << s.name;
        EXPECT_EQ(s.number, number) << s.name;
        EXPECT_EQ(s.digits, digits) << s.name;
    }
    CString text = "kept";
    long number = 5;
    int digits = 5;
    // An empty name differs from one without digits: the text stays as it was.
    EXPECT_FALSE(CGridDataSource::SplitName("", text, number, digits));
    EXPECT_EQ(CString("kept"), text);

    long a = 5, b = 1, c = 2, d = 9;
    // The pairs are a with c and b with d: 5 and 2 change places, while 1 and 9 are in order
    // already.
    CGridDataSource::OrderPairs(a, b, c, d);
    EXPECT_EQ((std::vector<long>{2, 1, 5, 9}), (std::vector<long>{a, b, c, d}));
}

TEST(GridDataSourceTest, ColumnsAreLaidOutOnTheGrid)
{
    FakeGrid grid;
    CGridDataSource source(&grid, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto column = std::make_unique<CGridColumn>();
        column->width = 10 + i;
        column->isKey = i == 0;
        column->highlightHeader = i == 2;
        column->freeText = i != 1;
        column->titleId = IDS_SAVE_PROBLEM;  // any text of the table
        source.m_columns.push_back(std::move(column));
    }
    source.SetupColumns();
    // Three columns and the row header column, so the source's column i stands in grid column i +
    // 1.
    EXPECT_EQ(4, grid.cols);
    EXPECT_EQ(1, source.GetKeyColumn());
    // The grid takes 96 times the column's width, so 10 becomes 960.
    EXPECT_EQ(10 * 96, grid.widths[1]);
    EXPECT_EQ(12 * 96, grid.widths[3]);
    EXPECT_EQ(kHighlightHeaderColour, (grid.colours[{0, 3}]));
    EXPECT_EQ(1u, grid.colours.size());
    EXPECT_EQ(CString("Save Problem"), (grid.texts[{0, 2}]));
    EXPECT_EQ(1, grid.resizing);

    EXPECT_FALSE(source.IsComboColumn(0));
    // Column 2 is the one without free text and so offers a list. Columns 0 and 4, the row header
    // and one past the end, must answer false.
    EXPECT_FALSE(source.IsComboColumn(1));
    EXPECT_TRUE(source.IsComboColumn(2));
    EXPECT_FALSE(source.IsComboColumn(4));

    grid.texts[{5, 1}] = "Pump1";
    // The key column is 1, so the text is copied from there to column 0 of the same row.
    EXPECT_TRUE(source.CopyKeyToRowHeader(5));
    EXPECT_EQ(CString("Pump1"), (grid.texts[{5, 0}]));
    grid.row = 4;
    source.InsertGridRow();
    ASSERT_EQ(1u, grid.added.size());
    EXPECT_EQ(4, grid.added[0].second);
}

}  // namespace
