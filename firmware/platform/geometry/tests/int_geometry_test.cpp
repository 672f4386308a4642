// Points and rectangles at the edges: empty, touching, inverted and negative.
#include "platform/int_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "run_in_task.h"

// At global scope, beside Point and Rect, so that lookup from the test macros finds them.
static bool operator==(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// Edges are compared as stored, so an inverted rectangle never equals its normalised form; the
// tests below rely on that.
static bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// gtest prints a value through operator<< where one exists and as raw bytes otherwise, so a
// failure reads (4, 1).
static std::ostream& operator<<(std::ostream& os, const Point& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

static std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

// The strict comparisons need both coordinates to be strictly ordered. With (1, 5) and (2, 3) x
// says less and y says greater, so all five answers are false, and "not less" must not be read as
// "greater or equal".
TEST(IntGeometry, PointComparisonsAreAPartialOrder)
{
    const struct {
        Point a, b;
        bool eq, lt, lteq, gt, gteq;
    } cases[] = {
        {{1, 5}, {2, 3}, false, false, false, false, false},   // incomparable
        {{1, 1}, {2, 2}, false, true, true, false, false},
        {{2, 2}, {1, 1}, false, false, false, true, true},
        {{3, 4}, {3, 4}, true, false, true, false, true},
        {{-1, 0}, {0, 0}, false, false, true, false, false},   // one coordinate equal
        {{-7, -7}, {-3, -2}, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.eq, pt_eq(&c.a, &c.b));
        EXPECT_EQ(c.lt, pt_lt(&c.a, &c.b));
        EXPECT_EQ(c.lteq, pt_lteq(&c.a, &c.b));
        EXPECT_EQ(c.gt, pt_gt(&c.a, &c.b));
        EXPECT_EQ(c.gteq, pt_gteq(&c.a, &c.b));
    }

    // Both corners count as between, unlike rectangle containment further down. (6, 3) fails on x
    // alone and (0, -1) on y alone, so each coordinate is shown to be tested.
    const Point low = {-2, 0}, high = {5, 5};
    const struct {
        Point p;
        bool between;
    } inside[] = {{{-2, 0}, true}, {{5, 5}, true}, {{0, 3}, true}, {{6, 3}, false}, {{0, -1}, false}};
    for (const auto& c : inside) EXPECT_EQ(c.between, pt_between(&c.p, &low, &high)) << c.p;
}

TEST(IntGeometry, PointArithmeticWorksInPlaceAndIntoResults)
{
    // The four scalar operations share one signature, so a table of function pointers can drive
    // them. Division tells truncation from flooring: -7 / 2 must give -3, not -4. The last row
    // expects addition to wrap from the largest int32_t to the smallest.
    const struct {
        Point* (*op)(Point*, int32_t);
        Point p;
        int32_t n;
        Point expected;
    } scalars[] = {
        {pt_addScalar, {1, -2}, 3, {4, 1}},
        {pt_subtractScalar, {1, -2}, 3, {-2, -5}},
        {pt_mulByScalar, {3, -4}, -2, {-6, 8}},
        {pt_divByScalar, {7, -7}, 2, {3, -3}},     // toward zero
        {pt_divByScalar, {-5, 5}, -2, {2, -2}},
        {pt_addScalar, {std::numeric_limits<int32_t>::max(), 0}, 1, {std::numeric_limits<int32_t>::min(), 1}},
    };
    for (const auto& c : scalars) {
        // The operation overwrites its argument, so it works on a copy and c.p stays intact for
        // the failure message. The returned pointer must be the argument itself.
        Point p = c.p;
        EXPECT_EQ(&p, c.op(&p, c.n));
        EXPECT_EQ(c.expected, p) << c.p << " with " << c.n;
    }

    // The steps build on one another: (2, 3) moves by (-5, 4) to (-3, 7), the negative move brings
    // it back, and scaling multiplies coordinate by coordinate to (2 * -5, 3 * 4) = (-10, 12).
    Point p = {2, 3};
    const Point d = {-5, 4};
    EXPECT_EQ(&p, pt_moveBy(&p, &d));
    EXPECT_EQ((Point{-3, 7}), p);
    EXPECT_EQ(&p, pt_moveNegBy(&p, &d));
    EXPECT_EQ((Point{2, 3}), p);
    EXPECT_EQ(&p, pt_scaleBy(&p, &d));
    EXPECT_EQ((Point{-10, 12}), p);

    // Maximum and minimum are taken per coordinate, so the result can be a point that is neither
    // argument: (1, 9) and (4, -2) give (4, 9) and (1, -2).
    const Point a = {1, 9}, b = {4, -2};
    Point r;
    EXPECT_EQ(&r, pt_translateBy(&r, &a, &b));
    EXPECT_EQ((Point{5, 7}), r);
    EXPECT_EQ(&r, pt_max(&r, &a, &b));
    EXPECT_EQ((Point{4, 9}), r);
    EXPECT_EQ(&r, pt_min(&r, &a, &b));
    EXPECT_EQ((Point{1, -2}), r);
    // The result may be an argument.
    Point m = a;
    pt_max(&m, &m, &b);
    EXPECT_EQ((Point{4, 9}), m);
}

TEST(IntGeometry, DivisionByZeroStopsOnlyTheCaller)
{
    // Integer division by zero is undefined in C++ and traps on many processors, so the call goes
    // through runInTaskState instead of running in the test body; the check is on the 1 it
    // returns.
    Point p = {1, 1};
    EXPECT_EQ(1, fwtest::runInTaskState([&] { pt_divByScalar(&p, 0); }));
}

TEST(IntGeometry, RectangleAccessorsAndSetters)
{
    // Width is right - left = 10 + 5 = 15 and height is bottom - top = -1 - 2 = -3. The sign
    // survives, and topLeft still means the stored left and top, even though top is the larger
    // number.
    const Rect r = {-5, 2, 10, -1};   // inverted vertically: kept as it is
    EXPECT_EQ(-5, rect_left(&r));
    EXPECT_EQ(2, rect_top(&r));
    EXPECT_EQ(10, rect_right(&r));
    EXPECT_EQ(-1, rect_bottom(&r));
    EXPECT_EQ(15, rect_width(&r));
    EXPECT_EQ(-3, rect_height(&r));
    Point p;
    EXPECT_EQ((Point{-5, 2}), *rect_topLeft(&p, &r));
    EXPECT_EQ((Point{10, 2}), *rect_topRight(&p, &r));
    EXPECT_EQ((Point{-5, -1}), *rect_bottomLeft(&p, &r));
    EXPECT_EQ((Point{10, -1}), *rect_bottomRight(&p, &r));
    EXPECT_EQ((Point{15, -3}), *rect_extent(&p, &r));

    // Setting one edge leaves the other three alone, so it changes the size.
    Rect s = {1, 2, 3, 4};
    EXPECT_EQ(&s, rect_setLeft(&s, 0));
    EXPECT_EQ((Rect{0, 2, 3, 4}), s);
    rect_setTop(&s, -1);
    rect_setRight(&s, 9);
    rect_setBottom(&s, 8);
    EXPECT_EQ((Rect{0, -1, 9, 8}), s);
    // Width, height and extent keep left and top and move the opposite edge: right = 0 + 4 = 4,
    // bottom = -1 - 2 = -3. A negative height is stored as an inverted rectangle.
    EXPECT_EQ(&s, rect_setWidth(&s, 4));
    EXPECT_EQ(&s, rect_setHeight(&s, -2));
    EXPECT_EQ((Rect{0, -1, 4, -3}), s);
    const Point e = {7, 6};
    EXPECT_EQ(&s, rect_setExtent(&s, &e));
    EXPECT_EQ((Rect{0, -1, 7, 5}), s);
}

TEST(IntGeometry, CenterTruncatesTheSumTowardZero)
{
    // The center is (left + right) / 2, truncated. For -5 and 0 that is -5 / 2 = -2, whereas left
    // + width / 2 would give -5 + 2 = -3, so the second row tells the two formulas apart.
    const struct {
        Rect r;
        Point center;
    } cases[] = {
        {{0, 0, 5, 5}, {2, 2}},
        {{-5, -5, 0, 0}, {-2, -2}},
        {{-3, 1, 0, 4}, {-1, 2}},
        {{10, 10, 0, 0}, {5, 5}},
    };
    for (const auto& c : cases) {
        Point p;
        EXPECT_EQ(&p, rect_center(&p, &c.r));
        EXPECT_EQ(c.center, p) << c.r;
    }
}

TEST(IntGeometry, MovesKeepTheExtent)
{
    // The three moves run on the same rectangle, each starting from the last result, and its 3 by
    // 6 extent has to survive them all.
    Rect r = {1, 2, 4, 8};
    const Point d = {-3, 1};
    rect_moveBy(&r, &d);
    EXPECT_EQ((Rect{-2, 3, 1, 9}), r);

    // rect_moveTo places left and top, so right = 10 + 3 = 13 and bottom = -10 + 6 = -4.
    const Point to = {10, -10};
    rect_moveTo(&r, &to);
    EXPECT_EQ((Rect{10, -10, 13, -4}), r);
    Point e;
    EXPECT_EQ((Point{3, 6}), *rect_extent(&e, &r));

    // rect_moveCornerTo places right and bottom instead, so left = 0 - 3 and top = 0 - 6.
    const Point corner = {0, 0};
    rect_moveCornerTo(&r, &corner);
    EXPECT_EQ((Rect{-3, -6, 0, 0}), r);

    Rect t;
    const Rect src = {0, 0, 2, 2};
    EXPECT_EQ(&t, rect_translateBy(&t, &src, &d));
    EXPECT_EQ((Rect{-3, 1, -1, 3}), t);
    EXPECT_EQ((Rect{0, 0, 2, 2}), src);
}

TEST(IntGeometry, BuiltRectanglesLeaveTheirSourcesAlone)
{
    const Rect r = {0, 0, 10, 10};
    // The insets hold one distance per edge, in the order left, top, right, bottom. Expanding
    // gives (0 - 1, 0 - 2, 10 + 3, 10 + 4); insetting reverses each sign.
    const Rect insets = {1, 2, 3, 4};
    Rect out;
    EXPECT_EQ(&out, rect_expandBy(&out, &r, &insets));
    EXPECT_EQ((Rect{-1, -2, 13, 14}), out);
    EXPECT_EQ(&out, rect_insetBy(&out, &r, &insets));
    EXPECT_EQ((Rect{1, 2, 7, 6}), out);

    // The same c is read first as the opposite corner and then as a size, where right = -4 + 2 =
    // -2 and bottom = 5 + 1 = 6.
    const Point o = {-4, 5}, c = {2, 1};
    EXPECT_EQ((Rect{-4, 5, 2, 1}), *rect_originCorner(&out, &o, &c));
    EXPECT_EQ((Rect{-4, 5, -2, 6}), *rect_originExtent(&out, &o, &c));
    // Coordinates are stored in the order given, even when they make an inverted rectangle.
    EXPECT_EQ((Rect{9, 8, 7, 6}), *rect_withCoord(&out, 9, 8, 7, 6));
}

// Intersection takes the larger left and top and the smaller right and bottom; merge does the
// opposite. Disjoint inputs therefore yield the inverted (20, 20, 10, 10) and touching ones a
// zero-width (10, 0, 10, 10), so callers must test the result for emptiness themselves.
TEST(IntGeometry, IntersectAndMergeNeverClampOrNormalise)
{
    const struct {
        Rect a, b, intersection, merged;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 10, 10}, {0, 0, 30, 30}},   // disjoint
        {{0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}, {0, -5, 15, 10}},       // overlapping
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}},     // touching
        {{-8, -8, -2, -2}, {-5, -5, 5, 5}, {-5, -5, -2, -2}, {-8, -8, 5, 5}},
        {{3, 3, 3, 3}, {0, 0, 10, 10}, {3, 3, 3, 3}, {0, 0, 10, 10}},           // empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        Rect out;
        EXPECT_EQ(&out, rect_intersect(&out, &c.a, &c.b));
        EXPECT_EQ(c.intersection, out);
        EXPECT_EQ(&out, rect_merge(&out, &c.a, &c.b));
        EXPECT_EQ(c.merged, out);
        // The result may be an argument.
        Rect a = c.a;
        rect_intersect(&a, &a, &c.b);
        EXPECT_EQ(c.intersection, a);
    }
}

TEST(IntGeometry, ContainmentLeavesTheCornerOutside)
{
    // Left and top are inside, right and bottom are not: (9, 9) is the last integer point of r and
    // (-1, -1) that of n. An inverted rectangle holds no point, since no x is both at least 20 and
    // below 10.
    const Rect r = {0, 0, 10, 10};
    const Rect n = {-10, -10, 0, 0};
    const Rect inverted = {20, 20, 10, 10};
    const struct {
        const Rect* r;
        Point p;
        bool inside;
    } points[] = {
        {&r, {0, 0}, true},     {&r, {9, 9}, true},     {&r, {10, 5}, false},  {&r, {5, 10}, false},
        {&r, {10, 10}, false},  {&r, {-1, 5}, false},   {&n, {-10, -10}, true}, {&n, {-1, -1}, true},
        {&n, {0, 0}, false},    {&inverted, {15, 15}, false}, {&inverted, {20, 20}, false},
    };
    for (const auto& c : points) EXPECT_EQ(c.inside, rect_containsPoint(c.r, &c.p)) << *c.r << " " << c.p;

    // Rectangles are compared edge against edge, so an inner right or bottom may equal the outer
    // one although a point there would be outside. The empty (5, 5, 5, 5) also counts as
    // contained.
    const struct {
        Rect outer, inner;
        bool contains;
    } rects[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true},   // itself
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true},
        {{0, 0, 10, 10}, {5, 5, 11, 9}, false},
        {{0, 0, 10, 10}, {-1, 0, 5, 5}, false},
        {{0, 0, 10, 10}, {5, 5, 5, 5}, true},     // empty, inside
        {{-10, -10, 0, 0}, {-10, -10, -1, 0}, true},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(c.contains, rect_containsRect(&c.outer, &c.inner)) << c.outer << " " << c.inner;
    }
}

TEST(IntGeometry, RectanglesSharingAnEdgeDoNotIntersect)
{
    // Edges are compared strictly: a.left < b.right and b.left < a.right, and likewise vertically.
    // Rectangles that meet at x = 10 fail because 10 < 10 is false.
    const struct {
        Rect a, b;
        bool intersect;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},   // shared edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, false},  // shared corner
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
        {{-10, -10, 0, 0}, {-1, -1, 5, 5}, true},
        {{-10, -10, 0, 0}, {0, -5, 5, 5}, false},
        // The inverted intersection of two disjoint rectangles meets neither.
        {{20, 20, 10, 10}, {0, 0, 10, 10}, false},
        {{20, 20, 10, 10}, {20, 20, 30, 30}, false},
    };
    // Both argument orders are tried, since the answer must be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(c.intersect, rect_intersects(&c.a, &c.b)) << c.a << " " << c.b;
        EXPECT_EQ(c.intersect, rect_intersects(&c.b, &c.a)) << c.b << " " << c.a;
    }

    // c differs from a in bottom alone, so a comparison that skipped the last edge would be
    // caught.
    const Rect a = {1, 2, 3, 4}, b = {1, 2, 3, 4}, c = {1, 2, 3, 5};
    EXPECT_TRUE(rect_eq(&a, &b));
    EXPECT_FALSE(rect_eq(&a, &c));
}

TEST(IntGeometry, ScaleByFloatRoundsOnceAndTruncatesTowardZero)
{
    // The result is c * factor + 0.5, truncated toward zero. A factor of 1.0 therefore leaves 3
    // alone (3.5 gives 3) but turns -3 into -2, so negative coordinates drift when scaling is
    // repeated.
    const struct {
        int32_t c;
        double factor;
        int32_t expected;
    } cases[] = {
        {-3, 1.0, -2},   // -2.5 toward zero
        {3, 1.0, 3},     // 3.5
        {5, 0.5, 3},
        {-5, 0.5, -2},
        {0, 7.0, 0},
        {10, -1.0, -9},  // -9.5
        // -2000 * 0.00225 lies just above -4.5 in exact arithmetic: rounding the
        // product first would give -4.5 + 0.5 = -4.0 and so -4.
        {-2000, 0.00225, -3},
        // Out of range saturates rather than wrapping.
        {2000000000, 4.0, std::numeric_limits<int32_t>::max()},
        {-2000000000, 4.0, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        Rect r = {c.c, c.c, c.c, c.c};
        EXPECT_EQ(&r, rect_scaleByFloat(&r, c.factor));
        EXPECT_EQ((Rect{c.expected, c.expected, c.expected, c.expected}), r) << c.c << " * " << c.factor;
    }
    // Different values on the four edges show that each one is scaled from its own coordinate.
    Rect mixed = {-3, 3, 5, -5};
    rect_scaleByFloat(&mixed, 1.0);
    EXPECT_EQ((Rect{-2, 3, 5, -4}), mixed);
}
