// WinBmpFromImage and DrawScaledImage over the image record's one byte format.
#include "ImageView.h"

#include "database/KSImageRec.h"
#include "database/image/ImageQt.h"

// Converts a record's picture and draws it: a null record, a null rectangle or a conversion that
// yields a null image ends in false before anything is drawn.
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
    return DrawScaledPicture(bitmap.Image(), canvas, rect);
}
