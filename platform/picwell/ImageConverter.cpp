// WinBmpFromImage and DrawScaledImage over the image record's one byte format.
#include "ImageConverter.h"

#include "database/KSImageRec.h"
#include "database/image/ImageQt.h"

bool WinBmpFromImage(CKSImageRec* image, CWinBmp& bitmap)
{
    if (!image)
        return false;
    bitmap.m_Image = KSImageToQImage(*image);
    return !bitmap.m_Image.isNull();
}

bool DrawScaledImage(CKSImageRec* image, CPixelCanvas& canvas, const CRect* rect)
{
    CWinBmp bitmap;
    if (!rect || !WinBmpFromImage(image, bitmap))
        return false;
    const QImage picture = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return true;
    const int sw = picture.width(), sh = picture.height();
    for (int r = 0; r < height; ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(static_cast<int>(static_cast<long long>(r) * sh / height)));
        for (int c = 0; c < width; ++c) {
            const QRgb pixel = line[static_cast<long long>(c) * sw / width];
            const int a = qAlpha(pixel);
            const int x = rect->left + c, y = rect->top + r;
            if (a == 255) {
                canvas.SetPixel(x, y, FromQRgb(pixel));
                continue;
            }
            const QRgb under = ToQRgb(canvas.GetPixel(x, y));
            const auto mix = [a](int back, int front) { return (back * (255 - a) + front * a) / 255; };
            canvas.SetPixel(x, y, RGB(mix(qRed(under), qRed(pixel)), mix(qGreen(under), qGreen(pixel)),
                                      mix(qBlue(under), qBlue(pixel))));
        }
    }
    return true;
}
