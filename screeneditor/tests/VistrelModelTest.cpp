// The editor's geometry by panel type, the status texts and the summary rows.
#include "VistrelDoc.h"
#include "VistrelModel.h"
#include "common/tests/ListText.h"

#include "screenobjects/FunctionKeys.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

namespace {

using namespace listtext;

// Runs each panel type through ApplyVistrelGeometry and compares the grid and the display
// rectangle.
TEST(VistrelModel, GeometryByPanelType)
{
    struct Case {
        EScreenType type;
        int width, height;  // the host's display size
        int columns, rows;
        RECT display;
    };
    // The grid counts whole cells of 16 pixels: 1000 by 250 gives 62 columns (62.5 cut down) and
    // 15 rows (15.6 cut down). The fixed types need no host size and have their display at 80,20,
    // while a custom one starts at 0,0.
    const Case cases[] = {
        {EScreenType::eGraphic320, 0, 0, 20, 15, {80, 20, 400, 260}},
        {EScreenType::eGraphic320B, 0, 0, 20, 15, {80, 20, 400, 260}},
        {EScreenType::eGraphic640, 0, 0, 40, 30, {80, 20, 720, 500}},
        {EScreenType::eGraphicCustom, 800, 600, 50, 37, {0, 0, 800, 600}},
        {EScreenType::eGraphicCustom, 1000, 250, 62, 15, {0, 0, 1000, 250}},
        {EScreenType::eGraphicCustom, 0, 0, 40, 30, {0, 0, 640, 480}},  // no size: the renderer's default
    };
    for (const Case& c : cases) {
        SPanelInfo info;
        info.SetPanelType(c.type);
        ApplyVistrelGeometry(info, c.type, c.width, c.height);
        EXPECT_EQ(info.m_nColumns, c.columns) << static_cast<int>(c.type);
        EXPECT_EQ(info.m_nRows, c.rows) << static_cast<int>(c.type);
        // Wrapped in CRect because a plain RECT has no comparison of its own.
        EXPECT_EQ(CRect(info.m_rcDisplay), CRect(c.display)) << static_cast<int>(c.type);
    }
    // Other types keep the model's values.
    SPanelInfo text;
    text.SetPanelType(EScreenType::eText40x8);
    SPanelInfo untouched;
    untouched.SetPanelType(EScreenType::eText40x8);
    // The size passed here must be ignored, so it is one that would change the result for a custom
    // panel.
    ApplyVistrelGeometry(text, EScreenType::eText40x8, 800, 600);
    EXPECT_EQ(text.m_nColumns, untouched.m_nColumns);
    EXPECT_EQ(CRect(text.m_rcDisplay), CRect(untouched.m_rcDisplay));
}

TEST(VistrelModel, DescribeObject)
{
    // No object gives blanks rather than an empty string.
    EXPECT_EQ(DescribeObject(nullptr), "       ");
    CWinObjRect rect(12, 345);
    EXPECT_EQ(DescribeObject(&rect), " Rectangle(12,345) ");
    CWinObjAlarm log(0, 7);
    EXPECT_EQ(DescribeObject(&log), " LogObject(0,7) ");
    CWinObjBarGraph bar(1, 2);
    EXPECT_EQ(DescribeObject(&bar), " Bar Graph(1,2) ");
    // A kind without a name of its own still shows its position.
    CGDIObjData other(COperationObj::eTouch, 3, 4);
    EXPECT_EQ(DescribeObject(&other), " \?\?\?\?(3,4) ");  // escaped so that no trigraph is read
}

TEST(VistrelModel, DisplayRowsKeepTheirObjects)
{
    COperationList list;
    auto* text = new CWinObjStaticText(5, 6);
    text->m_PropStaticText.m_strText = "Hello";
    auto* info = new CWinObjPointInfo(7, 8);
    info->m_PropPointInfo.m_strPointTag = "Flow";
    info->m_PropPointInfo.m_nDisplayKind = CWinPropPointInfo::eText;
    auto* odd = new CWinObjPointInfo(9, 9);
    // A display kind the summary has no text for, so its row falls back to the position.
    odd->m_PropPointInfo.m_nDisplayKind = 5;
    // This script and the function key below have no position, so they get no row: nine entries
    // make seven rows.
    list.AddTail(new CEVRunScript(COperationObj::eOnEntry, "a", ""));
    // An uploaded screen may hold items this editor does not list.
    list.AddTail(new CGDIObjData(COperationObj::eTouch, 1, 2));
    list.AddTail(text);
    list.AddTail(new CFunctionKey(COperationObj::eGotoScreen, CFunctionKey::eF1));
    list.AddTail(info);
    list.AddTail(new CWinObjRect(10, 20));
    list.AddTail(new CGDIObjData(COperationObj::eTouch, 3, 4));
    list.AddTail(new CWinObjDyn2Bitmap(30, 40));
    list.AddTail(odd);

    const std::vector<SSummaryRow> rows = DisplaySummaryRows(list);
    struct Want {
        const char* position;
        const char* text;
        DWORD item;
    };
    // The item value counts the objects the editor lists. A touch item does not advance it but
    // repeats the value before it: the rectangle has 2, the touch item at (3, 4) has 2 again and
    // the bitmap goes on with 3. The first touch item has nothing before it and gets 0.
    const Want want[] = {
        {"(1, 2)", "(1, 2)", 0},        {"(5, 6)", "Hello", 0},          {"(7, 8)", "[Flow.Message]", 1},
        {"(10, 20)", "[RECT]", 2},       {"(3, 4)", "(3, 4)", 2},         {"(30, 40)", "[DYN2BITMAP]", 3},
        {"(9, 9)", "(9, 9)", 4},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].position, want[i].position) << i;
        EXPECT_EQ(rows[i].text, want[i].text) << i;
        EXPECT_EQ(rows[i].itemValue, want[i].item) << i;
        // Row i belongs to the i-th positioned object, touch items included, so rows can be
        // matched to objects by index.
        EXPECT_EQ(rows[i].object, ScreenList::PositionedAt(list, static_cast<int>(i))) << i;
    }
    EXPECT_TRUE(DisplaySummaryRows(COperationList()).empty());
}

TEST(VistrelModel, FunctionKeyRows)
{
    SPanelInfo info;
    info.SetPanelType(EScreenType::eGraphic320);  // eight key rectangles
    ASSERT_EQ(info.m_arrKeyRects.GetSize(), 8);
    COperationList list;
    // The keys are out of order and key 0 comes twice, yet the rows must follow the key numbers
    // with one row each. Key 3 with code 14 becomes the fourth row, "Run Script".
    Fill(list, "K0/9 R1 K0/8 K3/14 K4/7 K5/3 K6/4 K7/5 K2/6 K1/15 K8/8 K15/9");
    const std::vector<SSummaryRow> rows = FunctionKeySummaryRows(list, info);
    const char* tasks[] = {"Display another screen", "Unassigned", "Decrement drive out", "Run Script",
                           "Toggle drive out",       "Drive out",  "Drive value to point", "Increment drive out"};
    ASSERT_EQ(rows.size(), 8u);  // keys 8 and 15 are beyond the panel's keys: left out
    for (int key = 0; key < 8; ++key) {
        // Keys count from 0 in the list and from 1 on the label, so key 0 is shown as F1.
        EXPECT_EQ(rows[key].position, ("F" + std::to_string(key + 1)).c_str()) << key;
        EXPECT_EQ(rows[key].text, tasks[key]) << key;
    }
    // With two entries for key 0, the row must hold the same one that FindFunctionKey returns.
    EXPECT_EQ(rows[0].object, ScreenList::FindFunctionKey(list, 0));

    SPanelInfo custom;
    // The list still has its keys; it is the panel that decides how many rows there are.
    custom.SetPanelType(EScreenType::eGraphicCustom);  // no keys on the face
    EXPECT_TRUE(FunctionKeySummaryRows(list, custom).empty());
}

}  // namespace
