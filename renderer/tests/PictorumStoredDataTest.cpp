// Stored data an engineer or a damaged file can hold: pens, drawn sizes, log
// sizes, display sizes and scaling limits far outside what the editor offers
// are drawn at a bounded cost, inside the display, without undefined arithmetic.
#include "RenderFixture.h"
#include "RuntimeTestSupport.h"
#include "RuntimeReader.h"

#include "database/KSImageRec.h"
#include "records/PackedFile.h"

#include <QElapsedTimer>

#include <climits>
#include <cmath>
#include <limits>

namespace pictorumstoreddatatest {

using namespace rendertest;

constexpr COLORREF kInk = RGB(252, 12, 12);
// Far more than a healthy drawing takes, far less than the unbounded drawing took.
constexpr qint64 kBoundMs = 5000;

class PictorumStoredData : public RenderFixture {
protected:
    static void UsePen(CWinObjData& o, long thickness)
    {
        Use(o.m_PropPen);
        o.m_PropPen.m_Colour = kInk;
        o.m_PropPen.m_nStyle = 0;
        o.m_PropPen.m_nThickness = thickness;
    }
    // Draws the object; how long it took. Pixels outside the display are the
    // face's and must stay as they were.
    qint64 DrawTimed(CWinObjData& object)
    {
        const QImage before = draw.Image().copy();
        QElapsedTimer clock;
        clock.start();
        DrawAll(object);
        const qint64 elapsed = clock.elapsed();
        const CRect display = draw.GetDisplayRect();
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (!display.PtInRect(CPoint(x, y)) && before.pixel(x, y) != draw.Image().pixel(x, y))
                    ++changed;
        EXPECT_EQ(changed, 0) << "pixels written outside the display";
        return elapsed;
    }
};

// A stored pen of any thickness is drawn at most kMaxPenWidth wide, inside the display.
TEST_F(PictorumStoredData, APenIsDrawnAtMostTheBoundWide)
{
    for (long thickness : {5000L, 100000L}) {
        SCOPED_TRACE(thickness);
        CWinObjLine line(20, 100);
        line.m_PropLine.m_wNumNodes = 2;
        line.m_PropLine.m_Nodes[0] = {0, 0};
        line.m_PropLine.m_Nodes[1] = {100, 0};
        UsePen(line, thickness);
        CWinObjRect rect(30, 40);
        rect.m_PropRect.m_wWidth = 100;
        rect.m_PropRect.m_wHeight = 60;
        UsePen(rect, thickness);
        CWinObjEllipse ellipse(30, 40);
        ellipse.m_PropEllipse.m_wWidth = 100;
        ellipse.m_PropEllipse.m_wHeight = 60;
        UsePen(ellipse, thickness);
        for (CWinObjData* object : std::initializer_list<CWinObjData*>{&line, &rect, &ellipse}) {
            Clear();
            EXPECT_LT(DrawTimed(*object), kBoundMs) << object->m_eOpCode;
        }
    }
    // The line's nib: kMaxPenWidth rows centred on the path, and no more.
    CWinObjLine line(20, 100);
    line.m_PropLine.m_wNumNodes = 2;
    line.m_PropLine.m_Nodes[0] = {0, 0};
    line.m_PropLine.m_Nodes[1] = {100, 0};
    UsePen(line, 5000);
    Clear();
    DrawAll(line);
    const int y = kTop + 100, from = -(kMaxPenWidth - 1) / 2;
    Expect({{kLeft + 50, y + from, kInk}, {kLeft + 50, y + from + kMaxPenWidth - 1, kInk},
            {kLeft + 50, y + from - 1, kBack}, {kLeft + 50, y + from + kMaxPenWidth, kBack}},
           "thick line");
}

// A thickness near the 32-bit limits and a drawn size near them give a frame
// held to what a frame can hold, never an overflow.
TEST_F(PictorumStoredData, FramesOfExtremePensAndSizes)
{
    const struct {
        long thickness;
        int width;
        int margin;  // the frame's margin around the drawing rectangle
    } cases[] = {
        {3, 40, CDrawScreen::kFrameMargin + 3},
        {INT_MAX, 40, CDrawScreen::kFrameMargin + kMaxPenWidth},
        {INT_MIN, 40, CDrawScreen::kFrameMargin},
        {3, INT_MAX, CDrawScreen::kFrameMargin + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.thickness) + " " + std::to_string(c.width));
        CWinObjRect rect(0, 0);
        UsePen(rect, c.thickness);
        draw.SetBandingBox(&rect, 100, 50, c.width, 20);
        EXPECT_EQ(rect.m_Rect.left, 100 - c.margin);
        EXPECT_EQ(rect.m_Rect.top, 50 - c.margin);
        EXPECT_EQ(rect.m_Rect.bottom, 70 + c.margin);
        EXPECT_EQ(rect.m_Rect.right, std::min<long long>(100LL + c.width + c.margin, INT_MAX));
        CRect area;
        draw.GetElementArea(&rect, area);
        EXPECT_EQ(area.top, 50);
    }
}

// A stored log size that is not a number, or outside 0 to 1, takes the nearest
// sane size: the default half screen for one that is not a number.
TEST_F(PictorumStoredData, LogSizesOutsideZeroToOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float size;
        int height;
    } cases[] = {
        {0.25f, 60}, {std::nanf(""), 120}, {1e10f, 240}, {inf, 240}, {-inf, 0}, {-3.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CWinObjAlarm log(0, 0);
        log.m_PropAlarm.m_flSize = c.size;
        QElapsedTimer clock;
        clock.start();
        DrawAll(log);
        EXPECT_LT(clock.elapsed(), kBoundMs);
        EXPECT_EQ(log.m_ListRect.Height(), c.height);
    }
}

// A picture stored with a drawn size far beyond the display costs no more than
// the display, and writes nothing outside it.
TEST_F(PictorumStoredData, AHugeDrawnPictureWritesOnlyTheDisplay)
{
    auto image = ks_render_test::SolidImage("Logo", 4, 4, qRgb(0, 200, 0));
    ASSERT_EQ(KSDBWriteRecord(m_db, image.get()), KSDB_OK);
    CWinObjBitmap bitmap(10, 10);
    bitmap.m_PropBitmap.m_strImageName = "Logo";
    bitmap.m_PropBitmap.m_nWidth = 100000;
    bitmap.m_PropBitmap.m_nHeight = 100000;
    EXPECT_LT(DrawTimed(bitmap), kBoundMs);
    Expect({{kLeft + 10, kTop + 10, RGB(0, 200, 0)}, {kLeft + 319, kTop + 239, RGB(0, 200, 0)},
            {kLeft + 9, kTop + 10, kBack}},
           "huge picture");
    bitmap.m_PropBitmap.m_nWidth = INT_MAX;
    bitmap.m_PropBitmap.m_nHeight = INT_MAX;
    EXPECT_LT(DrawTimed(bitmap), kBoundMs);
}

// The custom panel's display size beyond the renderer's limit is not taken: the
// renderer keeps its default size instead of asking for gigabytes.
TEST_F(PictorumStoredData, ACustomDisplayBeyondTheLimitIsNotTaken)
{
    const struct {
        int width, height;
        QSize picture;
    } cases[] = {
        {800, 600, QSize(800, 600)},
        {kMaxDisplaySide, 100, QSize(kMaxDisplaySide, 100)},
        {kMaxDisplaySide + 1, 100, QSize(640, 480)},
        {65535, 65535, QSize(640, 480)},
    };
    for (const auto& c : cases) {
        SDrawScreenHost custom{m_db, &screen, c.width, c.height};
        CDrawScreen wide;
        wide.Init(EScreenType::eGraphicCustom, &custom);
        EXPECT_EQ(wide.Image().size(), c.picture) << c.width << "x" << c.height;
        EXPECT_EQ(CDrawScreen::IsDrawableDisplay(c.width, c.height), c.picture == QSize(c.width, c.height));
    }
}

// Scaling limits that are not numbers (or not finite) simulate without undefined
// arithmetic; a point text whose value is not finite shows the overflow marks.
TEST_F(PictorumStoredData, ScalingLimitsThatAreNotNumbers)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        int type;
        double il, iu;
    } cases[] = {
        {CKSPointRec::eFloat, nan, nan}, {CKSPointRec::e32Signed, nan, nan}, {CKSPointRec::eFloat, 0, inf},
        {CKSPointRec::e16Unsigned, -inf, inf}, {CKSPointRec::eFloat, 0, 1e300},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string tag = "P" + std::to_string(n++);
        AddPoint(tag.c_str(), c.type, true, c.il, c.iu);
        auto* text = new CWinObjPointInfo(10, 10);
        text->m_PropPointInfo.m_strPointTag = tag.c_str();
        text->m_PropPointInfo.m_wWidth = 4;
        text->m_PropPointInfo.m_wPrecision = 1;
        Use(text->m_PropPointInfo);
        auto* bar = new CWinObjBarGraph(60, 10);
        bar->m_PropBarGraph.m_strPointTag = tag.c_str();
        Use(bar->m_PropBarGraph);
        auto* moved = new CWinObjRect(100, 10);
        moved->m_PropRect.m_wWidth = 10;
        moved->m_PropRect.m_wHeight = 10;
        Use(moved->m_PropFill);
        moved->m_PropFill.m_bDynamic = true;
        moved->m_PropFill.m_strPointTag = tag.c_str();
        Use(moved->m_PropMove_X);
        moved->m_PropMove_X.m_strPointTag = tag.c_str();
        moved->m_PropMove_X.m_Movement = 50;
        Use(moved->m_PropRotate);
        moved->m_PropRotate.m_strPointTag = tag.c_str();
        screen.m_Objects.AddTail(text);
        screen.m_Objects.AddTail(bar);
        screen.m_Objects.AddTail(moved);
    }
    draw.GetPointList(&screen);
    draw.m_bSimulate = 1;
    for (int i = 0; i < 5; ++i)
        draw.Redraw(&screen);
    CString shown;
    unsigned short type = 0;
    auto* first = dynamic_cast<CWinObjPointInfo*>(screen.m_Objects.GetHead());
    ASSERT_NE(first, nullptr);
    draw.GetPointInfoText(first, &shown, type);
    EXPECT_EQ(shown, CString("****"));
}

// A prepared folder without the index of a packed file is read as a missing
// record, and the viewer leaves the folder as it found it.
TEST_F(PictorumStoredData, TheRuntimeReaderCreatesNoIndex)
{
    const std::string folder = m_dir + "/prepared";
    std::filesystem::create_directories(folder);
    ks_render_test::CPanelNumbers numbers;
    CKSScreenRec stored;
    stored.m_TagName = "Main";
    stored.m_PanelName = "Panel1";
    ks_render_test::PackInto(folder, 1, {&stored}, numbers);
    ASSERT_TRUE(std::filesystem::remove(folder + "/DB0001.IDX"));
    CRuntimeDatabase reader(EScreenType::eGraphic320, folder.c_str());
    CKSScreenRec read;
    EXPECT_NE(reader.ReadRecord(&read, 1, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/DB0001.IDX"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1);
}

}  // namespace pictorumstoreddatatest
