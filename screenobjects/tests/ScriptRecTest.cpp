// The script record: table, archive forms, the packed script and its upload.
#include "ScriptTestSupport.h"
#include "screenobjects/KSScriptRec.h"

#include "database/KSDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using scripttest::Bytes;
using scripttest::MemBytes;
using scripttest::Requests;

namespace {
// Unpacks a script record from `bytes`: the file error's cause it ended with, -1 when
// it read without one, -2 on a failed allocation; `read` gets how far it read.
int UnpackCause(Bytes bytes, ULONGLONG* read = nullptr)
{
    // The memory file reads straight out of the vector's buffer, so `bytes` must outlive it. The
    // by-value parameter gives a private, writable copy that does.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CKSScriptRec back;
    int cause = -1;
    try {
        back.UnPack(file, nullptr, nullptr);
    } catch (CFileException* e) {
        cause = e->m_cause;
        // MFC throws its exceptions as pointers, so the handler that ends one has to free it with
        // Delete().
        e->Delete();
    } catch (CMemoryException* e) {
        cause = -2;
        e->Delete();
    }
    // Taken after the handlers, so the position is reported for a read that threw as well as for
    // one that ended normally.
    if (read)
        *read = file.GetPosition();
    return cause;
}

// Reads four bytes at `at`, lowest first: 06 00 00 00 gives 6. The top byte is widened to DWORD
// before its shift, because a BYTE promotes to signed int and 0x80 or more shifted by 24 would not
// fit there. There is no bounds check: `at + 3` must lie inside the vector.
DWORD Dword(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<DWORD>(bytes[at + 3]) << 24;
}

// Makes a symbol on the heap for a symbol table, which frees what was added to it. `param` is the
// position in the parameter list counted from 1, with 0 for a symbol that is no parameter. `upper`
// is the last index of an array, not its length: 2 means three elements.
CKSSymbols* Symbol(const char* name, DWORD kind, DWORD param = 0, DWORD array = 0, LONG upper = 0)
{
    auto* symbol = new CKSSymbols(name, nullptr);
    symbol->m_Kind = kind;
    symbol->m_ParamIndex = param;
    symbol->m_bArray = array;
    symbol->m_UpperBound = upper;
    return symbol;
}

// Numbers the record itself 5.
Requests Numbering()
{
    // A null caption marks the record's own announcement, and only that request gets an id.
    // Requests with a caption, such as the warning about too many variables, are recorded but left
    // unanswered.
    Requests requests;
    requests.answer = [](const char* caption, CStringList&, SRecID& id) {
        if (!caption)
            id.m_Id = 5;
    };
    return requests;
}

// Shared set-up for the record tests. The database layer is started before each test, and as the
// check is a fatal one, a failed start skips the test body. Store and LoadInto pass a record
// through an archive on a file the test supplies, so the same steps serve for a plain memory file
// and a database file.
class ScriptRecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KSDBInit(), KSDB_OK); }

    // Sets the two names that identify the record. Pack writes just the first of them into its
    // bytes; the second shows up in the keys handed to the callback.
    static void NameIt(CKSScriptRec& rec)
    {
        rec.m_TagName = "S1";
        rec.m_PanelName = "P1";
    }

    template <class File>
    static void Store(CKSScriptRec& rec, File& file)
    {
        // The archive buffers its output and flushes it when it is destroyed, so the file is
        // complete only once this function has returned.
        CArchive ar(&file, CArchive::store);
        rec.Serialize(ar);
    }
    template <class File>
    static void LoadInto(CKSScriptRec& rec, File& file)
    {
        // Storing leaves the position at the end of the file; without the rewind the load would
        // find no data.
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        rec.Serialize(ar);
    }
};
}  // namespace

TEST_F(ScriptRecTest, NewRecordAndTable)
{
    CKSScriptRec rec;
    // The first letter stands ahead of the parameters, so "A" alone means a script that takes none
    // and "ABF" one that takes two, B and F.
    EXPECT_STREQ(rec.m_ParamTypes, "A");
    EXPECT_EQ(rec.m_ErrorCount, 0);
    EXPECT_EQ(rec.m_bHelper, 0u);
    EXPECT_EQ(rec.m_bPackSource, 1u);
    EXPECT_EQ(rec.m_PanelType, -1);
    EXPECT_EQ(rec.GetCurrentVersion(), 3);
    EXPECT_EQ(rec.GetFieldValues().GetSize(), 3);

    // Asking by class and asking through an object must give the same pointer: the table
    // description is shared, not built anew for each record.
    STableInfo* info = CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSScriptRec));
    ASSERT_EQ(info, rec.GetTableInfo());
    ASSERT_EQ(info->m_Fields.GetSize(), 3);
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSScriptRec), 0), 255);
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSScriptRec), "PanelName"), 50);
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSScriptRec), "Parameters"), 255);
    EXPECT_STREQ(info->m_Captions[2], "Parameters");
    ASSERT_EQ(info->m_Indexes.GetSize(), 1);
    EXPECT_STREQ(info->m_Indexes[0].m_strName, "PrimaryIndex");
    EXPECT_EQ(info->GetNumFields(1), 2);
}

// UpdateKeyFields works in two directions: 0 copies the members into the field values, 1 copies
// the field values back into the members. The parameter types travel as the third value, after the
// tag name and the panel name.
TEST_F(ScriptRecTest, KeyFieldsCarryTheParameterTypes)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_ParamTypes = "ABF";
    rec.UpdateKeyFields(0);
    EXPECT_STREQ(rec.GetFieldValues()[2].GetText(), "ABF");
    CKSScriptRec back;
    // This fills the field values alone. The members of `back` keep their defaults until the
    // UpdateKeyFields(1) below.
    back.GetFieldValues().Copy(rec.GetFieldValues());
    back.UpdateKeyFields(1);
    EXPECT_STREQ(back.m_TagName, "S1");
    EXPECT_STREQ(back.m_PanelName, "P1");
    EXPECT_STREQ(back.m_ParamTypes, "ABF");
}

// The smallest layout, piece by piece: name 4 bytes, types 3, empty aux text 2, aux byte 1, block
// length 4, form byte 1, then three DWORDs, which makes 27. The first DWORD is 8 because it counts
// the two after it: the length of the symbol section, 0 here, and the number of instructions, also
// 0. With no symbols the section has not even a count word.
TEST_F(ScriptRecTest, EmptyScriptPacksAsTwentySevenBytes)
{
    CKSScriptRec rec;
    rec.m_TagName = "S1";
    rec.m_bPackSource = 0;
    CMemFile file;
    // With no callback nobody hands out an id, so Pack returns 0.
    EXPECT_EQ(rec.Pack(file, nullptr, nullptr, SRecID::eScript), 0u);
    EXPECT_EQ(MemBytes(file), (Bytes{0x02, 0x00, 0x53, 0x31, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                     0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(ScriptRecTest, AnnouncesItselfAsAScriptWhateverTheCallerSays)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_bPackSource = 0;
    Requests requests = Numbering();
    CMemFile file;
    // The caller passes the helper type on purpose; the request must still carry eScript. The 5
    // returned is the id that the callback wrote into the announcement.
    EXPECT_EQ(rec.Pack(file, &Requests::Callback, &requests, SRecID::eHelperScript), 5u);
    ASSERT_EQ(requests.made.size(), 1u);
    EXPECT_EQ(requests.made[0].type, SRecID::eScript);
    EXPECT_EQ(requests.made[0].keys, (std::vector<std::string>{"S1", "P1"}));
}

// Takes the text block through its forms: 0 is a word count followed by the text, 1 is compressed,
// 2 says that no text was packed. The block length includes the form byte, so "x" gives 1 + 2 + 1
// = 4. Each case is then unpacked to see what the reader makes of it.
TEST_F(ScriptRecTest, TextBlockFormsRoundTrip)
{
    struct Case {
        const char* what;
        std::string text;
        DWORD packSource;
        BYTE form;
        std::optional<Bytes> block;  // the exact block, where it is fixed
    };
    // 200 lines of 22 characters make 4400 bytes of repeating text, which has to come out shorter
    // in form 1.
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "Dim Level As Integer\r\n";
    const Case cases[] = {
        {"one character", "x", 1, 0, Bytes{0x00, 0x01, 0x00, 'x'}},
        {"empty", "", 1, 0, Bytes{0x00, 0x00, 0x00}},
        {"long", longText, 1, 1, std::nullopt},
        {"not packed", "Function S1()", 0, 2, Bytes{0x02}},
    };
    for (const auto& c : cases) {
        CKSScriptRec rec;
        NameIt(rec);
        rec.m_SourceText = CString(c.text);
        rec.m_bPackSource = c.packSource;
        rec.m_AuxText = "aux";
        rec.m_AuxByte = 0x5A;
        CMemFile file;
        rec.Pack(file, nullptr, nullptr, SRecID::eScript);
        const Bytes bytes = MemBytes(file);
        // name (4), types (3), aux text (5), aux byte (1), then the block length
        const size_t at = 13;
        const DWORD length = Dword(bytes, at);
        // Besides the block and its length word, at least 12 bytes must follow: the length of the
        // compiled part, the length of the symbol section and the instruction count. The check is
        // fatal because the iterators below would otherwise run past the vector.
        ASSERT_GE(bytes.size(), at + 4 + length + 12) << c.what;
        EXPECT_EQ(bytes[at + 4], c.form) << c.what;
        if (c.block) {
            EXPECT_EQ(Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + length), *c.block) << c.what;
        }
        if (c.form == 1) {
            EXPECT_LT(length, c.text.size()) << c.what;
        }

        file.SeekToBegin();
        CKSScriptRec back;
        // An old text tells two results apart: form 0 with a count of 0 replaces it with an empty
        // text, while form 2 leaves it as it was.
        back.m_SourceText = "stale";
        back.UnPack(file, nullptr, nullptr);
        // The reader has to end exactly at the end of the record, which includes stepping over the
        // compiled part it does not keep.
        EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.what;
        EXPECT_STREQ(back.m_TagName, "S1");
        EXPECT_STREQ(back.m_ParamTypes, "A");
        EXPECT_STREQ(back.m_AuxText, "aux");
        EXPECT_EQ(back.m_AuxByte, 0x5A);
        EXPECT_EQ(back.m_SourceText.str(), c.packSource ? c.text : std::string("stale")) << c.what;
        // Unpacking sets the error count to -1, unlike the 0 of a new record.
        EXPECT_EQ(back.m_ErrorCount, -1);
    }
}

// The text is compressed in memory, so no temporary folder is needed; a block
// that holds no text (what a failed compression leaves) reads back cleanly.
TEST_F(ScriptRecTest, FailedCompressionLeavesAnEmptyBlockThatReadsBackCleanly)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_SourceText = "Function S1()";
    rec.m_Symbols.Add(Symbol("S1", CKSSymbols::eBool));
    rec.m_PCode.AddTail(new CKSPcode(BYTE{1}));
    const char* saved = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", "/nonexistent/h12/no-such-folder", 1);
    CMemFile file;
    rec.Pack(file, nullptr, nullptr, SRecID::eScript);
    // The environment belongs to the whole process, so it is put back before any check that could
    // leave the test. A variable that was not set is removed again rather than left as an empty
    // one.
    if (saved)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    Bytes bytes = MemBytes(file);
    ASSERT_GE(bytes.size(), 17u);
    // Offset 10 is name 4, types 3, empty aux text 2 and aux byte 1.
    const DWORD block = Dword(bytes, 10);  // the block length, straight after the aux byte
    ASSERT_GT(block, 0u);
    ASSERT_GE(bytes.size(), 14u + block);

    // The same record with its text block emptied.
    bytes.erase(bytes.begin() + 14, bytes.begin() + 14 + block);
    // The contents are gone, so the length word must become 0 as well, or the reader would take
    // the compiled part for text. The length of the compiled part needs no change, since it does
    // not count the text block.
    std::fill(bytes.begin() + 10, bytes.begin() + 14, BYTE{0});
    CMemFile emptied(bytes.data(), static_cast<UINT>(bytes.size()));
    CKSScriptRec back;
    back.UnPack(emptied, nullptr, nullptr);
    EXPECT_EQ(emptied.GetPosition(), emptied.GetLength());
    EXPECT_STREQ(back.m_TagName, "S1");
    EXPECT_TRUE(back.m_SourceText.IsEmpty());
}

// An unknown form is no error: the reader trusts the length word and steps over form 7 and its two
// bytes. The compiled part is likewise skipped by its own length of 4. The last byte, 0xAB, lies
// outside the record and must stay unread, hence the position of size - 1, which is 25 of 26.
TEST_F(ScriptRecTest, UnPackOfAnUnknownFormSkipsTheWholeBlock)
{
    // name S1, types A, no aux text, byte 0, block of 3 bytes in form 7, compiled part of 4 bytes.
    Bytes bytes{0x02, 0x00, 'S', '1', 0x01, 0x00, 'A', 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x07, 0xEE, 0xEE,
                0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB};
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CKSScriptRec back;
    back.UnPack(file, nullptr, nullptr);
    EXPECT_EQ(file.GetPosition(), bytes.size() - 1);
}

// A count or length that runs past its block or its record is the end of the
// data: the end-of-file error, never the bytes after it nor a failed allocation.
TEST_F(ScriptRecTest, LengthsPastTheirDataAreTheEndOfFile)
{
    // name S1, types A, no aux text, byte 0, then the text block and what follows.
    const Bytes head{0x02, 0x00, 'S', '1', 0x01, 0x00, 'A', 0x00, 0x00, 0x00};
    struct Case {
        const char* what;
        Bytes tail;
    };
    const Case cases[] = {
        {"plain text counting past its block",
         {0x04, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 'x', 0x00, 0x00, 0x00, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G',
          'H', 'I', 'J'}},
        {"compiled part past the record", {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        Bytes bytes = head;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        // A result of -2 would mean that the reader tried to allocate the claimed size before
        // checking it, and -1 that it accepted the record.
        EXPECT_EQ(UnpackCause(bytes), CFileException::endOfFile) << c.what;
    }
}

// A text block of a known form that leaves bytes of its length word unread is
// damaged (the invalid-file error), as a frame or an operation that does.
TEST_F(ScriptRecTest, TextBlocksLeavingBytesUnreadAreDamaged)
{
    // name S1, types A, no aux text, byte 0, then the text block and an empty compiled part.
    const Bytes head{0x02, 0x00, 'S', '1', 0x01, 0x00, 'A', 0x00, 0x00, 0x00};
    struct Case {
        const char* what;
        Bytes block;  // length word, form, contents
        int cause;    // -1: read whole
    };
    const Case cases[] = {
        {"plain text as packed", {0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'x'}, -1},
        {"plain text with two bytes more", {0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'x', 'y', 'z'},
         CFileException::invalidFile},
        {"no text as packed", {0x01, 0x00, 0x00, 0x00, 0x02}, -1},
        {"no text with a byte more", {0x02, 0x00, 0x00, 0x00, 0x02, 0x00}, CFileException::invalidFile},
    };
    for (const Case& c : cases) {
        Bytes bytes = head;
        bytes.insert(bytes.end(), c.block.begin(), c.block.end());
        // Four zero bytes are a compiled part of length 0, which lets an undamaged record end
        // properly.
        bytes.insert(bytes.end(), 4, BYTE{0});
        ULONGLONG read = 0;
        EXPECT_EQ(UnpackCause(bytes, &read), c.cause) << c.what;
        if (c.cause == -1)
            EXPECT_EQ(read, bytes.size()) << c.what;
    }
}

// The symbols are added out of order to show the packed order: the script's own symbol first, then
// the parameters by position, then the rest by name. Thus pA (1) comes before pB (2) although it
// was added last, and alpha before zeta.
TEST_F(ScriptRecTest, SymbolSectionOrderOffsetsAndLookUp)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_bPackSource = 0;
    rec.m_ParamTypes = "AAC";
    rec.m_Symbols.Add(Symbol("zeta", CKSSymbols::eLong));
    rec.m_Symbols.Add(Symbol("pB", CKSSymbols::eInteger, 2));
    rec.m_Symbols.Add(Symbol("S1", CKSSymbols::eBool));
    rec.m_Symbols.Add(Symbol("alpha", CKSSymbols::eInteger, 0, 1, 2));
    rec.m_Symbols.Add(Symbol("pA", CKSSymbols::eBool, 1));
    CMemFile file;
    rec.Pack(file, nullptr, nullptr, SRecID::eScript);
    const Bytes bytes = MemBytes(file);

    // name (4), types (5), aux (2), byte (1), block length (4) + form (1), L2, L3
    const size_t l3At = 4 + 5 + 2 + 1 + 4 + 1 + 4;
    const DWORD l3 = Dword(bytes, l3At);
    const size_t section = l3At + 4;
    // Offsets count from just behind the count word. Five offsets take 20 bytes, so S1 starts at
    // 0x14; two bytes each for S1, pA and pB bring alpha to 0x1A, and its six bring zeta to 0x20.
    // The whole section is 2 + 20 + 14 = 36 bytes.
    const Bytes expected{
        0x05, 0x00,                                                                          // N
        0x14, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,              // offsets
        0x1A, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,                                      //
        0x04, 0x00,                                                                          // S1
        0x04, 0x00,                                                                          // pA
        0x06, 0x00,                                                                          // pB
        0x06, 0x01, 0x02, 0x00, 0x00, 0x00,                                                  // alpha
        0x07, 0x00,                                                                          // zeta
    };
    ASSERT_EQ(l3, expected.size());
    EXPECT_EQ(Bytes(bytes.begin() + section, bytes.begin() + section + l3), expected);
    // L2 covers L3, the section, M and the (empty) instructions.
    EXPECT_EQ(Dword(bytes, l3At - 4), 4 + l3 + 4);
    EXPECT_EQ(bytes.size(), section + l3 + 4);

    std::vector<std::string> lookUp;
    // The list is static and is filled by Pack. It keeps the packed order, so a name's place in it
    // is the number that stands for the symbol.
    for (POSITION pos = CKSScriptRec::SymbolLookUp.GetHeadPosition(); pos;)
        lookUp.push_back(CKSScriptRec::SymbolLookUp.GetNext(pos).str());
    EXPECT_EQ(lookUp, (std::vector<std::string>{"S1", "pA", "pB", "alpha", "zeta"}));
}

// A script's bytes must not depend on the order in which its symbols were added. One record adds
// S1, b, a, c, d and the other S1, d, c, a, b; sorting by name brings both to the same section and
// the same operand numbers.
TEST_F(ScriptRecTest, TwoPacksOfTheSameScriptAreIdentical)
{
    auto build = [](CKSScriptRec& rec, bool reversed) {
        rec.m_TagName = "S1";
        rec.m_SourceText = "Function S1()\r\nEnd Function\r\n";
        std::vector<const char*> names{"S1", "b", "a", "c", "d"};
        if (reversed)
            std::reverse(names.begin() + 1, names.end());
        for (const char* name : names)
            rec.m_Symbols.Add(Symbol(name, CKSSymbols::eByte));
        auto* use = new CKSIntInstr(BYTE{29});
        // The operand refers to the symbol by name, and the number is looked up during packing,
        // once the order is settled.
        use->m_OperandKind = CKSPcode::eSymbol1;
        use->m_strValue = "c";
        rec.m_PCode.AddTail(use);
    };
    CKSScriptRec first;
    CKSScriptRec second;
    build(first, false);
    build(second, true);
    CMemFile a;
    CMemFile b;
    first.Pack(a, nullptr, nullptr, SRecID::eScript);
    second.Pack(b, nullptr, nullptr, SRecID::eScript);
    EXPECT_EQ(MemBytes(a), MemBytes(b));
    const Bytes bytes = MemBytes(a);
    // The symbol operand names "c": own symbol 0, then a, b, c.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x1D, 0x07, 0x03, 0x00}));
}

// The sizes of the variables are summed against the panel's limit. "big" has 149 elements of 2
// bytes, 298, and the two Booleans, one of them the script's own symbol, add 2, so 300 exceeds
// 256. That earns a warning through the callback, and packing goes on to the end.
TEST_F(ScriptRecTest, VariablesBeyondThePanelLimitAreReportedAndPackedAllTheSame)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_PanelType = 0;  // 256 bytes of variables
    rec.m_bPackSource = 0;
    rec.m_Symbols.Add(Symbol("S1", CKSSymbols::eBool));
    rec.m_Symbols.Add(Symbol("big", CKSSymbols::eInteger, 0, 1, 148));  // 298 bytes
    rec.m_Symbols.Add(Symbol("n", CKSSymbols::eBool));
    Requests requests = Numbering();
    CMemFile file;
    rec.Pack(file, &Requests::Callback, &requests, SRecID::eScript);
    // The first request is the record's own announcement and the second the warning. The warning
    // has no keys and arrives with id 2, which marks it as a message rather than a name to
    // resolve.
    ASSERT_EQ(requests.made.size(), 2u);
    const auto& warning = requests.made[1];
    EXPECT_EQ(warning.caption, "Script 'S1' will not run because variables exceed 256 bytes");
    EXPECT_TRUE(warning.keys.empty());
    EXPECT_EQ(warning.type, SRecID::eScript);
    EXPECT_EQ(warning.id, 2u);
    EXPECT_EQ(CKSScriptRec::SymbolLookUp.GetCount(), 3);

    // Lookup returns the symbol the table holds, so the change applies to the next Pack. 127
    // elements give 254, plus 2 is 256: exactly at the limit, which still counts as fitting.
    rec.m_Symbols.Lookup("big")->m_UpperBound = 126;  // 254 + 2: at the limit
    Requests quiet = Numbering();
    CMemFile again;
    rec.Pack(again, &Requests::Callback, &quiet, SRecID::eScript);
    EXPECT_EQ(quiet.made.size(), 1u);
}

// A jump names its target by position in the instruction list, counted from 0, while the packed
// form needs a byte offset. A forward jump cannot know that offset until the instructions in
// between have been sized. The first one targets position 2, which lies behind 5 + 1 bytes, so its
// operand becomes 6.
TEST_F(ScriptRecTest, LinkPatchesJumpsWithTheirTargetsOffsets)
{
    CKSScriptRec rec;
    rec.m_TagName = "S1";
    rec.m_bPackSource = 0;
    rec.m_PCode.AddTail(new CKSIntInstr(BYTE{23}, DWORD{2}));   // offset 0, 5 bytes
    rec.m_PCode.AddTail(new CKSPcode(BYTE{1}));                 // offset 5
    rec.m_PCode.AddTail(new CKSIntInstr(BYTE{34}, LONG{3}));    // offset 6
    rec.m_PCode.AddTail(new CKSIntInstr(BYTE{31}, DWORD{9}));   // offset 9: no such target
    rec.m_PCode.AddTail(new CKSIntInstr(BYTE{24}, DWORD{1}));   // offset 14: a plain target
    rec.m_PCode.AddTail(new CKSIntInstrX(BYTE{31}));            // offset 19: targets position 0
    CMemFile file;
    rec.Pack(file, nullptr, nullptr, SRecID::eScript);
    const Bytes bytes = MemBytes(file);
    // Opcode 34 has a LONG operand, packed as the plain value 3 in two bytes. Position 9 does not
    // exist among six instructions, so that jump gets 0. Opcode 24 is packed with 0 too, not with
    // 5, the offset of the position 1 it names.
    const Bytes stream{0x17, 0x06, 0x00, 0x00, 0x00, 0x01, 0x22, 0x03, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00,
                       0x18, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00};
    ASSERT_GT(bytes.size(), stream.size() + 4);
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(stream.size()), bytes.end()), stream);
    EXPECT_EQ(Dword(bytes, bytes.size() - stream.size() - 4), 6u);  // M
    // The sum is static, so it has to cover this Pack alone: 5 + 1 + 3 + 5 + 5 + 5 = 24.
    EXPECT_EQ(CKSPcode::m_PackSum, stream.size());
}

// The target record starts with a symbol and an instruction of its own, and both must go. Those in
// the packed record are not rebuilt either: packed symbols carry no names, so the table could not
// be restored from them.
TEST_F(ScriptRecTest, UnPackDropsTheCompiledPart)
{
    CKSScriptRec rec;
    NameIt(rec);
    rec.m_SourceText = "x";
    rec.m_Symbols.Add(Symbol("S1", CKSSymbols::eBool));
    rec.m_PCode.AddTail(new CKSIntInstr(BYTE{23}, DWORD{0}));
    CMemFile file;
    rec.Pack(file, nullptr, nullptr, SRecID::eScript);
    file.SeekToBegin();
    CKSScriptRec back;
    back.m_Symbols.Add(Symbol("old", CKSSymbols::eBool));
    back.m_PCode.AddTail(new CKSPcode(BYTE{3}));
    back.UnPack(file, nullptr, nullptr);
    EXPECT_TRUE(back.m_PCode.IsEmpty());
    EXPECT_TRUE(back.m_Symbols.m_Table.IsEmpty());
    EXPECT_EQ(back.m_ErrorCount, -1);
    EXPECT_STREQ(back.m_SourceText, "x");
}

TEST_F(ScriptRecTest, ArchiveRoundTripsInBothFileKinds)
{
    CKSScriptRec in;
    NameIt(in);
    in.m_PanelType = 6;
    in.m_ParamTypes = "ABF";
    in.m_SourceText = "Function S1(a As Byte, b As String)";
    in.m_AuxText = "aux";
    in.m_AuxByte = 9;
    in.m_ErrorCount = 2;
    in.m_bHelper = 1;
    in.m_Symbols.Add(Symbol("S1", CKSSymbols::eBool));
    in.m_PCode.AddTail(new CKSIntInstr(BYTE{23}, DWORD{1}));
    in.m_PCode.AddTail(new CKSPcode(BYTE{4}));
    // A plain file holds the whole record. In a database file the names and the parameter types
    // are left out, because the table stores them as fields, so a load from it alone leaves the
    // defaults "" and "A".
    for (bool blob : {false, true}) {
        CMemFile plain;
        CKSDatabaseFile database;
        // Both kinds are handled through the base class, so the record has to find out at run time
        // which kind it is writing to.
        CMemFile& file = blob ? database : plain;
        Store(in, file);
        CKSScriptRec out;
        // An instruction already in the list must be replaced by the load, not kept beside the two
        // that are read.
        out.m_PCode.AddTail(new CKSPcode(BYTE{99}));
        LoadInto(out, file);
        EXPECT_STREQ(out.m_TagName, blob ? "" : "S1") << blob;
        EXPECT_STREQ(out.m_ParamTypes, blob ? "A" : "ABF") << blob;
        EXPECT_EQ(out.m_PanelType, 6);
        EXPECT_STREQ(out.m_SourceText, in.m_SourceText);
        EXPECT_STREQ(out.m_AuxText, "aux");
        EXPECT_EQ(out.m_AuxByte, 9);
        EXPECT_EQ(out.m_ErrorCount, 2);
        EXPECT_EQ(out.m_bHelper, 1u);
        ASSERT_EQ(out.m_PCode.GetCount(), 2);
        EXPECT_EQ(out.m_PCode.GetHead()->m_Opcode, 23);
        // The archive has to restore each instruction's class as well as its opcode: the first has
        // an operand and the second is a plain one.
        EXPECT_NE(dynamic_cast<CKSIntInstr*>(out.m_PCode.GetHead()), nullptr);
        EXPECT_EQ(dynamic_cast<CKSIntInstr*>(out.m_PCode.GetTail()), nullptr);
        ASSERT_NE(out.m_Symbols.Lookup("S1"), nullptr);
        CMemFile again;
        CKSDatabaseFile againBlob;
        CMemFile& second = blob ? againBlob : again;
        Store(out, second);
        if (!blob) {
            EXPECT_EQ(MemBytes(second), MemBytes(file));
        }
    }
}

// Writes the older layouts by hand and loads them. Version 1 has no panel type, so the load sets
// -1; version 2 has one. Neither has the helper flag, which must become 0 even though the record
// held 1 before.
TEST_F(ScriptRecTest, OlderObjectVersionsLoadWithDefaults)
{
    struct Case {
        LONG version;
        int panelType;
    };
    for (const Case& c : {Case{2, 7}, Case{1, -1}}) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << c.version << CString("S1") << CString("P1");
            if (c.version >= 2)
                ar << LONG{7};
            // The order is fixed by the format: source text, aux text, aux byte, error count,
            // parameter types, then the instructions and the symbol table.
            ar << CString("src") << CString("aux") << BYTE{3} << LONG{0} << CString("AB");
            ar.WriteCount(0);  // no instructions
            ar << LONG{1};     // the symbol table's version
            ar.WriteCount(0);
        }
        CKSScriptRec out;
        out.m_bHelper = 1;
        LoadInto(out, file);
        // A field wrongly expected or left out would shift the rest, so the load must use up the
        // file exactly.
        EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.version;
        EXPECT_EQ(out.m_bHelper, 0u) << c.version;
        EXPECT_EQ(out.m_PanelType, c.panelType) << c.version;
        EXPECT_STREQ(out.m_ParamTypes, "AB");
        EXPECT_STREQ(out.m_SourceText, "src");
        EXPECT_EQ(out.m_AuxByte, 3);
    }
}

TEST_F(ScriptRecTest, StoredAndReadThroughTheDatabase)
{
    // mkdtemp writes the name it chose over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ksscript-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBCreateDatabase(db, (dir + "/project.mdb").c_str()), KSDB_OK);
    CKSScriptRec in;
    NameIt(in);
    in.m_ParamTypes = "AC";
    in.m_SourceText = "Function S1(n As Integer)";
    in.m_PCode.AddTail(new CKSIntInstr(BYTE{34}, LONG{1}));
    EXPECT_EQ(KSDBWriteRecord(db, &in), KSDB_OK);
    // Only the two names are set before the read. The types, text and instruction must come from
    // the stored row.
    CKSScriptRec out;
    NameIt(out);
    EXPECT_EQ(KSDBReadRecord(db, &out), KSDB_OK);
    EXPECT_STREQ(out.m_ParamTypes, "AC");
    EXPECT_STREQ(out.m_SourceText, in.m_SourceText);
    EXPECT_EQ(out.m_PCode.GetCount(), 1);
    // The database is closed before the folder that holds its file is removed.
    KSDBDisconnectFromDatabase(db);
    std::filesystem::remove_all(dir);
}
