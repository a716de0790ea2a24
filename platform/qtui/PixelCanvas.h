// A small drawing surface over a QImage that keeps the Windows pixel rules, for
// pictures that must match a panel pixel for pixel: rectangles leave out their
// right and bottom edges, lines leave out their last pixel, outlines use
// cosmetic pens with the fixed dash patterns, a null pen draws nothing, and a
// clip rectangle limits all of it. Text is drawn without smoothing, so that
// every text pixel is either ink or untouched.
#pragma once

#include "afx/afx.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// Pen styles as the drawing code numbers them.
enum class EPenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

// The widest pen drawn, in pixels. Stored pens (a screen object's thickness, an
// LCD box's pen width) may hold anything; a pen is drawn at most this wide, and
// the frame an object records around its pen grows by at most this much.
constexpr int kMaxPenWidth = 64;

// A stored pen width held to 0 .. kMaxPenWidth.
inline int PenWidthWithinBound(long long width)
{
    return static_cast<int>(width < 0 ? 0 : width > kMaxPenWidth ? kMaxPenWidth : width);
}

struct SCanvasPen {
    COLORREF color = 0;
    EPenStyle style = EPenStyle::Solid;
    int width = 1;

    bool IsNull() const { return style == EPenStyle::Null; }
};

// How text sits in its rectangle; the values are those of the drawing code.
enum : UINT {
    eTextCenter = 0x0001,
    eTextVCenter = 0x0004,
    eTextSingleLine = 0x0020,
    eTextNoClip = 0x0100,
    eTextInternal = 0x1000,
};

class CPixelCanvas {
public:
    explicit CPixelCanvas(QImage& image);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // Every later operation stays inside clip (itself cut to the picture).
    void SetClip(const RECT& clip);
    void RemoveClip();
    // The rectangle every operation is held to now.
    const RECT& Clip() const { return m_clip; }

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
    // A closed polygon filled with fill (alternate rule), then outlined with pen;
    // with a null pen only the inside is filled, right and bottom edges left out.
    void Polygon(const std::vector<POINT>& points, COLORREF fill, const SCanvasPen& pen);
    // The same outline without a fill.
    void Polyline(const std::vector<POINT>& points, const SCanvasPen& pen);
    // A rectangle with corners rounded by an ellipse of width x height: filled
    // when fill is given, outlined one pixel wide unless the pen is null.
    void RoundRect(const RECT& rect, int width, int height, const COLORREF* fill, const SCanvasPen& pen);
    // The size text takes in font: the advance of its characters and the
    // height of a line (ascent plus descent).
    static QSize MeasureText(const QFont& font, const QString& text);
    // The same for a text of the suite's bytes (each byte one character, as
    // ToQString reads it). A text of megabytes is measured in one pass over its
    // bytes, never converted or laid out whole. `shown`, when given, takes how many
    // of its first bytes reach up to `limit` pixels from its start (a few more, for
    // glyphs that reach out of their advance): all of it a left-aligned line shows
    // when it may not go beyond `limit`.
    static QSize MeasureBytes(const QFont& font, const CString& text, long long limit = 0, int* shown = nullptr);
    // Text in rect: top-left, or centred by the eText flags; clipped to rect
    // unless eTextNoClip is given.
    void DrawText(const RECT& rect, const QString& text, const QFont& font, COLORREF color, UINT format);
    // The ellipse inside [left, right) x [top, bottom): filled when fill is given,
    // then its one-pixel outline in the pen colour.
    void Ellipse(const RECT& rect, const COLORREF* fill, COLORREF pen);
    // The same with a pen: a null pen leaves the fill alone, a wide one draws
    // an outline of its width centred on the ellipse's edge.
    void Ellipse(const RECT& rect, const COLORREF* fill, const SCanvasPen& pen);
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
    // The part of rect inside the clip.
    RECT Visible(const RECT& rect) const;
    // Calls f(x, y, outline) for every pixel of the ellipse in rect.
    template <typename F>
    void ForEllipse(const RECT& rect, F&& f);
    // A line that goes on with the pen pattern at `step`.
    void Trace(int x1, int y1, int x2, int y2, const SCanvasPen& pen, int& step);
    // Draws one step of a patterned pen; the pattern runs on along a path.
    void PenPixel(int x, int y, const SCanvasPen& pen, int& step);

    QImage& m_image;
    RECT m_clip;
};

// QImage colour from a COLORREF and back.
QRgb ToQRgb(COLORREF color);
COLORREF FromQRgb(QRgb rgb);
