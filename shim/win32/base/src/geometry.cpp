// Rectangle arithmetic: right and bottom are outside the rectangle.
#include "base/geometry.h"

#include <algorithm>

BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (r == nullptr)
        return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT d, const RECT* s)
{
    if (d == nullptr || s == nullptr)
        return FALSE;
    *d = *s;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r)
{
    return r == nullptr || r->right <= r->left || r->bottom <= r->top;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right
        && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* r, POINT p)
{
    return r != nullptr && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (r == nullptr)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (r == nullptr)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (d == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (d == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}
