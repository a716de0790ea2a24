// The Windows pixel rules over a QImage; see PixelCanvas.h.
#include "qtui/PixelCanvas.h"
#include "qtui/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

namespace {

// On/off runs of the cosmetic pens, in pixels.
const std::vector<int>& Pattern(EPenStyle style)
{
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case EPenStyle::Dash: return dash;
    case EPenStyle::Dot: return dot;
    case EPenStyle::DashDot: return dashDot;
    case EPenStyle::DashDotDot: return dashDotDot;
    default: return solid;
    }
}

bool PatternOn(const std::vector<int>& pattern, int step)
{
    if (pattern.empty())
        return true;
    int period = 0;
    for (int run : pattern)
        period += run;
    int at = step % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i])
            return i % 2 == 0;
        at -= pattern[i];
    }
    return true;
}

}  // namespace

QRgb ToQRgb(COLORREF color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

COLORREF FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

CPixelCanvas::CPixelCanvas(QImage& image) : m_image(image) { RemoveClip(); }

void CPixelCanvas::SetClip(const RECT& clip)
{
    m_clip.left = std::max<LONG>(clip.left, 0);
    m_clip.top = std::max<LONG>(clip.top, 0);
    m_clip.right = std::min<LONG>(clip.right, m_image.width());
    m_clip.bottom = std::min<LONG>(clip.bottom, m_image.height());
}

void CPixelCanvas::RemoveClip() { m_clip = RECT{0, 0, m_image.width(), m_image.height()}; }

RECT CPixelCanvas::Visible(const RECT& rect) const
{
    return RECT{std::max<LONG>(rect.left, m_clip.left), std::max<LONG>(rect.top, m_clip.top),
                std::min<LONG>(rect.right, m_clip.right), std::min<LONG>(rect.bottom, m_clip.bottom)};
}

bool CPixelCanvas::Inside(int x, int y) const
{
    return x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom;
}

void CPixelCanvas::SetPixel(int x, int y, COLORREF color)
{
    if (Inside(x, y))
        m_image.setPixel(x, y, ToQRgb(color));
}

COLORREF CPixelCanvas::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0xFFFFFFFF;
    return FromQRgb(m_image.pixel(x, y));
}

void CPixelCanvas::FillRect(const RECT& rect, COLORREF color)
{
    const RECT seen = Visible(rect);
    const QRgb rgb = ToQRgb(color);
    for (int y = seen.top; y < seen.bottom; ++y)
        for (int x = seen.left; x < seen.right; ++x)
            m_image.setPixel(x, y, rgb);
}

void CPixelCanvas::FrameRect(const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    FillRect(RECT{rect.left, rect.top, rect.right, rect.top + 1}, color);
    FillRect(RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    FillRect(RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    FillRect(RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void CPixelCanvas::PenPixel(int x, int y, const SCanvasPen& pen, int& step)
{
    if (pen.IsNull())
        return;
    const bool on = PatternOn(Pattern(pen.style), step++);
    if (!on)
        return;
    // Wide pens are square nibs centred on the path; only the part of a nib
    // inside the clip is written.
    const int width = std::max(PenWidthWithinBound(pen.width), 1);
    const int from = -(width - 1) / 2;
    FillRect(RECT{x + from, y + from, x + from + width, y + from + width}, pen.color);
}

void CPixelCanvas::Line(int x1, int y1, int x2, int y2, const SCanvasPen& pen)
{
    int step = 0;
    Trace(x1, y1, x2, y2, pen, step);
}

void CPixelCanvas::Trace(int x1, int y1, int x2, int y2, const SCanvasPen& pen, int& step)
{
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        PenPixel(x, y, pen, step);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CPixelCanvas::Rectangle(const RECT& rect, const SCanvasPen& pen)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // One path around the rectangle so that a dash pattern runs on round the corners.
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    int step = 0;
    for (int x = l; x < r; ++x)
        PenPixel(x, t, pen, step);
    for (int y = t; y < b; ++y)
        PenPixel(r, y, pen, step);
    for (int x = r; x > l; --x)
        PenPixel(x, b, pen, step);
    for (int y = b; y > t; --y)
        PenPixel(l, y, pen, step);
    if (r == l || b == t)
        PenPixel(r, b, pen, step);
}

template <typename F>
void CPixelCanvas::ForEllipse(const RECT& rect, F&& f)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Pixel centres tested against the ellipse that touches the rectangle's four
    // sides; a pixel is on the outline when a four-neighbour lies outside.
    const double cx = (rect.left + rect.right - 1) / 2.0, cy = (rect.top + rect.bottom - 1) / 2.0;
    const double rx = (rect.right - rect.left) / 2.0;
    const double ry = (rect.bottom - rect.top) / 2.0;
    auto in = [&](int x, int y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0 + 1e-9;
    };
    // Only the pixels that can show are visited: a figure far larger than the
    // picture costs no more than the picture.
    const RECT seen = Visible(rect);
    for (int y = seen.top; y < seen.bottom; ++y)
        for (int x = seen.left; x < seen.right; ++x) {
            if (!in(x, y))
                continue;
            const bool outline = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            f(x, y, outline);
        }
}

void CPixelCanvas::Ellipse(const RECT& rect, const COLORREF* fill, COLORREF pen)
{
    ForEllipse(rect, [&](int x, int y, bool outline) {
        if (outline)
            SetPixel(x, y, pen);
        else if (fill)
            SetPixel(x, y, *fill);
    });
}

void CPixelCanvas::Ellipse(const RECT& rect, const COLORREF* fill, const SCanvasPen& pen)
{
    if (pen.IsNull()) {
        if (fill)
            Ellipse(rect, fill, *fill);
        return;
    }
    const int width = std::max(PenWidthWithinBound(pen.width), 1);
    if (width == 1) {
        Ellipse(rect, fill, pen.color);
        return;
    }
    if (fill)
        Ellipse(rect, fill, *fill);
    // A wide pen is centred on the outline: one-pixel rings from half the width
    // outside it to half the width inside.
    const int grow = (width - 1) / 2;
    for (int k = 0; k < width; ++k) {
        const int by = grow - k;
        const RECT ring{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
        ForEllipse(ring, [&](int x, int y, bool outline) {
            if (outline)
                SetPixel(x, y, pen.color);
        });
    }
}

void CPixelCanvas::Arc(const RECT& rect, POINT start, POINT end, COLORREF pen)
{
    const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
    // Angles counter-clockwise on the screen: y grows downwards, so it is negated.
    auto angle = [&](double x, double y) {
        const double a = std::atan2(cy - y, x - cx);
        return a < 0 ? a + 2 * M_PI : a;
    };
    const double from = angle(start.x, start.y);
    double span = angle(end.x, end.y) - from;
    if (span <= 0)
        span += 2 * M_PI;
    ForEllipse(rect, [&](int x, int y, bool outline) {
        if (!outline)
            return;
        double a = angle(x + 0.5, y + 0.5) - from;
        if (a < 0)
            a += 2 * M_PI;
        if (a <= span + 1e-9)
            SetPixel(x, y, pen);
    });
}

void CPixelCanvas::Polygon(const std::vector<POINT>& points, COLORREF fill, const SCanvasPen& pen)
{
    if (points.size() < 2)
        return;
    QPolygon polygon;
    for (const POINT& p : points)
        polygon << QPoint(p.x, p.y);
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRect(m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(ToQRgb(fill)));
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    int step = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % points.size()];
        Trace(a.x, a.y, b.x, b.y, pen, step);
    }
}

void CPixelCanvas::Polyline(const std::vector<POINT>& points, const SCanvasPen& pen)
{
    // One path, so a dash pattern runs on from one segment to the next.
    int step = 0;
    for (size_t i = 1; i < points.size(); ++i)
        Trace(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pen, step);
}

void CPixelCanvas::RoundRect(const RECT& rect, int width, int height, const COLORREF* fill, const SCanvasPen& pen)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The corner ellipse cannot be larger than the rectangle itself.
    const double rx = std::min(std::max(width, 0), w) / 2.0;
    const double ry = std::min(std::max(height, 0), h) / 2.0;
    auto in = [&](int x, int y) {
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
            return false;
        if (rx < 0.5 || ry < 0.5)
            return true;
        // Distance of the pixel centre into a corner's square, from the corner
        // ellipse's centre.
        const double px = x + 0.5, py = y + 0.5;
        const double cx = std::clamp(px, rect.left + rx, rect.right - rx);
        const double cy = std::clamp(py, rect.top + ry, rect.bottom - ry);
        const double dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0 + 1e-9;
    };
    // Only the pixels that can show are visited: a figure far larger than the
    // picture costs no more than the picture.
    const RECT seen = Visible(rect);
    for (int y = seen.top; y < seen.bottom; ++y)
        for (int x = seen.left; x < seen.right; ++x) {
            if (!in(x, y))
                continue;
            const bool outline = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            if (outline && !pen.IsNull())
                SetPixel(x, y, pen.color);
            else if (fill)
                SetPixel(x, y, *fill);
        }
}

namespace {

// Text ink is all or nothing: smoothing would make pixels depend on the
// rasteriser's grey levels.
QFont SharpFont(const QFont& font)
{
    QFont sharp(font);
    sharp.setStyleStrategy(QFont::NoAntialias);
    sharp.setKerning(false);
    return sharp;
}

// Above this many characters a text is measured as the sum of its characters'
// advances and drawn only where it can be seen. A layout of the whole text (what
// Qt makes for horizontalAdvance and drawText) costs time and memory in the
// text's length, while a line on a display shows at most a few hundred characters.
constexpr qsizetype kLongText = 2048;
// Characters drawn beyond each end of what can be seen, for glyphs that reach out
// of their advance (italics, overhanging letters).
constexpr qsizetype kOverhang = 8;

// The advance of each character in one font, looked up once per character.
class CCharAdvances {
public:
    explicit CCharAdvances(const QFont& font) : m_metrics(font) { std::fill(std::begin(m_latin), std::end(m_latin), -1.0); }

    qreal Of(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < kLatin) {
            if (m_latin[u] < 0.0)
                m_latin[u] = m_metrics.horizontalAdvance(c);
            return m_latin[u];
        }
        auto [it, added] = m_other.try_emplace(u, 0.0);
        if (added)
            it->second = m_metrics.horizontalAdvance(c);
        return it->second;
    }
    // One pass over the characters as they lie: this is the whole cost of measuring
    // a text of megabytes.
    qreal Sum(const QString& text)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        const qsizetype count = text.size();
        qreal sum = 0.0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t u = chars[i];
            sum += u < kLatin && m_latin[u] >= 0.0 ? m_latin[u] : Of(QChar(u));
        }
        return sum;
    }
    // The first character from `from` on whose right edge lies beyond `limit`,
    // with `at` moved to its left edge.
    qsizetype Reach(const QString& text, qsizetype from, qreal& at, qreal limit)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        const qsizetype count = text.size();
        qsizetype i = from;
        for (; i < count; ++i) {
            const char16_t u = chars[i];
            const qreal advance = u < kLatin && m_latin[u] >= 0.0 ? m_latin[u] : Of(QChar(u));
            if (at + advance > limit)
                break;
            at += advance;
        }
        return i;
    }

private:
    static constexpr char16_t kLatin = 256;
    QFontMetricsF m_metrics;
    qreal m_latin[kLatin];
    std::unordered_map<char16_t, qreal> m_other;
};

int TextWidth(const QFont& sharp, const QString& text)
{
    if (text.size() <= kLongText)
        return QFontMetrics(sharp).horizontalAdvance(text);
    return static_cast<int>(std::lround(CCharAdvances(sharp).Sum(text)));
}

}  // namespace

QSize CPixelCanvas::MeasureText(const QFont& font, const QString& text)
{
    const QFont sharp = SharpFont(font);
    const QFontMetrics metrics(sharp);
    return QSize(TextWidth(sharp, text), metrics.ascent() + metrics.descent());
}

QSize CPixelCanvas::MeasureBytes(const QFont& font, const CString& text, long long limit, int* shown)
{
    const QFont sharp = SharpFont(font);
    const QFontMetrics metrics(sharp);
    const int length = text.GetLength();
    if (shown)
        *shown = length;
    if (length <= kLongText)
        return QSize(metrics.horizontalAdvance(ToQString(text)), metrics.ascent() + metrics.descent());
    // The advance of each byte's character, looked up when the byte first comes.
    const QFontMetricsF exact(sharp);
    qreal advances[256];
    std::fill(std::begin(advances), std::end(advances), -1.0);
    const auto advance = [&](unsigned char byte) {
        if (advances[byte] < 0.0) {
            const char one[2] = {static_cast<char>(byte), '\0'};
            const QString character = ToQString(one);
            advances[byte] = character.isEmpty() ? 0.0 : exact.horizontalAdvance(character.front());
        }
        return advances[byte];
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetString());
    qreal width = 0.0;
    int i = 0;
    if (shown) {
        for (; i < length && width < static_cast<qreal>(limit); ++i)
            width += advance(bytes[i]);
        *shown = std::min(length, i + static_cast<int>(kOverhang));
    }
    for (; i < length; ++i) {
        const qreal known = advances[bytes[i]];
        width += known >= 0.0 ? known : advance(bytes[i]);
    }
    return QSize(static_cast<int>(std::lround(width)), metrics.ascent() + metrics.descent());
}

void CPixelCanvas::DrawText(const RECT& rect, const QString& text, const QFont& font, COLORREF color, UINT format)
{
    if (text.isEmpty())
        return;
    const QFont sharp = SharpFont(font);
    const QFontMetrics metrics(sharp);
    const QSize size(TextWidth(sharp, text), metrics.ascent() + metrics.descent());
    int x = rect.left;
    int y = rect.top;
    if (format & eTextCenter)
        x = rect.left + (rect.right - rect.left - size.width()) / 2;
    if ((format & eTextVCenter) && (format & eTextSingleLine))
        y = rect.top + (rect.bottom - rect.top - size.height()) / 2;
    QRect clip(m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top);
    if (!(format & eTextNoClip))
        clip &= QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (clip.isEmpty())
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(clip);
    painter.setFont(sharp);
    painter.setPen(QColor(ToQRgb(color)));
    if (text.size() <= kLongText) {
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
        return;
    }
    // Only the characters that reach the clip are laid out, at the place the ones
    // before them would have brought them to.
    CCharAdvances advances(sharp);
    const qsizetype count = text.size();
    qreal at = x;
    qsizetype first = advances.Reach(text, 0, at, clip.left());
    for (qsizetype back = 0; back < kOverhang && first > 0; ++back)
        at -= advances.Of(text[--first]);
    qreal end = at;
    const qsizetype last = std::min(count, advances.Reach(text, first, end, clip.right() + 1) + 1 + kOverhang);
    painter.drawText(QPointF(at, y + metrics.ascent()), text.mid(first, last - first));
}

void CPixelCanvas::StretchOr(const QImage& source, const RECT& sourceRect, const RECT& dest)
{
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0)
        return;
    for (int y = 0; y < dh; ++y) {
        const int sy = sourceRect.top + static_cast<int>(static_cast<long long>(y) * sh / dh) + (sh < 0 ? -1 : 0);
        for (int x = 0; x < dw; ++x) {
            const int sx = sourceRect.left + static_cast<int>(static_cast<long long>(x) * sw / dw) + (sw < 0 ? -1 : 0);
            const int px = dest.left + x, py = dest.top + y;
            if (!Inside(px, py) || sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height())
                continue;
            m_image.setPixel(px, py, m_image.pixel(px, py) | (source.pixel(sx, sy) & 0x00FFFFFF));
        }
    }
}

void CPixelCanvas::DrawMask(int x, int y, int width, int height, const std::vector<bool>& mask, COLORREF color)
{
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (mask[static_cast<size_t>(row * width + col)])
                SetPixel(x + col, y + row, color);
}
