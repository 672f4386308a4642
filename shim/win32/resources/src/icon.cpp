// Icons: a picture and its mask, kept in a table behind the handle.
#include <map>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "bitmap_format.h"
#include "resources/image.h"

namespace {

// The table and each running draw share ownership, so an icon destroyed on one thread while
// another draws it lives until that draw ends.
struct Icon {
    win32::bitmapformat::Picture picture;  // alpha 0: transparent
    bool shared = false;                    // a system icon: DestroyIcon leaves it
};

// Guards the table and nextIcon. Pixels are read without it, because a picture is filled in before
// its icon enters the table and is not changed afterwards.
std::mutex iconsLock;
std::map<HICON, std::shared_ptr<Icon>> icons;
// Handles are counted numbers, not addresses, so a destroyed handle stays unknown instead of
// naming a later icon.
std::uintptr_t nextIcon = 0x10000;

// Returns its own reference, good after the lock is released; null for an unknown or destroyed
// handle.
std::shared_ptr<Icon> find(HICON h)
{
    std::lock_guard lock(iconsLock);
    auto it = icons.find(h);
    return it == icons.end() ? nullptr : it->second;
}

// The warning sign, 32 x 32: a yellow triangle, black edged, with a black "!".
win32::bitmapformat::Picture warningPicture()
{
    win32::bitmapformat::Picture p;
    p.width = p.height = 32;
    p.pixels.assign(32 * 32, 0);
    // Edges two pixels thick and a base of three, so that the sign keeps them drawn small.
    for (int y = 1; y < 32; ++y) {
        // Integer division widens each side by one column every two rows: row 1 gives half 0
        // (columns 15 to 16), row 31 gives half 15 (columns 0 to 31).
        int half = (y - 1) * 15 / 30;  // the triangle widens from the apex at row 1
        int left = 15 - half, right = 16 + half;
        for (int x = left; x <= right; ++x) {
            // Near the apex the two side edges meet, so yellow first shows in row 5, where columns
            // 13 to 18 leave 15 and 16 inside.
            bool edge = y >= 29 || x <= left + 1 || x >= right - 1;
            p.pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] = edge ? 0xFF000000u : 0xFFFFCC00u;
        }
    }
    // x1 and y1 are exclusive: the stroke below covers columns 15 and 16, rows 11 to 21.
    auto ink = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) p.pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] = 0xFF000000u;
    };
    ink(15, 11, 17, 22);  // the stroke
    ink(15, 24, 17, 27);  // the dot
    return p;
}

// The system's own icons: one shared handle each, never destroyed.
HICON systemIcon(LPCSTR name)
{
    if (!IS_INTRESOURCE(name) || reinterpret_cast<std::uintptr_t>(name) != reinterpret_cast<std::uintptr_t>(IDI_WARNING))
        return nullptr;
    // The static is initialised once, even when threads race here. The lambda takes iconsLock,
    // which is not recursive, so systemIcon must be called without holding it.
    static const HICON warning = [] {
        auto icon = std::make_shared<Icon>();
        icon->picture = warningPicture();
        icon->shared = true;
        std::lock_guard lock(iconsLock);
        auto h = reinterpret_cast<HICON>(nextIcon++);
        icons[h] = icon;
        return h;
    }();
    return warning;
}

}  // namespace

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    HRSRC r = FindResourceA(hInstance, lpIconName, RT_GROUP_ICON);
    // The system's icon is tried only after the program's own resources, so a program icon with
    // the same id wins.
    if (!r && !hInstance) {
        if (HICON sys = systemIcon(lpIconName)) return sys;
    }
    if (!r) return nullptr;
    auto icon = std::make_shared<Icon>();
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, r)));
    if (!win32::bitmapformat::read(data, SizeofResource(hInstance, r), icon->picture)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Each load adds a new entry, so two loads of one name give two handles, each needing its own
    // DestroyIcon.
    std::lock_guard lock(iconsLock);
    auto h = reinterpret_cast<HICON>(nextIcon++);
    icons[h] = icon;
    return h;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    auto icon = find(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto& p = icon->picture;
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            std::uint32_t v = p.pixels[static_cast<size_t>(y) * p.width + x];
            // Alpha is a threshold, not a blend: 128 is drawn in full, 127 leaves the target as it
            // was.
            if ((v >> 24) >= 128)
                SetPixel(hDC, X + static_cast<int>(x), Y + static_cast<int>(y),
                         RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        }
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT)
{
    auto icon = find(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto& p = icon->picture;
    int w = cxWidth > 0 ? cxWidth : static_cast<int>(p.width);
    int h = cyWidth > 0 ? cyWidth : static_cast<int>(p.height);
    // Each target pixel takes the picture's pixel nearest its centre.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Doubling keeps the half-pixel centre in integers. From 2 to 4 pixels, x = 0, 1, 2, 3
            // gives 0, 0, 1, 1; the last x stays below p.width.
            std::uint32_t sx = static_cast<std::uint32_t>((2 * x + 1) * static_cast<long long>(p.width) / (2 * w));
            std::uint32_t sy = static_cast<std::uint32_t>((2 * y + 1) * static_cast<long long>(p.height) / (2 * h));
            std::uint32_t v = p.pixels[static_cast<size_t>(sy) * p.width + sx];
            if ((v >> 24) >= 128) SetPixel(hdc, xLeft + x, yTop + y, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        }
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon)
{
    std::lock_guard lock(iconsLock);
    auto it = icons.find(hIcon);
    // The handle kept by systemIcon must stay valid, so this reports success and leaves the entry.
    if (it != icons.end() && it->second->shared) return TRUE;
    // Search and erase share one lock, so of two threads destroying the same handle only one gets
    // TRUE.
    if (icons.erase(hIcon) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

bool win32::iconSize(HICON hIcon, SIZE& size)
{
    auto icon = find(hIcon);
    if (!icon) return false;
    size.cx = static_cast<LONG>(icon->picture.width);
    size.cy = static_cast<LONG>(icon->picture.height);
    return true;
}
