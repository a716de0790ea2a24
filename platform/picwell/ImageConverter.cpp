// DrawScaledPicture: a picture scaled onto a pixel canvas.
#include "ImageConverter.h"

// Walks the target rectangle pixel by pixel, picks a source pixel by integer scaling, then writes
// it straight if opaque or blends it with the canvas colour. An empty or inverted rectangle draws
// nothing yet returns true.
bool DrawScaledPicture(const QImage& source, CPixelCanvas& canvas, const CRect* rect)
{
    if (!rect || source.isNull())
        return false;
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return true;
    const int sw = picture.width(), sh = picture.height();
    for (int r = 0; r < height; ++r) {
        // The 64-bit product cannot overflow, and r < height keeps the row below sh: 2 source rows
        // over 5 target rows give 0, 0, 0, 1, 1.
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
            // With a = 51, back 100 and front 200 give (20400 + 10200) / 255 = 120.
            const auto mix = [a](int back, int front) { return (back * (255 - a) + front * a) / 255; };
            canvas.SetPixel(x, y, RGB(mix(qRed(under), qRed(pixel)), mix(qGreen(under), qGreen(pixel)),
                                      mix(qBlue(under), qBlue(pixel))));
        }
    }
    return true;
}
