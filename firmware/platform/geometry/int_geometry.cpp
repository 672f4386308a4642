/*
 * Computes points and rectangles for callers that supply the storage for the result. Sums,
 * differences and products go through small helpers that wrap at 32 bits, and the rectangle
 * operations are largely built from the point operations applied to the origin and corner points.
 * Inputs are read into values before the result is written, which is what lets a result share
 * storage with an argument. Null pointers are not checked.
 */
#include "platform/int_geometry.h"

#include <cmath>
#include <limits>

#include "platform/sys_assert.h"

namespace {

// 32-bit arithmetic that wraps as the board's does, without host overflow.
int32_t add(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t mul(int32_t a, int32_t b)
{
    // The low 32 bits of a product are the same for signed and unsigned factors, so negative
    // values come out right.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t divide(int32_t a, int32_t b)
{
    // A zero divisor would stop the whole host process, not just the caller.
    SYS_ASSERT(0 != b);
    // The most negative value has no positive counterpart, so dividing it by -1 would overflow;
    // the wrapping subtraction returns it unchanged.
    if (-1 == b) return sub(0, a);
    return a / b;
}

Point origin(const Rect* r)
{
    return {r->left, r->top};
}

Point corner(const Rect* r)
{
    return {r->right, r->bottom};
}

// The points are passed by value, so result may be the rectangle they were taken from.
Rect* store(Rect* result, Point o, Point c)
{
    *result = {o.x, o.y, c.x, c.y};
    return result;
}

Point* store(Point* result, int32_t x, int32_t y)
{
    *result = {x, y};
    return result;
}

// Truncation toward zero that saturates out of range, as the board's
// conversion instruction does (not a number gives the most negative value).
int32_t truncateSaturating(double v)
{
    // This test must come first: comparisons with not a number are false, so it would otherwise
    // reach the cast, which is undefined for it.
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    // Values between -2147483649 and -2147483648 truncate to the most negative integer, so they
    // may still go to the cast.
    if (v <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

bool pt_eq(const Point* a, const Point* b)
{
    return a->x == b->x && a->y == b->y;
}

// Not the opposite of pt_gteq: for (1, 5) and (2, 3) both return false, because the coordinates
// disagree.
bool pt_lt(const Point* a, const Point* b)
{
    return a->x < b->x && a->y < b->y;
}

bool pt_lteq(const Point* a, const Point* b)
{
    return a->x <= b->x && a->y <= b->y;
}

bool pt_gt(const Point* a, const Point* b)
{
    return a->x > b->x && a->y > b->y;
}

bool pt_gteq(const Point* a, const Point* b)
{
    return a->x >= b->x && a->y >= b->y;
}

bool pt_between(const Point* p, const Point* low, const Point* high)
{
    return pt_lteq(low, p) && pt_lteq(p, high);
}

Point* pt_addScalar(Point* p, int32_t n)
{
    return store(p, add(p->x, n), add(p->y, n));
}

Point* pt_subtractScalar(Point* p, int32_t n)
{
    return store(p, sub(p->x, n), sub(p->y, n));
}

Point* pt_mulByScalar(Point* p, int32_t n)
{
    return store(p, mul(p->x, n), mul(p->y, n));
}

Point* pt_divByScalar(Point* p, int32_t n)
{
    // Both quotients are computed before p is written. A zero n fails the assertion in divide.
    return store(p, divide(p->x, n), divide(p->y, n));
}

Point* pt_moveBy(Point* p, const Point* d)
{
    // p and d may be the same point, which doubles it, since both sums are formed before the
    // store.
    return store(p, add(p->x, d->x), add(p->y, d->y));
}

Point* pt_moveNegBy(Point* p, const Point* d)
{
    return store(p, sub(p->x, d->x), sub(p->y, d->y));
}

Point* pt_scaleBy(Point* p, const Point* s)
{
    return store(p, mul(p->x, s->x), mul(p->y, s->y));
}

Point* pt_translateBy(Point* result, const Point* a, const Point* b)
{
    return store(result, add(a->x, b->x), add(a->y, b->y));
}

Point* pt_max(Point* result, const Point* a, const Point* b)
{
    return store(result, a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y);
}

Point* pt_min(Point* result, const Point* a, const Point* b)
{
    return store(result, a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y);
}

int32_t rect_left(const Rect* r)
{
    return r->left;
}

int32_t rect_top(const Rect* r)
{
    return r->top;
}

int32_t rect_right(const Rect* r)
{
    return r->right;
}

int32_t rect_bottom(const Rect* r)
{
    return r->bottom;
}

int32_t rect_width(const Rect* r)
{
    // An inverted rectangle has a negative width: left 5 and right 2 give -3.
    return sub(r->right, r->left);
}

int32_t rect_height(const Rect* r)
{
    return sub(r->bottom, r->top);
}

Point* rect_topLeft(Point* result, const Rect* r)
{
    return store(result, r->left, r->top);
}

Point* rect_topRight(Point* result, const Rect* r)
{
    return store(result, r->right, r->top);
}

Point* rect_bottomLeft(Point* result, const Rect* r)
{
    return store(result, r->left, r->bottom);
}

Point* rect_bottomRight(Point* result, const Rect* r)
{
    return store(result, r->right, r->bottom);
}

Point* rect_extent(Point* result, const Rect* r)
{
    return store(result, rect_width(r), rect_height(r));
}

Point* rect_center(Point* result, const Rect* r)
{
    const Point o = origin(r);
    const Point c = corner(r);
    // result holds the sum of the two points until it is halved in place. Left -5 and right 2 sum
    // to -3, which gives -1.
    pt_translateBy(result, &o, &c);
    return pt_divByScalar(result, 2);
}

Rect* rect_setLeft(Rect* r, int32_t left)
{
    r->left = left;
    return r;
}

Rect* rect_setTop(Rect* r, int32_t top)
{
    r->top = top;
    return r;
}

Rect* rect_setRight(Rect* r, int32_t right)
{
    r->right = right;
    return r;
}

Rect* rect_setBottom(Rect* r, int32_t bottom)
{
    r->bottom = bottom;
    return r;
}

Rect* rect_setWidth(Rect* r, int32_t width)
{
    // The left edge stays and the right edge moves; a negative width leaves the rectangle
    // inverted.
    r->right = add(r->left, width);
    return r;
}

Rect* rect_setHeight(Rect* r, int32_t height)
{
    r->bottom = add(r->top, height);
    return r;
}

Rect* rect_setExtent(Rect* r, const Point* extent)
{
    r->right = add(r->left, extent->x);
    r->bottom = add(r->top, extent->y);
    return r;
}

Rect* rect_scaleByFloat(Rect* r, double factor)
{
    int32_t* coords[] = {&r->left, &r->top, &r->right, &r->bottom};
    // The half is added to negative values too, before truncation: with a factor of 0.5, 3 becomes
    // 1.5 + 0.5 = 2, but -3 becomes -1.5 + 0.5 = -1. Results outside 32 bits saturate here instead
    // of wrapping.
    for (int32_t* c : coords) *c = truncateSaturating(std::fma(*c, factor, 0.5));
    return r;
}

void rect_moveBy(Rect* r, const Point* d)
{
    // Source and result may be the same because the four new coordinates are computed before any
    // is stored.
    rect_translateBy(r, r, d);
}

void rect_moveTo(Rect* r, const Point* o)
{
    Point e;
    // The extent must be taken before the origin is overwritten. (0, 0, 10, 20) moved to (5, 5)
    // becomes (5, 5, 15, 25).
    rect_extent(&e, r);
    rect_originExtent(r, o, &e);
}

void rect_moveCornerTo(Rect* r, const Point* c)
{
    Point e;
    rect_extent(&e, r);
    // The origin follows from the new corner: (2, 3, 12, 23) has extent (10, 20), so a corner at
    // (20, 30) puts the origin at (10, 10).
    const Point o = {sub(c->x, e.x), sub(c->y, e.y)};
    store(r, o, *c);
}

Rect* rect_translateBy(Rect* result, const Rect* r, const Point* d)
{
    return rect_withCoord(result, add(r->left, d->x), add(r->top, d->y), add(r->right, d->x),
                          add(r->bottom, d->y));
}

Rect* rect_expandBy(Rect* result, const Rect* r, const Rect* insets)
{
    // insets is not an area but four separate distances: (10, 10, 20, 20) expanded by (1, 2, 3, 4)
    // becomes (9, 8, 23, 24).
    return rect_withCoord(result, sub(r->left, insets->left), sub(r->top, insets->top),
                          add(r->right, insets->right), add(r->bottom, insets->bottom));
}

Rect* rect_insetBy(Rect* result, const Rect* r, const Rect* insets)
{
    // Insets larger than the rectangle make its edges cross: left 10 and right 20 inset by 6 on
    // both sides give 16 and 14.
    return rect_withCoord(result, add(r->left, insets->left), add(r->top, insets->top),
                          sub(r->right, insets->right), sub(r->bottom, insets->bottom));
}

Rect* rect_intersect(Rect* result, const Rect* a, const Rect* b)
{
    // Copies of all four points are taken first, so result may be a or b.
    const Point ao = origin(a), bo = origin(b), ac = corner(a), bc = corner(b);
    Point o, c;
    // The larger origin and the smaller corner bound the overlap: (0, 0, 10, 10) and (5, 5, 20,
    // 20) give (5, 5, 10, 10).
    pt_max(&o, &ao, &bo);
    pt_min(&c, &ac, &bc);
    return store(result, o, c);
}

Rect* rect_merge(Rect* result, const Rect* a, const Rect* b)
{
    const Point ao = origin(a), bo = origin(b), ac = corner(a), bc = corner(b);
    Point o, c;
    // An empty rectangle still counts with its coordinates: merging (0, 0, 0, 0) with (5, 5, 9, 9)
    // gives (0, 0, 9, 9).
    pt_min(&o, &ao, &bo);
    pt_max(&c, &ac, &bc);
    return store(result, o, c);
}

Rect* rect_originCorner(Rect* result, const Point* o, const Point* c)
{
    return store(result, *o, *c);
}

Rect* rect_originExtent(Rect* result, const Point* o, const Point* extent)
{
    Point c;
    pt_translateBy(&c, o, extent);
    return store(result, *o, c);
}

Rect* rect_withCoord(Rect* result, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    *result = {left, top, right, bottom};
    return result;
}

bool rect_eq(const Rect* a, const Rect* b)
{
    const Point ao = origin(a), bo = origin(b), ac = corner(a), bc = corner(b);
    return pt_eq(&ao, &bo) && pt_eq(&ac, &bc);
}

bool rect_containsPoint(const Rect* r, const Point* p)
{
    const Point o = origin(r), c = corner(r);
    // The different comparisons make the right and bottom edges exclusive: in (0, 0, 10, 10) the
    // point (0, 0) is inside and (10, 5) is not. An empty rectangle contains no point.
    return pt_lteq(&o, p) && pt_lt(p, &c);
}

bool rect_containsRect(const Rect* r, const Rect* s)
{
    const Point ro = origin(r), so = origin(s), rc = corner(r), sc = corner(s);
    // Both corners are exclusive, so they may coincide, and a rectangle contains itself.
    return pt_lteq(&ro, &so) && pt_lteq(&sc, &rc);
}

bool rect_intersects(const Rect* a, const Rect* b)
{
    const Point ao = origin(a), bo = origin(b), ac = corner(a), bc = corner(b);
    // The strict comparison means that rectangles that only touch do not intersect: with a ending
    // at 10 and b starting at 10, 10 < 10 is false.
    return pt_lt(&ao, &bc) && pt_lt(&bo, &ac);
}
