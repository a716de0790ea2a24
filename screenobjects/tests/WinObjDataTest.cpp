// Graphic screen objects: the properties each kind requires and offers, the
// packed and archived forms, the factory, copies of the common properties, the
// editor's answers and the origin correction of polygons and polylines.
#include "ScreenTestSupport.h"
#include "screenobjects/WinObjData.h"

#include <functional>

using namespace screentest;

namespace {

using Op = COperationObj;

// The common properties in their fixed order, named as the table names them.
const std::vector<std::string> kCommon = {"Font",    "Fill",   "Touch",  "Pen",   "Visible",
                                          "Blink",   "Move_X", "Move_Y", "Rotate"};

// The order must match kCommon entry for entry, because NamesWhere pairs the two by index. The
// pointers lead into the object itself, so it has to outlive the list, and a caller can also set
// flags through them.
std::vector<CWinElementProperty*> Common(CWinObjData& object)
{
    return {&object.m_PropFont,    &object.m_PropFill,   &object.m_PropTouch,  &object.m_PropPen,
            &object.m_PropVisible, &object.m_PropBlink, &object.m_PropMove_X, &object.m_PropMove_Y,
            &object.m_PropRotate};
}

// Joins the names of the properties that satisfy the predicate with commas, in table order. No
// match gives an empty string, which is how the tables below write "none".
std::string NamesWhere(CWinObjData& object, const std::function<bool(CWinElementProperty&)>& wanted)
{
    std::string names;
    const auto props = Common(object);
    for (size_t i = 0; i < props.size(); ++i) {
        if (wanted(*props[i]))
            names += (names.empty() ? "" : ",") + kCommon[i];
    }
    return names;
}

// The property type numbers of the dump, in order, after the item lines.
std::string DumpedTypes(CWinObjData& object)
{
    CStringArray lines;
    object.DumpData(lines);
    std::string types;
    for (const std::string& line : Lines(lines)) {
        // The prefix is 15 characters long and a closing quote ends the line, so the number has
        // size - 16 characters: "Property Type='13'" has 18, which leaves 2 and yields "13". The
        // alarm property dumps no type line, so its m_flSize line marks its place instead.
        if (line.rfind("Property Type='", 0) == 0)
            types += (types.empty() ? "" : ",") + line.substr(15, line.size() - 16);
        else if (line.rfind("m_flSize=", 0) == 0)
            types += (types.empty() ? "" : ",") + std::string("alarm");
    }
    return types;
}

// Builds each kind through the factory and compares its flags, abilities and dump with one table
// row. A new kind needs a row here. A changed flag shows up under the class name that the failure
// message prints.
TEST(WinObjDataTest, EachKindRequiresAndOffersItsProperties)
{
    struct Case {
        Op::EOpCode code;
        const char* className;
        const char* required;
        const char* enabled;  // besides the required ones
        bool move, rotate, stretch;
        const char* dumped;  // property types after the item lines
    };
    // The dump column cannot be derived from the flag columns. CWinObjBitmap and CWinObjDyn2Bitmap
    // offer the same properties, yet only the first dumps a 14. The image kinds with several
    // states also dump one 3 for each state image, two or sixteen, after their own number.
    const std::vector<Case> cases = {
        {Op::eWinStaticText, "CWinObjStaticText", "Font,Fill", "Touch,Visible,Blink,Move_X,Move_Y", true, false, false, "1,13,14,0,15,16,17"},
        {Op::eWinPointInfo, "CWinObjPointInfo", "Font,Fill", "Touch,Visible,Blink,Move_X,Move_Y", true, false, false, "2,13,14,0,15,16,17"},
        {Op::eWinBitmap, "CWinObjBitmap", "", "Touch,Visible,Blink,Move_X,Move_Y", true, false, true, "3,0,14,16,17"},
        {Op::eWinTrend, "CWinObjTrend", "Pen", "Fill,Touch,Visible,Blink", false, false, true, "5,13,15,14,0,16"},
        {Op::eWinMeter, "CWinObjMeter", "Font", "Touch,Visible,Move_X,Move_Y", true, false, true, "6,13,0,16"},
        {Op::eWinButton, "CWinObjButton", "Touch", "Font,Fill,Visible,Blink,Move_X,Move_Y", true, false, true, "4,0,13,14,15,16"},
        {Op::eWinAlarm, "CWinObjAlarm", "Font", "Fill,Touch,Pen,Visible,Blink", false, false, false, "alarm,13,14,15,0,16"},
        {Op::eWinBarGraph, "CWinObjBarGraph", "", "Fill,Touch,Pen,Visible,Blink,Move_X,Move_Y", true, false, true, "8,14,0,15,16,17"},
        {Op::eWinShape, "CWinObjShape", "Fill", "Touch,Pen,Visible,Blink,Move_X,Move_Y,Rotate", true, true, true, "9,14,0,15,16,17"},
        {Op::eWinLine, "CWinObjLine", "Pen", "Touch,Visible,Blink,Move_X,Move_Y,Rotate", true, true, true, "10,15,0,16,17"},
        {Op::eWinRect, "CWinObjRect", "", "Fill,Touch,Pen,Visible,Blink,Move_X,Move_Y,Rotate", true, true, true, "11,14,0,15,16,17"},
        {Op::eWinEllipse, "CWinObjEllipse", "", "Fill,Touch,Pen,Visible,Blink,Move_X,Move_Y", true, false, true, "12,14,0,15,16,17"},
        {Op::eWinDyn2Bitmap, "CWinObjDyn2Bitmap", "", "Touch,Visible,Blink,Move_X,Move_Y", true, false, true, "21,3,3,0,16,17"},
        {Op::eWinDyn16Bitmap, "CWinObjDyn16Bitmap", "", "Touch,Visible,Blink,Move_X,Move_Y", true, false, true, "22,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,0,16,17"},
        {Op::eWinThumbnail, "CWinObjThumbnail", "", "Touch,Visible,Blink,Move_X,Move_Y", true, false, false, "23,0,16,17"},
        {Op::eWinWebBrowser, "CWinObjWebBrowser", "", "", false, false, false, "24"},
        {Op::eWinArc, "CWinObjArc", "", "Touch,Pen,Visible,Blink,Move_X,Move_Y", true, false, true, "25,0,15,16,17"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Op> created(Op::CreateOperationObj(c.code));
        // Asserts rather than expects, because the static_cast below is only valid once the
        // factory has returned the class named in the row.
        ASSERT_STREQ(created->GetRuntimeClass()->m_lpszClassName, c.className);
        auto& object = static_cast<CWinObjData&>(*created);
        EXPECT_EQ(object.m_eOpCode, c.code);
        EXPECT_EQ(NamesWhere(object, [](auto& p) { return p.m_bRequired; }), c.required) << c.className;
        // The same column serves for required and used: in a new object the required properties
        // are already in use and no others are.
        EXPECT_EQ(NamesWhere(object, [](auto& p) { return p.m_bUsed; }), c.required) << c.className;
        EXPECT_EQ(NamesWhere(object, [](auto& p) { return p.m_bEnabled && !p.m_bRequired; }), c.enabled)
            << c.className;
        EXPECT_EQ(object.CanBeMoved(), c.move) << c.className;
        EXPECT_EQ(object.CanBeRotated(), c.rotate) << c.className;
        EXPECT_EQ(object.StretchInEditor(), c.stretch) << c.className;
        EXPECT_TRUE(object.DragInEditor()) << c.className;
        EXPECT_EQ(DumpedTypes(object), c.dumped) << c.className;

        // Created by run-time class, the object has the same flags.
        std::unique_ptr<CObject> byClass(created->GetRuntimeClass()->CreateObject());
        auto& same = static_cast<CWinObjData&>(*byClass);
        EXPECT_EQ(same.m_eOpCode, c.code);
        // Compared with the factory's object rather than with the table, so that both ways of
        // creating an object must set the same flags. An archive creates its objects by run-time
        // class.
        EXPECT_EQ(NamesWhere(same, [](auto& p) { return p.m_bEnabled; }),
                  NamesWhere(object, [](auto& p) { return p.m_bEnabled; }));
    }
}

// Checks the getters against the flags: a property the kind does not offer comes back as a null
// pointer, so callers must test the result before they use it.
TEST(WinObjDataTest, NewStaticTextAndAccessors)
{
    CWinObjStaticText text(10, 20);
    // The start rectangle is 2 by 2 with the given point at its left and bottom edges: 10 to 10 +
    // 2 across, and 20 - 2 to 20 down.
    EXPECT_EQ(text.m_Rect, CRect(10, 18, 12, 20));
    EXPECT_TRUE(text.m_PropStaticText.m_bUsed && text.m_PropStaticText.m_bRequired);
    EXPECT_TRUE(text.IsUsedFont() && text.IsUsedFill());
    EXPECT_TRUE(text.IsEnabledTouch() && !text.IsUsedTouch());
    EXPECT_EQ(text.GetPropPen(), nullptr);
    EXPECT_EQ(text.GetPropRotate(), nullptr);
    EXPECT_EQ(text.GetPropFont(), &text.m_PropFont);
    EXPECT_EQ(text.GetWinProp(&text.m_PropStaticText), &text.m_PropStaticText);
    // GetWinProp hands back its own argument only when the property is offered. Static text does
    // not offer Pen, so the result is null although the member exists in the object.
    EXPECT_EQ(text.GetWinProp(&text.m_PropPen), nullptr);
    // Used and enabled are separate questions: Visible may be switched on for this kind, but a new
    // object does not have it switched on.
    EXPECT_FALSE(text.IsUsedProp(&text.m_PropVisible));
    EXPECT_TRUE(text.IsEnabledProp(&text.m_PropVisible));
    EXPECT_EQ(text.GetQuality(), RuntimeQuality::Good);
    CString shown;
    // The return value does not say whether a text was supplied: the call returns false and still
    // fills the string with the default caption.
    EXPECT_FALSE(text.GetDisplayText(shown));
    EXPECT_EQ(shown, "No Text");

    CWinObjTrend trend;
    EXPECT_EQ(trend.GetPropPen(), &trend.m_PropPen);

    // A plain object offers nothing and archives and packs its item part only.
    CWinObjData plain;
    EXPECT_EQ(plain.m_eOpCode, Op::eWinStaticText);
    EXPECT_EQ(NamesWhere(plain, [](auto& p) { return p.m_bEnabled; }), "");
    // Ten bytes make up the item part: the operation code 17 at the front, and the x and y words,
    // both 0 here, at the end. No property bytes follow, not even the single 0 that an unused
    // property otherwise packs to.
    EXPECT_EQ(Pack(plain, nullptr), (Bytes{17, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CWinObjLogCtrl log;
    EXPECT_EQ(Pack(log, nullptr).size(), 10u);
    EXPECT_EQ(log.m_PageButtons[1].m_eOpCode, Op::eWinButton);
    EXPECT_EQ(DumpedTypes(log), "");

    CWinObjAlarm alarm;
    // The two lists are numbered in reverse: the first has identifier 2 and the second 1. Code
    // that goes from an identifier to a list must not take the one for the index of the other.
    EXPECT_EQ(alarm.m_LogLists[0].GetKSIdentifier(), 2);
    EXPECT_EQ(alarm.m_LogLists[1].GetKSIdentifier(), 1);
    EXPECT_EQ(alarm.m_LogLists[1].m_Indexes, (std::vector<LONG>{-1, -1}));
}

// Pins the packed layout byte by byte for a plain rectangle. After that a shape that uses all the
// common properties goes through packing, reading and packing again.
TEST(WinObjDataTest, PackedRectangleAndItsRoundTrip)
{
    CWinObjRect rect(300, 200);
    rect.m_PropRect.m_wWidth = 80;
    Bytes expected{27, 0, 0, 0, 0, 0};
    // Both words are stored low byte first: 300 is 0x012C and packs as 2C 01, and 200 packs as C8
    // 00.
    AppendWord(expected, 300);
    AppendWord(expected, 200);
    // The base part of the rectangle's own property: used, required and enabled, each one byte,
    // then the type number 11 as a word. Its width of 80 comes next, followed by two words that
    // are still 0.
    Append(expected, {1, 1, 1, 11, 0});
    AppendWord(expected, 80);
    AppendWord(expected, 0);
    AppendWord(expected, 0);
    // Each of the nine common properties is unused and packs to a single 0 byte. The whole record
    // is therefore 10 + 5 + 6 + 9 = 30 bytes.
    expected.insert(expected.end(), 9, 0);
    EXPECT_EQ(Pack(rect, nullptr), expected);

    // With every common property used and a touch key, through the screen's
    // reader: the length word stays 0 and every byte is read.
    auto screen = Screen(6);
    CWinObjShape shape(5, 6);
    shape.m_PropShape.AddNode(1, 2);
    for (CWinElementProperty* prop : Common(shape))
        prop->m_bUsed = true;
    shape.m_PropTouch.m_TouchItems[4].m_pKeyOperation = new CFNGotoScreen(CFunctionKey::eF1, "Next");
    shape.m_PropRotate.m_Angle = 45;
    shape.m_PropFont.m_strFaceName = "Tahoma";
    const Bytes bytes = Pack(shape, screen.get());
    EXPECT_EQ(LengthWord(bytes), 0u);
    bool unpacked = false;
    ULONGLONG consumed = 0;
    auto read = UnPack(bytes, screen.get(), unpacked, nullptr, nullptr, &consumed);
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(consumed, bytes.size());
    auto& copy = static_cast<CWinObjShape&>(*read);
    EXPECT_EQ(copy.m_PropRotate.m_Angle, 45.0f);
    EXPECT_EQ(copy.m_PropFont.m_strFaceName, "Tahoma");
    EXPECT_TRUE(copy.m_PropTouch.IsSlotFilled(4));
    // Packing the copy again compares every packed field at once, including those the lines above
    // do not look at.
    EXPECT_EQ(Pack(copy, screen.get()), bytes);
}

// Puts an ellipse with an unresolvable point between two sound objects. The reader has to drop the
// ellipse and still find the start of the arc behind it, which works only if the failed object's
// bytes are read to their end.
TEST(WinObjDataTest, UnresolvedPropertyDropsTheObjectButNotTheRest)
{
    auto screen = Screen(6);
    screen->m_Objects.AddTail(new CWinObjRect(1, 1));
    auto* moving = new CWinObjEllipse(2, 2);
    moving->m_PropVisible.m_bUsed = true;
    moving->m_PropVisible.m_strPointTag = "Gone";
    screen->m_Objects.AddTail(moving);
    screen->m_Objects.AddTail(new CWinObjArc(3, 3));
    Resolver numbering;
    const Bytes bytes = PackRecord(*screen, &Resolver::Callback, &numbering);
    Resolver reading;
    // The reading side starts with the names that packing numbered, then loses point 1. That was
    // the ellipse's "Gone", the only point name set on these objects, so just that one lookup
    // fails.
    reading.names = numbering.names;
    reading.names.erase({SRecID::ePoint, 1});
    CKSScreenRec read;
    read.m_PanelType = 6;
    UnPackRecord(bytes, read, &Resolver::Callback, &reading);
    // Asserted first because GetHead and GetTail below need a list that is not empty.
    ASSERT_EQ(read.m_Objects.GetCount(), 2);
    EXPECT_TRUE(read.m_Objects.GetHead()->IsKindOf(RUNTIME_CLASS(CWinObjRect)));
    EXPECT_TRUE(read.m_Objects.GetTail()->IsKindOf(RUNTIME_CLASS(CWinObjArc)));
}

// Switches on one property that the kind does not offer on each of two objects, then follows those
// flags through storing, loading and storing again.
TEST(WinObjDataTest, ScreenArchivesItsGraphicObjects)
{
    auto screen = Screen(7);
    auto* bitmap = new CWinObjBitmap(4, 5);
    bitmap->m_PropBitmap.m_strImageName = "Logo";
    bitmap->m_PropFill.Enable();
    screen->m_Objects.AddTail(bitmap);
    auto* button = new CWinObjButton(6, 7);
    button->m_PropButton.m_strText = "Go";
    button->m_PropPen.Enable();
    button->m_PropTouch.m_TouchItems[0].m_pKeyOperation = new CFunctionKey(Op::eCloseSoftware);
    screen->m_Objects.AddTail(button);
    screen->m_Objects.AddTail(new CWinObjLogCtrl(8, 9));

    const Bytes archived = ArchiveObject(screen.get());
    const std::string text(archived.begin(), archived.end());
    EXPECT_NE(text.find("CWinObjBitmap"), std::string::npos);
    // Fill of a bitmap and Pen of a button are never offered, stored or loaded.
    EXPECT_FALSE(bitmap->m_PropFill.m_bEnabled);
    // Storing changes the source objects as well: the flags that Enable set a few lines up are off
    // again once ArchiveObject returns.
    EXPECT_FALSE(button->m_PropPen.m_bEnabled);

    auto loaded = LoadObject(archived);
    auto& copy = static_cast<CKSScreenRec&>(*loaded);
    ASSERT_EQ(copy.m_Objects.GetCount(), 3);
    // GetNext returns the current object and moves the position on, so these calls must stay in
    // the order in which the objects were added. The casts rely on that order.
    POSITION pos = copy.m_Objects.GetHeadPosition();
    auto* readBitmap = static_cast<CWinObjBitmap*>(copy.m_Objects.GetNext(pos));
    auto* readButton = static_cast<CWinObjButton*>(copy.m_Objects.GetNext(pos));
    EXPECT_EQ(readBitmap->m_PropBitmap.m_strImageName, "Logo");
    EXPECT_EQ(readBitmap->m_wY, 5);
    EXPECT_EQ(readButton->m_PropButton.m_strText, "Go");
    EXPECT_TRUE(readButton->m_PropTouch.IsSlotFilled(0));
    EXPECT_TRUE(copy.m_Objects.GetNext(pos)->IsKindOf(RUNTIME_CLASS(CWinObjLogCtrl)));
    // Stored once more, both hold the corrected flags.
    EXPECT_EQ(ArchiveObject(&copy), ArchiveObject(screen.get()));
    // Nothing but the two flags changed between the stores, and yet the bytes differ. The first
    // archive therefore still carries the flags as Enable set them, which is why loading has to
    // correct them too.
    EXPECT_NE(ArchiveObject(screen.get()), archived);

    // An archive whose bitmap says Fill is offered loads with Fill not offered.
    CWinObjBitmap loose;
    loose.m_PropFill.Enable();
    CByteArray bytes;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        // The qualified name calls the base class's Serialize directly instead of going through
        // virtual dispatch, so Fill goes out marked as offered.
        loose.CWinObjData::Serialize(ar);
        // Closing flushes the archive's buffer into the file. Without it the length and the bytes
        // taken next could fall short.
        ar.Close();
        bytes.SetSize(static_cast<INT_PTR>(file.GetLength()));
        std::copy(file.GetBuffer(), file.GetBuffer() + file.GetLength(), bytes.GetData());
    }
    CWinObjBitmap fromLoose;
    // The file works on the array's own memory rather than on a copy, so the array must stay alive
    // and keep its size until loading is done.
    CMemFile file(bytes.GetData(), static_cast<UINT>(bytes.GetSize()));
    CArchive ar(&file, CArchive::load);
    fromLoose.Serialize(ar);
    EXPECT_FALSE(fromLoose.m_PropFill.m_bEnabled);
}

// Covers what CopyAllProps takes over and what it leaves, what RemoveAllProps clears, and how the
// abilities and the editor's answers follow from an object's state.
TEST(WinObjDataTest, CopiesAndAbilities)
{
    CWinObjButton source(1, 2);
    source.m_PropFont.m_bUsed = true;
    source.m_PropFont.m_nHeight = 20;
    source.m_PropTouch.m_TouchItems[2].m_pKeyOperation =
        new CFNDriveValue(Op::eDriveValue, CFunctionKey::eF1, "Speed", 50.0f);
    source.m_PropButton.m_strText = "Source";
    // Held by pointer so that it can be destroyed halfway through the test, while the source is
    // still in use.
    auto target = std::make_unique<CWinObjRect>(3, 4);
    target->CopyAllProps(&source);
    EXPECT_EQ(target->m_PropFont.m_nHeight, 20);
    // The flags are copied along with the values: a rectangle does not require Touch, but a button
    // does, and the target now has the button's flag.
    EXPECT_TRUE(target->m_PropTouch.m_bRequired);
    ASSERT_TRUE(target->m_PropTouch.IsSlotFilled(2));
    // The key operation must be a separate object. If both slots held the same pointer, destroying
    // the target would leave the source with a dangling one.
    EXPECT_NE(target->m_PropTouch.m_TouchItems[2].m_pKeyOperation,
              source.m_PropTouch.m_TouchItems[2].m_pKeyOperation);
    EXPECT_EQ(target->m_PropRect.m_PropType, CWinElementProperty::EPropType::Rect);
    target.reset();
    EXPECT_TRUE(source.m_PropTouch.IsSlotFilled(2));

    source.RemoveAllProps();
    EXPECT_EQ(NamesWhere(source, [](auto& p) { return p.m_bUsed; }), "");
    // Removing clears only the used flag of the common properties. Touch stays required and
    // enabled, so required no longer implies used after this call, and the button's own property
    // is not touched at all.
    EXPECT_TRUE(source.m_PropTouch.m_bRequired && source.m_PropTouch.m_bEnabled);
    EXPECT_TRUE(source.m_PropButton.m_bUsed);

    CWinObjEllipse ellipse;
    ellipse.SetDynamicAbility(CWinObjData::eCanRotate);
    // The call replaces the set of abilities instead of adding to it: an ellipse could be moved
    // before and now cannot. The Move_X flag survives, so ability and offered property can
    // disagree.
    EXPECT_FALSE(ellipse.CanBeMoved());
    EXPECT_TRUE(ellipse.CanBeRotated());
    EXPECT_TRUE(ellipse.IsEnabledMove_X() && ellipse.IsEnabledRotate());

    ellipse.m_RedrawFlags[1] = true;
    // One set flag is enough to ask for a redraw.
    EXPECT_TRUE(ellipse.NeedsRedraw());
    ellipse.DrawDone();
    EXPECT_FALSE(ellipse.NeedsRedraw());

    CWinObjWebBrowser browser;
    EXPECT_EQ(NamesWhere(browser, [](auto& p) { return p.m_bEnabled; }), "");
    EXPECT_FALSE(browser.CanBeMoved());

    CWinObjBitmap bitmap;
    EXPECT_TRUE(bitmap.DragInEditor());
    bitmap.m_PropBitmap.m_bFixToBackground = true;
    EXPECT_FALSE(bitmap.DragInEditor());
}

// Runs the same rows through a polygon and a polyline. The origin moves to the smallest x and y
// among the nodes and the nodes shift back by as much, so that the figure keeps its place.
TEST(WinObjDataTest, AdjustLocationMovesTheOriginToTheNodes)
{
    struct Case {
        const char* name;
        WORD x, y;
        std::vector<std::pair<float, float>> nodes;
        WORD newX, newY;
        std::vector<std::pair<float, float>> newNodes;
    };
    // In "inside" the smallest x is 5 and the smallest y is 3, so 100, 100 becomes 105, 103 and
    // the node 5, 7 becomes 0, 4. In "fractions" the origin moves by the whole part only, 10 + 2.5
    // to 12, while the nodes shift by the full 2.5. In the last row 65530 + 10 is 65540, which
    // leaves 4 in 16 bits.
    const std::vector<Case> cases = {
        {"inside", 100, 100, {{5, 7}, {9, 3}}, 105, 103, {{0, 4}, {4, 0}}},
        {"already at the origin", 100, 100, {{0, 4}, {4, 0}}, 100, 100, {{0, 4}, {4, 0}}},
        {"left of the origin", 100, 50, {{-10, 2}, {5, 8}}, 90, 52, {{0, 0}, {15, 6}}},
        {"fractions", 10, 10, {{2.5f, 1.5f}, {4, 3}}, 12, 11, {{0, 0}, {1.5f, 1.5f}}},
        {"no nodes", 7, 8, {}, 7, 8, {}},
        // Past the display's left and top edges the 16-bit origin wraps round:
        // read as signed, -7 and -4.
        {"past the left edge", 3, 0, {{-10, -4}, {5, 6}}, 65529, 65532, {{0, 0}, {15, 10}}},
        {"back from the wrap", 65530, 65535, {{10, 1}, {20, 2}}, 4, 0, {{0, 0}, {10, 1}}},
    };
    for (const auto& c : cases) {
        for (bool polygon : {true, false}) {
            CWinObjShape shape(c.x, c.y);
            CWinObjLine line(c.x, c.y);
            // The cast on one branch gives both branches the common base type, without which the
            // conditional expression would not compile.
            CWinPropNodes& nodes = polygon ? static_cast<CWinPropNodes&>(shape.m_PropShape) : line.m_PropLine;
            for (size_t i = 0; i < c.nodes.size(); ++i)
                nodes.m_Nodes[i] = {c.nodes[i].first, c.nodes[i].second};
            // Writing into the node table directly leaves the count alone, so it has to be set by
            // hand. Nodes beyond the count are ignored.
            nodes.m_wNumNodes = static_cast<WORD>(c.nodes.size());
            CWinObjData& object = polygon ? static_cast<CWinObjData&>(shape) : line;
            if (polygon)
                shape.AdjustLocation();
            else
                line.AdjustLocation();
            EXPECT_EQ(object.m_wX, c.newX) << c.name;
            EXPECT_EQ(object.m_wY, c.newY) << c.name;
            std::vector<std::pair<float, float>> after;
            for (int i = 0; i < nodes.m_wNumNodes; ++i)
                after.emplace_back(nodes.m_Nodes[i].x, nodes.m_Nodes[i].y);
            EXPECT_EQ(after, c.newNodes) << c.name;
        }
    }
}

}  // namespace
