// The text-screen logic without a window: item numbers, moves and nudges by
// panel type, deletes, symbol names, summary rows and the printout's lines.
#include "PlainvaleModel.h"

#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <gtest/gtest.h>

#include <string>

using namespace plainvale;

namespace {

// Owns the objects of one test's screen. Add appends at the tail, so the order of the Add calls is
// the list order from which item numbers, rows and print lines follow. Objects must come from new,
// because the destructor deletes whatever is still in the list; one that the tested code has taken
// out is no longer reached here.
struct SList {
    COperationList list;
    ~SList()
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // Returns the pointer with the type it was given, so a test can read fields of the concrete
    // class without a cast.
    template <class T>
    T* Add(T* object)
    {
        list.AddTail(object);
        return object;
    }
};

// Takes a plain number so that the case tables can list panel types as integers; the cast does no
// range check.
SPanelInfo Info(int type)
{
    SPanelInfo info;
    info.SetPanelType(static_cast<EScreenType>(type));
    return info;
}

// Copies one column into standard strings, so that a whole column is compared, length included,
// with a single EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<SSummaryRow>& rows, int column)
{
    std::vector<std::string> out;
    for (const SSummaryRow& row : rows)
        out.emplace_back(row.columns[column].GetString());
    return out;
}

// Texts and tags share one run of numbers from 0, while the other kinds start at their own bases:
// touch 20000, static image 21000, dynamic image 22000, box 23000, bargraph 24000. The function
// key standing between text and touch takes no number, so the tag is item 1.
TEST(PlainvaleModel, ItemNumbersCountEachKindInListOrder)
{
    SList s;
    auto* text = s.Add(new CTextObjData("A", 1, 1));
    s.Add(new CFNGotoScreen(CFunctionKey::eF1, "Main"));
    auto* touch = s.Add(new CTouchObjData(CRect(1, 2, 10, 12)));
    auto* tag = s.Add(new CTagObjDataEx(CTagObjData::eValue, "P", 2, 2));
    auto* box = s.Add(new CBoxShapeObjData(CRect(0, 0, 5, 5)));
    auto* graph = s.Add(new CGraphShapeObjData(CRect(0, 0, 5, 5)));
    auto* still = s.Add(new CStaticBitmapObjData("Logo", 3, 3));
    auto* dynamic = s.Add(new CDynamicBitmapObjData("Run", 4, 4));
    const struct {
        COperationObj* object;
        int item;
    } cases[] = {{text, 0}, {touch, 20000}, {tag, 1}, {box, 23000}, {graph, 24000}, {still, 21000}, {dynamic, 22000}};
    // Checks both directions for each object, since a number handed out must lead back to the same
    // object.
    for (const auto& c : cases) {
        EXPECT_EQ(ItemOfObject(s.list, c.object), c.item);
        EXPECT_EQ(ObjectOfItem(s.list, c.item), c.object);
    }
    // One past the last number of a run gives null, here 2 after text 0 and tag 1, and 20001 after
    // the only touch region. A negative number gives null as well.
    EXPECT_EQ(ObjectOfItem(s.list, 2), nullptr);
    EXPECT_EQ(ObjectOfItem(s.list, -1), nullptr);
    EXPECT_EQ(ObjectOfItem(s.list, 20001), nullptr);
}

TEST(PlainvaleModel, MoveItemKeepsOrStoresTheFarCorner)
{
    SList s;
    auto* touch = s.Add(new CTouchObjData(CRect(1, 2, 10, 12)));
    auto* text = s.Add(new CTextObjData("A", 1, 1));
    // A far corner of -1, -1 means keep the size: the region from (1, 2) to (10, 12) is 9 by 10,
    // so at (5, 6) it must end at (14, 16).
    EXPECT_TRUE(MoveItem(s.list, 20000, 5, 6, -1, -1));
    EXPECT_EQ(CRect(touch->m_wX, touch->m_wY, touch->m_wRight, touch->m_wBottom), CRect(5, 6, 14, 16));
    // With a real far corner the four numbers are stored as given, so the same call also resizes.
    EXPECT_TRUE(MoveItem(s.list, 20000, 0, 0, 3, 4));
    EXPECT_EQ(CRect(touch->m_wX, touch->m_wY, touch->m_wRight, touch->m_wBottom), CRect(0, 0, 3, 4));
    EXPECT_TRUE(MoveItem(s.list, 0, 7, 1, -1, -1));
    EXPECT_EQ(CPoint(text->m_wX, text->m_wY), CPoint(7, 1));
    // The list holds a single text, item 0, so item 3 names nothing and the move reports false.
    EXPECT_FALSE(MoveItem(s.list, 3, 1, 1, -1, -1));
}

// Shapes are limited by their far edge, not their origin: on type 4 a box starting at x 200 is
// refused because its right side is already 239, but may move when that is 238. Touch regions
// follow their own limits: type 4 lets one ending at (239, 63) move by (1, 1), while type 5 stops
// one whose bottom is 127.
TEST(PlainvaleModel, NudgeLimitsByPanelType)
{
    const struct {
        int type;
        // Lambdas without captures convert to this pointer only if their return type matches
        // exactly, hence the static_cast in each row. Objects are made when a case runs, not when
        // the table is built.
        COperationObj* (*make)();
        int dx, dy;
        bool moved;
    } cases[] = {
        {0, [] { return static_cast<COperationObj*>(new CTextObjData("A", 19, 0)); }, 1, 0, false},
        {0, [] { return static_cast<COperationObj*>(new CTextObjData("A", 18, 0)); }, 1, 0, true},
        {0, [] { return static_cast<COperationObj*>(new CTextObjData("A", 0, 1)); }, 0, 1, false},
        {0, [] { return static_cast<COperationObj*>(new CTextObjData("A", 0, 0)); }, -1, 0, false},
        {3, [] { return static_cast<COperationObj*>(new CTouchObjData(CRect(39, 3, 39, 3))); }, 1, 0, true},
        {4, [] { return static_cast<COperationObj*>(new CTouchObjData(CRect(200, 60, 239, 63))); }, 1, 1, true},
        {4, [] { return static_cast<COperationObj*>(new CBoxShapeObjData(CRect(200, 10, 239, 20))); }, 1, 0, false},
        {4, [] { return static_cast<COperationObj*>(new CBoxShapeObjData(CRect(200, 10, 238, 20))); }, 1, 0, true},
        {4, [] { return static_cast<COperationObj*>(new CTextObjDataEx("A", 239, 63)); }, 0, 1, false},
        {5, [] { return static_cast<COperationObj*>(new CTouchObjData(CRect(0, 100, 10, 127))); }, 0, 1, false},
        {5, [] { return static_cast<COperationObj*>(new CStaticBitmapObjData("L", 10, 127)); }, 0, 1, false},
        {9, [] { return static_cast<COperationObj*>(new CGraphShapeObjData(CRect(300, 0, 318, 10))); }, 1, 0, true},
        {9, [] { return static_cast<COperationObj*>(new CGraphShapeObjData(CRect(300, 0, 319, 10))); }, 1, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh list for each case keeps the object the first of its kind and frees it at the
        // end of the pass.
        SList s;
        auto* object = dynamic_cast<CGDIObjData*>(s.Add(c.make()));
        const int item = ItemOfObject(s.list, object);
        const CPoint before(object->m_wX, object->m_wY);
        EXPECT_EQ(NudgeItem(s.list, Info(c.type), item, c.dx, c.dy), c.moved) << c.type << " item " << item;
        // A refused nudge must leave the position untouched, not clamp it or move it part of the
        // way.
        const CPoint expected = c.moved ? CPoint(before.x + c.dx, before.y + c.dy) : before;
        EXPECT_EQ(CPoint(object->m_wX, object->m_wY), expected) << c.type << " item " << item;
    }
}

TEST(PlainvaleModel, DeletesByItemAndBySummaryRow)
{
    SList s;
    s.Add(new CTextObjData("A", 0, 0));
    s.Add(new CFNGotoScreen(CFunctionKey::eF1, "Main"));
    auto* box = s.Add(new CBoxShapeObjData(CRect(0, 0, 5, 5)));
    s.Add(new CTagObjData(CTagObjData::eValue, "P", 2, 2));
    // Text and tag are items 0 and 1, so 2 finds nothing; the next call removes the tag although
    // it stands last in the list, behind the key and the box.
    EXPECT_FALSE(DeleteItem(s.list, 2));
    EXPECT_TRUE(DeleteItem(s.list, 1));
    EXPECT_EQ(s.list.GetCount(), 3);
    EXPECT_FALSE(DeleteObjectAt(s.list, 0, box));  // the text, not the edited box
    // The same arguments now give true because the previous call removed the text and row 0 has
    // become the box. The F1 object is no display row and is the one left at the end.
    EXPECT_TRUE(DeleteObjectAt(s.list, 0, box));
    EXPECT_TRUE(DeleteObjectAt(s.list, 5, box));  // nothing there
    EXPECT_EQ(s.list.GetCount(), 1);
}

// The same code can mean different symbols: 244 is Ohms on one panel type, Integral Top on another
// and unknown on a third.
TEST(PlainvaleModel, SymbolNamesByPanelType)
{
    EXPECT_STREQ(SymbolName(EScreenType::eText20x4Keypad, 244).GetString(), "[Symbol] Ohms");
    EXPECT_STREQ(SymbolName(EScreenType::eText40x8, 244).GetString(), "[Symbol] Integral Top");
    EXPECT_STREQ(SymbolName(EScreenType::eText20x2, 126).GetString(), "[Symbol] Right Arrow");
    EXPECT_STREQ(SymbolName(EScreenType::eText40x8, 29).GetString(), "[Symbol] Left/Right Arrow");
    EXPECT_STREQ(SymbolName(EScreenType::eText20x2, 65).GetString(), "[Symbol] Unknown");
    EXPECT_STREQ(SymbolName(EScreenType::eText30x16, 244).GetString(), "[Symbol] Unknown");
}

TEST(PlainvaleModel, SummaryRowsOfBothTabs)
{
    SList s;
    // The last argument, 0xF4, is 244, for which SymbolName gives Ohms on this panel type; the row
    // shows that name in place of the text.
    s.Add(new CTextObjData("\x87", 1, 0, COperationObj::eText, CTextObjData::eLeft, "\xF4"));
    s.Add(new CTextObjData("Speed", 2, 1));
    s.Add(new CTagObjData(CTagObjData::eMessage, "Mode", 3, 1));
    s.Add(new CTouchObjData(CRect(0, 0, 4, 1), new CFNDriveValue(COperationObj::eDriveValue, CFunctionKey::eF1,
                                                                 "TANKLEVEL_HIGH", 3.0f)));
    s.Add(new CTouchObjData(CRect(5, 0, 9, 1)));
    s.Add(new CBoxShapeObjData(CRect(0, 0, 1, 1)));
    s.Add(new CGraphShapeObjData(CRect(0, 0, 1, 1)));
    s.Add(new CStaticBitmapObjData("Logo", 0, 0));
    s.Add(new CDynamicBitmapObjData("Run", 0, 0));
    s.Add(new CFNDriveValue(COperationObj::eDriveValue, CFunctionKey::eF1, "TANKLEVEL_HIGH", 3.0f));
    s.Add(new CFNDriveToggle(COperationObj::eToggle, CFunctionKey::eF2, "Pump", 0.0f, 1.5f));
    s.Add(new CFNDriveValue(COperationObj::eContinuousDrive, CFunctionKey::eF3, "Speed", 100.0f, 0.0f));
    s.Add(new CFunctionKey(COperationObj::eDisabled, CFunctionKey::eF4));
    s.Add(new CFNRunScript(CFunctionKey::eF5, "Scale", ""));
    s.Add(new CFNGotoScreen(CFunctionKey::eF16, "Far"));  // beyond the panel's keys
    // Nine of the fifteen objects become display rows; the six function key objects are left to
    // the other tab.
    const std::vector<SSummaryRow> display = DisplayRows(s.list, EScreenType::eText20x4Keypad);
    EXPECT_EQ(Texts(display, 1),
              (std::vector<std::string>{"[Symbol] Ohms", "Speed", "[Mode.Message]", "[Touch] Drive value to point",
                                        "[Touch] Unassigned", "[Box]", "[Bargraph]", "[Static Image]",
                                        "[Dynamic Image]"}));
    EXPECT_EQ(display[2].columns[0], "(3, 1)");
    // Item data is the item number, not the row index: row 4 is the second touch region, hence
    // 20001.
    EXPECT_EQ(display[2].itemData, 2);
    EXPECT_EQ(display[4].itemData, 20001);

    const SPanelInfo info = Info(2);
    const std::vector<SSummaryRow> keys = FunctionKeyRows(s.list, info);
    // There is one row per key of the panel, assigned or not. These checks are ASSERTs because
    // begin() + 6 below would run past the end of a shorter vector.
    ASSERT_EQ(keys.size(), static_cast<size_t>(info.m_arrKeyRects.GetSize()));
    ASSERT_GE(keys.size(), 6u);
    const std::vector<std::string> tasks = Texts(keys, 1), details = Texts(keys, 2);
    EXPECT_EQ(std::vector<std::string>(tasks.begin(), tasks.begin() + 6),
              (std::vector<std::string>{"Drive value to point", "Toggle drive out", "Continuous Drive Out", "Disabled",
                                        "Run Script", "Unassigned"}));
    // Point names are cut to ten characters, so TANKLEVEL_HIGH shows as TANKLEVEL_. Disabled and
    // unassigned keys have empty details.
    EXPECT_EQ(std::vector<std::string>(details.begin(), details.begin() + 6),
              (std::vector<std::string>{"TANKLEVEL_ = 3", "Pump  (0 & 1.5)", "Speed (100 & 0)", "", "Scale", ""}));
    EXPECT_EQ(keys[0].columns[0], "F1");
    // Continuous drive on the larger panels shows one value.
    EXPECT_EQ(Texts(FunctionKeyRows(s.list, Info(5)), 2)[2], "Speed = 100");
}

TEST(PlainvaleModel, PrintSectionsListScriptsKeysAndPoints)
{
    SList s;
    s.Add(new CEVRunScript(COperationObj::eOnEntry, "CountBatch", "0"));
    s.Add(new CEVRunScript(COperationObj::ePinExpire, "Lock", "a, b"));
    s.Add(new CTagObjData(CTagObjData::eValue, "Level", 0, 0));
    s.Add(new CFNDriveValue(COperationObj::eDriveValue, CFunctionKey::eF1, "TANKLEVEL_HIGH", 3.0f));
    s.Add(new CFNDriveValue(COperationObj::eIncrement, CFunctionKey::eF2, "Speed", 2.5f));
    s.Add(new CFNDriveToggle(COperationObj::eToggle, CFunctionKey::eF3, "Pump", 0.0f, 1.0f));
    s.Add(new CFNGotoScreen(CFunctionKey::eF4, "Main"));
    s.Add(new CFNDriveValue(COperationObj::eContinuousDrive, CFunctionKey::eF5, "Speed", 100.0f, 0.0f));
    s.Add(new CFNRecipeActivate(CFunctionKey::eF6, "Batch"));
    s.Add(new CFunctionKey(COperationObj::eDisabled, CFunctionKey::eF7));
    s.Add(new CGraphShapeObjData(CRect(0, 0, 1, 1)));
    // The constructor call gives no point, so it is set here through the tail, which is the
    // bargraph only until the next Add.
    dynamic_cast<CGraphShapeObjData*>(s.list.GetTail())->m_strPointTag = "Level";
    s.Add(new CDynamicBitmapObjData("PumpRun", 0, 0));
    const std::vector<SPrintSection> sections = PrintSections(s.list, EScreenType::eText40x4);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].header, "Page Scripts:");
    EXPECT_EQ(sections[0].lines, (std::vector<CString>{"On Startup  : CountBatch (0)", "Pin Expired : Lock (a, b)"}));
    EXPECT_EQ(sections[1].lines,
              (std::vector<CString>{"F1 = DriveOut - Point:'TANKLEVEL_' Value:3", "F2 = Increment - Point:'Speed' Inc:2.5",
                                    "F3 = Toggle - Point:'Pump' Values:0 & 1", "F4 = Goto Screen -'Main'",
                                    "F5 = Constant DriveOut - Point:'Speed' Values:100 & 0",
                                    "F6 = Activate Recipe - 'Batch'", "F7 = Disabled"}));
    // Points come from the tag, the bargraph and the dynamic image in list order. Duplicates stay,
    // and points used only by keys, such as Speed and Pump, are not listed.
    EXPECT_EQ(sections[2].lines, (std::vector<CString>{"Level", "Level", "PumpRun"}));

    SList quiet;
    quiet.Add(new CTextObjData("Only text", 0, 0));
    // A screen with nothing to list yields no sections at all, rather than headers without lines.
    EXPECT_TRUE(PrintSections(quiet.list, EScreenType::eText20x2).empty());
    // FitText makes the text exactly the given width: six characters gain two spaces to reach 8,
    // and a longer text is cut.
    EXPECT_EQ(FitText("Panel:", 8), "Panel:  ");
    EXPECT_EQ(FitText("Screen name", 6), "Screen");
}

}  // namespace
