// Pictures on a graphic screen: the bitmap object and the two- and sixteen-state
// bitmaps that a point's value chooses from, drawn from the image cache with
// their transparency blended over what the screen shows beneath.
#include "DrawScreen.h"

#include "ImageCache.h"
#include "screenobjects/WinObjData.h"

#include <algorithm>
#include <cmath>

namespace {

// Every pixel of a working copy that is not opaque takes what lies beneath it:
// only the background when the alpha flag is clear, else the two blended.
void BlendOverCanvas(QImage& work, const CPixelCanvas& canvas, int x, int y, bool alpha)
{
    for (int r = 0; r < work.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(r));
        for (int c = 0; c < work.width(); ++c) {
            const int a = qAlpha(line[c]);
            if (a == 255)
                continue;
            const QRgb under = ToQRgb(canvas.GetPixel(x + c, y + r));
            if (a == 0 || !alpha) {
                line[c] = qRgba(qRed(under), qGreen(under), qBlue(under), a);
                continue;
            }
            const auto mix = [a](int back, int front) { return back * (255 - a) / 255 + front * a / 255; };
            line[c] = qRgba(mix(qRed(under), qRed(line[c])), mix(qGreen(under), qGreen(line[c])),
                            mix(qBlue(under), qBlue(line[c])), a);
        }
    }
}

// The picture stretched into (x, y, width, height), each target pixel copied
// from the source pixel it falls on. Only the target pixels inside the clip are
// visited: a stored drawn size far larger than the display costs no more than
// the display.
void StretchCopy(CPixelCanvas& canvas, const QImage& source, int x, int y, long long width, long long height)
{
    const int sw = source.width(), sh = source.height();
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return;
    const RECT& clip = canvas.Clip();
    const long long firstRow = std::max<long long>(0, clip.top - static_cast<long long>(y));
    const long long endRow = std::min<long long>(height, clip.bottom - static_cast<long long>(y));
    const long long firstColumn = std::max<long long>(0, clip.left - static_cast<long long>(x));
    const long long endColumn = std::min<long long>(width, clip.right - static_cast<long long>(x));
    for (long long r = firstRow; r < endRow; ++r) {
        const int sy = static_cast<int>(r * sh / height);
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (long long c = firstColumn; c < endColumn; ++c)
            canvas.SetPixel(static_cast<int>(x + c), static_cast<int>(y + r), FromQRgb(line[c * sw / width]));
    }
}

// The state a sixteen-state picture shows for a simulated number.
int SixteenState(double number)
{
    if (!(number >= 1.0))
        return 0;  // below 1, negative or not a number
    return static_cast<int>(std::min(std::floor(number), 15.0));
}

}  // namespace

void CDrawScreen::DrawPictureBackground(CWinObjData* object, const CWinPropBitmap& look, int x, int y,
                                        const QImage& picture)
{
    // A stored scale may be anything: the shape is held to what a picture can show.
    const long long scale = look.m_nBackgroundScale;
    const int cx = x + picture.width() / 2, cy = y + picture.height() / 2;
    const int w = PictureCoordinate(static_cast<double>(scale * picture.width() / 100));
    const int h = PictureCoordinate(static_cast<double>(scale * picture.height() / 100));
    const RECT r{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    const COLORREF colour = GetFillColour(object);
    if (look.m_nBackgroundShape == 0)
        m_pCanvas->FillRect(r, colour);
    else
        m_pCanvas->Ellipse(r, &colour, RGB(0, 0, 0));  // outlined in the default pen
}

void CDrawScreen::DrawPicture(CWinObjData* object, const CString& name, const CWinPropBitmap& look, LONG& width,
                              LONG& height)
{
    if (!m_pCanvas)
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    CImageCacheEntry* entry = nullptr;
    if (!m_ImageCache.GetImage(name, &entry))
        return;  // no such image: no picture and no frame
    if (entry->m_bDamaged) {
        // A record that holds no picture of its size is marked where the picture
        // would be; its own size is unknown, so the drawn size is not fixed by it.
        const int w = width > 0 ? width : CImageCacheEntry::kDefaultSize;
        const int h = height > 0 ? height : CImageCacheEntry::kDefaultSize;
        SetBandingBox(object, x, y, w, h);
        if (m_Pass == ePassDrawAll)
            DrawErrorBox(object);
        return;
    }
    const QImage& cached = entry->m_Picture;
    if (width <= 0 || height <= 0) {
        width = cached.width();
        height = cached.height();
    }
    SetBandingBox(object, x, y, width, height);
    if (m_Pass != ePassDrawAll)
        return;
    QImage work = cached.convertToFormat(QImage::Format_ARGB32);
    if (look.m_bTrans && entry->HasAlpha()) {
        if (object->IsUsedFill())
            DrawPictureBackground(object, look, x, y, cached);
        BlendOverCanvas(work, *m_pCanvas, x, y, look.m_bAlpha);
    }
    StretchCopy(*m_pCanvas, work, x, y, width, height);
}

void CDrawScreen::DrawBitmap(CWinObjBitmap* object)
{
    if (!object)
        return;
    CWinPropBitmap& prop = object->m_PropBitmap;
    DrawPicture(object, prop.m_strImageName, prop, prop.m_nWidth, prop.m_nHeight);
}

double CDrawScreen::PictureNumber(CWinPropDynBitmap& prop)
{
    UValue value;
    unsigned short type = 0xFFFF;
    RuntimeQuality quality = RuntimeQuality::Bad;
    if (m_pActivePoints)
        m_pActivePoints->GetPointValue(&prop.m_strPointTag, &value, &type, &quality, nullptr, nullptr,
                                       m_bSimulate != 0, nullptr, nullptr);
    prop.m_Quality = quality;
    // A point that is not on the screen's list, or holds text, counts as 0.
    return ValueAsNumber(value, type);
}

void CDrawScreen::DrawDyn2Bitmap(CWinObjDyn2Bitmap* object)
{
    if (!object)
        return;
    CWinPropDyn2Bitmap& prop = object->m_PropDyn2Bitmap;
    const double number = PictureNumber(prop);
    const int state = m_bSimulate && number <= 0.0 ? 1 : 0;
    DrawPicture(object, prop.m_Bitmaps[state].m_strImageName, prop.m_Bitmaps[0], prop.m_nWidth, prop.m_nHeight);
}

void CDrawScreen::DrawDyn16Bitmap(CWinObjDyn16Bitmap* object)
{
    if (!object)
        return;
    CWinPropDyn16Bitmap& prop = object->m_PropDyn16Bitmap;
    const double number = PictureNumber(prop);
    int state = 0;
    if (m_bSimulate) {
        state = SixteenState(number);
    } else {
        const auto named = std::find_if(prop.m_Bitmaps.begin(), prop.m_Bitmaps.end(),
                                        [](const CWinPropBitmap& b) { return !b.m_strImageName.IsEmpty(); });
        state = named == prop.m_Bitmaps.end() ? 0 : static_cast<int>(named - prop.m_Bitmaps.begin());
    }
    DrawPicture(object, prop.m_Bitmaps[state].m_strImageName, prop.m_Bitmaps[0], prop.m_nWidth, prop.m_nHeight);
}
