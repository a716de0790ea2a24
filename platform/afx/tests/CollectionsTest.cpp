// Lists and arrays: positions, typed wrappers and their archive forms.
#include "afx/afx.h"

#include <gtest/gtest.h>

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
