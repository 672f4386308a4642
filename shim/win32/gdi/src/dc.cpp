// DCs and the 1-pixel rasteriser: every pixel goes through the DC's clip
// rectangles (surface pixels) after its origin is added.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi_internal.h"

namespace win32::gdi {

namespace {

// Writes one horizontal run [x0, x1) of row y in surface pixels. Caller holds the
// surface lock.
void span(Dc& dc, Surface& s, int x0, int x1, int y, std::uint32_t px)
{
    if (y < 0 || y >= s.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.width);
    if (x0 >= x1)
        return;
    std::uint32_t* row = s.row(y);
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

// A rectangle in logical coordinates.
void fill(Dc& dc, Surface& s, RECT r, std::uint32_t px)
{
    OffsetRect(&r, dc.origin.x, dc.origin.y);
    int top = std::max<int>(r.top, 0);
    int bottom = std::min<int>(r.bottom, s.height);
    for (int y = top; y < bottom; ++y)
        span(dc, s, r.left, r.right, y, px);
}

// One pixel of a pen's path: a square of the pen's width (see gdi.h).
void penDot(Dc& dc, Surface& s, int x, int y, int width, std::uint32_t px)
{
    if (width <= 1) {
        x += dc.origin.x;
        y += dc.origin.y;
        span(dc, s, x, x + 1, y, px);
        return;
    }
    int l = x - width / 2;
    int t = y - width / 2;
    fill(dc, s, RECT{l, t, l + width, t + width}, px);
}

// Bresenham from a to b, b left out.
void line(Dc& dc, Surface& s, POINT a, POINT b)
{
    const Pen& pen = *dc.st.pen;
    if (pen.style == PS_NULL)
        return;
    std::uint32_t px = toPixel(pen.color);
    int dx = std::abs(b.x - a.x);
    int dy = std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    int x = a.x;
    int y = a.y;
    // The textbook decision variable: a tie keeps the minor coordinate.
    if (dx >= dy) {
        int d = 2 * dy - dx;
        for (int i = 0; i < dx; ++i, x += sx) {
            penDot(dc, s, x, y, pen.width, px);
            if (d > 0) {
                y += sy;
                d -= 2 * dx;
            }
            d += 2 * dy;
        }
    } else {
        int d = 2 * dx - dy;
        for (int i = 0; i < dy; ++i, y += sy) {
            penDot(dc, s, x, y, pen.width, px);
            if (d > 0) {
                x += sx;
                d -= 2 * dy;
            }
            d += 2 * dx;
        }
    }
}

std::shared_ptr<Dc> drawable(HDC h)
{
    auto dc = lookupDc(h);
    if (dc && !dc->surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

std::shared_ptr<Dc> makeDc(DWORD type)
{
    auto dc = std::make_shared<Dc>(type);
    dc->st.penHandle = GetStockObject(BLACK_PEN);
    dc->st.brushHandle = GetStockObject(WHITE_BRUSH);
    dc->st.fontHandle = GetStockObject(SYSTEM_FONT);
    dc->st.pen = std::static_pointer_cast<Pen>(lookup(dc->st.penHandle));
    dc->st.brush = std::static_pointer_cast<Brush>(lookup(dc->st.brushHandle));
    dc->st.font = std::static_pointer_cast<Font>(lookup(dc->st.fontHandle));
    return dc;
}

// A memory DC's first bitmap: one black pixel, as on Windows.
HGDIOBJ defaultBitmap()
{
    static HGDIOBJ h = [] {
        HGDIOBJ b = CreateBitmap(1, 1, 1, 32, nullptr);
        lookup(b)->stock = true;
        return b;
    }();
    return h;
}

}  // namespace

HDC createSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip)
{
    auto dc = makeDc(OBJ_DC);
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->clip = std::move(clip);
    dc->clipAll = false;
    return static_cast<HDC>(insertObject(dc));
}

void setSurfaceDCClip(HDC hdc, POINT origin, std::vector<RECT> clip)
{
    if (auto dc = lookupDc(hdc)) {
        dc->origin = origin;
        dc->clip = std::move(clip);
    }
}

std::shared_ptr<Surface> surfaceOf(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->surface : nullptr;
}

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
    if (dc->bitmap)
        dc->bitmap->selectedInto = nullptr;
    removeObject(hdc);
    return TRUE;
}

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
        if (dc->bitmap)
            dc->bitmap->selectedInto = nullptr;
        dc->bitmap = b;
        dc->bitmapHandle = h;
        if (!b->stock)
            b->selectedInto = hdc;
        dc->surface = b->surface;
        break;
    }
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
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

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
    int index = n < 0 ? size + n : n - 1;  // negative: relative to the newest
    if (index < 0 || index >= size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->st = dc->saved[index];
    dc->saved.resize(index);
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt != nullptr)
        *lppt = dc->st.pos;
    dc->st.pos = POINT{x, y};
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
    for (int i = 1; i < cpt; ++i)
        line(*dc, *dc->surface, apt[i - 1], apt[i]);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = drawable(hdc);
    if (!dc)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    std::lock_guard lock(dc->surface->lock);
    const Pen& pen = *dc->st.pen;
    const Brush& brush = *dc->st.brush;
    bool outline = pen.style != PS_NULL;
    if (!brush.null) {
        // Without a pen the filled area is one pixel smaller, as on Windows.
        RECT inner = outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
        fill(*dc, *dc->surface, inner, toPixel(brush.color));
    }
    if (outline && right - left >= 1 && bottom - top >= 1) {
        POINT p[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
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
    std::lock_guard lock(dc->surface->lock);
    fill(*dc, *dc->surface, *lprc, toPixel(b->color));
    return 1;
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
    fill(*dc, *dc->surface, RECT{r.left, r.top, r.right, r.top + 1}, px);
    fill(*dc, *dc->surface, RECT{r.left, r.bottom - 1, r.right, r.bottom}, px);
    fill(*dc, *dc->surface, RECT{r.left, r.top, r.left + 1, r.bottom}, px);
    fill(*dc, *dc->surface, RECT{r.right - 1, r.top, r.right, r.bottom}, px);
    return 1;
}

namespace {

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

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = drawable(hdc);
    if (!dc)
        return CLR_INVALID;
    int sx = x + dc->origin.x;
    int sy = y + dc->origin.y;
    std::lock_guard lock(dc->surface->lock);
    if (!visible(*dc, sx, sy))
        return CLR_INVALID;
    dc->surface->row(sy)[sx] = toPixel(color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = drawable(hdc);
    if (!dc)
        return CLR_INVALID;
    int sx = x + dc->origin.x;
    int sy = y + dc->origin.y;
    std::lock_guard lock(dc->surface->lock);
    if (!visible(*dc, sx, sy))
        return CLR_INVALID;
    return toColor(dc->surface->row(sy)[sx]);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    auto dst = drawable(hdc);
    if (!dst)
        return FALSE;
    auto src = drawable(hdcSrc);
    if (!src)
        return FALSE;
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (cx <= 0 || cy <= 0)
        return TRUE;
    // Read first: source and destination may share a surface.
    std::vector<std::uint32_t> block(static_cast<size_t>(cx) * cy);
    std::vector<bool> have(block.size(), false);
    {
        Surface& s = *src->surface;
        std::lock_guard lock(s.lock);
        for (int j = 0; j < cy; ++j) {
            for (int i = 0; i < cx; ++i) {
                int sx = x1 + i + src->origin.x;
                int sy = y1 + j + src->origin.y;
                if (visible(*src, sx, sy)) {
                    block[static_cast<size_t>(j) * cx + i] = s.row(sy)[sx];
                    have[static_cast<size_t>(j) * cx + i] = true;
                }
            }
        }
    }
    Surface& d = *dst->surface;
    std::lock_guard lock(d.lock);
    for (int j = 0; j < cy; ++j) {
        for (int i = 0; i < cx; ++i) {
            size_t k = static_cast<size_t>(j) * cx + i;
            int dx = x + i + dst->origin.x;
            int dy = y + j + dst->origin.y;
            if (have[k] && visible(*dst, dx, dy))
                d.row(dy)[dx] = block[k];
        }
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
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
    return std::exchange(dc->st.textAlign, align);
}

UINT GetTextAlign(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->st.textAlign : 0xFFFFFFFFu;
}
