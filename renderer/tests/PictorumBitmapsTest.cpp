// Pictures on rendered screens: the drawn size written back, transparency with
// its background shape and blend values, the picture a dynamic bitmap chooses,
// the image cache's reads, and a damaged image record.
#include "DrawScreen.h"
#include "ImageCache.h"
#include "RuntimeTestSupport.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pictorumbitmapstest {

using namespace ks_render_test;

constexpr COLORREF kBack = RGB(0, 0, 0);
constexpr QRgb kRed = 0xFFFF0000;
// Pictures of the state tests: state k is a 4 x 4 picture of grey 10 * (k + 1).
QRgb StateColour(int state) { return qRgb(10 * (state + 1), 10 * (state + 1), 10 * (state + 1)); }

class PictorumBitmaps : public ::testing::Test {
protected:
    PictorumBitmaps()
    {
        m_Screen.m_TagName = "Main";
        m_Screen.m_PanelName = "Panel1";
        m_Host.m_pDatabase = m_Project.m_Db;
        m_Host.m_pScreen = &m_Screen;
        m_Draw.SetBackgroundColour(kBack);
        m_Draw.Init(EScreenType::eGraphic320, &m_Host);
    }
    void StoreImage(const char* name, int width, int height, QRgb colour)
    {
        auto image = SolidImage(name, width, height, colour);
        m_Project.Store(image.get());
    }
    void StoreImage(const char* name, const QImage& picture)
    {
        CKSImageRec image;
        image.m_TagName = name;
        image.m_PanelName = "Panel1";
        KSImageFromQImage(picture, image);
        m_Project.Store(&image);
    }
    COLORREF Pixel(int x, int y) const { return FromQRgb(m_Draw.Image().pixel(x, y)); }
    void DrawAll(CWinObjData& object)
    {
        m_Draw.RedrawDrawAll(&m_Screen);  // sets the draw-all pass
        m_Draw.DrawSingleElement(&object);
    }
    // A FLOAT point of the screen's panel holding `value` as the simulation reads it.
    void SetPoint(const char* tag, float value)
    {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = "Panel1";
        point.SetDataType(CKSPointRec::eFloat);
        m_Project.Store(&point);
        CActivePoints* points = m_Draw.GetActivePoints();
        points->SetPanelName("Panel1");
        CString name(tag);
        if (!points->Find(name))
            points->AddPoint(&name);
        UValue v;
        v.Set(value);
        points->SetPointValue(&name, v, RuntimeQuality::Good, COleDateTime(), value);
    }

    CTempProject m_Project;
    CKSScreenRec m_Screen;
    SDrawScreenHost m_Host;
    CDrawScreen m_Draw;
};

TEST_F(PictorumBitmaps, DrawnAtItsOwnSizeWhichThePropertyThenHolds)
{
    StoreImage("Logo", 48, 32, kRed);
    CWinObjBitmap bitmap(10, 20);
    bitmap.m_PropBitmap.m_strImageName = "Logo";
    DrawAll(bitmap);
    EXPECT_EQ(bitmap.m_PropBitmap.m_nWidth, 48);
    EXPECT_EQ(bitmap.m_PropBitmap.m_nHeight, 32);
    EXPECT_EQ(bitmap.m_WorkRect, CRect(90, 40, 138, 72));
    EXPECT_EQ(Pixel(90, 40), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(137, 71), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(138, 71), kBack);
    EXPECT_EQ(Pixel(137, 72), kBack);

    // A size of its own stretches the picture.
    bitmap.m_PropBitmap.m_nWidth = 10;
    bitmap.m_PropBitmap.m_nHeight = 5;
    m_Draw.RedrawBackground();
    DrawAll(bitmap);
    EXPECT_EQ(bitmap.m_WorkRect, CRect(90, 40, 100, 45));
    EXPECT_EQ(Pixel(99, 44), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(100, 44), kBack);
}

TEST_F(PictorumBitmaps, TransparentPicturesBlendOverTheirBackgroundShape)
{
    // 40 x 20, fully transparent except one column of red at alpha 128 and one
    // of red at alpha 255.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(0x00000000);
    for (int y = 0; y < 20; ++y) {
        picture.setPixel(1, y, qRgba(255, 0, 0, 128));
        picture.setPixel(2, y, qRgba(255, 0, 0, 255));
    }
    StoreImage("Glass", picture);
    StoreImage("Plain", 40, 20, 0xFF00FF00);  // 24 bits: no alpha channel

    struct SCase {
        const char* image;
        bool alpha;
        LONG shape;
        std::vector<std::pair<CPoint, COLORREF>> pixels;  // in display coordinates
    };
    const COLORREF fill = RGB(0, 0, 200);
    const std::vector<SCase> cases = {
        // Background 20 x 10 centred on (20, 10): (10, 5) to (30, 15).
        {"Glass", true, 0, {{{10, 5}, fill}, {{29, 14}, fill}, {{30, 14}, kBack}, {{9, 5}, kBack}, {{10, 4}, kBack}}},
        // Blend over black: 255 * 128 / 255 = 128; an opaque pixel stays.
        {"Glass", true, 0, {{{1, 0}, RGB(128, 0, 0)}, {{2, 0}, RGB(255, 0, 0)}}},
        // Without the alpha flag the half-transparent pixel shows only what is beneath.
        {"Glass", false, 0, {{{1, 0}, kBack}, {{1, 7}, kBack}, {{2, 7}, RGB(255, 0, 0)}}},
        // An ellipse fills its middle but not the corners of its rectangle.
        {"Glass", true, 1, {{{20, 10}, fill}, {{10, 5}, kBack}}},
        // A picture without an alpha channel is opaque and has no background.
        {"Plain", true, 0, {{{10, 5}, RGB(0, 255, 0)}, {{0, 0}, RGB(0, 255, 0)}}},
    };
    for (const SCase& c : cases) {
        m_Draw.RedrawBackground();
        CWinObjBitmap bitmap(0, 0);
        CWinPropBitmap& look = bitmap.m_PropBitmap;
        look.m_strImageName = c.image;
        look.m_bTrans = true;
        look.m_bAlpha = c.alpha;
        look.m_nBackgroundShape = c.shape;
        look.m_nBackgroundScale = 50;
        bitmap.m_PropFill.m_bEnabled = bitmap.m_PropFill.m_bUsed = true;
        bitmap.m_PropFill.m_ColourA = fill;
        DrawAll(bitmap);
        for (const auto& [p, colour] : c.pixels)
            EXPECT_EQ(Pixel(80 + p.x, 20 + p.y), colour) << c.image << " shape " << c.shape << " at " << p.x << ","
                                                        << p.y;
    }
}

TEST_F(PictorumBitmaps, DynamicBitmapsChooseTheirPictureByValue)
{
    for (int state = 0; state < 16; ++state) {
        CString name;
        name.Format("State%d", state);
        StoreImage(name, 4, 4, StateColour(state));
    }
    CWinObjDyn2Bitmap two(0, 0);
    two.m_PropDyn2Bitmap.m_strPointTag = "Level";
    two.m_PropDyn2Bitmap.m_Bitmaps[0].m_strImageName = "State0";
    two.m_PropDyn2Bitmap.m_Bitmaps[1].m_strImageName = "State1";
    CWinObjDyn16Bitmap sixteen(10, 0);
    sixteen.m_PropDyn16Bitmap.m_strPointTag = "Level";
    for (int state = 0; state < 16; ++state)
        sixteen.m_PropDyn16Bitmap.m_Bitmaps[state].m_strImageName.Format("State%d", state);

    struct SCase {
        float value;
        int twoState;
        int sixteenState;
    };
    const std::vector<SCase> cases = {
        {-3.0f, 1, 0}, {0.0001f, 0, 0}, {0.0f, 1, 0}, {0.9f, 0, 0}, {-4.0f, 1, 0},
        {2.5f, 0, 2},  {15.7f, 0, 15},  {99.0f, 0, 15}, {1.0f, 0, 1},
    };
    m_Draw.m_bSimulate = 1;
    for (const SCase& c : cases) {
        SetPoint("Level", c.value);
        two.m_RedrawFlags[0] = sixteen.m_RedrawFlags[0] = true;
        DrawAll(two);
        DrawAll(sixteen);
        EXPECT_EQ(m_Draw.Image().pixel(80, 20), StateColour(c.twoState)) << "two-state at " << c.value;
        EXPECT_EQ(m_Draw.Image().pixel(90, 20), StateColour(c.sixteenState)) << "sixteen-state at " << c.value;
        EXPECT_EQ(two.m_PropDyn2Bitmap.m_Quality, RuntimeQuality::Good);
    }

    // Outside test mode: always the first picture, or the first state that names one.
    m_Draw.m_bSimulate = 0;
    sixteen.m_PropDyn16Bitmap.m_Bitmaps[0].m_strImageName.Empty();
    sixteen.m_PropDyn16Bitmap.m_Bitmaps[1].m_strImageName.Empty();
    SetPoint("Level", -3.0f);
    DrawAll(two);
    DrawAll(sixteen);
    EXPECT_EQ(m_Draw.Image().pixel(80, 20), StateColour(0));
    EXPECT_EQ(m_Draw.Image().pixel(90, 20), StateColour(2));
    EXPECT_EQ(two.m_PropDyn2Bitmap.m_nWidth, 4);  // the object's own size is fixed too

    // With no state named nothing is drawn and no frame is recorded.
    CWinObjDyn16Bitmap unnamed(50, 50);
    DrawAll(unnamed);
    EXPECT_TRUE(unnamed.m_WorkRect.IsRectNull());
}

TEST_F(PictorumBitmaps, EachImageIsReadOnceAndAMissingOneOnEveryDrawing)
{
    CWinObjBitmap bitmap(0, 0);
    bitmap.m_PropBitmap.m_strImageName = "Later";
    DrawAll(bitmap);
    EXPECT_TRUE(bitmap.m_WorkRect.IsRectNull());  // nothing drawn, no frame
    EXPECT_EQ(m_Draw.ImageCache().GetCount(), 0);

    StoreImage("Later", 8, 8, kRed);
    DrawAll(bitmap);
    EXPECT_EQ(bitmap.m_WorkRect, CRect(80, 20, 88, 28));
    EXPECT_EQ(m_Draw.ImageCache().GetCount(), 1);

    // A changed record is not read again while the renderer lives.
    auto changed = SolidImage("Later", 8, 8, 0xFF0000FF);
    m_Project.Store(changed.get());
    DrawAll(bitmap);
    EXPECT_EQ(Pixel(80, 20), RGB(255, 0, 0));
}

TEST_F(PictorumBitmaps, ADamagedImageRecordShowsAnErrorBox)
{
    auto image = SolidImage("Broken", 40, 40, kRed);
    image->m_ImageBytes.SetSize(image->m_ImageBytes.GetSize() - 7);  // cut short
    m_Project.Store(image.get());
    auto depth = SolidImage("Deep", 40, 40, kRed);
    depth->m_BitsPerPixel = 16;  // no depth of the format
    m_Project.Store(depth.get());

    m_Draw.SetBackgroundColour(RGB(0, 0, 200));
    for (const char* name : {"Broken", "Deep"}) {
        m_Draw.RedrawBackground();
        CWinObjBitmap bitmap(10, 10);
        bitmap.m_PropBitmap.m_strImageName = name;
        bitmap.m_PropBitmap.m_nWidth = 60;
        bitmap.m_PropBitmap.m_nHeight = 40;
        DrawAll(bitmap);
        EXPECT_EQ(bitmap.m_WorkRect, CRect(90, 30, 150, 70)) << name;
        // The box's outline runs 8 pixels inside the frame, the frame 6 outside
        // the picture: 2 pixels inside the picture, in red over black.
        int marked = 0;
        for (int x = 92; x < 148; ++x)
            marked += Pixel(x, 32) != RGB(0, 0, 200);
        EXPECT_GT(marked, 40) << name;
        EXPECT_EQ(Pixel(100, 50), RGB(0, 0, 200)) << name;  // no picture drawn inside

        // Without a size of its own it keeps none rather than the stand-in's.
        CWinObjBitmap unsized(10, 10);
        unsized.m_PropBitmap.m_strImageName = name;
        DrawAll(unsized);
        EXPECT_EQ(unsized.m_PropBitmap.m_nWidth, 0) << name;
        EXPECT_EQ(unsized.m_WorkRect.Width(), CImageCacheEntry::kDefaultSize) << name;
    }
}

TEST(PictorumImageCache, PackedImageReferencesAreRecognised)
{
    EXPECT_EQ(PackedImageId("000000000300010"), 3u);
    EXPECT_EQ(PackedImageId("429496729500010"), 4294967295u);
    EXPECT_EQ(PackedImageId("000000000300001"), 0u);  // a screen reference
    EXPECT_EQ(PackedImageId("00000000030001"), 0u);
    EXPECT_EQ(PackedImageId("Logo"), 0u);
    EXPECT_EQ(PackedImageId("00000000x300010"), 0u);
}

}  // namespace pictorumbitmapstest
