// The image record's byte format (KSImageRec.h) to and from QImage.
#include "ImageQt.h"

#include <climits>
#include <cstring>

namespace {

// Alpha 255 is part of both values, because pixels are compared with them as whole 0xAARRGGBB
// numbers.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The narrowest depth of the format that keeps every pixel of an ARGB32 picture.
BYTE NarrowestDepth(const QImage& argb)
{
    bool blackAndWhite = true;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // One pixel that is not fully opaque settles it: of the three depths only 32 stores
            // alpha, so the remaining pixels need no look.
            if (qAlpha(line[x]) != 255)
                return 32;
            blackAndWhite = blackAndWhite && (line[x] == kBlack || line[x] == kWhite);
        }
    }
    // A single opaque pixel of another colour, even a grey, makes it 24.
    return blackAndWhite ? 1 : 24;
}

void StoreRow(const QRgb* source, int width, BYTE depth, BYTE* target)
{
    switch (depth) {
    case 32:
        // QRgb is 0xAARRGGBB: in memory on this little-endian platform B, G, R, A.
        std::memcpy(target, source, static_cast<size_t>(width) * 4);
        return;
    case 24:
        for (int x = 0; x < width; ++x, target += 3) {
            target[0] = static_cast<BYTE>(qBlue(source[x]));
            target[1] = static_cast<BYTE>(qGreen(source[x]));
            target[2] = static_cast<BYTE>(qRed(source[x]));
        }
        return;
    // One bit per pixel, a set bit for black, the leftmost pixel in the highest bit: x = 9 sets
    // 0x40 in byte 1. White writes nothing, so `target` has to hold zeros beforehand.
    default:
        for (int x = 0; x < width; ++x) {
            if (source[x] == kBlack)
                target[x / 8] = static_cast<BYTE>(target[x / 8] | (0x80 >> (x % 8)));
        }
        return;
    }
}

// The reverse of StoreRow. The 24-bit and 1-bit depths carry no alpha, so their pixels come out
// with alpha 255.
void LoadRow(const BYTE* source, int width, BYTE depth, QRgb* target)
{
    switch (depth) {
    case 32:
        std::memcpy(target, source, static_cast<size_t>(width) * 4);
        return;
    case 24:
        for (int x = 0; x < width; ++x, source += 3)
            target[x] = qRgb(source[2], source[1], source[0]);
        return;
    default:
        for (int x = 0; x < width; ++x)
            target[x] = (source[x / 8] & (0x80 >> (x % 8))) ? kBlack : kWhite;
        return;
    }
}

}  // namespace

QImage KSImageToQImage(const CKSImageRec& image)
{
    // QImage takes int sizes, and the width bound also keeps four bytes per pixel within an int.
    if (!image.HasValidLayout() || image.m_dwCx == 0 || image.m_dwCy == 0 || image.m_dwCx > INT_MAX / 4 ||
        image.m_dwCy > INT_MAX)
        return {};
    const int width = static_cast<int>(image.m_dwCx);
    const int height = static_cast<int>(image.m_dwCy);
    QImage picture(width, height, image.m_BitsPerPixel == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    const DWORD row = CKSImageRec::RowBytes(image.m_dwCx, image.m_BitsPerPixel);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the record's own row length, while scanLine() follows QImage's, which
        // can be longer through alignment.
        const BYTE* source = image.m_ImageBytes.GetData() + static_cast<size_t>(y) * row;
        LoadRow(source, width, image.m_BitsPerPixel, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    }
    return picture;
}

void KSImageFromQImage(const QImage& picture, CKSImageRec& image)
{
    // After this conversion a scan line can be read as an array of QRgb, whatever format came in.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const BYTE depth = NarrowestDepth(argb);
    const DWORD row = CKSImageRec::RowBytes(static_cast<DWORD>(argb.width()), depth);
    image.m_dwCx = static_cast<DWORD>(argb.width());
    image.m_dwCy = static_cast<DWORD>(argb.height());
    image.m_BitsPerPixel = depth;
    // Emptied first so that no byte of an earlier picture survives: StoreRow only adds black bits
    // at depth 1, and leftovers would show as stray black pixels.
    image.m_ImageBytes.SetSize(0);
    image.m_ImageBytes.SetSize(static_cast<INT_PTR>(static_cast<size_t>(row) * image.m_dwCy));
    for (int y = 0; y < argb.height(); ++y) {
        BYTE* target = image.m_ImageBytes.GetData() + static_cast<size_t>(y) * row;
        StoreRow(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), argb.width(), depth, target);
    }
}
