// The image converter of the image pages: a device-independent picture (its size
// and pixels), and a picture drawn scaled into a rectangle of a pixel canvas. The
// image record's side of it lives with the record (database/imageview).
#pragma once

#include "afx/afx.h"
#include "qtui/PixelCanvas.h"

#include <QImage>

class CWinBmp {
public:
    int GetWidth() const { return m_Image.width(); }
    int GetHeight() const { return m_Image.height(); }
    // 32 bits with alpha: the picture carries its own transparency.
    bool HasAlpha() const { return m_Image.hasAlphaChannel(); }
    const QImage& Image() const { return m_Image; }

    QImage m_Image;
};

// Each pixel of rect takes the picture's pixel it falls on; transparent pixels are
// shown over the canvas as it is. False for a null picture or rectangle.
bool DrawScaledPicture(const QImage& picture, CPixelCanvas& canvas, const CRect* rect);
