// The image converter of the image pages: an image record as a device-independent
// picture (for its size and pixels), and the record drawn scaled into a rectangle
// of a pixel canvas. Both answer false for a record that holds no picture.
#pragma once

#include "afx/afx.h"
#include "qtui/PixelCanvas.h"

#include <QImage>

class CKSImageRec;

class CWinBmp {
public:
    int GetWidth() const { return m_Image.width(); }
    int GetHeight() const { return m_Image.height(); }
    // 32 bits with alpha: the picture carries its own transparency.
    bool HasAlpha() const { return m_Image.hasAlphaChannel(); }
    const QImage& Image() const { return m_Image; }

    QImage m_Image;
};

bool WinBmpFromImage(CKSImageRec* image, CWinBmp& bitmap);
// Each pixel of rect takes the picture's pixel it falls on; transparent pixels are
// shown over the canvas as it is.
bool DrawScaledImage(CKSImageRec* image, CPixelCanvas& canvas, const CRect* rect);
