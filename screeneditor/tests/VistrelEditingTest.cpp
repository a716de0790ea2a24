// The graphic screen editor's editing arithmetic without a window: snapping,
// NextTagName, copies of every kind, the item grid's cells and its tag walk, a
// drag step's redraw.
#include "VistrelEditing.h"

#include "DrawScreen.h"
#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(VistrelEditing, NextTagName)
{
    const struct {
        const char* tag;
        const char* next;
    } cases[] = {
        {"PUMP7", "PUMP8"},     {"PUMP09", "PUMP10"}, {"PUMP99", "PUMP100"},  {"A12B", "A13B"},
        {"VALVE", "VALVE_1"},   {"VALVE_1", "VALVE_2"}, {"", "_1"},           {"7", "8"},
        {"L0", "L1"},           {"T-5", "T-6"},       {"X2.5Y", "X2.6Y"},     {"AB00", "AB01"},
        // A number too large for an int starts again at 1, in the number's width.
        {"N2147483647", "N0000000001"}, {"N99999999999", "N00000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(NextTagName(c.tag).GetString()), c.next) << c.tag;
}

TEST(VistrelEditing, SnapCoordinateTruncates)
{
    const struct {
        int v, s, snapped;
    } cases[] = {{53, 10, 50}, {55, 10, 60}, {27, 10, 30}, {7, 10, 10}, {4, 10, 0}, {-14, 10, 0},
                 {-16, 10, -10}, {9, 1, 9}, {9, 0, 9}, {9, -3, 9}, {101, 100, 100}, {37, 2, 38}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapCoordinate(c.v, c.s), c.snapped) << c.v << " by " << c.s;
}

// Every kind the copy commands copy comes out as the same object at the new place.
TEST(VistrelEditing, CopyOfEveryKind)
{
    std::vector<std::unique_ptr<CWinObjData>> sources;
    auto* text = new CWinObjStaticText(12, 30);
    text->m_PropStaticText.m_strText = "Pump";
    text->m_PropFont.m_nHeight = 24;
    sources.emplace_back(text);
    auto* info = new CWinObjPointInfo(1, 2);
    info->m_PropPointInfo.m_strPointTag = "LAMP01";
    sources.emplace_back(info);
    auto* bitmap = new CWinObjBitmap(3, 4);
    bitmap->m_PropBitmap.m_nWidth = 33;
    sources.emplace_back(bitmap);
    sources.emplace_back(new CWinObjTrend(5, 6));
    sources.emplace_back(new CWinObjMeter(7, 8));
    auto* button = new CWinObjButton(9, 10);
    button->m_PropButton.m_wWidth = 70;
    sources.emplace_back(button);
    sources.emplace_back(new CWinObjAlarm(11, 12));
    sources.emplace_back(new CWinObjBarGraph(13, 14));
    auto* shape = new CWinObjShape(15, 16);
    shape->m_PropShape.AddNode(0, 0);
    shape->m_PropShape.AddNode(20, 5);
    shape->m_PropShape.AddNode(3, 30);
    sources.emplace_back(shape);
    auto* line = new CWinObjLine(17, 18);
    line->m_PropLine.AddNode(0, 0);
    line->m_PropLine.AddNode(40, 30);
    line->m_PropPen.m_nThickness = 3;
    sources.emplace_back(line);
    auto* rect = new CWinObjRect(19, 20);
    rect->m_PropRect.m_wWidth = 60;
    rect->m_PropFill.m_bUsed = 1;
    rect->m_PropFill.m_ColourA = 0x123456;
    sources.emplace_back(rect);
    sources.emplace_back(new CWinObjEllipse(21, 22));
    sources.emplace_back(new CWinObjDyn2Bitmap(23, 24));
    sources.emplace_back(new CWinObjDyn16Bitmap(25, 26));
    sources.emplace_back(new CWinObjArc(27, 28));
    ASSERT_EQ(sources.size(), 15u);
    for (auto& source : sources) {
        ASSERT_TRUE(IsCopyableKind(source->m_eOpCode));
        std::unique_ptr<CWinObjData> copy(CopyObject(source.get(), 100, 200));
        ASSERT_NE(copy, nullptr) << source->m_eOpCode;
        EXPECT_EQ(copy->m_eOpCode, source->m_eOpCode);
        EXPECT_EQ(typeid(*copy), typeid(*source));
        EXPECT_EQ(copy->m_wX, 100);
        EXPECT_EQ(copy->m_wY, 200);
        copy->m_wX = source->m_wX;
        copy->m_wY = source->m_wY;
        CStringArray a, b;
        source->DumpData(a);
        copy->DumpData(b);
        ASSERT_EQ(a.GetSize(), b.GetSize()) << source->m_eOpCode;
        for (int i = 0; i < a.GetSize(); ++i)
            EXPECT_EQ(std::string(a[i].GetString()), std::string(b[i].GetString())) << source->m_eOpCode;
    }
    CWinObjThumbnail thumbnail;
    CWinObjWebBrowser browser;
    EXPECT_EQ(CopyObject(&thumbnail, 1, 1), nullptr);
    EXPECT_EQ(CopyObject(&browser, 1, 1), nullptr);
    EXPECT_EQ(TextOffset(text), 24);
    EXPECT_EQ(TextOffset(rect), 0);
}

TEST(VistrelEditing, ItemGridCellsWalkRowByRow)
{
    SItemGridSettings settings;
    settings.rows = 2;
    settings.cols = 3;
    settings.spacing = 10;
    auto cells = [](const std::vector<POINT>& points) {
        std::vector<std::pair<int, int>> out;
        for (const POINT& p : points)
            out.emplace_back(p.x, p.y);
        return out;
    };
    // Outer 40 x 30: steps 36 and 26 (14, not 12, comes off).
    EXPECT_EQ(cells(ItemGridCells(10, 20, 40, 30, settings, 0)),
              (std::vector<std::pair<int, int>>{{46, 20}, {82, 20}, {10, 46}, {46, 46}, {82, 46}}));
    // Snapped cells are kept, so the walk goes on from the snapped place.
    EXPECT_EQ(cells(ItemGridCells(10, 20, 40, 30, settings, 10)),
              (std::vector<std::pair<int, int>>{{50, 20}, {90, 20}, {10, 50}, {50, 50}, {90, 50}}));
    settings.rows = settings.cols = 1;
    EXPECT_TRUE(ItemGridCells(10, 20, 40, 30, settings, 0).empty());
}

CFunctionKey* Drive(const char* tag)
{
    return new CFNDriveKnownPoint(COperationObj::eDriveKnownPoint, CFunctionKey::eF1, tag);
}

TEST(VistrelEditing, ItemGridTagWalk)
{
    SItemGridSettings settings;
    // Point information: the next tag in walk order.
    {
        CWinObjPointInfo source(0, 0);
        source.m_PropPointInfo.m_strPointTag = "LAMP01";
        CItemGridTags tags(settings);
        std::vector<std::string> seen;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<CWinObjData> copy(CopyObject(&source, 0, 0));
            tags.Rename(copy.get(), &source);
            seen.push_back(static_cast<CWinObjPointInfo*>(copy.get())->m_PropPointInfo.m_strPointTag.GetString());
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"LAMP02", "LAMP03", "LAMP04", "LAMP05", "LAMP06"}));
    }
    // A button's drive actions each walk on their own; a screen change keeps its settings;
    // a static fill keeps its point; a switch that is off keeps the source's tag.
    CWinObjButton button(0, 0);
    button.m_PropTouch.m_bUsed = 1;
    button.m_PropTouch.m_TouchItems[0].m_pKeyOperation = Drive("P1");
    button.m_PropTouch.m_TouchItems[1].m_pKeyOperation = Drive("Q10");
    button.m_PropTouch.m_TouchItems[2].m_pKeyOperation = new CFNGotoScreen(CFunctionKey::eF1, "Plant");
    button.m_PropFill.m_bUsed = 1;
    button.m_PropFill.m_bDynamic = false;
    button.m_PropFill.m_strPointTag = "F1";
    button.m_PropVisible.m_bUsed = 1;
    button.m_PropVisible.m_strPointTag = "V7";
    settings.next[3] = false;  // Visible
    CItemGridTags tags(settings);
    for (int i = 2; i <= 3; ++i) {
        std::unique_ptr<CWinObjData> copy(CopyObject(&button, 0, 0));
        tags.Rename(copy.get(), &button);
        CString p, q;
        copy->m_PropTouch.GetPointTag(&p, 0);
        copy->m_PropTouch.GetPointTag(&q, 1);
        EXPECT_EQ(std::string(p.GetString()), "P" + std::to_string(i));
        EXPECT_EQ(std::string(q.GetString()), "Q" + std::to_string(i + 9));
        auto* screen = dynamic_cast<CFNGotoScreen*>(copy->m_PropTouch.m_TouchItems[2].m_pKeyOperation);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(copy->m_PropFill.m_strPointTag, "F1");
        EXPECT_EQ(copy->m_PropVisible.m_strPointTag, "V7");
    }
}

// The renderer's overlap set, counted from recorded frames, and the largest set
// a drag step redraws one by one.
TEST(VistrelEditing, OverlapSetAndItsLimit)
{
    EXPECT_EQ(OverlapRedrawLimit(0), 0u);
    EXPECT_EQ(OverlapRedrawLimit(10), 9u);
    EXPECT_EQ(OverlapRedrawLimit(1000), 199u);
    EXPECT_LT(OverlapRedrawLimit(100000), 250u);

    const struct {
        const char* name;
        std::vector<CRect> frames;
        CRect frame;
        size_t limit;
        size_t count;
    } cases[] = {
        {"none met", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {20, 20, 30, 30}, 10, 0},
        {"edges touching do not meet", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {20, 0, 30, 10}, 10, 0},
        {"a chain through others", {{0, 0, 10, 10}, {8, 0, 18, 10}, {16, 0, 26, 10}, {40, 0, 50, 10}}, {0, 0, 2, 2},
         10, 3},
        {"empty frames never meet", {{5, 5, 5, 5}, {0, 0, 10, 10}}, {0, 0, 10, 10}, 10, 1},
        {"counting stops past the limit", {{0, 0, 10, 10}, {8, 0, 18, 10}, {16, 0, 26, 10}, {24, 0, 34, 10}},
         {0, 0, 2, 2}, 1, 2},
    };
    for (const auto& c : cases) {
        CKSScreenRec screen;
        for (const CRect& r : c.frames) {
            auto* rect = new CWinObjRect(0, 0);
            rect->m_Rect = r;
            screen.m_Objects.AddTail(rect);
        }
        EXPECT_EQ(CountOverlapSet(&screen, c.frame, c.limit), c.count) << c.name;
    }
}

// A drag step leaves the picture a full redraw would draw with the moved object
// last: objects beside the new frame as well as the old one keep their pixels,
// and a screen whose overlaps chain across it is redrawn whole.
TEST(VistrelEditing, DragStepLeavesTheFullRedrawsPicture)
{
    struct SBox {
        WORD x, y, w, h;
    };
    std::vector<SBox> chain;
    for (WORD i = 0; i < 300; ++i)
        chain.push_back({static_cast<WORD>((i % 30) * 16), static_cast<WORD>((i / 30) * 14), 20, 16});
    // Boxes along the bottom that meet nothing: on a screen of two objects
    // redrawing both is a full redraw.
    const auto withOthers = [](std::vector<SBox> boxes) {
        for (WORD i = 0; i < 10; ++i)
            boxes.insert(boxes.begin(), SBox{static_cast<WORD>(i * 40), 440, 20, 16});
        return boxes;
    };
    const struct {
        const char* name;
        std::vector<SBox> boxes;  // the last one moves
        WORD x, y;
        EDragRedraw redraw;
    } cases[] = {
        // The neighbour's frame meets the new frame only.
        {"beside the new frame", withOthers({{50, 10, 20, 16}, {10, 10, 20, 16}}), 30, 10, EDragRedraw::Overlapping},
        {"beside the old frame", withOthers({{10, 10, 20, 16}, {30, 10, 20, 16}}), 60, 10, EDragRedraw::Overlapping},
        {"alone", withOthers({{300, 300, 20, 16}, {10, 10, 20, 16}}), 12, 14, EDragRedraw::Overlapping},
        {"overlaps chained across the screen", chain, 200, 100, EDragRedraw::Full},
    };
    for (const auto& c : cases) {
        CKSScreenRec screen;
        CWinObjRect* moving = nullptr;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const SBox& b = c.boxes[i];
            moving = new CWinObjRect(b.x, b.y);
            moving->m_PropRect.m_wWidth = b.w;
            moving->m_PropRect.m_wHeight = b.h;
            moving->m_PropFill.m_bUsed = moving->m_PropFill.m_bEnabled = 1;
            moving->m_PropFill.m_ColourA = RGB(40 + i % 200, 200 - i % 150, 90);
            screen.m_Objects.AddTail(moving);
        }
        const auto draw = [&screen](CDrawScreen& renderer, SDrawScreenHost& host) {
            host = SDrawScreenHost{nullptr, &screen, 0, 0};
            renderer.Init(EScreenType::eGraphic640, &host);
            renderer.EraseBackground();
            renderer.GetPointList(&screen);
            renderer.Redraw(&screen);
        };
        SDrawScreenHost host;
        CDrawScreen editor;
        draw(editor, host);
        EXPECT_EQ(MoveObjectRedraw(editor, &screen, moving, c.x, c.y), c.redraw) << c.name;
        const QImage afterStep = editor.Image().copy();
        SDrawScreenHost referenceHost;
        CDrawScreen reference;
        draw(reference, referenceHost);
        EXPECT_TRUE(afterStep == reference.Image()) << c.name;
    }
}

}  // namespace
