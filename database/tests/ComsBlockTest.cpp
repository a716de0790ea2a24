// Communication blocks: unit counts per table unit and data type, the granularity
// cut, the packed block and item block, a point set up through a registered driver,
// and the block record's archive.
#include "DbFixture.h"
#include "records/ComsBlock.h"
#include "records/KSEvent.h"
#include "protocolinfo/ProtocolInfo.h"
#include "protocolinfo/TableDefinition.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace screentest;

// An element of the class library's collections that counts its living copies, so
// that a test sees every one that a read made and nobody freed.
class CBlockCountedElement : public CObject {
    DECLARE_SERIAL(CBlockCountedElement)
public:
    // A read creates its elements through this constructor, so they are counted exactly like those
    // a test makes itself.
    CBlockCountedElement() { ++s_live; }
    explicit CBlockCountedElement(DWORD value) : m_value(value) { ++s_live; }
    ~CBlockCountedElement() override { --s_live; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    DWORD m_value = 0;
    static int s_live;
};
// The macro registers the class by name and schema number, which lets an archive create the right
// elements from the class it finds stored.
IMPLEMENT_SERIAL(CBlockCountedElement, CObject, 1)
int CBlockCountedElement::s_live = 0;

namespace {

using Unit = ProtocolBaseUnit;
using Type = CKSPointRec::eData;

// The result is a raw pointer. Tests hand it to a block and do not free it afterwards, except
// where the block refuses it and it stays with the caller. Device 2 and port 1 are the same for
// each point and show up again in the packed header expected further down.
CPointInfo* Info(DWORD id, DWORD offset, Type type, Unit unit, DWORD textLength = 0)
{
    auto* info = new CPointInfo;
    info->m_dwId = id;
    info->m_dwOffset = offset;
    info->m_eDataType = type;
    info->m_eBaseUnit = unit;
    info->m_dwStringLength = textLength;
    info->m_dwDeviceNum = 2;
    info->m_dwPortNum = 1;
    return info;
}

TEST(ComsBlock, UnitsOfOneValue)
{
    // The count is the value's bits divided by the unit's bits, rounded up: 32 bits on words give
    // 2, a float on nibbles gives 32 / 4 = 8, and a single bit or 16 bits on a wider unit still
    // take 1 whole unit.
    struct Case {
        Type type;
        Unit unit;
        DWORD units;
    } const cases[] = {
        {CKSPointRec::e32Signed, Unit::Word, 2},  {CKSPointRec::eBit, Unit::Word, 1},
        {CKSPointRec::e16Signed, Unit::Byte, 2},  {CKSPointRec::e16Unsigned, Unit::LongWord, 1},
        {CKSPointRec::eFloat, Unit::Nibble, 8},   {CKSPointRec::e8Unsigned, Unit::Bit, 8},
    };
    for (const auto& c : cases) {
        CKSComsBlockRec block;
        ASSERT_TRUE(block.AddPoint(Info(1, 0, c.type, c.unit)));
        EXPECT_EQ(block.GetNumOfUnits(), c.units) << c.type << " on " << static_cast<int>(c.unit);
    }
}

TEST(ComsBlock, TextPointsSetTheCount)
{
    // Plain text takes 8 bits a character on a bit table but one whole unit a character on words:
    // 10 characters give 80 and 10. Packed text puts two characters in a word, and 5 of them count
    // as 2, rounded down; on packed bits they count as 5 * 8 = 40.
    struct Case {
        Type type;
        Unit unit;
        DWORD length;
        DWORD units;
    } const cases[] = {
        {CKSPointRec::eText, Unit::Bit, 10, 80},
        {CKSPointRec::eText, Unit::Word, 10, 10},
        {CKSPointRec::ePackedText, Unit::Word, 5, 2},
        {CKSPointRec::ePackedText, Unit::PackedBit, 5, 40},
    };
    for (const auto& c : cases) {
        CKSComsBlockRec block;
        // The point starts at offset 3, yet the expected counts are those of the text alone.
        ASSERT_TRUE(block.AddPoint(Info(1, 3, c.type, c.unit, c.length)));
        EXPECT_EQ(block.GetNumOfUnits(), c.units);
    }
}

TEST(ComsBlock, SameIdIsRefused)
{
    CKSComsBlockRec block;
    ASSERT_TRUE(block.AddPoint(Info(7, 0, CKSPointRec::e16Signed, Unit::Word)));
    // The id decides, not the offset: 7 is already in the block, so a point at offset 9 is refused
    // as well. The unique_ptr keeps ownership here because the block does not take a refused
    // point.
    std::unique_ptr<CPointInfo> again(Info(7, 9, CKSPointRec::e16Signed, Unit::Word));
    EXPECT_FALSE(block.AddPoint(again.get()));
    EXPECT_EQ(block.GetPointCount(), 1);
    EXPECT_EQ(block.GetNumOfUnits(), 1u);
}

TEST(ComsBlock, GranularityCut)
{
    // The points cover units 0, 5 and 6 to 7, which leaves 4 unused units between the first two. A
    // granularity of 4 bridges that gap, so all three stay and the block spans 8 units; with 3 the
    // block is cut at the gap and keeps 1 point of 1 unit.
    struct Case {
        WORD granularity;
        int kept;
        DWORD units;
    } const cases[] = {{4, 3, 8}, {3, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.granularity);
        CKSComsBlockRec block;
        block.AddPoint(Info(1, 0, CKSPointRec::e16Signed, Unit::Word));
        block.AddPoint(Info(2, 5, CKSPointRec::e16Signed, Unit::Word));
        block.AddPoint(Info(3, 6, CKSPointRec::e32Signed, Unit::Word));
        CPointInfoList remaining;
        // The list already holds a point, so the test also sees where the cut ones go in relation
        // to it.
        remaining.AddTail(Info(9, 40, CKSPointRec::eBit, Unit::Word));
        block.AdjustAccordingToGranularity(c.granularity, remaining);
        EXPECT_EQ(block.GetPointCount(), c.kept);
        EXPECT_EQ(block.GetNumOfUnits(), c.units);
        if (c.kept == 3)
            continue;
        ASSERT_EQ(remaining.GetCount(), 3);
        std::vector<std::pair<DWORD, DWORD>> moved;
        for (POSITION pos = remaining.GetHeadPosition(); pos;) {
            const CPointInfo* info = remaining.GetNext(pos);
            moved.emplace_back(info->m_dwId, info->m_dwOffset);
        }
        // The cut points go in front of the waiting one and keep their order. Their offsets are
        // counted anew from the first of them, so 5 and 6 become 0 and 1, while point 9 was never
        // in the block and keeps 40.
        EXPECT_EQ(moved, (std::vector<std::pair<DWORD, DWORD>>{{2, 0}, {3, 1}, {9, 40}}));
        // A point cut off can come back: the block forgot it.
        EXPECT_TRUE(block.AddPoint(remaining.RemoveHead()));
    }
}

TEST(ComsBlock, PackedBlockOfThreePoints)
{
    // The id is a static member shared by all blocks, so it is set before packing; the resolver is
    // expected to receive this 12.
    CKSComsBlockRec::m_Id = 12;
    // The lambda takes the base class, so the plain block and the item block below get the same
    // three points and their bytes can be compared.
    auto fill = [](CKSComsBlockRec& block) {
        block.AddPoint(Info(1, 0, CKSPointRec::e16Signed, Unit::Word));
        block.AddPoint(Info(2, 1, CKSPointRec::eFloat, Unit::Word));
        block.AddPoint(Info(3, 3, CKSPointRec::eBit, Unit::Word));
    };
    CKSComsBlockRec block;
    fill(block);
    // After the two leading bytes come 16 header bytes: the unit, device 2, port 1, 4 units and 3
    // points. The 4 units are one word, two for the float at offset 1, and one for the bit at
    // offset 3. Each point then adds 10 bytes, its id, type and offset, so 16 + 3 * 10 = 46.
    Bytes expected{0, 0};
    AppendWord(expected, static_cast<WORD>(Unit::Word));
    AppendDword(expected, 2);
    AppendWord(expected, 1);
    AppendDword(expected, 4);
    AppendDword(expected, 3);
    for (auto [id, type, offset] : {std::tuple{1u, 2, 0u}, {2u, 5, 1u}, {3u, 0, 3u}}) {
        AppendDword(expected, id);
        AppendWord(expected, static_cast<WORD>(type));
        AppendDword(expected, offset);
    }
    ASSERT_EQ(expected.size(), 2u + 46u);
    Resolver resolver;
    EXPECT_EQ(PackRecord(block, &Resolver::Callback, &resolver, SRecID::eScreen), expected);
    ASSERT_EQ(resolver.calls.size(), 1u);
    EXPECT_EQ(resolver.calls[0].type, SRecID::eComsBlock) << "only 5 and 7 stay";
    EXPECT_EQ(resolver.calls[0].id, 12u);
    EXPECT_TRUE(resolver.calls[0].nullCaption);

    CKSItemBlock item;
    // The type set here governs what is asked for: the item block resolves itself as eScriptBlock
    // and then the script under its keys, although eComsBlock is passed to PackRecord.
    item.m_Type = SRecID::eScript;
    fill(item);
    // The key list is static as well, so whatever an earlier user left in it would otherwise end
    // up in front of the two keys expected below.
    CKSItemBlock::m_Keys.RemoveAll();
    CKSItemBlock::m_Keys.AddTail("Startup");
    CKSItemBlock::m_Keys.AddTail("Line 1");
    // The resolver collects its calls, so those of the plain block are dropped before the item
    // block's are counted.
    resolver.calls.clear();
    // An item block packs to the same bytes as the plain block with one more dword at the end.
    Bytes itemBytes = expected;
    AppendDword(itemBytes, 1);
    EXPECT_EQ(PackRecord(item, &Resolver::Callback, &resolver, SRecID::eComsBlock), itemBytes);
    ASSERT_EQ(resolver.calls.size(), 2u);
    EXPECT_EQ(resolver.calls[0].type, SRecID::eScriptBlock);
    EXPECT_EQ(resolver.calls[1].type, SRecID::eScript);
    EXPECT_EQ(resolver.calls[1].keys, (std::vector<std::string>{"Startup", "Line 1"}));
}

TEST(ComsBlock, BlocksCountInTheUnitsOfEachDriversTable)
{
    // The same 32 bit value is counted on three tables. The driver picks the table from the
    // address, and the table brings the unit: a double word holds the value in 1, words need 2,
    // and packed bits need 32.
    struct Case {
        const char* dll;
        int model;
        const char* address;
        const char* table;
        Unit unit;
        DWORD unitsOf32Bits;
    } const cases[] = {
        {"Ossaret.dll", 1, "F42", "F Table", Unit::DoubleWord, 1},
        {"Corran.dll", 1, "D0010", "D Table", Unit::Word, 2},
        {"Corran.dll", 1, "M0010", "M Table", Unit::PackedBit, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CString name(c.dll);
        // The object comes from CreateProtocolInfo and is released by DeleteProtocolInfo, not by a
        // plain delete, so the pointer carries that function as its deleter.
        std::unique_ptr<CProtocolInfo, void (*)(CProtocolInfo*)> driver(CProtocolInfo::CreateProtocolInfo(&name),
                                                                       &DeleteProtocolInfo);
        ASSERT_NE(driver, nullptr);
        CKSPointRec point;
        point.m_Address = c.address;
        point.m_DataType = CKSPointRec::e32Signed;
        point.m_ModelIndex = c.model;
        // This one is allocated because it goes into the block afterwards; the point set up on the
        // stack in the next test is never added to one.
        auto* info = new CPointInfo;
        ASSERT_TRUE(info->Setup(&point, driver.get(), 1));
        EXPECT_EQ(info->m_csTable, c.table);
        EXPECT_EQ(info->m_eBaseUnit, c.unit);
        CKSComsBlockRec block;
        ASSERT_TRUE(block.AddPoint(info));
        EXPECT_EQ(block.GetNumOfUnits(), c.unitsOf32Bits);
    }
}

TEST(ComsBlock, PointSetUpThroughItsDriver)
{
    CString name("Ossaret.dll");
    std::unique_ptr<CProtocolInfo, void (*)(CProtocolInfo*)> driver(CProtocolInfo::CreateProtocolInfo(&name),
                                                                   &DeleteProtocolInfo);
    ASSERT_NE(driver, nullptr);
    CKSPointRec point;
    point.m_Address = "F42";
    point.m_DataType = CKSPointRec::e32Unsigned;
    point.m_ModelIndex = 1;
    point.m_DeviceNum = 3;
    point.m_PortNum = 2;
    CPointInfo info;
    // The third argument becomes the point's id, while port, table, location and unit come from
    // the point record and its driver.
    ASSERT_TRUE(info.Setup(&point, driver.get(), 77));
    EXPECT_EQ(info.m_csTable, "F Table");
    EXPECT_EQ(info.m_dwRawLocation, 42u);
    EXPECT_EQ(info.m_eBaseUnit, Unit::DoubleWord);
    EXPECT_EQ(info.m_dwPortNum, 2u);
    EXPECT_EQ(info.m_dwId, 77u);

    // For the same 32 bit type the driver takes F42 but not its neighbour F43, and Setup passes
    // that on as false. A null driver gives false too.
    point.m_Address = "F43";
    CPointInfo refused;
    EXPECT_FALSE(refused.Setup(&point, driver.get(), 1));
    EXPECT_FALSE(refused.Setup(&point, nullptr, 1));

    // The address goes back to F42, and the block gets a new object instead of the one on the
    // stack.
    auto* first = new CPointInfo;
    point.m_Address = "F42";
    first->Setup(&point, driver.get(), 1);
    CKSComsBlockRec block;
    block.AddPoint(first);
    const Bytes bytes = PackRecord(block);
    // The packed block begins with the driver's form of the address, in which 42 is the last of
    // four bytes; the blocks filled by hand above start with zeros there.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{2, 0, 0, 42})) << "the driver's compressed address";
}

TEST(ComsBlock, BlockRecordArchivesItsObjectBothWays)
{
    CKSEvent stored;
    stored.m_Actions.Add(new CAction(CAction::eLogEvent, "kept"));
    CKSBlockRec record("Block", &stored);
    const Bytes bytes = SerializeObject(record);

    // A fresh record reads the object with its class and attaches it.
    CKSBlockRec fresh;
    LoadSerialized(bytes, fresh);
    EXPECT_EQ(fresh.m_TagName, "Block");
    // Detach gives the object up to the caller, who then has to free what the read created.
    std::unique_ptr<CObject> read(fresh.Detach());
    auto* event = dynamic_cast<CKSEvent*>(read.get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_Actions[0]->m_Name, "kept");

    // A record holding an empty object of the stored class fills that object.
    CKSEvent target;
    // This record still points at target when both go out of scope, so a block record must not
    // delete the object attached to it.
    CKSBlockRec prepared(nullptr, &target);
    LoadSerialized(bytes, prepared);
    // The same address shows that the read filled the caller's object and did not put a new one in
    // its place.
    EXPECT_EQ(prepared.GetObject(), &target);
    ASSERT_EQ(target.m_Actions.GetSize(), 1);

    // No object: the null reference, read back as none.
    CKSBlockRec empty("Empty", nullptr);
    CKSBlockRec emptyBack;
    LoadSerialized(SerializeObject(empty), emptyBack);
    EXPECT_EQ(emptyBack.GetObject(), nullptr);

    // Attach renames the record and returns the object it held before, so the caller does not lose
    // it; after attaching null there is nothing left to detach.
    EXPECT_EQ(record.Attach("Renamed", nullptr), &stored);
    EXPECT_EQ(record.m_TagName, "Renamed");
    EXPECT_EQ(record.Detach(), nullptr);
}

// A block holds no record: a block in a block could nest without end. Storing one
// is refused, and an archive that holds one anyway is damaged.
TEST(ComsBlock, BlockRecordRefusesARecordInside)
{
    CKSEvent event;
    CKSBlockRec inner("Inner", &event);
    CKSBlockRec outer("Outer", &inner);
    EXPECT_EQ(ErrorOf([&] { SerializeObject(outer); }), "archive");

    // The same bytes written past the check, as a damaged file could hold them.
    CMemFile file;
    {
        // The archive lives in its own scope because closing it flushes its buffer; the file's
        // bytes are read only after that.
        CArchive ar(&file, CArchive::store);
        // Naming the base class skips the block record's own Serialize and the check in it. The
        // object then follows as an ordinary reference, so the read has to detect the record by
        // itself.
        outer.CKSRecord::Serialize(ar);
        ar << static_cast<const CObject*>(&inner);
    }
    CKSBlockRec back;
    EXPECT_EQ(ErrorOf([&] { LoadSerialized(FileBytes(file), back); }), "archive");
    // A refused object must not stay attached, or the caller would be handed half of a failed
    // read.
    EXPECT_EQ(back.GetObject(), nullptr);
}

// Nested collections, `levels` deep; the caller frees them with FreeNested.
CObArray* Nested(int levels)
{
    // The outermost array counts as the first level, so the loop adds levels - 1 more: 3 gives an
    // array in an array in an array, the innermost empty.
    auto* top = new CObArray;
    CObArray* at = top;
    for (int i = 1; i < levels; ++i) {
        auto* inner = new CObArray;
        at->Add(inner);
        at = inner;
    }
    return top;
}

int FreeNested(CObject* object)
{
    int levels = 0;
    // The walk follows only the first element, which is enough for the chains Nested builds. The
    // child is fetched before its array is deleted, and an empty array or an object of another
    // kind ends the loop. The count tells a test how deep a chain came back.
    while (auto* array = dynamic_cast<CObArray*>(object)) {
        object = array->GetSize() ? array->GetAt(0) : nullptr;
        delete array;
        ++levels;
    }
    return levels;
}

// Frees a collection tree of the class library and its elements, as a block's user does.
void FreeTree(CObject* object)
{
    // The collections do not delete what they point to, so the elements go first and the container
    // last. A null matches neither cast and is harmless to delete.
    if (auto* array = dynamic_cast<CObArray*>(object)) {
        for (INT_PTR i = 0; i < array->GetSize(); ++i)
            FreeTree(array->GetAt(i));
    } else if (auto* list = dynamic_cast<CObList*>(object)) {
        // GetNext moves the position on before the element is freed, and the list's own nodes stay
        // intact until the list is deleted.
        for (POSITION pos = list->GetHeadPosition(); pos;)
            FreeTree(list->GetNext(pos));
    }
    delete object;
}

// Three counted elements in an array, the last in a list inside it.
CObArray* CountedTree()
{
    // The array has three entries, two elements and a list, and the third counted element sits
    // inside that list. Entries and living elements are therefore both 3, though they count
    // different things.
    auto* top = new CObArray;
    top->Add(new CBlockCountedElement(1));
    top->Add(new CBlockCountedElement(2));
    auto* inner = new CObList;
    inner->AddTail(new CBlockCountedElement(3));
    top->Add(inner);
    return top;
}

// What a block's read makes and does not hand over is freed: the copy whose state
// an attached array took, and everything of a blob cut short, at every cut.
TEST(ComsBlock, BlockRecordReadLeavesNoElementBehind)
{
    // The counter is static, so each count below is meaningful only from a known start.
    CBlockCountedElement::s_live = 0;
    Bytes bytes;
    {
        CKSBlockRec stored("Counted", CountedTree());
        bytes = SerializeObject(stored);
        // The originals are freed before the first read, so from here on each living element was
        // made by a read.
        FreeTree(stored.Detach());
    }
    ASSERT_EQ(CBlockCountedElement::s_live, 0);

    // An attached array takes the stored elements; the read's own copies go.
    {
        CObArray target;
        CKSBlockRec prepared(nullptr, &target);
        LoadSerialized(bytes, prepared);
        ASSERT_EQ(target.GetSize(), 3);
        EXPECT_EQ(CBlockCountedElement::s_live, 3) << "the attached array's three and no copy";
        EXPECT_EQ(static_cast<CBlockCountedElement*>(target.GetAt(1))->m_value, 2u);
        // Only the entries are freed one by one: target itself lives on the stack and must not
        // reach the delete in FreeTree.
        for (INT_PTR i = 0; i < target.GetSize(); ++i)
            FreeTree(target.GetAt(i));
    }
    EXPECT_EQ(CBlockCountedElement::s_live, 0);

    // A fresh record hands everything over.
    {
        CKSBlockRec fresh;
        LoadSerialized(bytes, fresh);
        EXPECT_EQ(CBlockCountedElement::s_live, 3);
        FreeTree(fresh.Detach());
    }
    EXPECT_EQ(CBlockCountedElement::s_live, 0);

    // A blob cut short anywhere in its object: nothing made is left behind, for a
    // fresh record and for an attached array alike.
    CKSBlockRec none("Counted");
    // A record of the same name without an object has the same bytes up to the object, followed by
    // the two bytes of the null tag. Its size less 2 is therefore where the object begins in the
    // full bytes; another name would shift that place.
    const size_t objectStart = SerializeObject(none).size() - 2;  // the null tag's place
    // The first cut leaves nothing of the object and the last one lacks a single byte. The full
    // length is left out because it would read successfully.
    for (size_t cut = objectStart; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CKSBlockRec fresh;
        EXPECT_EQ(ErrorOf([&] { LoadSerialized(shorter, fresh); }), "archive");
        EXPECT_EQ(fresh.GetObject(), nullptr);
        CObArray target;
        CKSBlockRec prepared(nullptr, &target);
        EXPECT_EQ(ErrorOf([&] { LoadSerialized(shorter, prepared); }), "archive");
        // The attached array must stay empty after a failure, not hold the elements read before
        // the cut.
        EXPECT_EQ(target.GetSize(), 0);
        EXPECT_EQ(CBlockCountedElement::s_live, 0);
    }
}

class BlockRecordTest : public DbTest {};

// Which objects a block holds is left to the database's users: any serialisable
// object reads back, through a single read and a list read alike.
TEST_F(BlockRecordTest, AnySerialisableObjectReadsBack)
{
    auto texts = std::make_unique<CStringArray>();
    texts->Add("first");
    texts->Add("second");
    auto numbers = std::make_unique<CDWordArray>();
    numbers->Add(7);
    auto event = std::make_unique<CKSEvent>();
    event->m_Actions.Add(new CAction(CAction::eLogEvent, "kept"));
    // The objects belong to the unique_ptrs above and the cases only borrow them. Each show
    // function turns an object into text and answers "?" for null or another class, so a wrong
    // result differs from the original's text.
    struct SCase {
        const char* name;
        CObject* object;
        std::function<std::string(const CObject*)> show;
    };
    const std::vector<SCase> cases = {
        {"Texts", texts.get(),
         [](const CObject* o) {
             const auto* a = dynamic_cast<const CStringArray*>(o);
             return a && a->GetSize() == 2 ? std::string(a->GetAt(0)) + "," + a->GetAt(1).GetString() : "?";
         }},
        {"Numbers", numbers.get(),
         [](const CObject* o) {
             const auto* a = dynamic_cast<const CDWordArray*>(o);
             return a && a->GetSize() == 1 ? std::to_string(a->GetAt(0)) : "?";
         }},
        {"Event", event.get(),
         [](const CObject* o) {
             const auto* e = dynamic_cast<const CKSEvent*>(o);
             return e && e->m_Actions.GetSize() == 1 ? std::string(e->m_Actions[0]->m_Name) : "?";
         }},
    };
    for (const SCase& c : cases) {
        CKSBlockRec block(c.name, c.object);
        ASSERT_EQ(KSDBWriteRecord(m_db, &block), KSDB_OK) << c.name;
    }
    Reopen();
    for (const SCase& c : cases) {
        // The name is the key for the read; the object itself is created from the class stored in
        // the blob.
        CKSBlockRec back(c.name);
        ASSERT_EQ(KSDBReadRecord(m_db, &back), KSDB_OK) << c.name;
        std::unique_ptr<CObject> read(back.Detach());
        EXPECT_EQ(c.show(read.get()), c.show(c.object)) << c.name;
    }
    OwnedRecords all;
    ASSERT_EQ(KSDBReadRecords(m_db, all.list, RUNTIME_CLASS(CKSBlockRec), nullptr, "TagName", nullptr, nullptr),
              KSDB_OK);
    ASSERT_EQ(all.list.GetCount(), 3);
    for (POSITION pos = all.list.GetHeadPosition(); pos;) {
        auto* block = static_cast<CKSBlockRec*>(all.list.GetNext(pos));
        // The list's records do not free their objects, so each one is detached and owned here.
        std::unique_ptr<CObject> read(block->Detach());
        // Looking the case up by name keeps the check independent of the order in which the list
        // returns the records.
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const SCase& k) { return block->m_TagName == k.name; });
        ASSERT_NE(c, cases.end());
        EXPECT_EQ(c->show(read.get()), c->show(c->object)) << c->name;
    }

    // Nesting up to the archive's bound reads back.
    CKSBlockRec deep("Deep", Nested(CArchive::nMaxObjectDepth));
    // The result is kept and the chain freed before the check, because a failing ASSERT leaves the
    // function at once and would leave the chain behind.
    const UINT written = KSDBWriteRecord(m_db, &deep);
    FreeNested(deep.Detach());
    ASSERT_EQ(written, KSDB_OK);
    CKSBlockRec deepBack("Deep");
    ASSERT_EQ(KSDBReadRecord(m_db, &deepBack), KSDB_OK);
    EXPECT_EQ(FreeNested(deepBack.Detach()), CArchive::nMaxObjectDepth);
}

// What the read would refuse is refused at the write (3251), and nothing is stored.
TEST_F(BlockRecordTest, WhatCannotBeReadBackIsNotStored)
{
    CKSEvent event;
    CKSBlockRec inner("Inner", &event);
    CPointInfo notSerialisable;
    struct SCase {
        const char* name;
        // Objects are made when their row runs and released by the matching free. Only the nested
        // chain is allocated; the other rows use objects on the stack, so their free does nothing.
        std::function<CObject*()> make;
        std::function<void(CObject*)> free;
    };
    // A record in a collection, and one a level further in: its name lives in its
    // key column, so it would come back without it.
    CKSPointRec point;
    point.m_TagName = "Pump";
    CObArray holding;
    holding.Add(&event);
    holding.Add(&point);
    CObArray outer;
    CObList deeper;
    deeper.AddTail(&point);
    outer.Add(&deeper);
    const std::vector<SCase> cases = {
        {"a record", [&] { return static_cast<CObject*>(&inner); }, [](CObject*) {}},
        {"a record in a collection", [&] { return static_cast<CObject*>(&holding); }, [](CObject*) {}},
        {"a record in a collection in a collection", [&] { return static_cast<CObject*>(&outer); },
         [](CObject*) {}},
        {"a class that cannot be archived", [&] { return static_cast<CObject*>(&notSerialisable); }, [](CObject*) {}},
        {"nested beyond the bound", [] { return static_cast<CObject*>(Nested(CArchive::nMaxObjectDepth + 1)); },
         [](CObject* o) { FreeNested(o); }},
    };
    for (const SCase& c : cases) {
        CKSBlockRec block("Refused", c.make());
        // The last row is one level deeper than the depth that the test above reads back, so
        // together they fix the bound from both sides.
        EXPECT_EQ(KSDBWriteRecord(m_db, &block), 3251u) << c.name;
        c.free(block.Detach());
        // Each row uses the same name, so a record stored by mistake would be found here at once.
        CKSBlockRec back("Refused");
        EXPECT_EQ(KSDBReadRecord(m_db, &back), KSDB_READ_NOT_FOUND) << c.name;
    }
}

}  // namespace
