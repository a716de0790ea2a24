// Boxes, bar graphs and touch areas: packed bytes, the touch rectangle's
// conversions on reading and on loading old archives, and the touch area's key
// operation (present, absent, or of a kind it cannot hold).
#include "ScreenTestSupport.h"

using namespace screentest;

namespace {

// Checks what boxes, bar graphs and touch areas write to a panel record and to an archive, and
// what comes back from each. A test builds an object, turns it into bytes with Pack and compares
// them with a literal record, or feeds bytes to UnPack and looks at the fields. A record is a
// two-byte code, a four-byte length of what follows, then the fields, low byte first. Reading can
// depend on the panel version, which a PanelVersionScope sets beforehand.
TEST(ShapeItemsTest, BoxPacksPenSizeBeforeFillStyle)
{
    CBoxShapeObjData box(CRect(2, 1, 10, 3));
    // The body is 10 bytes: the rectangle as the four words 2, 1, 10 and 3, then one byte of pen
    // size, 1, and one of fill style, 0.
    EXPECT_EQ(Pack(box, nullptr), (Bytes{33, 0, 10, 0, 0, 0, 2, 0, 1, 0, 10, 0, 3, 0, 1, 0}));

    // The archive keeps them the other way round.
    box.m_byPenSize = 3;
    box.m_byFillStyle = 5;
    const Bytes archive = ArchiveObject(&box);
    EXPECT_EQ(Bytes(archive.end() - 2, archive.end()), (Bytes{5, 3}));
    bool unpacked = false;
    auto read = UnPack(Pack(box, nullptr), nullptr, unpacked);
    EXPECT_EQ(static_cast<CBoxShapeObjData*>(read.get())->m_byFillStyle, 5);
}

TEST(ShapeItemsTest, BarGraphReferencesItsPoint)
{
    auto screen = Screen(4);
    CGraphShapeObjData bar(CRect(1, 1, 20, 2));
    bar.m_strPointTag = "Level";
    bar.m_byBarType = 2;
    bar.m_byShowBorder = 1;
    // Without a callback the point reference is six zero bytes, which still count in the length: 8
    // for the rectangle, 2 for bar type and border, and 6 make 16.
    EXPECT_EQ(Pack(bar, screen.get()),
              (Bytes{34, 0, 16, 0, 0, 0, 1, 0, 1, 0, 20, 0, 2, 0, 2, 1, 0, 0, 0, 0, 0, 0}));

    Resolver resolver;
    const Bytes bytes = Pack(bar, screen.get(), &Resolver::Callback, &resolver);
    EXPECT_EQ(resolver.calls[0].caption, "Bargraph");
    EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Level", "Panel1"}));
    Resolver unresolved;
    // A point that cannot be named costs the bar graph only its tag; the object itself still
    // reads, unlike a tag item, which is dropped.
    unresolved.unresolved = true;
    bool unpacked = false;
    auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &unresolved);
    EXPECT_TRUE(unpacked);
    EXPECT_TRUE(static_cast<CGraphShapeObjData*>(read.get())->m_strPointTag.IsEmpty());
}

TEST(ShapeItemsTest, TouchAreaPacksItsKeyOperationNested)
{
    CTouchObjData touch(CRect(0, 1, 2, 3), new CFunctionKey(COperationObj::eDisabled, CFunctionKey::eF2), 4);
    // The length 17 spans 8 bytes of rectangle, 1 of border style and the whole nested record of
    // 8, its own header included. The key F2 is written as 1.
    EXPECT_EQ(Pack(touch, nullptr), (Bytes{29, 0, 17, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4,  //
                                           9, 0, 2, 0, 0, 0, 1, 0}));
}

// The record holds touch units; reading a packed touch area back must give the
// rectangle that was packed, or an upload packs again to a different area.
TEST(ShapeItemsTest, ReadingKeepsTheTouchUnitsThatWerePacked)
{
    struct Case {
        WORD x, y, right, bottom;
    };
    // The first two rectangles differ only in the bottom, 85 against 84, so a reader that rounded
    // to whole cells could not return both.
    const std::vector<Case> cases = {
        {80, 64, 159, 85},
        {80, 64, 159, 84},
        {0, 0, 0, 0},
        {39, 21, 79, 42},
        {600, 400, 639, 479},
    };
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    for (const auto& c : cases) {
        CTouchObjData touch(CRect(c.x, c.y, c.right, c.bottom), new CFunctionKey);
        bool unpacked = false;
        const Bytes packed = Pack(touch, nullptr);
        auto read = UnPack(packed, nullptr, unpacked);
        auto* area = static_cast<CTouchObjData*>(read.get());
        EXPECT_EQ((std::vector<WORD>{area->m_wX, area->m_wY, area->m_wRight, area->m_wBottom}),
                  (std::vector<WORD>{c.x, c.y, c.right, c.bottom}))
            << c.x << "," << c.y << "," << c.right << "," << c.bottom;
        EXPECT_EQ(Pack(*area, nullptr), packed);
    }
}

TEST(ShapeItemsTest, PanelsBeforeVersion13WriteNoBorderStyle)
{
    // The body is 8 bytes of rectangle and 8 of nested key. A reader that expected a border style
    // between them would take the 9 of the key's code for it and start the nested record a byte
    // late.
    Bytes bytes{29, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 0, 0, 0, 5, 0};
    PanelVersionScope panel(12, eRevB);
    bool unpacked = false;
    ULONGLONG consumed = 0;
    auto read = UnPack(bytes, nullptr, unpacked, nullptr, nullptr, &consumed);
    EXPECT_EQ(consumed, bytes.size());
    auto* area = static_cast<CTouchObjData*>(read.get());
    EXPECT_EQ(area->m_byBorderStyle, 0);
    ASSERT_NE(area->m_pKeyOperation, nullptr);
    EXPECT_EQ(area->m_pKeyOperation->m_eKey, CFunctionKey::eF6);
}

// What is packed is read back: a touch area without an operation, and one whose
// nested object is no key operation, leave the objects behind them intact.
TEST(ShapeItemsTest, TouchAreaWithoutKeyOperationReadsBack)
{
    CTouchObjData empty;
    CTouchObjData holdsTag;
    CTagObjData tag;
    CBoxShapeObjData box(CRect(1, 2, 3, 4));
    Bytes bytes = Pack(empty, nullptr);
    Bytes nested = Pack(holdsTag, nullptr);
    const Bytes tagBytes = Pack(tag, nullptr);
    nested.insert(nested.end(), tagBytes.begin(), tagBytes.end());
    // The outer length must cover the appended tag, or the reader would take it for the next
    // object. Setting the low byte alone is enough while the body stays under 256 bytes.
    nested[2] = static_cast<BYTE>(nested.size() - 6);
    bytes.insert(bytes.end(), nested.begin(), nested.end());
    const Bytes boxBytes = Pack(box, nullptr);
    bytes.insert(bytes.end(), boxBytes.begin(), boxBytes.end());

    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    // The file reads straight from the vector's memory, so bytes must not be resized while the
    // file is in use.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    bool unpacked = false;
    for (int i = 0; i < 2; ++i) {
        auto area = COperationObj::UnPackOperationObj(nullptr, file, nullptr, nullptr, unpacked);
        ASSERT_TRUE(area->IsKindOf(RUNTIME_CLASS(CTouchObjData)));
        EXPECT_EQ(static_cast<CTouchObjData*>(area.get())->m_pKeyOperation, nullptr);
    }
    auto last = COperationObj::UnPackOperationObj(nullptr, file, nullptr, nullptr, unpacked);
    ASSERT_TRUE(last->IsKindOf(RUNTIME_CLASS(CBoxShapeObjData)));
    EXPECT_EQ(static_cast<CBoxShapeObjData*>(last.get())->m_wBottom, 4);
    EXPECT_EQ(file.GetPosition(), bytes.size());
}

TEST(ShapeItemsTest, VersionOneArchiveConvertsCellsToTouchUnits)
{
    Bytes body;
    AppendDword(body, 1);
    AppendDword(body, COperationObj::eTouch);
    // Left 1 becomes 1 * 40 = 40, and right 2, being inclusive, becomes 3 * 40 - 1 = 119. Top and
    // bottom are both row 3, which covers 64 to 84.
    Append(body, {1, 0, 3, 0, 2, 0, 3, 0});
    Append(body, {0, 0});  // no key operation
    auto loaded = LoadObject(ArchiveOf("CTouchObjData", body));
    auto* area = static_cast<CTouchObjData*>(loaded.get());
    EXPECT_EQ((std::vector<WORD>{area->m_wX, area->m_wY, area->m_wRight, area->m_wBottom}),
              (std::vector<WORD>{40, 64, 119, 84}));
    EXPECT_EQ(area->m_pKeyOperation, nullptr);

    // Version 3 keeps the rectangle and carries the border style and the operation.
    CTouchObjData current(CRect(40, 64, 119, 84), new CFNGotoScreen(CFunctionKey::eF1, "Next"), 2);
    auto copy = LoadObject(ArchiveObject(&current));
    auto* same = static_cast<CTouchObjData*>(copy.get());
    EXPECT_EQ(same->m_wRight, 119);
    EXPECT_EQ(same->m_byBorderStyle, 2);
    ASSERT_TRUE(same->m_pKeyOperation->IsKindOf(RUNTIME_CLASS(CFNGotoScreen)));
    EXPECT_EQ(static_cast<CFNGotoScreen*>(same->m_pKeyOperation)->m_strScreen, "Next");
}

}  // namespace
