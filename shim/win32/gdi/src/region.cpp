// Regions as rows of rectangles, polygon scan conversion by pixel centres, and the
// DC's own clip.
#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi_internal.h"

namespace win32::gdi {

namespace {

// ceil(n / d) for d > 0.
std::int64_t ceilDiv(std::int64_t n, std::int64_t d)
{
    // Integer division truncates toward zero, which is already the ceiling for a negative n: 7 / 2
    // gives (7 + 1) / 2 = 4, and -7 / 2 gives -(7 / 2) = -3.
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

struct Crossing {
    std::int64_t px;  // the first pixel whose centre lies at or right of the crossing
    // 1 where the edge runs towards larger y, -1 where it runs back; WINDING sums these.
    int dir;
};

int kindOf(const std::vector<RECT>& r)
{
    return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<Region> regionOf(HRGN h)
{
    return std::static_pointer_cast<Region>(lookup(h, OBJ_REGION));
}

HRGN makeRegion(std::vector<RECT> rects)
{
    auto r = std::make_shared<Region>();
    r->rects = std::move(rects);
    return static_cast<HRGN>(insertObject(r));
}

// Rows of one pixel merged into bands where consecutive rows are alike.
std::vector<RECT> mergeRows(const std::vector<std::vector<RECT>>& rows, int top)
{
    std::vector<RECT> out;
    // Index in out of the current band's first rectangle; rectangle k of a matching row extends
    // out[bandStart + k].
    size_t bandStart = 0;
    const std::vector<RECT>* prev = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        bool same = prev != nullptr && prev->size() == row.size()
            && std::equal(row.begin(), row.end(), prev->begin(),
                          [](const RECT& a, const RECT& b) { return a.left == b.left && a.right == b.right; });
        // An empty row goes to the else branch, adds nothing and becomes prev, so equal rows on
        // both sides of a gap stay separate bands.
        if (same && !row.empty()) {
            for (size_t k = 0; k < row.size(); ++k)
                out[bandStart + k].bottom = top + static_cast<int>(i) + 1;
        } else {
            bandStart = out.size();
            out.insert(out.end(), row.begin(), row.end());
        }
        prev = &row;
    }
    return out;
}

}  // namespace

// Scans one pixel row at a time, pairs the sorted edge crossings into spans and lets mergeRows
// join like rows. The result does not overlap and is ordered by top, then left. Fewer than three
// points, or points all at one y, give no rectangles.
std::vector<RECT> polygonRects(const POINT* pts, int n, int mode)
{
    if (pts == nullptr || n < 3)
        return {};
    int top = pts[0].y;
    int bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        top = std::min<int>(top, pts[i].y);
        bottom = std::max<int>(bottom, pts[i].y);
    }
    std::vector<std::vector<RECT>> rows(static_cast<size_t>(bottom - top));
    std::vector<Crossing> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        // The row's centre line is y + 0.5, which never meets a vertex.
        for (int i = 0; i < n; ++i) {
            POINT a = pts[i];
            // The last point joins back to the first. A polygon that repeats its first point at
            // the end just adds an edge of no height, which is skipped below.
            POINT b = pts[(i + 1) % n];
            if (a.y == b.y)
                continue;
            int lo = std::min<int>(a.y, b.y);
            int hi = std::max<int>(a.y, b.y);
            // The range is half open, so where one edge ends and the next goes on in the same
            // direction, each row counts one of them and not both.
            if (y < lo || y >= hi)
                continue;
            // Crossing X = a.x + (2y + 1 - 2a.y)(b.x - a.x) / (2(b.y - a.y)); the first
            // pixel at or right of it is ceil(X - 0.5), exactly.
            std::int64_t num = static_cast<std::int64_t>(2 * y + 1 - 2 * a.y) * (b.x - a.x);
            std::int64_t den = 2 * static_cast<std::int64_t>(b.y - a.y);
            // ceilDiv needs a positive divisor; turning both signs keeps the quotient.
            if (den < 0) {
                num = -num;
                den = -den;
            }
            // Edge (0,0) to (3,2) at y = 0: num = 3, den = 4, so X = 0.75 and px = ceilDiv(-4 + 6,
            // 8) = 1. Pixel 0 has its centre at 0.5, left of the edge, and stays out.
            std::int64_t px = ceilDiv((2 * static_cast<std::int64_t>(a.x) - 1) * den + 2 * num, 2 * den);
            xs.push_back(Crossing{px, b.y > a.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.px < q.px; });
        auto& row = rows[static_cast<size_t>(y - top)];
        int wind = 0;
        for (size_t k = 0; k < xs.size(); ++k) {
            // ALTERNATE just counts crossings, so an odd count is inside; WINDING is inside while
            // the directions do not cancel out.
            wind += mode == WINDING ? xs[k].dir : 1;
            bool in = mode == WINDING ? wind != 0 : (wind % 2) != 0;
            // Two crossings on the same pixel leave an empty span. wind is already updated at this
            // point, so skipping the span does not lose the crossing.
            if (!in || k + 1 >= xs.size() || xs[k + 1].px <= xs[k].px)
                continue;
            LONG l = static_cast<LONG>(xs[k].px);
            LONG r = static_cast<LONG>(xs[k + 1].px);
            // Under WINDING a crossing inside the shape splits a span: 2 to 5 and 5 to 9 become 2
            // to 9. Joined spans also let mergeRows see rows as alike.
            if (!row.empty() && row.back().right == l)
                row.back().right = r;
            else
                row.push_back(RECT{l, y, r, y + 1});
        }
    }
    return mergeRows(rows, top);
}

void sortRects(std::vector<RECT>& r)
{
    std::sort(r.begin(), r.end(), [](const RECT& a, const RECT& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

// Tests each pair and keeps the overlaps. Pieces that touch are not joined, so kindOf counts them
// separately.
std::vector<RECT> intersectRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    // Both sides hold non-overlapping rectangles, so the pieces do not overlap either.
    std::vector<RECT> out;
    for (const RECT& p : a)
        for (const RECT& q : b) {
            RECT i;
            if (IntersectRect(&i, &p, &q))
                out.push_back(i);
        }
    sortRects(out);
    return out;
}

std::vector<RECT> regionRects(HRGN rgn)
{
    auto r = regionOf(rgn);
    return r ? r->rects : std::vector<RECT>{};
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

// Corners may come in any order. A zero width or height still gives a handle, to a region without
// rectangles, and not a failure.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x1 == x2 || y1 == y2)
        return makeRegion({});
    return makeRegion({RECT{x1, y1, x2, y2}});
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    if (lprect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    // Zero to two points pass this check; polygonRects returns nothing for them and the region is
    // empty.
    if (pptl == nullptr || cPoint < 0 || (iMode != ALTERNATE && iMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return makeRegion(polygonRects(pptl, cPoint, iMode));
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    auto r = regionOf(hrgn);
    if (!r)
        return FALSE;
    POINT p{x, y};
    // PtInRect leaves out the right and bottom edges, so a point on the border of two adjoining
    // rectangles belongs to one of them.
    for (const RECT& c : r->rects)
        if (PtInRect(&c, p))
            return TRUE;
    return FALSE;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    auto r = regionOf(hrgn);
    if (!r || lprc == nullptr)
        return ERROR;
    // UnionRect ignores an empty rectangle, so starting from zeros does not pull the box to the
    // origin. A region without rectangles yields this zero box and NULLREGION.
    RECT b{0, 0, 0, 0};
    for (const RECT& c : r->rects)
        UnionRect(&b, &b, &c);
    *lprc = b;
    return kindOf(r->rects);
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return ERROR;
    if (hrgn == nullptr) {
        // No clip value means unrestricted, while a clip holding an empty list lets nothing
        // through; the two must stay distinct.
        dc->st.clip.reset();
    } else {
        auto r = regionOf(hrgn);
        if (!r)
            return ERROR;
        // The rectangles are copied, so later changes to the region do not reach the DC. They are
        // taken as device units, without LPtoDP.
        dc->st.clip = r->rects;
    }
    applyClip(*dc);
    return dc->st.clip ? kindOf(*dc->st.clip) : SIMPLEREGION;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return ERROR;
    POINT a{left, top};
    POINT b{right, bottom};
    LPtoDP(hdc, &a, 1);
    LPtoDP(hdc, &b, 1);
    // Mapping to device units can swap the corners, so they are put in order again before
    // intersecting.
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<RECT> cut;
    if (dc->st.clip) {
        cut = intersectRects(*dc->st.clip, {r});
    } else if (!IsRectEmpty(&r)) {
        // Without a clip of its own the DC reaches its whole surface (or window).
        cut.push_back(r);
    }
    dc->st.clip = cut;
    applyClip(*dc);
    return kindOf(cut);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    auto dc = lookupDc(hdc);
    if (!dc || lprect == nullptr)
        return ERROR;
    std::vector<RECT> visibleRects;
    if (dc->clipAll) {
        if (dc->surface)
            visibleRects.push_back(RECT{0, 0, dc->surface->width, dc->surface->height});
    } else {
        visibleRects = dc->clip;
    }
    RECT b{0, 0, 0, 0};
    for (const RECT& c : visibleRects)
        UnionRect(&b, &b, &c);
    // Surface pixels to logical units.
    POINT o = dc->offset();
    // An empty box stays all zeros. Otherwise an offset of (10, 20) turns 10,20,110,70 into
    // 0,0,100,50.
    if (!IsRectEmpty(&b))
        OffsetRect(&b, -o.x, -o.y);
    *lprect = b;
    return kindOf(visibleRects);
}
