// The Font page's sample by pixel: drawn in the renderer's bundled face without
// smoothing, sized height x 4 / 3 pixels, heavier when bold, with a line under it
// when underlined.
#include "PageTestSupport.h"

#include "DrawScreen.h"
#include "propertyeditors/gui/FontPage.h"

#include <QCheckBox>

#include <climits>
#include <map>
#include <tuple>

namespace {

struct SInk {
    int count = 0;
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    bool onlyTwoColours = true;
    int widestRow = 0;  // the most ink pixels in one row
};

SInk Ink(const QImage& image)
{
    SInk ink;
    const QRgb ground = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        int row = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == ground)
                continue;
            ink.onlyTwoColours = ink.onlyTwoColours && qRgb(qRed(p), qGreen(p), qBlue(p)) == qRgb(0, 0, 0);
            ++ink.count;
            ++row;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
        ink.widestRow = std::max(ink.widestRow, row);
    }
    return ink;
}

TEST_F(PageTest, TheFontSampleIsDrawnInTheBundledFaceByPixel)
{
    const QString bundled = CDrawScreen().CreateObjectFont().family();
    struct Case {
        LONG height;
        bool bold, underline;
    };
    std::map<std::tuple<LONG, bool, bool>, SInk> inks;
    for (const Case& c : {Case{9, false, false}, Case{14, false, false}, Case{14, true, false}, Case{14, false, true},
                          Case{72, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.height << c.bold << c.underline);
        CPropFont font(&m_info, &m_context);
        font.m_Value.m_nHeight = c.height;
        font.m_Value.m_bBold = c.bold;
        font.m_Value.m_bUnderline = c.underline;
        auto sheet = Show({font.CreatePage()});
        auto* page = static_cast<CDialogFont*>(sheet->GetPage(0));
        const QImage sample = page->RenderSample();
        const SInk ink = Ink(sample);
        ASSERT_GT(ink.count, 0);
        EXPECT_TRUE(ink.onlyTwoColours);
        // Centred: as much room left as right, give or take a pixel.
        EXPECT_LE(std::abs(ink.left - (sample.width() - 1 - ink.right)), 2);
        // The same text drawn by the canvas in the bundled face at height x 4 / 3.
        QFont expected(bundled);
        expected.setPixelSize(c.height * 4 / 3);
        expected.setWeight(c.bold ? QFont::Bold : QFont::Normal);
        expected.setUnderline(c.underline);
        expected.setHintingPreference(QFont::PreferFullHinting);
        QImage reference(sample.size(), QImage::Format_RGB32);
        reference.fill(sample.pixel(0, 0));
        CPixelCanvas canvas(reference);
        canvas.DrawText(RECT{0, 0, reference.width(), reference.height()}, "Sample", expected, 0,
                        eTextCenter | eTextVCenter | eTextSingleLine);
        EXPECT_EQ(sample, reference);
        inks[{c.height, c.bold, c.underline}] = ink;
        if (c.height == 72)
            Shoot(sheet.get(), "font_page_72");
    }
    const SInk& small = inks[{9, false, false}];
    const SInk& normal = inks[{14, false, false}];
    const SInk& large = inks[{72, false, false}];
    EXPECT_LT(small.bottom - small.top, normal.bottom - normal.top);
    EXPECT_GT(large.bottom - large.top, 4 * (normal.bottom - normal.top));
    const SInk& bold = inks[{14, true, false}];
    const SInk& underlined = inks[{14, false, true}];
    EXPECT_GT(bold.count, normal.count);
    // The underline: one row of ink as wide as the word.
    EXPECT_GE(underlined.widestRow, normal.right - normal.left - 2);
}

}  // namespace
