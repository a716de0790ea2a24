// CRect operations with Windows' edge rules.
#include "Geometry.h"

#include <algorithm>
#include <utility>

namespace {
// A zero or negative side makes a rectangle empty, so both {5,0,5,10} and the unnormalized
// {8,0,2,10} count.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL CRect::PtInRect(POINT point) const
{
    // With {0,0,10,10}, (0,0) and (9,9) are inside and (10,5) is not, so a point on an edge shared
    // by two neighbours belongs to one of them.
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

BOOL CRect::EqualRect(LPCRECT lpRect) const
{
    return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
}

void CRect::InflateRect(int l, int t, int r, int b)
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::OffsetRect(int x, int y)
{
    left += x;
    right += x;
    top += y;
    bottom += y;
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    // Worked out in a local before this rectangle is written, so either argument may be this one.
    // Touching is not overlapping: {0,0,10,10} and {10,0,20,10} give left 10 and right 10, which
    // is empty.
    RECT r{std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
           std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom)};
    if (IsEmpty(*lpRect1) || IsEmpty(*lpRect2) || IsEmpty(r)) {
        SetRectEmpty();
        return FALSE;
    }
    CopyRect(&r);
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    // Copies first: either argument may be this rectangle.
    RECT a = *lpRect1;
    RECT b = *lpRect2;
    bool emptyA = IsEmpty(a);
    bool emptyB = IsEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty();
        return FALSE;
    }
    // An empty input must stay out of the min and max: {0,0,0,0} with {5,5,9,9} would otherwise
    // stretch the result to the origin.
    if (emptyA) {
        CopyRect(&b);
        return TRUE;
    }
    if (emptyB) {
        CopyRect(&a);
        return TRUE;
    }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return TRUE;
}
