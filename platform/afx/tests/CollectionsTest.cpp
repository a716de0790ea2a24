// Lists and arrays: positions, typed wrappers and their archive forms.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(Collections, ListPositionsSurviveOtherRemovals)
{
    CStringList list;
    list.AddTail("b");
    POSITION a = list.AddHead("a");
    POSITION c = list.AddTail("c");
    list.InsertAfter(a, "a2");
    list.RemoveAt(list.Find("b"));
    EXPECT_EQ(list.GetAt(c), "c");
    CString joined;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        joined += list.GetNext(pos);
    EXPECT_EQ(joined, "aa2c");
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), "a2");
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.RemoveTail(), "c");
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(Collections, TypedPointerList)
{
    int x = 1, y = 2;
    CTypedPtrList<CPtrList, int*> list;
    list.AddTail(&x);
    list.AddTail(&y);
    POSITION pos = list.GetHeadPosition();
    int* first = list.GetNext(pos);
    EXPECT_EQ(first, &x);
    EXPECT_EQ(*list.GetAt(pos), 2);
    CTypedPtrArray<CPtrArray, int*> arr;
    arr.Add(&y);
    EXPECT_EQ(*arr[0], 2);
}

TEST(Collections, ArrayArchiveForm)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CWordArray words;
        words.Add(0x0102);
        words.Add(0x0304);
        words.Serialize(ar);
        CStringList strings;
        strings.AddTail("ab");
        strings.Serialize(ar);
    }
    const std::vector<BYTE> expected = {0x02, 0x00, 0x02, 0x01, 0x04, 0x03, 0x01, 0x00, 0x02, 'a', 'b'};
    EXPECT_EQ(std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + file.GetLength()), expected);
}

namespace {
// An element whose copy fails while `failing` is set.
struct FragileElement {
    static inline bool failing = false;
    int value = 0;
    FragileElement() = default;
    explicit FragileElement(int v) : value(v) {}
    FragileElement(const FragileElement& other) : value(other.value)
    {
        if (failing)
            throw std::runtime_error("copy refused");
    }
    FragileElement& operator=(const FragileElement&) = default;
    bool operator==(const FragileElement& other) const { return value == other.value; }
};

// The list's archive form is not used here.
void SerializeElements(CArchive&, FragileElement*, INT_PTR) {}

std::vector<int> Values(const CList<FragileElement>& list)
{
    std::vector<int> values;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        values.push_back(list.GetNext(pos).value);
    return values;
}
}  // namespace

// Nodes come in blocks: a list over several blocks keeps its order and positions while
// nodes are removed and reused, an element whose copy fails leaves the list as it
// was, and a list emptied takes elements again.
TEST(Collections, ListNodesInBlocksAreReusedAndSurviveAFailedCopy)
{
    CList<FragileElement> list(4);
    std::vector<POSITION> positions;
    for (int i = 0; i < 11; ++i)
        positions.push_back(list.AddTail(FragileElement(i)));
    for (int i = 0; i < 11; i += 2)
        list.RemoveAt(positions[static_cast<size_t>(i)]);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(list.GetAt(positions[7]).value, 7);
    // The freed nodes take the new elements; the old positions still hold theirs.
    list.InsertAfter(positions[3], FragileElement(4));
    list.AddHead(FragileElement(0));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 4, 5, 7, 9}));
    EXPECT_EQ(list.GetAt(positions[9]).value, 9);

    FragileElement::failing = true;
    EXPECT_THROW(list.AddTail(FragileElement(10)), std::runtime_error);
    EXPECT_THROW(list.InsertBefore(positions[5], FragileElement(10)), std::runtime_error);
    FragileElement::failing = false;
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 4, 5, 7, 9}));
    list.AddTail(FragileElement(11));
    EXPECT_EQ(list.GetTail().value, 11);

    while (!list.IsEmpty())
        list.RemoveHead();
    for (int i = 0; i < 6; ++i)
        list.AddHead(FragileElement(i));
    EXPECT_EQ(Values(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    CList<FragileElement> copy(list);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Values(copy), (std::vector<int>{5, 4, 3, 2, 1, 0}));
}
