// Integer plane geometry for the display code: points and rectangles.
//
// A rectangle covers left <= x < right and top <= y < bottom: right and bottom
// are exclusive. Its first two coordinates are its origin point, its last two
// its corner point. Nothing is normalised: an empty or inverted rectangle stays
// as it is. Operations that build a point or rectangle write the caller's
// result and return it; the result may be one of the arguments. Arithmetic
// wraps at 32 bits as on the board. No locks, no state.
#pragma once
#include <cstdint>

struct Point {
    int32_t x;
    int32_t y;
};

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Comparisons: a partial order, true only when both coordinates compare so.
bool pt_eq(const Point* a, const Point* b);
bool pt_lt(const Point* a, const Point* b);
bool pt_lteq(const Point* a, const Point* b);
bool pt_gt(const Point* a, const Point* b);
bool pt_gteq(const Point* a, const Point* b);
bool pt_between(const Point* p, const Point* low, const Point* high);   // bounds included

// In place, returning p.
Point* pt_addScalar(Point* p, int32_t n);
Point* pt_subtractScalar(Point* p, int32_t n);
Point* pt_mulByScalar(Point* p, int32_t n);
Point* pt_divByScalar(Point* p, int32_t n);   // truncates toward zero; n must not be 0
Point* pt_moveBy(Point* p, const Point* d);
Point* pt_moveNegBy(Point* p, const Point* d);
Point* pt_scaleBy(Point* p, const Point* s);

// Into result, returning it.
Point* pt_translateBy(Point* result, const Point* a, const Point* b);
Point* pt_max(Point* result, const Point* a, const Point* b);   // each coordinate on its own
Point* pt_min(Point* result, const Point* a, const Point* b);

int32_t rect_left(const Rect* r);
int32_t rect_top(const Rect* r);
int32_t rect_right(const Rect* r);
int32_t rect_bottom(const Rect* r);
int32_t rect_width(const Rect* r);
int32_t rect_height(const Rect* r);
Point* rect_topLeft(Point* result, const Rect* r);
Point* rect_topRight(Point* result, const Rect* r);
Point* rect_bottomLeft(Point* result, const Rect* r);
Point* rect_bottomRight(Point* result, const Rect* r);
Point* rect_extent(Point* result, const Rect* r);   // (width, height)
Point* rect_center(Point* result, const Rect* r);   // (origin + corner) / 2, toward zero

// In place, returning r.
Rect* rect_setLeft(Rect* r, int32_t left);
Rect* rect_setTop(Rect* r, int32_t top);
Rect* rect_setRight(Rect* r, int32_t right);
Rect* rect_setBottom(Rect* r, int32_t bottom);
Rect* rect_setWidth(Rect* r, int32_t width);
Rect* rect_setHeight(Rect* r, int32_t height);
Rect* rect_setExtent(Rect* r, const Point* extent);
// Each coordinate c becomes trunc(c * factor + 0.5), one rounding (fused).
Rect* rect_scaleByFloat(Rect* r, double factor);

// In place.
void rect_moveBy(Rect* r, const Point* d);
void rect_moveTo(Rect* r, const Point* origin);        // keeps the extent
void rect_moveCornerTo(Rect* r, const Point* corner);  // keeps the extent

// Into result, returning it.
Rect* rect_translateBy(Rect* result, const Rect* r, const Point* d);
Rect* rect_expandBy(Rect* result, const Rect* r, const Rect* insets);
Rect* rect_insetBy(Rect* result, const Rect* r, const Rect* insets);
// Disjoint rectangles give an inverted intersection; nothing is clamped.
Rect* rect_intersect(Rect* result, const Rect* a, const Rect* b);
Rect* rect_merge(Rect* result, const Rect* a, const Rect* b);
Rect* rect_originCorner(Rect* result, const Point* origin, const Point* corner);
Rect* rect_originExtent(Rect* result, const Point* origin, const Point* extent);
Rect* rect_withCoord(Rect* result, int32_t left, int32_t top, int32_t right, int32_t bottom);

bool rect_eq(const Rect* a, const Rect* b);
bool rect_containsPoint(const Rect* r, const Point* p);   // the corner is outside
bool rect_containsRect(const Rect* r, const Rect* s);
bool rect_intersects(const Rect* a, const Rect* b);
