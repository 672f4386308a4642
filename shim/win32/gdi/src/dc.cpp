// DCs and the 1-pixel rasteriser: every pixel goes through the DC's clip
// rectangles (surface pixels) after its origin is added.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/text_record.h"
#include "gdi_internal.h"

namespace win32::gdi {

// Fills pixels x0 up to but not including x1 of row y, in surface pixels. The range is cut to the
// surface first and then to each clip rectangle, so callers may pass coordinates far outside. It
// takes no lock itself: the drawing calls here hold the surface's lock around it.
void span(Dc& dc, Surface& s, int x0, int x1, int y, std::uint32_t px)
{
    if (y < 0 || y >= s.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.width);
    if (x0 >= x1)
        return;
    std::uint32_t* row = s.row(y);
    // clipAll means no clip list applies, and the whole surface may be drawn. With clipAll off, an
    // empty list draws nothing.
    if (dc.clipAll) {
        std::fill(row + x0, row + x1, px);
        return;
    }
    for (const RECT& c : dc.clip) {
        if (y < c.top || y >= c.bottom)
            continue;
        int a = std::max<int>(x0, c.left);
        int b = std::min<int>(x1, c.right);
        if (a < b)
            std::fill(row + a, row + b, px);
    }
}

// The clip test of span for a single pixel. The surface bounds are checked even under clipAll,
// because SetPixel, GetPixel and blit index the pixel row right after a true answer.
bool visible(Dc& dc, int sx, int sy)
{
    Surface& s = *dc.surface;
    if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height)
        return false;
    if (dc.clipAll)
        return true;
    POINT p{sx, sy};
    for (const RECT& c : dc.clip) {
        if (PtInRect(&c, p))
            return true;
    }
    return false;
}

// Works out the effective clip (clip, clipAll) from the system's clip and the program's own one in
// st.clip. It has to run again whenever the origin, sysClip or st.clip changes, since span and
// visible look only at the result.
void applyClip(Dc& dc)
{
    if (!dc.st.clip) {
        dc.clip = dc.sysClip;
        dc.clipAll = dc.sysAll;
        return;
    }
    std::vector<RECT> own = *dc.st.clip;
    // The program's clip is in device units, so the origin moves it to surface pixels: with origin
    // (10, 20), the rectangle (0, 0, 5, 5) becomes (10, 20, 15, 25). The work is done on a copy,
    // so st.clip stays in device units for the next call.
    for (RECT& r : own)
        OffsetRect(&r, dc.origin.x, dc.origin.y);
    // Intersecting lets a program narrow the clip the window layer set but never widen it.
    dc.clip = dc.sysAll ? own : intersectRects(own, dc.sysClip);
    dc.clipAll = false;
}

// The lookup for calls that touch pixels: a DC without a surface is refused here, so callers can
// use dc->surface unchecked. The returned pointer keeps the DC alive for the call even when its
// handle is deleted meanwhile.
std::shared_ptr<Dc> drawable(HDC h)
{
    auto dc = lookupDc(h);
    if (dc && !dc->surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

namespace {

// A rectangle in logical coordinates.
void fill(Dc& dc, Surface& s, RECT r, std::uint32_t px)
{
    // The offset turns logical coordinates into surface pixels. Rows are cut to the surface before
    // the loop, so a huge rectangle costs no more than the surface's height; span cuts the
    // columns.
    POINT o = dc.offset();
    OffsetRect(&r, o.x, o.y);
    int top = std::max<int>(r.top, 0);
    int bottom = std::min<int>(r.bottom, s.height);
    for (int y = top; y < bottom; ++y)
        span(dc, s, r.left, r.right, y, px);
}

// Rows of rectangles in logical coordinates.
void fillRects(Dc& dc, Surface& s, const std::vector<RECT>& rs, std::uint32_t px)
{
    for (const RECT& r : rs)
        fill(dc, s, r, px);
}

// One pixel of a pen's path: a square of the pen's width (see gdi.h).
void penDot(Dc& dc, Surface& s, int x, int y, int width, std::uint32_t px)
{
    // Widths 0 and 1 both mean a single pixel and go straight to span.
    if (width <= 1) {
        POINT o = dc.offset();
        x += o.x;
        y += o.y;
        span(dc, s, x, x + 1, y, px);
        return;
    }
    // Integer halves put an even width's extra pixel up and left: width 3 covers x - 1 to x + 1,
    // width 4 covers x - 2 to x + 1.
    int l = x - width / 2;
    int t = y - width / 2;
    fill(dc, s, RECT{l, t, l + width, t + width}, px);
}

// On and off runs of the styled pens (see gdi.h), index by style.
const std::vector<int>& patternOf(UINT style)
{
    // Both tables are static because the function hands out references to them. Any style outside
    // 1 to 4 gets the empty pattern, which line takes as an unbroken pen.
    static const std::vector<int> none;
    static const std::vector<int> patterns[5] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    return style >= 1 && style <= 4 ? patterns[style] : none;
}

// Whether pixel number phase of the pattern is on.
bool patternOn(const std::vector<int>& p, int phase)
{
    // Runs at even indexes are on, those at odd ones off. For the dash 18/6, phase 20 leaves 2
    // after the first run and falls in the gap, while phase 24 wraps to 0 and is on again. The
    // pattern must not be empty, as the remainder would divide by zero; line checks that first.
    int len = 0;
    for (int v : p)
        len += v;
    phase %= len;
    for (size_t i = 0; i < p.size(); ++i) {
        if (phase < p[i])
            return i % 2 == 0;
        phase -= p[i];
    }
    return true;
}

// Bresenham from a to b, b left out.
void line(Dc& dc, Surface& s, POINT a, POINT b)
{
    // The caller holds the surface's lock. A null pen returns before anything is drawn and leaves
    // the style phase as it was.
    const Pen& pen = *dc.st.pen;
    if (pen.style == PS_NULL)
        return;
    std::uint32_t px = toPixel(pen.color);
    std::uint32_t gap = toPixel(dc.st.bkColor);
    const std::vector<int>& pattern = patternOf(pen.style);
    bool opaque = dc.st.bkMode == OPAQUE;
    auto dot = [&](int x, int y) {
        if (pattern.empty()) {
            penDot(dc, s, x, y, pen.width, px);
            return;
        }
        // The phase moves on for every pixel of the path, including gaps and clipped pixels, so
        // the pattern neither shifts with the clip nor restarts at a corner.
        bool on = patternOn(pattern, dc.stylePhase++);
        // Styled pens are drawn one pixel wide whatever pen.width holds. In TRANSPARENT mode an
        // off pixel is skipped.
        if (on || opaque)
            penDot(dc, s, x, y, 1, on ? px : gap);
    };
    // The longer axis advances by one pixel each step and the other follows the decision variable.
    // Equal end points give no step and so no pixel.
    int dx = std::abs(b.x - a.x);
    int dy = std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    int x = a.x;
    int y = a.y;
    // The textbook decision variable: a tie keeps the minor coordinate.
    if (dx >= dy) {
        // From (0, 0) to (4, 2), d starts at 0 and the pixels are (0, 0), (1, 0), (2, 1) and (3,
        // 1); the end point (4, 2) is left to the next segment.
        int d = 2 * dy - dx;
        for (int i = 0; i < dx; ++i, x += sx) {
            dot(x, y);
            if (d > 0) {
                y += sy;
                d -= 2 * dx;
            }
            d += 2 * dy;
        }
    } else {
        int d = 2 * dx - dy;
        for (int i = 0; i < dy; ++i, y += sy) {
            dot(x, y);
            if (d > 0) {
                x += sx;
                d -= 2 * dy;
            }
            d += 2 * dx;
        }
    }
}

// A DC starts with the stock objects. The state keeps each handle, to answer it later, beside a
// shared pointer to the object, which drawing uses; that is why a deleted pen goes on working
// while selected. The surface is left for the caller to set.
std::shared_ptr<Dc> makeDc(DWORD type)
{
    auto dc = std::make_shared<Dc>(type);
    dc->st.penHandle = GetStockObject(BLACK_PEN);
    dc->st.brushHandle = GetStockObject(WHITE_BRUSH);
    dc->st.fontHandle = GetStockObject(SYSTEM_FONT);
    dc->st.paletteHandle = GetStockObject(DEFAULT_PALETTE);
    dc->st.pen = std::static_pointer_cast<Pen>(lookup(dc->st.penHandle));
    dc->st.brush = std::static_pointer_cast<Brush>(lookup(dc->st.brushHandle));
    dc->st.font = std::static_pointer_cast<Font>(lookup(dc->st.fontHandle));
    return dc;
}

// A memory DC's first bitmap: one black pixel of one bit, as on Windows.
HGDIOBJ defaultBitmap()
{
    // Made once and shared by all memory DCs. The stock mark lets it sit in many DCs at a time,
    // which SelectObject refuses for ordinary bitmaps.
    static HGDIOBJ h = [] {
        HGDIOBJ b = CreateBitmap(1, 1, 1, 1, nullptr);
        lookup(b)->stock = true;
        return b;
    }();
    return h;
}

// The pixels of a shape in logical coordinates whose centre test is inside(x, y)
// over the box, split into its outline (a neighbour outside) and the rest.
template <class Inside>
void shapeRows(const RECT& box, Inside inside, std::vector<RECT>& inner, std::vector<POINT>& outline)
{
    // Scans the box row by row. Interior pixels are joined into one-row rectangles so that filling
    // them is cheap; outline pixels are kept singly because a wide pen puts a square on each.
    for (int y = box.top; y < box.bottom; ++y) {
        int runStart = 0;
        bool inRun = false;
        for (int x = box.left; x <= box.right; ++x) {
            bool in = x < box.right && inside(x, y);
            // The neighbours asked about can lie one pixel outside the box, so inside has to
            // answer false there. Both shapes below begin with a bounds test for that.
            bool edge = in && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
            if (edge)
                outline.push_back(POINT{x, y});
            bool interior = in && !edge;
            if (interior && !inRun) {
                runStart = x;
                inRun = true;
            } else if (!interior && inRun) {
                inner.push_back(RECT{runStart, y, x, y + 1});
                inRun = false;
            }
        }
    }
}

// The common part of Ellipse and RoundRect. The shape is worked out before the surface is locked,
// which keeps the lock for the drawing alone. The outline comes in row order, not along the curve,
// and is drawn unbroken in the pen's colour.
template <class Inside>
BOOL drawShape(HDC hdc, RECT box, Inside inside)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    std::vector<RECT> inner;
    std::vector<POINT> outline;
    shapeRows(box, inside, inner, outline);
    std::lock_guard lock(dc->surface->lock);
    const Pen& pen = *dc->st.pen;
    const Brush& brush = *dc->st.brush;
    bool stroke = pen.style != PS_NULL;
    if (!brush.null) {
        std::uint32_t px = toPixel(brush.color);
        fillRects(*dc, *dc->surface, inner, px);
        // Without a pen the outline pixels take the brush's colour, or the shape would be one
        // pixel short all round.
        if (!stroke) {
            for (POINT p : outline)
                fill(*dc, *dc->surface, RECT{p.x, p.y, p.x + 1, p.y + 1}, px);
        }
    }
    // The pen comes after the fill, since a wide pen's squares reach into the interior and must
    // lie on top.
    if (stroke) {
        std::uint32_t px = toPixel(pen.color);
        for (POINT p : outline)
            penDot(*dc, *dc->surface, p.x, p.y, pen.width, px);
    }
    return TRUE;
}

// Puts swapped corners in order. RoundRect relies on this before clamping its corner sizes,
// because std::clamp needs an upper limit that is not below the lower one.
void normalise(int& left, int& top, int& right, int& bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

}  // namespace

// Opens makeDc, which is local to this file, to other sources. The DC has no handle until it goes
// through insertObject.
std::shared_ptr<Dc> newDc(DWORD type)
{
    return makeDc(type);
}

HDC createSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip)
{
    auto dc = makeDc(OBJ_DC);
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->sysClip = std::move(clip);
    // The given list is the limit even when it is empty, so a window with nothing showing draws
    // nothing.
    dc->sysAll = false;
    // Comes last because it reads the origin and the system clip set above.
    applyClip(*dc);
    return static_cast<HDC>(insertObject(dc));
}

// Moves a living DC when its window's position or visible part changes. The program's own clip in
// st.clip is kept and applied again at the new origin.
void setSurfaceDCClip(HDC hdc, POINT origin, std::vector<RECT> clip)
{
    if (auto dc = lookupDc(hdc)) {
        dc->origin = origin;
        dc->sysClip = std::move(clip);
        applyClip(*dc);
    }
}

std::shared_ptr<Surface> surfaceOf(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->surface : nullptr;
}

// Works without a DC, so neither origin nor clip applies. It takes the surface's lock itself; a
// caller already holding that lock would block, as the mutex is not recursive.
void fillSurface(Surface& s, const RECT& r, HBRUSH brush)
{
    auto b = std::static_pointer_cast<Brush>(lookup(brush, OBJ_BRUSH));
    if (!b || b->null)
        return;
    std::lock_guard lock(s.lock);
    std::uint32_t px = toPixel(b->color);
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, s.height); ++y) {
        int a = std::max<int>(r.left, 0);
        int e = std::min<int>(r.right, s.width);
        if (a < e)
            std::fill(s.row(y) + a, s.row(y) + e, px);
    }
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

// The given DC is only checked, and null is accepted; nothing is copied from it. The new DC draws
// on the shared one-pixel bitmap until a real one is selected.
HDC CreateCompatibleDC(HDC hdc)
{
    if (hdc != nullptr && !lookupDc(hdc))
        return nullptr;
    auto dc = makeDc(OBJ_MEMDC);
    dc->bitmapHandle = defaultBitmap();
    dc->bitmap = std::static_pointer_cast<Bitmap>(lookup(dc->bitmapHandle));
    dc->surface = dc->bitmap->surface;
    return static_cast<HDC>(insertObject(dc));
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    // The bitmap is released and its bits are brought up to date before the DC goes. If it stayed
    // marked as selected, SelectObject would refuse to put it in another DC.
    if (dc->bitmap) {
        dc->bitmap->selectedInto = nullptr;
        exportBits(*dc->bitmap);
    }
    removeObject(hdc);
    return TRUE;
}

// The object's own type decides which slot it fills. The answer is the handle it replaces, which
// callers keep to select back later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return nullptr;
    auto o = lookup(h);
    if (!o)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->type) {
    case OBJ_PEN:
        old = dc->st.penHandle;
        dc->st.pen = std::static_pointer_cast<Pen>(o);
        dc->st.penHandle = h;
        break;
    case OBJ_BRUSH:
        old = dc->st.brushHandle;
        dc->st.brush = std::static_pointer_cast<Brush>(o);
        dc->st.brushHandle = h;
        break;
    case OBJ_FONT:
        old = dc->st.fontHandle;
        dc->st.font = std::static_pointer_cast<Font>(o);
        dc->st.fontHandle = h;
        break;
    case OBJ_BITMAP: {
        auto b = std::static_pointer_cast<Bitmap>(o);
        // Only memory DCs take bitmaps, and a bitmap sits in one DC at a time.
        if (dc->type != OBJ_MEMDC || (b->selectedInto != nullptr && b->selectedInto != hdc && !b->stock)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc->bitmapHandle;
        // The old bitmap is let go before the new one is marked. Selecting the same bitmap again
        // therefore works: its mark is cleared here and set again below.
        if (dc->bitmap) {
            dc->bitmap->selectedInto = nullptr;
            exportBits(*dc->bitmap);
        }
        dc->bitmap = b;
        dc->bitmapHandle = h;
        // The stock bitmap carries no owner mark because several DCs may hold it at once.
        if (!b->stock)
            b->selectedInto = hdc;
        // Takes in what the program wrote into a DIB section's bits, so that drawing starts from
        // those pixels.
        importBits(*b);
        dc->surface = b->surface;
        break;
    }
    // The answer here is a number such as SIMPLEREGION cast to a handle type, not an old region
    // that could be selected back.
    case OBJ_REGION:
        // As SelectClipRgn, answering the region's kind.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    default: SetLastError(ERROR_INVALID_HANDLE); return nullptr;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.penHandle;
    case OBJ_BRUSH: return dc->st.brushHandle;
    case OBJ_FONT: return dc->st.fontHandle;
    case OBJ_BITMAP: return dc->bitmapHandle;
    case OBJ_PAL: return dc->st.paletteHandle;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// Pushes a copy of the state and answers the stack's new depth, so the first save gives 1 and 0 is
// free to mean failure. The copied shared pointers keep saved pens, brushes and fonts alive even
// if their handles are deleted.
int SaveDC(HDC hdc)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int n)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    int size = static_cast<int>(dc->saved.size());
    // With three saved states, -1 picks index 2, the newest, and 1 picks index 0, the oldest. Zero
    // gives index -1 and is refused.
    int index = n < 0 ? size + n : n - 1;  // negative: relative to the newest
    if (index < 0 || index >= size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->st = dc->saved[index];
    // The restored state and all newer ones leave the stack, so each can be restored once.
    dc->saved.resize(index);
    // The effective clip is derived from st.clip, which has just been replaced.
    applyClip(*dc);
    return TRUE;
}

int SetMapMode(HDC hdc, int mode)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    if (mode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // MM_TEXT is the sole mode, so it is also the previous mode that callers expect as the answer.
    return MM_TEXT;
}

int GetMapMode(HDC hdc)
{
    return lookupDc(hdc) ? MM_TEXT : 0;
}

namespace {

// The member pointer chooses between window and viewport origin. The effective clip needs no
// update here, because clips are in device units and these origins only affect logical
// coordinates.
BOOL setPoint(HDC hdc, POINT DcState::*which, int x, int y, LPPOINT old)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    if (old != nullptr)
        *old = dc->st.*which;
    dc->st.*which = POINT{x, y};
    return TRUE;
}

BOOL getPoint(HDC hdc, POINT DcState::*which, LPPOINT out)
{
    auto dc = lookupDc(hdc);
    if (!dc || out == nullptr)
        return FALSE;
    *out = dc->st.*which;
    return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return setPoint(hdc, &DcState::windowOrg, x, y, lppt);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    return getPoint(hdc, &DcState::windowOrg, lppoint);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return setPoint(hdc, &DcState::viewportOrg, x, y, lppt);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    return getPoint(hdc, &DcState::viewportOrg, lppoint);
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    auto dc = lookupDc(hdc);
    if (!dc || (lppt == nullptr && c > 0))
        return FALSE;
    // With window origin 10 and viewport origin 100, logical x 15 becomes 105. The DC's place on
    // its surface is not added: device units count from the DC's own corner. A count of zero or
    // less changes nothing and succeeds.
    for (int i = 0; i < c; ++i) {
        lppt[i].x += dc->st.viewportOrg.x - dc->st.windowOrg.x;
        lppt[i].y += dc->st.viewportOrg.y - dc->st.windowOrg.y;
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    auto dc = lookupDc(hdc);
    if (!dc || (lppt == nullptr && c > 0))
        return FALSE;
    // The exact reverse of LPtoDP: with the same origins, 105 goes back to 15.
    for (int i = 0; i < c; ++i) {
        lppt[i].x -= dc->st.viewportOrg.x - dc->st.windowOrg.x;
        lppt[i].y -= dc->st.viewportOrg.y - dc->st.windowOrg.y;
    }
    return TRUE;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Polygon hands this mode to polygonRects to decide which pixels are inside.
    return std::exchange(dc->st.fillMode, mode);
}

int GetPolyFillMode(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.fillMode : 0;
}

// Only changes state, so it also works on a DC without a surface, unlike LineTo.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt != nullptr)
        *lppt = dc->st.pos;
    dc->st.pos = POINT{x, y};
    // Restarts the dash pattern. LineTo leaves the phase alone, which lets the pattern run on
    // through a chain of calls.
    dc->stylePhase = 0;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    {
        std::lock_guard lock(dc->surface->lock);
        line(*dc, *dc->surface, dc->st.pos, POINT{x, y});
    }
    // The end point's pixel has not been drawn; a following LineTo starts there and draws it. When
    // the DC cannot be drawn on, the position stays where it was.
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    if (apt == nullptr || cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(dc->surface->lock);
    dc->stylePhase = 0;
    // Each segment leaves out its end, which the next one draws as its start, so joints are drawn
    // once and the last point not at all. The current position is neither used nor moved.
    for (int i = 1; i < cpt; ++i)
        line(*dc, *dc->surface, apt[i - 1], apt[i]);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    if (apt == nullptr || cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The filled area is found before the lock is taken, as it needs only the points and the fill
    // mode.
    std::vector<RECT> inside = polygonRects(apt, cpt, dc->st.fillMode);
    std::lock_guard lock(dc->surface->lock);
    if (!dc->st.brush->null)
        fillRects(*dc, *dc->surface, inside, toPixel(dc->st.brush->color));
    dc->stylePhase = 0;
    // The remainder leads the last point back to the first, closing the figure, so every corner is
    // drawn as the start of some segment.
    for (int i = 0; i < cpt; ++i)
        line(*dc, *dc->surface, apt[i], apt[(i + 1) % cpt]);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    normalise(left, top, right, bottom);
    // Doubled coordinates keep the centre test in integers.
    std::int64_t w = right - left;
    std::int64_t h = bottom - top;
    auto inside = [=](int x, int y) {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        // Twice the distance from the pixel's centre to the ellipse's centre. In a 4 by 4 box,
        // pixel (0, 0) has -3 and -3, giving 288 against a limit of 256, and is outside; pixel (1,
        // 0) has -1 and -3, giving 160, and is inside.
        std::int64_t dx = 2 * x + 1 - (left + right);
        std::int64_t dy = 2 * y + 1 - (top + bottom);
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    return drawShape(hdc, RECT{left, top, right, bottom}, inside);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    normalise(left, top, right, bottom);
    // Corners cannot be larger than the rectangle. At full size the four quarters meet and the
    // shape is the plain ellipse.
    std::int64_t w = std::clamp(width, 0, right - left);
    std::int64_t h = std::clamp(height, 0, bottom - top);
    auto inside = [=](int x, int y) {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        // A corner without width or height cuts nothing off.
        if (w == 0 || h == 0)
            return true;
        std::int64_t cx = 2 * x + 1;
        std::int64_t cy = 2 * y + 1;
        // The corner ellipse whose quarter this centre falls in, doubled.
        std::int64_t ex;
        std::int64_t ey;
        // In doubled coordinates the full width w stands for half a corner's width. With left 0,
        // right 10 and w 4, pixels 0 and 1 fall in the left corners and 8 and 9 in the right ones.
        // A centre between the corners on either axis is inside without further test.
        if (cx < 2 * left + w)
            ex = 2 * left + w;
        else if (cx > 2 * right - w)
            ex = 2 * right - w;
        else
            return true;
        if (cy < 2 * top + h)
            ey = 2 * top + h;
        else if (cy > 2 * bottom - h)
            ey = 2 * bottom - h;
        else
            return true;
        std::int64_t dx = cx - ex;
        std::int64_t dy = cy - ey;
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    return drawShape(hdc, RECT{left, top, right, bottom}, inside);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    normalise(left, top, right, bottom);
    std::lock_guard lock(dc->surface->lock);
    const Pen& pen = *dc->st.pen;
    const Brush& brush = *dc->st.brush;
    bool outline = pen.style != PS_NULL;
    // The fill comes first, so the inner part of a wide pen's frame covers it.
    if (!brush.null) {
        // Without a pen the filled area is one pixel smaller, as on Windows.
        RECT inner = outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
        fill(*dc, *dc->surface, inner, toPixel(brush.color));
    }
    if (outline && right - left >= 1 && bottom - top >= 1) {
        POINT p[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        dc->stylePhase = 0;
        // One pixel wide or high, the closed path would run over the same pixels twice and mix up
        // a dash pattern. A single line is drawn instead, and its missing end pixel is added,
        // which for a 1 by 1 rectangle is the only pixel.
        if (right - left == 1 || bottom - top == 1) {
            line(*dc, *dc->surface, p[0], p[2]);
            penDot(*dc, *dc->surface, right - 1, bottom - 1, pen.width, toPixel(pen.color));
        } else {
            for (int i = 1; i < 5; ++i)
                line(*dc, *dc->surface, p[i - 1], p[i]);
        }
    }
    return TRUE;
}

// Uses the brush passed in, not the selected one. Swapped corners are not put in order as in
// Rectangle: such a rectangle fills nothing and still succeeds.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    auto dc = drawable(hDC);
    if (!dc)
        return 0;
    auto b = std::static_pointer_cast<Brush>(lookup(hbr, OBJ_BRUSH));
    if (!b)
        return 0;
    if (lprc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (b->null)
        return 1;
    // The text record is told of the fill in surface pixels, hence the offset, and before the
    // surface's lock is taken.
    if (textRecording()) {
        RECT r = *lprc;
        OffsetRect(&r, dc->offset().x, dc->offset().y);
        recordFill(*dc, r);
    }
    std::lock_guard lock(dc->surface->lock);
    fill(*dc, *dc->surface, *lprc, toPixel(b->color));
    return 1;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    auto r = std::static_pointer_cast<Region>(lookup(hrgn, OBJ_REGION));
    auto b = std::static_pointer_cast<Brush>(lookup(hbr, OBJ_BRUSH));
    if (!r || !b)
        return FALSE;
    if (b->null)
        return TRUE;
    // The region is in device units: back to logical ones for fill.
    std::vector<RECT> rs = r->rects;
    // fill will add the origins again, so they are taken off here. With window origin 10 and
    // viewport origin 0, device x 5 becomes logical 15.
    for (RECT& x : rs)
        OffsetRect(&x, dc->st.windowOrg.x - dc->st.viewportOrg.x, dc->st.windowOrg.y - dc->st.viewportOrg.y);
    std::lock_guard lock(dc->surface->lock);
    fillRects(*dc, *dc->surface, rs, toPixel(b->color));
    return TRUE;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    auto dc = drawable(hDC);
    if (!dc)
        return 0;
    auto b = std::static_pointer_cast<Brush>(lookup(hbr, OBJ_BRUSH));
    if (!b)
        return 0;
    if (lprc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RECT& r = *lprc;
    if (b->null || IsRectEmpty(&r))
        return 1;
    std::uint32_t px = toPixel(b->color);
    std::lock_guard lock(dc->surface->lock);
    // Four strips one pixel thick, all inside the rectangle: its right and bottom edges are
    // excluded, so those strips start at right - 1 and bottom - 1. The corners are painted twice
    // in the same colour.
    fill(*dc, *dc->surface, RECT{r.left, r.top, r.right, r.top + 1}, px);
    fill(*dc, *dc->surface, RECT{r.left, r.bottom - 1, r.right, r.bottom}, px);
    fill(*dc, *dc->surface, RECT{r.left, r.top, r.left + 1, r.bottom}, px);
    fill(*dc, *dc->surface, RECT{r.right - 1, r.top, r.right, r.bottom}, px);
    return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = drawable(hdc);
    if (!dc)
        return CLR_INVALID;
    POINT o = dc->offset();
    int sx = x + o.x;
    int sy = y + o.y;
    Surface& s = *dc->surface;
    std::lock_guard lock(s.lock);
    if (!visible(*dc, sx, sy))
        return CLR_INVALID;
    s.row(sy)[sx] = toPixel(color);
    // Answers the colour as it reads back, which on a surface with a colour table is the nearest
    // table entry and may differ from the one asked for.
    return toColor(s.at(sx, sy));
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    // A colour that was set has a zero top byte, so it cannot be mistaken for CLR_INVALID.
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = drawable(hdc);
    if (!dc)
        return CLR_INVALID;
    POINT o = dc->offset();
    int sx = x + o.x;
    int sy = y + o.y;
    std::lock_guard lock(dc->surface->lock);
    // The clip limits reading as well: a pixel outside it answers CLR_INVALID even when the
    // surface has it.
    if (!visible(*dc, sx, sy))
        return CLR_INVALID;
    return toColor(dc->surface->at(sx, sy));
}

namespace {

bool isMono(const Surface& s)
{
    return s.bits == 1;
}

// Copies a block, each destination pixel from the nearest source pixel.
BOOL blit(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, int cx1, int cy1, DWORD rop)
{
    auto dst = drawable(hdc);
    if (!dst)
        return FALSE;
    auto src = drawable(hdcSrc);
    if (!src)
        return FALSE;
    if (rop != SRCCOPY && rop != SRCPAINT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // An empty block is a success that copies nothing.
    if (cx <= 0 || cy <= 0 || cx1 <= 0 || cy1 <= 0)
        return TRUE;
    // Recorded texts follow only unscaled copies. The last argument is the shift between the
    // surfaces: a source at 20 copied to 50 moves its texts by 30.
    if (textRecording() && cx == cx1 && cy == cy1) {
        POINT so = src->offset();
        POINT dof = dst->offset();
        recordCopy(*dst, *src, RECT{x + dof.x, y + dof.y, x + dof.x + cx, y + dof.y + cy},
                   POINT{x + dof.x - (x1 + so.x), y + dof.y - (y1 + so.y)});
    }
    // Read first: source and destination may share a surface.
    std::vector<std::uint32_t> block(static_cast<size_t>(cx) * cy);
    // Marks the pixels that could be read. Where the source is clipped or ends, the destination
    // keeps its old pixel instead of turning black.
    std::vector<bool> have(block.size(), false);
    Surface& s = *src->surface;
    Surface& d = *dst->surface;
    // Colours are converted only when exactly one side has one bit; between two one-bit surfaces
    // the pixels go across as they are.
    bool toMono = isMono(d) && !isMono(s);
    bool fromMono = isMono(s) && !isMono(d);
    std::uint32_t srcBk = toPixel(src->st.bkColor);
    {
        std::lock_guard lock(s.lock);
        POINT o = src->offset();
        // The colour that stands for bit 1: the table's second entry, or white without a table.
        std::uint32_t one = s.table.size() > 1 ? s.table[1] : 0xFFFFFFu;
        for (int j = 0; j < cy; ++j) {
            // Ten source rows shrunk to four give rows 0, 2, 5 and 7. The 64-bit product keeps
            // large sizes from overflowing.
            int sy = y1 + static_cast<int>(static_cast<std::int64_t>(j) * cy1 / cy) + o.y;
            for (int i = 0; i < cx; ++i) {
                int sx = x1 + static_cast<int>(static_cast<std::int64_t>(i) * cx1 / cx) + o.x;
                if (!visible(*src, sx, sy))
                    continue;
                size_t k = static_cast<size_t>(j) * cx + i;
                std::uint32_t p = s.at(sx, sy);
                if (fromMono)
                    p = toPixel(p == one ? dst->st.bkColor : dst->st.textColor);
                else if (toMono)
                    p = p == srcBk ? 0xFFFFFFu : 0;
                block[k] = p;
                have[k] = true;
            }
        }
    }
    // White and black so far only mark bits 1 and 0; a destination with a table stores its own two
    // colours for them.
    if (toMono && d.table.size() > 1) {
        for (auto& p : block)
            p = p != 0 ? d.table[1] : d.table[0];
    }
    // The source's lock was released at the end of the reading block. Holding both would block for
    // good when the two DCs share a surface, and could deadlock two threads copying in opposite
    // directions.
    std::lock_guard lock(d.lock);
    POINT o = dst->offset();
    for (int j = 0; j < cy; ++j) {
        for (int i = 0; i < cx; ++i) {
            size_t k = static_cast<size_t>(j) * cx + i;
            int dx = x + i + o.x;
            int dy = y + j + o.y;
            if (!have[k] || !visible(*dst, dx, dy))
                continue;
            // SRCPAINT combines with the colour a read of the destination gives, so a table
            // surface contributes its nearest entry.
            d.row(dy)[dx] = rop == SRCPAINT ? d.at(dx, dy) | block[k] : block[k];
        }
    }
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    // Negative sizes, which would mean mirroring, are refused. Zero passes on to blit and succeeds
    // without copying.
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    // A printer page answers for itself first; the values below are for screen and memory DCs and
    // for whatever pageCaps leaves open.
    if (int v = 0; pageCaps(*dc, index, v))
        return v;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return screenBits();
    case PLANES: return 1;
    case NUMCOLORS: return -1;  // more than 256
    case RASTERCAPS: return 0;  // no palette
    case SIZEPALETTE: return 0;
    // The size of the surface behind the DC, so a memory DC reports its bitmap's size, and a DC
    // without a surface reports 0.
    case HORZRES: return dc->surface ? dc->surface->width : 0;
    case VERTRES: return dc->surface ? dc->surface->height : 0;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    // Dropping the top byte turns 0x02FF0000 into 0x00FF0000 and keeps a stored colour from ever
    // equalling CLR_INVALID, the failure answer.
    return std::exchange(dc->st.textColor, color & 0xFFFFFF);
}

COLORREF GetTextColor(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    // This colour does more than back text: line paints the gaps of styled pens with it in OPAQUE
    // mode, and blit uses it to convert between one-bit and colour surfaces.
    return std::exchange(dc->st.bkColor, color & 0xFFFFFF);
}

COLORREF GetBkColor(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // line reads the mode to decide whether the gaps of a styled pen are painted or left alone.
    return std::exchange(dc->st.bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.bkMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0xFFFFFFFFu;  // GDI_ERROR
    // The flags are stored unchecked. Failure cannot be 0 here, since 0 is the valid setting
    // TA_LEFT with TA_TOP.
    return std::exchange(dc->st.textAlign, align);
}

UINT GetTextAlign(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.textAlign : 0xFFFFFFFFu;
}
