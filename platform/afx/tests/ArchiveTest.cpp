// Archive bytes in the class library's forms, object tags and corrupt input.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

class CSample : public CObject {
    DECLARE_SERIAL(CSample)
public:
    LONG m_value = 0;
    CString m_name;
    CSample* m_pPeer = nullptr;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value << m_name;
        else
            ar >> m_value >> m_name;
    }
};
IMPLEMENT_SERIAL(CSample, CObject, 3)

// A sample that a nest refuses to hold.
class CRefusedSample : public CSample {
    DECLARE_SERIAL(CRefusedSample)
};
IMPLEMENT_SERIAL(CRefusedSample, CSample, 1)

// Owns the object it holds, read through the archive's owner check.
class CNest : public CObject {
    DECLARE_SERIAL(CNest)
public:
    CObject* m_pChild = nullptr;
    ~CNest() override { delete m_pChild; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << static_cast<const CObject*>(m_pChild);
        else
            m_pChild = ar.ReadOwnedObject(RUNTIME_CLASS(CObject), RUNTIME_CLASS(CRefusedSample));
    }
};
IMPLEMENT_SERIAL(CNest, CObject, 1)

// Keeps the schema its class was read with.
class CVersionedSample : public CObject {
    DECLARE_SERIAL(CVersionedSample)
public:
    UINT m_schemaRead = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_schemaRead = ar.GetObjectSchema();
    }
};
IMPLEMENT_SERIAL(CVersionedSample, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

std::vector<BYTE> Bytes(CMemFile& f)
{
    return std::vector<BYTE>(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

template <class Fn>
std::vector<BYTE> Store(Fn fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
    }
    return Bytes(file);
}

template <class Fn>
void Load(const std::vector<BYTE>& bytes, Fn fn)
{
    std::vector<BYTE> copy(bytes);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    fn(ar);
}


TEST(Archive, StringLengthPrefixes)
{
    struct Case {
        int length;
        std::vector<BYTE> prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        CString s('x', c.length);
        auto bytes = Store([&](CArchive& ar) { ar << s; });
        ASSERT_EQ(bytes.size(), c.prefix.size() + static_cast<size_t>(c.length)) << c.length;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;
        CString back;
        Load(bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, s) << c.length;
    }
}

TEST(Archive, CountForms)
{
    struct Case {
        DWORD count;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        auto bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes) << c.count;
        DWORD back = 0;
        Load(bytes, [&](CArchive& ar) { back = ar.ReadCount(); });
        EXPECT_EQ(back, c.count);
    }
}

TEST(Archive, ValuesAreLittleEndianAndPacked)
{
    auto bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(1) << static_cast<WORD>(0x0203) << static_cast<LONG>(-2) << static_cast<DWORD>(0x04050607)
           << 1.5f << static_cast<short>(-1) << 7;  // int is written as 4 bytes
    });
    const std::vector<BYTE> expected = {0x01, 0x03, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x06, 0x05, 0x04,
                                        0x00, 0x00, 0xC0, 0x3F, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
}

TEST(Archive, ObjectTagsAndBackReferences)
{
    CSample a;
    a.m_value = 42;
    a.m_name = "Pump1";
    CSample b;
    b.m_value = 7;
    auto bytes = Store([&](CArchive& ar) {
        ar << static_cast<CObject*>(&a) << static_cast<CObject*>(&b) << static_cast<CObject*>(&a)
           << static_cast<CObject*>(nullptr);
    });
    // New class tag, schema, name; then the object body.
    const std::vector<BYTE> head = {0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e',
                                    42, 0, 0, 0, 5, 'P', 'u', 'm', 'p', '1'};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    // Second object: class back-reference 0x8001 (class was map index 1); then body.
    const std::vector<BYTE> tail = {0x01, 0x80, 7, 0, 0, 0, 0x00,
                                    // object a again: back-reference to index 2; then the null tag
                                    0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + static_cast<long>(head.size()), bytes.end()), tail);

    Load(bytes, [&](CArchive& ar) {
        CObject *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
        ar >> p1 >> p2 >> p3 >> p4;
        ASSERT_NE(p1, nullptr);
        EXPECT_TRUE(p1->IsKindOf(RUNTIME_CLASS(CSample)));
        EXPECT_EQ(static_cast<CSample*>(p1)->m_value, 42);
        EXPECT_EQ(static_cast<CSample*>(p1)->m_name, "Pump1");
        EXPECT_EQ(static_cast<CSample*>(p2)->m_value, 7);
        EXPECT_EQ(p3, p1);
        EXPECT_EQ(p4, nullptr);
        delete p1;
        delete p2;
    });
}

TEST(Archive, MappingNullTakesNoIndex)
{
    CSample a;
    CSample known;
    auto bytes = Store([&](CArchive& ar) {
        ar.MapObject(nullptr);
        ar.MapObject(&known);  // index 1
        ar << static_cast<CObject*>(&known) << static_cast<CObject*>(&a) << static_cast<CObject*>(&a);
    });
    // known: back-reference 1; a: new class (index 2) and object (index 3); a again: 3.
    const std::vector<BYTE> head = {0x01, 0x00, 0xFF, 0xFF};
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), head);
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - 2, bytes.end()), (std::vector<BYTE>{0x03, 0x00}));

    Load(bytes, [&](CArchive& ar) {
        ar.MapObject(nullptr);
        ar.MapObject(&known);
        CObject *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
        ar >> p1 >> p2 >> p3;
        EXPECT_EQ(p1, &known);
        ASSERT_NE(p2, nullptr);
        EXPECT_EQ(p3, p2);
        delete p2;
    });
}

TEST(Archive, NullTagFirstReadsAsNull)
{
    Load({0x00, 0x00}, [](CArchive& ar) {
        CObject* p = reinterpret_cast<CObject*>(1);
        ar >> p;
        EXPECT_EQ(p, nullptr);
    });
}

TEST(Archive, CreationByClassName)
{
    std::unique_ptr<CObject> p(CRuntimeClass::CreateObject("CSample"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CSample)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CFile)));
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CSample)->m_wSchema, 3u);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSample, p.get()), p.get());
    CMemFile file;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSample, &file), nullptr);
}

int CauseOf(const std::vector<BYTE>& bytes, bool asObject)
{
    try {
        Load(bytes, [&](CArchive& ar) {
            if (asObject) {
                CObject* p = nullptr;
                ar >> p;
                delete p;
            } else {
                CString s;
                ar >> s;
            }
        });
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST(Archive, CorruptInputThrowsArchiveException)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool asObject;
        int cause;
    };
    const Case cases[] = {
        {"string cut short", {0x05, 'a', 'b'}, false, CArchiveException::endOfFile},
        {"huge announced length", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, CArchiveException::endOfFile},
        {"empty stream", {}, true, CArchiveException::endOfFile},
        {"unknown class", {0xFF, 0xFF, 0x00, 0x00, 0x03, 0x00, 'X', 'y', 'z'}, true, CArchiveException::badClass},
        {"wrong schema", {0xFF, 0xFF, 0x09, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e'}, true,
         CArchiveException::badSchema},
        {"class name too long", {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00}, true, CArchiveException::badClass},
        {"reference to nothing", {0x05, 0x00}, true, CArchiveException::badIndex},
        {"class reference to nothing", {0x01, 0x80}, true, CArchiveException::badIndex},
        {"object body cut short", {0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e', 1, 0}, true,
         CArchiveException::endOfFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CauseOf(c.bytes, c.asObject), c.cause) << c.what;
}

// The archive exception's cause of a load, -1 when it reads.
template <class Fn>
int LoadCause(const std::vector<BYTE>& bytes, Fn fn)
{
    try {
        Load(bytes, fn);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Owners read through ReadOwnedObject: one object never reaches two owners, a
// refused class is never made, and nesting stops at the depth bound.
TEST(Archive, OwnedObjectsHaveOneOwnerAndBoundedNesting)
{
    CSample shared;
    CNest holder;
    holder.m_pChild = &shared;
    const auto bytes = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&shared) << &holder; });
    holder.m_pChild = nullptr;
    // A plain reader and an owner may both see the object; two owners may not.
    EXPECT_EQ(LoadCause(bytes,
                        [](CArchive& ar) {
                            std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
                            std::unique_ptr<CObject> nest(ar.ReadOwnedObject(RUNTIME_CLASS(CNest)));
                            static_cast<CNest*>(nest.get())->m_pChild = nullptr;
                        }),
              -1);
    EXPECT_EQ(LoadCause(bytes,
                        [](CArchive& ar) {
                            std::unique_ptr<CObject> first(ar.ReadOwnedObject(RUNTIME_CLASS(CSample)));
                            std::unique_ptr<CObject> nest(ar.ReadOwnedObject(RUNTIME_CLASS(CNest)));
                        }),
              CArchiveException::badIndex);

    // A chain of nests: at the bound it is stored and reads back; one deeper is
    // refused by the store and, written by hand as a damaged file could hold it,
    // by the read.
    auto chain = [](int depth, bool byHand) {
        std::vector<std::unique_ptr<CNest>> nests;
        for (int i = 0; i < depth; ++i) {
            nests.push_back(std::make_unique<CNest>());
            if (i)
                nests[static_cast<size_t>(i - 1)]->m_pChild = nests.back().get();
        }
        std::vector<BYTE> stored;
        int cause = -1;
        try {
            stored = Store([&](CArchive& ar) {
                if (!byHand) {
                    ar << static_cast<CObject*>(nests.front().get());
                    return;
                }
                // The outermost nest's own form (its class, then its child), so the
                // archive's count of nesting starts one level down.
                ar.WriteClass(RUNTIME_CLASS(CNest));
                ar.MapObject(nests.front().get());
                ar << static_cast<CObject*>(nests[1].get());
            });
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        for (auto& nest : nests)
            nest->m_pChild = nullptr;
        return std::make_pair(stored, cause);
    };
    auto readTop = [](CArchive& ar) { std::unique_ptr<CObject> top(ar.ReadOwnedObject(nullptr)); };
    const auto atBound = chain(CArchive::nMaxObjectDepth, false);
    EXPECT_EQ(atBound.second, -1);
    EXPECT_EQ(LoadCause(atBound.first, readTop), -1);
    EXPECT_EQ(chain(CArchive::nMaxObjectDepth + 1, false).second, CArchiveException::generic);
    const auto byHand = chain(CArchive::nMaxObjectDepth + 1, true);
    ASSERT_EQ(byHand.second, -1);
    EXPECT_EQ(LoadCause(byHand.first, readTop), CArchiveException::generic);

    // A nest refuses a refused sample inside it, new or referred to.
    CRefusedSample refused;
    holder.m_pChild = &refused;
    const auto inside = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&holder); });
    EXPECT_EQ(LoadCause(inside, readTop), CArchiveException::badClass);
    const auto referred = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&refused) << &holder; });
    holder.m_pChild = nullptr;
    EXPECT_EQ(LoadCause(referred,
                        [](CArchive& ar) {
                            std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
                            std::unique_ptr<CObject> nest(ar.ReadOwnedObject(nullptr));
                        }),
              CArchiveException::badClass);
}

// One archive over one memory file reads one stored archive after another: each
// starts as a new archive would, so a class or object tag of an earlier one means
// nothing in the next, and the file's position ends where the reads ended.
TEST(Archive, RestartReadsTheNextArchiveAsANewOne)
{
    CSample a;
    a.m_value = 5;
    a.m_name = CString('n', 6000);  // crosses any window of a fixed memory file
    const auto first = Store([&](CArchive& ar) { ar << static_cast<CObject*>(&a) << static_cast<LONG>(9); });
    // A class back-reference (0x8001) and an object back-reference (1) that only
    // the first archive's tags could satisfy.
    const std::vector<std::vector<BYTE>> laterBytes = {{0x01, 0x80, 1, 0, 0, 0, 0}, {0x01, 0x00}};
    CMemFile file(nullptr, 0);
    CArchive ar(&file, CArchive::load);
    for (int round = 0; round < 2; ++round) {
        std::vector<BYTE> copy(first);
        copy.push_back(0xAB);  // a byte after the archive, left to the file
        file.Attach(copy.data(), static_cast<UINT>(copy.size()));
        ar.Restart();
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CSample)));
        LONG tail = 0;
        ar >> tail;
        ar.Close();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<CSample*>(object.get())->m_name, a.m_name);
        EXPECT_EQ(tail, 9);
        EXPECT_EQ(file.GetPosition(), first.size()) << round;
        file.Detach();
    }
    for (const auto& later : laterBytes) {
        std::vector<BYTE> copy(later);
        file.Attach(copy.data(), static_cast<UINT>(copy.size()));
        ar.Restart();
        int cause = -1;
        try {
            std::unique_ptr<CObject> object(ar.ReadObject(nullptr));
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_NE(cause, -1);
        file.Detach();
    }
}

// A class tag that refers back to a class gives the schema read with that class,
// also with another class read in between.
TEST(Archive, ClassBackReferenceKeepsTheSchemaReadWithItsClass)
{
    const std::vector<BYTE> bytes = {
        0xFF, 0xFF, 0x01, 0x00, 16, 0x00, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'e', 'd', 'S', 'a', 'm', 'p', 'l',
        'e',                                                                             // class 1, object 2
        0xFF, 0xFF, 0x03, 0x00, 7, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e', 5, 0, 0, 0, 0,  // class 3, object 4
        0x01, 0x80,                                                                      // object 5 of class 1
        0x03, 0x80, 6, 0, 0, 0, 0};                                                      // object 6 of class 3
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<CObject> first(ar.ReadObject(RUNTIME_CLASS(CVersionedSample)));
        std::unique_ptr<CObject> sample(ar.ReadObject(RUNTIME_CLASS(CSample)));
        std::unique_ptr<CObject> again(ar.ReadObject(RUNTIME_CLASS(CVersionedSample)));
        std::unique_ptr<CObject> second(ar.ReadObject(RUNTIME_CLASS(CSample)));
        ASSERT_TRUE(first && sample && again && second);
        EXPECT_EQ(static_cast<CVersionedSample*>(first.get())->m_schemaRead, 1u);
        EXPECT_EQ(static_cast<CVersionedSample*>(again.get())->m_schemaRead, 1u);
        EXPECT_EQ(static_cast<CSample*>(second.get())->m_value, 6);
    });
}

// More objects than a word tag numbers, in one archive: the store map keeps every
// object's index while it grows, and an object or class past index 0x7FFE takes the big
// tag form (0x7FFF, then the index in a DWORD) both ways.
TEST(Archive, ManyObjectsTakeTheBigTagsAndReferBack)
{
    constexpr DWORD count = 40000;
    std::vector<CSample> samples(count);
    for (DWORD i = 0; i < count; ++i)
        samples[i].m_value = static_cast<LONG>(i);
    CVersionedSample late1;
    CVersionedSample late2;
    const auto bytes = Store([&](CArchive& ar) {
        for (CSample& sample : samples)
            ar << static_cast<CObject*>(&sample);
        ar << static_cast<CObject*>(&late1) << static_cast<CObject*>(&late2);
        for (DWORD i = count; i-- > 0;)
            ar << static_cast<CObject*>(&samples[i]);
        ar << static_cast<CObject*>(&late2);
    });
    // Map: CSample 1, the samples 2 to count + 1, CVersionedSample count + 2, late1 and
    // late2 after it. late2 refers to its class in the big form; then the back-references.
    std::vector<BYTE> tail;
    const auto word = [&tail](DWORD v) {
        tail.push_back(static_cast<BYTE>(v));
        tail.push_back(static_cast<BYTE>(v >> 8));
    };
    const auto big = [&](DWORD v) {
        word(0x7FFF);
        word(v & 0xFFFF);
        word(v >> 16);
    };
    big(0x80000000u | (count + 2));
    for (DWORD i = count; i-- > 0;) {
        if (i + 2 < 0x7FFF)
            word(i + 2);
        else
            big(i + 2);
    }
    big(count + 4);
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> read;
        for (DWORD i = 0; i < count + 2; ++i)
            read.emplace_back(ar.ReadObject(nullptr));
        ASSERT_TRUE(read[count + 1] && read[count + 1]->IsKindOf(RUNTIME_CLASS(CVersionedSample)));
        for (DWORD i = count; i-- > 0;) {
            CObject* again = ar.ReadObject(RUNTIME_CLASS(CSample));
            ASSERT_EQ(again, read[i].get()) << i;
            EXPECT_EQ(static_cast<CSample*>(again)->m_value, static_cast<LONG>(i));
        }
        EXPECT_EQ(ar.ReadObject(nullptr), read[count + 1].get());
    });
}

namespace {
CObject* CreateLateSample() { return new CSample; }
}  // namespace

// One archive reading many short ones in turn (a record list) keeps the classes it
// found by name, but asks again for a name that was not registered: a module loaded
// in between may bring it. The bounds of every value still hold after a restart.
TEST(Archive, RestartKeepsFoundClassesAndAsksAgainForUnknownOnes)
{
    const std::vector<BYTE> late = {0xFF, 0xFF, 0x01, 0x00, 11, 0x00, 'C', 'L', 'a', 't', 'e', 'S', 'a', 'm',
                                    'p', 'l', 'e', 4, 0, 0, 0, 0};
    CMemFile file(nullptr, 0);
    CArchive ar(&file, CArchive::load);
    auto causeOfRead = [&](std::vector<BYTE> bytes, std::unique_ptr<CObject>& object) {
        file.Attach(bytes.data(), static_cast<UINT>(bytes.size()));
        ar.Restart();
        int cause = -1;
        try {
            object.reset(ar.ReadObject(RUNTIME_CLASS(CObject)));
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        file.Detach();
        return cause;
    };
    std::unique_ptr<CObject> object;
    EXPECT_EQ(causeOfRead(late, object), CArchiveException::badClass);
    static CRuntimeClass lateClass = {"CLateSample", static_cast<int>(sizeof(CSample)), 1, &CreateLateSample,
                                      RUNTIME_CLASS(CObject)};
    static AFX_CLASSINIT registerLate(&lateClass);
    ASSERT_EQ(causeOfRead(late, object), -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<CSample*>(object.get())->m_value, 4);

    // A DWORD array that claims three values and holds two, read after a restart.
    std::vector<BYTE> cut = {0x03, 0x00, 1, 0, 0, 0, 2, 0, 0, 0};
    file.Attach(cut.data(), static_cast<UINT>(cut.size()));
    ar.Restart();
    CDWordArray values;
    int cause = -1;
    try {
        values.Serialize(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    file.Detach();
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST(Archive, CorruptCountDoesNotAllocateItsClaim)
{
    // 0xFFFFFFF0 bytes announced, four present: the read fails, it does not reserve 4 GiB.
    std::vector<BYTE> bytes = {0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    bool thrown = false;
    try {
        Load(bytes, [](CArchive& ar) {
            CByteArray a;
            a.Serialize(ar);
        });
    } catch (CArchiveException* e) {
        thrown = e->m_cause == CArchiveException::endOfFile;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

// Counts and short strings read inline when they lie whole in the buffer; one that
// straddles the buffer's end, or that the data cuts short, takes the reader's own
// path. An archive over a growable memory file reads through a buffer of 128 bytes,
// so each item is placed at every offset around that end.
TEST(Archive, CountsAndShortStringsAcrossTheBuffersEnd)
{
    struct Item {
        const char* what;
        std::vector<BYTE> bytes;  // the item as the archive writes it
        bool isCount;
        DWORD count;
        CString text;
    };
    const Item items[] = {
        {"count", {0x34, 0x12}, true, 0x1234, ""},
        {"big count", {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, true, 70000, ""},
        {"empty string", {0x00}, false, 0, ""},
        {"short string", {0x03, 'a', 'b', 'c'}, false, 0, "abc"},
        {"string of 254", [] {
             std::vector<BYTE> b{0xFE};
             b.insert(b.end(), 254, 'x');
             return b;
         }(), false, 0, CString('x', 254)},
        {"string of 255", [] {
             std::vector<BYTE> b{0xFF, 0xFF, 0x00};
             b.insert(b.end(), 255, 'y');
             return b;
         }(), false, 0, CString('y', 255)},
    };
    for (const auto& item : items) {
        for (size_t filler = 120; filler <= 130; ++filler) {
            std::vector<BYTE> bytes(filler, 0xAA);
            bytes.insert(bytes.end(), item.bytes.begin(), item.bytes.end());
            bytes.push_back(0x5A);  // the value after the item
            CMemFile file;
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            file.SeekToBegin();
            CArchive ar(&file, CArchive::load, 128);
            std::vector<BYTE> skipped(filler);
            ar.ReadExact(skipped.data(), filler);
            if (item.isCount) {
                EXPECT_EQ(ar.ReadCount(), item.count) << item.what << " after " << filler;
            } else {
                CString text("left over");
                ar >> text;
                EXPECT_EQ(text, item.text) << item.what << " after " << filler;
            }
            BYTE after = 0;
            ar >> after;
            EXPECT_EQ(after, 0x5A) << item.what << " after " << filler;
        }
        // Cut short anywhere, the item is the end-of-file error, in a window of fixed
        // memory as from a buffer.
        for (size_t cut = 0; cut < item.bytes.size(); ++cut) {
            const std::vector<BYTE> part(item.bytes.begin(), item.bytes.begin() + static_cast<long>(cut));
            const int cause = LoadCause(part, [&](CArchive& ar) {
                if (item.isCount) {
                    ar.ReadCount();
                } else {
                    CString text;
                    ar >> text;
                }
            });
            EXPECT_EQ(cause, CArchiveException::endOfFile) << item.what << " cut to " << cut;
        }
    }
}

TEST(Archive, FileArchiveRoundTrip)
{
    char path[] = "/tmp/ksafxXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 16);  // a tiny buffer exercises the flush path
        CStringArray names;
        for (int i = 0; i < 100; ++i) {
            CString s;
            s.Format("Tag%03d", i);
            names.Add(s);
        }
        names.Serialize(ar);
        ar << 3.25;
    }
    {
        CFile f(path, CFile::modeRead);
        CArchive ar(&f, CArchive::load, 16);
        CStringArray names;
        names.Serialize(ar);
        double d = 0;
        ar >> d;
        ASSERT_EQ(names.GetSize(), 100);
        EXPECT_EQ(names[57], "Tag057");
        EXPECT_EQ(d, 3.25);
    }
    unlink(path);
}

}  // namespace
