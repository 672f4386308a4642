// The GDI handle table and the objects' own calls. Handles are small integers, never
// pointers, so a deleted or made-up handle is recognised and refused.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi_internal.h"

namespace win32::gdi {

namespace {

std::mutex tableMutex;
std::map<std::uintptr_t, std::shared_ptr<Object>> table;
std::uintptr_t nextHandle = 0x10000;

std::shared_ptr<Pen> makePen(int style, int width, COLORREF c)
{
    auto p = std::make_shared<Pen>();
    p->width = width < 1 ? 1 : width;
    // A styled pen wider than one pixel is made solid.
    p->style = style == PS_NULL ? PS_NULL : p->width > 1 ? PS_SOLID : static_cast<UINT>(style);
    p->color = c & 0xFFFFFF;
    return p;
}

std::shared_ptr<Brush> makeBrush(bool null, COLORREF c)
{
    auto b = std::make_shared<Brush>();
    b->null = null;
    b->color = c & 0xFFFFFF;
    return b;
}

struct Stock {
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1]{};
    Stock()
    {
        auto brush = [&](int i, bool null, COLORREF c) { objects[i] = insertObject(makeBrush(null, c)); };
        brush(WHITE_BRUSH, false, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, false, RGB(192, 192, 192));
        brush(GRAY_BRUSH, false, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, false, RGB(64, 64, 64));
        brush(BLACK_BRUSH, false, RGB(0, 0, 0));
        brush(NULL_BRUSH, true, 0);
        objects[WHITE_PEN] = insertObject(makePen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = insertObject(makePen(PS_SOLID, 1, RGB(0, 0, 0)));
        objects[NULL_PEN] = insertObject(makePen(PS_NULL, 1, 0));
        auto font = [&](int i, LONG height, LONG weight, const char* face) {
            auto f = std::make_shared<Font>();
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
            objects[i] = insertObject(f);
        };
        font(SYSTEM_FONT, -13, FW_BOLD, "MS Sans Serif");
        // The 20 colours of the default palette.
        static const BYTE rgb[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                        {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                        {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        auto pal = std::make_shared<Palette>();
        for (auto& c : rgb)
            pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        objects[DEFAULT_PALETTE] = insertObject(pal);
        font(DEFAULT_GUI_FONT, -11, FW_NORMAL, "MS Sans Serif");
        std::lock_guard lock(tableMutex);
        for (auto h : objects) {
            if (h != nullptr)
                table[reinterpret_cast<std::uintptr_t>(h)]->stock = true;
        }
    }
};

Stock& stock()
{
    static Stock s;
    return s;
}

}  // namespace

Surface::Surface(int w, int h, std::uint32_t fill)
    : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h), pixels(static_cast<size_t>(width) * height, fill)
{
}

void Surface::resize(int w, int h, std::uint32_t fill)
{
    std::vector<std::uint32_t> np(static_cast<size_t>(w) * h, fill);
    for (int y = 0; y < std::min(h, height); ++y)
        std::memcpy(np.data() + static_cast<size_t>(y) * w, row(y), sizeof(std::uint32_t) * std::min(w, width));
    pixels.swap(np);
    width = w;
    height = h;
}

HGDIOBJ insertObject(std::shared_ptr<Object> o)
{
    std::lock_guard lock(tableMutex);
    std::uintptr_t h = nextHandle++;
    table[h] = std::move(o);
    return reinterpret_cast<HGDIOBJ>(h);
}

std::shared_ptr<Object> lookup(HGDIOBJ h, DWORD type)
{
    stock();
    std::lock_guard lock(tableMutex);
    auto it = table.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == table.end() || (type != 0 && it->second->type != type)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<Dc> lookupDc(HDC h)
{
    auto o = lookup(h);
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<Dc>(o);
}

void removeObject(HGDIOBJ h)
{
    std::lock_guard lock(tableMutex);
    table.erase(reinterpret_cast<std::uintptr_t>(h));
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

HGDIOBJ GetStockObject(int i)
{
    if (i < 0 || i > DEFAULT_GUI_FONT)
        return nullptr;
    return stock().objects[i];
}

BOOL DeleteObject(HGDIOBJ ho)
{
    auto o = lookup(ho);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock)
        return TRUE;
    removeObject(ho);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    auto o = lookup(h);
    return o ? o->type : 0;
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    auto o = lookup(h);
    if (!o)
        return 0;
    auto copy = [&](const void* src, int size) {
        if (pv == nullptr)
            return size;
        if (c < size) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(pv, src, size);
        return size;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto& p = static_cast<Pen&>(*o);
        LOGPEN lp{p.style, {p.width, 0}, p.color};
        return copy(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto& b = static_cast<Brush&>(*o);
        LOGBRUSH lb{static_cast<UINT>(b.null ? BS_NULL : BS_SOLID), b.color, 0};
        return copy(&lb, sizeof lb);
    }
    case OBJ_FONT: return copy(&static_cast<Font&>(*o).lf, sizeof(LOGFONTA));
    case OBJ_BITMAP: {
        auto& b = static_cast<Bitmap&>(*o);
        auto& s = *b.surface;
        // A section's rows are padded to 32 bits, other bitmaps' to 16.
        LONG stride = b.dib ? (s.width * s.bits + 31) / 32 * 4 : (s.width * s.bits + 15) / 16 * 2;
        BITMAP bm{0, s.width, s.height, stride, 1, static_cast<WORD>(s.bits), b.dib ? b.bits.data() : nullptr};
        if (b.dib && (pv == nullptr || c >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b.header;
            return copy(&ds, sizeof ds);
        }
        return copy(&bm, sizeof bm);
    }
    case OBJ_PAL: {
        WORD n = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
        return copy(&n, sizeof n);
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    if (iStyle < PS_SOLID || iStyle > PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HPEN>(insertObject(makePen(iStyle, cWidth, color)));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (lp == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(insertObject(makeBrush(false, color)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (lb == nullptr || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBRUSH>(insertObject(makeBrush(lb->lbStyle == BS_NULL, lb->lbColor)));
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (lplf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(insertObject(f));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{cHeight,
                cWidth,
                cEscapement,
                cOrientation,
                cWeight,
                static_cast<BYTE>(bItalic),
                static_cast<BYTE>(bUnderline),
                static_cast<BYTE>(bStrikeOut),
                static_cast<BYTE>(iCharSet),
                static_cast<BYTE>(iOutPrecision),
                static_cast<BYTE>(iClipPrecision),
                static_cast<BYTE>(iQuality),
                static_cast<BYTE>(iPitchAndFamily),
                {}};
    if (pszFaceName != nullptr)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits)
{
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || (nBitCount != 32 && nBitCount != 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<Bitmap>();
    if (nBitCount == 1) {
        b->surface = makeSurface(nWidth, nHeight, 1, {0x000000u, 0xFFFFFFu});
        if (lpBits != nullptr) {
            const auto* in = static_cast<const BYTE*>(lpBits);
            std::size_t stride = (static_cast<std::size_t>(nWidth) + 15) / 16 * 2;
            for (int y = 0; y < nHeight; ++y)
                for (int x = 0; x < nWidth; ++x)
                    b->surface->row(y)[x] = (in[stride * y + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFu : 0;
        }
    } else {
        b->surface = std::make_shared<Surface>(nWidth, nHeight);
        if (lpBits != nullptr)
            std::memcpy(b->surface->pixels.data(), lpBits, b->surface->pixels.size() * 4);
    }
    return static_cast<HBITMAP>(insertObject(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    auto dc = lookupDc(hdc);
    if (!dc)
        return nullptr;
    if (cx <= 0 || cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A memory DC's bitmap gives the kind (black, as on Windows); a window or the
    // screen gives exact colour reported at the screen's depth.
    if (dc->type == OBJ_MEMDC && dc->bitmap) {
        const Surface& like = *dc->bitmap->surface;
        if (like.bits == 1)
            return CreateBitmap(cx, cy, 1, 1, nullptr);
        auto b = std::make_shared<Bitmap>();
        b->surface = makeSurface(cx, cy, like.bits, like.table);
        return static_cast<HBITMAP>(insertObject(b));
    }
    auto b = std::make_shared<Bitmap>();
    b->surface = makeSurface(cx, cy, screenBits(), {});
    return static_cast<HBITMAP>(insertObject(b));
}
