// Face pictures drawn from the panel model table; see LcdFace.h.
#include "LcdFace.h"
#include "qtui/PixelCanvas.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Builds the picture of a panel's front, either from a file in the current folder or by painting
// rectangles at the places the model table gives. LoadLcdFace tries the file first and falls back
// to DrawLcdFace for names in the table. Painted faces keep a two-pixel border in kTransparent, so
// their first pixel has that colour, and ReplaceFirstPixelColour, run last, turns it into kWindow.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kBody = RGB(196, 198, 192);
constexpr COLORREF kBezel = RGB(52, 56, 52);
constexpr COLORREF kGlass = RGB(123, 141, 117);
constexpr COLORREF kKey = RGB(232, 232, 226);
constexpr COLORREF kKeyEdge = RGB(88, 90, 86);
constexpr int kMargin = 8;

// Soft-key legends of types 2 to 4 sit below the display; the face leaves room for them.
int LegendBottom(EScreenType type)
{
    switch (type) {
    case EScreenType::eText20x4Keypad:
    case EScreenType::eText40x4: return 224;
    case EScreenType::eText40x8: return 268;
    default: return 0;
    }
}

void ReplaceFirstPixelColour(QImage& image)
{
    if (image.isNull())
        return;
    // Kept before the loop, since the loop overwrites pixel (0, 0) itself and later pixels must
    // still be compared with the old colour.
    const QRgb first = image.pixel(0, 0);
    const QRgb window = ToQRgb(kWindow);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == first)
                image.setPixel(x, y, window);
}

bool IsOurFace(const CString& name)
{
    // Models with an empty face name are passed over, so an empty name never matches.
    for (const auto& model : ks_panel_model::kModels)
        if (*model.face && name == model.face)
            return true;
    return false;
}

}  // namespace

QImage DrawLcdFace(const SPanelInfo& info)
{
    CRect extent(info.m_rcDisplay);
    for (INT_PTR i = 0; i < info.m_arrKeyRects.GetSize(); ++i)
        extent.UnionRect(&extent, &info.m_arrKeyRects[i]);
    const int width = extent.right + kMargin;
    // The picture starts at 0, so only the right and bottom edges count. With legends down to 224
    // and display and keys ending above that, the height is 224 + 8 = 232.
    const int height = std::max<int>(extent.bottom, LegendBottom(info.m_eType)) + kMargin;
    QImage image(width, height, QImage::Format_RGB32);
    CPixelCanvas canvas(image);
    canvas.FillRect(RECT{0, 0, width, height}, kTransparent);
    canvas.FillRect(RECT{2, 2, width - 2, height - 2}, kBody);
    CRect bezel(info.m_rcDisplay);
    bezel.InflateRect(5, 5);
    canvas.FillRect(bezel, kBezel);
    canvas.FillRect(info.m_rcDisplay, kGlass);
    for (INT_PTR i = 0; i < info.m_arrKeyRects.GetSize(); ++i) {
        canvas.FillRect(info.m_arrKeyRects[i], kKey);
        canvas.FrameRect(info.m_arrKeyRects[i], kKeyEdge);
    }
    return image;
}

QImage BuiltInLcdFace()
{
    QImage image(240, 96, QImage::Format_RGB32);
    CPixelCanvas canvas(image);
    canvas.FillRect(RECT{0, 0, 240, 96}, kTransparent);
    canvas.FillRect(RECT{2, 2, 238, 94}, kBody);
    canvas.FillRect(RECT{20, 20, 220, 76}, kBezel);
    canvas.FillRect(RECT{26, 26, 214, 70}, kGlass);
    ReplaceFirstPixelColour(image);
    return image;
}

QImage LoadLcdFace(const SPanelInfo& info)
{
    const CString& name = info.m_strFaceBitmap;
    if (name.IsEmpty())
        return QImage();
    // A face name is a bare name: a path in the table would reach outside the current folder.
    QImage image;
    if (name.Find('/') < 0 && name.Find('\\') < 0 && QFileInfo::exists(QString::fromLatin1(name.GetString())))
        image.load(QString::fromLatin1(name.GetString()));
    // A file that exists but does not decode leaves the image null too and ends up here.
    if (image.isNull() && IsOurFace(name))
        image = DrawLcdFace(info);
    if (image.isNull())
        return image;
    // Must come before the colour swap: on a palette image setPixel takes an index, not a colour.
    image = image.convertToFormat(QImage::Format_RGB32);
    ReplaceFirstPixelColour(image);
    return image;
}
