// The panel model table: every model's values, the key places, and how a refill
// behaves on repeated, changing and unknown panel types.
#include "include/PanelInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds what one panel type must look like after SetPanelType. The rows of kRows fill it by
// position, so a field added or moved here needs the same change in every row. The type is a plain
// int, which lets the table name values such as 11 and -1 that lie outside the models.
struct Row {
    int type;
    int maxString, limit1, limit2, columns, rows, internal, screen, pollAlways, script, fkeys, okeys;
    int limit3, limit4, limit5, limit6, limit7, scriptBytes, limit8;
    const char* face;
    RECT display;
    // With a count of zero the two key rectangles are not read, so those rows leave them empty.
    int keyCount;
    RECT firstKey, lastKey;
};

// Transcribed from the model table, one row per panel type.
const Row kRows[] = {
    {0, 32, 49152, 16368, 20, 2, 100, 26, 100, 600, 4, 0, 255, 0, 0, 0, 0, 256, 0, "min_ks_face_0.bmp", {53, 22, 283, 65}, 4, {6, 7, 36, 37}, {302, 53, 332, 83}},
    {1, 32, 49152, 16368, 20, 4, 100, 26, 100, 600, 4, 0, 255, 0, 0, 0, 0, 256, 0, "min_ks_face_1.bmp", {56, 14, 273, 85}, 4, {3, 10, 33, 40}, {300, 56, 330, 86}},
    {2, 32, 131072, 65416, 20, 4, 571, 100, 600, 600, 4, 12, 255, 29, 3, 2, 36, 256, 100, "min_ks_face_2.bmp", {167, 25, 388, 95}, 16, {4, 7, 45, 48}, {290, 229, 333, 272}},
    {3, 32, 131072, 65416, 40, 4, 571, 100, 600, 600, 4, 12, 255, 29, 0, 2, 36, 256, 100, "min_ks_face_3.bmp", {63, 27, 493, 94}, 16, {4, 7, 45, 48}, {290, 229, 333, 272}},
    {4, 32, 131072, 65416, 40, 8, 571, 100, 600, 600, 4, 12, 255, 29, 4, 2, 36, 256, 100, "min_ks_face_4.bmp", {78, 13, 558, 141}, 16, {1, 10, 42, 51}, {290, 273, 333, 316}},
    {5, 32, 196608, 65416, 30, 16, 575, 100, 600, 600, 8, 0, 255, 25, 4, 2, 36, 256, 100, "min_ks_face_5a.bmp", {87, 12, 567, 268}, 8, {1, 12, 51, 62}, {602, 248, 652, 298}},
    {6, 32, 1000000, 16368, 40, 15, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_6.bmp", {80, 20, 400, 260}, 8, {3, 25, 53, 75}, {425, 205, 475, 255}},
    {7, 32, 1000000, 16368, 40, 15, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_7.bmp", {80, 20, 400, 260}, 8, {3, 25, 53, 75}, {425, 205, 475, 255}},
    {8, 32, 1000000, 16368, 80, 30, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_8.bmp", {80, 20, 720, 500}, 12, {10, 38, 60, 88}, {737, 425, 787, 475}},
    {9, 16, 262144, 32648, 53, 30, 1575, 100, 1600, 1600, 0, 0, 255, 25, 4, 2, 36, 256, 100, "min_ks_face_9a.bmp", {20, 20, 660, 500}, 0, {}, {}},
    {10, 32, 1073741824, 65416, 80, 30, 952, 100, 600, 600, 0, 0, 999, 48, 0, 0, 36, 1024, 100, "", {0, 0, 640, 480}, 0, {}, {}},
    // Outside the table: the common values, limit word 3 and the rest zero.
    {11, 32, 0, 0, 0, 0, 0, 26, 100, 600, 0, 0, 0, 0, 0, 0, 0, 256, 0, "", {0, 0, 0, 0}, 0, {}, {}},
    {-1, 32, 0, 0, 0, 0, 0, 26, 100, 600, 0, 0, 0, 0, 0, 0, 0, 256, 0, "", {0, 0, 0, 0}, 0, {}, {}},
};

// RECT is a plain struct without an equality operator. As a vector its four sides can be compared
// in one step, and gtest prints them when they differ.
std::vector<LONG> Values(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Compares every field of a filled info with its row. An ASSERT that fails in here leaves only
// this function, so the caller's loops go on to the next panel type.
void ExpectRow(const SPanelInfo& info, const Row& row)
{
    // All rows run through the same checks, so without the trace a failure would not tell which
    // panel type it belongs to.
    SCOPED_TRACE(row.type);
    EXPECT_EQ(static_cast<int>(info.m_eType), row.type);
    // Both lists are matched by position: a field added to one must go to the same place in the
    // other, or unrelated values are compared.
    const std::vector<int> got = {info.m_nMaxStringLength, info.m_nLimit1, info.m_nLimit2, info.m_nColumns,
                                  info.m_nRows, info.m_nMaxInternalPoints, info.m_nMaxScreenPoints,
                                  info.m_nMaxPollAlwaysPoints, info.m_nMaxScriptPoints, info.m_nFunctionKeys,
                                  info.m_nOtherKeys, info.m_nLimit3, info.m_nLimit4, info.m_nLimit5, info.m_nLimit6,
                                  info.m_nLimit7, info.m_nMaxScriptVariableBytes, info.m_nLimit8};
    const std::vector<int> want = {row.maxString, row.limit1, row.limit2, row.columns, row.rows, row.internal,
                                   row.screen, row.pollAlways, row.script, row.fkeys, row.okeys, row.limit3,
                                   row.limit4, row.limit5, row.limit6, row.limit7, row.scriptBytes, row.limit8};
    EXPECT_EQ(got, want);
    EXPECT_EQ(info.m_strFaceBitmap, row.face);
    EXPECT_EQ(Values(info.m_rcDisplay), Values(row.display));
    // A wrong count has to stop here, because the last key is read at keyCount - 1 and a shorter
    // array would be indexed past its end.
    ASSERT_EQ(info.m_arrKeyRects.GetSize(), row.keyCount);
    // For a panel without keys the lines below would read the elements 0 and -1.
    if (row.keyCount == 0)
        return;
    EXPECT_EQ(Values(info.m_arrKeyRects[0]), Values(row.firstKey));
    EXPECT_EQ(Values(info.m_arrKeyRects[row.keyCount - 1]), Values(row.lastKey));
}

// Fills each of the 13 types once on a new object and once after each of the 12 others, which
// makes 156 changes of type.
TEST(PanelInfoTest, EveryPanelTypeFromFreshAndAfterAnother)
{
    for (const Row& row : kRows) {
        SPanelInfo fresh;
        fresh.SetPanelType(static_cast<EScreenType>(row.type));
        ExpectRow(fresh, row);
        // The same type reached from every other type: nothing is left behind.
        for (const Row& before : kRows) {
            // Setting the same type twice follows its own rule, checked in
            // SameTypeAgainChangesNothing.
            if (before.type == row.type)
                continue;
            SPanelInfo info;
            // Going from type 2 to type 9, for example, must drop 16 keys to none, and going from
            // type 8 to type 11 must bring 80 columns and 30 rows back to zero.
            info.SetPanelType(static_cast<EScreenType>(before.type));
            info.SetPanelType(static_cast<EScreenType>(row.type));
            ExpectRow(info, row);
        }
    }
}

// The table holds only the first and last key, so this test compares one complete list. Its order
// is part of the check and does not run from left to right: the third key starts at x 509, the
// fifth at x 4 again.
TEST(PanelInfoTest, FullKeyListsAndGraphicGrid)
{
    const RECT listA[] = {{4, 7, 45, 48},       {4, 72, 45, 113},     {509, 7, 550, 48},    {509, 72, 550, 113},
                          {4, 136, 45, 177},    {58, 136, 99, 177},   {111, 136, 152, 177}, {165, 136, 206, 177},
                          {4, 244, 45, 285},    {58, 244, 99, 285},   {111, 244, 152, 285}, {165, 244, 206, 285},
                          {262, 184, 305, 227}, {290, 137, 333, 180}, {319, 185, 362, 228}, {290, 229, 333, 272}};
    SPanelInfo info;
    info.SetPanelType(EScreenType::eText20x4Keypad);
    ASSERT_EQ(info.m_arrKeyRects.GetSize(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Values(info.m_arrKeyRects[i]), Values(listA[i])) << i;
    // Here 4 function keys and 12 others make the 16 rectangles. This does not hold for every
    // type: type 6 has neither kind of key in its counts but still has 8 rectangles.
    EXPECT_EQ(info.m_arrKeyRects.GetSize(), info.m_nFunctionKeys + info.m_nOtherKeys);
    EXPECT_FALSE(IsGraphicScreenType(EScreenType::eText53x30));
    EXPECT_TRUE(IsGraphicScreenType(EScreenType::eGraphicCustom));
}

// Spoils two values by hand before setting the same type again. If the second call refilled the
// info, both would be restored and the test would fail.
TEST(PanelInfoTest, SameTypeAgainChangesNothing)
{
    SPanelInfo info;
    info.SetPanelType(EScreenType::eText30x16);
    // The model's own value is 30, so 99 can only survive when nothing is refilled.
    info.m_nColumns = 99;
    info.m_arrKeyRects.RemoveAll();
    info.SetPanelType(EScreenType::eText30x16);
    EXPECT_EQ(info.m_nColumns, 99);
    EXPECT_EQ(info.m_arrKeyRects.GetSize(), 0);
}

}  // namespace
