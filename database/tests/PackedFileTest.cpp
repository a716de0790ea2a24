// Packed record files and their indexes: frame, index and primitive bytes, round
// trips, trimming, and the damaged-file and error paths.
#include "database/KSDB.h"
#include "database/KSDBStrings.h"
#include "database/KSPackable.h"
#include "records/KSPanelRec.h"
#include "database/PackPrimitives.h"
#include "records/PackedFile.h"
#include "screenobjects/tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// Body: packed name, DWORD value, BYTE has-reference, [packed reference].
class CPackTestRec : public CKSPanelBasedRec {
public:
    // The defaults give an empty record for reading into. Panel type -1 means unset, which lets
    // the packed file fill in its own type on reading.
    explicit CPackTestRec(const char* name = "", DWORD value = 0, const char* ref = "")
    {
        m_TagName = name;
        m_Value = value;
        m_RefName = ref;
        m_PanelType = -1;
    }

    // The base call announces the record to the callback and writes the name, so it has to come
    // before the value and the reference. The type passed in is ignored: this record announces
    // itself as a screen.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType) override
    {
        // Returning before the base call means the callback is not reached, although three bytes
        // are already in the file. AddRec has to notice this and take them back.
        if (m_Silent) {
            file.Write("xyz", 3);
            return 0;
        }
        const DWORD id = CKSRecord::Pack(file, callback, context, SRecID::eScreen);
        file.Write(&m_Value, sizeof m_Value);
        const BYTE hasRef = m_RefName.IsEmpty() ? 0 : 1;
        file.Write(&hasRef, 1);
        if (hasRef)
            PackRecID(m_RefName, IDS_TAG_NAME, SRecID::eScreen, this, file, callback, context);
        // The exception comes after the whole body is written, so the file is left with a begun
        // frame, which is the state the exception test examines.
        if (m_ThrowOnPack)
            throw CPackingException("Point 'P1' cannot be packed");
        return id;
    }

    // Fields are read in the order in which Pack wrote them, since the body has no tags or field
    // lengths to find them by.
    void UnPack(CFile& file, PackCallback callback, void* context) override
    {
        CKSRecord::UnPack(file, callback, context);
        ReadExact(file, &m_Value, sizeof m_Value);
        BYTE hasRef = 0;
        ReadExact(file, &hasRef, 1);
        // The name is cleared first, so a record object that is read into twice does not keep the
        // reference of the earlier record when the new one has none.
        m_RefName.Empty();
        if (hasRef)
            m_Resolved = UnPackRecID(m_RefName, IDS_TAG_NAME, this, file, callback, context);
        // The body has been consumed by now, so the file position has already moved when the
        // exception leaves; ReadRec must still put it back.
        if (m_ThrowOnUnPack)
            throw CPackingException("cannot unpack");
    }

    DWORD m_Value = 0;
    CString m_RefName;
    bool m_Resolved = false;
    bool m_ThrowOnPack = false;
    bool m_ThrowOnUnPack = false;
    bool m_Silent = false;
};

// Numbers records by name in the order they announce themselves; resolves
// references both ways.
struct Numbering {
    std::map<std::string, DWORD> ids;
    // Both vectors get one element per call, so the same index in each describes the same call.
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> keyLists;

    // The caption and the key list tell the three uses apart. No caption is the record itself, a
    // caption with keys is a reference being packed, and a caption without keys is a reference
    // being read, to be answered by adding a name. The record pointer is used only in the first
    // case, so references may come without an owner.
    static void Callback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<Numbering*>(context);
        self->captions.push_back(caption ? caption : "(null)");
        std::vector<std::string> list;
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            list.push_back(keys.GetNext(pos).GetString());
        self->keyLists.push_back(list);
        if (!caption) {  // the record itself
            const std::string name = record->m_TagName.GetString();
            // The right side is evaluated before ids[name] inserts its element, so the first
            // record gets 1 and not 2. A name that is already known keeps its number.
            if (!self->ids.count(name))
                self->ids[name] = static_cast<DWORD>(self->ids.size() + 1);
            id.m_Id = self->ids[name];
            return;
        }
        if (!keys.IsEmpty()) {  // a reference being packed
            // A name can be resolved only once its record has been announced, so a reference to a
            // record packed later gets 0. The tests therefore pack the target first.
            auto it = self->ids.find(keys.GetHead().GetString());
            id.m_Id = it == self->ids.end() ? 0 : it->second;
            return;
        }
        // If no number matches, the key list stays empty, and that is how the caller learns that
        // the reference is unresolved.
        for (auto& [name, number] : self->ids)  // a reference being read
            if (number == id.m_Id)
                keys.AddTail(name.c_str());
    }
};

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters for the damaged files: a shorter content must not keep the tail of the longer
// one it replaces.
void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using scripttest::MemBytes;

// File errors are returned as the cause of a CFileException added to KSDB_FILE_ERROR, which keeps
// them apart from the database codes.
UINT FileCode(int cause)
{
    return KSDB_FILE_ERROR + static_cast<UINT>(cause);
}

class PackedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/packedfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Zdb() const { return m_dir / "DB0001.zdb"; }
    fs::path Idx() const { return m_dir / "DB0001.IDX"; }

    // Writes the records named, numbered 1, 2, 3... in that order.
    void WriteRecords(std::vector<CPackTestRec> records)
    {
        // Flags 3 create the file and its index or empty existing ones. Closing is checked as
        // well, since an error may surface only then.
        CPackedFile file(EScreenType::eText20x4Keypad);
        ASSERT_EQ(file.Open(m_dir.c_str(), "\\DB0001.zdb", 3), 0u);
        for (auto& record : records)
            ASSERT_EQ(file.AddRec(&record, &Numbering::Callback, &m_numbering), 0u);
        ASSERT_EQ(file.CloseFile(), 0u);
    }

    // The frames are 18, 22 and 23 bytes long and begin at 0, 18 and 40. B refers to record 1 and
    // CD to record 2. Many tests below depend on these sizes.
    void WriteThree()
    {
        WriteRecords({CPackTestRec("ABC", 1), CPackTestRec("B", 2, "ABC"), CPackTestRec("CD", 3, "B")});
    }

    fs::path m_dir;
    Numbering m_numbering;
};

TEST_F(PackedFileTest, FrameAndIndexBytes)
{
    struct Case {
        const char* name;
        DWORD value;
        Bytes frame;
    };
    // Each frame is 8 bytes of header, then 2 of name length, the name, 4 of value and 1 of
    // reference flag: 8 + 2 + 3 + 4 + 1 = 18 for "ABC" and 15 for the empty name. Numbers are
    // stored low byte first.
    const Case cases[] = {
        {"ABC", 0x11223344, {1, 0, 0, 0, 18, 0, 0, 0, 3, 0, 'A', 'B', 'C', 0x44, 0x33, 0x22, 0x11, 0}},
        {"", 7, {1, 0, 0, 0, 15, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the second case would get number 2, and neither its frame nor its
        // index would match.
        m_numbering = {};
        WriteRecords({CPackTestRec(c.name, c.value)});
        EXPECT_EQ(ReadAll(Zdb()), c.frame);
        EXPECT_EQ(ReadAll(Idx()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(PackedFileTest, ReferenceFrameAndSecondEntry)
{
    WriteRecords({CPackTestRec("ABC", 1), CPackTestRec("B", 2, "ABC")});
    // The flag byte 1 is followed by six bytes of reference, a WORD type and a DWORD id, here type
    // 1 and record 1. With the 16 bytes before them the frame is 22 long.
    const Bytes frame2 = {2, 0, 0, 0, 22, 0, 0, 0, 1, 0, 'B', 2, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0};
    const Bytes all = ReadAll(Zdb());
    ASSERT_EQ(all.size(), 18u + frame2.size());
    EXPECT_EQ(Bytes(all.begin() + 18, all.end()), frame2);
    EXPECT_EQ(ReadAll(Idx()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 18, 0, 0, 0}));
    // Record first (no caption, its keys), then the reference (caption, [name, panel]).
    ASSERT_EQ(m_numbering.captions.size(), 3u);
    EXPECT_EQ(m_numbering.captions[1], "(null)");
    // The second key is the owner's panel name, which is empty because the test records do not set
    // one.
    EXPECT_EQ(m_numbering.keyLists[2], (std::vector<std::string>{"ABC", ""}));
}

TEST_F(PackedFileTest, IndexEntriesWithGaps)
{
    struct Case {
        std::vector<DWORD> ids;
        Bytes index;
        LONG count;
    };
    // An entry is placed by its id, at (id - 1) * 8, whatever the order of adding. Adding just id
    // 3 leaves two zeroed entries before it and gives a count of 3, so the count is the highest
    // place and not the number of records. In {2, 1} record 1 comes first in the index although
    // its offset is 18.
    const Case cases[] = {
        {{1, 2, 3}, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 18, 0, 0, 0, 3, 0, 0, 0, 36, 0, 0, 0}, 3},
        {{3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, 3},
        {{2, 1}, {1, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        CIndexFile index;
        const fs::path path = m_dir / "gap.IDX";
        // The three cases share one path, so entries of the case before must not remain.
        fs::remove(path);
        ASSERT_EQ(index.Open(path.c_str()), 0u);
        LONG offset = 0;
        for (DWORD id : c.ids) {
            ASSERT_EQ(index.AddIndex(id, offset), 0u);
            offset += 18;
        }
        EXPECT_EQ(index.GetNumberOfEntries(), c.count);
        // The index is closed before its bytes are read back from disk.
        index.CloseFile();
        EXPECT_EQ(ReadAll(path), c.index);
    }
}

TEST_F(PackedFileTest, IndexLookups)
{
    CIndexFile index;
    ASSERT_EQ(index.Open((m_dir / "x.IDX").c_str()), 0u);
    ASSERT_EQ(index.AddIndex(3, 40), 0u);
    struct Case {
        DWORD id;
        UINT code;
        LONG offset;
    };
    // The -5 is a marker: a failed lookup must leave the caller's offset as it was. Id 1 lies
    // inside the index but in a gap, and is reported as missing just like ids 0 and 4.
    const Case cases[] = {{3, 0, 40}, {0, KSDB_NO_RECORD, -5}, {4, KSDB_NO_RECORD, -5}, {1, KSDB_NO_RECORD, -5}};
    for (const auto& c : cases) {
        LONG offset = -5;
        EXPECT_EQ(index.GetPos(c.id, offset), c.code) << c.id;
        EXPECT_EQ(offset, c.offset) << c.id;
    }
    // Id 0 has no entry; placing it must not grow the index to 4 GB.
    EXPECT_EQ(index.AddIndex(0, 0), FileCode(CFileException::badSeek));
    // Three entries of 8 bytes, as before the refused call.
    EXPECT_EQ(index.GetSize(), 24u);
}

TEST_F(PackedFileTest, RoundTripSequentialAndById)
{
    WriteThree();
    CPackedFile file(EScreenType::eText20x4Keypad);
    ASSERT_EQ(file.Open(m_dir.c_str(), "/DB0001.zdb", 2), 0u);
    EXPECT_EQ(file.GetRecordCount(), 3);
    EXPECT_EQ(file.GetIndexSize(), 24u);

    struct Expected {
        const char* name;
        DWORD value;
        const char* ref;
    };
    // The reference names come from the numbering filled while writing, which turns the stored
    // numbers back into names.
    const Expected expected[] = {{"ABC", 1, ""}, {"B", 2, "ABC"}, {"CD", 3, "B"}};
    LONG counter = 0;
    for (const auto& e : expected) {
        CPackTestRec record;
        ASSERT_EQ(file.GetNextRec(counter, &record, &Numbering::Callback, &m_numbering), 0u);
        EXPECT_EQ(record.m_TagName, e.name);
        EXPECT_EQ(record.m_Value, e.value);
        EXPECT_EQ(record.m_RefName, e.ref);
        // Between two sequential reads: a read by id leaves the sequence alone.
        CPackTestRec other;
        // Without a callback the reference cannot be named and becomes digits: ten for the id and
        // five for the type, so record 1 of type 1 reads as 0000000001 and 00001 joined.
        ASSERT_EQ(file.ReadRec(2, &other, nullptr, nullptr), 0u);
        EXPECT_EQ(other.m_TagName, "B");
        EXPECT_EQ(other.m_RefName, "000000000100001");
    }
    CPackTestRec end;
    // At the end the counter stays at 3, so it counts the records that were read and not the
    // attempts.
    EXPECT_EQ(file.GetNextRec(counter, &end, nullptr, nullptr), KSDB_NO_RECORD);
    EXPECT_EQ(counter, 3);
    counter = 0;  // rewinds
    ASSERT_EQ(file.GetNextRec(counter, &end, nullptr, nullptr), 0u);
    EXPECT_EQ(end.m_TagName, "ABC");
    EXPECT_EQ(counter, 1);
}

TEST_F(PackedFileTest, ReadRecByIdCodes)
{
    WriteThree();
    struct Case {
        DWORD flags;
        DWORD id;
        UINT code;
        const char* name;
    };
    // With flags 2 the index answers, and an id without an entry gives KSDB_NO_RECORD. With flags
    // 0 there is no index: frames are walked from the front, a missing id gives
    // KSDB_PACKED_NOT_FOUND, and the record count is -1. Asking for 3 and for 1 shows that the
    // walk finds the last and the first frame.
    const Case cases[] = {
        {2, 3, 0, "CD"},  {2, 0, KSDB_NO_RECORD, ""},       {2, 4, KSDB_NO_RECORD, ""},
        {0, 3, 0, "CD"},  {0, 9, KSDB_PACKED_NOT_FOUND, ""}, {0, 1, 0, "ABC"},
    };
    for (const auto& c : cases) {
        CPackedFile file(EScreenType::eText20x2);
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", c.flags), 0u);
        CPackTestRec record;
        EXPECT_EQ(file.ReadRec(c.id, &record, &Numbering::Callback, &m_numbering), c.code) << c.flags << "/" << c.id;
        EXPECT_EQ(record.m_TagName, c.name);
        EXPECT_EQ(file.GetRecordCount(), c.flags ? 3 : -1);
    }
}

TEST_F(PackedFileTest, PanelTypeFillsOnlyUnsetRecords)
{
    WriteThree();
    CPackedFile file(EScreenType::eGraphic640);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    CPackTestRec unset, set;
    // The file's screen type corresponds to panel type 8. A record that already has a type, here
    // 3, keeps it, because the packed body does not carry one.
    set.m_PanelType = 3;
    ASSERT_EQ(file.ReadRec(1, &unset, nullptr, nullptr), 0u);
    ASSERT_EQ(file.ReadRec(1, &set, nullptr, nullptr), 0u);
    EXPECT_EQ(unset.m_PanelType, 8);
    EXPECT_EQ(set.m_PanelType, 3);
}

// A panel record read without its type takes the file's: its settings tail is
// only there for some types and would otherwise be skipped.
TEST_F(PackedFileTest, PanelTypeFillsAnUnsetPanelRecord)
{
    CKSPanelRec panel;
    panel.m_TagName = "Press";
    panel.m_PanelType = 8;
    panel.m_dwPrintOptions = 0x1234;
    {
        CPackedFile file(EScreenType::eGraphic640);
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 3), 0u);
        ASSERT_EQ(file.AddRec(&panel, &Numbering::Callback, &m_numbering), 0u);
        ASSERT_EQ(file.CloseFile(), 0u);
    }
    CPackedFile file(EScreenType::eGraphic640);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    CKSPanelRec back;
    // The test proves something only if the new record starts without a type; with a type of its
    // own the file would have nothing to fill in.
    ASSERT_EQ(back.m_PanelType, -1);
    ASSERT_EQ(file.ReadRec(1, &back, nullptr, nullptr), 0u);
    EXPECT_EQ(back.m_PanelType, 8);
    EXPECT_EQ(back.m_dwPrintOptions, 0x1234u);
}

TEST_F(PackedFileTest, RemoveLastCutsFrameAndEntry)
{
    WriteThree();
    CPackedFile file(EScreenType::eText20x2);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    EXPECT_EQ(file.RemoveLast(), 0u);
    // One entry of 8 bytes goes with each removed frame, so the index shrinks from 24 to 16.
    EXPECT_EQ(file.GetIndexSize(), 16u);
    EXPECT_EQ(file.GetLength(), 18u + 22u);  // frame 3 began behind frames 1 and 2
    EXPECT_EQ(file.RemoveLast(), 0u);
    EXPECT_EQ(file.RemoveLast(), 0u);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.RemoveLast(), 0u);  // empty index: nothing changes
    EXPECT_EQ(file.GetIndexSize(), 0u);
}

TEST_F(PackedFileTest, OpenPathsAndNames)
{
    // A plain file stands where a folder would be needed, so the folder below it cannot be
    // created.
    const fs::path blocker = m_dir / "plain";
    WriteAll(blocker, {1});
    struct Case {
        fs::path folder;
        const char* name;
        DWORD flags;
        UINT code;
    };
    // Open makes one missing folder level, "new", but not two, "none" and "deeper". One leading
    // separator before the name is accepted; a separator further in, a name of two dots and an
    // empty name are refused as a bad path.
    const Case cases[] = {
        {m_dir / "new", "\\DB0015.zdb", 3, 0},
        {blocker / "sub", "DB0001.zdb", 3, KSDB_PATH_CREATE_FAILED},
        {m_dir / "none" / "deeper", "DB0001.zdb", 3, KSDB_PATH_CREATE_FAILED},
        {m_dir, "DB0009.zdb", 2, FileCode(CFileException::fileNotFound)},
        {m_dir, "../DB0001.zdb", 3, FileCode(CFileException::badPath)},
        {m_dir, "\\..\\DB0001.zdb", 3, FileCode(CFileException::badPath)},
        {m_dir, "sub/DB0001.zdb", 3, FileCode(CFileException::badPath)},
        {m_dir, "..", 3, FileCode(CFileException::badPath)},
        {m_dir, "", 3, FileCode(CFileException::badPath)},
    };
    for (const auto& c : cases) {
        CPackedFile file(EScreenType::eText20x2);
        EXPECT_EQ(file.Open(c.folder.c_str(), c.name, c.flags), c.code) << c.folder << c.name;
        // After any failure the object must report itself as closed, so IsOpen can be relied on
        // without keeping the code.
        EXPECT_EQ(file.IsOpen(), c.code == 0);
    }
    EXPECT_TRUE(fs::exists(m_dir / "new" / "DB0015.zdb"));
    EXPECT_TRUE(fs::exists(m_dir / "new" / "DB0015.IDX"));
    // The names with two dots would have landed in the parent folder, so nothing may have appeared
    // there.
    EXPECT_FALSE(fs::exists(m_dir.parent_path() / "DB0001.zdb"));
    CString text;
    EXPECT_TRUE(KSDBGetErrCodeMessage(text, FileCode(CFileException::fileNotFound)));
    EXPECT_FALSE(text.IsEmpty());
}

// Reading never makes a file: a missing index fails the open. An index named in
// another case ("DB0001.idx", as a panel may send it back) is found.
TEST_F(PackedFileTest, ReadingFindsTheIndexWithoutRegardToCaseAndNeverMakesOne)
{
    WriteThree();
    const fs::path lower = fs::path(m_dir) / "DB0001.idx";
    // Renaming leaves the index in the folder under the lower-case extension alone, so a lookup by
    // the exact name would miss it on a file system that respects case.
    fs::rename(Idx(), lower);
    {
        CPackedFile file(EScreenType::eText20x2);
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
        EXPECT_EQ(file.GetRecordCount(), 3);
        CPackTestRec record;
        EXPECT_EQ(file.ReadRec(2, &record, nullptr, nullptr), 0u);
        EXPECT_FALSE(fs::exists(Idx()));
    }
    fs::remove(lower);
    CPackedFile file(EScreenType::eText20x2);
    EXPECT_NE(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    EXPECT_FALSE(fs::exists(Idx()));
    EXPECT_FALSE(fs::exists(lower));
}

TEST_F(PackedFileTest, IndexPathFromPackedPath)
{
    // Just the part behind the last dot of the file name is replaced. A dot in a folder name does
    // not count, so "/p.d/DB0001" gets the extension appended, and "a.b.zdb" keeps its first dot.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/DB0001.zdb", "/p/DB0001.IDX"},
        {"/p/DB0001", "/p/DB0001.IDX"},
        {"/p.d/DB0001", "/p.d/DB0001.IDX"},
        {"/p/a.b.zdb", "/p/a.b.IDX"},
    };
    for (const auto& [path, index] : cases)
        EXPECT_EQ(CPackedFile::IndexPathFor(path), index);
}

TEST_F(PackedFileTest, DamagedFilesGiveFileCodes)
{
    WriteThree();
    const Bytes good = ReadAll(Zdb());
    // Byte 4 is the low byte of the first frame's length. A length of 3 is below the 8 bytes of
    // the header, and following it would lead back into the same frame.
    Bytes badLength = good;
    badLength[4] = 3;  // first frame claims less than its own header
    // Two extra bytes behind the body together with a length of 20 keep the chain of frames
    // intact. Reading the frame fails because its record uses just 18 bytes, while the walk to
    // record 3 skips it by its length and succeeds.
    Bytes leftOver = good;  // first frame two bytes longer than its record reads
    ASSERT_EQ(leftOver[4], 18u);
    leftOver[4] = 20;
    leftOver.insert(leftOver.begin() + 18, {0x5A, 0x5A});
    struct Case {
        const char* what;
        Bytes bytes;
        UINT sequential;  // first GetNextRec
        UINT walk;        // ReadRec(3) without index
    };
    // The cut at 12 keeps the header and 4 bytes of the body; the cut at 5 does not even keep the
    // header. With the last byte missing, the first record still reads, and the error appears on
    // reaching record 3.
    const Case cases[] = {
        {"body cut", Bytes(good.begin(), good.begin() + 12), FileCode(CFileException::endOfFile),
         FileCode(CFileException::endOfFile)},
        {"header cut", Bytes(good.begin(), good.begin() + 5), FileCode(CFileException::endOfFile),
         FileCode(CFileException::endOfFile)},
        {"length below header", badLength, FileCode(CFileException::invalidFile), FileCode(CFileException::invalidFile)},
        {"last frame cut", Bytes(good.begin(), good.end() - 1), 0, FileCode(CFileException::endOfFile)},
        {"bytes left in a frame", leftOver, FileCode(CFileException::invalidFile), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Zdb(), c.bytes);
        CPackedFile file(EScreenType::eText20x2);
        // Flags 0 leave the index out, so the walk depends on the frame lengths themselves. The
        // index on disk still describes the undamaged file.
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 0), 0u);
        CPackTestRec record;
        LONG counter = 0;
        EXPECT_EQ(file.GetNextRec(counter, &record, nullptr, nullptr), c.sequential);
        // The search by number starts from the front, so it does not matter where the failed
        // sequential read stopped.
        EXPECT_EQ(file.ReadRec(3, &record, nullptr, nullptr), c.walk);
    }
    // An index entry beyond the end of a cut packed file.
    WriteAll(Zdb(), Bytes(good.begin(), good.begin() + 18));
    CPackedFile file(EScreenType::eText20x2);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    CPackTestRec record;
    // Entry 3 still points to offset 40 in a file that now ends at 18, and this is reported as the
    // end of the file.
    EXPECT_EQ(file.ReadRec(3, &record, nullptr, nullptr), FileCode(CFileException::endOfFile));
}

TEST_F(PackedFileTest, RecordExceptionsPassThrough)
{
    WriteRecords({CPackTestRec("ABC", 1)});
    {
        CPackedFile file(EScreenType::eText20x2);
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
        // The new frame has to begin behind the 18 bytes of the first one, which the byte checks
        // below rely on.
        file.SeekToEnd();
        CPackTestRec bad("P1", 5);
        bad.m_ThrowOnPack = true;
        EXPECT_THROW(file.AddRec(&bad, &Numbering::Callback, &m_numbering), CPackingException);
        EXPECT_EQ(file.GetRecordCount(), 1);  // the begun frame has no entry
    }
    const Bytes all = ReadAll(Zdb());
    // Behind the old frame stand 8 bytes of header, 4 of name, 4 of value and 1 of flag, 35 in
    // all. The exception leaves these bytes in the file.
    ASSERT_EQ(all.size(), 18u + 8u + 4u + 4u + 1u);
    // The header has its number, 2, but a length of 0, since the length is known only after the
    // record has been packed.
    EXPECT_EQ(Bytes(all.begin() + 18, all.begin() + 26), (Bytes{2, 0, 0, 0, 0, 0, 0, 0}));

    CPackedFile file(EScreenType::eText20x2);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    CPackTestRec record;
    record.m_ThrowOnUnPack = true;
    LONG counter = 0;
    EXPECT_THROW(file.GetNextRec(counter, &record, nullptr, nullptr), CPackingException);
    // The counter moves on only after a successful read, so the caller's count does not include
    // the record that threw.
    EXPECT_EQ(counter, 0);
    // ReadRec has to restore the position even when the record throws, so that a sequential read
    // can go on from where it was.
    const ULONGLONG before = file.GetPosition();
    EXPECT_THROW(file.ReadRec(1, &record, nullptr, nullptr), CPackingException);
    EXPECT_EQ(file.GetPosition(), before);
}

TEST_F(PackedFileTest, RecordsThatCannotBeFramed)
{
    CPackedFile file(EScreenType::eText20x2);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 3), 0u);
    CPackTestRec silent("S");
    silent.m_Silent = true;  // never announces itself: its bytes are taken back
    EXPECT_EQ(file.AddRec(&silent, nullptr, nullptr), FileCode(CFileException::invalidFile));
    EXPECT_EQ(file.GetLength(), 0u);
    CPackTestRec unnumbered("U");  // no callback, so number 0: framed, not indexed
    EXPECT_EQ(file.AddRec(&unnumbered, nullptr, nullptr), FileCode(CFileException::badSeek));
    // The unnumbered frame stays in the file: 8 of header, 3 of name, 4 of value and 1 of flag.
    // The code tells the caller that no index entry exists for it.
    EXPECT_EQ(file.GetLength(), 16u);
    EXPECT_EQ(file.GetIndexSize(), 0u);
}

// ------------------------------------------------------------ primitives

TEST(PackPrimitivesTest, PackedStringBytes)
{
    struct Case {
        std::string text;
        WORD count;
    };
    // The count is a WORD, so 70000 characters are cut to 65535 without an error, and the count
    // matches what is written. Unlike byte blocks, strings have no long form, so FF FF is an
    // ordinary length here.
    const Case cases[] = {{"", 0}, {"ABC", 3}, {std::string(65535, 'x'), 65535}, {std::string(70000, 'y'), 65535}};
    for (const auto& c : cases) {
        CMemFile file;
        PackString(file, CString(c.text.c_str()));
        const Bytes bytes = MemBytes(file);
        ASSERT_EQ(bytes.size(), 2u + c.count);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.count);
        EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end()), c.text.substr(0, c.count));
    }
    // The count covers four bytes, but zero bytes are dropped while reading, so the result has two
    // characters and the B behind the first zero is kept.
    Bytes withZero = {4, 0, 'A', 0, 'B', 0};
    CMemFile in(withZero.data(), static_cast<UINT>(withZero.size()));
    EXPECT_EQ(UnPackString(in), "AB");
    Bytes shortText = {4, 0, 'A'};
    CMemFile cut(shortText.data(), static_cast<UINT>(shortText.size()));
    // The exception is thrown as a pointer that the catcher has to delete. The inner handler does
    // so and throws an int in its place, which EXPECT_THROW can match by type without a leak.
    EXPECT_THROW(
        try { UnPackString(cut); } catch (CFileException* e) {
            e->Delete();
            throw 1;
        },
        int);
}

TEST(PackPrimitivesTest, LongByteBlockCounts)
{
    struct Case {
        DWORD length;
        Bytes count;
    };
    // 70000 is 0x00011170, stored as 70 11 01 00 behind the marker FF FF. 65535 takes the long
    // form as well, because as a WORD it could not be told from the marker.
    const Case cases[] = {
        {0, {0, 0}},
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0}},
    };
    for (const auto& c : cases) {
        const Bytes data(c.length, 0x5A);
        CMemFile file;
        PackBytes(file, data.data(), c.length);
        const Bytes bytes = MemBytes(file);
        ASSERT_EQ(bytes.size(), c.count.size() + c.length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.count.size())), c.count);
        // Packing leaves the position behind the block, so the file is rewound before the same
        // bytes are read.
        file.SeekToBegin();
        CByteArray back;
        UnPackBytes(file, back);
        EXPECT_EQ(static_cast<DWORD>(back.GetSize()), c.length);
    }
    // A count beyond the data is a damaged block, not a huge allocation.
    Bytes damaged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1};
    // The count claims 0x7FFFFFFF bytes while a single one follows, so it has to be compared with
    // what is left in the file.
    CMemFile in(damaged.data(), static_cast<UINT>(damaged.size()));
    CByteArray back;
    EXPECT_THROW(
        try { UnPackBytes(in, back); } catch (CFileException* e) {
            const int cause = e->m_cause;
            e->Delete();
            throw cause;
        },
        int);
}

TEST(PackPrimitivesTest, ReferenceBytesAndUnresolvedText)
{
    struct Case {
        SRecID::EType type;
        DWORD id;
        const char* text;
    };
    // The text is the id padded to ten digits and the type padded to five. The largest DWORD fills
    // all ten digits, so the two parts keep their width.
    const Case cases[] = {
        {SRecID::ePoint, 7, "000000000700000"},
        {SRecID::eScript, 12, "000000001200006"},
        {SRecID::eHelperScript, 4294967295u, "429496729500015"},
    };
    for (const auto& c : cases) {
        const Bytes bytes = {static_cast<BYTE>(c.type), 0, static_cast<BYTE>(c.id), static_cast<BYTE>(c.id >> 8),
                             static_cast<BYTE>(c.id >> 16), static_cast<BYTE>(c.id >> 24)};
        Bytes copy = bytes;
        CMemFile in(copy.data(), static_cast<UINT>(copy.size()));
        CString name = "before";
        // Without a callback the call still succeeds and replaces the old name with the digits. An
        // unresolved name is a failure only when a callback was there to ask.
        EXPECT_TRUE(UnPackRecID(name, IDS_TAG_NAME, nullptr, in, nullptr, nullptr));
        EXPECT_EQ(name, c.text);

        CMemFile out;  // without a callback the id is 0
        PackRecID("Pump1", IDS_TAG_NAME, c.type, nullptr, out, nullptr, nullptr);
        EXPECT_EQ(MemBytes(out), (Bytes{static_cast<BYTE>(c.type), 0, 0, 0, 0, 0}));
    }
}

TEST(PackPrimitivesTest, CallbackSeesCaptionKeysAndResolves)
{
    struct Seen {
        CString caption;
        std::vector<std::string> keys;
        bool resolve = true;
    } seen;
    auto callback = [](CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->caption = caption;
        s->keys.clear();
        // The keys are copied before the callback adds its answer, so on reading the list recorded
        // here shows what was asked and stays empty.
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            s->keys.push_back(keys.GetNext(pos).GetString());
        // An empty list marks the reading direction. The percent signs in this name and in
        // "Tank%d" would be altered if a name were ever used as a format string.
        if (keys.IsEmpty() && s->resolve)
            keys.AddTail("Valve%s");
        id.m_Id = 0x01020304;
        id.m_Type = SRecID::eImage;
    };
    CPackTestRec owner("Screen1");
    owner.m_PanelName = "Panel1";
    CMemFile file;
    PackRecID("Tank%d", IDS_TAG_NAME, SRecID::ePoint, &owner, file, callback, &seen);
    // The callback may change the type as well as the id: a point was asked for, but the file
    // holds type 10, the image type set by the callback, and then the id with its low byte first.
    EXPECT_EQ(MemBytes(file), (Bytes{10, 0, 4, 3, 2, 1}));
    EXPECT_EQ(seen.keys, (std::vector<std::string>{"Tank%d", "Panel1"}));
    CString caption;
    StorvikLoadString(IDS_TAG_NAME, caption);
    EXPECT_EQ(seen.caption, caption);

    for (bool resolve : {true, false}) {
        seen.resolve = resolve;
        file.SeekToBegin();
        CString name = "old";
        EXPECT_EQ(UnPackRecID(name, IDS_TAG_NAME, &owner, file, callback, &seen), resolve);
        // With a callback that gives no name, the call returns false and leaves "old" in place, so
        // the caller has to look at the result and not at the text.
        EXPECT_EQ(name, resolve ? "Valve%s" : "old");
        EXPECT_TRUE(seen.keys.empty());
    }
}

}  // namespace

TEST_F(PackedFileTest, RepackingTruncatesTheIndex)
{
    WriteThree();
    // X and Y are meant to become 1 and 2. With the old numbering they would get 4 and 5, and the
    // index would be longer than before.
    m_numbering = {};
    WriteRecords({CPackTestRec("X", 7), CPackTestRec("Y", 8)});
    EXPECT_EQ(fs::file_size(Idx()), 16u);
    CPackedFile file(EScreenType::eText20x2);
    ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    EXPECT_EQ(file.GetRecordCount(), 2);
    CPackTestRec record;
    // Record 3 existed before the repacking. An index that was merely overwritten from the front
    // would still hold its entry and point into the new file.
    EXPECT_EQ(file.ReadRec(3, &record, nullptr, nullptr), KSDB_NO_RECORD);
    ASSERT_EQ(file.ReadRec(2, &record, nullptr, nullptr), 0u);
    EXPECT_EQ(record.m_TagName, "Y");
}

TEST_F(PackedFileTest, FilesThatAreNotOpenGiveCodes)
{
    WriteThree();
    CPackedFile holder(EScreenType::eText20x2);  // holds DB0001.zdb exclusively
    ASSERT_EQ(holder.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
    struct Case {
        const char* what;
        const char* name;  // nullptr: never opened
        UINT openCode;
    };
    const Case cases[] = {
        {"never opened", nullptr, 0},
        {"missing file", "DB0009.zdb", FileCode(CFileException::fileNotFound)},
        {"sharing violation", "DB0001.zdb", FileCode(CFileException::sharingViolation)},
    };
    const UINT notOpen = FileCode(CFileException::invalidFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPackedFile file(EScreenType::eText20x2);
        if (c.name) {
            // The loop goes on with the object after the failed open, because its later calls are
            // what is being tested.
            ASSERT_EQ(file.Open(m_dir.c_str(), c.name, 2), c.openCode);
        }
        CPackTestRec record("Z", 1);
        LONG counter = 0;
        EXPECT_EQ(file.ReadRec(1, &record, nullptr, nullptr), notOpen);
        EXPECT_EQ(file.GetNextRec(counter, &record, nullptr, nullptr), notOpen);
        EXPECT_EQ(file.AddRec(&record, &Numbering::Callback, &m_numbering), notOpen);
        EXPECT_EQ(file.RemoveLast(), notOpen);
        // The count tells the two states apart: -1 for an object without an index, and 0 after an
        // open that asked for one and failed.
        EXPECT_EQ(file.GetRecordCount(), c.name ? 0 : -1);
        // Closing a file that is not open is no error, so a caller can close without checking
        // first.
        EXPECT_EQ(file.CloseFile(), 0u);
        EXPECT_EQ(counter, 0);
    }
}

namespace {

// While a file is written, its length, position and index size are what the
// files on disk say, whatever reads and removals come between the records.
TEST_F(PackedFileTest, SizesWhileWritingAgreeWithTheFiles)
{
    // "+name" adds a record, "-" removes the last one, "?n" reads record n.
    const std::vector<std::vector<std::string>> cases = {
        {"+A", "+BB", "+CCC"},
        {"+A", "+BB", "-", "+CCC", "+DDDD"},
        {"+A", "?1", "+BB", "?2", "?1", "+CCC"},
        {"+A", "-", "-", "+BB"},
        {"+A", "+BB", "-", "?1", "-", "+CCC", "+DDDD", "-", "?1", "+EE"},
    };
    for (const auto& steps : cases) {
        SCOPED_TRACE(testing::PrintToString(steps));
        // Numbers start again at 1 with each case, because Open with flags 3 also starts an empty
        // file and index.
        Numbering numbering;
        CPackedFile file(EScreenType::eText20x4Keypad);
        ASSERT_EQ(file.Open(m_dir.c_str(), "DB0001.zdb", 3), 0u);
        // This is the expected content: record i + 1 of the file must have the name kept[i], which
        // the second half checks after closing.
        std::vector<std::string> kept;
        for (const std::string& step : steps) {
            if (step[0] == '+') {
                CPackTestRec record(step.c_str() + 1, static_cast<DWORD>(kept.size()));
                ASSERT_EQ(file.AddRec(&record, &Numbering::Callback, &numbering), 0u);
                kept.push_back(step.substr(1));
            } else if (step[0] == '-') {
                EXPECT_EQ(file.RemoveLast(), 0u);
                // A removal from an empty file is accepted and changes nothing, so the expected
                // list must not be popped either.
                if (!kept.empty()) {
                    // The freed number has to be given out again. In the second case BB had number
                    // 2; with its name erased CCC becomes 2, while otherwise it would get 3 and
                    // leave a gap in the index.
                    numbering.ids.erase(kept.back());
                    kept.pop_back();
                }
            } else {
                CPackTestRec read;
                // A read between two additions must bring the position back to the end, or the
                // next frame would be written over existing ones.
                ASSERT_EQ(file.ReadRec(static_cast<DWORD>(std::stoul(step.substr(1))), &read, nullptr, nullptr), 0u);
            }
            // The sizes are compared after every step with the file still open, so bytes held back
            // in a buffer would show as a difference at the step that caused it.
            EXPECT_EQ(file.GetLength(), fs::file_size(Zdb())) << step;
            EXPECT_EQ(file.GetPosition(), fs::file_size(Zdb())) << step;
            EXPECT_EQ(file.GetIndexSize(), fs::file_size(Idx())) << step;
        }
        ASSERT_EQ(file.CloseFile(), 0u);

        CPackedFile back(EScreenType::eText20x4Keypad);
        ASSERT_EQ(back.Open(m_dir.c_str(), "DB0001.zdb", 2), 0u);
        // The count is asserted before the loop, since a surplus entry at the end would go
        // unnoticed by the reads below.
        ASSERT_EQ(back.GetRecordCount(), static_cast<LONG>(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i) {
            CPackTestRec read;
            ASSERT_EQ(back.ReadRec(static_cast<DWORD>(i + 1), &read, nullptr, nullptr), 0u);
            EXPECT_EQ(read.m_TagName, kept[i].c_str());
        }
    }
}

}  // namespace
