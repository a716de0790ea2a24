// Maps: lookups, key-ordered iteration and the archive forms of the string maps.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Checks the map classes through their public calls and through the exact bytes they archive. The
// store helper serializes a map into a memory file and returns its bytes, and the load helper
// feeds such bytes back, so one expected byte list serves both directions. Expected bytes can be
// fixed because iteration, and with it storing, follows key order rather than insertion order.
// This sample class gives the object map a one-byte payload that is easy to find in the stream.
class CMapSample : public CObject {
    DECLARE_SERIAL(CMapSample)
public:
    CMapSample() = default;
    explicit CMapSample(BYTE value) : m_value(value) {}
    BYTE m_value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
};
// The schema number 2 is part of the archived form: it appears as 0x02, 0x00 in the bytes expected
// for the object map.
IMPLEMENT_SERIAL(CMapSample, CObject, 2)

namespace {
template <class Map>
std::vector<BYTE> StoreMap(Map& map)
{
    CMemFile file;
    {
        // The inner block ends the archive before the buffer is read, since an archive holds back
        // written bytes until it is flushed or closed.
        CArchive ar(&file, CArchive::store);
        map.Serialize(ar);
    }
    return std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// The bytes are taken by value because the memory file works on a writable buffer, which must
// outlive the archive. Exceptions from loading pass through to the caller.
template <class Map>
void LoadMap(std::vector<BYTE> bytes, Map& map)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    map.Serialize(ar);
}

std::vector<CString> KeysInOrder(const CMapStringToString& map)
{
    std::vector<CString> keys;
    CString key, value;
    // GetNextAssoc moves the position on and leaves it null after the last pair; an empty map
    // starts at null, so the loop is skipped.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}
}  // namespace

TEST(Maps, IterationIsSortedWhateverTheInsertionOrder)
{
    // The last list sets "a" twice; the second SetAt must replace the value, so the count stays 4.
    const std::vector<std::vector<const char*>> insertions = {
        {"b", "a", "c", "B"},
        {"c", "B", "b", "a"},
        {"a", "b", "c", "B", "a"},
    };
    const std::vector<CString> expected = {"B", "a", "b", "c"};  // byte order: keys are case-sensitive
    for (const auto& order : insertions) {
        CMapStringToString map;
        for (const char* key : order)
            map.SetAt(key, CString(key) + "!");
        EXPECT_EQ(KeysInOrder(map), expected);
        EXPECT_EQ(map.GetCount(), 4);
    }
}

TEST(Maps, LookupRemoveAndSubscript)
{
    CMapStringToPtr map;
    int a = 1, b = 2;
    map.SetAt("alpha", &a);
    map["beta"] = &b;
    // Starting from the wrong pointer shows that a successful lookup really writes its output.
    void* found = &b;
    EXPECT_TRUE(map.Lookup("alpha", found));
    EXPECT_EQ(found, &a);
    // A failed lookup must leave the output as it was; "ALPHA" misses because keys are
    // case-sensitive.
    void* untouched = &b;
    EXPECT_FALSE(map.Lookup("ALPHA", untouched));
    EXPECT_EQ(untouched, &b);
    EXPECT_EQ(map["gamma"], nullptr);  // the subscript adds a missing key
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey("gamma"));
    EXPECT_FALSE(map.RemoveKey("gamma"));
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);

    // Removing other keys while walking keeps the walk going.
    CMapWordToPtr words;
    for (WORD w : {5, 1, 3, 9})
        words.SetAt(w, nullptr);
    std::vector<WORD> seen;
    WORD key = 0;
    void* value = nullptr;
    for (POSITION pos = words.GetStartPosition(); pos;) {
        words.GetNextAssoc(pos, key, value);
        seen.push_back(key);
        // At key 3 the walk has already passed 1 and its position stands at 5, so removing 1 must
        // not disturb it. All four keys are seen, though only three remain.
        if (key == 3)
            words.RemoveKey(1);
    }
    EXPECT_EQ(seen, (std::vector<WORD>{1, 3, 5, 9}));
    EXPECT_EQ(words.GetCount(), 3);
}

TEST(Maps, StringToStringArchiveBytes)
{
    CMapStringToString map;
    map.SetAt("k2", "");
    map.SetAt("k1", "v");
    // A two-byte count, low byte first, then each string as a length byte and its characters. "k1"
    // comes first although it was set last, and the empty value is a lone 0x00.
    const std::vector<BYTE> expected = {0x02, 0x00, 0x02, 'k', '1', 0x01, 'v', 0x02, 'k', '2', 0x00};
    EXPECT_EQ(StoreMap(map), expected);
    CMapStringToString loaded;
    // Loading replaces the contents: this entry must be gone afterwards.
    loaded.SetAt("stale", "x");
    LoadMap(expected, loaded);
    EXPECT_EQ(KeysInOrder(loaded), (std::vector<CString>{"k1", "k2"}));
    CString v;
    EXPECT_TRUE(loaded.Lookup("k1", v));
    EXPECT_STREQ(v, "v");
}

TEST(Maps, StringToObArchivesObjectsWithTheirClass)
{
    CMapSample one(0x11), two(0x22);
    CMapStringToOb map;
    map.SetAt("y", &two);
    map.SetAt("x", &one);
    // Count, then "x" with a new-class tag, schema 2 and the class name, then "y"
    // whose object refers back to the class (index 1).
    std::vector<BYTE> expected = {0x02, 0x00, 0x01, 'x', 0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00};
    // The name is written without a terminator; the 0x0A, 0x00 before it is its length, ten.
    for (const char* c = "CMapSample"; *c; ++c)
        expected.push_back(static_cast<BYTE>(*c));
    // 0x11 is the first object's payload. The bytes 0x01, 0x80 form the tag 0x8001: the high bit
    // marks a class already met and the rest is its index.
    expected.insert(expected.end(), {0x11, 0x01, 'y', 0x01, 0x80, 0x22});
    EXPECT_EQ(StoreMap(map), expected);

    CMapStringToOb loaded;
    LoadMap(expected, loaded);
    ASSERT_EQ(loaded.GetCount(), 2);
    // The map does not delete the objects it points to, so each one created by loading is handed
    // to a unique_ptr as the walk reaches it.
    std::vector<std::unique_ptr<CObject>> owned;
    CString key;
    CObject* value = nullptr;
    std::vector<BYTE> values;
    for (POSITION pos = loaded.GetStartPosition(); pos;) {
        loaded.GetNextAssoc(pos, key, value);
        owned.emplace_back(value);
        ASSERT_TRUE(value->IsKindOf(RUNTIME_CLASS(CMapSample)));
        values.push_back(static_cast<CMapSample*>(value)->m_value);
    }
    EXPECT_EQ(values, (std::vector<BYTE>{0x11, 0x22}));
}

TEST(Maps, TruncatedArchiveThrows)
{
    // The count promises five pairs, but the bytes stop after the first value's length of 1,
    // before its character.
    const std::vector<BYTE> truncated = {0x05, 0x00, 0x01, 'a', 0x01};
    CMapStringToString map;
    try {
        LoadMap(truncated, map);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // The exception is thrown as a pointer, so the handler has to release it.
        e->Delete();
    }
}
