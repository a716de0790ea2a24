// A small drawing surface over a QImage that keeps the Windows pixel rules, for
// pictures that must match a panel pixel for pixel: rectangles leave out their
// right and bottom edges, lines leave out their last pixel, outlines use
// cosmetic pens with the fixed dash patterns, and a clip rectangle limits all of it.
#pragma once

#include "afx/afx.h"

#include <QImage>

#include <vector>

// Pen styles as the drawing code numbers them.
enum class EPenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

struct SCanvasPen {
    COLORREF color = 0;
    EPenStyle style = EPenStyle::Solid;
    int width = 1;
};

class CPixelCanvas {
public:
    explicit CPixelCanvas(QImage& image);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // Every later operation stays inside clip (itself cut to the picture).
    void SetClip(const RECT& clip);
    void RemoveClip();

    void SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    // Fills [left, right) x [top, bottom); an unordered rectangle fills nothing.
    void FillRect(const RECT& rect, COLORREF color);
    // A one-pixel frame just inside the rectangle, as a one-pixel brush frames it.
    void FrameRect(const RECT& rect, COLORREF color);
    // From (x1, y1) towards (x2, y2), the end point itself left out.
    void Line(int x1, int y1, int x2, int y2, const SCanvasPen& pen);
    // The closed outline of a rectangle with the pen, interior untouched.
    void Rectangle(const RECT& rect, const SCanvasPen& pen);
    // A closed polygon filled with fill (alternate rule), then outlined with pen.
    void Polygon(const std::vector<POINT>& points, COLORREF fill, const SCanvasPen& pen);
    // The ellipse inside [left, right) x [top, bottom): filled when fill is given,
    // then its one-pixel outline in the pen colour.
    void Ellipse(const RECT& rect, const COLORREF* fill, COLORREF pen);
    // The part of that ellipse's outline from the ray through start to the ray
    // through end, counter-clockwise as seen on the screen.
    void Arc(const RECT& rect, POINT start, POINT end, COLORREF pen);
    // Copies the source picture stretched into dest; each channel of the result
    // is destination OR source (a white brush with the DSPDxax operation).
    void StretchOr(const QImage& source, const RECT& sourceRect, const RECT& dest);
    // Sets the pixels of a one-bit mask (true = ink) at (x, y).
    void DrawMask(int x, int y, int width, int height, const std::vector<bool>& mask, COLORREF color);

private:
    bool Inside(int x, int y) const;
    // Calls f(x, y, outline) for every pixel of the ellipse in rect.
    template <typename F>
    void ForEllipse(const RECT& rect, F&& f);
    // Draws one step of a patterned pen; the pattern runs on along a path.
    void PenPixel(int x, int y, const SCanvasPen& pen, int& step);

    QImage& m_image;
    RECT m_clip;
};

// QImage colour from a COLORREF and back.
QRgb ToQRgb(COLORREF color);
COLORREF FromQRgb(QRgb rgb);
