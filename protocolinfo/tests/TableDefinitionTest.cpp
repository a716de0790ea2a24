// Address tables: defaults, base units, description texts and the archive form.
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tables and the base unit functions are checked against fixed values, texts and bytes. Store and
// Load take one object through an archive in memory, so a test can inspect, shorten or alter the
// bytes between writing and reading. Tests that need filled tables take them from a
// CTestDriverInfo, the others start from an empty CTableDefinition.
std::vector<BYTE> Store(CObject& object)
{
    CMemFile file;
    {
        // The archive buffers its output. Its own block ends its life, and so flushes it, before
        // the file length is read below.
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void Load(CObject& object, std::vector<BYTE>& bytes)
{
    // The file works directly on the caller's buffer, which must therefore stay alive and keep its
    // size until the read is done.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

TEST(TableDefinition, Defaults)
{
    // A new table has the single offset 0, since its lowest and highest location are both 0, and a
    // block size of 1, not 0.
    CTableDefinition table;
    CString text;
    table.GetFirstValidOffset()->Format(text);
    EXPECT_EQ(text, "0");
    EXPECT_EQ(table.GetFirstValidOffset()->GetMinLocation(), 0);
    EXPECT_EQ(table.GetFirstValidOffset()->GetMaxLocation(), 0);
    EXPECT_EQ(table.GetMaxBlockSize(), 1);
    EXPECT_EQ(table.GetProtocolBaseUnit(), ProtocolBaseUnit::Bit);
    EXPECT_EQ(table.IsTableReadOnly(), 0);
    EXPECT_EQ(table.DoExcludedRangesExist(), 0);
    EXPECT_EQ(table.GetNextExcludedRange(), nullptr);
}

TEST(BaseUnits, NamesBothWays)
{
    // The position in this array is the numeric value of the unit, so the order must match the
    // enumeration.
    const char* names[] = {"Bit", "Packed Bit", "Nibble", "Byte", "Word", "Double Word", "Long Word", "Server Configured"};
    for (LONG v = 0; v < 8; ++v) {
        EXPECT_EQ(GetBaseUnitString(static_cast<ProtocolBaseUnit>(v)), names[v]);
        CString name(names[v]);
        EXPECT_EQ(GetBaseUnitFromString(&name), static_cast<ProtocolBaseUnit>(v));
    }
    // Values on either side of the enumeration, 9 and -1, get the name of the last unit. Unknown
    // names go the same way, and because case counts, "word" is unknown.
    EXPECT_EQ(GetBaseUnitString(static_cast<ProtocolBaseUnit>(9)), "Server Configured");
    EXPECT_EQ(GetBaseUnitString(static_cast<ProtocolBaseUnit>(-1)), "Server Configured");
    CString lower("word");
    EXPECT_EQ(GetBaseUnitFromString(&lower), ProtocolBaseUnit::ServerConfigured);
}

TEST(BaseUnits, BitOffsetsAndServerTypes)
{
    // The highest bit is the unit's size less one, 15 for a Word and 31 for a Double Word. The bit
    // units 0 and 1 report 0 as highest bit but refuse even bit 0, as there is nothing to select
    // inside a bit. Unit 9 is outside the enumeration and behaves like Server Configured, with 63
    // as limit.
    struct Case {
        LONG unit;
        int maxBit;
        WORD serverType;
        int bit;
        BOOL valid;
    } const cases[] = {
        {0, 0, 11, 0, FALSE},  {1, 0, 11, 0, FALSE},  {2, 3, 17, 3, TRUE},   {3, 7, 17, 8, FALSE},
        {4, 15, 2, 15, TRUE},  {4, 15, 2, 16, FALSE}, {5, 31, 3, 31, TRUE},  {6, 63, 5, 63, TRUE},
        {7, 63, 2, 63, TRUE},  {7, 63, 2, 64, FALSE}, {9, 63, 2, -1, FALSE}, {9, 63, 2, 0, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        auto unit = static_cast<ProtocolBaseUnit>(c.unit);
        EXPECT_EQ(GetMaxBitOffset(unit), c.maxBit);
        EXPECT_EQ(GetIdealServerType(unit), c.serverType);
        EXPECT_EQ(IsValidBitOffset(unit, c.bit), c.valid) << "bit " << c.bit;
    }
}

TEST(BaseUnits, DefaultDataTypeSize)
{
    // Rows: server type; columns: Bit, Packed Bit, Nibble, Byte, Word, Double Word, Long Word, Server Configured.
    struct Row {
        // Each size is the number of units one value takes. Type 3 has 32 bits: 8 nibbles, 4
        // bytes, 2 words, and 1 for wider units, since a value takes at least one unit. The
        // unknown type 99 gives 1 everywhere.
        WORD type;
        int sizes[8];
    } const rows[] = {
        {2, {16, 16, 4, 2, 1, 1, 1, 2}}, {3, {32, 32, 8, 4, 2, 1, 1, 4}}, {4, {32, 32, 8, 4, 2, 1, 1, 4}},
        {5, {64, 64, 16, 8, 4, 2, 1, 8}}, {8, {8, 8, 2, 1, 1, 1, 1, 1}},  {17, {8, 8, 2, 1, 1, 1, 1, 1}},
        {11, {1, 1, 1, 1, 1, 1, 1, 1}},  {99, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& r : rows) {
        for (LONG unit = 0; unit < 8; ++unit)
            EXPECT_EQ(GetDefaultDataTypeSize(r.type, static_cast<ProtocolBaseUnit>(unit), 0), r.sizes[unit])
                << "type " << r.type << " unit " << unit;
        // Unit 8 is just past the enumeration and gives 1 for every type, unlike Server
        // Configured, which counts as bytes here.
        EXPECT_EQ(GetDefaultDataTypeSize(r.type, static_cast<ProtocolBaseUnit>(8), 0), 1);
    }
    // For a Server Configured unit the last argument decides: with 0 a type 2 value takes 2 units,
    // with 1 it takes one.
    EXPECT_EQ(GetDefaultDataTypeSize(2, ProtocolBaseUnit::ServerConfigured, 1), 1);
    EXPECT_EQ(GetDefaultDataTypeSize(2, ProtocolBaseUnit::ServerConfigured, 0), 2);
}

struct DescriptionCase {
    const char* table;
    // The driver must be on this model first, because "W Table" exists on model 2 alone.
    int model;
    const char* text;
};

// A list without ranges has no heading at all, as with the excluded ranges of the W table. A flag
// for the whole table replaces the list: the R table also has the read-only range 0-3, and the W
// table the write-only range 3-4, but neither is printed.
const DescriptionCase kDescriptions[] = {
    {"D Table", 1,
     "Data words\r\n\r\n"
     "Offset components:\r\n"
     "2 char decimal with increment 1    \r\n"
     "\r\n"
     "Offset range:\t00-99\r\n"
     "Table base unit:\tWord\r\n"
     "Max block size:\t32\r\n\r\n"
     "The following ranges are not available:\r\n\r\n\t\t10-19\r\n\r\n"
     "The following ranges are read only:\r\n\r\n\t\t50-59\r\n\r\n"
     "The following ranges are write only:\r\n\r\n\t\t55-60\r\n\r\n"},
    {"R Table", 1,
     "Status\r\n\r\n"
     "Offset components:\r\n"
     "1 char decimal with increment 1    \r\n"
     "\r\n"
     "Offset range:\t0-9\r\n"
     "Table base unit:\tBit\r\n"
     "Max block size:\t1\r\n\r\n"
     "The following ranges are not available:\r\n\r\n\t\t5-5\r\n\r\n"
     "The whole table is read only\r\n\r\n"
     "The following ranges are write only:\r\n\r\n\t\t7-7\r\n\r\n"},
    {"W Table", 2,
     "Word bits\r\n\r\n"
     "Offset components:\r\n"
     "3 char decimal with increment 1    \r\n"
     "/\r\n"
     "2 char decimal with increment 1    \r\n"
     "\r\n"
     "Offset range:\t000/00-999/15\r\n"
     "Table base unit:\tBit\r\n"
     "Max block size:\t1\r\n\r\n"
     "The whole table is write only\r\n\r\n"},
};

TEST(TableDefinition, DescriptionTexts)
{
    for (const auto& c : kDescriptions) {
        SCOPED_TRACE(c.table);
        CTestDriverInfo driver;
        driver.SetPLCModelIndex(c.model);
        CString name(c.table);
        // The old content must vanish for a known table, while the unknown table at the end leaves
        // the text as it was.
        CString text("old");
        driver.FormatTableDefinition(&name, text);
        EXPECT_EQ(text, c.text);
        // Twice gives the same text: the range cursors are left reset.
        CString again;
        driver.FormatTableDefinition(&name, again);
        EXPECT_EQ(again, text);
    }
    CTestDriverInfo driver;
    CString unknown("Q Table");
    CString text("kept");
    driver.FormatTableDefinition(&unknown, text);
    EXPECT_EQ(text, "kept");
}

TEST(TableDefinition, RangeCursorResetsAfterNull)
{
    CTableDefinition table;
    // The second range starts below the first, so the checks show that ranges come back in the
    // order they were added, not sorted.
    table.AddExcludedRange(1, 2);
    table.AddExcludedRange(0, 9);
    for (int pass = 0; pass < 2; ++pass) {
        TableOffsetRange* a = table.GetNextExcludedRange();
        TableOffsetRange* b = table.GetNextExcludedRange();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->first, 1);
        EXPECT_EQ(b->first, 0);
        EXPECT_EQ(table.GetNextExcludedRange(), nullptr);
    }
    // After a single step the cursor would go on to the second range. The reset takes it back to
    // the first without running to the end.
    table.GetNextExcludedRange();
    table.ResetExcludedRangeList();
    EXPECT_EQ(table.GetNextExcludedRange()->first, 1);
}

TEST(TableDefinition, CopyReplacesRangesAndSelfAssignmentKeepsThem)
{
    CTestDriverInfo driver;
    CString name("D Table");
    CTableDefinition copy;
    // This range must be gone after the assignment. Had the ranges been added to the old ones, 1
    // would come back before 50.
    copy.AddReadOnlyRange(1, 1);
    copy = *driver.FindTableDefinition(&name);
    EXPECT_EQ(copy.m_strTableName, "D Table");
    EXPECT_EQ(copy.GetNextReadOnlyRange()->first, 50);
    EXPECT_EQ(copy.GetNextReadOnlyRange(), nullptr);
    // Assigning through a reference makes source and target the same object. Clearing the target's
    // ranges before copying would then lose them.
    CTableDefinition& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetNextReadOnlyRange()->last, 59);
}

TEST(TableDefinition, ArchiveRoundTripAndRangeOrder)
{
    CTestDriverInfo driver;
    driver.SetPLCModelIndex(2);
    CString name("W Table");
    CTableDefinition& original = *driver.FindTableDefinition(&name);
    original.m_strBitOffsetDelimiter = ".";
    // First and last differ, so a swap in writing or reading would show after loading.
    original.AddExcludedRange(7, 9);
    std::vector<BYTE> bytes = Store(original);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 3) << "the version part carries schema 3";

    CTableDefinition loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.m_strTableName, "W Table");
    EXPECT_EQ(loaded.m_strTableDescription, "Word bits");
    EXPECT_EQ(loaded.m_strBitOffsetDelimiter, ".");
    EXPECT_EQ(loaded.IsTableWriteOnly(), 1);
    EXPECT_TRUE(loaded.GetFirstValidOffset()->CheckDefinition(original.GetFirstValidOffset()));
    TableOffsetRange* range = loaded.GetNextExcludedRange();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->first, 7);
    EXPECT_EQ(range->last, 9);
    // Storing the loaded table again and comparing every byte also covers the stored values that
    // have no check of their own above.
    EXPECT_EQ(Store(loaded), bytes);
}

TEST(TableDefinition, RangesAreStoredLastThenFirst)
{
    CTableDefinition table;
    // Two different values that fit in one byte each make the order visible in the raw bytes.
    table.AddReadOnlyRange(0x11, 0x22);
    std::vector<BYTE> bytes = Store(table);
    // version, name "", offset (base part + 10 numbers + "" + 2 numbers = 4+28+1+4+8), unit, block, ro, wo
    const size_t rangesAt = 4 + 1 + (4 + 7 * 4 + 1 + 4 + 8) + 16;
    ASSERT_GT(bytes.size(), rangesAt + 12);
    // At byte 66 the read-only list begins: its count 1, then last 0x22, then first 0x11, each in
    // four bytes with the low byte first. Reading in the other order would turn each range around.
    const std::vector<BYTE> expected = {1, 0, 0, 0, 0x22, 0, 0, 0, 0x11, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + rangesAt, bytes.begin() + rangesAt + 12), expected);
}

TEST(TableDefinition, SchemaOneArchiveHasNoDescriptionOrDelimiter)
{
    CTableDefinition table;
    table.m_strTableName = "T";
    table.AddExcludedRange(1, 1);
    std::vector<BYTE> bytes = Store(table);
    // Schema 1 ends after the ranges: drop the two empty strings and mark the version.
    bytes.resize(bytes.size() - 2);
    bytes[0] = 1;
    CTableDefinition loaded;
    loaded.m_strTableDescription = "";
    // The bytes now end with the ranges, so a read that still asked for the two strings would hit
    // the end and throw.
    Load(loaded, bytes);
    EXPECT_EQ(loaded.m_strTableName, "T");
    EXPECT_EQ(loaded.m_strTableDescription, "");
    EXPECT_EQ(loaded.m_strBitOffsetDelimiter, "");
    EXPECT_EQ(loaded.DoExcludedRangesExist(), 1);
}

TEST(TableDefinition, ShortArchiveThrowsWithoutLeaking)
{
    CTableDefinition table;
    table.AddExcludedRange(1, 1);
    table.AddExcludedRange(2, 2);
    std::vector<BYTE> bytes = Store(table);
    // The two empty strings take one byte each, so cutting 8 bytes also removes 6 bytes of the
    // range lists, and the read breaks off after part of the table is loaded.
    bytes.resize(bytes.size() - 8);
    CTableDefinition loaded;
    try {
        Load(loaded, bytes);
        ADD_FAILURE() << "a short archive must throw";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // The exception was thrown as a pointer and belongs to the handler, which must free it
        // this way.
        e->Delete();
    }
}

}  // namespace
